/*
 * Gathers device registrations and input events into one heap-allocated state and passes them to
 * script code once per update. The device list is shared by registration, removal, discovery
 * delivery and the polling thread under a reader-writer lock, while queueing an event takes no
 * lock: the main thread appends to the event buffer, and other threads commit to a ring buffer and
 * then raise a counter. An update announces discoveries, calls the before-update hook, drains the
 * ring buffer, lends the event buffer to the script and takes back what it left. The state must
 * exist before events are queued or devices registered.
 */
#include "Modules/Input/InputModule.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Platform/Darwin/MachTime.h"
#include "Runtime/Concurrency/AtomicRingBuffer.h"
#include "Runtime/Concurrency/ReadWriteLock.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/TimerConversion.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Utilities/SystemInformation.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct PendingDiscovery
{
    int32_t deviceId = 0;
    core::string descriptor{kMemString};
};

struct DeviceCallbackEntry
{
    int32_t deviceId = 0;
    // Not owned: nothing here deletes it, so the registrant must keep it alive until
    // RemoveInputDevice has returned.
    InputDeviceCallbacks* callbacks = nullptr;
    // The answer ShouldPoll gave at registration; it is asked once, so a later change goes
    // unnoticed.
    bool poll = false;
};

struct InputModuleState
{
    uint32_t updateMask = kInputUpdateDynamic | kInputUpdateFixed;

    AtomicRingBuffer crossThreadQueue;
    std::atomic<int64_t> waitingEvents{0};
    std::atomic<int64_t> stopped{0};
    std::atomic<int64_t> nextEventId{1};

    // Its size is the buffer's capacity; only the main thread touches it.
    dynamic_array<uint8_t> eventBuffer{kMemInput};
    // End of the last event without padding; the next append rounds it up to a multiple of 4.
    int32_t usedBytes = 0;
    int32_t eventCount = 0;

    ReadWriteLock deviceLock;
    std::atomic<int32_t> lastDeviceId{0};
    std::atomic<bool> discoveryCallbackFlag{false};
    dynamic_array<PendingDiscovery> pendingDiscoveries{kMemDynamicArray};
    dynamic_array<DeviceCallbackEntry> deviceCallbacks{kMemDynamicArray};

    Thread pollingThread;
};

InputModuleState* s_InputState = nullptr;
std::atomic<int32_t> s_PollingThreadRunning{0};
const float s_PollingFrequency = 60.0f;
InputFocusQuery s_FocusQuery = nullptr;
int32_t s_EventBufferMaxCapacity = kInputEventBufferDefaultMaxCapacity;

// The state must have been created first; it is not made on demand.
InputModuleState& State()
{
    DebugAssert(s_InputState != nullptr);
    return *s_InputState;
}

int32_t RoundUpToFour(int32_t value)
{
    // Adds 3 and clears the low two bits: 21 gives 24, and 24 stays 24.
    return (value + 3) & ~3;
}

// Appends one event at the next multiple of 4. The capacity grows by the event's rounded
// size, at least 1024 bytes, up to the buffer's bound; an event past the bound is refused.
bool AppendToEventBuffer(InputModuleState& state, const void* event, int32_t size)
{
    const int32_t start = RoundUpToFour(state.usedBytes);
    const int32_t capacity = static_cast<int32_t>(state.eventBuffer.size());
    // With 8190 of 8192 bytes used, a 24-byte event would start at 8192 and end at 8216, so the
    // capacity becomes 8192 + 1024 = 9216.
    if (start + size > capacity)
    {
        // A capacity that is not a multiple of 4 (handed back by the script side) would
        // leave the rounded start beyond the plain growth: the event must fit either way.
        const int32_t grown = std::max(capacity + std::max(RoundUpToFour(size), 1024), start + size);
        if (grown > s_EventBufferMaxCapacity)
            return false;
        state.eventBuffer.reserve(static_cast<size_t>(grown), true);
        // The size has to grow with the reservation, since size() is what the module reads as the
        // capacity.
        state.eventBuffer.resize_uninitialized(static_cast<size_t>(grown), true);
    }
    std::memcpy(state.eventBuffer.data() + start, event, static_cast<size_t>(size));
    state.usedBytes = start + size;
    ++state.eventCount;
    return true;
}

// Splits a state event into delta parts of at most 1024 bytes; false when a part was lost.
bool QueueStateAsDeltaParts(const NativeInputEvent* event)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(event);
    uint32_t stateFormat;
    std::memcpy(&stateFormat, bytes + kNativeInputEventHeaderSize, sizeof(stateFormat));
    const uint8_t* state = bytes + kNativeInputEventHeaderSize + 4;
    const int32_t kPartHeaderSize = kNativeInputEventHeaderSize + 8;
    // With a 20-byte header, a part spends 28 bytes on its own fields and carries up to 996 of
    // state. A 2024-byte event holds 2000 state bytes and becomes parts of 996, 996 and 8 at
    // offsets 0, 996 and 1992.
    const int32_t kMaxPartSize = kMaxNativeInputEventSize - kPartHeaderSize;

    alignas(8) uint8_t scratch[kMaxNativeInputEventSize + 4];
    uint32_t offset = 0;
    int32_t remaining = event->sizeInBytes - (kNativeInputEventHeaderSize + 4);
    while (remaining > 0)
    {
        const int32_t partSize = std::min(remaining, kMaxPartSize);
        NativeInputEvent header;
        header.type = kInputEventDeltaState;
        header.sizeInBytes = static_cast<uint16_t>(partSize + kPartHeaderSize);
        header.deviceId = event->deviceId;
        // QueueInputEvent gives each part an id of its own; the caller's event is left unchanged
        // on this path.
        header.eventId = 0;
        header.time = event->time;
        std::memcpy(scratch, &header, sizeof(header));
        std::memcpy(scratch + kNativeInputEventHeaderSize, &stateFormat, sizeof(stateFormat));
        std::memcpy(scratch + kNativeInputEventHeaderSize + 4, &offset, sizeof(offset));
        std::memcpy(scratch + kPartHeaderSize, state + offset, static_cast<size_t>(partSize));
        // A part is a delta event of at most 1024 bytes, so this call cannot split again. Parts
        // queued earlier stay queued when a later one is refused.
        if (!QueueInputEvent(reinterpret_cast<NativeInputEvent*>(scratch)))
            return false;
        offset += static_cast<uint32_t>(partSize);
        remaining -= partSize;
    }
    return true;
}

void* InputPollingThreadMain(void* userData)
{
    InputModuleState& state = *static_cast<InputModuleState*>(userData);
    const double period = 1.0 / s_PollingFrequency;
    while (!state.pollingThread.IsQuitRequested())
    {
        const uint64_t startTicks = mach_absolute_time();
        {
            // Shared with readers only, so a removal waits for the round in progress. Poll may
            // queue events, because queueing takes no device lock. The lock is released before the
            // sleep to let registrations and removals in.
            ReadWriteLock::ReadAutoLock lock(state.deviceLock);
            // The count is read again after each call: a poll may not remove devices (the
            // lock forbids it) but the list is re-read all the same.
            for (size_t i = 0; i < state.deviceCallbacks.size(); ++i)
            {
                if (state.deviceCallbacks[i].poll)
                    state.deviceCallbacks[i].callbacks->Poll();
            }
        }
        const double elapsed = TicksToSeconds(mach_absolute_time() - startTicks);
        // A period is about 16.7 ms: a round of 4 ms is followed by a sleep of about 12.7 ms, and
        // after a round that overran the next one starts at once.
        if (period - elapsed > 0.0)
            Thread::Sleep(period - elapsed);
    }
    s_PollingThreadRunning.store(0, std::memory_order_release);
    return nullptr;
}

// Called with the device lock held for writing, so the new thread's first round waits until the
// registration is complete.
void StartInputPollingThread(InputModuleState& state)
{
    int32_t expected = 0;
    // Only the caller that turns 0 into 1 goes on; a second polling device finds the thread
    // running and joins its rounds.
    if (!s_PollingThreadRunning.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return;
    // A thread that ended on its own (after a stop) is joined before it runs again.
    if (state.pollingThread.IsRunning())
        state.pollingThread.WaitForExit(false);
    state.pollingThread.Run(&InputPollingThreadMain, &state, 0, -1);
}

void DeliverDiscoveries(InputModuleState& state, ScriptingMethodPtr notifyDeviceDiscovered)
{
    ReadWriteLock::ReadAutoLock lock(state.deviceLock);
    // While the flag is off, discoveries stay listed, so devices registered before the script
    // listens are announced once it is on.
    if (state.pendingDiscoveries.empty() || !state.discoveryCallbackFlag.load(std::memory_order_acquire))
        return;
    for (const PendingDiscovery& discovery : state.pendingDiscoveries)
    {
        ScriptMethodCall call(notifyDeviceDiscovered);
        call.AddInt(discovery.deviceId);
        call.AddString(discovery.descriptor.c_str());
        InvokeCachedMethod(call, nullptr);
    }
    state.pendingDiscoveries.clear_dealloc();
}

void MoveCrossThreadEvents(InputModuleState& state)
{
    alignas(8) uint8_t scratch[kMaxNativeInputEventSize];
    // A snapshot that caps the drain: busy producers cannot keep the loop going, and later events
    // wait for the next update.
    const int64_t waiting = state.waitingEvents.load(std::memory_order_acquire);
    for (int64_t i = 0; i < waiting; ++i)
    {
        const int32_t size = state.crossThreadQueue.PeekSize();
        if (size <= 0 || size > kMaxNativeInputEventSize || !state.crossThreadQueue.Read(scratch))
            break;
        state.waitingEvents.fetch_sub(1, std::memory_order_acq_rel);
        AppendToEventBuffer(state, scratch, size);
    }
}

// What the script side handed back: other memory is adopted when it is there and its
// capacity within the bound; the count and used bytes when they fit the buffer kept.
void TakeBackEventBuffer(InputModuleState& state, const NativeInputEventBuffer& record, const void* passed)
{
    // With no events the module passed null, so null coming back means no change and the module's
    // buffer stays.
    if (record.eventBuffer != passed)
    {
        if (record.eventBuffer == nullptr || record.capacityInBytes < 0 || record.capacityInBytes > s_EventBufferMaxCapacity)
        {
            ErrorString("The input system handed back an event buffer that cannot be used; the input module keeps its own");
        }
        else
        {
            uint8_t* memory = static_cast<uint8_t*>(record.eventBuffer);
            state.eventBuffer.assign_external(memory, memory + record.capacityInBytes);
        }
    }
    // Taken from the buffer now in use, not from the record: a capacity changed without new memory
    // has no effect, and after a refused buffer the count and size are checked against the one
    // kept.
    const int32_t capacity = static_cast<int32_t>(state.eventBuffer.size());
    if (record.eventCount < 0 || record.sizeInBytes < 0 || record.sizeInBytes > capacity)
    {
        ErrorString("The input system handed back an event count or size outside its buffer; the events are dropped");
        state.eventCount = 0;
        state.usedBytes = 0;
        return;
    }
    // A script that leaves these values as they were keeps its events, which the next update hands
    // over again ahead of newer ones.
    state.eventCount = record.eventCount;
    state.usedBytes = record.sizeInBytes;
}
} // namespace

void CreateInputModuleState()
{
    if (s_InputState != nullptr)
        return;
    s_InputState = NuvroNew<InputModuleState>(kMemInput);
    s_InputState->crossThreadQueue.Create(kInputCrossThreadQueueSize, kMemInput);
    s_InputState->eventBuffer.resize_uninitialized(kInputEventBufferInitialCapacity, true);
    s_InputState->pollingThread.SetName("Input Polling");
}

void DestroyInputModuleState()
{
    if (s_InputState == nullptr)
        return;
    // The polling thread works through a reference to the state, so it must have ended before the
    // memory is freed.
    StopInputPollingThread();
    NuvroDelete(s_InputState, kMemInput);
    s_InputState = nullptr;
}

// Keys come in a fixed order, and an empty field is still written as an empty string; only the
// capabilities key depends on the flag.
core::string WriteInputDeviceDescriptorJson(const InputDeviceDescriptor& descriptor, bool withCapabilities)
{
    JsonWriteTransfer writer;
    writer.WriteString(descriptor.interfaceName.c_str(), "interface");
    writer.WriteString(descriptor.type.c_str(), "type");
    writer.WriteString(descriptor.product.c_str(), "product");
    writer.WriteString(descriptor.manufacturer.c_str(), "manufacturer");
    writer.WriteString(descriptor.serial.c_str(), "serial");
    writer.WriteString(descriptor.version.c_str(), "version");
    if (withCapabilities)
        writer.WriteString(descriptor.capabilities.c_str(), "capabilities");
    core::string text(kMemString);
    writer.OutputToString(text, false);
    return text;
}

int32_t RegisterInputDevice(const char* descriptorJson, InputDeviceCallbacks* callbacks)
{
    InputModuleState& state = State();
    // Held for the whole registration, so discoveries are listed in id order and the polling
    // thread cannot see a half-added device.
    ReadWriteLock::WriteAutoLock lock(state.deviceLock);
    const int32_t previous = state.lastDeviceId.fetch_add(1, std::memory_order_acq_rel);
    // The first device reads 0 and gets id 1; a reading of 65534 gives the last id, 65535, and a
    // reading of 65535 is refused.
    if (previous >= kMaxInputDeviceId)
    {
        PrintConsole("Couldn't register input device (%s); exceeded maximum number of device registrations (65535)\n", descriptorJson);
        return 0;
    }
    const int32_t deviceId = previous + 1;
    PendingDiscovery discovery;
    discovery.deviceId = deviceId;
    discovery.descriptor = descriptorJson;
    state.pendingDiscoveries.push_back(discovery);
    if (callbacks != nullptr)
    {
        DeviceCallbackEntry entry;
        entry.deviceId = deviceId;
        entry.callbacks = callbacks;
        entry.poll = callbacks->ShouldPoll();
        state.deviceCallbacks.push_back(entry);
        if (entry.poll)
            StartInputPollingThread(state);
    }
    return deviceId;
}

int32_t RegisterInputDeviceFromDescriptor(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks)
{
    // The temporary JSON string lives until the call returns, which is long enough because the
    // pending discovery holds a string of its own.
    return RegisterInputDevice(WriteInputDeviceDescriptorJson(descriptor, false).c_str(), callbacks);
}

int32_t RegisterInputDeviceWithCapabilities(const InputDeviceDescriptor& descriptor, InputDeviceCallbacks* callbacks)
{
    return RegisterInputDevice(WriteInputDeviceDescriptorJson(descriptor, true).c_str(), callbacks);
}

void RemoveInputDevice(int32_t deviceId, double time)
{
    // Needs no lock, as queueing checks the id against the last one given and not against the
    // device list.
    QueueDeviceEvent(kInputEventDeviceRemoved, deviceId, time);
    InputModuleState& state = State();
    // The exclusive lock waits for a polling round to end, so no Poll on this device is running,
    // or can start, once this function returns.
    ReadWriteLock::WriteAutoLock lock(state.deviceLock);
    for (size_t i = 0; i < state.deviceCallbacks.size(); ++i)
    {
        if (state.deviceCallbacks[i].deviceId == deviceId)
        {
            state.deviceCallbacks.erase(state.deviceCallbacks.begin() + i);
            break;
        }
    }
}

bool QueueInputEvent(NativeInputEvent* event)
{
    const int32_t size = event->sizeInBytes;
    // Only state events can be split; any other type above the limit is refused by the next check.
    if (size > kMaxNativeInputEventSize && event->type == kInputEventState)
        return QueueStateAsDeltaParts(event);
    if (size < 8 || size > kMaxNativeInputEventSize)
        return false;

    InputModuleState& state = State();
    // Relaxed order is enough, since the id only has to differ from the others. An event refused
    // further down has still used one up.
    event->eventId = static_cast<uint32_t>(state.nextEventId.fetch_add(1, std::memory_order_relaxed));
    if (CurrentThreadIsMainThread())
        return AppendToEventBuffer(state, event, size);

    // A null slot means the event is refused at once; the calling thread does not wait for room.
    void* slot = state.crossThreadQueue.Reserve(size);
    if (slot == nullptr)
        return false;
    state.crossThreadQueue.Commit(slot, event, 0, size);
    // Must follow the commit: the drain takes this count as the number of events it may read.
    state.waitingEvents.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void QueueDeviceEvent(uint32_t type, int32_t deviceId, double time)
{
    // After three registrations, ids 1 to 3 pass, including those of devices already removed,
    // while 0 and 4 are dropped.
    if (deviceId < 1 || deviceId > State().lastDeviceId.load(std::memory_order_acquire))
        return;
    NativeInputEvent event;
    event.type = type;
    event.sizeInBytes = kNativeInputEventHeaderSize;
    event.deviceId = static_cast<uint16_t>(deviceId);
    event.eventId = 0;
    event.time = time < 0.0 ? GetInputTime() : time;
    QueueInputEvent(&event);
}

bool QueueInputEventWithPayload(uint32_t type, int32_t deviceId, uint32_t payload, double time)
{
    // The header fills bytes 0 to 19 and the payload 20 to 23. The alignment is there because the
    // bytes are then used through an event pointer.
    alignas(8) uint8_t bytes[kNativeInputEventHeaderSize + 4];
    NativeInputEvent header;
    header.type = type;
    header.sizeInBytes = sizeof(bytes);
    header.deviceId = static_cast<uint16_t>(deviceId);
    header.eventId = 0;
    header.time = time;
    std::memcpy(bytes, &header, sizeof(header));
    std::memcpy(bytes + kNativeInputEventHeaderSize, &payload, sizeof(payload));
    return QueueInputEvent(reinterpret_cast<NativeInputEvent*>(bytes));
}

double GetInputTime()
{
    return systeminfo::GetElapsedSeconds();
}

void ProcessInputUpdate(int32_t updateType)
{
    ProcessInputUpdateWithMethods(GetInputScriptingClasses(), updateType);
}

void ProcessInputUpdateWithMethods(const InputScriptingClasses& methods, int32_t updateType)
{
    InputModuleState& state = State();
    if (methods.nativeInputSystem_NotifyDeviceDiscovered != nullptr)
        DeliverDiscoveries(state, methods.nativeInputSystem_NotifyDeviceDiscovered);
    // Returning before the drain leaves waiting events where they are for a later update, although
    // discoveries have been announced by now.
    if (methods.nativeInputSystem_NotifyUpdate == nullptr)
        return;
    if (methods.nativeInputSystem_NotifyBeforeUpdate != nullptr)
    {
        ScriptMethodCall call(methods.nativeInputSystem_NotifyBeforeUpdate);
        call.AddInt(updateType);
        InvokeCachedMethod(call, nullptr);
    }

    // Comes after the before-update hook, so events that other threads commit while the hook runs
    // can still make this update.
    MoveCrossThreadEvents(state);

    NativeInputEventBuffer record;
    record.eventBuffer = state.eventCount != 0 ? state.eventBuffer.data() : nullptr;
    record.eventCount = state.eventCount;
    record.sizeInBytes = state.usedBytes;
    record.capacityInBytes = static_cast<int32_t>(state.eventBuffer.size());
    const void* passed = record.eventBuffer;
    ScriptMethodCall call(methods.nativeInputSystem_NotifyUpdate);
    call.AddInt(updateType);
    // The record lives in this stack frame, so the script may use the pointer only until the call
    // returns.
    call.AddIntPtr(reinterpret_cast<intptr_t>(&record));
    InvokeCachedMethod(call, nullptr);
    TakeBackEventBuffer(state, record, passed);
}

void SetInputEventBufferMaxCapacity(int32_t bytes)
{
    // Takes effect at the next growth or hand-back; a buffer already above the new bound is not
    // shrunk.
    s_EventBufferMaxCapacity = bytes;
}

int32_t GetInputEventBufferMaxCapacity()
{
    return s_EventBufferMaxCapacity;
}

uint32_t GetInputUpdateMask()
{
    return State().updateMask;
}

void SetInputFocusQuery(InputFocusQuery query)
{
    s_FocusQuery = query;
}

void RunInputUpdateIfEnabled(int32_t updateType)
{
    if (s_InputState == nullptr)
        return;
    const uint32_t mask = State().updateMask;
    // The default mask is 1 | 2 = 3, so types 1 and 2 pass, while 3 & 4 is 0 and a before-render
    // update ends here.
    if ((mask & static_cast<uint32_t>(updateType)) == 0)
        return;
    const bool focused = s_FocusQuery == nullptr || s_FocusQuery();
    if ((mask & kInputUpdateRunWithoutFocus) == 0 && !focused)
        return;
    ProcessInputUpdate(updateType);
}

int64_t GetInputStoppedWord()
{
    return State().stopped.load(std::memory_order_acquire);
}

void SetInputStoppedWord(int64_t value)
{
    State().stopped.store(value, std::memory_order_release);
}

void StopInputPollingThread()
{
    InputModuleState& state = State();
    // Must not run while the caller holds the device lock for writing: the thread may need that
    // lock to finish its round, and the wait would never end.
    if (state.pollingThread.IsRunning() || s_PollingThreadRunning.load(std::memory_order_acquire) != 0)
        state.pollingThread.WaitForExit(true);
    s_PollingThreadRunning.store(0, std::memory_order_release);
}

bool IsInputPollingThreadRunning()
{
    return s_PollingThreadRunning.load(std::memory_order_acquire) != 0;
}

void SetInputDeviceDiscoveredCallbackFlag(bool enabled)
{
    State().discoveryCallbackFlag.store(enabled, std::memory_order_release);
}

InputEventBufferView GetInputEventBufferView()
{
    InputModuleState& state = State();
    InputEventBufferView view;
    // Valid only until the buffer next grows or is replaced.
    view.data = state.eventBuffer.data();
    view.eventCount = state.eventCount;
    view.sizeInBytes = state.usedBytes;
    view.capacityInBytes = static_cast<int32_t>(state.eventBuffer.size());
    view.ownsStorage = state.eventBuffer.owns_data();
    return view;
}

int32_t GetInputLastDeviceId()
{
    return State().lastDeviceId.load(std::memory_order_acquire);
}

int64_t GetInputWaitingEventCount()
{
    return State().waitingEvents.load(std::memory_order_acquire);
}
