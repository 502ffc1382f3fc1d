/*
 * Relays notifications from the native input system to script subscribers through three events.
 * Each Notify method first makes sure the class is initialised for the current runtime start,
 * which reports to the native side that no discovery callback is installed, and then raises its
 * event. An update without subscribers empties the buffer record instead.
 */
#include "ScriptApi/InputModule/NativeInputSystem.h"

#include <atomic>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/InputModule/NativeInputSystemCalls.h"

namespace NuvroEngineInternal::Input
{
namespace
{
ScriptRuntime::ScriptCall<NativeInputSystemCalls::set_hasDeviceDiscoveredCallback> s_SetHasDeviceDiscoveredCallback;
// The runtime start the class was initialised in; 0 before the first.
std::atomic<uint64_t> s_InitializedGeneration{0};
} // namespace

ScriptRuntime::Event<NativeInputUpdateType, NativeInputEventBuffer*>& NativeInputSystem::onUpdate()
{
    // Allocated on first use and not deleted, so the reference stays valid even during static
    // destruction at exit. The other two events work the same way.
    static auto* s_Event = new ScriptRuntime::Event<NativeInputUpdateType, NativeInputEventBuffer*>();
    return *s_Event;
}

ScriptRuntime::Event<NativeInputUpdateType>& NativeInputSystem::onBeforeUpdate()
{
    static auto* s_Event = new ScriptRuntime::Event<NativeInputUpdateType>();
    return *s_Event;
}

ScriptRuntime::Event<int32_t, Ref<System::String>>& NativeInputSystem::onDeviceDiscovered()
{
    static auto* s_Event = new ScriptRuntime::Event<int32_t, Ref<System::String>>();
    return *s_Event;
}

void NativeInputSystem::InitializeClass()
{
    // Stored before the native call, so a notification arriving from inside that call finds the
    // class initialised and does not start over.
    s_InitializedGeneration.store(ScriptRuntime::RuntimeGeneration(), std::memory_order_relaxed);
    set_hasDeviceDiscoveredCallback(false);
}

void NativeInputSystem::EnsureInitialized()
{
    // Comparing start numbers instead of keeping a flag makes a restart visible: with 1 stored and
    // 2 current, the class is initialised again.
    if (s_InitializedGeneration.load(std::memory_order_relaxed) != ScriptRuntime::RuntimeGeneration())
        InitializeClass();
}

void NativeInputSystem::set_hasDeviceDiscoveredCallback(bool value)
{
    s_SetHasDeviceDiscoveredCallback(value);
}

void NativeInputSystem::NotifyBeforeUpdate(NativeInputUpdateType updateType)
{
    EnsureInitialized();
    onBeforeUpdate().Invoke(updateType);
}

void NativeInputSystem::NotifyUpdate(NativeInputUpdateType updateType, intptr_t eventBuffer)
{
    EnsureInitialized();
    auto* buffer = reinterpret_cast<NativeInputEventBuffer*>(eventBuffer);
    if (!onUpdate().IsEmpty())
    {
        // Handlers get the pointer as it came, null included. The return after them leaves the
        // count and size as they set them.
        onUpdate().Invoke(updateType, buffer);
        return;
    }
    if (buffer != nullptr)
    {
        // The buffer pointer and the capacity are left as the native side set them.
        buffer->eventCount = 0;
        buffer->sizeInBytes = 0;
    }
}

void NativeInputSystem::NotifyDeviceDiscovered(int32_t deviceId, Ref<System::String> deviceDescriptor)
{
    EnsureInitialized();
    onDeviceDiscovered().Invoke(deviceId, deviceDescriptor);
}
} // namespace NuvroEngineInternal::Input

using NuvroEngineInternal::Input::NativeInputSystem;
using NuvroEngineInternal::Input::NativeInputUpdateType;

NUVRO_SCRIPT_STRUCT(NativeInputUpdateType, "NuvroEngine.InputModule.dll", "NuvroEngineInternal.Input", "NativeInputUpdateType") {}

NUVRO_SCRIPT_CLASS(NativeInputSystem, ScriptRuntime::Object, "NuvroEngine.InputModule.dll", "NuvroEngineInternal.Input", "NativeInputSystem")
{
    // .cctor is the .NET name of a static constructor, so it shares one routine with
    // EnsureInitialized.
    c.Method(".cctor", &NativeInputSystem::InitializeClass);
    c.Method("NotifyBeforeUpdate", &NativeInputSystem::NotifyBeforeUpdate);
    c.Method("NotifyUpdate", &NativeInputSystem::NotifyUpdate);
    c.Method("NotifyDeviceDiscovered", &NativeInputSystem::NotifyDeviceDiscovered);
    c.Method("set_hasDeviceDiscoveredCallback", &NativeInputSystem::set_hasDeviceDiscoveredCallback);
}
