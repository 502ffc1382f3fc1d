// The player program: stands for a device (-device names its profile), boots the engine
// on a bundle (the one the build writes unless -bundle names another), runs its frames
// through the player loop at the display's rate and shuts down cleanly, logging what it
// did. Bad options or an unusable device profile exit with status 2, data the player
// cannot start on with status 1.

#include <cstdio>

#include "Classes/FrameDriver.h"
#include "Classes/PlayerFirstScene.h"
#include "Classes/PlayerDevice.h"
#include "Classes/PlayerOptions.h"
#include "Classes/PlayerStartup.h"
#include "Classes/RenderingAPI.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/Clock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"

#ifndef NUVRO_DEFAULT_BUNDLE_PATH
#define NUVRO_DEFAULT_BUNDLE_PATH "."
#endif

namespace
{
bool StartEngine(const core::string& bundlePath, int argc, char** argv)
{
    const core::string dataPath = bundlePath + "/Data";
    InitJobSystem();
    Scripting::InstallRuntimeHooks();
    PlayerAddScriptBindings();
    InitializeScriptingRuntime((dataPath + "/Managed").c_str(), (dataPath + "/Managed").c_str(), argc, argv);
    if (!PlayerInitEngineNoGraphics(dataPath.c_str(), bundlePath.c_str()))
        return false;
    PlayerApplyScreenSettings();
    InstallShaderGfxDeviceServices();
    SelectRenderingAPI();
    if (CreateGfxDeviceForSelectedAPI() == nullptr)
    {
        PrintConsole("   %s\n", "gfx device intialization failed");
        return false;
    }
    if (!PlayerInitEngineGraphics())
        return false;
    PlayerInstallPlatformEvents();
    PrintPlayerDataFiles();
    if (const BuildSettings* build = GetBuildSettings(); build != nullptr && build->GetSceneCount() > 0)
        PrintConsole("First scene: %s (%s)\n", build->GetLevelName(0).c_str(), build->GetScenes()[0].c_str());
    return PlayerLoadFirstScene(dataPath.c_str());
}

void StopEngine()
{
    PlayerStopLoading();
    PlayerCleanupEngine();
    PlayerReleaseScenes();
    DestroyGfxDevice();
    CleanupScriptingRuntime();
    Scripting::RemoveRuntimeHooks();
    ShutdownJobSystem();
    CleanupJobSystem();
    DestroyGlobalFileSystem();
    PlayerStopDeviceServices();
}
} // namespace

int main(int argc, char** argv)
{
    ParseCommandLine(argc, argv);
    PlayerOptions options;
    core::string error;
    if (!ReadPlayerOptions(options, error))
    {
        std::fprintf(stderr, "nuvro-player: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(GetPlayerUsage(), stdout);
        return 0;
    }

    if (!options.deviceProfilePath.empty() && !PlayerLoadDeviceProfile(options.deviceProfilePath, error))
    {
        std::fprintf(stderr, "nuvro-player: device profile %s: %s\n", options.deviceProfilePath.c_str(), error.c_str());
        return 2;
    }

    const core::string bundlePath = options.bundlePath.empty() ? core::string(NUVRO_DEFAULT_BUNDLE_PATH) : options.bundlePath;
    PrintConsole("Nuvro player starting on %s\n", bundlePath.c_str());
    PlayerStartDeviceServices();
    CreateGlobalFileSystem();
    InitializeBootConfig(bundlePath.c_str(), argc, argv);
    if (!StartEngine(bundlePath, argc, argv))
    {
        StopEngine();
        return 1;
    }

    FrameDriver displayLink(GetSystemClock());
    displayLink.FollowTargetFrameRate();
    for (int frame = 0; frame < options.frames; ++frame)
    {
        displayLink.WaitForNextTick();
        PlayerRepaint();
        PlayerLoop();
        const TimeManager& time = GetTimeManager();
        PrintConsole("Frame %d: time %.4f s, delta %.4f s\n", time.GetFrameCount(), time.GetCurTime(), double(time.GetDeltaTime()));
    }
    PrintConsole("Ran %d frames through the player loop of %d systems\n", options.frames, kPlayerLoopSystemCount);
    StopEngine();
    PrintConsole("Nuvro player shut down after %d frames\n", options.frames);
    return 0;
}
