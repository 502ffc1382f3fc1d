// Per-frame costs of the XR module, each beside an anchor doing the same work in the
// same run: a device operation called through the VR device shim beside the same virtual
// call on the device itself (target: within 1.2x), and one frame of the nine XR callback
// lists filled with 128 entries each beside the same number of indirect calls through a
// plain array of function pointers; one update of an XR input subsystem with 16 devices of
// 26 features beside a bare copy of their state buffers (target: within 2x), and 10^4
// device events through the subsystem's lock-free queues beside a mutex-guarded deque;
// a merge of 500 reported planes, every one marked updated, beside inserting the same 500
// identities into an XXH32-keyed map.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Modules/XR/VR/VRDeviceShim.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
class ScaleDevice final : public IVRDevice
{
public:
    // Changes state on each call, so that calls cannot be merged into one. After 16777216 calls
    // adding 1 no longer changes a float of this size, but the work per call stays the same.
    float GetRenderScale() override { return m_Scale += 1.0f; }

private:
    float m_Scale = 0.0f;
};

ScaleDevice s_Device;

void BM_DirectCall(benchmark::State& state)
{
    IVRDevice* device = &s_Device;
    // Hides where the pointer came from; otherwise the compiler could see the final class behind
    // it and replace the virtual call with inlined code.
    benchmark::DoNotOptimize(device);
    for (auto _ : state)
        benchmark::DoNotOptimize(device->GetRenderScale());
}

// Fills an entry that the timed loop does not call; its job is to make the shim differ from its
// defaults.
int32_t PresenceOf(void*) { return 1; }

void BM_ShimCall(benchmark::State& state)
{
    SetIVRDevice(&s_Device);
    // Any replaced entry puts the shim in the slot; the timed operation keeps its default,
    // which forwards to the device.
    GetIVRDeviceShim().SetEntry(113, reinterpret_cast<VRDeviceShimFunction>(&PresenceOf), nullptr);
    // Applies the entry set above. The device pointer is fetched after this, because one taken
    // earlier need not be the shim.
    GetIVRDeviceShim().Update();
    IVRDevice* device = GetIVRDevice();
    benchmark::DoNotOptimize(device);
    for (auto _ : state)
        benchmark::DoNotOptimize(device->GetRenderScale());
    // Takes the setup back: the entry is reset, Update applies that, and then the device is
    // cleared, so later rows and repeated runs of this one start without it.
    GetIVRDeviceShim().ResetEntry(113);
    GetIVRDeviceShim().Update();
    SetIVRDevice(nullptr);
}

// Shared by the callbacks of both the list row and the plain-array row, so each indirect call does
// the same small piece of work.
uint64_t s_Calls = 0;
void CountCall(const void*) { ++s_Calls; }
// The pause list passes a bool as well, so it needs a callback of its own signature.
void CountPause(const void*, bool) { ++s_Calls; }

constexpr int kEntries = 128;
// Eight lists without an argument plus pauseChanged. The number must agree with the lists named in
// ClearLists and FillLists, as both rows use it for their item counts: 9 * 128 = 1152 calls per
// pass.
constexpr int kLists = 9;

// The lists are the process's: emptied again so that later rows can register into them.
void ClearLists()
{
    XRFrameCallbacks& c = GetXRFrameCallbacks();
    for (CallbackList<>* list : {&c.earlyUpdate, &c.beforeFrameUpdate, &c.update, &c.fixedUpdate, &c.frameStarted, &c.frameCompleted, &c.postPresent, &c.renderSync})
        list->Clear();
    c.pauseChanged.Clear();
}

// Gives each list exactly 128 entries. It clears first because the library may run a benchmark
// function several times, and entries left over would add up.
void FillLists()
{
    // Static, so that the registered addresses stay valid after this function returns. Each entry
    // of a list gets its own address, which keeps the function and user data pairs distinct.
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
        // Six hooks and the direct Invoke below are counted as nine lists, so the item count holds
        // only while the hooks between them run each of the eight argument-less lists once.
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
    ClearLists();
}

// The least a callback entry can be: a function and the pointer it is called with, with no list
// around them.
struct PlainEntry
{
    void (*function)(const void*);
    const void* userData;
};
PlainEntry s_PlainEntries[kLists * kEntries];

void BM_PlainFunctionArray(benchmark::State& state)
{
    static char userData[kEntries];
    // Lays the lists end to end in one array: entry 5 of list 2 lands at 2 * 128 + 5 = 261.
    for (int list = 0; list < kLists; ++list)
        for (int i = 0; i < kEntries; ++i)
            s_PlainEntries[list * kEntries + i] = {&CountCall, &userData[i]};
    for (auto _ : state)
    {
        for (PlainEntry& entry : s_PlainEntries)
            entry.function(entry.userData);
        // Makes the counter's value count as observed after each pass, so that the passes cannot
        // be folded together.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s_Calls);
    state.SetItemsProcessed(state.iterations() * kLists * kEntries);
}

// --- XR input: one update of a subsystem with 16 devices of 26 features, and 10^4 queued
// device events.

constexpr uint32_t kInputDevices = 16;
// Two single features plus four sets of six: 2 + 4 * 6 = 26. RunInputUpdate checks the connected
// device against this number.
constexpr uint32_t kInputFeatures = 26;
// Must stay even, as the event loops queue two events per step and the item counts use this value.
constexpr int kInputEvents = 10000;

// The headset's layout: tracking state, is-tracked, then four sets of six pose features.
int32_t FillInputDevice(XRSubsystem*, void*, uint32_t, INuvroXRInputDeviceDefinition* definition)
{
    const XRInputInterface& entries = GetXRInputInterface();
    entries.SetName(definition, "bench");
    entries.AddFeature(definition, "state", kNuvroXRInputFeatureTypeDiscreteStates);
    entries.AddFeature(definition, "tracked", kNuvroXRInputFeatureTypeBinary);
    // The order of the AddFeature calls fixes the indices that WriteInputState writes to. Set s
    // has its position at 2 + 6s and its rotation at 3 + 6s, so set 1 takes 8 to 13 and the last
    // feature is 25.
    for (int set = 0; set < 4; ++set)
    {
        entries.AddFeature(definition, "position", kNuvroXRInputFeatureTypeAxis3D);
        entries.AddFeature(definition, "rotation", kNuvroXRInputFeatureTypeRotation);
        for (int field = 0; field < 4; ++field)
            entries.AddFeature(definition, "motion", kNuvroXRInputFeatureTypeAxis3D);
    }
    return 0;
}

// Raised before each update, so that successive passes write different states.
float s_InputValue = 0.0f;

// A plug-in writing every feature through the interface's typed setters.
int32_t WriteInputState(XRSubsystem*, void*, uint32_t, int32_t, XRInputDeviceState* state)
{
    const XRInputInterface& entries = GetXRInputInterface();
    const float v = s_InputValue;
    entries.SetDiscreteState(state, 0, 3);
    entries.SetBinary(state, 1, true);
    // Starts after the two single features and moves on by one per setter, so the calls below must
    // follow FillInputDevice type by type.
    uint32_t feature = 2;
    for (int set = 0; set < 4; ++set)
    {
        entries.SetAxis3D(state, feature++, v, v, v);
        entries.SetRotation(state, feature++, 0.0f, 0.0f, 0.0f, 1.0f);
        for (int field = 0; field < 4; ++field)
            entries.SetAxis3D(state, feature++, v, v, v);
    }
    return 0;
}

// A plug-in that keeps each device's state as one snapshot in the engine's layout and
// copies it in whole: the update's own cost around the copies.
uint8_t s_Snapshots[kInputDevices][512];
int32_t CopyInputSnapshot(XRSubsystem*, void*, uint32_t deviceId, int32_t, XRInputDeviceState* state)
{
    s_Snapshots[deviceId][0] = uint8_t(s_InputValue);
    // Copies the whole buffer from its first feature on. This needs device ids below 16 and a
    // buffer of at most 512 bytes, the bounds of s_Snapshots; InputBench connects ids 0 to 15.
    std::memcpy(state->GetFeatureBytes(0), s_Snapshots[deviceId], state->GetBufferSize());
    return 0;
}

int32_t IgnoreInputCommand(XRSubsystem*, void*, uint32_t, uint64_t, void*, uint32_t) { return 1; }
void NoInputTick(XRSubsystem*, void*) {}
int32_t InputLifecycleOk(XRSubsystem*, void*) { return 0; }
void InputLifecycleNothing(XRSubsystem*, void*) {}

// A running subsystem with 16 connected devices, ready once the constructor returns. The rows
// differ in the writer they pass, which fills in a device's state on each update.
struct InputBench
{
    explicit InputBench(XRInputUpdateDeviceStateFunction writer = &WriteInputState)
    {
        // The lifecycle functions and the provider are in place before Initialize, and the devices
        // connect after it.
        descriptor.lifecycle.Initialize = &InputLifecycleOk;
        descriptor.lifecycle.Start = &InputLifecycleOk;
        descriptor.lifecycle.Stop = &InputLifecycleNothing;
        descriptor.lifecycle.Shutdown = &InputLifecycleNothing;
        subsystem.SetDescriptor(&descriptor);
        const XRInputProvider provider = {nullptr, &NoInputTick, &FillInputDevice, writer, &IgnoreInputCommand};
        GetXRInputInterface().RegisterInputProvider(&subsystem, &provider);
        subsystem.Initialize();
        for (uint32_t id = 0; id < kInputDevices; ++id)
            GetXRInputInterface().DeviceConnected(&subsystem, id);
        // Connections wait in the subsystem's queue until an update takes them; without this one
        // the device list would still be empty when a row looks at it.
        subsystem.Update(kXRInputUpdateDynamic);
    }
    // Runs before the members are destroyed, so the registry and the descriptor still exist during
    // Shutdown.
    ~InputBench() { subsystem.Shutdown(); }

    // Declared ahead of the subsystem, which is constructed with a reference to it and, members
    // being destroyed in reverse order, goes first.
    XRInputSubsystemRegistry registry;
    XRInputSubsystemDescriptor descriptor;
    XRInputSubsystem subsystem{registry};
};

void RunInputUpdate(benchmark::State& state, XRInputUpdateDeviceStateFunction writer)
{
    InputBench bench(writer);
    // The count is tested before the first device is read, so a failed setup ends in a skipped row
    // rather than an access to an empty list.
    if (bench.subsystem.GetDevices().size() != kInputDevices || bench.subsystem.GetDevices()[0]->state.GetFeatureCount() != int32_t(kInputFeatures))
    {
        state.SkipWithError("the devices were not connected");
        return;
    }
    for (auto _ : state)
    {
        s_InputValue += 1.0f;
        bench.subsystem.Update(kXRInputUpdateBeforeRender);
        benchmark::ClobberMemory();
    }
    // An item is one device's update, as in BM_StateBufferMemcpy, so the printed ratio is a cost
    // per device.
    state.SetItemsProcessed(state.iterations() * kInputDevices);
}

void BM_InputUpdate(benchmark::State& state)
{
    RunInputUpdate(state, &WriteInputState);
}

void BM_InputUpdateSnapshot(benchmark::State& state)
{
    RunInputUpdate(state, &CopyInputSnapshot);
}

void BM_StateBufferMemcpy(benchmark::State& state)
{
    // Serves to give the real buffer size of a device with these features; the subsystem is not
    // updated in the timed loop.
    InputBench bench;
    const uint32_t size = bench.subsystem.GetDevices()[0]->state.GetBufferSize();
    std::vector<std::vector<uint8_t>> sources(kInputDevices, std::vector<uint8_t>(size, 1));
    std::vector<std::vector<uint8_t>> targets(kInputDevices, std::vector<uint8_t>(size, 0));
    for (auto _ : state)
    {
        for (uint32_t device = 0; device < kInputDevices; ++device)
        {
            sources[device][0] = uint8_t(s_InputValue += 1.0f);
            std::memcpy(targets[device].data(), sources[device].data(), size);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInputDevices);
}

// 10^4 events through the subsystem's queues: connects of the one connected device and
// disconnects of an unknown one, so that taking each costs one lookup.
void BM_InputEventQueues(benchmark::State& state)
{
    InputBench bench;
    const XRInputInterface& entries = GetXRInputInterface();
    for (auto _ : state)
    {
        // Queues 5000 connects and 5000 disconnects in turn. Id 0 is connected already and id 1000
        // never was, so the device list stays the same and each pass does equal work.
        for (int i = 0; i < kInputEvents; i += 2)
        {
            entries.DeviceConnected(&bench.subsystem, 0);
            entries.DeviceDisconnected(&bench.subsystem, 1000);
        }
        // A single update takes the whole backlog of 10^4 events, so queueing and draining are
        // both timed.
        bench.subsystem.Update(kXRInputUpdateDynamic);
    }
    // Checked once after the loop: a changed count would mean that events did more than a lookup.
    if (bench.subsystem.GetDevices().size() != kInputDevices)
        state.SkipWithError("an event changed the devices");
    state.SetItemsProcessed(state.iterations() * kInputEvents);
}

struct QueuedEvent
{
    uint32_t deviceId;
    // 0 for a connect and 1 for a disconnect. The drain loop does not read it and does the same
    // search for both.
    uint32_t kind;
};

// Queues and drains on one thread, so the mutex is never contended and the row shows the cost of
// locking alone.
void BM_MutexDequeEvents(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<QueuedEvent> events;
    std::vector<uint32_t> connected(kInputDevices);
    for (uint32_t id = 0; id < kInputDevices; ++id)
        connected[id] = id;
    uint64_t found = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kInputEvents; i += 2)
        {
            {
                // The inner block releases the lock before the second push takes it again;
                // std::mutex is not recursive, so one thread must not hold it twice.
                std::lock_guard<std::mutex> lock(mutex);
                events.push_back({0, 0});
            }
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back({1000, 1});
        }
        while (true)
        {
            QueuedEvent event;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Leaves the outer while loop, as the braces around it are a plain block; the
                // guard unlocks on the way out.
                if (events.empty())
                    break;
                event = events.front();
                events.pop_front();
            }
            // Plays the part of the subsystem's device lookup. Id 0 matches at the first step,
            // while 1000 is compared with all 16 ids and found nowhere, so found rises by 5000 per
            // pass.
            for (uint32_t id : connected)
                if (id == event.deviceId)
                {
                    ++found;
                    break;
                }
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kInputEvents);
}
constexpr int kMergedPlanes = 500;

XRPlaneUpdateContext MakePlaneReport()
{
    XRPlaneUpdateContext report;
    report.status = 0;
    report.planes.resize(kMergedPlanes);
    for (int i = 0; i < kMergedPlanes; ++i)
    {
        XRPlaneRecord& plane = report.planes[size_t(i)];
        plane = XRPlaneRecord{};
        // The product is computed in 64 bits and does not wrap for 500 planes, so the ids are
        // distinct. The added 1 keeps plane 0 from having an id of two zeros: it gets 1 and 0,
        // plane 1 gets 2654435762 and 1.
        plane.id = TrackableId{uint64_t(i) * 2654435761u + 1, uint64_t(i)};
        plane.pose.rotation[3] = 1.0f;
        // Widths run from 1 to 7 in turn, so neighbouring planes differ in size.
        plane.size[0] = 1.0f + float(i % 7);
        plane.size[1] = 2.0f;
        plane.updated = 1;
    }
    return report;
}

void BM_PlaneMerge(benchmark::State& state)
{
    const XRPlaneUpdateContext report = MakePlaneReport();
    XRPlaneSubsystem subsystem;
    // The first merge is left out of the timing: it brings in the 500 planes, so that the timed
    // merges meet ids that are already known.
    subsystem.Merge(report);
    for (auto _ : state)
        subsystem.Merge(report);
    benchmark::DoNotOptimize(subsystem.GetPlaneCount());
    state.SetItemsProcessed(state.iterations() * kMergedPlanes);
}

void BM_TrackableIdMapInsert(benchmark::State& state)
{
    const XRPlaneUpdateContext report = MakePlaneReport();
    std::unordered_map<TrackableId, BoundedPlane, TrackableIdHash> planes;
    // Makes room for the 500 entries up front, and clear() keeps the buckets, so no pass rehashes.
    // The nodes are still freed and allocated in each pass.
    planes.reserve(kMergedPlanes);
    for (auto _ : state)
    {
        planes.clear();
        // Inserts default planes under the reported ids, so the row costs hashing and node
        // creation but no copying of poses or sizes.
        for (const XRPlaneRecord& record : report.planes)
            planes.emplace(record.id, BoundedPlane{});
        benchmark::DoNotOptimize(planes.size());
    }
    state.SetItemsProcessed(state.iterations() * kMergedPlanes);
}
} // namespace

int main(int argc, char** argv)
{
    // Comes before anything else in main, so that the memory manager knows its main thread before
    // a row creates a subsystem.
    GetMemoryManager().InitializeMainThread();
    RegisterAlternatingRounds({{"ShimCall", &BM_ShimCall}, {"DirectCall", &BM_DirectCall}});
    RegisterAlternatingRounds({{"FrameCallbackLists", &BM_FrameCallbackLists}, {"PlainFunctionArray", &BM_PlainFunctionArray}});
    // Three rows share these rounds because the plain copy is the anchor for both kinds of input
    // update below.
    RegisterAlternatingRounds({{"InputUpdate", &BM_InputUpdate}, {"InputUpdateSnapshot", &BM_InputUpdateSnapshot}, {"StateBufferMemcpy", &BM_StateBufferMemcpy}});
    RegisterAlternatingRounds({{"InputEventQueues", &BM_InputEventQueues}, {"MutexDequeEvents", &BM_MutexDequeEvents}});
    RegisterAlternatingRounds({{"PlaneMerge", &BM_PlaneMerge}, {"TrackableIdMapInsert", &BM_TrackableIdMapInsert}});
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The names must match the registered ones letter for letter. The measured row comes first
        // and its anchor second.
        reporter.PrintPair("ShimCall", "DirectCall");
        reporter.PrintPair("FrameCallbackLists", "PlainFunctionArray");
        reporter.PrintPair("InputUpdate", "StateBufferMemcpy");
        reporter.PrintPair("InputUpdateSnapshot", "StateBufferMemcpy");
        reporter.PrintPair("InputEventQueues", "MutexDequeEvents");
        reporter.PrintPair("PlaneMerge", "TrackableIdMapInsert");
    });
}
