#pragma once
// What the render loops ask of lighting for the lightmap and shadowmask shader state:
// the lightmaps' decode values for a run, the lightmap keywords of the object drawn, the
// shadowmask channel of a light that lights it (its occlusion mask selector and
// keywords) and the shadowmask a deferred object writes into its G-buffer. Lighting
// installs them when it starts; an empty entry sets nothing.

class GfxDevice;
struct RenderNode;
struct ShaderPassContext;
struct SharedLightData;

struct LightmapShaderStateFunctions
{
    // "nuvro_Lightmap_HDR" and "nuvro_DynamicLightmap_HDR" of the active lightmaps.
    void (*setLightmapDecodeProperties)(ShaderPassContext& context) = nullptr;
    // The object's lightmap keywords, from its baked and realtime lightmap indices.
    void (*setupLightmapKeywords)(const RenderNode& node, ShaderPassContext& context) = nullptr;
    // The light's shadowmask channel; `noShadowmask` when the run draws without one.
    void (*setupShadowmaskChannel)(bool noShadowmask, const SharedLightData& light, ShaderPassContext& context) = nullptr;
    // The object's baked shadowmask ("nuvro_ShadowMask": its lightmap's mask, white
    // without one) with "SHADOWS_SHADOWMASK" on, so that its G-buffer pass writes it.
    void (*setupObjectShadowmask)(const RenderNode& node, GfxDevice& device, ShaderPassContext& context) = nullptr;
};

inline LightmapShaderStateFunctions& GetLightmapShaderStateFunctions()
{
    static LightmapShaderStateFunctions s_Functions;
    return s_Functions;
}
inline void ResetLightmapShaderStateFunctions() { GetLightmapShaderStateFunctions() = LightmapShaderStateFunctions(); }
