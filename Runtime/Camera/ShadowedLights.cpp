/*
 * Takes the shadowed lights of a forward loop from culling to drawing. PrepareShadowedLights finds
 * a cached map or culls casters for each light, PrepareForwardShadowMaps then renders or reuses
 * the maps, and SetupLightShadowForDraw binds one light's result before its objects draw.
 * ReleaseForwardShadows ends the sequence by returning temporary textures and caster references.
 * The entries carry the state between these steps, while the keywords and built-in constants
 * belong to the current pass and are overwritten light by light. ShadowedLightList is a simpler
 * holder of lights, cached records and casters with its own release.
 */
#include "Runtime/Camera/ShadowedLights.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSetup.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/ShadowRendering.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Padding added on both sides of the receiver bounds before caster culling: an extent of 0 to 1 is
// culled as -0.01 to 1.01, so a flat receiver still has some thickness.
constexpr float kReceiverMargin = 0.01f;

// A negative slot means there is nowhere to write the value, so the call does nothing and leaves
// the changed flag alone.
void WriteShadowVector(BuiltinShaderParams& builtins, int slot, const Vector4f& value)
{
    if (slot < 0)
        return;
    std::memcpy(builtins.vectors[slot], &value.x, sizeof(float) * 4);
    builtins.changed = true;
}

// Cascades count as enabled when there are no graphics settings.
bool TierUsesCascades()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    return settings == nullptr || settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps;
}

int32_t LightInstanceID(const ActiveLight& light) { return light.light != nullptr ? light.light->instanceID : 0; }

// The screen-space shadows of a cascaded directional light, with the light's own
// constants set for the collection.
Texture* RenderLightShadowMap(ForwardShadows& shadows, const CachedShadowMap& record, const ActiveLight& light, ShaderPassContext& passContext)
{
    ShadowRendering* rendering = GetShadowRendering();
    if (rendering == nullptr || light.light == nullptr)
        return nullptr;
    // Both set-up calls come before the collection because it reads the light's constants from
    // this pass context. The first matrix of the record stands for the map here; the cascades'
    // further matrices reach the collection through the record itself.
    SetupShadowSamplingParams(shadows, light, record.shadowMap, record.worldToShadow[0], passContext);
    SetupForwardAddLight(*light.light, passContext, LightTexture(), GetDefaultSpotCookie(), GetLightAttenuationTexture(), 1.0f);
    return rendering->CollectScreenSpaceShadows(light, record, light.light->shadowType, shadows.shadowProjection, passContext);
}
} // namespace

void ShadowedLightEntry::GrowReceivers(const Vector3f& min, const Vector3f& max)
{
    receiverMin = Vector3f(std::min(receiverMin.x, min.x), std::min(receiverMin.y, min.y), std::min(receiverMin.z, min.z));
    receiverMax = Vector3f(std::max(receiverMax.x, max.x), std::max(receiverMax.y, max.y), std::max(receiverMax.z, max.z));
}

// Lights are matched by address, not by instance ID, so a copy of an ActiveLight is not found.
const ShadowedLightEntry* ForwardShadows::Find(const ActiveLight* light) const
{
    if (light == nullptr)
        return nullptr;
    if (main.light == light)
        return &main;
    for (const ShadowedLightEntry& entry : additional)
        if (entry.light == light)
            return &entry;
    return nullptr;
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    // The loop relies on the shadow keywords being numbered without a gap between these two; one
    // placed outside the range would carry over from one light to the next.
    for (int keyword = kKeywordShadowsDepth; keyword <= kKeywordShadowsSingleCascade; ++keyword)
        keywords.Disable(keyword);
}

bool SoftShadowsAllowed(const QualitySetting* level)
{
    const BuildSettings* build = GetBuildSettings();
    const bool built = build == nullptr || (build->HasShadows() && build->HasSoftShadows());
    // Missing build settings count as a build with soft shadows, but a missing quality level turns
    // them off. A level value of 1 is not enough, nor is a shadow distance of 0.
    return built && !GetGraphicsCaps().softShadowsUnsupported && level != nullptr && level->shadows > 1 && level->shadowDistance > 0.0f;
}

bool LocalLightShadowsBuilt()
{
    const BuildSettings* build = GetBuildSettings();
    return build == nullptr || build->HasLocalLightShadows();
}

// Leaves exactly one of the screen, cube and depth keywords enabled, with the screen choice
// overriding the light type. For example, a directional light of shadow type 2 with projection 1,
// screen and soft both true, gets the soft, split-sphere and screen keywords; a point light with
// screen false gets the cube keyword.
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, int shadowProjection, bool screen, bool soft)
{
    ClearShadowKeywords(keywords);
    if (shadowType == 2 && soft)
        keywords.Enable(kKeywordShadowsSoft);
    if (shadowProjection == 1 && shadowType != 0 && lightType == kLightDirectional)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    keywords.Enable(screen ? kKeywordShadowsScreen : lightType == kLightPoint ? kKeywordShadowsCube : kKeywordShadowsDepth);
}

// The receiver bounds must be complete before this call, since the casters are culled against
// them. The entry keeps the address of the light, which therefore has to outlive it.
void SetupShadowedLightEntry(ShadowedLightEntry& entry, const ActiveLight& light, const ShadowCullData* cullData, ShadowMapCache* cache)
{
    entry.light = &light;
    entry.cached = cache != nullptr ? cache->Find(LightInstanceID(light)) : nullptr;
    // A cached map needs no casters, so the cull is skipped and the casters pointer is left as it
    // was.
    if (entry.cached != nullptr)
        return;
    ShadowRendering* rendering = GetShadowRendering();
    if (rendering == nullptr)
        return;
    const Vector3f margin(kReceiverMargin, kReceiverMargin, kReceiverMargin);
    entry.casters = rendering->CullShadowCasters(light, cullData, entry.receiverMin - margin, entry.receiverMax + margin);
}

// Returns the gathered main light only if it has a cached map or casters, and null otherwise. In
// the latter case the main entry's light is cleared too, so that Find and the map rendering pass
// over it. An additional light without casters keeps its light pointer and simply gets no map.
const ActiveLight* PrepareShadowedLights(ForwardShadows& shadows, const ActiveLight* gatheredMain)
{
    const ActiveLight* main = nullptr;
    if (gatheredMain != nullptr)
    {
        SetupShadowedLightEntry(shadows.main, *gatheredMain, shadows.cullData, shadows.cache);
        if (shadows.main.cached != nullptr)
        {
            shadows.main.shadowTexture = shadows.main.cached->shadowMap;
            main = gatheredMain;
        }
        else if (shadows.main.casters != nullptr)
            main = gatheredMain;
        else
            shadows.main.light = nullptr;
    }
    for (ShadowedLightEntry& entry : shadows.additional)
    {
        // The gathered main light was set up above; doing it again here would cull its casters a
        // second time.
        if (entry.light == nullptr || entry.light == gatheredMain)
            continue;
        SetupShadowedLightEntry(entry, *entry.light, shadows.cullData, shadows.cache);
        if (entry.cached != nullptr)
        {
            entry.shadowTexture = entry.cached->shadowMap;
            entry.worldToShadow = entry.cached->worldToShadow[0];
        }
    }
    return main;
}

// Expects entries already filled by PrepareShadowedLights. The soft flag and the fade values are
// stored in the shared state first, because rendering a directional light's map may set up
// sampling parameters from them before any object is drawn.
void PrepareForwardShadowMaps(ForwardShadows& shadows, Camera* camera, uint32_t flags, ShaderPassContext& passContext)
{
    ClearShadowKeywords(passContext.keywords);
    QualitySettings* quality = GetQualitySettingsPtr();
    shadows.soft = SoftShadowsAllowed(quality != nullptr ? &quality->GetCurrent() : nullptr);
    if (shadows.cullData != nullptr)
    {
        Vector4f center;
        GetShadowFadeCenterAndRange(*shadows.cullData, center, shadows.fadeDistance, shadows.fadeRange);
        WriteShadowVector(GetGfxDevice().GetBuiltinParams(), GetBuiltinVectorSlots().shadowFadeCenterAndType, center);
    }
    // Records whether there was any entry to handle, not whether a map was rendered, so an
    // additional entry without casters still leads to the camera set-up below.
    bool any = false;
    if (shadows.main.light != nullptr)
    {
        any = true;
        if (shadows.main.cached != nullptr || shadows.main.casters != nullptr)
            RenderForwardShadowMap(shadows, shadows.main, passContext);
    }
    for (ShadowedLightEntry& entry : shadows.additional)
    {
        any = true;
        if (entry.light != nullptr && (entry.cached != nullptr || entry.casters != nullptr))
            RenderForwardShadowMap(shadows, entry, passContext);
    }
    // The camera is set up again after the shadow work, with the target flag added to the caller's
    // flags. The keywords are cleared afterwards so that the last light's choice does not reach
    // the first draw.
    if (any && camera != nullptr)
    {
        camera->SetupRender(passContext, camera->ExtractRenderState(), flags | kRenderFlagSetupTarget);
        ClearShadowKeywords(passContext.keywords);
    }
}

// Produces the texture an entry will be sampled with, from its cached record or from a new render.
// Lights other than directional ones, and tiers without cascades, use the shadow map directly. A
// cascaded directional light uses a screen-space texture collected from its map. The entry must
// have a light, and its casters stay held afterwards until ReleaseForwardShadows.
void RenderForwardShadowMap(ForwardShadows& shadows, ShadowedLightEntry& entry, ShaderPassContext& passContext)
{
    const ActiveLight& light = *entry.light;
    const int shadowType = light.light != nullptr ? light.light->shadowType : 0;
    SetShadowKeywords(passContext.keywords, light.type, shadowType, shadows.shadowProjection, false, shadows.soft);

    CachedShadowMap fresh;
    const bool cached = entry.cached != nullptr;
    if (!cached)
    {
        ShadowRendering* rendering = GetShadowRendering();
        // A failed render may have left the record partly filled, so it is replaced by an empty
        // one. Its null texture then clears the keywords below and keeps the record out of the
        // cache.
        if (rendering == nullptr || entry.casters == nullptr || !rendering->RenderShadowMap(light, *entry.casters, fresh))
            fresh = CachedShadowMap();
    }
    // For a new map this is a reference to fresh, so a texture swapped into fresh later also
    // changes what record shows.
    const CachedShadowMap& record = cached ? *entry.cached : fresh;
    entry.shadowTexture = record.shadowMap;
    entry.worldToShadow = record.worldToShadow[0];
    entry.releaseTemporary = false;
    entry.screenSpace = false;

    if (!TierUsesCascades() || record.shadowMap == nullptr || light.type != kLightDirectional)
        ClearShadowKeywords(passContext.keywords);
    else if (shadows.stereo || !cached)
    {
        SetShadowKeywords(passContext.keywords, light.type, shadowType, shadows.shadowProjection, true, shadows.soft);
        Texture* screen = RenderLightShadowMap(shadows, record, light, passContext);
        entry.shadowTexture = screen;
        entry.screenSpace = screen != nullptr;
        // In stereo the collected texture belongs to the entry and is returned by
        // ReleaseForwardShadows, while the cascade map goes to the cache with the record.
        if (shadows.stereo)
        {
            entry.temporary = screen;
            entry.releaseTemporary = true;
        }
        else if (screen != nullptr && screen != fresh.shadowMap)
        {
            // The screen-space texture takes the cascade map's place in the new record;
            // the cascade map is given back rather than dropped.
            if (ShadowRendering* rendering = GetShadowRendering())
                rendering->ReleaseTemporaryTexture(fresh.shadowMap);
            fresh.shadowMap = screen;
        }
    }
    else
    {
        // A mono camera's cached record of a cascaded directional light holds the
        // screen-space shadows its first loop collected.
        entry.screenSpace = true;
    }
    if (!cached && fresh.shadowMap != nullptr && shadows.cache != nullptr)
    {
        shadows.cache->Insert(fresh, LightInstanceID(light));
        // The pointer is taken from the cache because fresh is a local that ends with this call.
        // Later uses of the entry then find the stored copy.
        entry.cached = shadows.cache->Find(LightInstanceID(light));
    }
}

// Writes the constants and the texture one light's shadows are sampled with. A null texture
// returns false before anything is written, which tells the caller to draw unshadowed.
bool SetupShadowSamplingParams(const ForwardShadows& shadows, const ActiveLight& light, Texture* shadowTexture, const Matrix4x4f& worldToShadow,
                               ShaderPassContext& passContext)
{
    if (shadowTexture == nullptr)
        return false;
    BuiltinShaderParams& builtins = GetGfxDevice().GetBuiltinParams();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    if (slots.worldToShadow0 >= 0)
    {
        builtins.matrices[slots.worldToShadow0] = worldToShadow;
        builtins.changed = true;
    }
    static const int32_t s_ShadowMapTexture = GetPropertyNameID("_ShadowMapTexture");
    passContext.properties.SetTextureWithID(s_ShadowMapTexture, shadowTexture->GetTextureID().m_ID, 2, 0);
    const SharedLightData* data = light.light;
    if (light.type == kLightPoint && data != nullptr)
    {
        const Vector3f position = data->GetPosition();
        WriteShadowVector(builtins, slots.lightPositionRange, Vector4f(position.x, position.y, position.z, 1.0f / data->range));
        // The far plane lies 1% beyond the range, and the near plane is 1% of the range, capped at
        // 0.1 and raised to the light's own near plane if that is larger. With range 10 and a
        // light near plane of 0.2, far is 10.1 and near is 0.2, so the first two values are 10.1 /
        // -9.9, about -1.02, and 2.02 / -9.9, about -0.204.
        const float farPlane = data->range * 1.01f;
        const float nearPlane = std::max(data->shadowNearPlane, std::min(data->range * 0.01f, 0.1f));
        WriteShadowVector(builtins, slots.lightProjectionParams,
                          Vector4f(farPlane / (nearPlane - farPlane), farPlane * nearPlane / (nearPlane - farPlane), data->shadowBias, 0.97f));
    }
    Vector4f fade;
    // Without cull data the far distance is passed as 0, and without light data the strength is 1.
    CalculateShadowFadeParameters(shadows.cullData != nullptr ? shadows.cullData->cameraFar : 0.0f, fade, data != nullptr ? data->shadowStrength : 1.0f,
                                  shadows.fadeDistance, shadows.fadeRange);
    WriteShadowVector(builtins, slots.lightShadowData, fade);
    WriteShadowVector(builtins, slots.lightmapFade, fade);
    // Half a texel in texture coordinates: a width of 1024 gives about 0.000488. The floor of 1
    // keeps a reported size of 0 from dividing by zero.
    const float c = 0.5f / float(std::max(shadowTexture->GetGPUWidth(), 1));
    const float d = 0.5f / float(std::max(shadowTexture->GetGPUHeight(), 1));
    // The base slot has to be tested here because the writer checks only the final index: with a
    // base of -1, the second offset would land in slot 0.
    if (slots.shadowOffsets0 >= 0)
    {
        WriteShadowVector(builtins, slots.shadowOffsets0 + 0, Vector4f(-c, -d, 0, 0));
        WriteShadowVector(builtins, slots.shadowOffsets0 + 1, Vector4f(c, -d, 0, 0));
        WriteShadowVector(builtins, slots.shadowOffsets0 + 2, Vector4f(-c, d, 0, 0));
        WriteShadowVector(builtins, slots.shadowOffsets0 + 3, Vector4f(c, d, 0, 0));
    }
    return true;
}

// Chooses between the shadowed and unshadowed state for the next draws. When the state has
// shadows, its pass context must be set as well, since it is dereferenced without a test. An entry
// without a texture ends in the cleared state, so keywords of the previous light do not remain.
void SetupLightShadowForDraw(ShadowDrawState& state, const ActiveLight& light, const ShadowedLightEntry& entry, bool directional)
{
    if (state.shadows != nullptr && SetupShadowSamplingParams(*state.shadows, light, entry.shadowTexture, entry.worldToShadow, *state.passContext))
    {
        // SHADOWS_SCREEN tells the shader to read the collected shadows at the pixel; a
        // directional light's own map (a tier without cascades) is looked up through its
        // matrix under SHADOWS_DEPTH, as a spot light's is.
        const int shadowType = light.light != nullptr ? light.light->shadowType : 0;
        SetShadowKeywords(state.passContext->keywords, light.type, shadowType, state.shadows->shadowProjection, directional && entry.screenSpace,
                          state.shadows->soft);
        state.samplingSet = true;
        return;
    }
    ClearLightShadowForDraw(state);
}

// Only the keywords and the flag are reset; the texture and constants stay bound, and the next
// successful set-up overwrites them.
void ClearLightShadowForDraw(ShadowDrawState& state)
{
    if (state.passContext != nullptr)
        ClearShadowKeywords(state.passContext->keywords);
    state.samplingSet = false;
}

void ReleaseForwardShadows(ForwardShadows& shadows)
{
    ShadowRendering* rendering = GetShadowRendering();
    if (rendering == nullptr)
        return;
    auto release = [&](ShadowedLightEntry& entry) {
        // Only stereo entries own their collected texture. A mono one may sit in the cache, whose
        // ReleaseAll returns it, so releasing it here would give it back twice.
        if (shadows.stereo && entry.releaseTemporary && entry.temporary != nullptr)
            rendering->ReleaseTemporaryTexture(entry.temporary);
        entry.temporary = nullptr;
        entry.releaseTemporary = false;
        if (entry.casters != nullptr)
            rendering->ReleaseShadowCasterData(entry.casters);
        // Clearing the pointers makes a repeated call release nothing a second time.
        entry.casters = nullptr;
    };
    release(shadows.main);
    for (ShadowedLightEntry& entry : shadows.additional)
        release(entry);
}

// Starts a new list after giving back the casters of the old one. The entries point into the given
// light array, which must stay in place while the list is used. The main light is the first
// element when the flag is set, and it is kept even when off screen: of three lights with a main
// one and the last off screen, only the second becomes an additional entry.
void ShadowedLightList::Build(const ActiveLights& lights)
{
    Release();
    const ActiveLight* mainLight = lights.hasMainLight != 0 && !lights.lights.empty() ? &lights.lights[0] : nullptr;
    main.light = mainLight;
    for (const ActiveLight& light : lights.lights)
        if (&light != mainLight && light.onScreen != 0)
            entries.push_back(ShadowedLightListEntry{&light, nullptr, nullptr});
}

// The entry must not hold casters on entry, because the pointer is overwritten without a release.
// Unlike the forward set-up, this passes the receiver bounds on without a margin. The cached
// record is looked up even with shadows off; a light with shadowed index -1 gets no casters.
void ShadowedLightList::Fill(ShadowedLightListEntry& entry, const ActiveLight& light, const ShadowCullData* cullData, ShadowMapCache* cache, bool shadowsOn,
                             const Vector3f& receiverMin, const Vector3f& receiverMax)
{
    entry.light = &light;
    entry.cached = cache != nullptr ? cache->Find(LightInstanceID(light)) : nullptr;
    entry.casters = nullptr;
    if (entry.cached != nullptr || light.shadowedLightIndex == -1 || !shadowsOn)
        return;
    if (ShadowRendering* rendering = GetShadowRendering())
        entry.casters = rendering->CullShadowCasters(light, cullData, receiverMin, receiverMax);
}

void ShadowedLightList::Release()
{
    ShadowRendering* rendering = GetShadowRendering();
    auto release = [rendering](ShadowedLightListEntry& entry) {
        if (entry.casters != nullptr && rendering != nullptr)
            rendering->ReleaseShadowCasterData(entry.casters);
        entry.casters = nullptr;
    };
    release(main);
    for (ShadowedLightListEntry& entry : entries)
        release(entry);
    entries.clear();
    // Resetting the main entry also drops its light and cached pointers, which could otherwise
    // outlast the lights and the cache they lead into.
    main = ShadowedLightListEntry();
}

