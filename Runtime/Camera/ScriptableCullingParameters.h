#pragma once
// The culling record a camera hands to a scripted render pipeline: the camera's base
// culling values, its clip distances and rectangle, its matrices, the culling matrix and
// planes, the shadow distance and, for stereo, the combined view of both eyes.
//
// Two plane sets: cullingPlanes bound what the camera sees (near and far at the camera's
// own clip distances); shadowCullingPlanes are the same planes with the far plane moved to
// the shadow distance, which is never beyond the camera's far clip.

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Camera;

enum ScriptableCullingFlags : int32_t
{
    kScriptableCullingAlways = 0x0C,   // set on every record
    kScriptableCullingStereo = 0x10,
    kScriptableCullingShadows = 0x40,  // shadows are wanted
};

inline constexpr uint64_t kDefaultSceneCullingMask = 0x8000000000000000ull;

struct ScriptableCullingParameters
{
    // Position, level-of-detail values, layer distances and their mode (as the camera's
    // own cull applies them), culling and scene masks.
    CullingParameters base;
    float farClip = 0.0f;
    Rectf pixelRect;
    Vector3f viewDirection = Vector3f(0, 0, 1);
    float projectionNear = 0.0f;  // as the projection matrix implies them
    float projectionFar = 0.0f;
    float cameraNear = 0.0f;
    float cameraFar = 0.0f;
    float aspect = 1.0f;
    Matrix4x4f cameraToWorld = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f worldToClip = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f clipToWorld = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f cullingMatrix = Matrix4x4f(Matrix4x4f::IdentityTag{});
    // Rebuilt from the projection-implied near and far, the field of view and the aspect.
    Matrix4x4f projection = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f eyeViewProjection[2] = {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{})};
    Matrix4x4f worldToCamera = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Plane cullingPlanes[6] = {};  // left, right, bottom, top, near, far
    Plane shadowCullingPlanes[6] = {};
    float farPlaneOffset = 0.0f;  // forward . camera position
    float shadowDistance = 0.0f;
    int32_t cameraCullingMask = 0;
    int32_t cameraInstanceID = 0;
    float stereoValue = 0.0f;
    int32_t flags = 0;
    bool hasObliqueProjection = false;  // the projection has row-2 terms in columns 0 or 1
    bool orthographic = false;
    float threshold = -1.0f;
    Matrix4x4f stereoView = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f stereoProjection = Matrix4x4f(Matrix4x4f::IdentityTag{});
    // The camera's orientation: its right, up and forward unit vectors and the Euler
    // angles (degrees) of its world rotation.
    Vector3f cameraRight = Vector3f(1, 0, 0);
    Vector3f cameraUp = Vector3f(0, 1, 0);
    Vector3f cameraForward = Vector3f(0, 0, 1);
    Vector3f cameraEulerAngles = Vector3f(0, 0, 0);
    // The values copied from the camera: its velocity, which the culling's camera
    // description hands to the visible renderers' callbacks.
    Vector3f cameraVelocity = Vector3f(0, 0, 0);
    // The camera's per-layer cull distances as it stores them (0: no limit) and whether
    // they are measured as radii around the camera (1) or along its view axis (0).
    float layerCullDistances[32] = {};
    uint8_t layerCullSpherical = 0;
};

// The current quality level's shadow values; until quality settings answer, shadows are
// off and the distance is the camera's far clip.
struct ShadowQualityValues
{
    int32_t shadows = 0;
    float shadowDistance = 0.0f;
};
typedef bool (*ShadowQualityFunction)(ShadowQualityValues& values);
void SetShadowQualityFunction(ShadowQualityFunction function);

// The camera's base culling values: position, level-of-detail view values and masks.
void PrepareCameraCullingParameters(Camera& camera, CullingParameters& parameters);
// Whether the camera can render: a rectangle with area, a far clip beyond the near one,
// and a non-zero field of view (perspective) or size (orthographic).
bool CanCameraRender(Camera& camera);
// Fills the record; false (record untouched) when the camera cannot render. With
// stereoAware, a stereo camera whose VR device has combined matrices for it is culled
// through them.
bool GetScriptableCullingParameters(Camera& camera, bool stereoAware, ScriptableCullingParameters& parameters);
// The six planes of a world-to-clip matrix (left, right, bottom, top, near, far), normals
// inward and normalised.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane planes[6]);
