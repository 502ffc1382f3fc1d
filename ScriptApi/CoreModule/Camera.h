#pragma once
// The script class Camera: projection, clear and culling settings, the viewport, the
// conversions between world, viewport and screen points, rays through screen points, the
// main, current and all cameras, and the three handler fields the engine invokes around
// each camera's culling and rendering. Everything but the handlers and a few conversions
// forwards to the engine's camera calls; a destroyed camera raises NullReferenceException
// there.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class RenderTexture;
class Shader;

class Camera : public Behaviour
{
public:
    // Which eye a conversion is for; every conversion without one is for both (mono).
    enum class MonoOrStereoscopicEye : int32_t
    {
        Left = 0,
        Right = 1,
        Mono = 2,
    };
    // Multicast: invoking calls every handler in the order they were combined. Empty
    // stands for the null field.
    using CameraEventHandler = ScriptRuntime::Event<Ref<Camera>>;

    float nearClipPlane();
    void set_nearClipPlane(float value);
    float farClipPlane();
    void set_farClipPlane(float value);
    float fieldOfView();
    void set_fieldOfView(float value);
    void set_renderingPath(int32_t value);
    float orthographicSize();
    void set_orthographicSize(float value);
    bool orthographic();
    void set_orthographic(bool value);
    void set_transparencySortMode(int32_t value);
    float depth();
    void set_depth(float value);
    float aspect();
    void set_aspect(float value);
    int32_t cullingMask();
    void set_cullingMask(int32_t value);
    int32_t eventMask();
    int32_t clearFlags();
    void set_clearFlags(int32_t value);
    int32_t depthTextureMode();
    void set_depthTextureMode(int32_t value);
    int32_t pixelWidth();
    int32_t pixelHeight();
    Ref<RenderTexture> targetTexture();
    void set_targetTexture(RenderTexture* value);
    int32_t targetDisplay();
    void ResetProjectionMatrix();
    void RenderWithShader(Shader* shader, Ref<System::String> replacementTag);
    void CopyFrom(Camera* other);

    // Structure-valued properties: a value the engine does not write reads as zeros.
    Color backgroundColor();
    void set_backgroundColor(Color value);
    Rect rect();
    void set_rect(Rect value);
    Rect pixelRect();
    void set_pixelRect(Rect value);
    Matrix4x4 worldToCameraMatrix();
    Matrix4x4 projectionMatrix();
    void set_projectionMatrix(Matrix4x4 value);

    Vector3 WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye = MonoOrStereoscopicEye::Mono);
    Vector3 WorldToViewportPoint(Vector3 position, MonoOrStereoscopicEye eye = MonoOrStereoscopicEye::Mono);
    Vector3 ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye = MonoOrStereoscopicEye::Mono);
    Vector3 ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye = MonoOrStereoscopicEye::Mono);
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye);
    // The point's z is dropped.
    Ray ScreenPointToRay(Vector3 position, MonoOrStereoscopicEye eye = MonoOrStereoscopicEye::Mono);
    Ref<GameObject> RaycastTry(Ray ray, float distance, int32_t layerMask);
    Ref<GameObject> RaycastTry2D(Ray ray, float distance, int32_t layerMask);

    static Ref<Camera> main();
    static Ref<Camera> current();
    static int32_t allCamerasCount();
    // A new array of exactly allCamerasCount cameras, empty when there are none.
    static Ref<ScriptRuntime::Array<Ref<Camera>>> allCameras();
    // Fills the array from index 0 and returns how many were written; a null array raises
    // NullReferenceException, one shorter than the camera count ArgumentException, before
    // anything is written.
    static int32_t GetAllCameras(ScriptRuntime::Array<Ref<Camera>>* cameras);

    // The handler fields, which callers combine their handlers into themselves.
    static CameraEventHandler& preCullHandlers();
    static CameraEventHandler& preRenderHandlers();
    static CameraEventHandler& postRenderHandlers();
    // Called by the engine by name with the camera concerned.
    static void FireOnPreCull(Ref<Camera> camera);
    static void FireOnPreRender(Ref<Camera> camera);
    static void FireOnPostRender(Ref<Camera> camera);
};
} // namespace NuvroEngine
