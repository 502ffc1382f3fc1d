// The script bridge of the plug-in over the engine's Game Center platform, its backend
// stand-in and fakes of the plug-in's entry points: the operations only on the device, the
// connection checks, the sign-in only while not signed in with its result event (the
// platform's banner switched off on success), the achievements that sign in and answer false
// at once, the scores above 0, and the title's bridge that hears both results.

#include "Game/Platform/SocialBindingBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Platform/GameCenterSocialBridge.h"
#include "Game/Platform/TestPluginEntries.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/GameCenterModule/TestGameCenterCalls.h"

namespace
{
using Game::Platform::GameCenterSocialBridge;
using Game::Platform::SocialBindingBridge;
using Game::Platform::TestPluginEntries;
using NuvroEngine::SocialPlatforms::GameCenter::GameCenterStatics;
using NuvroEngine::SocialPlatforms::GameCenter::TestGameCenterCalls;

// The preprocessor joins the prefix to the name by adjacent string literals, so the argument has
// to be a literal. The results serve both to count calls and as the start of the expected call
// texts.
#define GAME_CENTER_CALL(name) "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name
constexpr const char* kAuthenticate = GAME_CENTER_CALL("Authenticate()");
constexpr const char* kBanner = GAME_CENTER_CALL("ShowDefaultAchievementBanner(System.Boolean)");
constexpr const char* kReportScore = GAME_CENTER_CALL("InternalReportScore(System.Int64,System.String,System.Object)");
// The tests only need a value that differs from kDevicePlatform, which is 8.
constexpr int32_t kOffDevice = 7;

// The handlers are plain function pointers and can hold no state, so what they hear goes into this
// shared list. It keeps the order in which the events were raised, and tests compare that order as
// well as the values.
std::vector<std::string> s_Heard;

void HearAchievements(bool value)
{
    s_Heard.push_back(std::string("achievements ") + (value ? "true" : "false"));
}
void HearMoreGames(bool value)
{
    s_Heard.push_back(std::string("more games ") + (value ? "true" : "false"));
}
void HearAuthentication(bool value)
{
    s_Heard.push_back(std::string("authentication ") + (value ? "true" : "false"));
}
void HearTitle(bool value)
{
    s_Heard.push_back(std::string("title ") + (value ? "true" : "false"));
}

// Each test runs against a new script domain, a fake Game Center backend and fake plug-in entries.
// Tests steer the platform and the connection through two members, start operations, and let the
// backend's held answers through with RunAnswers. Outcomes are read from s_Heard, the recorded
// calls and the log.
class SocialBindingBridgeTest : public ::testing::Test
{
protected:
    // The domain comes first because the fakes register with a runtime that has started. The list
    // is cleared last, so a test starts with nothing heard.
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Social bridge tests");
        m_Backend = std::make_unique<TestGameCenterCalls>();
        NuvroEngine::AddFakeLogCall(m_Backend->Fakes(), &m_Log);
        // The fakes read the members at each call, so a test can change the platform or the
        // connection between two operations.
        m_Backend->Fakes().Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return m_Platform; }).Static();
        m_Backend->Fakes().Add<int32_t()>("NuvroEngine.Application::get_internetReachability()", [this] { return m_Reachability; }).Static();
        m_Entries = std::make_unique<TestPluginEntries>();
        s_Heard.clear();
    }
    // Undoes SetUp in reverse, with the runtime shut down last. The handlers go first because the
    // events are static: one left behind would still be called in the next test.
    void TearDown() override
    {
        // A new delegate over the same function stands for the one that was added, so the function
        // pointer is all that has to be remembered.
        for (auto* handler : m_Subscribed)
            Event(handler).Remove(ScriptRuntime::Delegate<void(bool)>(handler));
        // One test calls TearDown and SetUp itself on the same fixture object. Without this, the
        // next TearDown would go through the old handlers again.
        m_Subscribed.clear();
        m_Entries.reset();
        GameCenterStatics::Reset();
        m_Backend.reset();
        ScriptRuntime::Shutdown();
    }
    // Finds the event that belongs to a handler, so that Subscribe and TearDown agree on it. Any
    // handler not named here falls through to the title bridge's SignedIn, so a new handler for
    // another event needs its own branch.
    static ScriptRuntime::InterlockedEvent<bool>& Event(void (*handler)(bool))
    {
        if (handler == &HearAchievements)
            return SocialBindingBridge::AchievementsResult;
        if (handler == &HearMoreGames)
            return SocialBindingBridge::MoreGamesResult;
        if (handler == &HearAuthentication)
            return SocialBindingBridge::AuthenticationResult;
        return GameCenterSocialBridge::Shared().SignedIn;
    }
    void Subscribe(void (*handler)(bool))
    {
        Event(handler).Add(ScriptRuntime::Delegate<void(bool)>(handler));
        m_Subscribed.push_back(handler);
    }
    // Signs in fully: the backend gets a player, Authenticate sends the request, and RunAnswers
    // completes it. The assertion ends only this helper when it fails, not the calling test.
    void SignIn()
    {
        m_Backend->SignIn({"Ada", "G:1"});
        SocialBindingBridge::Authenticate();
        m_Backend->RunAnswers();
        ASSERT_TRUE(SocialBindingBridge::IsAuthenticated());
    }
    // Looks for the text anywhere in a line, so anything the log adds around it does not matter.
    // It tells that the line was logged, not when or how often.
    bool Logged(const char* text) const
    {
        for (const std::string& line : m_Log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<TestGameCenterCalls> m_Backend;
    std::unique_ptr<TestPluginEntries> m_Entries;
    std::vector<void (*)(bool)> m_Subscribed;
    std::vector<std::string> m_Log;
    int32_t m_Platform = SocialBindingBridge::kDevicePlatform;
    // The tests use 0 for offline and other values for online, so a test starts connected.
    int32_t m_Reachability = 2;
};

// Runs seven operations on two platforms with two connection states, 28 runs in all, and compares
// the complete list of plug-in calls each time. An extra call fails as much as a missing one.
TEST_F(SocialBindingBridgeTest, ThePlugInsOperationsRunOnTheDeviceOnlyAndFollowTheConnection)
{
    const auto null = static_cast<const System::String*>(nullptr);
    struct Case
    {
        const char* name;
        std::function<void()> operation;
        // The recorded lines expected on the device for each connection state; off the device no
        // line is expected.
        std::vector<std::string> online, offline;
    };
    // The texts must reach the plug-in unchanged: the space and line break around 123 stay, and a
    // null text stays distinct from an empty one. Only the last two rows depend on the connection.
    // More games also has its answer checked inside the operation, so that holds in all four of
    // its runs.
    const Case cases[] = {
        {"in-app purchase info", [] { SocialBindingBridge::ShowInAppPurchaseInfo(); }, {"SocialOpenInAppWarning"}, {"SocialOpenInAppWarning"}},
        {"store product", [] { SocialBindingBridge::ShowStoreProduct(System::String::New(" 123\n").Get()); },
         {"SocialDisplayStoreProduct \" 123\n\""}, {"SocialDisplayStoreProduct \" 123\n\""}},
        {"terms alert with missing texts",
         [null] { SocialBindingBridge::ShowTermsAlert(System::String::New("T").Get(), null, System::String::New("").Get(), null, null); },
         {"SocialDisplayTermsOfServicePrivacyPolicy \"T\" null \"\" null null"},
         {"SocialDisplayTermsOfServicePrivacyPolicy \"T\" null \"\" null null"}},
        {"locale", [] { SocialBindingBridge::RequestLocale(); }, {"SocialGetLocale"}, {"SocialGetLocale"}},
        {"terms if not accepted", [] { SocialBindingBridge::ShowTermsIfNotAccepted(); }, {"SocialDisplayTermsIfNotAccepted"},
         {"SocialDisplayTermsIfNotAccepted"}},
        {"rate this game", [] { SocialBindingBridge::RateThisGame(); }, {"SocialDisplayRateThisGame"}, {"SocialOpenNoInternetAlertView"}},
        {"more games", [] { EXPECT_FALSE(SocialBindingBridge::ShowMoreGames()); }, {"SocialDisplayMoreQMGames"}, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        for (int32_t platform : {SocialBindingBridge::kDevicePlatform, kOffDevice})
            for (int32_t reachability : {0, 1})
            {
                m_Platform = platform;
                m_Reachability = reachability;
                // Drops the lines of the previous run, so the comparison sees this run alone.
                m_Entries->ClearCalls();
                test.operation();
                // The platform decides before the connection. Platform 7 expects nothing at either
                // reachability, while platform 8 expects the offline list at 0 and the online list
                // at 1.
                const std::vector<std::string> expected =
                    platform != SocialBindingBridge::kDevicePlatform ? std::vector<std::string>{} : reachability != 0 ? test.online : test.offline;
                EXPECT_EQ(expected, m_Entries->Calls()) << "platform " << platform << ", reachability " << reachability;
            }
    }
}

TEST_F(SocialBindingBridgeTest, GameCenterIsAvailableOnlyOnTheDeviceWhenThePlugInSaysSo)
{
    m_Entries->SetGameCenterAvailable(true);
    EXPECT_TRUE(SocialBindingBridge::IsGameCenterAvailable());
    m_Platform = kOffDevice;
    // The question asked on the device was recorded too; it has to go before the check that
    // nothing is asked off the device.
    m_Entries->ClearCalls();
    EXPECT_FALSE(SocialBindingBridge::IsGameCenterAvailable());
    EXPECT_TRUE(m_Entries->Calls().empty()) << "off the device the plug-in is not asked";
    m_Platform = SocialBindingBridge::kDevicePlatform;
    // Back on the device only the plug-in's answer differs from the first check, so it alone turns
    // the result to false.
    m_Entries->SetGameCenterAvailable(false);
    EXPECT_FALSE(SocialBindingBridge::IsGameCenterAvailable());
}

TEST_F(SocialBindingBridgeTest, MoreGamesOfflineAnswersFalseThroughItsEventWhenSomeoneListens)
{
    // The first call is made before anyone subscribes, so it also covers raising the event with no
    // handler on it.
    m_Reachability = 0;
    EXPECT_FALSE(SocialBindingBridge::ShowMoreGames()) << "no handler";
    EXPECT_TRUE(s_Heard.empty());
    Subscribe(&HearMoreGames);
    EXPECT_FALSE(SocialBindingBridge::ShowMoreGames());
    EXPECT_EQ(std::vector<std::string>{"more games false"}, s_Heard);
    EXPECT_TRUE(m_Entries->Calls().empty()) << "nothing is shown offline";

    s_Heard.clear();
    m_Reachability = 2;
    EXPECT_FALSE(SocialBindingBridge::ShowMoreGames());
    EXPECT_TRUE(s_Heard.empty()) << "online the event stays quiet";
    // Nothing cleared the calls since the start, so a count of 1 also shows that the two offline
    // requests never reached the plug-in.
    EXPECT_EQ(1u, m_Entries->CountOf("SocialDisplayMoreQMGames"));
}

// Each row gives the platform, whether the backend has a player to sign in, and the requests,
// events and banner calls expected. The row that signs in must stay last, because the check after
// the loop goes on from its state.
TEST_F(SocialBindingBridgeTest, SignInAsksOnTheDeviceOnlyAndOnlyWhileNotSignedIn)
{
    const struct
    {
        const char* name;
        int32_t platform;
        bool supported;
        size_t requests;
        std::vector<std::string> heard;
        size_t bannerCalls;
    } cases[] = {
        {"off the device", kOffDevice, true, 0, {}, 0},
        {"without Game Center", SocialBindingBridge::kDevicePlatform, false, 1, {"authentication false"}, 0},
        {"with Game Center", SocialBindingBridge::kDevicePlatform, true, 1, {"authentication true"}, 1},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Starts every row with a new backend, so the counts are per row. The test framework has
        // already run SetUp once, so TearDown comes first; the SetUp of the last row is matched by
        // the framework's own TearDown.
        TearDown();
        SetUp();
        // Has to follow SetUp in each row, because TearDown removed the handler of the row before.
        Subscribe(&HearAuthentication);
        m_Platform = row.platform;
        // Without a player the request is still sent, but its answer is a failure: the event
        // carries false and the banner is not touched.
        if (row.supported)
            m_Backend->SignIn({"Ada", "G:1"});
        SocialBindingBridge::Authenticate();
        m_Backend->RunAnswers();
        EXPECT_EQ(row.requests, m_Backend->Fakes().CountOf(kAuthenticate));
        EXPECT_EQ(row.heard, s_Heard);
        // Stops the test on a wrong count, because the next check reads the first banner call by
        // index.
        ASSERT_EQ(row.bannerCalls, m_Backend->Fakes().CountOf(kBanner));
        if (row.bannerCalls > 0)
        {
            EXPECT_EQ(std::string(kBanner) + " false", m_Backend->Fakes().CallsOf(kBanner)[0].Text());
        }
    }
    // Signed in, a further request asks nothing.
    SocialBindingBridge::Authenticate();
    // Any request that had been sent would be answered here. The count is still the 1 from the
    // last row.
    m_Backend->RunAnswers();
    EXPECT_EQ(1u, m_Backend->Fakes().CountOf(kAuthenticate));
    EXPECT_TRUE(SocialBindingBridge::IsAuthenticated());
}

// The backend is able to sign the player in, so the early false does not come from a failed
// sign-in. It is raised while the request is still waiting for RunAnswers.
TEST_F(SocialBindingBridgeTest, AchievementsSignedOutSignInAndAnswerFalseBeforeTheSignInCompletes)
{
    Subscribe(&HearAchievements);
    Subscribe(&HearAuthentication);
    m_Backend->SignIn({"Ada", "G:1"});
    SocialBindingBridge::ShowAchievements();
    EXPECT_EQ(1u, m_Backend->Fakes().CountOf(kAuthenticate)) << "the sign-in is started";
    EXPECT_EQ(std::vector<std::string>{"achievements false"}, s_Heard) << "answered in the same call";
    EXPECT_EQ(0u, m_Entries->CountOf("SocialDisplayAchievements"));
    EXPECT_TRUE(Logged(SocialBindingBridge::kNotSignedInLog));

    m_Backend->RunAnswers();
    // Completing the sign-in adds its own event after the earlier answer. It does not raise the
    // achievements event again.
    EXPECT_EQ((std::vector<std::string>{"achievements false", "authentication true"}), s_Heard);
    s_Heard.clear();
    SocialBindingBridge::ShowAchievements();
    EXPECT_EQ(1u, m_Entries->CountOf("SocialDisplayAchievements"));
    EXPECT_TRUE(s_Heard.empty());
    EXPECT_EQ(1u, m_Backend->Fakes().CountOf(kAuthenticate)) << "no second sign-in";
    EXPECT_TRUE(Logged(SocialBindingBridge::kShowAchievementsLog));
}

TEST_F(SocialBindingBridgeTest, OnlyScoresAboveZeroAreReportedAndOnlyWhileSignedIn)
{
    // A score of 5 would be accepted, so only the missing sign-in can hold it back.
    SocialBindingBridge::ReportScore(System::String::New("board"), 5);
    EXPECT_EQ(0u, m_Backend->Fakes().CountOf(kReportScore)) << "signed out";
    SignIn();
    // Zero is the boundary and -3 lies below it; with the player now signed in, only the value can
    // stop them.
    for (int32_t score : {0, -3})
        SocialBindingBridge::ReportScore(System::String::New("board"), score);
    EXPECT_EQ(0u, m_Backend->Fakes().CountOf(kReportScore));
    SocialBindingBridge::ReportScore(System::String::New("board"), 1);
    // Together with 1 this covers both ends of the accepted range. The largest 32-bit value must
    // arrive unchanged in the 64-bit parameter, and the closing null in the expected text is the
    // absent completion.
    SocialBindingBridge::ReportScore(System::String::New("board"), 2147483647);
    const auto reports = m_Backend->Fakes().CallsOf(kReportScore);
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(std::string(kReportScore) + " 1 \"board\" null", reports[0].Text());
    EXPECT_EQ(std::string(kReportScore) + " 2147483647 \"board\" null", reports[1].Text());
}

TEST_F(SocialBindingBridgeTest, TheTitlesBridgeIsInstalledAndHearsTheSignInAndTheAchievementsAnswer)
{
    // The cast brings both sides to the same base pointer type, so the comparison is about one and
    // the same object.
    EXPECT_EQ(static_cast<SocialBindingBridge*>(&GameCenterSocialBridge::Shared()), SocialBindingBridge::Current());
    Subscribe(&HearTitle);
    GameCenterSocialBridge::Shared().ShowGameCenter();
    EXPECT_EQ(std::vector<std::string>{"title false"}, s_Heard) << "answered at once";
    m_Backend->RunAnswers();
    // No player was given to the backend, so the title hears false twice: at once for the
    // achievements it could not show, then for the sign-in that failed.
    EXPECT_EQ((std::vector<std::string>{"title false", "title false"}), s_Heard) << "the platform is missing: the sign-in fails too";

    s_Heard.clear();
    m_Backend->SignIn({"Ada", "G:1"});
    // The earlier failure does not stand in the way of a new attempt. Once signed in,
    // ShowGameCenter goes to the plug-in and raises nothing, which leaves a single true in the
    // list.
    GameCenterSocialBridge::Shared().SignInToGameCenter();
    m_Backend->RunAnswers();
    GameCenterSocialBridge::Shared().ShowGameCenter();
    EXPECT_EQ(1u, m_Entries->CountOf("SocialDisplayAchievements"));
    EXPECT_EQ(std::vector<std::string>{"title true"}, s_Heard) << "only the sign-in's own answer";
}
} // namespace
