#include "Runtime/Camera/Bindings/CameraBindings.h"

#include "Runtime/Camera/Bindings/ImmediateDrawBindings.h"
#include "Runtime/Camera/Bindings/LegacyGUIBindings.h"
#include "Runtime/Camera/Bindings/ScriptableRuntimeReflectionSystem.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "ScriptApi/Calls/CoreModule/BoundsCalls.h"
#include "ScriptApi/Calls/CoreModule/BuiltinRuntimeReflectionSystemCalls.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/CullingGroupCalls.h"
#include "ScriptApi/Calls/CoreModule/GeometryUtilityCalls.h"
#include "ScriptApi/Calls/CoreModule/ScriptableRuntimeReflectionSystemSettingsCalls.h"

namespace
{
Camera& CameraOf(ScriptingObjectPtr self)
{
    Object* native = static_cast<Object*>(Scripting::GetCachedPtr(self));
    if (native == nullptr)
        Scripting::RaiseNullReference();
    return *static_cast<Camera*>(native);
}

// Plain reads and writes: one template instance per property.
template<auto Getter>
auto Get(ScriptingObjectPtr self)
{
    return (CameraOf(self).*Getter)();
}
template<typename Value, auto Setter>
void Set(ScriptingObjectPtr self, Value value)
{
    (CameraOf(self).*Setter)(value);
}
template<typename Value, auto Getter>
void GetInjected(ScriptingObjectPtr self, Value* result)
{
    *result = (CameraOf(self).*Getter)();
}
template<typename Value, auto Setter>
void SetInjected(ScriptingObjectPtr self, const Value* value)
{
    (CameraOf(self).*Setter)(*value);
}
// The script passes the eye as its enum value: 0 left, 1 right, 2 mono.
template<auto Conversion>
void ConvertForEye(ScriptingObjectPtr self, const Vector3f* position, int32_t eye, Vector3f* result)
{
    *result = (CameraOf(self).*Conversion)(*position, eye);
}
void Camera_ScreenToViewportPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
{
    *result = CameraOf(self).ScreenToViewportPoint(*position);
}

int32_t Camera_get_cullingMask(ScriptingObjectPtr self) { return int32_t(CameraOf(self).GetCullingMask()); }
void Camera_set_cullingMask(ScriptingObjectPtr self, int32_t mask) { CameraOf(self).SetCullingMask(uint32_t(mask)); }
int32_t Camera_get_eventMask(ScriptingObjectPtr self) { return int32_t(CameraOf(self).GetEventMask()); }
int32_t Camera_get_clearFlags(ScriptingObjectPtr self) { return int32_t(CameraOf(self).GetClearFlags()); }
void Camera_set_clearFlags(ScriptingObjectPtr self, int32_t flags) { CameraOf(self).SetClearFlags(uint32_t(flags)); }
int32_t Camera_get_targetDisplay(ScriptingObjectPtr self) { return CameraOf(self).GetTargetDisplay(); }

void Camera_ResetProjectionMatrix(ScriptingObjectPtr self) { CameraOf(self).ResetProjectionMatrix(); }

void Camera_ScreenPointToRay_Injected(ScriptingObjectPtr self, const Vector2f* position, int32_t eye, Ray* result)
{
    *result = CameraOf(self).ScreenPointToRay(*position, eye);
}

// The script's layer mask is not consulted: the camera's own masks decide.
ScriptingObjectPtr Camera_RaycastTry_Injected(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
{
    return Scripting::GetScriptingWrapper(CameraOf(self).RaycastTry(*ray, distance));
}

ScriptingObjectPtr Camera_RaycastTry2D_Injected(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
{
    return Scripting::GetScriptingWrapper(CameraOf(self).RaycastTry2D(*ray, distance));
}

// A standalone render with the replacement shader (none for a null or destroyed one)
// and the tag named by the text.
void Camera_RenderWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader, ScriptingStringPtr replacementTag)
{
    Camera& camera = CameraOf(self);
    Object* native = shader != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(shader)) : nullptr;
    // The shader class lives in a module above this one: found by its name.
    const TypeRecord* shaderType = FindTypeByName("Shader");
    Shader* replacement = native != nullptr && shaderType != nullptr && native->IsDerivedFrom(shaderType) ? reinterpret_cast<Shader*>(native) : nullptr;
    const core::string tag = ScriptStrings::ToCoreString(replacementTag);
    camera.RenderWithShader(replacement, ShaderTag::GetTagID(tag.c_str()).id);
}

// A null or destroyed source is the camera's own logged error, never an exception.
void Camera_CopyFrom(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Camera& camera = CameraOf(self);
    Object* native = other != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(other)) : nullptr;
    camera.CopyFrom(native != nullptr && native->Is<Camera>() ? static_cast<Camera*>(native) : nullptr);
}

ScriptingObjectPtr Camera_get_main()
{
    return Scripting::GetScriptingWrapper(FindMainCamera());
}

ScriptingObjectPtr Camera_get_current()
{
    RenderManager* manager = GetRenderManager();
    return manager != nullptr ? Scripting::GetScriptingWrapper(manager->GetCurrentCamera()) : nullptr;
}

int32_t Camera_GetAllCamerasCount()
{
    RenderManager* manager = GetRenderManager();
    return manager != nullptr ? manager->GetAllCamerasCount() : 0;
}

// Fills the script array from index 0, on-screen cameras first, and returns how many were
// written. The script side sizes the array to the count; a shorter array gets what fits
// rather than writes past its end.
int32_t Camera_GetAllCamerasImpl(ScriptingArrayPtr cameras)
{
    if (cameras == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("cam"));
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return 0;
    std::vector<Camera*> all(size_t(manager->GetAllCamerasCount()));
    const int found = all.empty() ? 0 : manager->GetAllCameras(all.data());
    const int written = std::min(found, int(Scripting::GetArrayLength(cameras)));
    for (int i = 0; i < written; ++i)
        Scripting::SetArrayElementPointer(cameras, i, Scripting::GetScriptingWrapper(all[size_t(i)]));
    return written;
}

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return Scripting::GetScriptingWrapper(CameraOf(self).GetTargetTexture());
}

// A null or destroyed argument clears the target.
void Camera_set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    Camera& camera = CameraOf(self);
    Object* native = static_cast<Object*>(Scripting::GetCachedPtr(texture));
    camera.SetTargetTexture(native != nullptr && native->Is<Texture>() ? static_cast<Texture*>(native) : nullptr);
}

bool Bounds_Contains_Injected(const AABB* bounds, const Vector3f* point)
{
    return IsInside(*bounds, *point);
}

bool Bounds_IntersectRayAABB_Injected(const Ray* ray, const AABB* bounds, float* distance)
{
    return IntersectRayAABB(*ray, *bounds, *distance);
}

// The planes come as a script array of Plane values, none for a null array (every box
// passes no planes); TestPlanesAABB refuses more than it can test with its own error.
bool GeometryUtility_TestPlanesAABB_Injected(ScriptingArrayPtr planes, const AABB* bounds)
{
    if (planes == nullptr)
        return TestPlanesAABB(nullptr, 0, *bounds);
    const ScriptRuntime::ArrayObject* array = static_cast<const ScriptRuntime::ArrayObject*>(planes);
    return TestPlanesAABB(static_cast<const Plane*>(array->Data()), array->Length(), *bounds);
}

// The six frustum planes of the matrix into a script array of exactly six planes; any
// other array is refused before anything is written.
void GeometryUtility_Internal_ExtractPlanes_Injected(ScriptingArrayPtr planes, const Matrix4x4f* matrix)
{
    if (planes == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("planes"));
    ScriptRuntime::ArrayObject* array = static_cast<ScriptRuntime::ArrayObject*>(planes);
    if (array->Length() != 6)
        Scripting::RaiseArgumentException("Planes array must be of length 6.");
    Plane extracted[6];
    ExtractProjectionPlanes(*matrix, extracted);
    std::copy(extracted, extracted + 6, static_cast<Plane*>(array->Data()));
}

// Scripts replaced the reflection system: the engine fetches the script instance again.
void ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance()
{
    ScriptableRuntimeReflectionSystem::MarkInstanceDirty();
}

// Without a probe manager there is nothing to refresh.
bool BuiltinRuntimeReflectionSystem_BuiltinUpdate()
{
    ReflectionProbes* probes = GetReflectionProbes();
    return probes != nullptr && probes->BuiltinUpdate();
}

// A script culling group keeps its native group where an engine wrapper keeps its
// object; a handle whose group is gone (disposed, finalised) is refused by name.
CullingGroup& CullingGroupOf(ScriptingObjectPtr self)
{
    CullingGroup* group = self != nullptr ? static_cast<CullingGroup*>(Scripting::GetCachedPtr(self)) : nullptr;
    if (group == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    return *group;
}

void ReleaseCullingGroup(void* group)
{
    delete static_cast<CullingGroup*>(group);
}

void CullingGroup_DisposeInternal(ScriptingObjectPtr self)
{
    CullingGroup& group = CullingGroupOf(self);
    Scripting::SetCachedPtr(self, nullptr);
    ReleaseCullingGroup(&group);
}

// The handle died still holding its group. A group belongs to the main thread (the
// registry, the cameras' updates): when the handle dies on another thread, the group
// is only queued and the main thread releases it at its next frame.
void CullingGroup_FinalizerFailure(ScriptingObjectPtr self)
{
    CullingGroup& group = CullingGroupOf(self);
    DebugStringToFile("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash.", "", 70,
                      kLogModeError);
    Scripting::SetCachedPtr(self, nullptr);
    if (CurrentThreadIsMainThread())
        ReleaseCullingGroup(&group);
    else if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJob(&ReleaseCullingGroup, &group);
    else
        ErrorString("A culling group was finalised off the main thread without a main-thread job queue; it is not released");
}
} // namespace

// The static script method "SendEvents" hears each batch of a group's events, also an
// empty one; the events live only for the call. A batch never holds more events than
// the group has spheres: one larger than the group's state buffer is refused unsent.
void SendCullingGroupEventsToScript(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    const size_t capacity = group.GetStates().size();
    if (count < 0 || static_cast<size_t>(count) > capacity || (count > 0 && events == nullptr))
    {
        ErrorString("A culling group's event batch does not fit its sphere states; it is not sent");
        return;
    }
    // A handle that is being finalised no longer answers; its group waits for release.
    ScriptingObjectPtr script = group.GetScriptObject();
    if (script == nullptr)
        return;
    ScriptingMethodPtr method = Scripting::FindMethod("NuvroEngine.CoreModule.dll", "NuvroEngine", "CullingGroup", "SendEvents");
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    call.AddObject(script);
    call.AddIntPtr(reinterpret_cast<intptr_t>(events));
    call.AddInt(count);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0, nullptr, true);
}

namespace
{
// The script side's camera events (Camera.onPreCull, onPreRender and onPostRender) hear
// every camera as it culls and renders: the static script method of the event gets the
// camera's script object. A camera without one has no script listener to tell.
void SendCameraEventToScript(Camera& camera, const char* methodName)
{
    ScriptingObjectPtr script = Scripting::GetScriptingWrapper(&camera);
    if (script == nullptr)
        return;
    ScriptingMethodPtr method = Scripting::FindMethod("NuvroEngine.CoreModule.dll", "NuvroEngine", "Camera", methodName);
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    call.AddObject(script);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0, nullptr, true);
}

void SendPreCullToScript(Camera& camera) { SendCameraEventToScript(camera, "FireOnPreCull"); }
void SendPreRenderToScript(Camera& camera) { SendCameraEventToScript(camera, "FireOnPreRender"); }
void SendPostRenderToScript(Camera& camera) { SendCameraEventToScript(camera, "FireOnPostRender"); }
} // namespace

void RegisterCameraInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GeometryUtilityCalls, NUVRO_GEOMETRY_UTILITY_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(CullingGroupCalls, NUVRO_CULLING_GROUP_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(CameraCalls, NUVRO_CAMERA_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(BuiltinRuntimeReflectionSystemCalls, NUVRO_BUILTIN_RUNTIME_REFLECTION_SYSTEM_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(BoundsCalls, NUVRO_BOUNDS_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ScriptableRuntimeReflectionSystemSettingsCalls, NUVRO_SCRIPTABLE_RUNTIME_REFLECTION_SYSTEM_SETTINGS_CALLS);
    RegisterImmediateDrawInternalCalls();
    RegisterLegacyGUIInternalCalls();
    SetCullingGroupSendEvents(&SendCullingGroupEventsToScript);
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.scriptPreCull = &SendPreCullToScript;
    hooks.scriptPreRender = &SendPreRenderToScript;
    hooks.scriptPostRender = &SendPostRenderToScript;
}

void AddCameraBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterCameraInternalCalls);
    ScriptableRuntimeReflectionSystem::RegisterCallbacks();
}
