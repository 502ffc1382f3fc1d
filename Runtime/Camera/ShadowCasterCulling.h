#pragma once
// Geometry of shadow-caster culling: the camera's shadow range, the fade parameters, the
// planes that bound the casters of one light (the camera frustum within the shadow
// distance, extruded towards the light by its silhouette edges) and the split of casters
// by cascade or cube face masks.

#include <cstdint>
#include <vector>

#include "Runtime/Camera/ShadowCullData.h"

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

// List i receives the indices whose mask has bit i, in order.
void SplitCastersByMask(std::vector<int32_t>* lists, const uint8_t* masks, const int32_t* indices, int32_t indexCount, int splitCount);
