#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitFixture.h"
#include "PlatformDependent/iPhonePlayer/GameCenterPlayers.h"

namespace
{
// Every call that reaches the scripts, with the thread it ran on.
struct DeliveredGameCenterCall
{
    std::string text;
    std::thread::id thread;
};

// One list shared by the invoker and the tests. It outlives a single test, so SetUp has to empty
// it.
std::vector<DeliveredGameCenterCall>& DeliveredGameCenterCalls()
{
    static std::vector<DeliveredGameCenterCall> calls;
    return calls;
}

// "Method(a, b)" with "null" for a null string.
std::string DescribeGameCenterCall(const GameCenterCompletion& call)
{
    std::string text = call.method + "(";
    for (size_t i = 0; i < call.arguments.size(); ++i)
    {
        // A null string is marked by its index in nullArguments, and whatever text sits in that
        // slot is ignored. With index 1 marked, a call with first argument 1 prints as
        // "AuthenticateCallbackWrapper(1, null)". The callback is not printed at all.
        bool isNull = std::find(call.nullArguments.begin(), call.nullArguments.end(), i) != call.nullArguments.end();
        text += (i > 0 ? ", " : "") + (isNull ? std::string("null") : call.arguments[i]);
    }
    return text + ")";
}

class GameCenterBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameKitFeed::Reset();
        // The framework load happens once per process, so without this a failed load in one test
        // would leave the bridge unsupported in the next.
        GameCenterBridge::ResetForTests();
        GetGameCenterCallbackQueue().Clear();
        DeliveredGameCenterCalls().clear();
        // Calls made at once and calls taken from the queue both end here, so a test has to look
        // at the queue's count to tell them apart.
        GetGameCenterCallbackQueue().SetInvoker([](const GameCenterCompletion& call) {
            DeliveredGameCenterCalls().push_back({DescribeGameCenterCall(call), std::this_thread::get_id()});
        });
    }
    void TearDown() override
    {
        GetGameCenterCallbackQueue().SetInvoker(nullptr);
        GetGameCenterCallbackQueue().Clear();
        GameCenterBridge::ResetForTests();
        GameKitFeed::Reset();
    }
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const DeliveredGameCenterCall& call : DeliveredGameCenterCalls())
            texts.push_back(call.text);
        return texts;
    }
};
} // namespace

// The feed starts out without the framework, which is why no setup is needed for the unsupported
// case.
TEST_F(GameCenterBridgeTest, WithoutTheFrameworkTheAnswerComesAtOnceAndTheLoadIsNeverTriedAgain)
{
    GameCenterBridge::Authenticate();
    EXPECT_EQ(Texts(), std::vector<std::string>{"AuthenticateCallbackWrapper(0, GameCenter is not supported)"});
    // An empty queue proves that the answer above was given directly and not by a frame step.
    EXPECT_EQ(GetGameCenterCallbackQueue().GetCount(), 0u);
    EXPECT_FALSE(GameKitFeed::SignIn(true, false, nullptr)) << "no handler may be installed";
    EXPECT_FALSE(GameCenterBridge::IsAuthenticated());

    // The framework turning up later changes nothing: the load was done once.
    GameKitFeed::SetPresent(true);
    // This second sign-in and the explicit load below both reuse the remembered failure, so the
    // attempt count stays at 1.
    GameCenterBridge::Authenticate();
    EXPECT_FALSE(GameCenterBridge::LoadGameKitClasses());
    EXPECT_EQ(GameKitFeed::LoadAttempts(), 1);
}

// The player is signed in before Authenticate runs, so the answer needs neither a handler call nor
// a frame step.
TEST_F(GameCenterBridgeTest, AnAlreadySignedInPlayerIsAnsweredAtOnceWithANullError)
{
    GameKitFeed::SetPresent(true);
    GKLocalPlayer::localPlayer().SetAuthenticated(true);
    GameCenterBridge::Authenticate();
    EXPECT_EQ(Texts(), std::vector<std::string>{"AuthenticateCallbackWrapper(1, null)"});
    EXPECT_EQ(GetGameCenterCallbackQueue().GetCount(), 0u);
    EXPECT_TRUE(GameCenterBridge::IsAuthenticated());
}

TEST_F(GameCenterBridgeTest, AnswersFromTheFrameworksThreadsWaitForTheMainThreadOnePerFrame)
{
    GameKitFeed::SetPresent(true);
    GameCenterBridge::Authenticate();
    // Installing the handler answers nothing by itself; each later SignIn stands for one call the
    // framework makes of it.
    EXPECT_TRUE(DeliveredGameCenterCalls().empty());

    // The sign-in view first, then a refusal, then a sign-in whose photo completes.
    ASSERT_TRUE(GameKitFeed::SignIn(false, true, nullptr));
    EXPECT_TRUE(GameCenterBridge::IsAuthenticationViewShown());
    ASSERT_TRUE(GameKitFeed::SignIn(false, false, "The user canceled"));
    EXPECT_FALSE(GameCenterBridge::IsAuthenticationViewShown());
    // Neither a player nor an error: this still counts as an answer and arrives as (0, null),
    // distinct from the refusal with its text.
    ASSERT_TRUE(GameKitFeed::SignIn(false, false, nullptr));
    ASSERT_TRUE(GameKitFeed::SignIn(true, false, nullptr));
    EXPECT_EQ(GetGameCenterCallbackQueue().GetCount(), 4u) << "the view, the focus and two answers wait; the signed-in one waits for the photo";
    // A failed photo does not fail the sign-in. It only releases the waiting (1, null), which
    // becomes the fifth queued entry.
    ASSERT_TRUE(GameKitFeed::CompletePhoto(nullptr, "no photo"));
    EXPECT_TRUE(DeliveredGameCenterCalls().empty()) << "nothing runs on the framework's threads";

    // The view's presentation and the focus take a frame each without a script call.
    const std::vector<std::vector<std::string>> afterEachFrame = {
        {},
        {},
        {"AuthenticateCallbackWrapper(0, The user canceled)"},
        {"AuthenticateCallbackWrapper(0, The user canceled)", "AuthenticateCallbackWrapper(0, null)"},
        {"AuthenticateCallbackWrapper(0, The user canceled)", "AuthenticateCallbackWrapper(0, null)", "AuthenticateCallbackWrapper(1, null)"},
        {"AuthenticateCallbackWrapper(0, The user canceled)", "AuthenticateCallbackWrapper(0, null)", "AuthenticateCallbackWrapper(1, null)"},
    };
    // Five entries are queued and six frames run: two without a script call, three with one answer
    // each, and a last one on an empty queue that must change nothing.
    for (const std::vector<std::string>& expected : afterEachFrame)
    {
        GameCenterBridge::ExecuteQueuedCallback();
        EXPECT_EQ(Texts(), expected);
    }
    for (const DeliveredGameCenterCall& call : DeliveredGameCenterCalls())
        EXPECT_EQ(call.thread, std::this_thread::get_id());
    EXPECT_TRUE(GameCenterBridge::IsAuthenticated());
}

// With the stand-in answering from a fixture, sign-in and a user list run through the
// bridge by themselves, every answer on the main thread's frame step.
TEST_F(GameCenterBridgeTest, AFixtureAnswersSignInAndAUserListByItself)
{
    // The fixture supplies both the signed-in player and the one user that is looked up by ID
    // below.
    std::string error;
    ASSERT_TRUE(GameKitFixture::Load(R"({"localPlayer": {"alias": "Ada", "playerID": "G:1"}, "players": [{"playerID": "G:3", "alias": "Cy"}]})", error))
        << error;
    GameCenterBridge::Authenticate();
    // Waiting here lets the sign-in answer enter the queue before the user list is requested,
    // which fixes the order expected below.
    GameKitFixture::WaitUntilIdle();
    GameCenterBridge::LoadUsers({"G:3"}, nullptr);
    GameKitFixture::WaitUntilIdle();
    EXPECT_TRUE(DeliveredGameCenterCalls().empty());
    while (GetGameCenterCallbackQueue().GetCount() > 0)
        GameCenterBridge::ExecuteQueuedCallback();
    // One user gives ClearUsers(1) and then index 0 for its data and image. The trigger comes
    // last, after the data it announces.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"AuthenticateCallbackWrapper(1, null)", "ClearUsers(1)", "SetUser(0)", "SetUserImage(0)",
                                                 "TriggerUsersCallbackWrapper()"}));
    EXPECT_TRUE(GameCenterBridge::IsAuthenticated());
    EXPECT_EQ("Ada", GameCenterBridge::GetLocalUserName());
}
