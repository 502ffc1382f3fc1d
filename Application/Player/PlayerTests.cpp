/*
 * Checks how the player handles pause, focus, low memory and quitting by writing down, in order,
 * every call it makes outwards. The application hooks, the global callbacks and a fake audio
 * module each add a line to one shared list, and Take empties that list so that a check sees only
 * what happened since the last one. The managers are loaded by the tests that need them, because
 * pause and focus changes are ignored until the build settings exist. The cursor test uses a fake
 * screen and compares the lock that is applied instead of the list.
 */
#include "Application/Player/Player.h"
#include "Application/Player/PlayerBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// Global because the hooks are plain function pointers and have no argument through which a
// fixture could be passed.
std::vector<std::string> s_Heard;
bool s_ScriptsWantToQuit = true;

void HearFocusChanged(bool focused) { s_Heard.push_back(focused ? "InvokeFocusChanged(true)" : "InvokeFocusChanged(false)"); }
void HearLowMemory() { s_Heard.push_back("CallLowMemory"); }
// Writes the question down before answering, so a refused quit shows in the list too.
bool AnswerWantsToQuit()
{
    s_Heard.push_back("WantsToQuit");
    return s_ScriptsWantToQuit;
}
void HearApplicationQuit() { s_Heard.push_back("ApplicationQuit"); }
void HearFocusMessage(bool focused) { s_Heard.push_back(focused ? "OnApplicationFocus(true)" : "OnApplicationFocus(false)"); }
void HearQuitMessage() { s_Heard.push_back("OnApplicationQuit"); }
void HearCleanupEngine() { s_Heard.push_back("CleanupEngine"); }
void HearPauseChanged(bool paused) { s_Heard.push_back(paused ? "pause(true)" : "pause(false)"); }
void HearLowMemoryCallback() { s_Heard.push_back("lowMemory"); }
void HearPlayerQuit() { s_Heard.push_back("playerQuit"); }

class HeardAudio final : public IAudio
{
public:
    // The "audio" prefix keeps these lines apart from the "pause(...)" lines of the global
    // callback, so the tests can check which of the two comes first.
    void SetApplicationPause(bool paused) override { s_Heard.push_back(paused ? "audio pause(true)" : "audio pause(false)"); }
    void StopVideoTextures() override { s_Heard.push_back("audio StopVideoTextures"); }
};
// Lives as long as the program, so the pointer given to SetIAudio stays valid through a whole
// test.
HeardAudio s_HeardAudio;

class PlayerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterPlayerSettingsClass();
        RegisterBuildSettingsClass();
        RegisterInputManagerClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        InitializePlayerSettingsClass();
        s_Heard.clear();
        s_ScriptsWantToQuit = true;
        // The hooks are matched by position. Several share a signature, such as HearFocusChanged
        // and HearFocusMessage, so swapping two would still compile and only show as wrong names
        // in the list.
        const PlayerApplicationHooks hooks = {&HearFocusChanged, &HearLowMemory, &AnswerWantsToQuit, &HearApplicationQuit,
                                              &HearFocusMessage, &HearQuitMessage, &HearCleanupEngine};
        SetPlayerApplicationHooks(&hooks);
        GetGlobalCallbacks().playerPauseChanged.Register(&HearPauseChanged);
        GetGlobalCallbacks().lowMemory.Register(&HearLowMemoryCallback);
        GetGlobalCallbacks().playerQuit.Register(&HearPlayerQuit);
        SetIAudio(&s_HeardAudio);
    }
    void TearDown() override
    {
        // The callback lists outlive the fixture. An entry left behind would be joined by that of
        // the next SetUp, and each event would then be heard twice.
        GetGlobalCallbacks().playerPauseChanged.Unregister(&HearPauseChanged);
        GetGlobalCallbacks().lowMemory.Unregister(&HearLowMemoryCallback);
        GetGlobalCallbacks().playerQuit.Unregister(&HearPlayerQuit);
        SetIAudio(nullptr);
        DestroyPlayableGraphManager();
        // Pause and focus are global state. Without the reset, a test that expects a running,
        // unfocused player would depend on the test run before it.
        ResetPlayerApplicationState();
        // Slots the test never filled are null and are passed over, so tests that skip
        // LoadManagers need no special case.
        for (int slot : {kPlayerSettings, kBuildSettings, kInputManager})
            if (Object* manager = GetManagerFromContext(slot))
            {
                SetManagerInContext(slot, nullptr);
                Object::DestroyPersistentAware(manager);
            }
        ObjectModelTest::TearDown();
    }
    void LoadManagers()
    {
        SetManagerInContext(kPlayerSettings, NewObject<PlayerSettings>());
        SetManagerInContext(kBuildSettings, NewObject<BuildSettings>());
        SetManagerInContext(kInputManager, NewObject<InputManager>());
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> heard;
        // The swap hands the lines over and leaves the shared list empty in one step.
        heard.swap(s_Heard);
        return heard;
    }
};

TEST_F(PlayerTest, ScriptsReadTheFocusThePlayerLastTold)
{
    RegisterPlayerInternalCalls();
    auto* isFocused = ScriptRuntime::FindInternalCall<bool()>("NuvroEngine.Application::get_isFocused");
    ASSERT_NE(nullptr, isFocused);
    LoadManagers();
    PlayerSetFocus(true, true);
    EXPECT_TRUE(isFocused());
    PlayerSetFocus(false, true);
    EXPECT_FALSE(isFocused());
}

TEST_F(PlayerTest, NothingChangesBeforeTheBuildSettingsLoad)
{
    // Asked with notify and force set, so the missing build settings are the only thing that can
    // hold these changes back.
    PlayerSetPause(kPlayerPaused, true);
    PlayerSetFocus(true, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_FALSE(IsPlayerFocused());
    EXPECT_TRUE(Take().empty());
    // An engine that never started has nothing to ask before quitting.
    EXPECT_TRUE(PlayerHandleQuitRequest(false));
}

// The sound and the playable graphs stop with every change away from running, told or
// not; only a change that happens reaches them.
TEST_F(PlayerTest, PauseStateMachine)
{
    LoadManagers();
    PlayableGraphManager& graphs = GetPlayableGraphManager();
    // Each row starts from the state the row before it left, so rows cannot be moved or dropped on
    // their own. Where state and expected differ, the change is refused: suspending while paused
    // stays paused and is heard by no one.
    struct Step
    {
        int state;
        bool notify;
        int expected;
        std::vector<std::string> heard;
    };
    // The first row pauses without notify, so the audio hears it and the callback does not. In the
    // last row the audio is told to pause a second time, because leaving suspension for paused
    // counts as a change.
    const Step steps[] = {
        {kPlayerPaused, false, kPlayerPaused, {"audio pause(true)"}},
        {kPlayerRunning, true, kPlayerRunning, {"audio pause(false)", "pause(false)"}},
        {kPlayerRunning, true, kPlayerRunning, {}},
        {kPlayerPaused, true, kPlayerPaused, {"audio pause(true)", "pause(true)"}},
        // From paused to suspended is refused.
        {kPlayerSuspended, true, kPlayerPaused, {}},
        {kPlayerRunning, true, kPlayerRunning, {"audio pause(false)", "pause(false)"}},
        // Suspension tells no callback; it is left to 0 or 2.
        {kPlayerSuspended, true, kPlayerSuspended, {"audio pause(true)"}},
        {kPlayerPaused, true, kPlayerPaused, {"audio pause(true)", "pause(true)"}},
    };
    for (const Step& step : steps)
    {
        PlayerSetPause(step.state, step.notify);
        EXPECT_EQ(GetPlayerPause(), step.expected) << "to " << step.state;
        EXPECT_EQ(Take(), step.heard) << "to " << step.state;
        // Paused and suspended both stop the graphs, so the expected flag follows from the state
        // alone.
        EXPECT_EQ(graphs.IsPaused(), step.expected != kPlayerRunning) << "to " << step.state;
    }
}

TEST_F(PlayerTest, SameFocusIsSilentUnlessForced)
{
    LoadManagers();
    // The player starts without focus, so this is a real change and is told even without force.
    // The same call again is silent, and force then repeats both lines.
    PlayerSetFocus(true, false);
    EXPECT_TRUE(IsPlayerFocused());
    EXPECT_EQ(Take(), (std::vector<std::string>{"InvokeFocusChanged(true)", "OnApplicationFocus(true)"}));
    PlayerSetFocus(true, false);
    EXPECT_TRUE(Take().empty());
    PlayerSetFocus(true, true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"InvokeFocusChanged(true)", "OnApplicationFocus(true)"}));
    PlayerSetFocus(false, false);
    EXPECT_FALSE(IsPlayerFocused());
    EXPECT_EQ(Take(), (std::vector<std::string>{"InvokeFocusChanged(false)", "OnApplicationFocus(false)"}));
}

TEST_F(PlayerTest, LowMemoryRunsTheCallbacksThenTheScripts)
{
    // Runs without LoadManagers: the low-memory path has to work before any manager is loaded.
    PlayerLowMemory();
    EXPECT_EQ(Take(), (std::vector<std::string>{"lowMemory", "CallLowMemory"}));
}

TEST_F(PlayerTest, ScriptsMayCancelAQuitThatIsNotForced)
{
    LoadManagers();
    InputManager& input = *GetInputManagerPtr();
    s_ScriptsWantToQuit = false;
    EXPECT_FALSE(PlayerHandleQuitRequest(false));
    // The quit message goes out before the question, so scripts receive it even for a quit they
    // then refuse.
    EXPECT_EQ(Take(), (std::vector<std::string>{"OnApplicationQuit", "WantsToQuit"}));
    EXPECT_FALSE(input.IsQuitRequested());
    EXPECT_FALSE(input.IsShutdownRequested());

    // A cancelled clean-up leaves the player running.
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // Drops the lines of the cancelled attempt, so the comparison below covers the forced one
    // alone.
    Take();

    // Forced, the scripts are asked but the quit goes ahead.
    EXPECT_TRUE(PlayerCleanup(true));
    // The player ends up paused, yet the list below holds no pause line from the audio or the
    // callback: the clean-up does not announce this pause.
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_EQ(Take(), (std::vector<std::string>{"OnApplicationQuit", "WantsToQuit", "ApplicationQuit", "audio StopVideoTextures", "playerQuit", "CleanupEngine"}));
}

TEST_F(PlayerTest, AQuitTheScriptsAgreeToKeepsTheRequest)
{
    LoadManagers();
    EXPECT_TRUE(PlayerHandleQuitRequest(false));
    EXPECT_TRUE(GetInputManagerPtr()->IsQuitRequested());
    EXPECT_EQ(GetInputManagerPtr()->GetExitCode(), 0);
    // The list stops before "playerQuit" and "CleanupEngine": an agreed request only prepares the
    // quit, and those two come with PlayerCleanup.
    EXPECT_EQ(Take(), (std::vector<std::string>{"OnApplicationQuit", "WantsToQuit", "ApplicationQuit", "audio StopVideoTextures"}));
}

} // namespace

namespace
{
// Supplies just the size; the cursor lock under test is the logic of ScreenManager itself.
class CursorLockScreen : public ScreenManager
{
public:
    int32_t GetWidth() override { return 640; }
    int32_t GetHeight() override { return 360; }
};
} // namespace

// The scripts' cursor lock holds only while the player runs and has focus; a quit that
// goes ahead frees it for good.
TEST_F(PlayerTest, PauseAndLostFocusFreeTheCursorUntilBothAreOver)
{
    LoadManagers();
    CursorLockScreen screen;
    SetScreenManager(&screen);
    // The screen keeps the mode scripts asked for apart from the one applied. A pause brings the
    // applied mode to 0 while the request stays at 1, which is how the lock can return.
    screen.SetCursorLockMode(1);
    ASSERT_EQ(screen.GetAppliedCursorLockMode(), 1);
    // The rows build on each other. After "paused" and "unfocused while paused", resuming still
    // gives 0 because focus is missing, and only "focused again" brings back 1. Suspending then
    // frees the cursor as pausing did.
    const struct
    {
        const char* step;
        int pause;    // -1: leave the pause as it is
        int focused;  // -1: leave the focus as it is
        int32_t applied;
    } steps[] = {
        {"paused", kPlayerPaused, -1, 0},
        {"unfocused while paused", -1, 0, 0},
        {"resumed without focus", kPlayerRunning, -1, 0},
        {"focused again", -1, 1, 1},
        {"suspended", kPlayerSuspended, -1, 0},
        {"running", kPlayerRunning, -1, 1},
    };
    for (const auto& s : steps)
    {
        if (s.pause >= 0)
            PlayerSetPause(s.pause, false);
        if (s.focused >= 0)
            PlayerSetFocus(s.focused != 0, false);
        EXPECT_EQ(screen.GetAppliedCursorLockMode(), s.applied) << s.step;
    }
    PlayerSetPause(kPlayerPaused, false);
    EXPECT_TRUE(PlayerHandleQuitRequest(true));
    // The quit clears the request itself, not just the applied mode. That is why running again
    // with focus, two lines on, finds nothing to restore.
    EXPECT_EQ(screen.GetCursorLockMode(), 0);
    PlayerSetPause(kPlayerRunning, false);
    EXPECT_EQ(screen.GetAppliedCursorLockMode(), 0);
    // The screen is a local of this test, so the global pointer to it is cleared before it goes
    // out of scope.
    SetScreenManager(nullptr);
    Take();
}
