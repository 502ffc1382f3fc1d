// The terms acceptance: the standard and custom alerts, acceptance stored and told to the
// title screen once, the legal page over the paused engine (the bundle's page offline),
// and the custom alert brought back after a page opened from it closes.

#include "Plugins/iOS/SocialBinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Platform/UIKit/UIAlertController.h"

namespace
{
// Filled by the hook functions below and emptied in SetUp, since file-scope records outlive a
// single test.
std::vector<std::string> s_Messages;
std::vector<int> s_Pauses;
// Read at the moment the binding asks, so a test can go offline after the hooks are installed.
bool s_Connected = true;

void RecordPause(int pause)
{
    s_Pauses.push_back(pause);
}
void RecordMessage(const char* objectName, const char* methodName, const char* argument)
{
    s_Messages.push_back(std::string(objectName) + "." + methodName + "(" + argument + ")");
}
bool Connected()
{
    return s_Connected;
}

class SocialBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // HOME is changed before the standard defaults are reset, so that defaults created from
        // here on belong to the temporary folder and not to the home folder of whoever runs the
        // tests.
        setenv("HOME", TestEnvironment::MakeTempFolder("social").c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
        UIAlertController::ResetForTests();
        SocialBindingHooks hooks;
        hooks.pause = &RecordPause;
        hooks.sendMessage = &RecordMessage;
        hooks.connected = &Connected;
        SocialBinding::SetHooks(hooks);
        s_Messages.clear();
        s_Pauses.clear();
        s_Connected = true;
        Binding().ResetForTests();
    }
    void TearDown() override
    {
        // Goes first, while the recording hooks are still in place for whatever the reset touches.
        Binding().ResetForTests();
        SocialBinding::SetHooks({});
        UIAlertController::ResetForTests();
        NSUserDefaults::resetStandardUserDefaults();
    }
    static SocialBinding& Binding() { return SocialBinding::sharedIntegration(); }
    static bool DefaultsBool(const char* key)
    {
        // A missing value counts as false, so EXPECT_FALSE on a key holds both for a removed entry
        // and for a stored false.
        FoundationObjectRef value = NSUserDefaults::standardUserDefaults().valueForKey(key);
        return value != nullptr && value->boolValue();
    }
    static std::vector<std::shared_ptr<UIAlertController>> Alerts() { return UIAlertController::PresentedForTests(); }
    // Taps the button of the last alert.
    static void Tap(size_t index)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // its own checks.
        ASSERT_FALSE(Alerts().empty());
        // The buttons stand in a fixed order: 0 opens the terms, 1 the privacy policy, 2 accepts.
        // An index beyond them throws from at().
        Alerts().back()->actions().at(index).handler();
    }
};

TEST_F(SocialBindingTest, TheStandardAlertAndACustomOneShowTheirTexts)
{
    Binding().DisplayTermsOfServicePrivacyPolicy();
    // Empty texts are a custom alert too: they are shown empty and not replaced by the standard
    // ones.
    Binding().DisplayTermsOfServicePrivacyPolicy("", "", "", "", "");
    Binding().DisplayTermsOfServicePrivacyPolicy("Hello", "Read these", "Terms", "Privacy", "OK");
    const auto alerts = Alerts();
    // Each call presents an alert of its own, unlike the information alert, which is reused. The
    // assertion also keeps the index into the three cases below in range.
    ASSERT_EQ(3u, alerts.size());
    struct Case
    {
        std::string title, message;
        std::vector<std::string> buttons;
    };
    // Listed in the order of the three calls above, since the loop pairs case and alert by index.
    const Case cases[] = {
        {"", SocialBinding::kStandardMessage, {"Terms of Use", "Privacy Policy", "Accept"}},
        {"", "", {"", "", ""}},
        {"Hello", "Read these", {"Terms", "Privacy", "OK"}},
    };
    for (size_t i = 0; i < alerts.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].title, alerts[i]->title());
        EXPECT_EQ(cases[i].message, alerts[i]->message());
        std::vector<std::string> buttons;
        for (const UIAlertAction& action : alerts[i]->actions())
            buttons.push_back(action.title);
        EXPECT_EQ(cases[i].buttons, buttons);
    }
}

TEST_F(SocialBindingTest, AcceptStoresTheAcceptanceAndTellsTheTitleScreenOnce)
{
    Binding().DisplayTermsOfServicePrivacyPolicy();
    Tap(2);
    EXPECT_TRUE(DefaultsBool(SocialBinding::kAcceptedKey));
    EXPECT_EQ(std::vector<std::string>{"TitleScreenController.AcceptedTerms(didAccept)"}, s_Messages);
    // Accepting opens no legal page, so the engine is never paused on this path.
    EXPECT_EQ(nullptr, Binding().ShownPage());
    EXPECT_TRUE(s_Pauses.empty());

    // An alert of another tag reporting a dismissal changes nothing.
    s_Messages.clear();
    // The stored acceptance is removed first; otherwise a wrong second store could not be told
    // from the one made by the tap.
    NSUserDefaults::standardUserDefaults().removeObjectForKey(SocialBinding::kAcceptedKey);
    // All three buttons are tried because each has an effect of its own: two open a page, the
    // third stores the acceptance.
    for (int index : {0, 1, 2})
        Binding().alertViewDidDismissWithButtonIndex(7, index);
    EXPECT_TRUE(s_Messages.empty());
    EXPECT_FALSE(DefaultsBool(SocialBinding::kAcceptedKey));
    EXPECT_FALSE(DefaultsBool(SocialBinding::kShownKey));
    EXPECT_EQ(nullptr, Binding().ShownPage());
}

TEST_F(SocialBindingTest, APageFromACustomAlertBringsItBackAndOneFromTheStandardAlertDoesNot)
{
    Binding().DisplayTermsOfServicePrivacyPolicy("Hello", "Read these", "Terms", "Privacy", "OK");
    Tap(0);
    ASSERT_NE(nullptr, Binding().ShownPage());
    // Terms and privacy share one address and differ only in the anchor added to its end.
    EXPECT_EQ(std::string(SocialBinding::kDefaultLegalAddress) + "#textBox_tou_a", Binding().ShownPage()->url());
    EXPECT_EQ(Binding().ShownPage()->url(), Binding().ShownPage()->webView()->CurrentUrl());
    // The key is set while a page opened from a custom alert shows and cleared when it closes.
    EXPECT_TRUE(DefaultsBool(SocialBinding::kShownKey));
    EXPECT_EQ(std::vector<int>{1}, s_Pauses) << "the engine is paused while the page shows";

    Binding().ShownPage()->closeWebUI();
    EXPECT_EQ(nullptr, Binding().ShownPage());
    EXPECT_EQ((std::vector<int>{1, 0}), s_Pauses);
    EXPECT_FALSE(DefaultsBool(SocialBinding::kShownKey));
    // The first alert plus the one brought back; the checks after this confirm that it has the
    // same texts.
    ASSERT_EQ(2u, Alerts().size());
    EXPECT_EQ("Hello", Alerts().back()->title());
    EXPECT_EQ("OK", Alerts().back()->actions().at(2).title);

    // The standard alert records nothing, so after a fresh start nothing comes back.
    Binding().ResetForTests();
    Binding().DisplayTermsOfServicePrivacyPolicy();
    Tap(1);
    ASSERT_NE(nullptr, Binding().ShownPage());
    EXPECT_NE(std::string::npos, Binding().ShownPage()->url().find("#textBox_priv"));
    Binding().ShownPage()->closeWebUI();
    // Two alerts from the first part and the standard one make three; an alert brought back would
    // be the fourth.
    EXPECT_EQ(3u, Alerts().size()) << "no alert after the page closes";
    EXPECT_FALSE(DefaultsBool(SocialBinding::kShownKey));

    // A page the game opens itself only resumes the engine when it closes.
    Binding().DisplayTermsOfServicePrivacyPolicy("Hello", "Read these", "Terms", "Privacy", "OK");
    // The custom alert is up but none of its buttons was tapped, so this page does not count as
    // opened from it.
    Binding().OpenTermsOfUse();
    Binding().ShownPage()->closeWebUI();
    // The custom alert just shown is the fourth, and closing the page adds none.
    EXPECT_EQ(4u, Alerts().size());
}

TEST_F(SocialBindingTest, OfflineTheBundlesPageShowsAtItsAnchor)
{
    s_Connected = false;
    struct Case
    {
        int button;
        const char* anchor;
    };
    for (const Case& test : {Case{0, "#textBox_tou_a"}, Case{1, "#textBox_priv"}})
    {
        SCOPED_TRACE(test.anchor);
        Binding().DisplayTermsOfServicePrivacyPolicy();
        Tap(static_cast<size_t>(test.button));
        ASSERT_NE(nullptr, Binding().ShownPage());
        // Used only up to the close at the end of the round, because the page that holds the text
        // is gone after that.
        const std::string& url = Binding().ShownPage()->url();
        EXPECT_EQ(0u, url.find("file://"));
        const std::string tail = std::string("/Data/Raw/priv_tou.html") + test.anchor;
        // Stops the test on a short address, where the subtraction in the next check would wrap
        // around to a huge position.
        ASSERT_GE(url.size(), tail.size());
        EXPECT_EQ(tail, url.substr(url.size() - tail.size()));
        // Closing here lets the next case start without a page, so its null check proves that a
        // new one was opened.
        Binding().ShownPage()->closeWebUI();
    }
}
} // namespace
