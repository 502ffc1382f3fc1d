/*
 * Delivers the VR runtime's tracking and device-loaded notifications to script listeners and
 * answers whether XR is enabled. Tracking handlers live in each anchor and are reported to the
 * runtime's reference visitor, while device handlers share one process-wide event.
 */
#include "ScriptApi/VRModule/VRScripts.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/VRModule/XRSettingsCalls.h"

namespace NuvroEngine::XR::WSA
{
void WorldAnchor::Internal_TriggerEventOnTrackingLost(Ref<WorldAnchor> anchor, bool located)
{
    // The equality operator also treats a destroyed anchor as null, even while its script object
    // still exists. It must come first, because the listener test dereferences the anchor.
    if (Object::op_Equality(anchor.Get(), nullptr) || anchor->onTrackingChanged.IsEmpty())
        return;
    anchor->onTrackingChanged.Invoke(anchor, located);
}

// Reports the references held by the anchor's handlers, which the runtime could not otherwise
// learn of, as the event is not registered as a field.
void TraverseWorldAnchor(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<WorldAnchor*>(object)->onTrackingChanged.VisitReferences(visitor);
}
} // namespace NuvroEngine::XR::WSA

namespace NuvroEngine::XR
{
namespace
{
ScriptRuntime::ScriptCall<XRSettingsCalls::get_enabled> s_GetEnabled;
}

// Made once and never destroyed: the handlers' targets belong to the script runtime,
// which may be gone by the time the process's statics are destroyed.
XRDevice::DeviceLoadedEvent& XRDevice::deviceLoaded()
{
    static auto* s_DeviceLoaded = new DeviceLoadedEvent();
    return *s_DeviceLoaded;
}

void XRDevice::InvokeDeviceLoaded(Ref<System::String> loadedDeviceName)
{
    // With no listeners this does nothing, and the name is not kept for those who subscribe later.
    deviceLoaded().Invoke(std::move(loadedDeviceName));
}

bool XRSettings::enabled()
{
    return s_GetEnabled();
}
} // namespace NuvroEngine::XR

namespace
{
constexpr const char* kVRModule = "NuvroEngine.VRModule.dll";
}

NUVRO_SCRIPT_CLASS(NuvroEngine::XR::WSA::WorldAnchor, NuvroEngine::Component, kVRModule, "NuvroEngine.XR.WSA", "WorldAnchor")
{
    c.Method("Internal_TriggerEventOnTrackingLost", &NuvroEngine::XR::WSA::WorldAnchor::Internal_TriggerEventOnTrackingLost);
    c.Traverse(&NuvroEngine::XR::WSA::TraverseWorldAnchor);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::XR::XRDevice, ScriptRuntime::Object, kVRModule, "NuvroEngine.XR", "XRDevice")
{
    c.Method("InvokeDeviceLoaded", &NuvroEngine::XR::XRDevice::InvokeDeviceLoaded);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::XR::XRSettings, ScriptRuntime::Object, kVRModule, "NuvroEngine.XR", "XRSettings")
{
    // Registered under the property getter's name, which differs from the C++ method's name.
    c.Method("get_enabled", &NuvroEngine::XR::XRSettings::enabled);
}
