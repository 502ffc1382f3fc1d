#include "Modules/GameCenter/Bindings/GameCenterBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
using ScriptObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

std::vector<std::string>& Delivered()
{
    static std::vector<std::string> calls;
    return calls;
}

class GameCenterBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        GameKitFeed::Reset();
        GameCenterBridge::ResetForTests();
        GetGameCenterCallbackQueue().Clear();
        Delivered().clear();
        GetGameCenterCallbackQueue().SetInvoker([](const GameCenterCompletion& call) {
            std::string text = call.method;
            for (size_t i = 0; i < call.arguments.size(); ++i)
            {
                const bool isNull = std::find(call.nullArguments.begin(), call.nullArguments.end(), i) != call.nullArguments.end();
                text += (i == 0 ? "(" : ", ") + (isNull ? std::string("null") : call.arguments[i]);
            }
            Delivered().push_back(text + ")");
        });
        RegisterGameCenterInternalCalls();
    }
    void TearDown() override
    {
        GetGameCenterCallbackQueue().SetInvoker(nullptr);
        GetGameCenterCallbackQueue().Clear();
        GameCenterBridge::ResetForTests();
        GameKitFeed::Reset();
        ScriptHostTest::TearDown();
    }
};

std::string TextOf(const ScriptObjectRef& text)
{
    return text.Get() != nullptr ? static_cast<System::String*>(text.Get())->ToUtf8() : "(null)";
}

#define GAME_CENTER_CALL(name) "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name

TEST_F(GameCenterBindingsTest, WithoutGameCenterSignInIsRefusedAtOnceAndThePlayerReadsEmpty)
{
    auto* authenticate = ScriptRuntime::FindInternalCall<void()>(GAME_CENTER_CALL("Authenticate"));
    auto* authenticated = ScriptRuntime::FindInternalCall<bool()>(GAME_CENTER_CALL("GetAuthenticated"));
    auto* userName = ScriptRuntime::FindInternalCall<ScriptObjectRef()>(GAME_CENTER_CALL("Internal_UserName"));
    auto* userID = ScriptRuntime::FindInternalCall<ScriptObjectRef()>(GAME_CENTER_CALL("Internal_UserID"));
    auto* underage = ScriptRuntime::FindInternalCall<bool()>(GAME_CENTER_CALL("GetIsUnderage"));
    ASSERT_NE(nullptr, authenticate);
    ASSERT_NE(nullptr, authenticated);
    ASSERT_NE(nullptr, userName);
    ASSERT_NE(nullptr, userID);
    ASSERT_NE(nullptr, underage);

    authenticate();
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper(0, GameCenter is not supported)"}, Delivered());
    EXPECT_EQ(0u, GetGameCenterCallbackQueue().GetCount()) << "nothing waits for a frame";
    EXPECT_FALSE(authenticated());
    EXPECT_EQ("", TextOf(userName()));
    EXPECT_EQ("", TextOf(userID()));
    EXPECT_FALSE(underage());
}

// With the framework present, the framework's answer from its own thread waits in the
// queue for the frame step; a player already signed in is answered at once.
TEST_F(GameCenterBindingsTest, TheFrameworksAnswerWaitsForTheFrameAndASignedInPlayerIsAnsweredAtOnce)
{
    auto* authenticate = ScriptRuntime::FindInternalCall<void()>(GAME_CENTER_CALL("Authenticate"));
    auto* authenticated = ScriptRuntime::FindInternalCall<bool()>(GAME_CENTER_CALL("GetAuthenticated"));
    ASSERT_NE(nullptr, authenticate);
    ASSERT_NE(nullptr, authenticated);
    GameKitFeed::SetPresent(true);

    authenticate();
    EXPECT_TRUE(Delivered().empty());
    ASSERT_TRUE(GameKitFeed::SignIn(false, false, "The user cancelled"));
    EXPECT_TRUE(Delivered().empty()) << "queued, not delivered on the framework's thread";
    ASSERT_EQ(1u, GetGameCenterCallbackQueue().GetCount());
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper(0, The user cancelled)"}, Delivered());
    EXPECT_FALSE(authenticated());

    ASSERT_TRUE(GameKitFeed::SignIn(true, false, nullptr));
    ASSERT_TRUE(GameKitFeed::CompletePhoto(true, nullptr));
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_TRUE(authenticated());
    Delivered().clear();
    authenticate();
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper(1, null)"}, Delivered());
}
} // namespace
