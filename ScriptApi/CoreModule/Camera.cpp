/*
 * Forwards a script camera's settings, point conversions and ray tests to the engine through call
 * objects at file level. Numbers and flags cross by value, while vectors, colours, rectangles,
 * rays and matrices cross by address, the getters lending a zeroed local for the engine to fill.
 * Objects that come back are wrapped in a Ref of the expected class. The three handler fields are
 * kept on this side, in a record that belongs to one start of the script runtime, and the Fire
 * methods invoke whatever the current record holds. The registration at the end publishes a
 * selection of the methods by name.
 */
#include "ScriptApi/CoreModule/Camera.h"

#include <mutex>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/RenderTexture.h"

// The engine's rectangle is its float instance of a template.
template<typename T>
class RectT;
using CameraRect = RectT<float>;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::ScriptCall;
using CameraPointer = ScriptRuntime::Object*;
using CameraResult = ScriptRuntime::Object*;

// These objects are shared by all cameras; the camera concerned is passed as the first argument at
// each use.
ScriptCall<CameraCalls::get_nearClipPlane> s_CameraGetNear;
ScriptCall<CameraCalls::set_nearClipPlane> s_CameraSetNear;
ScriptCall<CameraCalls::get_farClipPlane> s_CameraGetFar;
ScriptCall<CameraCalls::set_farClipPlane> s_CameraSetFar;
ScriptCall<CameraCalls::get_fieldOfView> s_CameraGetFieldOfView;
ScriptCall<CameraCalls::set_fieldOfView> s_CameraSetFieldOfView;
ScriptCall<CameraCalls::set_renderingPath> s_CameraSetRenderingPath;
ScriptCall<CameraCalls::get_orthographicSize> s_CameraGetOrthographicSize;
ScriptCall<CameraCalls::set_orthographicSize> s_CameraSetOrthographicSize;
ScriptCall<CameraCalls::get_orthographic> s_CameraGetOrthographic;
ScriptCall<CameraCalls::set_orthographic> s_CameraSetOrthographic;
ScriptCall<CameraCalls::set_transparencySortMode> s_CameraSetTransparencySortMode;
ScriptCall<CameraCalls::get_depth> s_CameraGetDepth;
ScriptCall<CameraCalls::set_depth> s_CameraSetDepth;
ScriptCall<CameraCalls::get_aspect> s_CameraGetAspect;
ScriptCall<CameraCalls::set_aspect> s_CameraSetAspect;
ScriptCall<CameraCalls::get_cullingMask> s_CameraGetCullingMask;
ScriptCall<CameraCalls::set_cullingMask> s_CameraSetCullingMask;
ScriptCall<CameraCalls::get_eventMask> s_CameraGetEventMask;
ScriptCall<CameraCalls::get_clearFlags> s_CameraGetClearFlags;
ScriptCall<CameraCalls::set_clearFlags> s_CameraSetClearFlags;
ScriptCall<CameraCalls::get_depthTextureMode> s_CameraGetDepthTextureMode;
ScriptCall<CameraCalls::set_depthTextureMode> s_CameraSetDepthTextureMode;
ScriptCall<CameraCalls::get_pixelWidth> s_CameraGetPixelWidth;
ScriptCall<CameraCalls::get_pixelHeight> s_CameraGetPixelHeight;
ScriptCall<CameraCalls::get_targetTexture> s_CameraGetTargetTexture;
ScriptCall<CameraCalls::set_targetTexture> s_CameraSetTargetTexture;
ScriptCall<CameraCalls::get_targetDisplay> s_CameraGetTargetDisplay;
ScriptCall<CameraCalls::ResetProjectionMatrix> s_CameraResetProjectionMatrix;
ScriptCall<CameraCalls::RenderWithShader> s_CameraRenderWithShader;
ScriptCall<CameraCalls::CopyFrom> s_CameraCopyFrom;

// The calls from here to the projection setter carry a structure by address, which is why their
// wrappers need a local or a parameter to point at.
ScriptCall<CameraCalls::get_backgroundColor_Injected> s_CameraGetBackgroundColor;
ScriptCall<CameraCalls::set_backgroundColor_Injected> s_CameraSetBackgroundColor;
ScriptCall<CameraCalls::get_rect_Injected> s_CameraGetRect;
ScriptCall<CameraCalls::set_rect_Injected> s_CameraSetRect;
ScriptCall<CameraCalls::get_pixelRect_Injected> s_CameraGetPixelRect;
ScriptCall<CameraCalls::set_pixelRect_Injected> s_CameraSetPixelRect;
ScriptCall<CameraCalls::get_worldToCameraMatrix_Injected> s_CameraGetWorldToCamera;
ScriptCall<CameraCalls::get_projectionMatrix_Injected> s_CameraGetProjection;
ScriptCall<CameraCalls::set_projectionMatrix_Injected> s_CameraSetProjection;

using EyeConversion = void(CameraPointer, const Vector3f*, int32_t, Vector3f*);
// The first four share the EyeConversion signature, so ConvertCameraPoint can serve them all.
// ScreenToViewportPoint takes no eye and therefore has a wrapper of its own.
ScriptCall<CameraCalls::WorldToScreenPoint_Injected> s_CameraWorldToScreen;
ScriptCall<CameraCalls::WorldToViewportPoint_Injected> s_CameraWorldToViewport;
ScriptCall<CameraCalls::ViewportToWorldPoint_Injected> s_CameraViewportToWorld;
ScriptCall<CameraCalls::ScreenToWorldPoint_Injected> s_CameraScreenToWorld;
ScriptCall<CameraCalls::ScreenToViewportPoint_Injected> s_CameraScreenToViewport;
ScriptCall<CameraCalls::ScreenPointToRay_Injected> s_CameraScreenPointToRay;
ScriptCall<CameraCalls::RaycastTry_Injected> s_CameraRaycastTry;
ScriptCall<CameraCalls::RaycastTry2D_Injected> s_CameraRaycastTry2D;

// These four belong to no single camera and take no camera argument.
ScriptCall<CameraCalls::get_main> s_CameraGetMain;
ScriptCall<CameraCalls::get_current> s_CameraGetCurrent;
ScriptCall<CameraCalls::GetAllCamerasCount> s_CameraGetAllCamerasCount;
ScriptCall<CameraCalls::GetAllCamerasImpl> s_CameraGetAllCamerasImpl;

template<typename T>
Ref<T> AsCameraResult(CameraResult object)
{
    // The cast is not checked at run time, so T must be the class that the engine call really
    // returns. A null pointer stays null through it.
    return Ref<T>(static_cast<T*>(object));
}

// Runs any of the eye-dependent conversions. The position is a copy owned by this function, so its
// address holds for the length of the call, and the eye crosses as its number, for example Mono as
// 2.
Vector3 ConvertCameraPoint(InternalCall<EyeConversion>& call, Camera* camera, Vector3 position, Camera::MonoOrStereoscopicEye eye)
{
    // Starting from zeros means that a call which writes nothing yields (0, 0, 0) rather than
    // stray memory.
    Vector3 result{};
    call(camera, AsEngine<Vector3f>(&position), static_cast<int32_t>(eye), AsEngine<Vector3f>(&result));
    return result;
}

// The handler fields, one record per start of the script runtime: a stop frees every
// script object, so the record of an earlier start refers to freed handlers and is
// retired untouched (kept reachable, never released) rather than reset.
struct CameraHandlerStatics
{
    // The start this record belongs to. CameraStatics overwrites the zero before it publishes the
    // record.
    uint64_t generation = 0;
    Camera::CameraEventHandler preCull;
    Camera::CameraEventHandler preRender;
    Camera::CameraEventHandler postRender;
    // The record of the previous start, which links to the one before it in turn. Nothing here
    // follows the chain.
    CameraHandlerStatics* retired = nullptr;
};

// Guards the pointer below and the replacement of the record it points to, not the handlers
// inside.
std::mutex s_CameraStaticsLock;
CameraHandlerStatics* s_CameraStatics = nullptr;

// Returns the handler record of the current runtime start, making an empty one on the first use
// after each start. Callers should fetch it anew rather than keep the reference: after a restart a
// kept one would still name the retired record and its freed handlers.
CameraHandlerStatics& CameraStatics()
{
    // The lock spans both the test and the replacement, so two threads arriving together after a
    // restart get the same new record. It is released on return, so combining or invoking handlers
    // happens outside it.
    std::lock_guard<std::mutex> lock(s_CameraStaticsLock);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // If the record was made in generation 3 and the runtime is now in 4, the numbers differ and a
    // record stamped 4 takes its place. Later calls in generation 4 find a match and reuse it.
    if (s_CameraStatics == nullptr || s_CameraStatics->generation != generation)
    {
        CameraHandlerStatics* fresh = new CameraHandlerStatics();
        fresh->generation = generation;
        // The old record has to be linked before the pointer is overwritten, or it would no longer
        // be reachable.
        fresh->retired = s_CameraStatics;
        s_CameraStatics = fresh;
    }
    return *s_CameraStatics;
}
} // namespace

// None of these accessors keeps a copy of the value: each read and each write is an engine call,
// so a getter returns what the engine holds now, even if something else changed it since the last
// set.
float Camera::nearClipPlane() { return s_CameraGetNear(this); }
void Camera::set_nearClipPlane(float value) { s_CameraSetNear(this, value); }
float Camera::farClipPlane() { return s_CameraGetFar(this); }
void Camera::set_farClipPlane(float value) { s_CameraSetFar(this, value); }
float Camera::fieldOfView() { return s_CameraGetFieldOfView(this); }
void Camera::set_fieldOfView(float value) { s_CameraSetFieldOfView(this, value); }
void Camera::set_renderingPath(int32_t value) { s_CameraSetRenderingPath(this, value); }
float Camera::orthographicSize() { return s_CameraGetOrthographicSize(this); }
void Camera::set_orthographicSize(float value) { s_CameraSetOrthographicSize(this, value); }
bool Camera::orthographic() { return s_CameraGetOrthographic(this); }
void Camera::set_orthographic(bool value) { s_CameraSetOrthographic(this, value); }
void Camera::set_transparencySortMode(int32_t value) { s_CameraSetTransparencySortMode(this, value); }
float Camera::depth() { return s_CameraGetDepth(this); }
void Camera::set_depth(float value) { s_CameraSetDepth(this, value); }
float Camera::aspect() { return s_CameraGetAspect(this); }
void Camera::set_aspect(float value) { s_CameraSetAspect(this, value); }
int32_t Camera::cullingMask() { return s_CameraGetCullingMask(this); }
void Camera::set_cullingMask(int32_t value) { s_CameraSetCullingMask(this, value); }
int32_t Camera::eventMask() { return s_CameraGetEventMask(this); }
int32_t Camera::clearFlags() { return s_CameraGetClearFlags(this); }
void Camera::set_clearFlags(int32_t value) { s_CameraSetClearFlags(this, value); }
int32_t Camera::depthTextureMode() { return s_CameraGetDepthTextureMode(this); }
void Camera::set_depthTextureMode(int32_t value) { s_CameraSetDepthTextureMode(this, value); }
int32_t Camera::pixelWidth() { return s_CameraGetPixelWidth(this); }
int32_t Camera::pixelHeight() { return s_CameraGetPixelHeight(this); }
// The engine hands back a plain object pointer; the wrapper gives it the class RenderTexture.
Ref<RenderTexture> Camera::targetTexture() { return AsCameraResult<RenderTexture>(s_CameraGetTargetTexture(this)); }
void Camera::set_targetTexture(RenderTexture* value) { s_CameraSetTargetTexture(this, value); }
int32_t Camera::targetDisplay() { return s_CameraGetTargetDisplay(this); }
void Camera::ResetProjectionMatrix() { s_CameraResetProjectionMatrix(this); }
void Camera::RenderWithShader(Shader* shader, Ref<System::String> replacementTag) { s_CameraRenderWithShader(this, shader, replacementTag.Get()); }
void Camera::CopyFrom(Camera* other) { s_CameraCopyFrom(this, other); }

Color Camera::backgroundColor()
{
    Color color{};
    s_CameraGetBackgroundColor(this, AsEngine<ColorRGBAf>(&color));
    return color;
}
// The address is that of the parameter, which ends with this call, so the engine must take the
// value before it returns.
void Camera::set_backgroundColor(Color value) { s_CameraSetBackgroundColor(this, AsEngine<ColorRGBAf>(&value)); }
Rect Camera::rect()
{
    Rect rect{};
    s_CameraGetRect(this, AsEngine<CameraRect>(&rect));
    return rect;
}
void Camera::set_rect(Rect value) { s_CameraSetRect(this, AsEngine<CameraRect>(&value)); }
Rect Camera::pixelRect()
{
    Rect rect{};
    s_CameraGetPixelRect(this, AsEngine<CameraRect>(&rect));
    return rect;
}
void Camera::set_pixelRect(Rect value) { s_CameraSetPixelRect(this, AsEngine<CameraRect>(&value)); }
Matrix4x4 Camera::worldToCameraMatrix()
{
    // The engine writes straight into this local, so the alignment its matrix type expects has to
    // be requested here too. The return then copies the result out into an ordinary script value.
    alignas(16) Matrix4x4 matrix{};
    s_CameraGetWorldToCamera(this, AsEngine<Matrix4x4f>(&matrix));
    return matrix;
}
Matrix4x4 Camera::projectionMatrix()
{
    alignas(16) Matrix4x4 matrix{};
    s_CameraGetProjection(this, AsEngine<Matrix4x4f>(&matrix));
    return matrix;
}
// The engine's matrix is 16-byte aligned: the value crosses from an aligned copy.
void Camera::set_projectionMatrix(Matrix4x4 value)
{
    alignas(16) const Matrix4x4 aligned = value;
    s_CameraSetProjection(this, AsEngine<Matrix4x4f>(&aligned));
}

Vector3 Camera::WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye) { return ConvertCameraPoint(s_CameraWorldToScreen, this, position, eye); }
Vector3 Camera::WorldToViewportPoint(Vector3 position, MonoOrStereoscopicEye eye) { return ConvertCameraPoint(s_CameraWorldToViewport, this, position, eye); }
Vector3 Camera::ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye) { return ConvertCameraPoint(s_CameraViewportToWorld, this, position, eye); }
Vector3 Camera::ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye) { return ConvertCameraPoint(s_CameraScreenToWorld, this, position, eye); }

Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    // Same zeroed result as in ConvertCameraPoint, only without an eye to pass.
    Vector3 result{};
    s_CameraScreenToViewport(this, AsEngine<Vector3f>(&position), AsEngine<Vector3f>(&result));
    return result;
}

Ray Camera::ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye)
{
    Ray ray{};
    // The global ::Ray is the engine's type, while the local is the script's; AsEngine lets the
    // engine fill the script value in place.
    s_CameraScreenPointToRay(this, AsEngine<Vector2f>(&position), static_cast<int32_t>(eye), AsEngine<::Ray>(&ray));
    return ray;
}

Ray Camera::ScreenPointToRay(Vector3 position, MonoOrStereoscopicEye eye)
{
    // Building a Vector2 selects the other overload instead of calling this one again. A point
    // (320, 240, 5) goes on as (320, 240).
    return ScreenPointToRay(Vector2{position.x, position.y}, eye);
}

Ref<GameObject> Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
{
    // The result is wrapped as it comes, so a null from the engine reaches the caller as a Ref
    // holding null.
    return AsCameraResult<GameObject>(s_CameraRaycastTry(this, AsEngine<::Ray>(&ray), distance, layerMask));
}

Ref<GameObject> Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
{
    return AsCameraResult<GameObject>(s_CameraRaycastTry2D(this, AsEngine<::Ray>(&ray), distance, layerMask));
}

Ref<Camera> Camera::main() { return AsCameraResult<Camera>(s_CameraGetMain()); }
Ref<Camera> Camera::current() { return AsCameraResult<Camera>(s_CameraGetCurrent()); }
int32_t Camera::allCamerasCount() { return s_CameraGetAllCamerasCount(); }

Ref<ScriptRuntime::Array<Ref<Camera>>> Camera::allCameras()
{
    // The array must be sized before the engine fills it, which takes two calls: with 3 cameras
    // the first gives 3 and the second fills an array of that length. The count returned by the
    // fill is ignored here.
    Ref<ScriptRuntime::Array<Ref<Camera>>> cameras = ScriptRuntime::NewArray<Ref<Camera>>(allCamerasCount());
    s_CameraGetAllCamerasImpl(cameras.Get());
    return cameras;
}

int32_t Camera::GetAllCameras(ScriptRuntime::Array<Ref<Camera>>* cameras)
{
    // This has to come first and leave the method, since the next test reads the array's length.
    if (cameras == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Only a shorter array is refused: with 2 cameras a length of 1 raises, while 2 or 5 passes.
    // For a longer one the caller must go by the returned count, not by the array's length.
    if (cameras->Length() < allCamerasCount())
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Passing in an array that is smaller than allCamerasCount is not allowed.");
    return s_CameraGetAllCamerasImpl(cameras);
}

// Returning a reference lets callers change the field itself. Each access looks the record up
// again, so after a restart the handlers start out empty.
Camera::CameraEventHandler& Camera::preCullHandlers() { return CameraStatics().preCull; }
Camera::CameraEventHandler& Camera::preRenderHandlers() { return CameraStatics().preRender; }
Camera::CameraEventHandler& Camera::postRenderHandlers() { return CameraStatics().postRender; }

// Going through the accessor at each event means that handlers combined in an earlier runtime
// start are not invoked.
void Camera::FireOnPreCull(Ref<Camera> camera) { preCullHandlers().Invoke(camera); }
void Camera::FireOnPreRender(Ref<Camera> camera) { preRenderHandlers().Invoke(camera); }
void Camera::FireOnPostRender(Ref<Camera> camera) { postRenderHandlers().Invoke(camera); }
} // namespace NuvroEngine

using NuvroEngine::Camera;

// The slash names a type nested in Camera. The body is empty because an enum has no member fields
// to register.
NUVRO_SCRIPT_STRUCT(Camera::MonoOrStereoscopicEye, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Camera/MonoOrStereoscopicEye") {}
NUVRO_SCRIPT_CLASS(Camera, NuvroEngine::Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Camera")
{
    // Properties are registered under their accessor names, so the getter's string has a get_
    // prefix that the C++ method lacks.
    c.Method("get_fieldOfView", &Camera::fieldOfView);
    c.Method("set_fieldOfView", &Camera::set_fieldOfView);
    c.Method("get_main", &Camera::main);
    c.Method("get_current", &Camera::current);
    c.Method("get_allCamerasCount", &Camera::allCamerasCount);
    c.Method("get_allCameras", &Camera::allCameras);
    c.Method("GetAllCameras", &Camera::GetAllCameras);
    // The engine looks these three up by name, so the strings must stay as they are even if the
    // C++ methods are renamed.
    c.Method("FireOnPreCull", &Camera::FireOnPreCull);
    c.Method("FireOnPreRender", &Camera::FireOnPreRender);
    c.Method("FireOnPostRender", &Camera::FireOnPostRender);
}
