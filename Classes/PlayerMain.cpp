// The player program: starts the engine core, runs its frames through the player loop
// and shuts down cleanly, logging what it did.

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"

namespace
{
int ParseFrames(int argc, char** argv)
{
    int frames = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-frames") == 0)
        {
            char* end = nullptr;
            const long value = std::strtol(argv[i + 1], &end, 10);
            if (end == argv[i + 1] || *end != '\0' || value < 0 || value > 1000000000L)
            {
                PrintConsole("Ignoring the invalid frame count '%s'\n", argv[i + 1]);
                continue;
            }
            frames = int(value);
        }
    return frames;
}

void StartEngine()
{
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
}
} // namespace

int main(int argc, char** argv)
{
    const int frames = ParseFrames(argc, argv);
    PrintConsole("Nuvro player starting\n");
    StartEngine();
    for (int frame = 0; frame < frames; ++frame)
    {
        PlayerLoop();
        const TimeManager& time = GetTimeManager();
        PrintConsole("Frame %d: time %.4f s, delta %.4f s\n", time.GetFrameCount(), time.GetCurTime(), double(time.GetDeltaTime()));
    }
    PrintConsole("Ran %d frames through the player loop of %d systems\n", frames, kPlayerLoopSystemCount);
    StopEngine();
    PrintConsole("Nuvro player shut down after %d frames\n", frames);
    return 0;
}
