#pragma once
// The lightmap and shadowmask state of one draw: which baked, directional and realtime
// lightmaps and which shadow mask the object's shaders sample (built-in textures of the
// device), the lightmap keywords, the occlusion mask selector of the light drawn and the
// mixed-lighting keywords. Lightmap indices 0xFFFE and 0xFFFF mean none; an index past
// the table reads as an entry of texture id 0.

#include <cstdint>
#include <utility>

#include "Runtime/Math/Vector4.h"

class GfxDevice;
struct ShaderKeywordSet;
struct ShaderPassContext;
struct SharedLightData;
struct SharedLightmapSettingsData;

// Keywords, and unless device is null the lightmap textures of the two indices.
void SetupLightmapsForRenderer(const SharedLightmapSettingsData& table, uint16_t staticIndex, uint16_t dynamicIndex, ShaderKeywordSet& keywords,
                               GfxDevice* device);
// (bake type, mixed lighting mode): area lights count as baked (2), a light not baked as
// realtime (4).
std::pair<int32_t, int32_t> GetEffectiveLightmapBakeMode(const SharedLightData& light);
// "nuvro_OcclusionMaskSelector" and the shadowmask and shadow-mixing keywords for a light.
void SetupOcclusionMaskAndMixing(bool shadowMixing, const SharedLightData& light, ShaderKeywordSet& keywords, GfxDevice& device);
// "nuvro_ShadowMask": the entry's shadow mask when used, else (and for texture id 0) the
// built-in white texture.
void SetShadowMaskTexture(bool useShadowMask, const SharedLightmapSettingsData& table, uint16_t staticIndex, ShaderKeywordSet& keywords, bool updateKeyword,
                          GfxDevice& device);
void SetupShadowMaskForLight(bool shadowMixing, const SharedLightData& light, const SharedLightmapSettingsData& table, uint16_t staticIndex,
                             ShaderKeywordSet& keywords, GfxDevice& device);
// "nuvro_Lightmap_HDR" and "nuvro_DynamicLightmap_HDR" on the state's sheet.
void SetLightmapDecodeValues(const Vector4f& baked, const Vector4f& realtime, ShaderPassContext& state);

// Fills the render loops' lightmap shader state with the active lightmap settings'.
void InstallLightmapShaderState();
void UninstallLightmapShaderState();
