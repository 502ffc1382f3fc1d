#pragma once
// Geometry of shadow-caster culling: the camera's shadow range, the fade parameters, the
// planes that bound the casters of one light (the camera frustum within the shadow
// distance, extruded towards the light by its silhouette edges) and the split of casters
// by cascade or cube face masks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/AABB.h"

constexpr int kMaxShadowCasterPlanes = 10;
// The radius of a shadow range that is not a sphere.
constexpr float kUnboundedShadowRangeRadius = 1e15f;

enum ShadowLightKind : int
{
    kShadowLightSpot = 0,
    kShadowLightDirectional = 1,
    kShadowLightPoint = 2,
};

struct ShadowCasterPlanes
{
    Plane planes[kMaxShadowCasterPlanes];
    int count = 0;
};

// How far ahead of the camera, as a fraction of the shadow distance, the range sphere sits.
float GetShadowRangeSphereOffset(bool orthographic, float fieldOfView);

// Completes a record whose camera values are already copied: the shadow clip matrix,
// the far-plane distance, the range and the layer distances. shadowProjection is the
// quality level's setting (0 = no range sphere); shadowDistance is the camera far
// clipped to the quality level's shadow distance. worldToCamera is used when the camera's
// projection is not an explicit one.
void PrepareShadowCullData(ShadowCullData& data, const CullingParameters& parameters, int shadowProjection, float shadowDistance,
                           bool explicitProjection, const Matrix4x4f& worldToCamera);

// centre.w is 1 when the range is a sphere.
void GetShadowFadeCenterAndRange(const ShadowCullData& data, Vector4f& center, float& distance, float& range);
void CalculateShadowFadeParameters(float cameraFar, Vector4f& out, float strength, float distance, float range);

// light is the light's direction for a directional light, else its position.
void CalculateShadowCasterCullingPlanes(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                        int lightKind, const Vector3f& light, ShadowCasterPlanes& out, const uint8_t skipPlanes[6],
                                        float nearFactor, float farFactor);
bool CalculateSilhouetteEdgePlane(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                  int planeA, int planeB, int planeC, int lightKind, float nearFactor, float farFactor, const Vector3f& light, Plane& out);

// How far a caster of the given radius at centre must be extruded along direction to
// leave the region bounded by the planes; 0 when no plane faces the direction.
float ComputeShadowExtrusionDistance(const Vector3f& direction, const Vector3f& center, const Plane* planes, int count, float radius);

// One cascade of a directional light's shadow as the shadow set-up lays it out: whether
// it is used, its split sphere and its near and far distances from the camera.
struct ShadowCascadeRecord
{
    bool enabled = false;
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
};

constexpr int kMaxShadowCascades = 4;
// Caster planes of a cascade, in blocks of four (at most kMaxShadowCasterPlanes used).
constexpr int kCascadePlaneBlockCount = 3;

// An enabled cascade as caster sorting tests it.
struct ShadowCascadeEntry
{
    uint8_t bit = 0;
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = 0.0f;
    // The sphere in the light's axes (directional lights).
    Vector3f lightSpaceCenter = Vector3f(0, 0, 0);
    float lightSpaceRadius = 0.0f;
    PlaneBlock planes[kCascadePlaneBlockCount] = {};
    int planeCount = 0;
};

// lightAxes are the light's X, Y and Z axes in world space; Z is the direction its light
// travels. A directional light's caster is in the cascades its shadow capsule (the
// caster's bounding sphere swept along the light until it leaves the frustum planes)
// reaches; with more than one cascade, cascades whose planes reject the box are cleared.
uint8_t ComputeCasterCascadeMask(uint8_t cascadeBits, const AABB& caster, const ShadowCascadeEntry* cascades, int cascadeCount,
                                 const Vector3f lightAxes[3], const Plane frustumPlanes[6], bool directional);
// One mask per caster box, over at most kMaxShadowCascades cascade records.
void ComputeCascadeMasks(uint8_t* masks, const AABB* casters, int32_t casterCount, const ShadowCascadeRecord* cascades, int cascadeCount,
                         const Vector3f lightAxes[3], const ShadowCullData& data, int lightKind);
// Bit j of a caster's mask is set when its box passes the four side planes of cube face j
// (the face's projection times its view).
void ComputePointLightFaceMasks(uint8_t* masks, const AABB* casters, int32_t casterCount, const Matrix4x4f views[6], const Matrix4x4f projections[6]);

// List i receives the indices whose mask has bit i, in order.
void SplitCastersByMask(std::vector<int32_t>* lists, const uint8_t* masks, const int32_t* indices, int32_t indexCount, int splitCount);

struct ActiveLight;
class CullResults;
struct ShadowedLightCulling;

// The light's copy of the camera's culling parameters with its caster planes (near factor
// 1, far factor the shadow distance over the far distance of the shadow clip matrix).
void PrepareLightShadowCulling(const ActiveLight& light, const ShadowCullData& data, ShadowedLightCulling& record);
// Gives each light from `first` on that is on screen, casts shadows and has a shadow type
// its shadowed-light index and its caster culling record.
void AssignShadowedLightIndices(CullResults& results, size_t first);
// Culls the casters of records [first, end) from the camera's renderer lists by their
// lights' caster planes, in jobs after the occlusion query when the job system runs;
// with bounds the casters' bounds are gathered.
void CullShadowCastersForLights(CullResults& results, size_t first, size_t end, bool bounds);
// The same for spot and point lights, kept further to a spot light's cone or a point
// light's sphere; it runs where it is called (light culling's finishing job).
void CullLocalLightShadowCasters(CullResults& results, size_t first, size_t end, bool bounds);
