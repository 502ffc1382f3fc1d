// Engine/EmptySceneFrame runs PlayerLoop once with the engine core's and the player's
// callbacks installed (time, delayed calls, behaviours, rendering and presenting on the
// null device, end-of-frame work) and no scene objects; Plain/EmptySceneFrame calls as
// many empty functions through pointers. That anchor leaves out the work the installed
// callbacks do and the empty slots a frame passes, so Plain/SameCallbacks walks the same
// table of slots with a plain loop, asks the fixed-step condition once and calls the same
// callbacks. The run ends with engine / plain for both.
//
// The showcase frame's rows (ShowcaseBenchmark.cpp) start the whole player on its bundle;
// each of their two runs (the OpenGL ES device, the null device) goes first, in a process of
// its own, and the empty-scene rows run afterwards in this one.

#include <benchmark/benchmark.h>

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"
#include "Application/Player/PlayerRendering.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/Player/ShowcaseBenchmark.h"

namespace
{
int s_InstalledCallbacks = 0;

struct Player
{
    Player()
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        InstallCorePlayerLoopCallbacks();
        RegisterPlayerLoopCallbacks();
        InstallNullGfxDevice();
        InitializeGfxDevice();
        SetPlayerRenderingEnabled(true);
        SetPlayModeActiveThisFrame(true);
        const PlayerLoopCallbackSlots& slots = GetPlayerLoopCallbackSlots();
        for (int i = 0; i < kPlayerLoopSystemCount; ++i)
            if (slots.callbacks[i] != nullptr)
                ++s_InstalledCallbacks;
    }
};

void EnsurePlayer()
{
    static Player s_Player;
}

void BM_EngineEmptySceneFrame(benchmark::State& state)
{
    EnsurePlayer();
    PlayerLoop();
    for (auto _ : state)
        PlayerLoop();
    state.counters["callbacks"] = s_InstalledCallbacks;
}

int64_t s_Calls = 0;
[[gnu::noinline]] void EmptyCallback()
{
    benchmark::DoNotOptimize(s_Calls);
}

void BM_PlainEmptyCallbacks(benchmark::State& state)
{
    EnsurePlayer();
    PlayerLoopCallback callbacks[kPlayerLoopSystemCount] = {};
    for (int i = 0; i < s_InstalledCallbacks; ++i)
        callbacks[i] = &EmptyCallback;
    for (auto _ : state)
        for (int i = 0; i < s_InstalledCallbacks; ++i)
        {
            PlayerLoopCallback callback = callbacks[i];
            benchmark::DoNotOptimize(callback);
            callback();
        }
}

void CallFilledSlots(const PlayerLoopCallbackSlots& slots, int first, int end)
{
    for (int i = first; i < end; ++i)
        if (PlayerLoopCallback callback = slots.callbacks[i])
            callback();
}

void BM_PlainSameCallbacks(benchmark::State& state)
{
    EnsurePlayer();
    PlayerLoop();
    const PlayerLoopCallbackSlots& slots = GetPlayerLoopCallbackSlots();
    // The fixed-step phase is the third; its systems run once per step due.
    const int fixedFirst = kPlayerLoopPhaseSystemCounts[0] + kPlayerLoopPhaseSystemCounts[1];
    const int fixedEnd = fixedFirst + kPlayerLoopPhaseSystemCounts[2];
    for (auto _ : state)
    {
        CallFilledSlots(slots, 0, fixedFirst);
        while (FixedUpdateLoopCondition())
            CallFilledSlots(slots, fixedFirst, fixedEnd);
        CallFilledSlots(slots, fixedEnd, kPlayerLoopSystemCount);
    }
}

// Runs the showcase rows in a child process; false when it failed.
bool RunShowcaseProcess(int argc, char** argv, bool nullDevice)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
    {
        const int status = RunShowcaseRows(argc, argv, nullDevice);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    bool showcaseRan = true;
    for (bool nullDevice : {false, true})
        if (!RunShowcaseProcess(argc, argv, nullDevice))
        {
            std::fprintf(stderr, "PlayerBenchmark: the showcase rows%s failed\n", nullDevice ? " on the null device" : "");
            showcaseRan = false;
        }
    GetMemoryManager().InitializeMainThread();
    // The frame and as many empty callbacks run in alternating rounds, so that a slow spell
    // of the host meets both sides instead of setting their ratio.
    RegisterAlternatingRounds({{"Engine/EmptySceneFrame", &BM_EngineEmptySceneFrame}, {"Plain/EmptySceneFrame", &BM_PlainEmptyCallbacks}});
    benchmark::RegisterBenchmark("Plain/SameCallbacks", &BM_PlainSameCallbacks);
    const int status = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
        reporter.PrintPair("Engine/EmptySceneFrame", "Plain/SameCallbacks");
        std::printf("%d callbacks installed in the frame\n", s_InstalledCallbacks);
    });
    return status != 0 ? status : showcaseRan ? 0 : 1;
}
