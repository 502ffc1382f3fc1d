// The player program: starts the engine core, runs its frames through the player loop
// and shuts down cleanly, logging what it did.

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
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
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterGameObjectClasses();
    RegisterTimeManagerClass();
    RegisterDelayedCallManagerClass();
    RegisterPlayerSettingsClass();
    RegisterBuildSettingsClass();
    RegisterRuntimeInitializeOnLoadManagerClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    // Messages are numbered before the classes' start-up hooks register their handlers.
    GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
    GetTypeRegistry()->CallInitializeCallbacks();
    GetMessageDispatchTable().Build();
    ManagerSlots::Resolve();
    SetManagerInContext(kTimeManager, NewObject<TimeManager>());
    SetManagerInContext(kDelayedCallManager, NewObject<DelayedCallManager>());
    InstallCorePlayerLoopCallbacks();
}

void StopEngine()
{
    GetGlobalCallbacks().playerQuit.Invoke();
    RemoveCorePlayerLoopCallbacks();
    Object::DestroyPersistentAware(GetManagerFromContext(kDelayedCallManager));
    Object::DestroyPersistentAware(GetManagerFromContext(kTimeManager));
    ClearManagerContext();
    CleanupPlayerLoop();
    EndOfFrameCallbacks::Destroy();
    GetTypeRegistry()->CallCleanupCallbacks();
    GetMessageDispatchTable().Clear();
    UnregisterGameObjectMessages();
    CleanupObjectModel();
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
