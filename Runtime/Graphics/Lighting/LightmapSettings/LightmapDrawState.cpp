/*
 * Turns an object's lightmap indices and a light's baking output into shader keywords, built-in
 * texture bindings and the occlusion mask selector. The public functions take the settings table,
 * light, keyword set and device as arguments, so they can run without active settings. The
 * SetupActive functions wrap them with the active settings manager and the current device, and
 * InstallLightmapShaderState hands those wrappers to the render loops. Keywords are switched off
 * as explicitly as on, because the set may still hold the state of the draw before.
 */
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapDrawState.h"

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Lighting/LightmapShaderState.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// One comparison with this value rules out both reserved indices: 0xFFFD (65533) still names a
// lightmap, while 0xFFFE and 0xFFFF lie above it.
constexpr uint16_t kLastLightmapIndex = 0xFFFD;

bool IsAreaLight(const SharedLightData& light) { return light.type == kLightRectangle || light.type == kLightDisc; }

void SetKeyword(ShaderKeywordSet& keywords, const char* name, bool on)
{
    // The name is registered on first use. If the registry gives no index, the keyword set stays
    // as it was.
    const int index = ShaderKeywordRegistry::GetOrCreate(name);
    if (index == kInvalidShaderKeyword)
        return;
    if (on)
        keywords.Enable(index);
    else
        keywords.Disable(index);
}

// Replaces the texture in the built-in slot of that name. An unknown name or a slot outside the
// table changes nothing.
void BindBuiltinTexture(GfxDevice& device, const char* name, TextureID texture)
{
    int slot = -1;
    if (!FindBuiltinTextureName(name, &slot) || slot < 0 || slot >= kBuiltinTextureCount)
        return;
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    // A built-in texture entry starts with the texture id and its dimension.
    const int32_t fields[2] = {int32_t(texture.m_ID), int32_t(kTexDim2D)};
    // Only the first two 32-bit fields of the entry are overwritten; what follows them in the
    // entry stays as it was.
    std::memcpy(&builtins.textures[slot], fields, sizeof(fields));
    builtins.changed = true;
}

// Returns by value, since an index at or past the end yields a temporary default entry: with two
// entries, index 2 reads as texture id 0 instead of reading out of bounds.
LightmapTextureIDs EntryAt(const std::vector<LightmapTextureIDs>& table, uint16_t index)
{
    return index < table.size() ? table[index] : LightmapTextureIDs();
}

TextureID WhiteTextureID()
{
    // The built-in set has no white texture until it is created; the id is then 0.
    const Texture2D* white = GetBuiltinTextureSet().white;
    return white != nullptr ? white->GetTextureID() : TextureID();
}

// True for a baked light of bake type 1 (mixed) whose mixed lighting mode is 2. Area lights are
// left out because they count as fully baked whatever their stored bake type says.
bool IsMixedWithShadowmask(const SharedLightData& light)
{
    const LightBakingOutput& baking = light.bakingOutput;
    return baking.lightmapBakeType == 1 && baking.isBaked != 0 && !IsAreaLight(light) && baking.mixedLightingMode == 2;
}

void SetActiveDecodeValues(ShaderPassContext& context)
{
    // With no active settings, the decode properties keep the values they had.
    if (const LightmapSettingsManager* settings = GetLightmapSettingsManager())
        SetLightmapDecodeValues(settings->GetLightmapDecodeValues(), settings->GetRealtimeLightmapDecodeValues(false), context);
}

void SetupActiveLightmapKeywords(const RenderNode& node, ShaderPassContext& context)
{
    // The null device limits this call to keywords; no textures are bound here.
    if (const LightmapSettingsManager* settings = GetLightmapSettingsManager())
        SetupLightmapsForRenderer(settings->GetSharedData(), node.data.lightmapIndex, node.data.lightmapIndexDynamic, context.keywords, nullptr);
}

// The loop's flag says whether the quality level draws without a distance shadowmask,
// in which case shadows do not mix with the baked shadowmask.
void SetupActiveShadowmaskChannel(bool noShadowmask, const SharedLightData& light, ShaderPassContext& context)
{
    // The flag arrives negated, so it is inverted into the shadowMixing argument. Without a device
    // there is nowhere to write the selector, and the keywords are left alone too.
    if (HasGfxDevice())
        SetupOcclusionMaskAndMixing(!noShadowmask, light, context.keywords, GetGfxDevice());
}
// The G-buffer objects' shadowmask: the keyword stays on for every object, because the
// pass writes the mask target for all of them (probe-lit ones from their occlusion).
void SetupActiveObjectShadowmask(const RenderNode& node, GfxDevice& device, ShaderPassContext& context)
{
    const LightmapSettingsManager* settings = GetLightmapSettingsManager();
    if (settings == nullptr)
        return;
    const uint16_t index = node.data.lightmapIndex;
    // updateKeyword is false because the keyword is set on the next line whatever the index; an
    // object with index 0xFFFE gets the white texture bound but keeps the keyword on.
    SetShadowMaskTexture(index <= kLastLightmapIndex, settings->GetSharedData(), index, context.keywords, false, device);
    SetKeyword(context.keywords, "SHADOWS_SHADOWMASK", true);
}
} // namespace

// Keywords follow from the indices alone, not from whether the table has such an entry: index 2 in
// a table of two still turns LIGHTMAP_ON on and binds texture id 0. For an index that means none,
// the textures of the earlier draw stay bound and only the keyword goes off.
void SetupLightmapsForRenderer(const SharedLightmapSettingsData& table, uint16_t staticIndex, uint16_t dynamicIndex, ShaderKeywordSet& keywords,
                               GfxDevice* device)
{
    const bool hasStatic = staticIndex <= kLastLightmapIndex;
    const bool hasDynamic = dynamicIndex <= kLastLightmapIndex;
    // One keyword serves both kinds of lightmap, so either index is enough to turn it on in
    // directional mode.
    SetKeyword(keywords, "DIRLIGHTMAP_COMBINED", (hasStatic || hasDynamic) && table.lightmapsMode == kLightmapsModeDirectional);
    SetKeyword(keywords, "LIGHTMAP_ON", hasStatic);
    if (hasStatic && device != nullptr)
    {
        const LightmapTextureIDs entry = EntryAt(table.bakedTextureIDs, staticIndex);
        BindBuiltinTexture(*device, "nuvro_Lightmap", entry.lightmap);
        BindBuiltinTexture(*device, "nuvro_LightmapInd", entry.directional);
    }
    SetKeyword(keywords, "DYNAMICLIGHTMAP_ON", hasDynamic);
    if (hasDynamic && device != nullptr)
    {
        const LightmapTextureIDs entry = EntryAt(table.realtimeTextureIDs, dynamicIndex);
        BindBuiltinTexture(*device, "nuvro_DynamicLightmap", entry.lightmap);
        // The realtime directionality texture is bound only in a directional mode, while the baked
        // directional texture above is bound in either mode.
        if (table.lightmapsMode != kLightmapsModeNonDirectional)
            BindBuiltinTexture(*device, "nuvro_DynamicDirectionality", entry.directional);
    }
}

std::pair<int32_t, int32_t> GetEffectiveLightmapBakeMode(const SharedLightData& light)
{
    const LightBakingOutput& baking = light.bakingOutput;
    // The area test comes first, so a rectangle light that is not baked still gives 2, not 4.
    const int32_t bakeType = IsAreaLight(light) ? 2 : (baking.isBaked != 0 ? baking.lightmapBakeType : 4);
    return {bakeType, baking.mixedLightingMode};
}

void SetupOcclusionMaskAndMixing(bool shadowMixing, const SharedLightData& light, ShaderKeywordSet& keywords, GfxDevice& device)
{
    // A channel from 0 to 3 puts the 1 in that component, so channel 2 gives (0, 0, 1, 0). Other
    // values, such as -1 for a light without a channel, give (1, 0, 0, 0).
    const int32_t channel = light.bakingOutput.occlusionMaskChannel;
    Vector4f selector(1, 0, 0, 0);
    if (channel >= 0 && channel <= 3)
    {
        selector = Vector4f(0, 0, 0, 0);
        (&selector.x)[channel] = 1.0f;
    }
    int slot = -1;
    if (FindBuiltinVectorParam("nuvro_OcclusionMaskSelector", &slot) && slot >= 0 && slot < kBuiltinVectorCount)
    {
        float* values = device.GetBuiltinParams().vectors[slot];
        values[0] = selector.x, values[1] = selector.y, values[2] = selector.z, values[3] = selector.w;
        device.GetBuiltinParams().changed = true;
    }
    // Only lights of this kind depend on the caller's shadowMixing flag; for the rest, the light's
    // own bake mode decides below.
    if (IsMixedWithShadowmask(light))
    {
        SetKeyword(keywords, "SHADOWS_SHADOWMASK", true);
        SetKeyword(keywords, "LIGHTMAP_SHADOW_MIXING", shadowMixing);
        return;
    }
    SetKeyword(keywords, "SHADOWS_SHADOWMASK", false);
    const std::pair<int32_t, int32_t> mode = GetEffectiveLightmapBakeMode(light);
    // Baked lights mix in whatever mixed mode they carry, mixed lights only in mode 1.
    SetKeyword(keywords, "LIGHTMAP_SHADOW_MIXING", mode.first == 2 || (mode.first == 1 && mode.second == 1));
}

void SetShadowMaskTexture(bool useShadowMask, const SharedLightmapSettingsData& table, uint16_t staticIndex, ShaderKeywordSet& keywords, bool updateKeyword,
                          GfxDevice& device)
{
    // White is the fallback both when no mask is wanted and when the table entry has mask id 0.
    TextureID texture = WhiteTextureID();
    if (useShadowMask)
        if (const TextureID mask = EntryAt(table.bakedTextureIDs, staticIndex).shadowMask; mask.IsValid())
            texture = mask;
    BindBuiltinTexture(device, "nuvro_ShadowMask", texture);
    if (updateKeyword)
        SetKeyword(keywords, "SHADOWS_SHADOWMASK", useShadowMask);
}

// The order matters: the first call sets SHADOWS_SHADOWMASK from the light alone, and the last one
// sets it again with the object's index taken into account. A shadowmask light on an object with
// index 0xFFFF thus ends with the keyword off and white bound.
void SetupShadowMaskForLight(bool shadowMixing, const SharedLightData& light, const SharedLightmapSettingsData& table, uint16_t staticIndex,
                             ShaderKeywordSet& keywords, GfxDevice& device)
{
    SetupOcclusionMaskAndMixing(shadowMixing, light, keywords, device);
    const bool useShadowMask = IsMixedWithShadowmask(light) && staticIndex != 0xFFFF;
    SetShadowMaskTexture(useShadowMask, table, staticIndex, keywords, true, device);
}

void SetLightmapDecodeValues(const Vector4f& baked, const Vector4f& realtime, ShaderPassContext& state)
{
    state.properties.SetVector(GetPropertyNameID("nuvro_Lightmap_HDR"), baked);
    state.properties.SetVector(GetPropertyNameID("nuvro_DynamicLightmap_HDR"), realtime);
}

void InstallLightmapShaderState()
{
    LightmapShaderStateFunctions& functions = GetLightmapShaderStateFunctions();
    functions.setLightmapDecodeProperties = &SetActiveDecodeValues;
    functions.setupLightmapKeywords = &SetupActiveLightmapKeywords;
    functions.setupShadowmaskChannel = &SetupActiveShadowmaskChannel;
    functions.setupObjectShadowmask = &SetupActiveObjectShadowmask;
}

// Resets the function table only while it still holds this file's keyword function, so functions
// installed by someone else in the meantime stay in place. The one pointer stands for all four.
void UninstallLightmapShaderState()
{
    LightmapShaderStateFunctions& functions = GetLightmapShaderStateFunctions();
    if (functions.setupLightmapKeywords == &SetupActiveLightmapKeywords)
        ResetLightmapShaderStateFunctions();
}
