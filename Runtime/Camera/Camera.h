#pragma once
// Camera: the component that turns a scene into pixels. Its transform gives the eye;
// its fields give the projection (implicit perspective or orthographic, an explicit
// matrix, or a physical camera from sensor, focal length, lens shift and gate fit),
// the normalized viewport, what to clear, the layers drawn, the target and the order
// among cameras. Matrices are recomputed lazily when read after a change.
//
// Conventions: column-major matrices, OpenGL clip space, view space looking down -z,
// vertical field of view in degrees.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/TextureProperty.h"

class Texture;
class RenderTexture;
class Material;
class CullResults;
class GfxDevice;
class RenderLoop;
class Shader;
class ShadowMapCache;
struct CullingParameters;
struct ShaderPassContext;
struct SharedCameraRenderData;

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

enum DepthTextureMode : int32_t
{
    kDepthTextureDepth = 1,
    kDepthTextureDepthNormals = 2,
    kDepthTextureMotionVectors = 4,
};

enum CameraProjectionMode : int32_t
{
    kProjectionExplicit = 0,
    kProjectionImplicit = 1,
    kProjectionPhysical = 2,
};

enum GateFitMode : int32_t
{
    kGateFitNone = 0,
    kGateFitVertical = 1,
    kGateFitHorizontal = 2,
    kGateFitFill = 3,
    kGateFitOverscan = 4,
};

// Render flags of Camera::Render and the routines it calls.
enum CameraRenderFlags : uint32_t
{
    kRenderFlagStandalone = 1,         // render even when the camera is disabled
    kRenderFlagSinglePassDoubleWide = 2,
    kRenderFlagSetupTarget = 4,        // SetupRender binds the target and sets the viewport
    kRenderFlagNoStateSave = 0x10,     // a standalone render does not save and restore the device state
    kRenderFlagReplacement = 0x40,     // no OnPreRender/OnPostRender, no GUI layer
    kRenderFlagSinglePassInstancing = 0x100,
    kRenderFlagSinglePassMultiview = 0x200,
};

// Cull request flags.
enum CameraCullFlags : uint32_t
{
    kCullFlagEvenWhenDisabled = 1,
    kCullFlagOcclusion = 2,
    kCullFlagShadowCasters = 4,
    kCullFlagReflectionProbes = 8,
    kCullFlagStereo = 16,
};

enum RenderingPath : int32_t
{
    kRenderPathUseGraphicsSettings = -1,
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathLegacyDeferred = 2,
    kRenderPathDeferred = 3,
};

// The device state a camera renders with, taken now.
struct CameraRenderState
{
    Matrix4x4f view;
    Matrix4x4f projection;
    Vector3f position;
    float stereoSeparation;
};

// A native callback run at a camera event: kind 0 at event 16, 1 at event 10, 2 at 17.
typedef void (*CameraRenderCallback)(class Camera& camera, void* userData);
struct CameraRenderCallbackEntry
{
    CameraRenderCallback function;
    void* userData;
    int kind;
    bool operator==(const CameraRenderCallbackEntry& other) const = default;
};

inline constexpr int kCameraEventCount = 25;

// Where a camera draws when it has no target texture. Tests and the player's screen
// set it; the default is an empty screen.
using CameraScreenSizeFunction = Vector2f (*)();
void SetCameraScreenSizeFunction(CameraScreenSizeFunction function);

class Camera : public Behaviour
{
public:
    Camera(MemLabelId label, int creationMode);
    ~Camera() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    // ---- Properties ----
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float value);
    void SetFar(float value);
    float GetFov() const { return m_FieldOfView; }
    // Clamped to [1e-5, 179]; a physical camera follows with its focal length.
    void SetFov(float fov);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    // Aspect from the pixel rectangle (1 when it has no height).
    void ResetAspect();
    bool GetImplicitAspect() const { return m_ImplicitAspect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetPixelRect(const Rectf& rect);

    bool IsPhysicalCamera() const { return m_ProjectionMatrixMode == kProjectionPhysical; }
    void SetPhysicalMode(bool physical);
    float GetFocalLength() const { return m_FocalLength; }
    void SetFocalLength(float focalLength);
    const Vector2f& GetSensorSize() const { return m_SensorSize; }
    void SetSensorSize(const Vector2f& size) { m_SensorSize = size; MarkProjectionsDirty(); }
    const Vector2f& GetLensShift() const { return m_LensShift; }
    void SetLensShift(const Vector2f& shift) { m_LensShift = shift; MarkProjectionsDirty(); }
    int GetGateFitMode() const { return m_GateFitMode; }
    void SetGateFitMode(int mode) { m_GateFitMode = mode; MarkProjectionsDirty(); }
    int GetProjectionMatrixMode() const { return m_ProjectionMatrixMode; }
    float GetPhysicalFieldOfView() const { return m_PhysicalFieldOfView; }
    const Vector2f& GetPhysicalLensShift() const { return m_PhysicalLensShift; }

    float GetDepth() const { return m_Depth; }
    // Re-sorts an active camera among the others.
    void SetDepth(float depth);
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    // Motion vectors need the depth texture: asking for them alone adds it, with a warning.
    void SetDepthTextureMode(int mode);
    int GetTargetEye() const { return m_TargetEye; }
    // Stores the eyes; a registered VR device takes the camera (non-zero) or drops it (zero).
    void SetTargetEye(int eye);
    // Stereo geometry (eye 0 left, 1 right): while the device supplies them, the eye
    // matrices are copied in from it on every read.
    bool GetStereoEnabled() const;
    const Matrix4x4f& GetStereoViewMatrix(int eye);
    const Matrix4x4f& GetStereoProjectionMatrix(int eye);
    const Matrix4x4f& GetStereoWorldToClipMatrix(int eye);
    float GetStereoSeparation() const;
    // Non-zero while the stereo eyes' view matrices are set by hand rather than by the
    // device; a tracked camera then keeps its own pose.
    int GetStereoViewMatrixMode() const { return m_StereoViewMatrixMode; }
    void SetStereoSeparation(float separation) { m_StereoSeparation = separation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float convergence) { m_StereoConvergence = convergence; }
    void SetStereoIntoTargetTexture(bool allowed) { m_StereoIntoTargetTexture = allowed; }
    // The serialized display index is kept, but every camera draws on display 0.
    int GetTargetDisplay() const { return 0; }
    int GetCameraType() const { return m_CameraType; }
    void SetCameraType(int type) { m_CameraType = type; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    void SetAllowMSAA(bool allow) { m_AllowMSAA = allow; }
    bool GetForceIntoRenderTexture() const { return m_ForceIntoRT; }
    void SetForceIntoRenderTexture(bool force) { m_ForceIntoRT = force; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    // 0 default (by distance unless the GPU removes hidden surfaces), 1 by distance, 2 none.
    void SetOpaqueSortMode(int mode) { m_OpaqueSortMode = mode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode)
    {
        m_TransparencySortMode = mode;
        m_TransparencySortFromSettings = false;
    }

    // ---- Target ----
    PPtr<Texture> GetTargetTexturePPtr() const { return m_TargetTexture; }
    Texture* GetTargetTexture() const;
    // Off-screen cameras (with a target) render before on-screen ones.
    void SetTargetTexture(Texture* texture);
    // Every camera that targets the texture goes back to the screen; enabled ones
    // report it.
    static void OnRenderTextureDestroyed(Texture* texture);
    // A render surface going away: every camera targeting the texture, or holding the
    // surface among its target buffers, drops its target buffers; an enabled camera that
    // held it through SetTargetBuffers without a target texture warns.
    static void OnRenderSurfaceDestroyed(const RenderSurfaceBase& surface, const Texture* texture);
    bool GetAllowDynamicResolution() const { return m_AllowDynamicResolution; }
    void SetAllowDynamicResolution(bool allow) { m_AllowDynamicResolution = allow; }

    // ---- Matrices ----
    const Matrix4x4f& GetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    const Matrix4x4f& GetProjectionMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix();
    const Matrix4x4f& GetSkyboxProjectionMatrix(float nearPlane);
    bool IsSkyboxProjectionImplicit() const { return m_ImplicitSkyboxProjectionMatrix; }
    // A projection for the given values without touching the camera.
    Matrix4x4f CalculateProjectionMatrix(float nearPlane, float farPlane, float fieldOfView, float aspect) const;
    float GetProjectionNear();
    float GetProjectionFar();

    // ---- Viewport and conversions ----
    // The size rendered into: the target texture, else an explicit colour buffer other
    // than the back buffer, else a stereo device's eye textures, else an explicit back
    // buffer, else the screen.
    Rectf GetRenderTargetSize() const;
    Rectf GetPixelRect() const;
    RectT<int> GetScreenViewportRectInt() const;
    int GetPixelWidth() const;
    int GetPixelHeight() const;
    Vector3f GetPosition();
    // The conversions work for the mono view or for one eye (0 left, 1 right; values
    // above 1 mean mono), which uses that eye's view and world-to-clip matrices.
    Vector3f WorldToScreenPoint(const Vector3f& point, int eye = kStereoscopicEyeMono);
    Vector3f WorldToViewportPoint(const Vector3f& point, int eye = kStereoscopicEyeMono);
    // Logs and answers zero when the point cannot be unprojected.
    Vector3f ScreenToWorldPoint(const Vector3f& point, int eye = kStereoscopicEyeMono);
    Vector3f ViewportToWorldPoint(const Vector3f& point, int eye = kStereoscopicEyeMono);
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point, int eye = kStereoscopicEyeMono);
    // The game object the camera's event raycast hits first along the ray within the
    // distance, against the culling and event masks (Ignore Raycast left out), in the 3D
    // or 2D physics of the camera's game object; null without a hit, without the physics
    // module, for a distance below float epsilon or a direction shorter than 1e-5.
    GameObject* RaycastTry(const Ray& ray, float distance) const;
    GameObject* RaycastTry2D(const Ray& ray, float distance) const;

    // Camera-space point of a viewport point (x, y in [0, 1], z the distance).
    Vector3f ViewportToCameraPoint(const Vector3f& point, int eye = kStereoscopicEyeMono);
    // Four camera-space points at the distance, in the order (x, y), (x, y + h),
    // (x + w, y + h), (x + w, y) of the viewport rectangle.
    void CalculateFrustumCorners(const Rectf& viewport, float distance, Vector3f corners[4], int eye = kStereoscopicEyeMono);
    // Width and height of the view at the distance.
    Vector2f GetFrustumSize(float distance);
    float GetFarPlaneWidth();
    Vector3f GetPhysicalLensShiftOffset() const;

    // Takes the source's transform, layer and every camera setting; the render loop,
    // callbacks and registration stay this camera's own.
    void CopyFrom(Camera* source);
    void SaveMatrixState();
    void RestoreMatrixState();

    // Every live camera, in no particular order.
    static const std::vector<Camera*>& GetAllCameras();

    // ---- Motion-vector matrices ----
    void SetNonJitteredViewProjection(const Matrix4x4f& matrix) { m_CurrentViewProjection = matrix; }
    void UpdatePreviousViewProjection() { m_PreviousViewProjection = m_CurrentViewProjection; }
    const Matrix4x4f& GetPreviousViewProjection() const { return m_PreviousViewProjection; }
    const Matrix4x4f& GetCurrentViewProjection() const { return m_CurrentViewProjection; }

    // ---- Culling and rendering ----
    // The function a render hands the culled camera to; the render loops install the
    // default one.
    class PerformRenderFunction
    {
    public:
        virtual void operator()(Camera& camera, int renderingPath, CullResults& results) = 0;
        virtual ~PerformRenderFunction() = default;
    };
    static PerformRenderFunction* GetDefaultPerformRenderFunction();
    static void SetDefaultPerformRenderFunction(PerformRenderFunction* function);
    typedef void (*PostRenderCallback)(Camera& camera);

    bool IsValidToRender() const;
    int CalculateRenderingPath();
    // The per-frame cull of the render manager: flags | 12, | 14 with occlusion culling.
    void Cull(CullResults& results, uint32_t flags = 0);
    void StandaloneCull(Shader* replacementShader, int32_t replacementTag, CullResults& results);
    void CalculateCullingParameters(CullingParameters& parameters);
    void Render(CullResults& results, ShaderPassContext& passContext, const CameraRenderState* renderState, uint32_t flags,
                PerformRenderFunction* performRender, PostRenderCallback postRender = nullptr);
    // Culls and renders now, outside the render manager's walk.
    void RenderStandalone(uint32_t flags = 0, Shader* replacementShader = nullptr, int32_t replacementTag = 0);
    void RenderWithShader(Shader* shader, int32_t replacementTag) { RenderStandalone(kRenderFlagSetupTarget, shader, replacementTag); }
    // Hands this camera alone to the scripted render pipeline, with the callback for the
    // pipeline's render context; the legacy GUI layer and event 20 follow.
    void RenderWithScriptableRenderPipeline(ShaderPassContext& passContext, uint32_t flags, void (*callback)(void* userData), void* userData);
    void UpdateVelocity();
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void ReleaseTemporaryRenderTextures();
    bool IsCulling() const { return m_IsCulling; }
    bool IsRendering() const { return m_IsRendering; }
    bool IsRenderingStandalone() const { return m_IsRenderingStandalone; }

    // The shader that replaces every material's shader, with the tag that picks its
    // subshaders; null when it no longer exists.
    void SetReplacementShader(Shader* shader, int32_t tag);
    Shader* GetReplacementShader() const;
    int32_t GetReplacementTag() const { return m_ReplacementTag; }

    // Per-layer cull distances (0: the far plane), planar or spherical.
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    void SetOcclusionCulling(bool enabled) { m_OcclusionCulling = enabled; }

    // ---- Render set-up ----
    CameraRenderState ExtractRenderState();
    void SetupRender(ShaderPassContext& passContext, const CameraRenderState& state, uint32_t flags);
    void SetupRenderTargetAndViewport();
    // Binds the target; true when colour buffer 0 is the back buffer.
    bool SetupRenderTarget();
    Rectf GetRenderRect() const;
    void SetCameraShaderProps(ShaderPassContext& passContext, const CameraRenderState& state);
    void Clear(bool colorOnly = false);
    // kind: the clear flags (1 with a skybox clears only depth and stencil).
    void ClearTarget(uint32_t kind, const ColorRGBAf& color, bool skyboxPresent, bool colorOnly, const Rectf& rect);
    void RenderSkybox();
    void SaveRenderState();
    void RestoreRenderState();
    void MakeCurrentAndSetupRender(ShaderPassContext& passContext);
    // The sky material in use: the camera's enabled Skybox component's, else the scene's.
    Material* GetSkyboxMaterial() const;

    void AddRenderCallback(CameraRenderCallback function, void* userData, int kind);
    void RemoveRenderCallback(CameraRenderCallback function, void* userData, int kind);
    void InvokeRenderEvent(int event, ShaderPassContext& passContext);

    // Explicit colour and depth buffers (from script); a missing colour buffer means the
    // back buffer.
    void SetTargetBuffers(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    RenderSurfaceHandle GetTargetColorBuffer() const { return m_TargetColorBuffer; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    Texture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    // The built-in render texture of a type, as command buffers name them: 2 the current
    // target, 3 and 4 the depth and depth-normals textures (null while none is rendered),
    // any other type the current camera stack's texture of that type, or null without one.
    Texture* GetCameraRenderTexture(int type) const;

    // Renders the faces of the mask (bit f: face f) into a readable RGB24, RGBA32, ARGB32,
    // RGBAHalf or RGBAFloat cubemap or a cube render texture, supersampled s times; stereo
    // eye 0 or 1 renders that eye of an omni-directional capture, 2 neither. False with an
    // error for a texture it cannot render into.
    bool RenderToCubemap(Texture* texture, int faceMask, void (*renderCallback)(void* userData) = nullptr, void* userData = nullptr, int supersampling = 1,
                         int stereoEye = 2);

    // ---- Depth textures ----
    // Decides which of the depth and depth-normals textures this render needs (the depth
    // mode, the deferred paths, screen-space shadows) and renders them into temporaries
    // published as "_CameraDepthTexture" and "_CameraDepthNormalsTexture".
    void RenderDepthTextures(CullResults& results, SharedCameraRenderData& shared, uint32_t flags);
    void RenderDepthTexture(CullResults& results, SharedCameraRenderData& shared);
    void RenderDepthNormalsTexture(SharedCameraRenderData& shared);
    // The world-position texture of an omni-directional stereo capture
    // ("_CameraODSWorldTexture"), drawn with "Hidden/Internal-ODSWorldTexture" ("Diffuse"
    // with an error when that shader is missing).
    void RenderODSWorldTexture(SharedCameraRenderData& shared);
    RenderTexture* GetODSWorldTexture() const { return m_ODSWorldTexture; }
    void ReleaseODSWorldTexture();
    // Hands both textures back to the pool.
    void ReleaseDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // Whether the camera's target is scaled by dynamic resolution: the target texture's
    // flag, else the explicit colour (or depth) buffer's, else for the screen the camera's
    // setting where the device scales.
    bool GetUsesDynamicResolution() const;
    // The colour format of a camera target: the tier's HDR format when HDR is asked for
    // (not on OpenGL ES 2 for the path flag 1), ARGB2101010 when the wide-colour flag's
    // bit 0 is clear and the device renders it, else the VR device's eye format or the
    // default format.
    static RenderTextureFormat GetTargetTextureFormat(bool hdrRequested, int pathFlag, uint32_t wideColorFlag);
    // The motion vector texture of this render, a render-pool temporary the camera hands
    // back (with the one it replaces) at the end of the render.
    void SetMotionVectorTexture(RenderTexture* texture);
    RenderTexture* GetMotionVectorTexture() const { return m_MotionVectorTexture; }
    // The target buffers were given by script (SetTargetBuffers).
    bool GetTargetBuffersFromScript() const { return m_TargetBuffersFromScript; }
    void SetCurrentTargetTexture(Texture* texture) { m_CurrentTargetTexture = texture; }
    bool GetHDRActive() const { return m_HDRActive; }

    // Image effects of behaviours on the camera's game object. Kind 0 runs after the
    // opaque geometry; the others at the end, kind 2 after scaling.
    struct ImageFilter
    {
        Behaviour* behaviour;
        void (*callback)(Behaviour& behaviour, RenderTexture* source, RenderTexture* destination);
        bool transformsToLDR;
        int32_t kind;
    };
    // Drops an entry of the same behaviour and callback, then files the filter: kind 0 in
    // the opaque list, the others in the second, each list sorted by kind and then by the
    // behaviour's component index, after entries with equal keys.
    void AddImageFilter(const ImageFilter& filter);
    // Drops every entry of the same behaviour and callback from both lists.
    void RemoveImageFilter(const ImageFilter& filter);
    const std::vector<ImageFilter>& GetOpaqueImageFilters() const { return m_OpaqueImageFilters; }
    const std::vector<ImageFilter>& GetImageFilters() const { return m_ImageFilters; }

    // Made by the render loop module on first use; null without one.
    RenderLoop* GetRenderLoop();
    ShadowMapCache& GetShadowMapCache();
    bool GetUseJitteredProjectionForTransparent() const { return m_UseJitteredProjectionForTransparent; }
    // While set, the deferred paths clear the stencil to 0 after lighting (nothing in the
    // engine sets it).
    bool GetClearStencilAfterLighting() const { return m_ClearStencilAfterLighting; }
    void SetClearStencilAfterLighting(bool clear) { m_ClearStencilAfterLighting = clear; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    bool GetTransparencySortFromSettings() const { return m_TransparencySortFromSettings; }

private:
    // Refuses a camera that is rendering already (the warning's format takes its name);
    // else opens a device frame when none is open, marks the camera rendering and runs
    // the pre-render callbacks.
    bool BeginRender(const char* busyWarningFormat);
    bool CustomCull(uint32_t flags, Shader* replacementShader, int32_t replacementTag, CullResults& results, bool sendPreCull);
    bool FireOnPreCull(uint32_t flags);
    void FireOnPostRender(uint32_t flags);
    void RenderPostEffects(uint32_t flags, PostRenderCallback postRender);
    void RenderGUILayer(uint32_t flags);
    void CullRenderers(CullResults& results);
    // Clears the bound texture, draws the replacement pass of the visible objects with the
    // shader and the tag "RenderType" between the two events, and publishes the texture.
    void RenderIntoTextureWithReplacementShader(RenderTexture& texture, SharedCameraRenderData& shared, const Shader* shader, const ColorRGBAf& clearColor,
                                                const char* firstProperty, const char* secondProperty, int beforeEvent, int afterEvent);

    template<typename Fields>
    void TransferFields(Fields& fields);
    void MarkProjectionsDirty()
    {
        m_DirtyProjectionMatrix = true;
        m_DirtySkyboxProjectionMatrix = true;
    }
    void ComputeFieldOfViewFromFocalLength();
    void UpdatePhysicalValues();
    void ComputeImplicitProjection(Matrix4x4f& out);
    void ComputePhysicalProjection(Matrix4x4f& out) const;
    bool Unproject(const Vector3f& screenPoint, int eye, Vector3f& out);
    // Each LOD manager slot's LOD state for this camera, which the culling parameters read.
    void ComputeCameraLODs(CullResults& results);
    // The matrices of the mono view or of one eye.
    const Matrix4x4f& GetEyeWorldToClipMatrix(int eye);
    Matrix4x4f GetEyeCameraToWorldMatrix(int eye);
    const Matrix4x4f& GetEyeProjectionMatrix(int eye);
    void SetTargetTextureInternal(PPtr<Texture> texture);

    // Serialized.
    uint32_t m_ClearFlags = kCameraClearSkybox;
    ColorRGBAf m_BackGroundColor = ColorRGBAf(0, 0, 0, 0);
    int32_t m_ProjectionMatrixMode = kProjectionImplicit;
    Vector2f m_SensorSize = Vector2f(36, 24);
    Vector2f m_LensShift = Vector2f(0, 0);
    int32_t m_GateFitMode = kGateFitHorizontal;
    float m_FocalLength = 50;
    Rectf m_NormalizedViewPortRect = Rectf(0, 0, 0, 0);
    float m_NearClip = 0.3f;
    float m_FarClip = 1000;
    float m_FieldOfView = 60;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5;
    float m_Depth = 0;
    uint32_t m_CullingMask = 0xffffffffu;
    int32_t m_RenderingPath = -1;
    PPtr<Texture> m_TargetTexture;
    int32_t m_TargetDisplay = 0;
    int32_t m_TargetEye = 3;
    bool m_HDR = true;
    bool m_AllowMSAA = true;
    bool m_AllowDynamicResolution = false;
    bool m_ForceIntoRT = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10;
    float m_StereoSeparation = 0.022f;
    // 0 the VR device supplies the eye view matrices, 1 set explicitly, 2 explicit but
    // equivalent to the device's.
    int32_t m_StereoViewMatrixMode = 0;
    bool m_ImplicitStereoProjectionMatrices = true;
    bool m_StereoIntoTargetTexture = false;
    Matrix4x4f m_StereoViewMatrices[2] = {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{})};
    Matrix4x4f m_StereoProjectionMatrices[2] = {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{})};
    Matrix4x4f m_StereoWorldToClipMatrices[2] = {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{})};

    // Run-time state.
    uint32_t m_EventMask = 0xffffffffu;
    float m_Aspect = 1;
    bool m_ImplicitAspect = true;
    Matrix4x4f m_WorldToCameraMatrix = Matrix4x4f(Matrix4x4f::IdentityTag{});
    bool m_ImplicitWorldToCameraMatrix = true;
    Matrix4x4f m_ProjectionMatrix = Matrix4x4f(Matrix4x4f::IdentityTag{});
    bool m_DirtyProjectionMatrix = true;
    Matrix4x4f m_WorldToClipMatrix = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f m_SkyboxProjectionMatrix = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f m_SkyboxProjectionResult = Matrix4x4f(Matrix4x4f::IdentityTag{});
    bool m_ImplicitSkyboxProjectionMatrix = true;
    bool m_DirtySkyboxProjectionMatrix = true;
    float m_PhysicalFieldOfView = 60;
    Vector2f m_PhysicalLensShift = Vector2f(0, 0);
    float m_SavedFieldOfView = 0;
    int32_t m_OpaqueSortMode = 0;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis = Vector3f(0, 0, 1);
    bool m_TransparencySortFromSettings = true;
    int32_t m_DepthTextureMode = 0;
    int32_t m_CameraType = 1;
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    struct MatrixState
    {
        Matrix4x4f worldToCamera, projection, skyboxProjection;
        bool implicitWorldToCamera, implicitSkyboxProjection;
        int32_t projectionMode;
    };
    MatrixState m_SavedMatrices = {};
    Matrix4x4f m_PreviousViewProjection = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f m_CurrentViewProjection = Matrix4x4f(Matrix4x4f::IdentityTag{});

    // Culling and rendering.
    bool m_IsCulling = false;
    bool m_IsRendering = false;
    bool m_IsRenderingStandalone = false;
    bool m_HDRActive = false;
    bool m_LayerCullSpherical = false;
    bool m_UseJitteredProjectionForTransparent = true;
    bool m_ClearStencilAfterLighting = false;
    bool m_TargetBuffersFromScript = false;
    float m_LayerCullDistances[32] = {};
    Shader* m_ReplacementShader = nullptr;
    int32_t m_ReplacementShaderID = 0;
    int32_t m_ReplacementTag = 0;
    Texture* m_CurrentTargetTexture = nullptr;
    RenderSurfaceHandle m_TargetColorBuffer;
    RenderSurfaceHandle m_TargetDepthBuffer;
    int32_t m_TargetColorBufferCount = 1;
    std::vector<CameraRenderCallbackEntry> m_RenderCallbacks;
    std::vector<ImageFilter> m_OpaqueImageFilters;
    std::vector<ImageFilter> m_ImageFilters;
    RenderLoop* m_RenderLoop = nullptr;
    std::unique_ptr<ShadowMapCache> m_ShadowMapCache;
    // Temporaries of the render pool from RenderDepthTextures to the end of the render.
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    RenderTexture* m_MotionVectorTexture = nullptr;
    RenderTexture* m_ODSWorldTexture = nullptr;
    // Looked up once and kept.
    Shader* m_ODSWorldShader = nullptr;
    struct SavedRenderState
    {
        RectInt viewport;
        RectInt scissor;
        bool scissorEnabled;
        bool sRGBWrite;
        int32_t cameraID;
        int32_t renderTextureID;
        Matrix4x4f world, view, projection;
        // The global depth and depth-normals textures; `present` false when unset.
        struct GlobalTexture
        {
            bool present;
            TexturePropertyValue value;
        };
        GlobalTexture depthTexture, depthNormalsTexture;
    };
    SavedRenderState m_SavedRenderState = {};
};

void RegisterCameraClass();
// The build has shadows, the device supports them and the current quality level has them
// on, with a shadow distance above 0.
bool AreShadowsEnabled();
// The view rotation of cube face 0..5 (+x, -x, +y, -y, +z, -z).
Matrix4x4f GetCubemapFaceViewRotation(int face);
// What the per-type renderer callbacks learn of the camera: the render manager's
// current camera while it renders (its matrices, position and world clip planes);
// false when no camera renders. The camera module installs it for the renderers.
struct RendererCallbackCameraData;
bool GetRenderingCameraData(RendererCallbackCameraData& data);
// Gives render-texture code the current camera and the dropping of camera targets, and
// cameras the binding of render-texture targets.
void InstallCameraRenderTargetFunctions();

// The script call that clears with the sky: the camera's sky projection and view on the
// device, depth and stencil cleared when asked, then the sky. Nothing without a camera
// or a sky material.
void ClearWithSkybox(bool clearDepth, Camera* camera);
