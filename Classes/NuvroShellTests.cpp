/*
 * Checks the shell against a real script host and a real default bundle: first that display
 * handles reach the scripts in slot order, then that the first scene loads correctly with and
 * without a headset splash. The display tests change the native list and read the script side's
 * copy. The scene tests put a recording headset into the VR device slot, call NuvroLoadFirstScene
 * and compare the logged steps with the scene manager's state. Time comes from a variable the
 * tests advance themselves, and the fixtures put global state back after each test.
 */
#include "Classes/NuvroShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "ScriptApi/CoreModule/Display.h"

namespace
{
using NuvroEngine::Display;

// A plain global, because the script event takes a function without captures; SetUp sets it back
// to zero.
int s_DisplayUpdates = 0;
void NoteDisplayUpdate() { ++s_DisplayUpdates; }

// The native display list outlives a single test, so it is emptied on both sides: before, against
// leftovers, and after, for the tests that follow.
class ShellDisplayListTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        ResetDisplayListForTests();
        s_DisplayUpdates = 0;
    }
    void TearDown() override
    {
        ResetDisplayListForTests();
        ScriptHostTest::TearDown();
    }
};

// Traces one unplugged screen. Three displays fill slots 0, 1 and 2; the update without the second
// leaves slot 1 empty and keeps the third in slot 2 instead of moving it up. The addresses of
// local ints serve as handles, since they are only compared.
TEST_F(ShellDisplayListTest, TheScriptsGetTheCachedHandlesInSlotOrderAndHearOfChanges)
{
    // Without a script domain's core module nothing is called.
    NuvroSendDisplayListToScripts();

    MakeOpenManager({"NuvroEngine.CoreModule.dll"}).InitializeScriptClasses();
    // Registered after the script classes exist and before any change, so each update event is
    // counted.
    Display::onDisplaysUpdated() = &NoteDisplayUpdate;
    int main = 0, second = 0, third = 0;
    void* three[] = {&main, &second, &third};
    NuvroUpdateDisplayList(three, 3);
    // The second screen goes: its slot stays, empty.
    void* two[] = {&main, &third};
    NuvroUpdateDisplayList(two, 2);
    EXPECT_EQ(1, Display::displays()->Length()) << "the list goes to the scripts only when the displays change";
    // One call delivers both native updates together, hence a single event and only the final
    // list.
    NuvroDisplaysChanged();
    ASSERT_EQ(3, Display::displays()->Length());
    EXPECT_EQ(&main, (*Display::displays())[0]->m_DisplayHandle.m_value);
    EXPECT_EQ(nullptr, (*Display::displays())[1]->m_DisplayHandle.m_value);
    EXPECT_EQ(&third, (*Display::displays())[2]->m_DisplayHandle.m_value);
    EXPECT_EQ(1, s_DisplayUpdates);
}
} // namespace

#include <chrono>
#include <memory>
#include <thread>

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Application/Player/PlayerFirstScene.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Modules/XR/VR/RecordingVRDevice.h"
#include "Modules/XR/VR/Splash/BuiltinVRSplashScreen.h"
#include "Modules/XR/VR/Splash/RecordingVRSplashSceneObjects.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace ShellFirstSceneTestParts
{
// Shared by the callback and the headset, so one list shows the order of calls across both.
std::vector<std::string> s_Steps;
// The splash's clock in seconds, read through the environment's lambda and moved only by the
// tests.
double s_Now = 0.0;

void NoteBeforeFirstScene()
{
    s_Steps.push_back("before first scene");
}

// A headset that may want its splash: the built-in one over recorded scene objects.
class SplashHeadset : public RecordingVRDevice
{
public:
    // Logged before answering, so a test can tell a headset that declined from one that was never
    // asked.
    bool IsSplashScreenRequired() override
    {
        s_Steps.push_back("IsSplashScreenRequired");
        return splashRequired;
    }
    void* CreateSplashScreen() override
    {
        s_Steps.push_back("CreateSplashScreen");
        // Returning null here stands for a device that requires a splash but cannot make one.
        if (!makesSplash)
            return nullptr;
        // The headset keeps ownership and hands out a bare pointer, so the splash must be
        // destroyed before the fixture's other state is taken down.
        splash = std::make_unique<BuiltinVRSplashScreen>(parameters, std::make_unique<RecordingVRSplashSceneObjects>(objects));
        return splash.get();
    }

    bool splashRequired = true;
    bool makesSplash = true;
    VRSplashScreenParameters parameters;
    RecordingVRSplashSceneObjects::State objects;
    std::unique_ptr<BuiltinVRSplashScreen> splash;
};
} // namespace ShellFirstSceneTestParts

using namespace ShellFirstSceneTestParts;

namespace
{
// The engine started over the default bundle as the player starts it, a headset in the
// VR device slot, and the shell's first-scene step.
class ShellFirstSceneTest : public DefaultBundleTest
{
protected:
    // The base fixture goes first because the engine must run before callbacks and devices are
    // registered. The headset is put into the slot last, when the splash environment it depends on
    // is ready.
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        s_Steps.clear();
        s_Now = 0.0;
        SetShellDataPathForTests(NUVRO_DEFAULT_BUNDLE_DIR "/Data");
        GetGlobalCallbacks().playerStart.Register(&NoteBeforeFirstScene);
        VRSplashEnvironment environment;
        environment.now = [] { return s_Now; };
        environment.isEscapeHeld = [] { return false; };
        SetVRSplashEnvironment(environment);
        m_Previous = GetIVRDevice();
        SetIVRDevice(&headset);
    }
    void TearDown() override
    {
        // The splash goes first, while the headset, the environment and the loading callbacks are
        // still in place.
        headset.splash.reset();
        SetIVRDevice(m_Previous);
        SetVRSplashEnvironment(VRSplashEnvironment());
        SetVRSplashFirstSceneLoading(VRSplashFirstSceneLoading());
        GetGlobalCallbacks().playerStart.Unregister(&NoteBeforeFirstScene);
        // Releases a first-scene load that a failed test may have left pending, before loading is
        // stopped below.
        ResetShellStateForTests();
        SetShellDataPathForTests("");
        PlayerStopLoading();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }

    // Finds the scene with build index 0 only once it is fully loaded, so null covers both a scene
    // that has not started and one still loading. A missing scene manager gives null as well.
    static const RuntimeScene* FirstSceneOfTheBuild()
    {
        const RuntimeSceneManager* scenes = GetRuntimeSceneManager();
        for (size_t i = 0; scenes != nullptr && i < scenes->GetSceneCount(); ++i)
            if (scenes->GetSceneAt(i)->GetBuildIndex() == 0 && scenes->GetSceneAt(i)->GetLoadState() == kSceneLoaded)
                return scenes->GetSceneAt(i);
        return nullptr;
    }

    void ShowSplashThenExpectTheScene(bool asynchronously);

    SplashHeadset headset;
    IVRDevice* m_Previous = nullptr;
};

TEST_F(ShellFirstSceneTest, WithoutAHeadsetSplashTheFirstSceneLoadsAtOnce)
{
    headset.splashRequired = false;
    NuvroLoadFirstScene();
    EXPECT_TRUE(GetShellLaunchState().firstSceneReady);
    EXPECT_EQ(GetShellLaunchState().firstSceneOperation, nullptr) << "a headset never waits for the start-up logos";
    // CreateSplashScreen is absent from the list: a headset that needs no splash is not asked to
    // make one. The first entry shows that the question comes only after the callbacks before the
    // first scene.
    EXPECT_EQ(s_Steps, (std::vector<std::string>{"before first scene", "IsSplashScreenRequired"}));
    ASSERT_NE(FirstSceneOfTheBuild(), nullptr);
    EXPECT_EQ(GetRuntimeSceneManager()->GetActiveScene(), FirstSceneOfTheBuild());
}

TEST_F(ShellFirstSceneTest, ARequiredSplashThatIsNotMadeLeavesTheFirstSceneToLoadAtOnce)
{
    // The headset still says that a splash is required, so only the null result sends the load
    // straight on.
    headset.makesSplash = false;
    NuvroLoadFirstScene();
    EXPECT_TRUE(GetShellLaunchState().firstSceneReady);
    EXPECT_EQ(s_Steps, (std::vector<std::string>{"before first scene", "IsSplashScreenRequired", "CreateSplashScreen"}));
    ASSERT_NE(FirstSceneOfTheBuild(), nullptr) << "without a splash to start it, the load goes straight on";
    EXPECT_EQ(GetRuntimeSceneManager()->GetActiveScene(), FirstSceneOfTheBuild());
}

// The splash stands before the scene: nothing of the build loads until the splash starts
// the load itself, and the scene is there once the splash is over.
void ShellFirstSceneTest::ShowSplashThenExpectTheScene(bool asynchronously)
{
    headset.parameters.loadAsynchronously = asynchronously;
    NuvroLoadFirstScene();
    EXPECT_TRUE(GetShellLaunchState().firstSceneReady) << "the player loop runs the splash";
    // The same three calls as when no splash is made; the difference shows in the scene, which
    // must still be missing below.
    EXPECT_EQ(s_Steps, (std::vector<std::string>{"before first scene", "IsSplashScreenRequired", "CreateSplashScreen"}));
    ASSERT_NE(headset.splash, nullptr);
    EXPECT_EQ(FirstSceneOfTheBuild(), nullptr) << "nothing loads before the splash's first update";

    // Frames of a tenth of a second: the splash's update and the load queue, within a
    // budget of frames. Once the splash's time is over only the preload thread's reading
    // is awaited: those frames give it the processor for a millisecond each.
    bool alive = true;
    // The clock moves 0.1 s per frame until it reaches about 10 s, which takes roughly a hundred
    // frames. The remaining frames sleep a millisecond each, leaving close to thirty seconds for
    // the reading thread before the test gives up. A splash longer than the ten seconds would
    // never run out here.
    int frames = 0;
    for (; alive && frames < 30000; ++frames)
    {
        alive = headset.splash->Update(nullptr);
        if (frames == 0)
        {
            // Checked between the splash's first update and the load queue's, so the load may have
            // started but the scene must not be active yet.
            EXPECT_EQ(FirstSceneOfTheBuild(), nullptr) << "activation waits for the splash";
        }
        // Updated by hand because no player loop runs in this test, and without it a finished read
        // would never be activated.
        GetPreloadManager().UpdatePreloading();
        if (s_Now < 10.0)
            s_Now += 0.1;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(alive) << "the splash never ended";
    EXPECT_GE(s_Now, headset.parameters.duration) << "the splash showed its whole time";
    const RuntimeScene* scene = FirstSceneOfTheBuild();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(GetRuntimeSceneManager()->GetActiveScene(), scene);
}

// The load starts through the asynchronous callback and is activated while the splash is still
// being updated.
TEST_F(ShellFirstSceneTest, AHeadsetSplashIsHandedTheFirstScenesLoadAndTheSceneComesWhileItShows)
{
    ShowSplashThenExpectTheScene(true);
}

// Here the splash uses the synchronous callback, so the scene appears without an operation to wait
// for.
TEST_F(ShellFirstSceneTest, AHeadsetSplashThatLoadsAtOnceBringsTheSceneAfterIt)
{
    ShowSplashThenExpectTheScene(false);
}
} // namespace
