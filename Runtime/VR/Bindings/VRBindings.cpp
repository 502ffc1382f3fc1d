#include "Runtime/VR/Bindings/VRBindings.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/VR/VRDeviceRegistry.h"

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
