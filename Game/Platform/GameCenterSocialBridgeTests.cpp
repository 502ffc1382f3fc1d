// The social bridge over the engine's Game Center platform and its backend stand-in: the
// sign-in only on the device and only while not signed in, its result through SignedIn
// (with the platform's banner switched off on success), and the Game Center view, which
// without a sign-in asks for one and answers false.

#include "Game/Platform/GameCenterSocialBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/GameCenterModule/TestGameCenterCalls.h"

namespace
{
using Game::Platform::GameCenterSocialBridge;
using Game::Platform::SocialBindingBridge;
using NuvroEngine::SocialPlatforms::GameCenter::GameCenterStatics;
using NuvroEngine::SocialPlatforms::GameCenter::TestGameCenterCalls;

#define GAME_CENTER_CALL(name) "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name
constexpr const char* kAuthenticate = GAME_CENTER_CALL("Authenticate()");
constexpr const char* kShowAchievements = GAME_CENTER_CALL("Internal_ShowAchievementsUI()");
constexpr const char* kBanner = GAME_CENTER_CALL("ShowDefaultAchievementBanner(System.Boolean)");

// Collects the results as text. It is global because HearSignIn is a plain function and cannot
// reach the fixture's members, so SetUp has to empty it.
std::vector<std::string> s_Heard;

void HearSignIn(bool signedIn)
{
    s_Heard.push_back(signedIn ? "true" : "false");
}

// Runs the process-wide bridge against a fresh script domain and a fresh backend. The bridge
// outlives each test, so whatever a test attaches to it must come off again in TearDown.
class GameCenterSocialBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Social bridge tests");
        m_Backend = std::make_unique<TestGameCenterCalls>();
        NuvroEngine::AddFakeLogCall(m_Backend->Fakes(), &m_Log);
        // The lambda reads m_Platform when it is called, not when it is registered, so a test can
        // move off the device after SetUp has run.
        m_Backend->Fakes().Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return m_Platform; }).Static();
        s_Heard.clear();
        m_Bridge.SignedIn.Add(ScriptRuntime::Delegate<void(bool)>(&HearSignIn));
    }
    void TearDown() override
    {
        // An equal delegate built from the same function takes off the one SetUp added. Left in
        // place, it would stay on the shared bridge and the next test would hear one result twice.
        m_Bridge.SignedIn.Remove(ScriptRuntime::Delegate<void(bool)>(&HearSignIn));
        GameCenterStatics::Reset();
        m_Backend.reset();
        ScriptRuntime::Shutdown();
    }
    // Signs the player in through the bridge on the device.
    void SignIn()
    {
        // Three steps: give the backend a player who can sign in, send the request, then deliver
        // the held answer. Before RunAnswers the request is made but SignedIn has not been invoked
        // with its result.
        m_Backend->SignIn({"Ada", "G:1"});
        m_Bridge.SignInToGameCenter();
        m_Backend->RunAnswers();
    }

    GameCenterSocialBridge& m_Bridge = GameCenterSocialBridge::Shared();
    std::unique_ptr<TestGameCenterCalls> m_Backend;
    std::vector<std::string> m_Log;
    int32_t m_Platform = GameCenterSocialBridge::kDevicePlatform;
};

TEST_F(GameCenterSocialBridgeTest, TheGameLibraryInstallsIt)
{
    EXPECT_EQ(static_cast<SocialBindingBridge*>(&GameCenterSocialBridge::Shared()), SocialBindingBridge::Current());
}

TEST_F(GameCenterSocialBridgeTest, SignInAsksOnTheDeviceOnlyAndOnlyWhileNotSignedIn)
{
    // Off the device no request goes out and nothing is heard. On the device one request goes out
    // either way, and the banner call follows a success but not a failure.
    const struct
    {
        const char* name;
        int32_t platform;
        bool supported;
        size_t requests;
        std::vector<std::string> heard;
        size_t bannerCalls;
    } cases[] = {
        {"off the device", 7, true, 0, {}, 0},
        {"without Game Center", GameCenterSocialBridge::kDevicePlatform, false, 1, {"false"}, 0},
        {"with Game Center", GameCenterSocialBridge::kDevicePlatform, true, 1, {"true"}, 1},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // The fixture's own SetUp has already run, so each row tears that state down first and
        // starts signed out with zero counts. The last row's state is left standing for the checks
        // after the loop.
        TearDown();
        SetUp();
        m_Platform = row.platform;
        if (row.supported)
            m_Backend->SignIn({"Ada", "G:1"});
        m_Bridge.SignInToGameCenter();
        m_Backend->RunAnswers();
        EXPECT_EQ(row.requests, m_Backend->Fakes().CountOf(kAuthenticate));
        EXPECT_EQ(row.heard, s_Heard);
        // This is an ASSERT because the next check indexes the first banner call, which must exist
        // by then.
        ASSERT_EQ(row.bannerCalls, m_Backend->Fakes().CountOf(kBanner));
        if (row.bannerCalls > 0)
        {
            EXPECT_EQ(std::string(kBanner) + " false", m_Backend->Fakes().CallsOf(kBanner)[0].Text());
        }
    }
    // Signed in, a further request asks nothing.
    m_Bridge.SignInToGameCenter();
    // The last row left the player signed in with one request counted. Authenticate now returns
    // early, so the count stays at 1.
    m_Backend->RunAnswers();
    EXPECT_EQ(1u, m_Backend->Fakes().CountOf(kAuthenticate));
    EXPECT_TRUE(GameCenterSocialBridge::IsSignedIn());
}

TEST_F(GameCenterSocialBridgeTest, TheGameCenterViewOpensSignedInAndOtherwiseAsksForTheSignIn)
{
    // No player was given to the backend, so the view's own false comes at once, while the sign-in
    // it started is still waiting for RunAnswers.
    m_Bridge.ShowGameCenter();
    EXPECT_EQ(0u, m_Backend->Fakes().CountOf(kShowAchievements));
    EXPECT_EQ(std::vector<std::string>{"false"}, s_Heard) << "answered at once";
    EXPECT_EQ(1u, m_Backend->Fakes().CountOf(kAuthenticate));
    m_Backend->RunAnswers();
    EXPECT_EQ((std::vector<std::string>{"false", "false"}), s_Heard) << "the platform is missing: the sign-in fails too";

    // Drops the two earlier failures, so that the list below shows just what the successful
    // sign-in and the second view request add.
    s_Heard.clear();
    SignIn();
    m_Bridge.ShowGameCenter();
    EXPECT_EQ(1u, m_Backend->Fakes().CountOf(kShowAchievements));
    EXPECT_EQ(std::vector<std::string>{"true"}, s_Heard) << "only the sign-in's own answer";
    bool logged = false;
    for (const std::string& line : m_Log)
        logged = logged || line.find(GameCenterSocialBridge::kShowLog) != std::string::npos;
    EXPECT_TRUE(logged);
}
} // namespace
