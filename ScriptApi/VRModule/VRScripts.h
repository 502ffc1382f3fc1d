#pragma once
// The script classes of the VR module ("NuvroEngine.VRModule.dll"): the world anchor's
// tracking event, the device-loaded event and the XR enabled flag. The VR runtime raises
// both events by name.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine::XR::WSA
{
class WorldAnchor : public Component
{
public:
    using TrackingChangedHandler = ScriptRuntime::Event<Ref<WorldAnchor>, bool>;

    // Nothing for an anchor that is gone or that nobody listens to.
    static void Internal_TriggerEventOnTrackingLost(Ref<WorldAnchor> anchor, bool located);

    TrackingChangedHandler onTrackingChanged;
};
void TraverseWorldAnchor(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
} // namespace NuvroEngine::XR::WSA

namespace NuvroEngine::XR
{
class XRDevice : public ScriptRuntime::Object
{
public:
    using DeviceLoadedEvent = ScriptRuntime::InterlockedEvent<Ref<System::String>>;

    static DeviceLoadedEvent& deviceLoaded();
    static void InvokeDeviceLoaded(Ref<System::String> loadedDeviceName);
};

class XRSettings : public ScriptRuntime::Object
{
public:
    // False without a VR device.
    static bool enabled();
};
} // namespace NuvroEngine::XR
