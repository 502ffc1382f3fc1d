// The sample behaviour over the engine's own calls: each Update moves its game object's
// transform one step along its x axis and logs the update's number; on the player loop
// its lines come in lifecycle order and its coroutine resumes at half a second.

#include "Game/Samples/PlayProbe.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/GameObjectBindings.h"
#include "Runtime/Nova/TransformScriptCalls.h"
#include "PlatformBindings/Core/TimeBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Transform/RectTransformTestFixture.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
class PlayProbeTest : public RectTransformTest
{
protected:
    void SetUp() override
    {
        RectTransformTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("PlayProbe tests");
        RegisterTransformInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterScriptLogInternalCalls();
        // The probe reads the time to know when to bend the figure.
        RegisterTimeInternalCalls();
    }
    void TearDown() override
    {
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        RectTransformTest::TearDown();
    }
};

TEST_F(PlayProbeTest, EachUpdateMovesTheTransformOneStepAlongItsOwnX)
{
    Transform* transform = Make<Transform>("probe");
    // A quarter turn about y: the probe's own x is the world's -z.
    transform->SetRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    // The probe reaches its game object through any component of it; the transform is one.
    auto probe = ScriptRuntime::New<Game::Samples::PlayProbe>();
    probe->m_CachedPtr = transform;
    auto handle = ScriptRuntime::New<NuvroEngine::Transform>();
    Scripting::ConnectScriptingWrapper(handle.Get(), transform);
    LogCapture log;
    constexpr int kUpdates = 30;
    try
    {
        for (int i = 0; i < kUpdates; ++i)
            probe->Update();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const System::Exception* thrown = static_cast<const System::Exception*>(exception.GetException());
        FAIL() << ScriptRuntime::GetObjectClass(thrown)->FullName() << ": " << (thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "");
    }
    const Vector3f position = transform->GetPosition();
    EXPECT_NEAR(0.0f, position.x, 1e-5f);
    EXPECT_NEAR(-kUpdates * Game::Samples::PlayProbe::kStep, position.z, 1e-5f);
    EXPECT_EQ(1, log.Count("PlayProbe Update 30"));
    probe->m_CachedPtr = nullptr;
    handle->m_CachedPtr = nullptr;
}

class PlayProbeLoopTest : public ScriptLoopTest
{
};

TEST_F(PlayProbeLoopTest, OnTheLoopItLogsInLifecycleOrderResumesAtHalfASecondAndMovesAStepAFrame)
{
    LogCapture log;
    NovaBehaviour* probe = AddScript<Game::Samples::PlayProbe>("probe");
    constexpr int kFrames = 8;
    // An eighth of a second a frame: Start runs in the first frame, at 0.125 s, and its
    // wait of half a second is over in the fifth, after that frame's Update.
    for (int frame = 1; frame <= kFrames; ++frame)
        m_Loop.Frame(0.125);
    std::vector<std::string> probeLines;
    for (const CapturedLog& record : log.Records())
        if (record.message.rfind("PlayProbe ", 0) == 0)
            probeLines.push_back(record.message);
    std::vector<std::string> expected = {"PlayProbe Awake", "PlayProbe Start"};
    for (int update = 1; update <= kFrames; ++update)
    {
        expected.push_back("PlayProbe Update " + std::to_string(update));
        if (update == 5)
            expected.push_back("PlayProbe resumed");
    }
    EXPECT_EQ(expected, probeLines);
    const Vector3f position = TransformOf(probe->GetGameObject())->GetPosition();
    EXPECT_NEAR(kFrames * Game::Samples::PlayProbe::kStep, position.x, 1e-5f);
    EXPECT_EQ(0.0f, position.z);
}
} // namespace
