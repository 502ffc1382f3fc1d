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
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Texture;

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
    void SetStereoIntoTargetTexture(bool allowed) { m_StereoIntoTargetTexture = allowed; }
    // The serialized display index is kept, but every camera draws on display 0.
    int GetTargetDisplay() const { return 0; }
    int GetCameraType() const { return m_CameraType; }
    void SetCameraType(int type) { m_CameraType = type; }
    bool GetHDR() const { return m_HDR; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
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
    Rectf GetRenderTargetSize() const;
    Rectf GetPixelRect() const;
    RectT<int> GetScreenViewportRectInt() const;
    int GetPixelWidth() const;
    int GetPixelHeight() const;
    Vector3f GetPosition();
    Vector3f WorldToScreenPoint(const Vector3f& point);
    Vector3f WorldToViewportPoint(const Vector3f& point);
    // Logs and answers zero when the point cannot be unprojected.
    Vector3f ScreenToWorldPoint(const Vector3f& point);
    Vector3f ViewportToWorldPoint(const Vector3f& point);
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point);

    // Camera-space point of a viewport point (x, y in [0, 1], z the distance).
    Vector3f ViewportToCameraPoint(const Vector3f& point);
    // Four camera-space points at the distance, in the order (x, y), (x, y + h),
    // (x + w, y + h), (x + w, y) of the viewport rectangle.
    void CalculateFrustumCorners(const Rectf& viewport, float distance, Vector3f corners[4]);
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

private:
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
    bool Unproject(const Vector3f& screenPoint, Vector3f& out);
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
};

void RegisterCameraClass();
