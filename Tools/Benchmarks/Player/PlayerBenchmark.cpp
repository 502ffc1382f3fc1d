// Engine/EmptySceneFrame runs PlayerLoop once with the engine core's and the player's
// callbacks installed (time, delayed calls, behaviours, rendering and presenting on the
// null device, end-of-frame work) and no scene objects; Plain/EmptySceneFrame calls as
// many empty functions through pointers. The run ends with engine / plain.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"
#include "Runtime/Misc/Player/PlayerRendering.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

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

BENCHMARK(BM_EngineEmptySceneFrame)->Name("Engine/EmptySceneFrame");
BENCHMARK(BM_PlainEmptyCallbacks)->Name("Plain/EmptySceneFrame");
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
        std::printf("%d callbacks installed in the frame\n", s_InstalledCallbacks);
    });
}
