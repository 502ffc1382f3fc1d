#include "Modules/XR/VR/Bindings/VRBindings.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Modules/XR/VR/HoloLens/WorldAnchor.h"
#include "Modules/XR/VR/VRDeviceRegistry.h"
#include "ScriptApi/Calls/VRModule/XRSettingsCalls.h"

namespace
{
bool XRSettings_get_enabled()
{
    return IsXREnabled();
}

// Without a script runtime or the VR module's script assembly nobody is told (and the
// class is looked up without complaint before the cache that insists on its method).
void NotifyScriptsOfLoadedDevice(const core::string& loadedDeviceName)
{
    if (!ScriptRuntime::IsInitialized() || Scripting::FindClassInAssembly("NuvroEngine.VRModule.dll", "NuvroEngine.XR", "XRDevice") == nullptr)
        return;
    ScriptingMethodPtr method = GetVRScriptingClasses().xrDevice_InvokeDeviceLoaded;
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    call.AddString(loadedDeviceName.c_str());
    InvokeCachedMethod(call, nullptr);
}

// The raiser itself skips an anchor nobody listens to; a run without the VR module's
// script assembly has nobody to tell. The raiser reads its argument as a script anchor, so
// only a wrapper of that class is handed over: the engine makes an anchor's wrapper of the
// nearest class its namespaces hold (the component class), and such a wrapper has no
// listeners to read.
void NotifyScriptsOfAnchorTracking(WorldAnchor& anchor, bool located)
{
    if (!ScriptRuntime::IsInitialized() || Scripting::FindClassInAssembly("NuvroEngine.VRModule.dll", "NuvroEngine.XR.WSA", "WorldAnchor") == nullptr)
        return;
    const VRScriptingClasses& classes = GetVRScriptingClasses();
    if (classes.worldAnchor == nullptr || classes.worldAnchor_Internal_TriggerEventOnTrackingLost == nullptr)
        return;
    ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapper(&anchor);
    if (wrapper == nullptr || !ScriptClasses::IsSubclassOf(Scripting::GetObjectClass(wrapper), classes.worldAnchor))
        return;
    ScriptingMethodPtr method = classes.worldAnchor_Internal_TriggerEventOnTrackingLost;
    ScriptMethodCall call(method);
    call.AddObject(wrapper);
    call.AddBool(located);
    call.contextInstanceID = anchor.GetInstanceID();
    InvokeCachedMethod(call, nullptr);
}

struct VRCallsRegistrar
{
    VRCallsRegistrar()
    {
        AddInternalCallRegistrar(&RegisterVRInternalCalls);
        InstallVRDeviceLoadedNotifier();
        InstallWorldAnchorTrackingNotifier();
    }
} s_VRCallsRegistrar;
} // namespace

void RegisterVRInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(XRSettingsCalls, NUVRO_XR_SETTINGS_CALLS);
}

void InstallVRDeviceLoadedNotifier()
{
    SetVRDeviceLoadedNotifier(&NotifyScriptsOfLoadedDevice);
}

void InstallWorldAnchorTrackingNotifier()
{
    SetWorldAnchorTrackingNotifier(&NotifyScriptsOfAnchorTracking);
}
