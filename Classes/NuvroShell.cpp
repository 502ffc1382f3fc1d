/*
 * Carries an engine through its life: runtime start, launch without and then with graphics, first
 * scene, per-tick input, pause changes and shut-down. The launch functions build on each other:
 * NuvroLaunchNoGraphics stores the data path that the first-scene load reads, and
 * SetShellEngineClock only takes effect if it runs before NuvroLaunchGraphics. What later steps
 * need from earlier ones sits in s_Launch, which NuvroLoadFirstScene fills,
 * NuvroRunFirstSceneFrame advances and NuvroShutdown partly empties. Start failures go through
 * FailStart, which shuts down whatever was built so far and does not return.
 */
#include "Classes/NuvroShell.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Classes/Nuvro/WWWConnection/WWWConnection.h"
#include "Classes/PlayerDevice.h"
#include "Classes/PlayerPlatformSetup.h"
#include "Classes/RenderingAPI.h"
#include "Classes/UI/Keyboard/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogDataAssets.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/GameControllers.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Application/Player/Player.h"
#include "Application/Player/PlayerFirstScene.h"
#include "Application/Player/PlayerRendering.h"
#include "Application/Player/PlayerSplashScreen.h"
#include "Application/Player/PlayerStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Utilities/CoreString.h"
#include "Modules/XR/VR/Splash/BuiltinVRSplashScreen.h"

#ifndef NUVRO_SOURCE_BRANCH
#define NUVRO_SOURCE_BRANCH "main"
#endif
#ifndef NUVRO_VERSION_TEXT
#define NUVRO_VERSION_TEXT "1.0.0f1"
#endif

namespace
{
ShellLaunchState s_Launch;
// Set once PlayerInitRuntime has returned, so that a shut-down without a started runtime skips
// PlayerCleanupRuntime.
bool s_RuntimeStarted = false;
bool s_ShutDown = false;
// Written by NuvroLaunchNoGraphics and read by each way the first scene can load, the headset
// callbacks included, which take no path of their own.
core::string s_DataPath;
// Not owned: the pointer is only handed on to the time manager, so the caller keeps the clock
// alive.
Clock* s_EngineClock = nullptr;

// Being noreturn lets callers use their results right after the check, as NuvroLoadFirstScene does
// with its operation. The streams are flushed by hand after the shut-down, so lines printed during
// the clean-up get out too.
[[noreturn]] void FailStart(const char* reason)
{
    PrintConsole("   %s\n", reason);
    NuvroShutdown();
    KeyboardDelegate::Destroy();
    std::fflush(nullptr);
    std::exit(1);
}

// The static methods of NuvroEngine.Display; null without a script domain or when the
// scripts' core module has no such method.
ScriptingMethodPtr DisplayMethod(const char* name)
{
    // Both checks come before the lookup, because the display list can be sent when no scripts are
    // loaded.
    if (GetNovaManagerPtr() == nullptr || Scripting::GetDomain() == nullptr)
        return nullptr;
    return Scripting::FindMethod("NuvroEngine.CoreModule.dll", "NuvroEngine", "Display", name);
}

// The first scene's load as the headset's splash starts it: asynchronously with its
// activation held back (the operation's reference is the splash's), or at once.
AsyncOperation* StartFirstSceneUnderHeadsetSplash()
{
    AsyncOperation* operation = nullptr;
    // A refused load and a load that yields no operation look the same to the splash: null.
    if (!PlayerStartFirstSceneLoad(s_DataPath.c_str(), true, &operation) || operation == nullptr)
        return nullptr;
    // Held back here so that the scene cannot replace the splash as soon as its data is read;
    // whoever holds the operation must allow activation later.
    operation->SetAllowSceneActivation(false);
    return operation;
}

// The states are ordered, so a load that is already past the wait counts as ready too. An
// operation of another type has no such state to ask for and is reported ready, otherwise a splash
// waiting on it would never go on.
bool IsFirstSceneWaitingForActivation(const AsyncOperation& operation)
{
    const PreloadManagerOperation* load = dynamic_cast<const PreloadManagerOperation*>(&operation);
    return load == nullptr || load->GetState() >= kPreloadOperationWaitingForMainThread;
}

// The first-scene load destroys the splash's leftovers with the rest of the world.
void LoadFirstSceneAfterHeadsetSplash()
{
    PlayerStartFirstSceneLoad(s_DataPath.c_str());
}

// Once the device is initialised: a headset whose splash is required shows it first, and
// the splash starts the first scene's load itself. A device that makes no splash leaves
// the load to go straight on, or no scene would ever come.
bool HeadsetSplashTakesTheFirstScene()
{
    // Passed to PlayerLoadFirstScene as a callback instead of being asked beforehand, since the
    // device can only answer once it is initialised. True means the load has been taken over;
    // false lets the caller load the scene itself.
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr || !device->IsSplashScreenRequired())
        return false;
    VRSplashFirstSceneLoading loading;
    loading.startAsynchronous = &StartFirstSceneUnderHeadsetSplash;
    loading.isReady = &IsFirstSceneWaitingForActivation;
    loading.loadSynchronously = &LoadFirstSceneAfterHeadsetSplash;
    // Registered before the splash is created, so a splash finds its way to load the scene from
    // the start.
    SetVRSplashFirstSceneLoading(loading);
    if (device->CreateSplashScreen() != nullptr)
        return true;
    // Nobody will run these callbacks now, and leaving them set could let a later splash start the
    // first scene a second time.
    SetVRSplashFirstSceneLoading(VRSplashFirstSceneLoading());
    return false;
}

void WarnIfNotMainThread()
{
    // Only a warning: the calling function carries on whichever thread it is on.
    if (!CurrentThreadIsMainThread())
        std::printf("Warning: Calling NuvroPause functions should be done on the main thread!");
}
} // namespace

ShellLaunchState& GetShellLaunchState()
{
    return s_Launch;
}

void NuvroStartClock()
{
    // The value is dropped on purpose; the call matters because the first reading fixes the zero
    // point.
    GetElapsedSeconds();
}

void NuvroStartRuntime(const char* bundlePath, int argc, const char* const* argv, int bootArgumentCount, const char* const* bootArguments)
{
    // Branch and version come from the build's defines, or from the fallbacks above when the build
    // sets none.
    std::printf("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'\n", NUVRO_SOURCE_BRANCH, NUVRO_VERSION_TEXT, "Release", "kestro");
    // The boot configuration reads its overrides the way the engine writes options.
    if (!LoadBootConfig(bootArguments, bootArgumentCount, "%s/%s/%s", bundlePath, "Data", "boot.config"))
    {
        DebugStringToFile("no boot config - using default values", __FILE__, __LINE__, kLogModeWarning);
        InitBootConfigFromArguments(bootArguments, bootArgumentCount);
    }
    // Options are parsed before the runtime starts, so its start can already read them.
    ParseCommandLine(argc, argv);
    PlayerInitRuntime();
    s_RuntimeStarted = true;
}

// The order is fixed by what each step reads: folders and platform first, then jobs and script
// bindings, then the script runtime, and the engine last. For a bundle "/app" the data path is
// "/app/Data" and the script assemblies are looked for in "/app/Data/Managed".
void NuvroLaunchNoGraphics(const char* bundlePath)
{
    const core::string dataPath = core::string(bundlePath) + "/Data";
    const core::string managedPath = dataPath + "/Managed";
    s_DataPath = dataPath;
    // The application's contents are the bundle: the data and streaming assets paths the
    // scripts read lead into it.
    LocalFileSystemiPhone::PlatformFolders folders;
    folders.bundlePath = bundlePath;
    LocalFileSystemiPhone::SetPlatformFolders(folders);
    InstallPlayerPlatform();
    InitJobSystem();
    Scripting::InstallRuntimeHooks();
    PlayerAddScriptBindings();
    const char* scriptArguments[] = {""};
    // A failure here reaches NuvroShutdown with no asset catalog handler yet, which is why the
    // shut-down checks that pointer for null.
    if (!InitializeScriptingRuntime(managedPath.c_str(), managedPath.c_str(), 1, scriptArguments))
        FailStart("KESTRO intialization failed");
    // Mounted before the engine starts, so "res:" paths resolve during its initialisation. The
    // pointer is kept because the shut-down has to unmount and destroy this same handler.
    s_Launch.assetCatalogHandler = CreateAssetCatalogFileSystemHandler();
    GetFileSystem().Mount(s_Launch.assetCatalogHandler);
    if (!PlayerInitEngineNoGraphics(dataPath.c_str(), bundlePath))
        FailStart("engine intialization failed");
    PlayerApplyScreenSettings();
}

void SetShellEngineClock(Clock* clock)
{
    s_EngineClock = clock;
}

void NuvroLaunchGraphics()
{
    // The device's creation tells the shell, which builds the main display's surface.
    GetGfxDeviceServices().sendGfxInitedCallback = &NuvroGfxInitedCallback;
    // Creation runs the callback set above, so by the time this returns the main display's surface
    // should exist and can be checked below.
    if (CreateGfxDeviceForSelectedAPI() == nullptr)
        FailStart("gfx device intialization failed");
    // The null device draws nothing, so it gets no frame; a device that draws needs the
    // main display's surface.
    if (NuvroSelectedRenderingAPI() != kRenderingAPINone)
    {
        const RenderSurfaceBase* color = NuvroGetMainScreenRenderColorBuffer();
        if (color == nullptr)
        {
            PrintConsole("Player frame: the main display has no rendering surface\n");
            FailStart("gfx device intialization failed");
        }
        PrintConsole("Player frame: %d x %d\n", color->width, color->height);
    }
    if (!PlayerInitEngineGraphics())
        FailStart("gfx intialization failed");
    // Replaced only after the engine's graphics start and before input and platform events are
    // installed.
    if (s_EngineClock != nullptr)
        GetTimeManager().SetClock(s_EngineClock);
    const PlayerSettings* settings = GetPlayerSettings();
    // Without player settings the classic input counts as enabled; only an explicit switch turns
    // it off. The same answer goes to the touch input, so sensors and touches agree on the mode.
    const bool classicInput = settings == nullptr || !settings->m_DisableOldInputManagerSupport;
    if (classicInput)
        StartClassicSensors();
    StartTouchInput(classicInput);
    InstallGameControllerNames();
    PlayerInstallPlatformEvents();
}

// Builds a fresh script array on each call, so scripts never share storage with the native slot
// list. With slots A, emptied, C the array has three elements: A, 0, C; the index therefore stays
// the display's number.
void NuvroSendDisplayListToScripts()
{
    ScriptingMethodPtr method = DisplayMethod("RecreateDisplayList");
    ScriptingClassPtr intPtr = GetCoreScriptingClasses().intPtr;
    // Checked before the array is made, because its elements need the IntPtr class.
    if (method == nullptr || intPtr == nullptr)
        return;
    const int32_t count = GetDisplayListSlotCount();
    ScriptingArrayPtr handles = Scripting::NewArray(intPtr, int(sizeof(void*)), count);
    for (int32_t i = 0; i < count; ++i)
        *static_cast<void**>(Scripting::GetArrayElementAddress(handles, i, int(sizeof(void*)))) = GetDisplayListHandle(i);
    ScriptMethodCall call(method);
    call.AddArray(handles);
    call.Invoke();
}

void NuvroDisplaysChanged()
{
    // The list goes first, so a script handling the update event already sees the new displays.
    NuvroSendDisplayListToScripts();
    if (ScriptingMethodPtr method = DisplayMethod("FireDisplaysUpdated"))
    {
        ScriptMethodCall call(method);
        call.Invoke();
    }
}

void NuvroLoadFirstScene()
{
    // Sent ahead of the load, so scripts waking up in the first scene find the displays in place.
    NuvroSendDisplayListToScripts();
    PrintPlayerDataFiles();
    // The count check guards both reads of element 0 in a build without scenes.
    if (const BuildSettings* build = GetBuildSettings(); build != nullptr && build->GetSceneCount() > 0)
        PrintConsole("First scene: %s (%s)\n", build->GetLevelName(0).c_str(), build->GetScenes()[0].c_str());
    // With a headset the start-up logos never show: its own splash, when it wants one,
    // stands before the scene instead, and the player loop runs it.
    if (!ShouldShowSplashScreen() || GetIVRDevice() != nullptr)
    {
        if (!PlayerLoadFirstScene(s_DataPath.c_str(), false, nullptr, &HeadsetSplashTakesTheFirstScene))
            FailStart("first scene loading failed");
        // Set even when a headset splash took over and no scene is loaded yet: it means that the
        // frame driver has nothing left to do, and the ordinary player loop continues from here.
        s_Launch.firstSceneReady = true;
    }
    else
    {
        AsyncOperation* operation = nullptr;
        if (!PlayerLoadFirstScene(s_DataPath.c_str(), true, &operation))
            FailStart("first scene loading failed");
        operation->SetAllowSceneActivation(false);
        // The operation's reference now belongs to the launch state and is released by
        // NuvroRunFirstSceneFrame when the load is done.
        s_Launch.firstSceneOperation = operation;
    }
}

// Called once per frame, it moves through three phases: logos showing, activation allowed but the
// load unfinished, and load done. For example, if the logos end in frame 90 and the load finishes
// in frame 93, frames 90 to 92 draw the splash and frame 93 runs the player loop.
void NuvroRunFirstSceneFrame()
{
    if (s_Launch.firstSceneReady)
        return;
    AsyncOperation* operation = s_Launch.firstSceneOperation;
    if (operation == nullptr || !IsSplashScreenFading())
    {
        // The logos still show: the scene loads, the splash draws.
        GetPreloadManager().UpdatePreloading();
        PlayerRenderFrame(true);
        return;
    }
    // The operation's own flag marks the first frame after the logos, so the splash clock is
    // paused once and not again on each waiting frame.
    if (!operation->GetAllowSceneActivation())
    {
        operation->SetAllowSceneActivation(true);
        PauseSplashScreen(true);
    }
    GetPreloadManager().UpdatePreloading();
    if (!operation->IsDone())
    {
        PlayerRenderFrame(true);
        return;
    }
    // The pointer is cleared right after the release, so nothing can release the same reference
    // twice.
    operation->Release();
    s_Launch.firstSceneOperation = nullptr;
    s_Launch.firstSceneReady = true;
    // Undoes the pause made when activation was allowed; without it the fade would stand still
    // over the loaded scene.
    PauseSplashScreen(false);
    if (!PlayerFinishFirstScene())
        FailStart("first scene loading failed");
    PlayerLoop();
}

void NuvroShutdown()
{
    if (s_ShutDown)
        return;
    // Set before the work starts, so a nested call from within the clean-up returns at once.
    s_ShutDown = true;
    if (s_Launch.assetCatalogHandler != nullptr)
    {
        // Unmounted before it is destroyed, so the file system never holds a dead handler.
        GetFileSystem().Unmount(s_Launch.assetCatalogHandler);
        DestroyAssetCatalogFileSystemHandler(s_Launch.assetCatalogHandler);
        s_Launch.assetCatalogHandler = nullptr;
    }
    // Forced: the scripts are asked, but cannot keep the player.
    PlayerCleanup(true);
    // The engine's surfaces of the displays go before the device, the displays (and
    // their contexts) after it.
    NuvroReleaseDisplayRenderBuffers();
    DestroyGfxDevice();
    DisplayManager::Destroy();
    NuvroReleaseRenderingBridge();
    PlayerStopDeviceServices();
    // The URL connection's queue ends with the requests it carried.
    RemoveWWWConnection();
    if (s_RuntimeStarted)
        PlayerCleanupRuntime();
    LocalFileSystemiPhone::ResetPlatformFolders();
}

bool NuvroIsShutDown()
{
    return s_ShutDown;
}

// The flag suppresses one message only. After NuvroWillResignActive has queued a pause,
// NuvroPause(1) skips the direct message and clears the flag; a later NuvroPause(0) sends its own
// unless NuvroDidBecomeActive queued a resume. Any value other than 1 resumes.
void NuvroPause(int pause)
{
    WarnIfNotMainThread();
    if (!s_Launch.pauseChangeSignalled)
    {
        bool paused = pause == 1;
        SendMessageToAllActiveGameObjects(GetOnApplicationPauseMessage(), &paused);
    }
    s_Launch.pauseChangeSignalled = false;
    PlayerSetPause(pause == 1 ? kPlayerPaused : kPlayerRunning, true);
    // Preferences are written in both directions, since a paused application may be ended without
    // further notice.
    PlayerPrefs::Sync();
}

bool NuvroIsPaused()
{
    return GetPlayerPause() == kPlayerPaused;
}

void NuvroWillResignActive()
{
    WarnIfNotMainThread();
    // Nothing is queued when the player is already paused or a resume is still waiting for
    // delivery; the flag then stays as it was.
    if (NuvroIsPaused() || IsApplicationResumePending())
        return;
    s_Launch.pauseChangeSignalled = true;
    MarkApplicationPausePending();
}

void NuvroDidBecomeActive()
{
    WarnIfNotMainThread();
    // The mirror of NuvroWillResignActive: only a paused player with no pause still queued gets a
    // resume event.
    if (!NuvroIsPaused() || IsApplicationPausePending())
        return;
    s_Launch.pauseChangeSignalled = true;
    MarkApplicationResumePending();
}

void NuvroSetFocus(bool focused)
{
    PlayerSetFocus(focused, false);
}

void NuvroMemoryWarning()
{
    PlayerLowMemory();
}

void NuvroUpdateSensorsAndTouches(int contentOrientation)
{
    if (GetPlayerPause() != kPlayerRunning || !IsSplashScreenDone())
        return;
    // Touches collected while the splash was up are dropped once, before the first update, so the
    // scene does not start with stale fingers.
    if (!s_Launch.inputStarted)
    {
        ResetTouches();
        s_Launch.inputStarted = true;
    }
    ReadGyroAndMotion(contentOrientation);
    ReadAccelerometer(contentOrientation);
    UpdateTouches();
}

void ResetShellStateForTests()
{
    // Released before the state is overwritten, because the assignment below would lose the only
    // pointer to it.
    if (s_Launch.firstSceneOperation != nullptr)
        s_Launch.firstSceneOperation->Release();
    s_Launch = ShellLaunchState();
    s_ShutDown = false;
}

void SetShellDataPathForTests(const char* dataPath)
{
    s_DataPath = dataPath;
}
