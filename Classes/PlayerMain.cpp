// The player program: starts the engine core, runs its frames through the player loop
// at the display's rate and shuts down cleanly, logging what it did.

#include <cstdio>

#include "Classes/FrameDriver.h"
#include "Classes/PlayerOptions.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Input/Clock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"

namespace
{
void StartEngine()
{
    InitJobSystem();
    InstallShaderGfxDeviceServices();
    InitializeEngine();
    InitializeEngineGraphics();
    SetManagerInContext(kTimeManager, NewObject<TimeManager>());
    SetManagerInContext(kDelayedCallManager, NewObject<DelayedCallManager>());
}

void StopEngine()
{
    GetGlobalCallbacks().playerQuit.Invoke();
    CleanupEngine();
    ShutdownJobSystem();
    CleanupJobSystem();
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

    PrintConsole("Nuvro player starting\n");
    StartEngine();
    FrameDriver displayLink(GetSystemClock());
    for (int frame = 0; frame < options.frames; ++frame)
    {
        displayLink.WaitForNextTick(DisplayLinkFramesPerSecond(GetTargetFrameRateValue()));
        PlayerLoop();
        const TimeManager& time = GetTimeManager();
        PrintConsole("Frame %d: time %.4f s, delta %.4f s\n", time.GetFrameCount(), time.GetCurTime(), double(time.GetDeltaTime()));
    }
    PrintConsole("Ran %d frames through the player loop of %d systems\n", options.frames, kPlayerLoopSystemCount);
    StopEngine();
    PrintConsole("Nuvro player shut down after %d frames\n", options.frames);
    return 0;
}
