/*
 * Implements the camera component: its settings, its matrices, the conversions between world,
 * viewport and screen, and its serialized form. Setters store values and mark the projections
 * dirty, and the getters rebuild the implicit matrices when they are next asked for. An explicit
 * projection or view matrix stays as it was set until it is reset or replaced. Cameras are listed
 * globally from construction on, but the render manager knows them only while they are registered,
 * and it has to file them again when depth or target changes. Pixel conversions start from
 * GetRenderTargetSize, and the physical mode derives the field of view from sensor size and focal
 * length.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraAnimationBinding.h"
#include "Runtime/Camera/CameraMessages.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Camera::s_Type;

namespace
{
// 360 / pi as a float: radians of a half angle to degrees of the full angle.
constexpr float kHalfAngleToDegrees = 114.59156f;

// Holds every constructed camera, enabled or not, until its cleanup. Removal moves the last entry
// into the gap, so the order means nothing.
std::vector<Camera*>& AllCameras()
{
    static std::vector<Camera*> cameras;
    return cameras;
}

Vector2f NoScreen() { return Vector2f(0, 0); }
// Never null: the setter puts NoScreen back for a null function. GetRenderTargetSize can therefore
// call it without a test.
CameraScreenSizeFunction s_ScreenSize = &NoScreen;

const char* GameObjectName(const Camera& camera)
{
    GameObject* gameObject = camera.GetGameObject();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

// A projection whose upper-left 3x3 block has only its diagonal set.
bool HasOffDiagonal3x3(const Matrix4x4f& m)
{
    // Returns true when any of the six entries beside the diagonal is set. A lens shift counts,
    // since it sits in column 2 at [8] and [9], and so does a sheared or off-centre projection.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m.Get(row, column) != 0.0f)
                return true;
    return false;
}
}

void SetCameraScreenSizeFunction(CameraScreenSizeFunction function)
{
    s_ScreenSize = function != nullptr ? function : &NoScreen;
}

Camera::Camera(MemLabelId label, int creationMode) : Behaviour(label, creationMode)
{
    if (GraphicsSettings* settings = GetGraphicsSettings())
    {
        m_TransparencySortMode = settings->GetTransparencySortMode();
        m_TransparencySortAxis = settings->GetTransparencySortAxis();
    }
    // Listed from here on, before the camera is loaded or enabled, so GetAllCameras can return
    // cameras that do not render.
    AllCameras().push_back(this);
}

Camera::~Camera()
{
    // Shadow maps still cached go back before the cache goes.
    if (m_ShadowMapCache != nullptr)
        m_ShadowMapCache->ReleaseAll();
    if (m_RenderLoop != nullptr && GetCameraRenderHooks().destroyRenderLoop != nullptr)
        GetCameraRenderHooks().destroyRenderLoop(m_RenderLoop);
    // CleanupBeforeDestroy normally took the camera out already. The search covers one that is
    // destroyed without that step and finds nothing otherwise.
    std::vector<Camera*>& cameras = AllCameras();
    auto it = std::find(cameras.begin(), cameras.end(), this);
    if (it != cameras.end())
    {
        *it = cameras.back();
        cameras.pop_back();
    }
}

void Camera::ResetToDefaults()
{
    m_SensorSize = Vector2f(36, 24);
    m_LensShift = Vector2f(0, 0);
    // Has no effect on the picture while the mode is implicit, where the 60 degrees set below
    // apply. If the camera turned physical, 50 on a sensor 24 high would give 2 * atan(12 / 50),
    // about 27 degrees.
    m_FocalLength = 50;
    m_ProjectionMatrixMode = kProjectionImplicit;
    m_BackGroundColor = ColorRGBAf(0.19215687f, 0.3019608f, 0.4745098f, 0);
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_Depth = 0;
    m_NearClip = 0.3f;
    m_FarClip = 1000;
    m_RenderingPath = -1;
    m_Aspect = 1;
    m_Orthographic = false;
    m_HDR = true;
    m_AllowMSAA = true;
    m_ForceIntoRT = false;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0, 0, 1);
    // The project's sorting replaces the plain values just set, which stand only when no graphics
    // settings exist.
    if (GraphicsSettings* settings = GetGraphicsSettings())
    {
        m_TransparencySortMode = settings->GetTransparencySortMode();
        m_TransparencySortAxis = settings->GetTransparencySortAxis();
    }
    m_TransparencySortFromSettings = true;
    m_OrthographicSize = 5;
    m_FieldOfView = 60;
    m_SavedFieldOfView = 0;
    m_ClearFlags = kCameraClearSkybox;
    MarkProjectionsDirty();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
}

// Brings loaded or edited values into range. The steps build on each other: the far plane is
// checked against the corrected near plane, and the projection mode is settled before the physical
// branch asks for it.
void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    // Only a perspective projection needs a near plane in front of the eye; an orthographic camera
    // may keep zero or a negative one.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Keeps the depth range from being empty or reversed: near 5 with far 1 becomes far 5.01.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
    // Orthographic wins over a physical or explicit mode stored beside it, so the physical branch
    // below is not taken for such a camera.
    if (m_Orthographic)
        m_ProjectionMatrixMode = kProjectionImplicit;
    if (IsPhysicalCamera())
    {
        // The sensor size is used as a divisor in the physical formulas, so neither side may reach
        // zero.
        m_SensorSize.x = std::max(m_SensorSize.x, 0.1f);
        m_SensorSize.y = std::max(m_SensorSize.y, 0.1f);
        if (m_ImplicitAspect)
            ResetAspect();
        // Runs after the aspect is settled, because the physical values it refreshes depend on the
        // aspect.
        ComputeFieldOfViewFromFocalLength();
    }
    if (m_ProjectionMatrixMode != kProjectionExplicit)
        m_ImplicitSkyboxProjectionMatrix = true;
    // At 180 degrees the tangent of the half angle has no finite value and at 0 the view has no
    // size, so both ends are kept out.
    m_FieldOfView = m_FieldOfView < 1e-5f ? 1e-5f : std::min(m_FieldOfView, 179.0f);
}

void Camera::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    // Loaded data may have changed the target or the depth: file the camera again.
    if ((loadMode & 1) == 0 && IsRegistered())
    {
        if (RenderManager* manager = GetRenderManager())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
    }
    // Loading writes the fields directly and not through the setters, so nothing has marked the
    // cached matrices as out of date yet.
    MarkProjectionsDirty();
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::CleanupBeforeDestroy()
{
    // Leaves the global list here already, so code that walks all cameras does not meet one that
    // is being taken apart.
    std::vector<Camera*>& cameras = AllCameras();
    auto it = std::find(cameras.begin(), cameras.end(), this);
    if (it != cameras.end())
    {
        *it = cameras.back();
        cameras.pop_back();
    }
    // A VR device must not keep a camera that goes away.
    if (IVRDevice* device = GetIVRDevice(); device != nullptr && m_TargetEye != 0)
        device->RemoveCamera(*this);
    // Meshes queued for this camera alone are never drawn now.
    GetCameraIntermediateRenderers().Remove(GetInstanceID());
    Behaviour::CleanupBeforeDestroy();
}

ShadowMapCache& Camera::GetShadowMapCache()
{
    // Made on first use; a camera that never asks for it has no cache, which the destructor allows
    // for.
    if (m_ShadowMapCache == nullptr)
        m_ShadowMapCache = std::make_unique<ShadowMapCache>();
    return *m_ShadowMapCache;
}

void Camera::RegisterWithManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->AddCamera(this);
    // Behaviours enabled before the camera came hand it their image effects now.
    if (GetCameraRenderHooks().addGameObjectImageEffects != nullptr)
        GetCameraRenderHooks().addGameObjectImageEffects(*this);
    // Must come before the matrices below, whose projection uses the aspect.
    if (m_ImplicitAspect)
        ResetAspect();
    // Position and matrices start from the present state, with the previous and current ones
    // equal. The first frame then shows no movement, where a zero start would read as a jump from
    // the origin.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), viewProjection);
    m_PreviousViewProjection = viewProjection;
    m_CurrentViewProjection = viewProjection;
}

void Camera::UnregisterFromManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCamera(this);
}

// ---- Image effects ----

namespace
{
// The kind is left out on purpose of the match, so a filter is found again even when it is added
// under another kind.
bool SameImageFilter(const Camera::ImageFilter& a, const Camera::ImageFilter& b)
{
    return a.behaviour == b.behaviour && a.callback == b.callback;
}

// Gives the place of the behaviour among its game object's components, or -1 without a behaviour
// or game object; such filters sort before the others of their kind.
int ImageFilterComponentIndex(const Camera::ImageFilter& filter)
{
    const GameObject* gameObject = filter.behaviour != nullptr ? filter.behaviour->GetGameObject() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(filter.behaviour) : -1;
}

void RemoveMatchingFilters(std::vector<Camera::ImageFilter>& filters, const Camera::ImageFilter& filter)
{
    filters.erase(std::remove_if(filters.begin(), filters.end(), [&](const Camera::ImageFilter& entry) { return SameImageFilter(entry, filter); }),
                  filters.end());
}
} // namespace

void Camera::AddImageFilter(const ImageFilter& filter)
{
    // Taken out of both lists first, so adding a filter twice moves it and does not run it twice,
    // even if its kind changed from opaque to another.
    RemoveImageFilter(filter);
    std::vector<ImageFilter>& filters = filter.kind == 0 ? m_OpaqueImageFilters : m_ImageFilters;
    const int index = ImageFilterComponentIndex(filter);
    // Finds the first entry that belongs after the new one, by kind and then by component order.
    // With kind 1 at components 2 and 5 in the list, a new one at component 3 goes between them;
    // equal keys keep the order of adding.
    auto position = std::find_if(filters.begin(), filters.end(), [&](const ImageFilter& entry) {
        return entry.kind > filter.kind || (entry.kind == filter.kind && ImageFilterComponentIndex(entry) > index);
    });
    filters.insert(position, filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    RemoveMatchingFilters(m_OpaqueImageFilters, filter);
    RemoveMatchingFilters(m_ImageFilters, filter);
}

// ---- Properties ----

void Camera::SetNear(float value)
{
    // Stored as given; the limits on near and far are applied in CheckConsistency and not here.
    m_NearClip = value;
    MarkProjectionsDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionsDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionsDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    // Setting the same value again must not reach the line that resets the mode, or it would throw
    // away an explicit or physical projection.
    if (m_Orthographic == orthographic)
        return;
    m_Orthographic = orthographic;
    m_ProjectionMatrixMode = kProjectionImplicit;
    MarkProjectionsDirty();
}

void Camera::SetFov(float fov)
{
    m_FieldOfView = fov < 1e-5f ? 1e-5f : std::min(fov, 179.0f);
    MarkProjectionsDirty();
    // A physical camera follows its focal length, so the angle is turned back into one: 60 degrees
    // on a sensor 24 high gives 12 / tan(30), about 20.8.
    if (IsPhysicalCamera())
        m_FocalLength = m_SensorSize.y * 0.5f / std::tan(m_FieldOfView * 0.017453292f * 0.5f);
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionsDirty();
    // From now on the aspect no longer follows the viewport or the target, until ResetAspect turns
    // that on again.
    m_ImplicitAspect = false;
    if (IsPhysicalCamera())
        UpdatePhysicalValues();
}

void Camera::ResetAspect()
{
    Rectf rect = GetPixelRect();
    // An empty viewport has no ratio, so 1 stands in for a division by zero.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionsDirty();
    m_ImplicitAspect = true;
    if (IsPhysicalCamera())
        UpdatePhysicalValues();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // A new viewport shape changes the implicit aspect; an aspect set by hand stays.
    if (m_ImplicitAspect)
        ResetAspect();
    if (IsPhysicalCamera())
        ComputeFieldOfViewFromFocalLength();
}

void Camera::SetPixelRect(const Rectf& rect)
{
    Rectf target = GetRenderTargetSize();
    Rectf normalized(0, 0, 0, 0);
    // The reverse of GetPixelRect, without its clamping: on a 200 by 100 target, (50, 25, 100, 50)
    // becomes (0.25, 0.25, 0.5, 0.5). A target without size gives an empty viewport, not
    // infinities.
    if (target.width > 0 && target.height > 0)
        normalized = Rectf((rect.x - target.x) / target.width, (rect.y - target.y) / target.height, rect.width / target.width, rect.height / target.height);
    SetNormalizedViewportRect(normalized);
}

void Camera::SetPhysicalMode(bool physical)
{
    if (physical)
    {
        if (IsPhysicalCamera())
            return;
        MarkProjectionsDirty();
        m_ProjectionMatrixMode = kProjectionPhysical;
        m_Orthographic = false;
        // The focal length takes over here, so the field of view set before is replaced.
        ComputeFieldOfViewFromFocalLength();
    }
    else if (IsPhysicalCamera())
    {
        // Only the mode changes on the way back: the field of view that the focal length produced
        // stays in force.
        MarkProjectionsDirty();
        m_ProjectionMatrixMode = kProjectionImplicit;
    }
}

void Camera::SetFocalLength(float focalLength)
{
    m_FocalLength = focalLength;
    if (IsPhysicalCamera())
        ComputeFieldOfViewFromFocalLength();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    if (IsRegistered())
    {
        // The manager placed the camera by its former depth, so it is taken out and added again to
        // get its new place.
        if (RenderManager* manager = GetRenderManager())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
    }
}

void Camera::SetDepthTextureMode(int mode)
{
    // Motion vectors alone would lack the depth they are built with, so the depth flag is added to
    // the stored mode and a warning tells the user.
    if ((mode & kDepthTextureMotionVectors) && !(mode & kDepthTextureDepth))
    {
        core::string message = FormatString("Motion vectors require depth texture for camera with name '%s'. Adding this flag to depthTextureMode.", GameObjectName(*this));
        WarningStringObject(message.c_str(), GetInstanceID());
        mode |= kDepthTextureDepth;
    }
    m_DepthTextureMode = mode;
}

// ---- Target ----

Texture* Camera::GetTargetTexture() const
{
    // Resolved from the id at each call, so the result is null when the id leads to no object or
    // to one that is not a texture.
    return dynamic_cast<Texture*>(Object::IDToPointer(m_TargetTexture.GetInstanceID()));
}

void Camera::SetTargetTexture(Texture* texture)
{
    PPtr<Texture> reference(texture);
    // The same target again changes nothing and so avoids filing the camera anew.
    if (reference == m_TargetTexture)
        return;
    SetTargetTextureInternal(reference);
}

void Camera::SetTargetTextureInternal(PPtr<Texture> texture)
{
    m_TargetTexture = texture;
    if (m_ImplicitAspect)
        ResetAspect();
    // The render manager files cameras by whether they have a target.
    if (IsRegistered())
    {
        if (RenderManager* manager = GetRenderManager())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
    }
}

void Camera::OnRenderTextureDestroyed(Texture* texture)
{
    if (texture == nullptr)
        return;
    // Cameras are matched by the stored id. Disabled ones lose the target too, but the error is
    // logged only for an enabled camera.
    const int32_t id = texture->GetInstanceID();
    // Copied: going back to the screen re-files cameras but never adds or removes any.
    std::vector<Camera*> cameras = AllCameras();
    for (Camera* camera : cameras)
    {
        if (camera->m_TargetTexture.GetInstanceID() != id)
            continue;
        camera->SetTargetTextureInternal(PPtr<Texture>());
        if (camera->GetEnabled())
            ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", camera->GetInstanceID());
    }
}

// ---- Matrices ----

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    // Rebuilt at each call, because a moving transform does not mark anything on the camera. A
    // matrix set by hand clears the flag and is returned unchanged.
    if (m_ImplicitWorldToCameraMatrix)
    {
        Matrix4x4f worldToLocal(Matrix4x4f::IdentityTag{});
        if (GameObject* gameObject = GetGameObject())
            if (Transform* transform = gameObject->QueryComponent<Transform>())
                worldToLocal = transform->GetWorldToLocalMatrix();
        Matrix4x4f flip(Matrix4x4f::IdentityTag{});
        // The camera looks along its transform's +z, while view space looks along -z: a point 5
        // units ahead gets a view z of -5.
        flip.Get(2, 2) = -1.0f;
        MultiplyMatrices4x4(flip, worldToLocal, m_WorldToCameraMatrix);
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f inverse;
    // The general inverse is needed because a script may have set a view matrix that is not a
    // plain rotation and translation.
    Matrix4x4f::InvertGeneral(GetWorldToCameraMatrix(), inverse);
    return inverse;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
}

void Camera::ComputePhysicalProjection(Matrix4x4f& out) const
{
    const float sx = m_SensorSize.x, sy = m_SensorSize.y, f = m_FocalLength, a = m_Aspect;
    const int g = m_GateFitMode;
    float lx = m_LensShift.x, ly = m_LensShift.y;
    // The camera's aspect divided by the sensor's: 16:9 on a 36 by 24 sensor gives 1.778 / 1.5,
    // about 1.185. Above 1 the picture is wider than the sensor, below 1 narrower, and at exactly
    // 1 no fitting is needed.
    const float r = sy * a / sx;
    float fov, projectionAspect;
    if (r == 1.0f)
    {
        fov = std::atan(sy * 0.5f / f) * kHalfAngleToDegrees;
        projectionAspect = sx / sy;
    }
    else if (g == kGateFitHorizontal || (g == kGateFitFill && r > 1.0f) || (g == kGateFitOverscan && r < 1.0f))
    {
        // The sensor's width fills the picture, so the visible height is sx / a. For 16:9 on a
        // width of 36 that is 20.25, and a focal length of 50 then gives about 22.9 degrees
        // instead of the 27 of the full height of 24.
        fov = std::atan((sx / a) * 0.5f / f) * kHalfAngleToDegrees;
        // The shift is a fraction of the sensor's height and has to become one of the visible
        // height: 0.1 of 24 is 2.4, which is 0.1185 of 20.25.
        ly = r * ly;
        projectionAspect = a;
    }
    else if (g == kGateFitVertical || (g == kGateFitFill && r < 1.0f) || (g == kGateFitOverscan && r > 1.0f))
    {
        fov = std::atan(sy * 0.5f / f) * kHalfAngleToDegrees;
        // Here the height fills the picture and the width is fitted, so the horizontal shift is
        // the one to rescale.
        lx = lx / r;
        projectionAspect = a;
    }
    else
    {
        // No fit: the projection keeps the sensor's own aspect.
        fov = std::atan(sy * 0.5f / f) * kHalfAngleToDegrees;
        projectionAspect = sx / sy;
    }
    out.SetPerspective(fov, projectionAspect, m_NearClip, m_FarClip);
    // Written after SetPerspective, which fills the whole matrix. The factor 2 is the width of
    // clip space from -1 to 1, so a shift of 0.5 moves the picture by half its size.
    out[8] = 2.0f * lx;
    out[9] = 2.0f * ly;
}

void Camera::ComputeImplicitProjection(Matrix4x4f& out)
{
    // The physical mode is tested first and so decides before the orthographic flag does.
    if (IsPhysicalCamera())
        ComputePhysicalProjection(out);
    else if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize, m_NearClip, m_FarClip);
    else
        out.SetPerspective(GetFov(), m_Aspect, m_NearClip, m_FarClip);
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    // An explicit matrix is never recomputed, whatever the dirty flag says, so changes to near,
    // far or field of view do not reach it.
    if (m_DirtyProjectionMatrix && m_ProjectionMatrixMode != kProjectionExplicit)
    {
        ComputeImplicitProjection(m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ProjectionMatrixMode = kProjectionExplicit;
    // An oblique near plane must not reach the skybox, which keeps the regular one.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f)
    {
        // With an oblique matrix these two lines are skipped and the skybox goes on with the
        // projection it had, implicit or set earlier.
        m_ImplicitSkyboxProjectionMatrix = false;
        m_SkyboxProjectionMatrix = matrix;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ProjectionMatrixMode = kProjectionImplicit;
    m_ImplicitSkyboxProjectionMatrix = true;
    MarkProjectionsDirty();
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    // Multiplied at each call, as the view may have moved without a mark. The returned reference
    // is to a member that the next call overwrites.
    MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), m_WorldToClipMatrix);
    return m_WorldToClipMatrix;
}

const Matrix4x4f& Camera::GetSkyboxProjectionMatrix(float nearPlane)
{
    if (m_ImplicitSkyboxProjectionMatrix && m_DirtySkyboxProjectionMatrix)
    {
        ComputeImplicitProjection(m_SkyboxProjectionMatrix);
        m_DirtySkyboxProjectionMatrix = false;
    }
    // The depth range is changed on a copy, so the cached projection stays as it was for a later
    // call with another near plane.
    m_SkyboxProjectionResult = m_SkyboxProjectionMatrix;
    m_SkyboxProjectionResult.AdjustDepthRange(nearPlane, m_FarClip);
    return m_SkyboxProjectionResult;
}

Matrix4x4f Camera::CalculateProjectionMatrix(float nearPlane, float farPlane, float fieldOfView, float aspect) const
{
    Matrix4x4f out;
    // Uses the camera's own size when orthographic and ignores the field of view passed in. The
    // physical mode plays no part here.
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize, m_OrthographicSize, nearPlane, farPlane);
    else
        out.SetPerspective(fieldOfView, aspect, nearPlane, farPlane);
    return out;
}

float Camera::GetProjectionNear()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    // The plane formula below is meant for a plain perspective matrix, so other shapes report the
    // stored near plane.
    if (m_Orthographic || HasOffDiagonal3x3(m))
        return m_NearClip;
    // The near plane is the sum of the matrix's fourth and third rows. For near 1 and far 3, m[10]
    // is -2, m[11] is -1 and m[14] is -3: the plane's z is -3 and the result is 3 / 3 = 1.
    Vector3f plane(m[3] + m[2], m[7] + m[6], m[11] + m[10]);
    return -(m[15] + m[14]) / Magnitude(plane);
}

float Camera::GetProjectionFar()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_Orthographic || HasOffDiagonal3x3(m))
        return m_FarClip;
    // The far plane is the fourth row minus the third. With the same near 1 and far 3, the plane's
    // z is -1 + 2 = 1 and the result is 3 / 1 = 3.
    Vector3f plane(m[3] - m[2], m[7] - m[6], m[11] - m[10]);
    return (m[15] - m[14]) / Magnitude(plane);
}

void Camera::ComputeFieldOfViewFromFocalLength()
{
    const float h = m_SensorSize.y * 0.5f;
    // The limits are the field of view's own limits turned into focal lengths: h / 114.58831
    // belongs to 179 degrees and the upper one to 0.00001. For a sensor 24 high the shortest focal
    // length is about 0.105.
    m_FocalLength = std::clamp(m_FocalLength, h / 114.58831f, h / 8.7266457e-8f);
    m_FieldOfView = std::atan(h / m_FocalLength) * kHalfAngleToDegrees;
    MarkProjectionsDirty();
    UpdatePhysicalValues();
}

void Camera::UpdatePhysicalValues()
{
    // Starts from the unfitted shift each time, so repeated calls do not pile up the scaling.
    m_PhysicalLensShift = m_LensShift;
    const float r = m_Aspect * m_SensorSize.y / m_SensorSize.x;
    const int g = m_GateFitMode;
    // Makes the same choice of gate fit as ComputePhysicalProjection, and the two have to stay in
    // step. The results serve GetFrustumSize and GetPhysicalLensShiftOffset, not the matrix.
    if ((g == kGateFitFill && r > 1.0f) || g == kGateFitHorizontal || (g == kGateFitOverscan && r < 1.0f))
    {
        m_PhysicalFieldOfView = std::atan((m_SensorSize.x / m_Aspect) * 0.5f / m_FocalLength) * kHalfAngleToDegrees;
        m_PhysicalLensShift.y *= r;
    }
    else
    {
        m_PhysicalFieldOfView = std::atan(m_SensorSize.y * 0.5f / m_FocalLength) * kHalfAngleToDegrees;
        m_PhysicalLensShift.x *= 1.0f / r;
    }
}

// ---- Viewport and conversions ----

Rectf Camera::GetRenderTargetSize() const
{
    // The order decides which size counts: a target texture, then an off-screen colour buffer,
    // then the headset's eye texture, then the back buffer, and last the screen.
    if (Texture* target = GetTargetTexture())
        return Rectf(0, 0, float(target->GetGPUWidth()), float(target->GetGPUHeight()));
    const RenderSurfaceBase* color = m_TargetColorBuffer.object;
    if (color != nullptr && !color->backBuffer)
        return Rectf(0, 0, float(color->width), float(color->height));
    int eyeWidth = 0, eyeHeight = 0;
    // The device is used without a null test, so stereo may be reported as enabled only while a
    // device exists.
    if (GetStereoEnabled() && GetIVRDevice()->GetEyeTextureSize(eyeWidth, eyeHeight))
        return Rectf(0, 0, float(eyeWidth), float(eyeHeight));
    if (color != nullptr)
        return Rectf(0, 0, float(color->width), float(color->height));
    Vector2f screen = s_ScreenSize();
    return Rectf(0, 0, screen.x, screen.y);
}

Rectf Camera::GetPixelRect() const
{
    Rectf target = GetRenderTargetSize();
    const Rectf& v = m_NormalizedViewPortRect;
    float x0 = target.x + v.x * target.width, y0 = target.y + v.y * target.height;
    float x1 = x0 + v.width * target.width, y1 = y0 + v.height * target.height;
    // The corners are clamped, not the size, so a part outside the target is cut off: x -0.25 with
    // width 1 on 100 pixels runs from -25 to 75 and becomes 0 to 75.
    x0 = std::clamp(x0, target.x, target.GetXMax());
    y0 = std::clamp(y0, target.y, target.GetYMax());
    x1 = std::clamp(x1, target.x, target.GetXMax());
    y1 = std::clamp(y1, target.y, target.GetYMax());
    return Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}

RectT<int> Camera::GetScreenViewportRectInt() const
{
    Rectf r = GetPixelRect();
    // The edges are rounded and the size follows from them, so neighbouring viewports meet. Two
    // halves of 101 pixels share the edge 50.5, which becomes 51 for both: widths 51 and 50, with
    // no gap.
    int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
    int x1 = int(std::lround(r.x + r.width)), y1 = int(std::lround(r.y + r.height));
    return RectT<int>(x0, y0, x1 - x0, y1 - y0);
}

// Cuts the fraction off, so the result can be one less than the width of the rounded rectangle:
// 50.5 gives 50 here.
int Camera::GetPixelWidth() const { return int(GetPixelRect().width); }
int Camera::GetPixelHeight() const { return int(GetPixelRect().height); }

Vector3f Camera::GetPosition()
{
    if (GameObject* gameObject = GetGameObject())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            return transform->GetPosition();
    return Vector3f(0, 0, 0);
}

const Matrix4x4f& Camera::GetEyeWorldToClipMatrix(int eye)
{
    // Indices below the mono one name a single eye and use the stereo matrices; the mono index and
    // those above it use the camera's own.
    return eye < kStereoscopicEyeMono ? GetStereoWorldToClipMatrix(eye) : GetWorldToClipMatrix();
}

Matrix4x4f Camera::GetEyeCameraToWorldMatrix(int eye)
{
    if (eye >= kStereoscopicEyeMono)
        return GetCameraToWorldMatrix();
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertAffine(GetStereoViewMatrix(eye), cameraToWorld);
    return cameraToWorld;
}

const Matrix4x4f& Camera::GetEyeProjectionMatrix(int eye)
{
    return eye < kStereoscopicEyeMono ? GetStereoProjectionMatrix(eye) : GetProjectionMatrix();
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, int eye)
{
    RectT<int> viewport = GetScreenViewportRectInt();
    const Matrix4x4f& m = GetEyeWorldToClipMatrix(eye);
    float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A clip w near zero means the point lies in the plane of the eye, where the division has no
    // usable result.
    if (std::fabs(cw) <= 1e-7f)
        return Vector3f(0, 0, 0);
    // The returned z is the distance ahead of the camera in world units, not a clip depth. It is
    // negated because view space looks along -z.
    const float depth = -(eye < kStereoscopicEyeMono ? GetStereoViewMatrix(eye) : GetWorldToCameraMatrix()).MultiplyPoint3(p).z;
    // Clip -1..1 is mapped onto the viewport: with width 100 and x 0, a ratio of 0.5 gives 1.5 *
    // 50 = 75.
    return Vector3f(float(viewport.x) + (cx / cw + 1.0f) * float(viewport.width) * 0.5f, float(viewport.y) + (cy / cw + 1.0f) * float(viewport.height) * 0.5f, depth);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point, int eye)
{
    Vector3f screen = WorldToScreenPoint(point, eye);
    Rectf r = GetPixelRect();
    return Vector3f((screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z);
}

bool Camera::Unproject(const Vector3f& s, int eye, Vector3f& out)
{
    RectT<int> viewport = GetScreenViewportRectInt();
    Matrix4x4f clipToWorld;
    Matrix4x4f::InvertGeneral(GetEyeWorldToClipMatrix(eye), clipToWorld);
    float nx = (s.x - float(viewport.x)) * 2.0f / float(viewport.width) - 1.0f;
    float ny = (s.y - float(viewport.y)) * 2.0f / float(viewport.height) - 1.0f;
    const Matrix4x4f& m = clipToWorld;
    // Any depth on the pixel's line would do, since the point found is moved to the wanted
    // distance below.
    const float nz = 0.95f;
    float w = m[3] * nx + m[7] * ny + m[11] * nz + m[15];
    // Written so that NaN (an empty viewport) fails as well.
    if (!(std::fabs(w) > 1e-7f))
        return false;
    Vector3f point((m[0] * nx + m[4] * ny + m[8] * nz + m[12]) / w, (m[1] * nx + m[5] * ny + m[9] * nz + m[13]) / w, (m[2] * nx + m[6] * ny + m[10] * nz + m[14]) / w);
    Matrix4x4f cameraToWorld = GetEyeCameraToWorldMatrix(eye);
    // The view's z axis points backwards, so its negative is the viewing direction.
    Vector3f forward = Normalize(-cameraToWorld.GetAxis(2));
    Vector3f position = cameraToWorld.GetPosition();
    float distance = Dot(point - position, forward);
    // The perspective case divides by this distance, so a point level with the eye fails; NaN
    // fails too because the test is negated.
    if (!(std::fabs(distance) >= 1e-6f))
        return false;
    // When the inverse's fourth row is (0, 0, 0, 1), w is the same everywhere and the pixel lines
    // are parallel: the point slides along the viewing direction. Otherwise it is scaled from the
    // eye, so a point found at distance 800 and asked for at 10 moves to 1/80 of its offset.
    bool orthographic = m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
    if (orthographic)
        out = point + forward * (s.z - distance);
    else
        out = position + (point - position) * (s.z / distance);
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, int eye)
{
    Vector3f out;
    if (Unproject(point, eye, out))
        return out;
    RectT<int> v = GetScreenViewportRectInt();
    core::string message = FormatString("Screen position out of view frustum (screen pos %f, %f, %f) (Camera rect %d %d %d %d)", point.x, point.y, point.z, v.x, v.y, v.width, v.height);
    ErrorStringObject(message.c_str(), GetInstanceID());
    return Vector3f(0, 0, 0);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point, int eye)
{
    Rectf r = GetPixelRect();
    return ScreenToWorldPoint(Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z), eye);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    // An empty viewport axis maps every point to 0 rather than to infinity or NaN.
    Rectf r = GetPixelRect();
    const float x = r.width != 0.0f ? (point.x - r.x) / r.width : 0.0f;
    const float y = r.height != 0.0f ? (point.y - r.y) / r.height : 0.0f;
    return Vector3f(x, y, point.z);
}

namespace
{
// The event raycast's shared checks; false when no query is to be made.
bool PrepareEventRaycast(const Ray& ray, float distance, Ray& normalized)
{
    // Both tests are negated so that NaN is refused along with distances and directions too small
    // to use.
    if (!(distance >= 1.1920929e-7f))
        return false;
    const float length = Magnitude(ray.direction);
    if (!(length >= 1e-5f))
        return false;
    // With a direction of length 1, the distance passed to the physics query is in world units.
    normalized = Ray(ray.origin, ray.direction / length);
    return true;
}

// The layers the event raycast tests: layer 2 ("Ignore Raycast") never.
uint32_t EventRaycastMask(uint32_t cullingMask, uint32_t eventMask) { return cullingMask & eventMask & ~(1u << 2); }
} // namespace

GameObject* Camera::RaycastTry(const Ray& ray, float distance) const
{
    IRaycast* physics = GetRaycastInterface();
    GameObject* gameObject = GetGameObject();
    Ray normalized;
    // The ray is prepared last in the chain, so it has been filled in whenever the query below
    // runs.
    if (physics == nullptr || gameObject == nullptr || !PrepareEventRaycast(ray, distance, normalized))
        return nullptr;
    return physics->RaycastClosest(*gameObject, normalized, distance, EventRaycastMask(m_CullingMask, m_EventMask));
}

GameObject* Camera::RaycastTry2D(const Ray& ray, float distance) const
{
    IPhysics2D* physics = GetPhysicsManager2D();
    GameObject* gameObject = GetGameObject();
    Ray normalized;
    if (physics == nullptr || gameObject == nullptr || !PrepareEventRaycast(ray, distance, normalized))
        return nullptr;
    return physics->RaycastClosest(*gameObject, normalized, distance, EventRaycastMask(m_CullingMask, m_EventMask));
}

Ray Camera::ScreenPointToRay(const Vector2f& point, int eye)
{
    Vector3f first, second;
    bool ok = Unproject(Vector3f(point.x, point.y, m_NearClip), eye, first);
    if (ok)
    {
        // Orthographic lines are parallel, so one point is enough and the viewing direction is the
        // ray's.
        if (m_Orthographic)
            return Ray(first, Normalize(-GetEyeCameraToWorldMatrix(eye).GetAxis(2)));
        // A second point 1000 units deeper on the same pixel gives the direction; the ray itself
        // starts at the near plane.
        ok = Unproject(Vector3f(point.x, point.y, m_NearClip + 1000.0f), eye, second);
        if (ok)
            return Ray(first, Normalize(second - first));
    }
    RectT<int> v = GetScreenViewportRectInt();
    // An empty viewport at the origin cannot hold any point, so it falls back without an error.
    // The fallback ray starts at the camera and runs along the world's z axis.
    if (v.x > 0 || v.y > 0 || v.width > 0 || v.height > 0)
    {
        core::string message = FormatString("Screen position out of view frustum (screen pos %f, %f) (Camera rect %d %d %d %d)", point.x, point.y, v.x, v.y, v.width, v.height);
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
    return Ray(GetPosition(), Vector3f(0, 0, 1));
}

// ---- Serialized form (version 2) ----
// After the behaviour's fields: clear flags, background colour, projection mode, sensor
// size, lens shift, gate fit, focal length, viewport, near, far, field of view,
// orthographic flag and size, depth, culling mask, rendering path, target texture,
// display, eye, the five bools HDR .. occlusion culling, stereo convergence and separation.

template<typename Fields>
void Camera::TransferFields(Fields& fields)
{
    constexpr uint32_t kHidden = 0x800000;
    // One field list serves writing, reading, the type tree and the checked read, so they share
    // names and order. Moving or adding a field here changes the stored layout for all of them.
    fields.Version(2);
    fields.Basic("m_ClearFlags", m_ClearFlags);
    fields.Value("m_BackGroundColor", m_BackGroundColor);
    fields.Basic("m_projectionMatrixMode", m_ProjectionMatrixMode);
    fields.Align();
    fields.Value("m_SensorSize", m_SensorSize);
    fields.Value("m_LensShift", m_LensShift);
    fields.Basic("m_GateFitMode", m_GateFitMode);
    fields.Basic("m_FocalLength", m_FocalLength, kHidden);
    fields.Value("m_NormalizedViewPortRect", m_NormalizedViewPortRect);
    fields.Basic("near clip plane", m_NearClip);
    fields.Basic("far clip plane", m_FarClip);
    fields.Basic("field of view", m_FieldOfView, kHidden);
    fields.Basic("orthographic", m_Orthographic);
    fields.Align();
    fields.Basic("orthographic size", m_OrthographicSize);
    fields.Basic("m_Depth", m_Depth);
    fields.Record("m_CullingMask", "BitField", &m_CullingMask, [&] { fields.Basic("m_Bits", m_CullingMask, 0x400001); });
    fields.Basic("m_RenderingPath", m_RenderingPath, kHidden);
    fields.Reference("m_TargetTexture", m_TargetTexture, "RenderTexture");
    fields.Basic("m_TargetDisplay", m_TargetDisplay, kHidden);
    fields.Basic("m_TargetEye", m_TargetEye);
    fields.Basic("m_HDR", m_HDR);
    fields.Basic("m_AllowMSAA", m_AllowMSAA);
    fields.Basic("m_AllowDynamicResolution", m_AllowDynamicResolution, kHidden);
    fields.Basic("m_ForceIntoRT", m_ForceIntoRT);
    fields.Basic("m_OcclusionCulling", m_OcclusionCulling);
    // The five bools before this take a byte each; the padding brings the floats after them back
    // to their alignment.
    fields.Align();
    fields.Basic("m_StereoConvergence", m_StereoConvergence);
    fields.Basic("m_StereoSeparation", m_StereoSeparation);
}

void Camera::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void Camera::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void Camera::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void Camera::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

void Camera::RemapReferences(RemapTransfer& transfer)
{
    Behaviour::RemapReferences(transfer);
    RemapFields fields(transfer);
    // The target texture is the only reference among the camera's own fields, so remapping names
    // it alone and skips the full list.
    fields.Reference("m_TargetTexture", m_TargetTexture, "RenderTexture");
}

namespace
{
void InitializeCameraClass()
{
    // Data stored under the name with the space is read into the field that is now called
    // orthographic.
    RegisterRenamedSerializedField("Camera", "is ortho graphic", "orthographic");
    RegisterCameraAnimationBinding();
}

void CleanupCameraClass() { CleanupCameraAnimationBinding(); }
}

// ---- Frustum measures ----

Vector3f Camera::ViewportToCameraPoint(const Vector3f& p, int eye)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(GetEyeProjectionMatrix(eye), inverse);
    // Viewport 0..1 becomes clip -1..1, so 0.5 is the middle at 0. The returned z is the caller's
    // distance, which stays positive ahead of the camera.
    const float x = 2.0f * p.x - 1.0f, y = 2.0f * p.y - 1.0f, z = 2.0f * (p.z - m_NearClip) / m_FarClip - 1.0f;
    const Matrix4x4f& m = inverse;
    float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, p.z);
    return Vector3f((m[0] * x + m[4] * y + m[8] * z + m[12]) / w, (m[1] * x + m[5] * y + m[9] * z + m[13]) / w, p.z);
}

void Camera::CalculateFrustumCorners(const Rectf& viewport, float distance, Vector3f corners[4], int eye)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(GetEyeProjectionMatrix(eye), inverse);
    // The corners run from bottom left to top left, top right and bottom right; both arrays must
    // keep that order together.
    const float xs[4] = {viewport.x, viewport.x, viewport.x + viewport.width, viewport.x + viewport.width};
    const float ys[4] = {viewport.y, viewport.y + viewport.height, viewport.y + viewport.height, viewport.y};
    const Matrix4x4f& m = inverse;
    for (int i = 0; i < 4; ++i)
    {
        const float x = 2.0f * xs[i] - 1.0f, y = 2.0f * ys[i] - 1.0f, z = 0.95f;
        float w = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (std::fabs(w) <= 1e-7f)
        {
            corners[i] = Vector3f(0, 0, 0);
            continue;
        }
        Vector3f point((m[0] * x + m[4] * y + m[8] * z + m[12]) / w, (m[1] * x + m[5] * y + m[9] * z + m[13]) / w, -(m[2] * x + m[6] * y + m[10] * z + m[14]) / w);
        // Each corner is stretched along its line from the eye until its z equals the distance. A
        // point at z 4 asked for at 10 is multiplied by 2.5.
        corners[i] = point * (distance / point.z);
    }
}

Vector2f Camera::GetFrustumSize(float distance)
{
    const float kDegreesToRadians = 0.017453292f;
    // The size of an orthographic view does not depend on the distance: size 5 with aspect 2 gives
    // 20 by 10.
    if (m_ProjectionMatrixMode != kProjectionExplicit && m_Orthographic)
    {
        float height = 2.0f * m_OrthographicSize;
        return Vector2f(height * m_Aspect, height);
    }
    if (IsPhysicalCamera())
    {
        float height = 2.0f * distance * std::tan(m_PhysicalFieldOfView * 0.5f * kDegreesToRadians);
        // Without a gate fit the projection keeps the sensor's aspect, so the measure has to do
        // the same.
        float aspect = m_GateFitMode == kGateFitNone ? m_SensorSize.x / m_SensorSize.y : m_Aspect;
        return Vector2f(height * aspect, height);
    }
    if (m_ProjectionMatrixMode == kProjectionImplicit)
    {
        // The height is twice the distance times the tangent of the half angle: 60 degrees at
        // distance 10 gives about 11.55.
        float height = 2.0f * distance * std::tan(GetFov() * 0.5f * kDegreesToRadians);
        return Vector2f(height * m_Aspect, height);
    }
    const Matrix4x4f& m = GetProjectionMatrix();
    if (!HasOffDiagonal3x3(m))
    {
        // Entry (1, 1) is the cotangent of the half angle: a value of 1 means 90 degrees and a
        // height of twice the distance. Dividing it by entry (0, 0) gives the aspect.
        float fov = 2.0f * std::atan(1.0f / m.Get(1, 1));
        float height = 2.0f * distance * std::tan(fov * 0.5f);
        return Vector2f(m.Get(1, 1) / m.Get(0, 0) * height, height);
    }
    // A sheared projection: the width is measured in the world; the height follows the
    // pixel aspect of the viewport.
    Rectf r = GetPixelRect();
    Vector3f left = ScreenToWorldPoint(Vector3f(r.x, r.y, distance));
    Vector3f right = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, distance));
    float width = Magnitude(right - left);
    return Vector2f(width, r.width > 0.0f ? width * r.height / r.width : 0.0f);
}

float Camera::GetFarPlaneWidth()
{
    if (m_ProjectionMatrixMode != kProjectionExplicit)
        return GetFrustumSize(m_FarClip).x;
    Rectf r = GetPixelRect();
    // An explicit matrix may not agree with the stored angle and aspect, so the width is measured
    // between the far plane's two bottom corners.
    return Magnitude(ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip)) - ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip)));
}

Vector3f Camera::GetPhysicalLensShiftOffset() const
{
    if (!IsPhysicalCamera())
        return Vector3f(0, 0, 1);
    // This is the height of the view at distance 1. With 90 degrees it is 2, so a vertical shift
    // of 0.1 moves the offset by 0.2.
    const float t = 2.0f * std::tan(m_PhysicalFieldOfView * 0.5f * 0.017453292f);
    return Vector3f(m_Aspect * m_PhysicalLensShift.x * t, m_PhysicalLensShift.y * t, 1);
}

// ---- Copies and snapshots ----

void Camera::CopyFrom(Camera* source)
{
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    if (source == this)
        return;
    GameObject* ownObject = GetGameObject();
    GameObject* sourceObject = source->GetGameObject();
    if (ownObject != nullptr && sourceObject != nullptr)
    {
        // Position and rotation are copied in world space and the scale in local space, so the
        // camera ends up in the same place even under another parent.
        Transform* own = ownObject->QueryComponent<Transform>();
        Transform* other = sourceObject->QueryComponent<Transform>();
        if (own != nullptr && other != nullptr)
        {
            own->SetLocalScale(other->GetLocalScale());
            own->SetPosition(other->GetPosition());
            own->SetRotation(Normalize(other->GetRotation()));
        }
        ownObject->SetLayer(sourceObject->GetLayer());
    }
    // Every setting and cached matrix; the registration, render loop, callbacks and
    // motion-vector history are this camera's own.
    const Matrix4x4f previous = m_PreviousViewProjection, current = m_CurrentViewProjection;
    m_ClearFlags = source->m_ClearFlags;
    m_BackGroundColor = source->m_BackGroundColor;
    m_ProjectionMatrixMode = source->m_ProjectionMatrixMode;
    m_SensorSize = source->m_SensorSize;
    m_LensShift = source->m_LensShift;
    m_GateFitMode = source->m_GateFitMode;
    m_FocalLength = source->m_FocalLength;
    m_NormalizedViewPortRect = source->m_NormalizedViewPortRect;
    m_NearClip = source->m_NearClip;
    m_FarClip = source->m_FarClip;
    m_FieldOfView = source->m_FieldOfView;
    m_Orthographic = source->m_Orthographic;
    m_OrthographicSize = source->m_OrthographicSize;
    m_Depth = source->m_Depth;
    m_CullingMask = source->m_CullingMask;
    m_RenderingPath = source->m_RenderingPath;
    m_TargetTexture = source->m_TargetTexture;
    m_TargetDisplay = source->m_TargetDisplay;
    m_TargetEye = source->m_TargetEye;
    m_HDR = source->m_HDR;
    m_AllowMSAA = source->m_AllowMSAA;
    m_AllowDynamicResolution = source->m_AllowDynamicResolution;
    m_ForceIntoRT = source->m_ForceIntoRT;
    m_OcclusionCulling = source->m_OcclusionCulling;
    m_StereoConvergence = source->m_StereoConvergence;
    m_StereoSeparation = source->m_StereoSeparation;
    m_EventMask = source->m_EventMask;
    m_Aspect = source->m_Aspect;
    m_ImplicitAspect = source->m_ImplicitAspect;
    m_WorldToCameraMatrix = source->m_WorldToCameraMatrix;
    m_ImplicitWorldToCameraMatrix = source->m_ImplicitWorldToCameraMatrix;
    m_ProjectionMatrix = source->m_ProjectionMatrix;
    m_DirtyProjectionMatrix = source->m_DirtyProjectionMatrix;
    m_WorldToClipMatrix = source->m_WorldToClipMatrix;
    m_SkyboxProjectionMatrix = source->m_SkyboxProjectionMatrix;
    m_ImplicitSkyboxProjectionMatrix = source->m_ImplicitSkyboxProjectionMatrix;
    m_DirtySkyboxProjectionMatrix = source->m_DirtySkyboxProjectionMatrix;
    m_PhysicalFieldOfView = source->m_PhysicalFieldOfView;
    m_PhysicalLensShift = source->m_PhysicalLensShift;
    m_SavedFieldOfView = source->m_SavedFieldOfView;
    m_OpaqueSortMode = source->m_OpaqueSortMode;
    m_TransparencySortMode = source->m_TransparencySortMode;
    m_TransparencySortAxis = source->m_TransparencySortAxis;
    m_TransparencySortFromSettings = source->m_TransparencySortFromSettings;
    m_DepthTextureMode = source->m_DepthTextureMode;
    m_CameraType = source->m_CameraType;
    m_Velocity = source->m_Velocity;
    m_LastPosition = source->m_LastPosition;
    m_PreviousViewProjection = previous;
    m_CurrentViewProjection = current;
}

void Camera::SaveMatrixState()
{
    // There is one slot for the saved state: a second save before the restore replaces the first.
    m_SavedMatrices = {m_WorldToCameraMatrix, m_ProjectionMatrix, m_SkyboxProjectionMatrix, m_ImplicitWorldToCameraMatrix, m_ImplicitSkyboxProjectionMatrix,
                       m_ProjectionMatrixMode};
}

void Camera::RestoreMatrixState()
{
    m_WorldToCameraMatrix = m_SavedMatrices.worldToCamera;
    m_ProjectionMatrix = m_SavedMatrices.projection;
    m_SkyboxProjectionMatrix = m_SavedMatrices.skyboxProjection;
    m_ImplicitWorldToCameraMatrix = m_SavedMatrices.implicitWorldToCamera;
    m_ImplicitSkyboxProjectionMatrix = m_SavedMatrices.implicitSkyboxProjection;
    m_ProjectionMatrixMode = m_SavedMatrices.projectionMode;
    // Implicit matrices are rebuilt from the settings of the moment, while a restored explicit
    // projection is kept because its getter does not recompute it.
    MarkProjectionsDirty();
}

// Returns the live list, not a copy. A loop that creates or destroys cameras has to copy it first,
// as OnRenderTextureDestroyed does.
const std::vector<Camera*>& Camera::GetAllCameras() { return AllCameras(); }

void RegisterCameraClass()
{
    // The messages are created before the class is registered. The registration also carries the
    // pair of functions that set up and take down the renamed field and the animation binding.
    CreateCameraMessages();
    RegisterObjectClass({&Camera::s_Type, Behaviour::GetTypeStatic(), "Camera", "", "Core", 20, sizeof(Camera), &ProduceObjectOfType<Camera>,
                         &InitializeCameraClass, nullptr, &CleanupCameraClass});
}
