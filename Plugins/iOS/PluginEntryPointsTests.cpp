// The flat entry points: the terms entry that shows the standard alert only before
// acceptance (once per call), the custom alert entry with null texts read as empty, and the
// product entry's null identifier.

#include "Plugins/iOS/PluginEntryPoints.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Plugins/iOS/SocialBinding.h"

namespace
{
// Replaces the engine's pause, so that a screen shown by a test does not reach the real one.
void IgnorePause(int)
{
}

class PluginEntryPointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // HOME is redirected to a temporary folder before the defaults are reset, so the shared
        // defaults are set up again with the new folder in place and an acceptance stored by one
        // test does not carry into the next.
        setenv("HOME", TestEnvironment::MakeTempFolder("entries").c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
        UIAlertController::ResetForTests();
        SKStoreProductViewController::ResetForTests();
        // Only the pause is replaced: SetHooks fills the two hooks left null with the product's
        // functions.
        SocialBindingHooks hooks;
        hooks.pause = &IgnorePause;
        SocialBinding::SetHooks(hooks);
        SocialBinding::sharedIntegration().ResetForTests();
    }
    void TearDown() override
    {
        SocialBinding::sharedIntegration().ResetForTests();
        // Hooks that are all null bring back the product's three functions.
        SocialBinding::SetHooks({});
        UIAlertController::ResetForTests();
        NSUserDefaults::resetStandardUserDefaults();
    }
};

TEST_F(PluginEntryPointsTest, TheTermsEntryShowsTheStandardAlertOnlyBeforeAcceptance)
{
    // The alert is presented but no button is pressed, so acceptance stays unset and the second
    // call presents another one.
    SocialDisplayTermsIfNotAccepted();
    SocialDisplayTermsIfNotAccepted();
    ASSERT_EQ(2u, UIAlertController::PresentedForTests().size()) << "once per call";
    EXPECT_EQ(SocialBinding::kStandardMessage, UIAlertController::PresentedForTests()[0]->message());

    // Acceptance is written straight to the defaults instead of through the accept button, so this
    // step tests only the entry's own check.
    NSUserDefaults::standardUserDefaults().setObject(FoundationObject::NumberWithBool(true), SocialBinding::kAcceptedKey);
    SocialDisplayTermsIfNotAccepted();
    EXPECT_EQ(2u, UIAlertController::PresentedForTests().size());
    SocialDisplayTermsOfServicePrivacyPolicy("Hi", "Terms again", "T", "P", "A");
    EXPECT_EQ(3u, UIAlertController::PresentedForTests().size()) << "the custom alert shows regardless";
}

TEST_F(PluginEntryPointsTest, NullTextsAreReadAsEmpty)
{
    SocialDisplayTermsOfServicePrivacyPolicy(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(1u, UIAlertController::PresentedForTests().size());
    const std::shared_ptr<UIAlertController> alert = UIAlertController::PresentedForTests()[0];
    EXPECT_EQ("", alert->title());
    EXPECT_EQ("", alert->message());
    // The three buttons are added whatever their texts, so empty titles must not reduce their
    // number.
    ASSERT_EQ(3u, alert->actions().size());
    for (const UIAlertAction& action : alert->actions())
        EXPECT_EQ("", action.title);

    // Null becomes the empty text, which has no leading integer, so item 0 is requested.
    SocialDisplayStoreProduct(nullptr);
    EXPECT_EQ(std::vector<int64_t>{0}, SKStoreProductViewController::RequestedItemsForTests());
}
} // namespace
