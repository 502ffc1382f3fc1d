#pragma once
// The shadow culling record of one camera cull: the camera values shadow-caster culling
// and the shadowed-light set-up read, and the shadow range (a sphere ahead of the camera,
// or an unbounded range limited by the far plane).

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Math/Matrix4x4.h"

class CullResults;

struct ShadowCullData
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f clipToWorld;
    Matrix4x4f cullingViewProjection;
    Matrix4x4f worldToClip;
    Matrix4x4f stereoWorldToClip[2];
    Matrix4x4f projection;
    Matrix4x4f shadowClipToWorld;
    Matrix4x4f cullingMatrix;

    uint32_t cameraCullingMask = 0xFFFFFFFFu;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, -1);
    Vector3f cameraVelocity = Vector3f(0, 0, 0);
    Vector3f cameraEulerAngles = Vector3f(0, 0, 0); // radians, in the default rotation order
    float viewportPixelWidth = 0.0f;
    float viewportPixelHeight = 0.0f;

    uint8_t isStereo = 0;
    uint8_t isOrthographic = 0;
    float orthoSize = 0.0f;
    float cameraPixelHeight = 0.0f;

    float layerDistanceBase = 0.0f;
    Plane frustumPlanes[6] = {};
    float farPlaneDistance = 0.0f;
    Plane cullingPlanes[6] = {}; // left, right, bottom, top, near, far

    Vector3f shadowRangeCenter = Vector3f(0, 0, 0);
    float shadowRangeRadius = 0.0f;
    float shadowRangeRadiusSqr = 0.0f;
    uint8_t shadowRangeUseSphere = 0;

    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float cameraNear = 0.0f;
    float cameraFar = 0.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    float shadowClipFar = 0.0f;
    float viewWidthAtFar = 0.0f;

    float layerCullDistances[kCullingLayerCount] = {};
    uint8_t layerCullSpherical = 0;
    uint8_t wholeScreen = 0;

    int32_t replacementShaderID = 0;
    int32_t replacementTag = 0;
    const CullingParameters* cullingParameters = nullptr;
    // The cull that made the record: the shadow system reads a light's visible casters
    // from it. Null for records made outside a camera's cull.
    CullResults* cullResults = nullptr;
};
