#include "Runtime/VR/Bindings/VRBindings.h"

#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/VR/VRDeviceRegistry.h"

namespace
{
bool XRSettings_get_enabled()
{
    return IsXREnabled();
}

// Without the VR module's script assembly the method is absent and nobody is told.
void NotifyScriptsOfLoadedDevice(const core::string& loadedDeviceName)
{
    ScriptingMethodPtr method = GetVRScriptingClasses().xrDevice_InvokeDeviceLoaded;
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    call.AddString(loadedDeviceName.c_str());
    InvokeCachedMethod(call, nullptr);
}

const InternalCallEntry kVRCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.XR.XRSettings::get_enabled", XRSettings_get_enabled),
};

struct VRCallsRegistrar
{
    VRCallsRegistrar()
    {
        AddInternalCallRegistrar(&RegisterVRInternalCalls);
        InstallVRDeviceLoadedNotifier();
    }
} s_VRCallsRegistrar;
} // namespace

void RegisterVRInternalCalls()
{
    RegisterInternalCalls(kVRCalls, sizeof(kVRCalls) / sizeof(kVRCalls[0]));
}

void InstallVRDeviceLoadedNotifier()
{
    SetVRDeviceLoadedNotifier(&NotifyScriptsOfLoadedDevice);
}
