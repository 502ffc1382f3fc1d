#pragma once
// Setting up one light's shadow map for a camera render: gathering the light's visible
// casters into the header's render node queue, choosing the map's size, format and
// cascade layout, and starting the projection job that fits the shadow cameras.

#include <cstdint>

#include "Runtime/Graphics/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Math/Vector2.h"

struct ActiveLight;

// The cascade boundaries of a light: one cascade for lights other than directional ones,
// for orthographic cameras and without cascaded maps; entries past the last cascade lie
// just beyond it (each 1.01 times the one before).
struct ShadowCascadeSettings
{
    int32_t lightType = 1;
    bool orthographic = false;
    bool cascadesEnabled = true;
    int32_t cascades = 1; // quality level's cascade count
    float split2 = 1.0f / 3.0f;
    Vector3f split4 = Vector3f(1.0f / 15.0f, 0.2f, 7.0f / 15.0f);
    float nearClip = 0.3f;
    float shadowDistance = 0.0f;
};
int ComputeShadowCascadeSplits(const ShadowCascadeSettings& settings, float distances[kMaxShadowSplits + 1], float fractions[kMaxShadowSplits + 1]);

// The largest map for the light type (custom resolutions take the device's cap), never
// above the device's cap.
int GetMaxShadowMapSize(int lightType, int customResolution, int resolutionShift);
// The map size from the camera's pixel size, or the light's projected size on screen
// (fractions of the viewport), or the custom resolution.
int CalculateShadowMapSize(const ShadowCullData& camera, int lightType, const Vector2f& projectedSize, int resolutionShift, int customResolution);
int NextShadowPowerOfTwo(int value);

// The map's texture format and cube flag (a 2-cascade map is half as high); false when
// the device cannot render the light's map.
bool ChooseShadowMapFormat(ShadowMapJobHeader& header);

// The light's shadow map header with the projection job started, or null when it gets
// no map this frame (empty bounds, no casters, no usable format). casterBounds are the
// bounds the map must cover.
ShadowMapJobHeader* PrepareShadowMap(CullResults& results, const ActiveLight& light, const MinMaxAABB& casterBounds);
