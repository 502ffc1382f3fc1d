/*
 * Packs per-object light data into a byte buffer as consecutive blocks: a header, then the
 * pointers of the pixel and vertex lights, then one occlusion value per pointer.
 * BuildForwardLightBlock filters an object's light entries, sorts them into main, pixel and vertex
 * lights or folds them into spherical harmonics, and appends the result.
 * AppendEmptyForwardLightBlock writes a block with no lights, and LightBlocksEqual compares two
 * finished blocks. The blocks hold raw pointers into the camera's ActiveLights, so that array must
 * stay alive and in place while they are in use.
 */
#include "Runtime/Camera/ForwardLightBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Camera/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// The tolerance is absolute and inclusive, and a NaN on either side compares as different.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-6f; }
} // namespace

void AppendEmptyForwardLightBlock(dynamic_array<uint8_t>& buffer, int32_t probeMode)
{
    // The offset is taken before the resize and data() is read after it, because growing the
    // buffer can move its storage.
    const size_t offset = buffer.size();
    const size_t size = ForwardLightBlock::SizeFor(0);
    buffer.resize_initialized(offset + size, 0, false);
    ForwardLightBlock header;
    std::memset(&header, 0, sizeof(header));
    header.probeMode = probeMode;
    header.mainLight = nullptr;
    // Occlusion and both fades start at 1, the same neutral values BuildForwardLightBlock uses
    // when nothing dims a light.
    header.mainLightOcclusion = 1.0f;
    header.pixelFade = 1.0f;
    header.vertexFade = 1.0f;
    std::memcpy(buffer.data() + offset, &header, sizeof(header));
}

// Probe modes only need to agree on being zero or non-zero, so modes 2 and 3 can match. The SH
// constants and mainLightOcclusion are not compared, so a match does not mean identical bytes.
bool LightBlocksEqual(const ForwardLightBlock& a, const ForwardLightBlock& b)
{
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount || a.vertexLightCount != b.vertexLightCount ||
        (a.probeMode == 0) != (b.probeMode == 0))
        return false;
    // Both counts already match here, so one count bounds the arrays of both blocks and each index
    // has the same pixel or vertex role in both.
    const int count = a.GetLightCount();
    const ActiveLight* const* lightsA = a.GetLights();
    const ActiveLight* const* lightsB = b.GetLights();
    const float* occlusionA = a.GetOcclusion();
    const float* occlusionB = b.GetOcclusion();
    for (int i = 0; i < count; ++i)
        if (lightsA[i] != lightsB[i] || !Near(occlusionA[i], occlusionB[i]))
            return false;
    return Near(a.pixelFade, b.pixelFade) && Near(a.vertexFade, b.vertexFade);
}

namespace
{
constexpr int kMaxVertexLights = 4;
// Also sizes the vertex array for both paths; the normal path stops at kMaxVertexLights.
constexpr int kMaxVertexLitLights = 8;

// The fade between the entry at `at` and its neighbours; -1 when none applies.
float NeighbourFade(const LightEntry* entries, int count, int at)
{
    if (at <= 0 || at >= count - 1)
        return -1.0f;
    // Expects importance to fall along the list. Importances 5, 3, 1 give a gap of 4 and a fade of
    // 2 / 4.001, about 0.5; the closer the entry is to its successor, the nearer the fade gets to
    // 0.
    const float gap = entries[at - 1].importance - entries[at + 1].importance;
    // Written as a negated test so that a NaN gap, such as infinity minus infinity, is rejected
    // along with large ones.
    if (!(gap < 1000.0f))
        return -1.0f;
    return std::clamp((entries[at].importance - entries[at + 1].importance) / (gap + 0.001f), 0.0f, 1.0f);
}

// A light's occlusion at the object: from the node's own probe occlusion (mode 5), from the
// scene's probes (modes 2 and above, when asked), else 1.
float LightOcclusion(const ActiveLight* light, const RenderNode& node, const ForwardLightAssignment& input, int32_t probeMode, float shadowFade)
{
    static const int32_t s_ProbesOcclusion = GetPropertyNameID("nuvro_ProbesOcclusion");
    Vector4f custom;
    if (probeMode == kProbeModeCustom && FindRenderNodeSheetVector(node, s_ProbesOcclusion, custom))
    {
        // A light without a channel from 0 to 3 counts as unoccluded. shadowFade then lifts the
        // value towards 1: 0.3 with a fade of 0.5 gives 0.8.
        const int32_t channel = light != nullptr ? light->occlusionMaskChannel : -1;
        const float value = channel >= 0 && channel < 4 ? (&custom.x)[channel] : 1.0f;
        return std::clamp(value + shadowFade, 0.0f, 1.0f);
    }
    if (probeMode >= 2 && input.probeOcclusion && input.probeData != nullptr)
    {
        const int32_t lightId = light != nullptr ? light->probeOcclusionLightIndex : -1;
        return std::clamp(GetProbeOcclusionForLight(*input.probeData, GetRenderNodeProbeCoordinates(node), lightId) + shadowFade, 0.0f, 1.0f);
    }
    return 1.0f;
}
} // namespace

// Adds the light as a directional one. For other types, brightness falls with squared distance
// relative to squared range: at distance 5 and range 10 the scale is weight / 7.25.
void AddLightToSH(const Vector3f& center, const Vector3f& extents, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    const Vector4f c = light.GetFinalColor();
    if (light.type == kLightDirectional)
    {
        const Vector3f forward = light.GetDirection();
        sh.AddDirectionalLight(Vector3f(-forward.x, -forward.y, -forward.z), ColorRGBAf(c.x * weight, c.y * weight, c.z * weight, c.w));
        return;
    }
    const Vector3f toLight = light.GetPosition() - center;
    const float length2 = Dot(toLight, toLight);
    // A light at the object's centre has no usable direction, so a zero vector avoids dividing by
    // zero.
    const Vector3f direction = length2 > 1e-30f ? toLight * (1.0f / std::sqrt(length2)) : Vector3f(0, 0, 0);
    const float range = light.GetRange();
    const float r2 = range * range;
    const float s2 = Dot(extents, extents);
    // The object's squared half-diagonal acts as a minimum distance, so a light inside a large
    // object does not reach full strength. A range smaller than that half-diagonal dims it again
    // by r2 / s2.
    float scale = weight / (1.0f + 25.0f * std::max(length2, s2) / r2);
    if (r2 < s2)
        scale *= r2 / s2;
    sh.AddDirectionalLight(direction, ColorRGBAf(c.x * scale, c.y * scale, c.z * scale, c.w));
}

void BuildForwardLightBlock(dynamic_array<uint8_t>& buffer, const LightEntry* entries, size_t entryCount, const ActiveLights& lights, const RenderNode& node,
                            bool offScreenFilter, const ForwardLightAssignment& input, float shadowFade)
{
    const uint8_t flags = input.flags;
    const bool vertexLitPath = (flags & kLightAssignVertexLitPath) != 0;
    const bool lightmapped = (flags & kLightAssignLightmapped) != 0;
    const int32_t probeMode = input.GetProbeMode();
    const size_t lightCount = lights.lights.size();

    // Entries whose light index is outside the camera's lights are dropped here.
    dynamic_array<LightEntry> kept(kMemTempAlloc);
    kept.reserve(entryCount);
    for (size_t i = 0; i < entryCount; ++i)
    {
        if (entries[i].lightIndex < 0 || size_t(entries[i].lightIndex) >= lightCount)
            continue;
        // The vertex-lit path keeps off-screen lights even when the filter is on.
        if (offScreenFilter && !vertexLitPath && lights.lights[size_t(entries[i].lightIndex)].offScreen != 0)
            continue;
        kept.push_back(entries[i]);
    }
    // fadeAt and w below index this filtered list, so fades compare neighbours that survived
    // filtering.
    const LightEntry* list = kept.data();
    const int count = int(kept.size());

    SphericalHarmonicsL2 sh;
    sh.SetZero();
    const ActiveLight* mainLight = nullptr;
    const ActiveLight* vertex[kMaxVertexLitLights];
    int n = 0, v = 0;
    float pixelFade = 1.0f, vertexFade = 1.0f;
    dynamic_array<const ActiveLight*> pixelLights(kMemTempAlloc);

    if (vertexLitPath)
    {
        // This path takes the first eight entries as they come, with no main light, SH or fades.
        v = std::min(count, kMaxVertexLitLights);
        for (int i = 0; i < v; ++i)
            vertex[i] = &lights.lights[size_t(list[i].lightIndex)];
    }
    else
    {
        const uint32_t layerBit = 1u << (node.layer % 32);
        if (lights.hasMainLight != 0 && lightCount > 0)
        {
            // Light 0 can become the main light without appearing in the object's entries,
            // provided its culling mask includes the node's layer and it has no cookie.
            const ActiveLight& first = lights.lights[0];
            if ((first.cullingMask & layerBit) != 0 && first.hasCookie == 0)
                mainLight = &first;
        }
        if ((probeMode == 0 || probeMode == 1) && input.ambientProbe != nullptr)
            sh = *input.ambientProbe;
        int fadeAt = -1;
        if ((flags & kLightAssignNoPerObjectLights) == 0)
        {
            for (int k = 0; k < count; ++k)
            {
                if (list[k].lightIndex == 0 && mainLight != nullptr)
                    continue;
                const ActiveLight& light = lights.lights[size_t(list[k].lightIndex)];
                const int mode = light.renderMode;
                if (mainLight == nullptr && mode != kLightRenderModeNotImportant && light.type == kLightDirectional && light.hasCookie == 0)
                    mainLight = &light;
                else if ((flags & kLightAssignNoAdditionalLights) == 0 &&
                         (mode == kLightRenderModeImportant || (mode != kLightRenderModeNotImportant && n < input.pixelLightLimit)))
                {
                    // Important lights get in even past the limit, yet still raise n and so use up
                    // room for the others.
                    pixelLights.push_back(&light);
                    ++n;
                    // Only a non-important light that exactly fills the limit is faded. With a
                    // limit of 2 and two such lights, fadeAt is the second one's index.
                    if (n == input.pixelLightLimit && mode != kLightRenderModeImportant)
                        fadeAt = k;
                }
                else if (!lightmapped)
                {
                    // Directional lights and those beyond the fourth vertex slot go into SH;
                    // lightmapped objects drop them instead.
                    if (light.type == kLightDirectional || v >= kMaxVertexLights)
                    {
                        if (light.light != nullptr)
                            AddLightToSH(node.worldAABB.m_Center, node.worldAABB.m_Extent, *light.light, sh, 1.0f);
                    }
                    else
                        vertex[v++] = &light;
                }
            }
            const int vertexBefore = v;
            bool insertedAtFour = false;
            const float fade = NeighbourFade(list, count, fadeAt);
            if (fade >= 0.0f)
            {
                pixelFade = fade;
                // The fading light stays a pixel light and is also added to the cheaper tier: SH
                // receives 1 - fade, so a fade of 0.4 adds 0.6 there, while other types take the
                // first vertex slot.
                const ActiveLight& light = lights.lights[size_t(list[fadeAt].lightIndex)];
                if (!lightmapped)
                {
                    if (light.type == kLightDirectional)
                    {
                        if (light.light != nullptr)
                            AddLightToSH(node.worldAABB.m_Center, node.worldAABB.m_Extent, *light.light, sh, 1.0f - fade);
                    }
                    else
                    {
                        insertedAtFour = v == kMaxVertexLights;
                        const int moved = std::min(v, kMaxVertexLights - 1);
                        // Shifts from the top down so no pointer is overwritten before it is
                        // copied. With four lights present, the last one gives up its slot.
                        for (int i = moved; i > 0; --i)
                            vertex[i] = vertex[i - 1];
                        vertex[0] = &light;
                        v = std::min(v + 1, kMaxVertexLights);
                    }
                }
            }
            // Uses the count from before the insertion, since the inserted light has no extra list
            // entry. For two pixel lights followed by four vertex lights, an insertion gives 2 + 4
            // - 2 = 4, the last vertex light still held.
            const int w = n + vertexBefore - (insertedAtFour ? 2 : 1);
            if (v > 0)
            {
                const float vertexWeight = NeighbourFade(list, count, w);
                if (vertexWeight >= 0.0f)
                    vertexFade = vertexWeight;
            }
        }
        if (probeMode >= 2 && probeMode <= 4 && input.probeData != nullptr && !ProxyVolumeReplacesProbes(node, input.proxyVolumes))
        {
            SphericalHarmonicsL2 probes;
            InterpolateProbeSH(*input.probeData, GetRenderNodeProbeCoordinates(node), probeMode, probes);
            // Added rather than assigned, to keep the lights already folded into sh.
            sh += probes;
        }
    }

    const int total = n + v;
    const size_t offset = buffer.size();
    buffer.resize_initialized(offset + ForwardLightBlock::SizeFor(total), 0, false);
    ForwardLightBlock header;
    std::memset(&header, 0, sizeof(header));
    // Custom mode takes the node's own coefficients in place of the accumulated sh.
    if (probeMode == kProbeModeCustom)
        GetRenderNodeCustomSH(node, header.sh);
    else
        sh.GetShaderConstants(header.sh);
    header.probeMode = probeMode;
    header.mainLight = mainLight;
    header.mainLightOcclusion = mainLight != nullptr ? LightOcclusion(mainLight, node, input, probeMode, shadowFade) : 1.0f;
    header.pixelLightCount = n;
    header.vertexLightCount = v;
    header.pixelFade = pixelFade;
    header.vertexFade = vertexFade;
    uint8_t* out = buffer.data() + offset;
    std::memcpy(out, &header, sizeof(header));
    const ActiveLight** pointers = reinterpret_cast<const ActiveLight**>(out + sizeof(ForwardLightBlock));
    for (int i = 0; i < n; ++i)
        pointers[i] = pixelLights[size_t(i)];
    for (int i = 0; i < v; ++i)
        pointers[n + i] = vertex[i];
    // The occlusion floats start right after the last pointer, in the same order as the pointers:
    // pixel lights first, then vertex lights.
    float* occlusion = reinterpret_cast<float*>(pointers + total);
    for (int i = 0; i < total; ++i)
        occlusion[i] = LightOcclusion(pointers[i], node, input, probeMode, shadowFade);
}
