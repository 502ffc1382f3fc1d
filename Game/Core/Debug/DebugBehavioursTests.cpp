// The development builds' debug behaviours on the real player loop: the scene cycler's
// wrap and its one kept instance, the log echo that writes each message once without
// echoing its own lines, the billboard turned away from the main camera, and the switch
// that swaps its two objects.

#include "Game/Core/Debug/DebugBehaviours.h"

#include <gtest/gtest.h>

#if NUVRO_DEVELOPMENT_TOOLS

#include <memory>

#include "Game/Core/Helpers/RenderingTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::LogEcho;
using Game::Core::SceneCycler;
using ScriptRuntime::Ref;

// Runs the behaviours on the loop of the rendering fixture, with the active scene faked and the
// kept cycler cleared around each test.
class DebugBehavioursTest : public Game::Core::RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // A scene other than the boot scene is active.
        m_Fakes->Add<void(int32_t*)>("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", [](int32_t* handle) { *handle = 1; }).Static();
        // Any name other than Boot keeps SceneCycler::Start from loading the next scene in the
        // middle of a test.
        m_Fakes->Add<ScriptRuntime::Object*(int32_t)>("NuvroEngine.SceneManagement.Scene::GetNameInternal", [](int32_t) -> ScriptRuntime::Object* {
            return System::String::New("Map").DetachFloating();
        }).Static();
        // Clears a cycler kept by an earlier test, which would otherwise stop this test's first
        // one from being kept.
        SceneCycler::ResetStatics();
    }
    void TearDown() override
    {
        // The static reference goes before the objects do, so it never points at a destroyed
        // cycler. The fakes stay until the objects are gone.
        SceneCycler::ResetStatics();
        DestroyCreatedGameObjects();
        for (const Ref<NuvroEngine::GameObject>& made : m_Made)
            if (made != nullptr)
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        m_Fakes.reset();
        RenderingTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> Make(const char* name)
    {
        // Remembered so that TearDown can destroy it, even when the test has dropped its own
        // reference.
        m_Made.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)));
        return m_Made.back();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(DebugBehavioursTest, TheNextSceneAfterTheLastIsTheFirst)
{
    struct Case
    {
        int32_t active;
        int32_t count;
        int32_t next;
    };
    // The wrap is (2 + 1) % 3 = 0. A single scene follows itself, as 1 % 1 = 0, and a count of 0
    // takes the guarded branch instead of dividing.
    const Case cases[] = {{0, 3, 1}, {1, 3, 2}, {2, 3, 0}, {0, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.next, SceneCycler::NextSceneIndex(c.active, c.count)) << c.active << " of " << c.count;
}

TEST_F(DebugBehavioursTest, TheFirstCyclerIsKeptAndASecondLeavesIt)
{
    Ref<SceneCycler> first = Make("cycler")->AddComponent<SceneCycler>();
    // The frame runs Start, which is where the cycler stores itself; adding the component alone
    // would not set Instance.
    m_Loop.Frame(0.1);
    EXPECT_EQ(first.Get(), SceneCycler::Instance().Get());
    Ref<SceneCycler> second = Make("another cycler")->AddComponent<SceneCycler>();
    m_Loop.Frame(0.1);
    EXPECT_EQ(first.Get(), SceneCycler::Instance().Get());
    // The second cycler fails the check in Start and simply stays as an ordinary component.
    EXPECT_TRUE(second != nullptr) << "not destroyed";
}

TEST_F(DebugBehavioursTest, TheEchoWritesEachMessageAndItsStackOnceAndNotItsOwnLines)
{
    Ref<LogEcho> echo = Make("echo")->AddComponent<LogEcho>();
    m_Loop.Frame(0.1);
    // Capturing starts after the frame, so only lines logged from here on are counted.
    LogCapture log;
    // Raises the log event directly with a known stack, so the second line can be checked word for
    // word.
    NuvroEngine::Application::CallLogCallback(System::String::New("hello"), System::String::New("at Battle.Start"), NuvroEngine::LogType::Log, true);
    EXPECT_EQ(1, log.Count(std::string(LogEcho::kMessagePrefix) + "hello"));
    EXPECT_EQ(1, log.Count(std::string(LogEcho::kStackPrefix) + "at Battle.Start"));
    // The engine hands the echo's own lines to the handlers as well: they are not echoed.
    NuvroEngine::Application::CallLogCallback(System::String::New(std::string(LogEcho::kMessagePrefix) + "hello"), System::String::New(""),
                                              NuvroEngine::LogType::Log, true);
    // A doubled prefix would mean that the echo had answered its own line. The echoing flag is
    // already false by now, so this covers the prefix check alone.
    EXPECT_EQ(0, log.Count(std::string(LogEcho::kMessagePrefix) + LogEcho::kMessagePrefix));
}

// The mirror image of (3, 5, -4) is (-3, 5, 4), and the board's height of 1 replaces the 5.
TEST_F(DebugBehavioursTest, TheBillboardLooksAtTheCamerasMirrorImageAtItsOwnHeight)
{
    // The billboard asks for the main camera every frame, so one has to exist before the loop
    // runs.
    m_Rendering->AddCamera({}, {3, 5, -4});
    Ref<NuvroEngine::GameObject> board = Make("board");
    board->transform()->set_position({0, 1, 0});
    board->AddComponent<Game::Core::FacingBillboard>();
    m_Loop.Frame(0.1);
    // Towards (-3, 1, 4): level, away from the camera.
    const NuvroEngine::Vector3 forward = board->transform()->forward();
    // From (0, 1, 0) to (-3, 1, 4) is (-3, 0, 4), of length 5, which normalizes to (-0.6, 0, 0.8).
    EXPECT_NEAR(-0.6f, forward.x, 1e-4f);
    EXPECT_NEAR(0.0f, forward.y, 1e-4f);
    EXPECT_NEAR(0.8f, forward.z, 1e-4f);
}

// Silent, so neither a clip nor a sound player has to be set up.
TEST_F(DebugBehavioursTest, TheSilentSwitchSwapsItsObjectsAndLogs)
{
    Ref<Game::Core::SoundToggle> toggle = Make("switch")->AddComponent<Game::Core::SoundToggle>();
    toggle->Objects = ScriptRuntime::New<Game::Core::ToggleObjects>();
    toggle->Objects->OffObject = Make("off");
    toggle->Objects->OnObject = Make("on");
    // Starts from the opposite state for both objects, so each expectation below proves a real
    // change.
    toggle->Objects->OnObject->SetActive(false);
    LogCapture log;
    toggle->Switch(true);
    EXPECT_FALSE(toggle->Objects->OffObject->activeSelf());
    EXPECT_TRUE(toggle->Objects->OnObject->activeSelf());
    EXPECT_EQ(1, log.Count(Game::Core::SoundToggle::kSwitchLog));
}
} // namespace

#endif
