// Two per-frame costs of the XR module, each beside an anchor doing the same work in the
// same run: a device operation called through the VR device shim beside the same virtual
// call on the device itself (target: within 1.2x), and one frame of the nine XR callback
// lists filled with 128 entries each beside the same number of indirect calls through a
// plain array of function pointers.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/VR/VRDeviceShim.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
class ScaleDevice final : public IVRDevice
{
public:
    float GetRenderScale() override { return m_Scale += 1.0f; }

private:
    float m_Scale = 0.0f;
};

ScaleDevice s_Device;

void BM_DirectCall(benchmark::State& state)
{
    IVRDevice* device = &s_Device;
    benchmark::DoNotOptimize(device);
    for (auto _ : state)
        benchmark::DoNotOptimize(device->GetRenderScale());
}

int32_t PresenceOf(void*) { return 1; }

void BM_ShimCall(benchmark::State& state)
{
    SetIVRDevice(&s_Device);
    // Any replaced entry puts the shim in the slot; the timed operation keeps its default,
    // which forwards to the device.
    GetIVRDeviceShim().SetEntry(113, reinterpret_cast<VRDeviceShimFunction>(&PresenceOf), nullptr);
    GetIVRDeviceShim().Update();
    IVRDevice* device = GetIVRDevice();
    benchmark::DoNotOptimize(device);
    for (auto _ : state)
        benchmark::DoNotOptimize(device->GetRenderScale());
    GetIVRDeviceShim().ResetEntry(113);
    GetIVRDeviceShim().Update();
    SetIVRDevice(nullptr);
}

uint64_t s_Calls = 0;
void CountCall(const void*) { ++s_Calls; }
void CountPause(const void*, bool) { ++s_Calls; }

constexpr int kEntries = 128;
constexpr int kLists = 9;

void FillLists()
{
    static char userData[kEntries];
    XRFrameCallbacks& c = GetXRFrameCallbacks();
    for (CallbackList<>* list : {&c.earlyUpdate, &c.beforeFrameUpdate, &c.update, &c.fixedUpdate, &c.frameStarted, &c.frameCompleted, &c.postPresent, &c.renderSync})
    {
        list->Clear();
        for (int i = 0; i < kEntries; ++i)
            list->Register(&CountCall, &userData[i]);
    }
    c.pauseChanged.Clear();
    for (int i = 0; i < kEntries; ++i)
        c.pauseChanged.Register(&CountPause, &userData[i]);
}

void BM_FrameCallbackLists(benchmark::State& state)
{
    FillLists();
    for (auto _ : state)
    {
        XREarlyUpdate();
        XRUpdate();
        XRFixedUpdate();
        XRFrameStartedHook();
        XRFrameCompletedHook();
        XRPostPresentHook();
        GetXRFrameCallbacks().pauseChanged.Invoke(false);
    }
    benchmark::DoNotOptimize(s_Calls);
    state.SetItemsProcessed(state.iterations() * kLists * kEntries);
}

struct PlainEntry
{
    void (*function)(const void*);
    const void* userData;
};
PlainEntry s_PlainEntries[kLists * kEntries];

void BM_PlainFunctionArray(benchmark::State& state)
{
    static char userData[kEntries];
    for (int list = 0; list < kLists; ++list)
        for (int i = 0; i < kEntries; ++i)
            s_PlainEntries[list * kEntries + i] = {&CountCall, &userData[i]};
    for (auto _ : state)
    {
        for (PlainEntry& entry : s_PlainEntries)
            entry.function(entry.userData);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s_Calls);
    state.SetItemsProcessed(state.iterations() * kLists * kEntries);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    RegisterAlternatingRounds({{"ShimCall", &BM_ShimCall}, {"DirectCall", &BM_DirectCall}});
    RegisterAlternatingRounds({{"FrameCallbackLists", &BM_FrameCallbackLists}, {"PlainFunctionArray", &BM_PlainFunctionArray}});
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("ShimCall", "DirectCall");
        reporter.PrintPair("FrameCallbackLists", "PlainFunctionArray");
    });
}
