#pragma once
// The forward light block of one object: how each light that touches it is applied (the
// base pass's main directional light, additional per-pixel lights drawn one additive
// pass each, up to four per-vertex lights, the rest folded into spherical harmonics) and
// the fades that hide lights changing class. A fixed header followed by the n + v light
// pointers (pixel lights first) and their n + v occlusion values, appended to the loop's
// byte buffer at an 8-byte aligned offset.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ActiveLight;

struct ForwardLightBlock
{
    Vector4f sh[7];
    int32_t probeMode;
    const ActiveLight* mainLight;
    float mainLightOcclusion;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float pixelFade;
    float vertexFade;

    int32_t GetLightCount() const { return pixelLightCount + vertexLightCount; }
    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const float* GetOcclusion() const { return reinterpret_cast<const float*>(GetLights() + GetLightCount()); }
    const ActiveLight* GetPixelLight(int i) const { return GetLights()[i]; }
    const ActiveLight* GetVertexLight(int i) const { return GetLights()[pixelLightCount + i]; }
    // Bytes taken by a block of `lights` lights, padded to keep the next one aligned.
    static size_t SizeFor(int lights) { return (sizeof(ForwardLightBlock) + size_t(lights) * (sizeof(void*) + sizeof(float)) + 7) & ~size_t(7); }
};
static_assert(alignof(ForwardLightBlock) <= 8, "blocks are kept at 8-byte offsets");

struct ActiveLights;
struct LightEntry;
struct LightProbeData;
struct LightProbeProxyVolumeRecord;
struct RenderNode;
struct SharedLightData;
struct SphericalHarmonicsL2;

// Flags of the light-assignment input of one object.
enum ForwardLightAssignmentFlags : uint8_t
{
    kLightAssignLightmapped = 1 << 0,
    kLightAssignVertexLitPath = 1 << 1,
    kLightAssignProbeModeShift = 2, // bits 2-4
    kLightAssignNoAdditionalLights = 1 << 5,
    kLightAssignNoPerObjectLights = 1 << 6,
};

struct ForwardLightAssignment
{
    uint8_t flags = 0;
    int32_t pixelLightLimit = 0;
    // The scene's ambient probe (null: none), copied into the SH of probe modes 0 and 1.
    const SphericalHarmonicsL2* ambientProbe = nullptr;
    // The scene's light probes (null: none): for modes 2-4 they are interpolated at the
    // node's probe sample and, with `probeOcclusion`, give each light its occlusion.
    const LightProbeData* probeData = nullptr;
    bool probeOcclusion = false;
    // The light probe proxy volumes by the nodes' volume index (null: none).
    const dynamic_array<LightProbeProxyVolumeRecord>* proxyVolumes = nullptr;

    int32_t GetProbeMode() const { return (flags >> kLightAssignProbeModeShift) & 7; }
};

// Appends the object's block, built from its ranked light list (most important first).
// Lights of an off-screen-filtered list that are off screen are skipped, except on the
// vertex-lit path. Probe mode 5 takes the SH and probe occlusion of the node's own
// properties; `shadowFade` is added to every light's occlusion read from probes.
void BuildForwardLightBlock(dynamic_array<uint8_t>& buffer, const LightEntry* entries, size_t entryCount, const ActiveLights& lights, const RenderNode& node,
                            bool offScreenFilter, const ForwardLightAssignment& input, float shadowFade);
// Adds one light to the SH as a directional contribution, weighted by `weight` and, for
// local lights, by the attenuation at the bounds.
void AddLightToSH(const Vector3f& center, const Vector3f& extents, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight);

// Appends a block without lights: zero SH, the probe mode, occlusion and fades 1.
void AppendEmptyForwardLightBlock(dynamic_array<uint8_t>& buffer, int32_t probeMode);
inline const ForwardLightBlock& ForwardLightBlockAt(const dynamic_array<uint8_t>& buffer, int32_t offset)
{
    return *reinterpret_cast<const ForwardLightBlock*>(buffer.data() + offset);
}
// Equal when the main light, the counts, whether the probe mode is 0 and the light
// pointers agree and the occlusions and fades differ by at most 1e-6.
bool LightBlocksEqual(const ForwardLightBlock& a, const ForwardLightBlock& b);
