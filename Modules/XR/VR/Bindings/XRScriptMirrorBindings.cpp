/*
 * Carries native XR subsystem notifications into the script runtime. Registry calls clear or fill
 * the script-side collections of descriptors and instances, while subsystem events are called by
 * method name on the script object bound to an instance. Each path resolves its class or target
 * object first and returns quietly when that fails. Event payloads are converted into
 * script-layout values that stay on the stack until the call returns. A static installer hands one
 * stateless mirror object to the subsystem layer during static initialisation, and the public
 * function does the same on demand.
 */
#include "Modules/XR/VR/Bindings/XRScriptMirrorBindings.h"

#include <cstdint>

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/XRScriptEventArguments.h"
#include "Modules/XR/XRScriptMirror.h"
#include "ScriptApi/XRModule/XRSubsystems.h"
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
    // The image and class lookups come after this test because they need a running runtime;
    // callers treat a null class as nothing to do.
    if (!ScriptRuntime::IsInitialized())
        return nullptr;
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage(kXRAssembly);
    return image != nullptr ? ScriptRuntime::FindClass(image, nameSpace, name) : nullptr;
}

void CallRegistry(const char* registry, const char* method)
{
    if (ScriptingClassPtr klass = FindXRClass(kRegistryNamespace, registry))
    {
        // The method is found by name at call time, so a registry class that lacks it is passed
        // over in the same way as a missing class.
        ScriptMethodCall call(klass, method);
        if (call.IsCallable())
            InvokeCachedMethod(call, nullptr);
    }
}

// A new object of the kind's class handed with its native pointer to the registry.
void Mirror(const char* registry, const char* method, void* native, const char* scriptClass)
{
    // Both classes are resolved before anything is constructed. If the object were made first, a
    // missing registry would leave a constructed script object that no registry ever receives.
    ScriptingClassPtr registryClass = FindXRClass(kRegistryNamespace, registry);
    ScriptingClassPtr kindClass = FindXRClass(kKindNamespace, scriptClass);
    if (registryClass == nullptr || kindClass == nullptr)
        return;
    ScriptingObjectPtr object = Scripting::NewObjectWithConstructorLogged(kindClass);
    if (object == nullptr)
        return;
    ScriptMethodCall call(registryClass, method);
    // Arguments are positional: the native pointer goes first and the new object second, for the
    // descriptor registry and the instance registry alike.
    call.AddIntPtr(reinterpret_cast<intptr_t>(native));
    call.AddObject(object);
    if (call.IsCallable())
        InvokeCachedMethod(call, nullptr);
}

namespace ScriptXR = NuvroEngine::Experimental::XR;

ScriptXR::TrackableId ToScript(const TrackableId& id)
{
    return ScriptXR::TrackableId{id.subId1, id.subId2};
}

NuvroEngine::PoseValue ToScript(const XRPose& pose)
{
    return NuvroEngine::PoseValue{{pose.position[0], pose.position[1], pose.position[2]},
                                  {pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]}};
}

// The native alignment bits (1, 2, 4) are the script enum's values 0, 1, 2.
ScriptXR::PlaneAlignment ToScriptAlignment(uint8_t alignment)
{
    if (alignment == kXRPlaneAlignmentHorizontal)
        return ScriptXR::PlaneAlignment::Horizontal;
    if (alignment == kXRPlaneAlignmentVertical)
        return ScriptXR::PlaneAlignment::Vertical;
    // The tests compare the whole value, not single bits, so 4 ends here and so does a combination
    // such as 1 | 2 = 3.
    return ScriptXR::PlaneAlignment::NonAxis;
}

// One event argument in the script's own layout, alive for the call.
union ScriptEventValue
{
    // The members share storage, so an element holds just the kind its argument was converted to
    // and must be read back through that same member.
    ScriptXR::BoundedPlane plane;
    ScriptXR::ReferencePoint point;
    NuvroEngine::PoseValue pose;
};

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
        // The native peer holds its script object weakly, so the object may have been collected
        // since it was bound. A null result means there is nobody to call, and the event is
        // dropped.
        ScriptingObjectPtr target = instance.GetScriptObject().Resolve();
        if (target == nullptr)
            return;
        ScriptMethodCall call(target, method);
        if (call.IsCallable())
            InvokeCachedMethod(call, nullptr);
    }
    void InvokeEventWithArguments(XRSubsystem& instance, const char*, const char* method, const XRScriptEventArgument* arguments, size_t count) override
    {
        ScriptingObjectPtr target = instance.GetScriptObject().Resolve();
        if (target == nullptr)
            return;
        constexpr size_t kMaxArguments = 4;
        // AddStruct receives addresses into this array, so it is declared outside the loop and
        // must outlive InvokeCachedMethod. Each argument uses the slot of its own index. The loop
        // stops at four: with a count of 6, indices 0 to 3 are added and the rest are not passed.
        ScriptEventValue values[kMaxArguments];
        ScriptMethodCall call(target, method);
        for (size_t i = 0; i < count && i < kMaxArguments; ++i)
        {
            const XRScriptEventArgument& argument = arguments[i];
            switch (argument.kind)
            {
            case XRScriptEventArgument::kBoundedPlane:
            {
                // The data pointer is untyped and the kind alone selects the cast, so whoever
                // fills the argument must keep the two in step.
                const BoundedPlane& plane = *static_cast<const BoundedPlane*>(argument.data);
                values[i].plane = ScriptXR::BoundedPlane{ToScript(plane.id), ToScript(plane.subsumingId), ToScript(plane.pose),
                                                         {plane.center[0], plane.center[1], plane.center[2]}, {plane.size[0], plane.size[1]},
                                                         ToScriptAlignment(plane.alignment)};
                call.AddStruct(&values[i].plane);
                break;
            }
            case XRScriptEventArgument::kReferencePoint:
            {
                const ReferencePoint& point = *static_cast<const ReferencePoint*>(argument.data);
                values[i].point = ScriptXR::ReferencePoint{ToScript(point.id), ScriptXR::TrackingState(point.trackingState), ToScript(point.pose)};
                call.AddStruct(&values[i].point);
                break;
            }
            case XRScriptEventArgument::kTrackingState:
                // A tracking state travels by value in the argument itself, so its data pointer is
                // not read and its slot in the array stays unused.
                call.AddEnum(argument.value);
                break;
            case XRScriptEventArgument::kPose:
                values[i].pose = ToScript(*static_cast<const XRPose*>(argument.data));
                call.AddStruct(&values[i].pose);
                break;
            }
        }
        if (call.IsCallable())
            InvokeCachedMethod(call, nullptr);
    }
};

// Declared ahead of the installer because statics within one source file are initialised in order
// of declaration; the mirror is therefore ready when its address is handed out.
ScriptXRMirror s_Mirror;

struct MirrorInstaller
{
    MirrorInstaller() { InstallXRScriptMirror(); }
} s_MirrorInstaller;
} // namespace

void InstallXRScriptMirror()
{
    // The mirror has static storage, so the stored pointer stays valid while the program runs, and
    // installing again merely sets the same pointer.
    SetXRScriptMirror(&s_Mirror);
}
