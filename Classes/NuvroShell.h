#pragma once
// The shell's plain functions around the engine: the process start (clock, runtime, boot
// configuration), the engine start without and with graphics, the first scene, the
// shut-down, and the pause bridge the application controller uses. Main thread only.
// A start that cannot go on prints "   <reason>" and ends the process with status 1.

#include <cstdint>

class AssetCatalogFileSystemHandler;
class AsyncOperation;

// The shell's record of the engine side of the launch.
struct ShellLaunchState
{
    // The "res:" handler mounted at launch, until the shut-down.
    AssetCatalogFileSystemHandler* assetCatalogHandler = nullptr;
    // The first scene's load while the start-up splash shows (one reference), else null.
    AsyncOperation* firstSceneOperation = nullptr;
    bool firstSceneReady = false;
    bool pauseChangeSignalled = false;
    bool inputStarted = false;
};
ShellLaunchState& GetShellLaunchState();

// The engine clock's first reading: every engine time counts from here.
void NuvroStartClock();
// The build line, the boot configuration from "<bundle>/Data/boot.config" with the
// overrides ("no boot config - using default values" without the file), the command line
// and the process-wide runtime.
void NuvroStartRuntime(const char* bundlePath, int argc, const char* const* argv, int bootArgumentCount, const char* const* bootArguments);
// The script runtime, the "res:" handler of the asset catalog, the engine without
// graphics and the orientation settings.
void NuvroLaunchNoGraphics(const char* bundlePath);
// The clock the engine's time manager reads once the engine has graphics (a virtual one
// for a fixed-step run); null keeps the monotonic clock. Before NuvroLaunchGraphics.
class Clock;
void SetShellEngineClock(Clock* clock);
// The graphics device, which renders into the main display's surface, the engine's
// graphics start and the input start. A device that draws but finds no surface of the
// main display ends the start.
void NuvroLaunchGraphics();
// The display list to the scripts: NuvroEngine.Display.RecreateDisplayList with an array
// of System.IntPtr, the cached display handles in slot order (0 for an emptied slot).
// Nothing without a script domain or without the method.
void NuvroSendDisplayListToScripts();
// The set of displays changed (delivered with the platform events): the list to the
// scripts, then NuvroEngine.Display.FireDisplaysUpdated.
void NuvroDisplaysChanged();
// The display list to the scripts, then the first scene: loaded at once when the start-up
// splash is switched off or a VR device is there, else started asynchronously with its
// activation held back (NuvroRunFrameEx finishes it). Once the callbacks before the first
// scene have initialised the VR device, a device whose splash is required shows it
// instead of the load, and the splash loads the scene from the player loop.
void NuvroLoadFirstScene();
// The frame driver's step while the first scene is not ready: once the splash leaves its
// logos the scene may activate (the splash clock stands still meanwhile), the load queue
// advances, and the frame that sees the load done runs the player loop; the others draw
// splash frames. Nothing when the first scene is ready.
void NuvroRunFirstSceneFrame();
// The engine down: the player clean-up (forced), the graphics device, the runtime. Once.
void NuvroShutdown();
bool NuvroIsShutDown();

// Pause bridge: 1 pauses, 0 resumes. "OnApplicationPause" reaches scripts once per change:
// here, unless the change is already queued as a platform event.
void NuvroPause(int pause);
bool NuvroIsPaused();
void NuvroWillResignActive();
void NuvroDidBecomeActive();
void NuvroSetFocus(bool focused);
void NuvroMemoryWarning();

// The per-tick input step: nothing while the player is not running or the start-up
// splash shows; the first time the touch store starts empty. Then motion sensors,
// touches, game controllers.
void NuvroUpdateSensorsAndTouches(int contentOrientation);

// Tests: forget the launch state (releasing a pending first-scene load) and the shut-down.
void ResetShellStateForTests();
// Tests: the data folder the first scene is loaded from (NuvroLaunchNoGraphics sets it).
void SetShellDataPathForTests(const char* dataPath);
