// The binding's store pages, Game Center screens and information alerts: one information
// alert reused, the product number read from its text, the engine paused while a screen
// shows and resumed (once told) when it closes, also when the achievements screen cannot be
// made, and the country sent to both receivers.

#include "Plugins/iOS/SocialBinding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIDevice.h"

namespace
{
// The hooks are free functions, so their records live at file scope and have to be emptied before
// each test.
std::vector<std::string> s_Sent;
std::vector<int> s_Paused;

void RecordScreenPause(int pause)
{
    s_Paused.push_back(pause);
}
void RecordScreenMessage(const char* objectName, const char* methodName, const char* argument)
{
    // Receiver, method and argument are joined into one text, such as "A.B(c)", so that one
    // comparison checks all three and a list of them also checks the order.
    s_Sent.push_back(std::string(objectName) + "." + methodName + "(" + argument + ")");
}

class SocialBindingScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Alerts, store requests and opened addresses are kept outside the fixture, so whatever an
        // earlier test left there is dropped first.
        UIAlertController::ResetForTests();
        SKStoreProductViewController::ResetForTests();
        UIApplication::sharedApplication().ResetForTests();
        SocialBindingHooks hooks;
        hooks.pause = &RecordScreenPause;
        hooks.sendMessage = &RecordScreenMessage;
        SocialBinding::SetHooks(hooks);
        s_Sent.clear();
        s_Paused.clear();
        // The binding is one shared object, and its held screens and alert would otherwise carry
        // over from the test before.
        Binding().ResetForTests();
    }
    void TearDown() override
    {
        // The binding is reset while the recording hooks are still installed; only then are they
        // replaced by empty ones.
        Binding().ResetForTests();
        SocialBinding::SetHooks({});
        ResetDeviceProfile();
        // One test switches the Game Center views off, and the setting would stay off for later
        // tests.
        GameKitFeed::SetGameCenterViewsOffered(true);
        UIAlertController::ResetForTests();
        UIApplication::sharedApplication().ResetForTests();
    }
    static SocialBinding& Binding() { return SocialBinding::sharedIntegration(); }
};

TEST_F(SocialBindingScreensTest, ASecondInformationAlertChangesTheTextsOfTheFirst)
{
    Binding().OpenNoInternetAlertView();
    // The plain pointer is kept to prove by address that the later calls reuse this same alert.
    UIAlertController* first = Binding().InformationAlert();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("No Network Connectivity", first->title());
    ASSERT_EQ(1u, first->actions().size());
    EXPECT_EQ("OK", first->actions()[0].title);

    Binding().OpenInAppWarning();
    EXPECT_EQ(first, Binding().InformationAlert());
    EXPECT_EQ("In-App Purchases", first->title());
    // A find result of 0 means the message begins with this text; the rest of the wording is left
    // open.
    EXPECT_EQ(0u, first->message().find("This app includes the option for adults"));
    Binding().DisplayAchievementsUnavailable();
    EXPECT_EQ("Achievements Unavailable", first->title());
    EXPECT_EQ("Please log in to Game Center to view achievements.", first->message());
    EXPECT_EQ(1u, UIAlertController::PresentedForTests().size()) << "no second alert stacked on the first";
}

TEST_F(SocialBindingScreensTest, TheProductIsTheLeadingIntegerOfItsText)
{
    struct Case
    {
        const char* text;
        int32_t product;
    };
    // The cases cover each step of the reading. "\n\n42abc\r\n" loses its line breaks and stops at
    // the "a" with 42, "abc123" has no leading digits and gives 0, and the eleven nines are held
    // at INT32_MAX.
    for (const Case& test : {Case{" 123\n", 123}, Case{"123", 123}, Case{"\n\n42abc\r\n", 42}, Case{"abc123", 0}, Case{"", 0}, Case{"-7", -7}, Case{"99999999999", INT32_MAX}})
    {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(test.product, SocialBinding::ProductNumberOf(test.text));
    }

    Binding().DisplayItunesProduct(" 123\n");
    ASSERT_NE(nullptr, Binding().ShownStore());
    // The list has exactly one entry because ProductNumberOf, called in the loop above, only
    // converts text and requests nothing.
    EXPECT_EQ(std::vector<int64_t>{123}, SKStoreProductViewController::RequestedItemsForTests());
    EXPECT_EQ(SKStoreProductViewController::kModalPresentationPageSheet, Binding().ShownStore()->modalPresentationStyle());
    EXPECT_EQ(std::vector<int>{1}, s_Paused);

    // A failed load resumes and tells the title screen; the page stays until it is closed.
    Binding().ShownStore()->AnswerLoad(false, "Cannot connect");
    EXPECT_EQ((std::vector<int>{1, 0}), s_Paused);
    EXPECT_EQ(std::vector<std::string>{"TitleScreenController.DismissedEpisodesWithError(Cannot connect)"}, s_Sent);
    // Finish reaches the binding through its delegate call, which lets go of the store and sends
    // the dismissal.
    Binding().ShownStore()->Finish();
    EXPECT_EQ(nullptr, Binding().ShownStore());
    // Only the last message is compared, since the load error is still in front of it in the list.
    EXPECT_EQ("TitleScreenController.DismissedViewController(didDismiss)", s_Sent.back());
}

TEST_F(SocialBindingScreensTest, ClosingTheAchievementsResumesTheEngineAndTellsTheTitleScreenOnce)
{
    Binding().DisplayAchievements();
    ASSERT_NE(nullptr, Binding().ShownGameCenter());
    EXPECT_EQ(GKGameCenterViewController::kViewStateAchievements, Binding().ShownGameCenter()->viewState());
    EXPECT_EQ(std::vector<int>{1}, s_Paused);
    // Closing goes through the delegate, the same path a player's tap on the close button would
    // take.
    Binding().ShownGameCenter()->Finish();
    EXPECT_EQ(nullptr, Binding().ShownGameCenter());
    EXPECT_EQ((std::vector<int>{1, 0}), s_Paused);
    // The whole list is compared, so a second dismissal message would fail the test.
    EXPECT_EQ(std::vector<std::string>{"TitleScreenController.DismissedViewController(didDismiss)"}, s_Sent);

    // The leaderboards never pause the engine.
    s_Paused.clear();
    // The achievements screen was closed above, so the controller found next can only come from
    // this call.
    Binding().DisplayLeaderboards();
    ASSERT_NE(nullptr, Binding().ShownGameCenter());
    EXPECT_EQ(GKGameCenterViewController::kViewStateLeaderboards, Binding().ShownGameCenter()->viewState());
    EXPECT_TRUE(s_Paused.empty());

    // Without a controller the achievements leave the engine running.
    Binding().ResetForTests();
    // The reset before this drops the leaderboards screen, which was never closed and would make
    // the null check below fail.
    s_Paused.clear();
    GameKitFeed::SetGameCenterViewsOffered(false);
    Binding().DisplayAchievements();
    EXPECT_EQ(nullptr, Binding().ShownGameCenter());
    // Both values are expected: the pause is sent before the controller is asked for and withdrawn
    // when none comes.
    EXPECT_EQ((std::vector<int>{1, 0}), s_Paused);
}

TEST_F(SocialBindingScreensTest, TheCountryGoesToTheTitleScreenThenTheEpisodes)
{
    struct Case
    {
        std::vector<std::string> languages;
        const char* country;
    };
    // The first language decides, so "fr-CA" gives "CA" although "en-US" follows. A language
    // without a region and an empty list both fall back to "US".
    for (const Case& test : {Case{{"fr-CA", "en-US"}, "CA"}, Case{{"en"}, "US"}, Case{{}, "US"}})
    {
        SCOPED_TRACE(test.country);
        DeviceProfile profile;
        profile.languages = test.languages;
        SetDeviceProfile(profile);
        s_Sent.clear();
        Binding().GetLocale();
        const std::string country = test.country;
        // The order inside the list matters: the title screen has to be told before the episodes
        // checker.
        EXPECT_EQ((std::vector<std::string>{"TitleScreenController.CurrentLocale(" + country + ")", "EpisodesChecker.CurrentLocale(" + country + ")"}), s_Sent);
    }
}

TEST_F(SocialBindingScreensTest, OtherGamesOpenTheStorePageInTheGameFromSystemSixAndTheWebPageBelow)
{
    SocialStoreSettings settings;
    settings.artistIdentifier = "555";
    settings.artistPageAddress = "https://store.example/artist/555";
    // The settings are stored for the whole process, not per binding, which is why the test ends
    // by setting empty ones.
    SocialBinding::SetStoreSettings(settings);
    struct Case
    {
        const char* version;
        bool inGame;
    };
    // "14.4" guards the numeric comparison: as plain text it would sort below "6" and open the web
    // page.
    for (const Case& test : {Case{"5.1.1", false}, Case{"6.0", true}, Case{"14.4", true}})
    {
        SCOPED_TRACE(test.version);
        DeviceProfile profile;
        profile.systemVersion = test.version;
        SetDeviceProfile(profile);
        // Without a reset in each round the store held since the "6.0" case would still be there
        // for "14.4", and its check would pass without a new page.
        Binding().ResetForTests();
        SKStoreProductViewController::ResetForTests();
        UIApplication::sharedApplication().ResetForTests();
        Binding().DisplayMoreQMGames();
        EXPECT_EQ(test.inGame, Binding().ShownStore() != nullptr);
        // The two lists are checked together, so a case fails if it takes both routes or neither.
        EXPECT_EQ(test.inGame ? std::vector<int64_t>{555} : std::vector<int64_t>{}, SKStoreProductViewController::RequestedItemsForTests());
        EXPECT_EQ(test.inGame ? std::vector<std::string>{} : std::vector<std::string>{"https://store.example/artist/555"},
                  UIApplication::sharedApplication().OpenedURLsForTests());
    }
    SocialBinding::SetStoreSettings({});
}
} // namespace
