#include "Runtime/Camera/ShadowCasterCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
// The outward axis of each frustum plane in clip space.
const Vector3f kClipPlaneAxes[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                    Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes walked as a ring: left, bottom, right, top.
const int kSidePlaneRing[4] = {0, 2, 1, 3};

Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    const float* m = clipToWorld.m_Data;
    const float w = m[3] * clip.x + m[7] * clip.y + m[11] * clip.z + m[15];
    if (w == 0.0f)
        return Vector3f(0, 0, 0);
    return clipToWorld.MultiplyPoint3(clip) / w;
}

Vector3f NormalizeOrZero(const Vector3f& v, float minimumLength)
{
    const float length = Magnitude(v);
    return length < minimumLength ? Vector3f(0, 0, 0) : v / length;
}
} // namespace

float GetShadowRangeSphereOffset(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    return 0.4f * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

void PrepareShadowCullData(ShadowCullData& data, const CullingParameters& parameters, int shadowProjection, float shadowDistance,
                           bool explicitProjection, const Matrix4x4f& worldToCamera)
{
    if (!explicitProjection)
    {
        Matrix4x4f projection;
        if (data.isOrthographic != 0)
        {
            const float size = data.orthoSize;
            projection.SetOrtho(-size * data.aspect, size * data.aspect, -size, size, data.projectionNear, shadowDistance);
        }
        else
            projection.SetPerspective(data.fieldOfView, data.aspect, data.projectionNear, shadowDistance);
        Matrix4x4f shadowWorldToClip;
        MultiplyMatrices4x4(projection, worldToCamera, shadowWorldToClip);
        Matrix4x4f::InvertGeneral(shadowWorldToClip, data.shadowClipToWorld);
        data.shadowClipFar = shadowDistance;
    }
    else
    {
        data.shadowClipToWorld = data.clipToWorld;
        data.shadowClipFar = data.projectionFar;
    }
    data.farPlaneDistance = data.layerDistanceBase + data.cameraFar;
    data.shadowDistance = shadowDistance;

    if (shadowProjection != 0)
    {
        const float offset = GetShadowRangeSphereOffset(data.isOrthographic != 0, data.fieldOfView);
        const Vector3f viewDirection = -data.cameraToWorld.GetAxis(2);
        data.shadowRangeCenter = data.cameraPosition + viewDirection * (offset * shadowDistance);
        data.shadowRangeRadius = (1.0f - offset) * shadowDistance;
        data.shadowRangeUseSphere = 1;
    }
    else
    {
        data.shadowRangeCenter = Vector3f(0, 0, 0);
        data.shadowRangeRadius = kUnboundedShadowRangeRadius;
        data.shadowRangeUseSphere = 0;
    }
    data.shadowRangeRadiusSqr = data.shadowRangeRadius * data.shadowRangeRadius;

    std::memcpy(data.layerCullDistances, parameters.layerCullDistances, sizeof(data.layerCullDistances));
    data.layerCullSpherical = parameters.layerCullMode == kLayerCullSpherical ? 1 : 0;
    data.cullingMatrix = parameters.cullingMatrix;
    data.cullingParameters = &parameters;
}

void GetShadowFadeCenterAndRange(const ShadowCullData& data, Vector4f& center, float& distance, float& range)
{
    const Vector3f& c = data.shadowRangeCenter;
    center = Vector4f(c.x, c.y, c.z, data.shadowRangeUseSphere != 0 ? 1.0f : 0.0f);
    distance = data.shadowDistance;
    range = data.shadowRangeUseSphere != 0 ? data.shadowRangeRadius : data.shadowDistance;
}

void CalculateShadowFadeParameters(float cameraFar, Vector4f& out, float strength, float distance, float range)
{
    if (range > 0.0f)
    {
        const float fade = 0.2f * distance;
        out = Vector4f(1.0f - strength, cameraFar / distance, 1.0f / fade, -(range - fade) / fade);
    }
    else
        out = Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
}

bool CalculateSilhouetteEdgePlane(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                  int planeA, int planeB, int planeC, int lightKind, float nearFactor, float farFactor, const Vector3f& light, Plane& out)
{
    const Vector3f edge = kClipPlaneAxes[planeA] + kClipPlaneAxes[planeB];
    const Vector3f clipEnds[2] = {edge - kClipPlaneAxes[planeC], edge + kClipPlaneAxes[planeC]};
    Vector3f ends[2];
    for (int i = 0; i < 2; ++i)
    {
        ends[i] = ClipToWorldPoint(clipToWorld, clipEnds[i]);
        if (!orthographic)
        {
            const float factor = clipEnds[i].z < 0.0f ? nearFactor : farFactor;
            ends[i] = cameraPosition + (ends[i] - cameraPosition) * factor;
        }
    }
    Vector3f normal;
    if (lightKind == kShadowLightDirectional)
    {
        normal = Cross(NormalizeOrZero(ends[1] - ends[0], 0.00001f), light);
        if (Magnitude(normal) < 0.001f)
            return false;
    }
    else
    {
        normal = Cross(ends[1] - ends[0], light - ends[0]);
        if (Magnitude(normal) < 0.00001f)
            return false;
    }
    normal = Normalize(normal);
    if (Dot(normal, frustumPlanes[planeA].normal + frustumPlanes[planeB].normal) < 0.0f)
        normal = -normal;
    out = Plane(normal, -Dot(normal, ends[0]));
    return true;
}

void CalculateShadowCasterCullingPlanes(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                        int lightKind, const Vector3f& light, ShadowCasterPlanes& out, const uint8_t skipPlanes[6],
                                        float nearFactor, float farFactor)
{
    out.count = 0;
    bool facing[6], valid[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustumPlanes[i];
        bool added;
        if (lightKind == kShadowLightDirectional)
        {
            const float v = Dot(plane.normal, light);
            valid[i] = std::fabs(v) > 0.01f;
            facing[i] = v < 0.0f;
            added = v < 0.0f;
        }
        else
        {
            const float v = plane.distance + Dot(plane.normal, light);
            if (v <= -0.01f)
            {
                facing[i] = false;
                valid[i] = true;
                added = false;
            }
            else
            {
                facing[i] = true;
                valid[i] = v >= 0.01f;
                if (v < 0.0f)
                    plane.distance -= v;
                added = true;
            }
        }
        if (added && skipPlanes[i] == 0)
        {
            out.planes[out.count++] = plane;
            if (out.count == kMaxShadowCasterPlanes)
                return;
        }
    }

    auto appendEdge = [&](int a, int b, int c) {
        Plane plane;
        if (!CalculateSilhouetteEdgePlane(orthographic, frustumPlanes, clipToWorld, cameraPosition, a, b, c, lightKind, nearFactor, farFactor, light, plane))
            return false;
        out.planes[out.count++] = plane;
        return out.count == kMaxShadowCasterPlanes;
    };
    for (int i = 0; i < 4; ++i)
    {
        const int a = kSidePlaneRing[i], b = kSidePlaneRing[(i + 1) % 4];
        if (skipPlanes[a] == 0 && facing[a] != facing[b] && valid[a] && valid[b] && appendEdge(a, b, 5))
            return;
    }
    for (int p = 4; p <= 5; ++p)
    {
        if (skipPlanes[p] != 0)
            continue;
        for (int i = 0; i < 4; ++i)
        {
            const int s = kSidePlaneRing[i], next = kSidePlaneRing[(i + 1) % 4];
            if (facing[p] != facing[s] && valid[p] && valid[s] && appendEdge(p, s, next))
                return;
        }
    }
}

float ComputeShadowExtrusionDistance(const Vector3f& direction, const Vector3f& center, const Plane* planes, int count, float radius)
{
    int nearest;
    const float t = IntersectRayPlanesNearest(Ray(center, direction), planes, count, nearest);
    if (nearest < 0)
        return 0.0f;
    const float s = std::fabs(planes[nearest].GetDistanceToPoint(center)) / (t + 0.0001f);
    return t + radius / (s / std::sqrt(std::max(1.0f - s * s, 0.0f)) + 0.0001f);
}

void SplitCastersByMask(std::vector<int32_t>* lists, const uint8_t* masks, const int32_t* indices, int32_t indexCount, int splitCount)
{
    for (int split = 0; split < splitCount; ++split)
    {
        lists[split].clear();
        for (int32_t i = 0; i < indexCount; ++i)
            if ((masks[i] >> split) & 1)
                lists[split].push_back(indices[i]);
    }
}

uint8_t ComputeCasterCascadeMask(uint8_t cascadeBits, const AABB& caster, const ShadowCascadeEntry* cascades, int cascadeCount,
                                 const Vector3f lightAxes[3], const Plane frustumPlanes[6], bool directional)
{
    uint8_t mask = cascadeBits;
    if (directional)
    {
        const Vector3f& direction = lightAxes[2];
        const Vector3f center = caster.m_Center;
        const float radius = Magnitude(caster.m_Extent);
        const float along = ComputeShadowExtrusionDistance(direction, center, frustumPlanes, 6, radius);
        const Vector3f end = center + direction * along;
        const Vector3f inLight(Dot(center, lightAxes[0]), Dot(center, lightAxes[1]), Dot(center, lightAxes[2]));
        mask = 0;
        for (int i = 0; i < cascadeCount; ++i)
        {
            const ShadowCascadeEntry& cascade = cascades[i];
            const float h = inLight.x - cascade.lightSpaceCenter.x;
            const float v = inLight.y - cascade.lightSpaceCenter.y;
            const float reach = radius + cascade.lightSpaceRadius;
            const float rest = reach * reach - h * h - v * v;
            // Beside the cascade's sphere across the light, or past it along the light.
            if (rest < 0.0f || inLight.z > cascade.lightSpaceCenter.z + std::sqrt(rest))
                continue;
            mask |= cascade.bit;
            if (IsSegmentInsideSphere(center, end, radius, cascade.sphereCenter, cascade.sphereRadius))
                break;
        }
    }
    if (cascadeCount > 1)
    {
        for (int i = 0; i < cascadeCount; ++i)
        {
            const ShadowCascadeEntry& cascade = cascades[i];
            if ((mask & cascade.bit) != 0 && !IntersectAABBPlaneBlocks(caster, cascade.planes, cascade.planeCount))
                mask = uint8_t(mask & ~cascade.bit);
        }
    }
    return mask;
}

void ComputeCascadeMasks(uint8_t* masks, const AABB* casters, int32_t casterCount, const ShadowCascadeRecord* cascades, int cascadeCount,
                         const Vector3f lightAxes[3], const ShadowCullData& data, int lightKind)
{
    const bool directional = lightKind == kShadowLightDirectional;
    cascadeCount = std::clamp(cascadeCount, 0, kMaxShadowCascades);
    if (cascadeCount == 1 && !directional)
        return;
    int first = -1, last = -1;
    for (int i = 0; i < cascadeCount; ++i)
    {
        if (!cascades[i].enabled)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    ShadowCascadeEntry entries[kMaxShadowCascades];
    int used = 0;
    uint8_t allBits = 0;
    for (int i = 0; i < cascadeCount; ++i)
    {
        const ShadowCascadeRecord& record = cascades[i];
        if (!record.enabled)
            continue;
        ShadowCascadeEntry& entry = entries[used++];
        entry.bit = uint8_t(1u << i);
        allBits |= entry.bit;
        entry.sphereCenter = record.sphereCenter;
        entry.sphereRadius = record.sphereRadius;
        if (directional)
        {
            entry.lightSpaceCenter = Vector3f(Dot(record.sphereCenter, lightAxes[0]), Dot(record.sphereCenter, lightAxes[1]), Dot(record.sphereCenter, lightAxes[2]));
            entry.lightSpaceRadius = record.sphereRadius;
        }
        if (cascadeCount == 1)
            continue;
        // The camera's culling planes narrowed to the cascade's depth range: the near
        // plane moves out to the cascade's near distance, the far plane in to its far one.
        Plane planes[6];
        std::copy(data.cullingPlanes, data.cullingPlanes + 6, planes);
        planes[4].distance -= record.nearDistance - data.cameraNear;
        planes[5].distance += record.farDistance - data.shadowDistance;
        const uint8_t skip[6] = {1, 1, 1, 1, uint8_t(i == first ? 1 : 0), uint8_t(i == last ? 1 : 0)};
        const float nearFactor = data.projectionNear > 0.0f ? record.nearDistance / data.projectionNear : 1.0f;
        const float farFactor = data.shadowClipFar > 0.0f ? record.farDistance / data.shadowClipFar : 1.0f;
        ShadowCasterPlanes casterPlanes;
        CalculateShadowCasterCullingPlanes(data.isOrthographic != 0, planes, data.shadowClipToWorld, data.cameraPosition, kShadowLightDirectional,
                                           lightAxes[2], casterPlanes, skip, nearFactor, farFactor);
        entry.planeCount = PrepareOptimizedPlanes(casterPlanes.planes, casterPlanes.count, entry.planes);
    }
    for (int32_t c = 0; c < casterCount; ++c)
        masks[c] = ComputeCasterCascadeMask(allBits, casters[c], entries, used, lightAxes, data.frustumPlanes, directional);
}

void ComputePointLightFaceMasks(uint8_t* masks, const AABB* casters, int32_t casterCount, const Matrix4x4f views[6], const Matrix4x4f projections[6])
{
    Plane faces[6][6];
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f worldToClip;
        MultiplyMatrices4x4(projections[face], views[face], worldToClip);
        ExtractProjectionPlanes(worldToClip, faces[face]);
    }
    for (int32_t c = 0; c < casterCount; ++c)
    {
        uint8_t mask = 0;
        for (int face = 0; face < 6; ++face)
            if (TestPlanesAABBMask(casters[c], faces[face], 15u))
                mask = uint8_t(mask | (1u << face));
        masks[c] = mask;
    }
}
