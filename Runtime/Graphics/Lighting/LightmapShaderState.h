#pragma once
// What the forward loop asks of lighting for the lightmap and shadowmask shader state:
// the lightmaps' decode values for a run, the lightmap keywords of the object drawn and
// the shadowmask channel of a light that lights it (its occlusion mask selector and
// keywords). Lighting installs them when it starts; an empty entry sets nothing.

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
};

inline LightmapShaderStateFunctions& GetLightmapShaderStateFunctions()
{
    static LightmapShaderStateFunctions s_Functions;
    return s_Functions;
}
inline void ResetLightmapShaderStateFunctions() { GetLightmapShaderStateFunctions() = LightmapShaderStateFunctions(); }
