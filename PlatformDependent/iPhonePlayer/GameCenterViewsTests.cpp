// The Game Center screens over the application: the framework's sign-in view and its
// achievements and leaderboards screens are presented on the key window's root view
// controller, take the player's focus while they are up, and give it back when they go.
// Steps asked for on the framework's threads wait for the main thread.

#include "PlatformDependent/iPhonePlayer/GameCenterViews.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"

namespace
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

void HearFocus(bool focused, bool force)
{
    Heard().push_back(std::string(focused ? "focus" : "unfocus") + (force ? " forced" : ""));
}

class GameCenterViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameKitFeed::Reset();
        GameCenterBridge::ResetForTests();
        GameCenterBridge::ResetViewsForTests();
        GetGameCenterCallbackQueue().Clear();
        Heard().clear();
        GetGameCenterCallbackQueue().SetInvoker([](const GameCenterCompletion& call) { Heard().push_back(call.method); });
        GameCenterBridge::SetFocusHook(&HearFocus);
        m_Window.setRootViewController(&m_Root);
        m_Window.makeKeyAndVisible();
        GameKitFeed::SetPresent(true);
    }
    void TearDown() override
    {
        GameCenterBridge::ResetViewsForTests();
        m_Root.dismissViewController();
        m_Window.setRootViewController(nullptr);
        GetGameCenterCallbackQueue().SetInvoker(nullptr);
        GetGameCenterCallbackQueue().Clear();
        GameCenterBridge::ResetForTests();
        GameKitFeed::Reset();
    }
    GKGameCenterViewController* Shown() const { return dynamic_cast<GKGameCenterViewController*>(m_Root.presentedViewController()); }

    UIWindow m_Window{CGRect{}};
    UIViewController m_Root;
};

// The handler runs on the framework's thread: the view and the focus wait for the frame
// step, then the focus sequence is false, then true, before the refusal's answer.
TEST_F(GameCenterViewsTest, TheSignInViewIsPresentedAndTheFocusGoesFalseThenTrue)
{
    GameCenterBridge::Authenticate();
    ASSERT_TRUE(GameKitFeed::SignIn(false, true, nullptr));
    EXPECT_TRUE(GameCenterBridge::IsAuthenticationViewShown());
    EXPECT_EQ(nullptr, m_Root.presentedViewController()) << "views belong to the main thread";
    EXPECT_TRUE(Heard().empty());
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ(GameKitFeed::SignInViewController(), m_Root.presentedViewController());
    EXPECT_EQ(std::vector<std::string>{"unfocus"}, Heard());

    ASSERT_TRUE(GameKitFeed::SignIn(false, false, "The user cancelled"));
    EXPECT_FALSE(GameCenterBridge::IsAuthenticationViewShown());
    ASSERT_EQ(2u, GetGameCenterCallbackQueue().GetCount());
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ((std::vector<std::string>{"unfocus", "focus"}), Heard());
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ((std::vector<std::string>{"unfocus", "focus", "AuthenticateCallbackWrapper"}), Heard());

    // Another call without a view gives no second focus.
    ASSERT_TRUE(GameKitFeed::SignIn(false, false, nullptr));
    EXPECT_EQ(1u, GetGameCenterCallbackQueue().GetCount());
}

// A handler the framework calls on the main thread shows the view at once.
TEST_F(GameCenterViewsTest, OnTheMainThreadTheSignInViewIsPresentedAtOnce)
{
    GameCenterBridge::HandleAuthenticateEvent(GameKitFeed::SignInViewController(), nullptr);
    EXPECT_EQ(GameKitFeed::SignInViewController(), m_Root.presentedViewController());
    EXPECT_EQ(std::vector<std::string>{"unfocus"}, Heard());
    EXPECT_EQ(0u, GetGameCenterCallbackQueue().GetCount());
    GameCenterBridge::HandleAuthenticateEvent(nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"unfocus", "focus"}), Heard());
}

TEST_F(GameCenterViewsTest, TheAchievementsScreenShowsAchievementsUntilTheUserClosesIt)
{
    GameCenterBridge::ShowAchievementsUI();
    GKGameCenterViewController* first = Shown();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(GKGameCenterViewController::kViewStateAchievements, first->viewState());
    EXPECT_NE(nullptr, first->gameCenterDelegate());
    EXPECT_EQ(std::vector<std::string>{"unfocus"}, Heard());

    // A second show while it is up shows a new controller of the same record.
    GameCenterBridge::ShowAchievementsUI();
    GKGameCenterViewController* second = Shown();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(GKGameCenterViewController::kViewStateAchievements, second->viewState());

    second->Finish();
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
    EXPECT_FALSE(GameCenterBridge::IsAchievementsViewKept());
    EXPECT_EQ((std::vector<std::string>{"unfocus", "unfocus", "focus"}), Heard());
    EXPECT_EQ(0u, GetGameCenterCallbackQueue().GetCount()) << "nothing reaches the scripts";
}

TEST_F(GameCenterViewsTest, TheLeaderboardScreenChoosesItsLeaderboardAndTimeScope)
{
    struct Case
    {
        const char* name;
        bool specific;
        const char* identifier;
        int64_t scope;
        bool newerSystem;
        std::optional<std::string> expectedIdentifier;
        std::optional<std::string> expectedCategory;
        std::optional<int64_t> expectedScope;
    };
    const Case cases[] = {
        {"every leaderboard", false, nullptr, 0, true, std::nullopt, std::nullopt, std::nullopt},
        {"one leaderboard", true, "weekly", 1, true, "weekly", std::nullopt, 1},
        {"a null identifier", true, nullptr, 0, true, "", std::nullopt, 0},
        {"an older system", true, "weekly", 2, false, std::nullopt, "weekly", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameKitFeed::SetLeaderboardIdentifierOffered(c.newerSystem);
        Heard().clear();
        if (c.specific)
            GameCenterBridge::ShowSpecificLeaderboardUI(c.identifier, c.scope);
        else
            GameCenterBridge::ShowLeaderboardUI();
        GKGameCenterViewController* shown = Shown();
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(GKGameCenterViewController::kViewStateLeaderboards, shown->viewState());
        EXPECT_EQ(c.expectedIdentifier, shown->leaderboardIdentifier());
        EXPECT_EQ(c.expectedCategory, shown->leaderboardCategory());
        EXPECT_EQ(c.expectedScope, shown->leaderboardTimeScope());
        shown->Finish();
        EXPECT_EQ(nullptr, m_Root.presentedViewController());
        EXPECT_FALSE(GameCenterBridge::IsLeaderboardViewKept());
        EXPECT_EQ((std::vector<std::string>{"unfocus", "focus"}), Heard());
    }
}

// Without the framework, or when it makes no screen, nothing is shown and the focus
// stays as it is.
TEST_F(GameCenterViewsTest, WithoutAScreenNothingIsShownAndTheFocusStays)
{
    struct Case
    {
        const char* name;
        bool present;
        bool offered;
    };
    const Case cases[] = {{"no framework", false, true}, {"no screen made", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameKitFeed::Reset();
        GameCenterBridge::ResetForTests();
        GameKitFeed::SetPresent(c.present);
        GameKitFeed::SetGameCenterViewsOffered(c.offered);
        GameCenterBridge::ShowAchievementsUI();
        GameCenterBridge::ShowLeaderboardUI();
        GameCenterBridge::ShowSpecificLeaderboardUI("weekly", 1);
        EXPECT_EQ(nullptr, m_Root.presentedViewController());
        EXPECT_TRUE(Heard().empty());
    }
}
} // namespace
