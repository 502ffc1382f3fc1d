#include "Modules/XR/VR/Bindings/XRScriptMirrorBindings.h"

#include <cstdint>

#include "Modules/XR/XRScriptMirror.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptMethodCall.h"

namespace
{
constexpr const char* kXRAssembly = "NuvroEngine.XRModule.dll";
constexpr const char* kRegistryNamespace = "NuvroEngine.Experimental";
constexpr const char* kKindNamespace = "NuvroEngine.Experimental.XR";

// Looked up in the running script runtime by name, without complaint: a run without the
// XR module (or without a runtime) has no mirrors.
ScriptingClassPtr FindXRClass(const char* nameSpace, const char* name)
{
    if (!ScriptRuntime::IsInitialized())
        return nullptr;
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage(kXRAssembly);
    return image != nullptr ? ScriptRuntime::FindClass(image, nameSpace, name) : nullptr;
}

void CallRegistry(const char* registry, const char* method)
{
    if (ScriptingClassPtr klass = FindXRClass(kRegistryNamespace, registry))
    {
        ScriptMethodCall call(klass, method);
        if (call.IsCallable())
            InvokeCachedMethod(call, nullptr);
    }
}

// A new object of the kind's class handed with its native pointer to the registry.
void Mirror(const char* registry, const char* method, void* native, const char* scriptClass)
{
    ScriptingClassPtr registryClass = FindXRClass(kRegistryNamespace, registry);
    ScriptingClassPtr kindClass = FindXRClass(kKindNamespace, scriptClass);
    if (registryClass == nullptr || kindClass == nullptr)
        return;
    ScriptingObjectPtr object = Scripting::NewObjectWithConstructorLogged(kindClass);
    if (object == nullptr)
        return;
    ScriptMethodCall call(registryClass, method);
    call.AddIntPtr(reinterpret_cast<intptr_t>(native));
    call.AddObject(object);
    if (call.IsCallable())
        InvokeCachedMethod(call, nullptr);
}

class ScriptXRMirror final : public XRScriptMirror
{
public:
    void ClearManagedDescriptors() override { CallRegistry("Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors"); }
    void InitializeManagedDescriptor(XRSubsystemDescriptor& descriptor, const char* scriptClass) override
    {
        Mirror("Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor", &descriptor, scriptClass);
    }
    void ClearManagedInstances() override { CallRegistry("Internal_SubsystemInstances", "Internal_ClearManagedInstances"); }
    // The script object's native pointer is the XRSubsystem part of the instance, which
    // the script side's SetHandle call reads back as such.
    void InitializeManagedInstance(XRSubsystem& instance, const char* scriptClass) override
    {
        Mirror("Internal_SubsystemInstances", "Internal_InitializeManagedInstance", &instance, scriptClass);
    }
    void InvokeEvent(XRSubsystem& instance, const char*, const char* method) override
    {
        ScriptingObjectPtr target = instance.GetScriptObject().Resolve();
        if (target == nullptr)
            return;
        ScriptMethodCall call(target, method);
        if (call.IsCallable())
            InvokeCachedMethod(call, nullptr);
    }
};

ScriptXRMirror s_Mirror;

struct MirrorInstaller
{
    MirrorInstaller() { InstallXRScriptMirror(); }
} s_MirrorInstaller;
} // namespace

void InstallXRScriptMirror()
{
    SetXRScriptMirror(&s_Mirror);
}
