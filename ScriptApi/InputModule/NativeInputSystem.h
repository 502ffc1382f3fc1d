#pragma once
// The hook through which the native input system hands scripts each update's event
// buffer and the devices it discovers (namespace NuvroEngineInternal.Input). Scripts
// (the input package) subscribe; the native side calls the Notify methods by name.
// Without an update subscriber the buffer's event count and size are zeroed, so the
// queued events are dropped rather than kept for ever.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace NuvroEngineInternal::Input
{
using ScriptRuntime::Ref;

// Owned by the native input system; passed through as it comes.
enum class NativeInputUpdateType : int32_t
{
};

// The native record of one update's events: the buffer, then the native side's int32
// fields, of which the first two are the event count and the size in bytes.
struct NativeInputEventBuffer
{
    void* eventBuffer;
    int32_t eventCount;
    int32_t sizeInBytes;
    int32_t capacityInBytes;
};

using NativeUpdateCallback = ScriptRuntime::Delegate<void(NativeInputUpdateType, NativeInputEventBuffer*)>;

class NativeInputSystem : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Event<NativeInputUpdateType, NativeInputEventBuffer*>& onUpdate();
    static ScriptRuntime::Event<NativeInputUpdateType>& onBeforeUpdate();
    static ScriptRuntime::Event<int32_t, Ref<System::String>>& onDeviceDiscovered();

    static void NotifyBeforeUpdate(NativeInputUpdateType updateType);
    static void NotifyUpdate(NativeInputUpdateType updateType, intptr_t eventBuffer);
    static void NotifyDeviceDiscovered(int32_t deviceId, Ref<System::String> deviceDescriptor);

    // Tells the native side whether a discovery callback is installed.
    static void set_hasDeviceDiscoveredCallback(bool value);
    // The class's initialisation: no discovery callback yet. Runs once per start of the
    // script runtime, before the first notification.
    static void InitializeClass();

private:
    static void EnsureInitialized();
};
} // namespace NuvroEngineInternal::Input
