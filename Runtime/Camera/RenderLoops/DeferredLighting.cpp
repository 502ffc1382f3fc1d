// The screen-space passes of the deferred shading path: each visible light drawn from the
// G-buffer into the light target with the states its plan names (a stencil mark pass
// first where its volume can narrow the pixels), and the reflections buffer with the
// default reflection and the visible probes' boxes.

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSetup.h"
#include "Runtime/Camera/RenderLoops/DeferredLightStates.h"
#include "Runtime/Camera/RenderLoops/DeferredLightVolumes.h"
#include "Runtime/Camera/RenderLoops/DeferredReflectionsPlan.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LegacyDeferredLightBuffer.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Camera/ShadowRendering.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshDrawing.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
constexpr uint8_t kStencilCompareEqual = 3;
constexpr uint8_t kDepthCompareGreater = 5;
constexpr uint8_t kDepthCompareAlways = 8;
constexpr int32_t kRasterCullFront = 1;
constexpr int32_t kRasterCullOff = 0;
constexpr int kKeywordLightmapShadowMixing = 14;
constexpr int kKeywordReflectionsLightProbeSH = 16;
constexpr int kKeywordLightsStereoCubemap = 31;
constexpr int kLightmapBakeMixed = 1;
constexpr int kMixedLightingShadowmask = 2;
constexpr float kQuadNearFactor = 1.001f;
constexpr int kLegacyLightBufferType = 8;
constexpr uint32_t kLegacyBindColorNotLoaded = 4;
constexpr int kBlendOne = 1, kBlendZero = 0, kBlendDstColor = 2, kBlendSrcAlpha = 5, kBlendOneMinusSrcAlpha = 10;

// Each member's initialiser asks the registry for its id, so building a LightingRun or calling
// DeferredPropertyNames resolves the whole set afresh.
struct DeferredNames
{
    int32_t lightPos = GetPropertyNameID("_LightPos");
    int32_t lightDir = GetPropertyNameID("_LightDir");
    int32_t lightColor = GetPropertyNameID("_LightColor");
    int32_t lightAsQuad = GetPropertyNameID("_LightAsQuad");
    int32_t lightTexture0 = GetPropertyNameID("_LightTexture0");
    int32_t lightTextureB0 = GetPropertyNameID("_LightTextureB0");
    int32_t shadowMapTexture = GetPropertyNameID("_ShadowMapTexture");
    int32_t srcBlend = GetPropertyNameID("_SrcBlend");
    int32_t dstBlend = GetPropertyNameID("_DstBlend");
    int32_t cameraNormals = GetPropertyNameID("_CameraNormalsTexture");
    int32_t lastCameraNormals = GetPropertyNameID("_LastCameraNormalsTexture");
    int32_t reflectionsTexture = GetPropertyNameID("_CameraReflectionsTexture");
    int32_t occlusionMaskSelector = GetPropertyNameID("nuvro_OcclusionMaskSelector");
};
// Looked up per run: the name registry may restart between runs.
DeferredNames DeferredPropertyNames() { return DeferredNames(); }

void WriteCube(BuiltinShaderParams& builtins, int slot, uint32_t texture)
{
    // A negative slot means that the built-in parameter was not found, and there is no entry to
    // write to.
    if (slot < 0)
        return;
    // A built-in texture entry starts with the texture id and its dimension.
    const int32_t fields[2] = {int32_t(texture), int32_t(kTexDimCUBE)};
    std::memcpy(&builtins.textures[slot], fields, sizeof(fields));
    // The copy writes straight into the entry, so the change has to be flagged by hand.
    builtins.changed = true;
}

void SetTextureProperty(ShaderPassContext& passContext, int32_t name, Texture* texture)
{
    // A null texture leaves the property with whatever it held before; it does not clear it.
    if (texture == nullptr)
        return;
    const TextureShaderSource source(*texture);
    passContext.properties.SetTexture(TexturePropertyName(name), &source);
}

DeviceStencilState* CreateDisabledStencil(GfxDevice& device) { return device.CreateStencilState(GfxStencilState()); }

// The light's shader-space transform: its world-to-local matrix for a point light, the
// cookie's tiling for a directional one and the cone's projection for a spot light.
bool DeferredWorldToLight(const SharedLightData& light, Matrix4x4f& out)
{
    // For the other light types the function returns false and leaves the output untouched, so the
    // caller keeps the built-in matrix as it was.
    Matrix4x4f translate, scale;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (light.type)
    {
    case kLightPoint: out = light.worldToLight; return true;
    case kLightDirectional:
    {
        // Scaling by the cookie's size and then moving by a half puts one tile in 0..1. With a
        // size of 10, a light-space x of -5 becomes -0.5 + 0.5 = 0 and an x of 5 becomes 1. The
        // depth is flattened to 0.
        scale.SetScale(Vector3f(1.0f / light.cookieSize, 1.0f / light.cookieSize, 0.0f));
        Matrix4x4f scaled;
        MultiplyMatrices4x4(scale, light.worldToLight, scaled);
        MultiplyMatrices4x4(translate, scaled, out);
        return true;
    }
    case kLightSpot:
    {
        // Perspective from the cone's cotangent, near 0 and far at the range.
        Matrix4x4f projection;
        for (int i = 0; i < 16; ++i)
            projection.GetPtr()[i] = 0.0f;
        // With the near plane at 0 the depth row keeps only -z.
        const float c = light.cotanHalfSpotAngle;
        projection.Get(0, 0) = c;
        projection.Get(1, 1) = c;
        projection.Get(2, 2) = -1.0f;
        projection.Get(3, 2) = -1.0f;
        // The negative halves cancel the w of -z that the projection yields. With a cotangent of
        // 1, a point at x = z ends as (-0.5z - 0.5z) / -z = 1 and one at x = -z as 0, so the
        // cone's width fills 0..1 after the divide.
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        Matrix4x4f a, b;
        MultiplyMatrices4x4(scale, light.worldToLight, a);
        MultiplyMatrices4x4(projection, a, b);
        MultiplyMatrices4x4(translate, b, out);
        return true;
    }
    default: return false;
    }
}

// The shadowmask keywords and channel selector a light draws with.
void SetupShadowmask(const ActiveLight& active, int qualityShadowmaskMode, ShaderPassContext& passContext, int32_t selectorName)
{
    Vector4f selector(1, 0, 0, 0);
    // Channel 2 gives (0, 0, 1, 0). A channel outside 0..3 keeps the default (1, 0, 0, 0), which
    // also protects the indexing below from running past the vector.
    if (active.occlusionMaskChannel >= 0 && active.occlusionMaskChannel < 4)
    {
        selector = Vector4f(0, 0, 0, 0);
        (&selector.x)[active.occlusionMaskChannel] = 1.0f;
    }
    int index = -1;
    // The selector goes to the built-in parameters if the name has a slot there, and to the pass
    // context's properties otherwise.
    if (FindBuiltinVectorParam("nuvro_OcclusionMaskSelector", &index))
        GetGfxDevice().GetBuiltinParams().SetVector(index, selector);
    else
        passContext.properties.SetVector(selectorName, selector);
    const bool area = active.type == kLightRectangle || active.type == kLightDisc;
    // Only a baked, mixed light that is not an area light and uses the shadowmask mode gets the
    // shadowmask keyword; there the quality mode decides on mixing. For the rest, mixing follows
    // whether the light has any baked state. Both branches set or clear both keywords, because the
    // pass context carries over from one light to the next.
    if (active.lightmapBakeType == kLightmapBakeMixed && active.isBaked != 0 && !area && active.mixedLightingMode == kMixedLightingShadowmask)
    {
        passContext.keywords.Enable(kKeywordShadowsShadowmask);
        if (qualityShadowmaskMode == 0)
            passContext.keywords.Enable(kKeywordLightmapShadowMixing);
        else
            passContext.keywords.Disable(kKeywordLightmapShadowMixing);
        return;
    }
    passContext.keywords.Disable(kKeywordShadowsShadowmask);
    if (active.runtimeBakeState != kLightRealtime)
        passContext.keywords.Enable(kKeywordLightmapShadowMixing);
    else
        passContext.keywords.Disable(kKeywordLightmapShadowMixing);
}

// What the lights of one RunDeferredLights call share. The two entry points fill in the loop, the
// material, the mode and, on the deferred path, the target. RunDeferredLights then adds the
// quality settings, the saved matrices and the disabled stencil state before the first light.
// After that the per-light functions mostly read it; CreateLegacyLightBuffer is the one that
// writes the target and texture.
struct LightingRun
{
    DeferredRenderLoop* loop = nullptr;
    RenderSurfaceBase* lightTarget = nullptr;
    RenderTexture* lightTexture = nullptr;
    DeviceStencilState* disabledStencil = nullptr;
    // 0 draws the lights unshadowed. Other values also take part in choosing each light's shadow
    // type.
    int qualityShadows = 0;
    int shadowProjection = 1;
    int shadowmaskMode = 0;
    // What the build and the device allow: soft edges, and shadows of lights other than
    // directional ones.
    bool softShadows = true;
    bool localLightShadows = true;
    ForwardShadows shadows; // the fade and cull data the shadow constants are computed from
    // The device's view and projection as the lighting found them; a light whose map is
    // rendered gets them back afterwards, since the map leaves its own cameras set.
    Matrix4x4f view, projection;
    DeferredNames names;
    DeferredMaterial* material = nullptr; // the shading material, or the legacy one
    // The light pre-pass: its own light pass per HDR, no shadowmask keywords or blend
    // floats, and a light buffer the first drawn light makes and binds once.
    bool legacy = false;
};

// What a light's shadows leave to do once it is drawn: whether it samples a shadow map,
// and the temporaries (its map, its screen-space shadows) that go back then.
struct DeferredLightShadows
{
    bool shadowed = false;
    // The first slot holds the shadow map and the second the screen-space shadows. A null slot
    // means that there is nothing to give back, either because none was made or because the
    // camera's cache keeps it.
    Texture* releaseAfter[2] = {nullptr, nullptr};
};

// A build without local-light shadows draws spot and point lights unshadowed.
bool CastsDeferredShadows(const LightingRun& run, const ActiveLight& light) { return light.type == kLightDirectional || run.localLightShadows; }

// Puts back the view and projection the lighting found, which a light's map and its
// screen-space collection leave set to their own.
void RestoreLightingMatrices(const LightingRun& run, GfxDevice& device)
{
    device.SetProjectionMatrix(run.projection);
    device.SetViewMatrix(run.view);
    // The clip planes are refreshed last, once both matrices are back in place.
    RefreshCameraClipPlanes(device);
}

bool TierUsesCascadedShadowMaps()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    // Without graphics settings cascades count as in use.
    return settings == nullptr || settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps;
}

// Renders (or takes from the cache) the light's shadow map and sets the constants to
// sample it. A map rendered here is kept in the camera's cache for the forward leftovers
// that receive shadows (a mono camera's directional light keeps its screen-space shadows
// there instead); a map nobody reuses goes back after the light.
DeferredLightShadows SetupDeferredLightShadows(LightingRun& run, const ShadowedLightListEntry& entry, const SharedLightData& light, ShaderPassContext& passContext)
{
    DeferredLightShadows result;
    const ActiveLight& active = *entry.light;
    ShadowRendering* rendering = GetShadowRendering();
    // No shadows are drawn with the quality at 0, with neither a cached map nor casters to render
    // one from, or for a local light when those may not cast. The keywords are cleared because the
    // light before this one may have left its own set.
    if (run.qualityShadows == 0 || (entry.cached == nullptr && entry.casters == nullptr) || !CastsDeferredShadows(run, active))
    {
        ClearShadowKeywords(passContext.keywords);
        return result;
    }
    RenderLoopContext& context = *run.loop->context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    const bool stereo = camera.GetStereoEnabled();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    // The light drawn before leaves its stencil test on the device, where it would also filter the
    // draws of the shadow map and of the screen-space collection.
    device.SetStencilState(run.disabledStencil, 0);
    CachedShadowMap record;
    // A cached map is preferred and skips the rendering. Without one, the casters are known to
    // exist, since the first test has returned for an entry that has neither.
    if (entry.cached != nullptr)
        record = *entry.cached;
    else if (rendering != nullptr)
    {
        // A stereo camera's map covers both eyes: it renders from their combined view.
        if (stereo)
        {
            camera.SaveMatrixState();
            camera.SetWorldToCameraMatrix(context.stereoCullingView);
            camera.SetProjectionMatrix(context.stereoCullingProjection);
        }
        // The map binds targets of its own; the threaded device forgets what the bound
        // surfaces held so it does not keep them for a load they will not get.
        device.MarkActiveTargetsClean();
        // A failed render is recorded as a missing map, which sends the light down the unshadowed
        // path below once the camera and matrices are restored.
        if (!rendering->RenderShadowMap(active, *entry.casters, record))
            record.shadowMap = nullptr;
        if (stereo)
            camera.RestoreMatrixState();
        RestoreLightingMatrices(run, device);
    }
    if (record.shadowMap == nullptr || rendering == nullptr)
    {
        ClearShadowKeywords(passContext.keywords);
        device.SetObjectFlipWinding(false);
        return result;
    }
    const bool directional = active.type == kLightDirectional;
    int shadowType = DeferredLightShadowType(light.shadowType, run.qualityShadows);
    // Type 2 has soft edges and type 1 hard ones, so where soft shadows are not allowed the light
    // still casts, with hard edges.
    if (shadowType == 2 && !run.softShadows)
        shadowType = 1;
    Texture* screen = nullptr;
    if (directional)
    {
        // The collection looks the cascades up through the light's matrices and shades with
        // its strength: both are set before it runs, from the map.
        rendering->SetupCascadeConstants(record, passContext);
        // The collection turns the cascades into one screen-sized texture. A mono camera that
        // found the light in its cache skips this and samples the cached texture as it is.
        if (stereo || entry.cached == nullptr)
        {
            SetupShadowSamplingParams(run.shadows, active, record.shadowMap, record.worldToShadow[0], passContext);
            screen = rendering->CollectScreenSpaceShadows(active, record, shadowType, run.shadowProjection, passContext);
            // The collection draws its full-screen quad under matrices of its own.
            RestoreLightingMatrices(run, device);
        }
    }
    // If no screen-space texture was made, or the collection returned none, the light samples the
    // map itself.
    Texture* sampled = screen != nullptr ? screen : record.shadowMap;
    SetShadowKeywords(passContext.keywords, active.type, shadowType, run.shadowProjection, screen != nullptr, shadowType == 2);
    // These constants are set a second time for a collected light: the collection read the map,
    // while the light itself may now sample the screen-space texture.
    SetupShadowSamplingParams(run.shadows, active, sampled, record.worldToShadow[0], passContext);
    run.material->SetTexture(run.names.shadowMapTexture, sampled->GetInstanceID(), sampled->GetTextureID().m_ID, int(sampled->GetDimension()), passContext);
    result.shadowed = true;

    // A cached map stays with the cache; a new one must end up either there or in releaseAfter,
    // never in both. A reused spot light's map is cached and nothing is released. A reused mono
    // directional light caches its screen-space texture and releases the map. Stereo caches the
    // map and releases the screen-space texture. Without reuse in mono, both are released.
    if (entry.cached == nullptr)
    {
        // A directional light's map is worth keeping for the leftovers only where the tier uses
        // cascades. Stereo keeps the map whatever the leftovers need.
        const bool reused = run.loop->split.leftoverReceivesShadows && (!directional || TierUsesCascadedShadowMaps());
        if ((reused || stereo) && context.shadowMapCache != nullptr)
        {
            // The cache gets a copy of the record, so that swapping in the screen-space texture
            // does not lose the pointer to the map that has to be released.
            CachedShadowMap kept = record;
            if (directional && !stereo && screen != nullptr)
            {
                // The leftovers sample the screen-space shadows; the map has served.
                kept.shadowMap = screen;
                result.releaseAfter[0] = record.shadowMap;
                // Cleared so that the line after this block does not also release a texture the
                // cache now holds.
                screen = nullptr;
            }
            context.shadowMapCache->Insert(kept, light.instanceID);
        }
        else
            result.releaseAfter[0] = record.shadowMap;
    }
    // The screen-space shadows not kept in the cache serve this light alone.
    result.releaseAfter[1] = screen;
    device.SetObjectFlipWinding(false);
    return result;
}

// The light pre-pass's light buffer (or its 16 x 16 stand-in), bound with the target's
// depth and cleared to what adds or multiplies nothing.
void CreateLegacyLightBuffer(LightingRun& run, bool anyLightDrawn = true)
{
    DeferredRenderLoop& loop = *run.loop;
    GfxDevice& device = GetGfxDevice();
    const LegacyLightBufferDesc desc = ChooseLegacyLightBuffer(loop.hdr, anyLightDrawn);
    const RenderTextureFormat format = desc.deviceHDRFormat ? device.GetDefaultHDRRenderTextureFormat() : 0;
    const uint32_t dynamic = loop.context->camera->GetUsesDynamicResolution() ? uint32_t(kTempBufferDynamicScale) : 0u;
    RenderTexture* buffer = loop.GetTemporary(kLegacyLightBufferType, format, 1, dynamic, desc.width, desc.height);
    // The run keeps its null texture when no buffer can be had, so the next light asks again.
    if (buffer == nullptr)
        return;
    buffer->SetName(desc.name);
    buffer->SetFilterMode(0);
    buffer->CreateIfNeeded();
    run.lightTexture = buffer;
    run.lightTarget = buffer->GetColorSurface();
    BindDeferredTargets(1, &run.lightTarget, anyLightDrawn ? loop.depth : nullptr, buffer, kLegacyBindColorNotLoaded);
    // Just the colour is cleared. The depth and stencil belong to the geometry drawn earlier, and
    // the lights test against them.
    device.Clear(kGfxClearColor, ColorRGBAf(desc.clear, desc.clear, desc.clear, desc.clear), 1.0f, 0);
    // The stand-in binds no depth: the threaded device need not keep the target's for it.
    if (!anyLightDrawn && loop.depth != nullptr)
        device.MarkSurfaceClean(RenderSurfaceHandle(loop.depth));
}

// Draws one light in a fixed order: keywords and constants, shadows, targets, matrices, the
// optional stencil mark and at last the shading. The shadow step comes before the targets are
// bound and the matrices saved, because rendering a map changes both. From there on the function
// runs through to its end even when the pass cannot be applied, so that the matrices, the cull
// mode and the temporaries are put back.
void RenderDeferredLight(LightingRun& run, const ShadowedLightListEntry& entry, ShaderPassContext& passContext)
{
    if (entry.light == nullptr || entry.light->light == nullptr)
        return;
    DeferredRenderLoop& loop = *run.loop;
    Camera& camera = *loop.context->camera;
    GfxDevice& device = GetGfxDevice();
    const ActiveLight& active = *entry.light;
    const SharedLightData& light = *active.light;
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();

    SetupLightTypeKeywords(light, passContext);
    if (!run.legacy)
        SetupShadowmask(active, run.shadowmaskMode, passContext, run.names.occlusionMaskSelector);
    Matrix4x4f worldToLight;
    if (DeferredWorldToLight(light, worldToLight) && slots.worldToLight >= 0)
    {
        builtins.matrices[slots.worldToLight] = worldToLight;
        builtins.changed = true;
    }
    DeferredMaterial& material = *run.material;
    SetLightCookieTexture(light, material, passContext);
    // These are the stencil bits of layers that the light's culling mask leaves out. They end up
    // in the read mask, where a pixel carrying one of them fails the comparison and stays unlit.
    const uint32_t excluded = loop.split.layers.GetExcludedBits(active.cullingMask);
    DeferredLightDrawPlan plan = PlanDeferredLight(active, excluded, loop.hdr);
    passContext.properties.SetFloat(run.names.lightAsQuad, plan.quad ? 1.0f : 0.0f);
    const Vector3f position = light.GetPosition();
    const float range = light.GetRange();
    // The w component is one over the squared range: a range of 4 gives 0.0625. A range of 0 gives
    // 0 and avoids the division.
    passContext.properties.SetVector(run.names.lightPos, Vector4f(position.x, position.y, position.z, range > 0.0f ? 1.0f / (range * range) : 0.0f));
    const Vector3f direction = light.GetDirection();
    passContext.properties.SetVector(run.names.lightDir, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    passContext.properties.SetVector(run.names.lightColor, light.shaderData.color);
    if (Texture2D* attenuation = GetAttenuationTexture())
        material.SetTexture(run.names.lightTextureB0, attenuation->GetInstanceID(), attenuation->GetTextureID().m_ID, 2, passContext);

    const DeferredLightShadows shadows = SetupDeferredLightShadows(run, entry, light, passContext);
    const bool shadowed = shadows.shadowed;

    // The first light creates the buffer here, after its shadow map, so that the map's own targets
    // do not replace the binding. Later lights rebind it only after setting up shadows.
    if (run.legacy && run.lightTexture == nullptr)
        CreateLegacyLightBuffer(run);
    else if (run.legacy)
    {
        if (shadowed)
            BindDeferredTargets(1, &run.lightTarget, loop.depth, run.lightTexture, 0);
    }
    else
    {
        // Rebinding is skipped when the light target and the depth are already bound. A shadowed
        // light binds them again even then.
        const bool bound = device.GetActiveRenderTargetCount() == 1 && device.GetActiveRenderColorSurface(0).object == run.lightTarget &&
                           device.GetActiveRenderDepthSurface().object == loop.depth;
        if (!bound || shadowed)
            BindDeferredTargets(1, &run.lightTarget, loop.depth, run.lightTexture, 0);
    }

    // An inverted projection turns the quad's winding round, so culling is forced off for it. The
    // -1 at the end lifts the override.
    const bool forcedCull = !run.legacy && plan.quad && device.GetInvertProjectionMatrix();
    if (forcedCull)
        device.SetForceCullMode(kRasterCullOff);
    // Taken after the shadows are set up, since that step changes the device's view; these are the
    // matrices put back once the light is drawn.
    const Matrix4x4f savedView = device.GetViewMatrix(), savedProjection = device.GetProjectionMatrix();
    if (plan.quad)
    {
        Matrix4x4f ortho;
        // The quad's vertices are viewport coordinates in 0..1, so this projection maps them
        // straight to the screen. In single-pass stereo the quad draw loads matrices of its own
        // for each eye.
        ortho.SetOrtho(0, 1, 0, 1, -1, camera.GetFar());
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    }
    // The keyword is held off while this light is drawn and comes back afterwards only if it was
    // on before. The legacy path leaves it alone.
    const bool cubemapStereo = !run.legacy && passContext.keywords.IsEnabled(kKeywordLightsStereoCubemap);
    if (!run.legacy)
        passContext.keywords.Disable(kKeywordLightsStereoCubemap);

    if (plan.markPass)
    {
        // The mark pass draws the volume into the stencil alone, so that the shading pass that
        // follows can be limited to the pixels it marked.
        const uint32_t markChannels = SetStencilVolumeMarkStates(device, passContext, excluded, plan.markReference);
        if (markChannels != kPassNotApplied)
        {
            DrawLightVolume(device, camera, active, position, light.lightToWorld, light.cotanHalfSpotAngle, false, markChannels);
            RestoreColorWrites(device);
        }
        else
        {
            // Without the stencil-write shader nothing marks the volume: the light is
            // kept to the G-buffer pixels alone.
            plan.markPass = false;
            // Bit 16 is the volume's mark. Left in the reference it would ask for pixels that
            // nothing has marked, so 0x90 becomes 0x80. The read mask is rebuilt from what
            // remains, and the excluded layers are still tested.
            plan.stencilReference &= ~16u;
            plan.stencilReadMask = excluded | plan.stencilReference;
            plan.stencilWriteMask = 0xFF;
            // With the write mask now at 0xFF, zeroing would wipe the G-buffer bit too, and the
            // lights that follow would find no pixels.
            plan.stencilZeroes = false;
        }
    }

    // The last two fade components go to one vector or the other: a light with baked state has
    // them in the lightmap fade and zeros in its shadow data, a realtime light the reverse.
    const bool baked = active.runtimeBakeState != kLightRealtime;
    const Vector4f& fade = loop.fade;
    builtins.SetVector(slots.lightmapFade, baked ? fade : Vector4f(fade.x, fade.y, 0, 0));
    // The shader gets the light that remains in full shadow, so a strength of 0.8 is passed as
    // about 0.2.
    const float shadowStrength = 1.0f - light.shadowStrength;
    builtins.SetVector(slots.lightShadowData, baked ? Vector4f(shadowStrength, fade.y, 0, 0) : Vector4f(shadowStrength, fade.y, fade.z, fade.w));
    if (!run.legacy)
    {
        // The blend factors are material properties and have to be set before Apply, which is
        // where the pass takes them up.
        material.SetFloat(run.names.srcBlend, float(plan.srcBlend), passContext);
        material.SetFloat(run.names.dstBlend, float(plan.dstBlend), passContext);
    }
    const uint32_t channels = material.Apply(run.legacy ? LegacyLightPass(loop.hdr) : 0, passContext);
    if (channels != kPassNotApplied)
    {
        // These states are set after Apply, so that the draw uses them and not the ones the pass
        // brings along.
        const DeferredLightDeviceStates states = DescribeDeferredLightStates(plan);
        device.SetStencilState(device.CreateStencilState(states.stencil), int(plan.stencilReference));
        device.SetRasterState(device.CreateRasterState(states.raster));
        device.SetDepthState(device.CreateDepthState(states.depth));
        DrawLightVolume(device, camera, active, position, light.lightToWorld, light.cotanHalfSpotAngle, plan.quad, channels);
    }

    if (cubemapStereo)
        passContext.keywords.Enable(kKeywordLightsStereoCubemap);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    if (forcedCull)
        device.SetForceCullMode(-1);
    // The maps go back only now, because the draw above sampled them. The slots may be null.
    if (ShadowRendering* rendering = GetShadowRendering())
        for (Texture* texture : shadows.releaseAfter)
            if (texture != nullptr)
                rendering->ReleaseTemporaryTexture(texture);
}

const QualitySetting* DeferredQualitySetting()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? &settings->GetCurrent() : nullptr;
}

// Restores the device's world, view and projection matrices when it goes.
struct SavedMatrices
{
    // The matrices are copied on construction, so the object has to exist before the first change.
    // Since the destructor restores them, a loop body that leaves through continue puts them back
    // as well.
    explicit SavedMatrices(GfxDevice& device)
        : device(device), world(device.GetWorldMatrix()), view(device.GetViewMatrix()), projection(device.GetProjectionMatrix())
    {
    }
    ~SavedMatrices()
    {
        device.SetWorldMatrix(world);
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
    }
    GfxDevice& device;
    Matrix4x4f world, view, projection;
};

void LoadQuadProjection(GfxDevice& device, float farPlane)
{
    Matrix4x4f ortho;
    // The quad's vertices lie at z = 0, which the near plane of -1 keeps inside the volume.
    ortho.SetOrtho(0, 1, 0, 1, -1, farPlane);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
}

// Meant for a reference of 0x80, or 0x90 after a mark pass. Unmarked, it passes G-buffer pixels
// and changes nothing. After a mark it passes only pixels with both bits and writes just bit 0x10:
// a stencil of 0x90 passes and returns to 0x80, while 0x80 fails and stays as it is.
GfxStencilState GBufferPixelsStencil(bool afterMark)
{
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.readMask = afterMark ? 0x90 : 0x80;
    stencil.writeMask = afterMark ? 0x10 : 0xFF;
    stencil.stencilFuncFront = stencil.stencilFuncBack = kStencilCompareEqual;
    const uint8_t operation = afterMark ? 1 : 0; // zero after a mark pass, else keep
    // The mark is zeroed on pass, stencil fail and depth fail alike, so none of it is left where
    // this draw reached to be taken for the next probe's mark.
    stencil.stencilPassOpFront = stencil.stencilFailOpFront = stencil.stencilZFailOpFront = operation;
    stencil.stencilPassOpBack = stencil.stencilFailOpBack = stencil.stencilZFailOpBack = operation;
    return stencil;
}
} // namespace

void SetLightCookieTexture(const SharedLightData& light, DeferredMaterial& material, ShaderPassContext& passContext)
{
    const int32_t name = GetPropertyNameID("_LightTexture0");
    // An id of 0, an id that resolves to no object and an object that is not a texture are treated
    // alike: the light has no cookie of its own.
    Object* cookieObject = light.cookieID != 0 ? Object::IDToPointer(light.cookieID) : nullptr;
    Texture* cookie = cookieObject != nullptr && cookieObject->Is<Texture>() ? static_cast<Texture*>(cookieObject) : nullptr;
    // The default cookie stands in for a missing one whatever the light's type, provided that a
    // function to fetch it is installed.
    if (cookie == nullptr)
        if (Texture* (*getDefault)() = GetSceneLightingFunctions().getDefaultSpotCookie)
            cookie = getDefault();
    // Without any cookie the slot is emptied, so the light does not sample the cookie of
    // the light drawn before it.
    if (cookie != nullptr)
        material.SetTexture(name, cookie->GetInstanceID(), cookie->GetTextureID().m_ID, int(cookie->GetDimension()), passContext);
    else
        material.SetTexture(name, 0, 0, kTexDim2D, passContext);
}

// Prepares the device for drawing a volume into the stencil and returns the channels to draw it
// with. On kPassNotApplied the four mark states have not been set, and the caller has to go on
// without a mark. On success the mark's blend state stays on the device until the caller has drawn
// and called RestoreColorWrites.
uint32_t SetStencilVolumeMarkStates(GfxDevice& device, ShaderPassContext& passContext, uint32_t excludedBits, uint32_t reference)
{
    DeferredMaterial stencilWrite;
    if (!stencilWrite.Take(Material::GetStencilWriteMaterial()))
        return kPassNotApplied;
    const uint32_t channels = stencilWrite.Apply(0, passContext);
    stencilWrite.Release();
    if (channels == kPassNotApplied)
        return kPassNotApplied;
    // The plan is just a carrier for the comparison: the mark states are the only part of the
    // description read here. With excluded layer bits the stencil compares for not equal; the
    // reflection probes pass 0 and do not.
    DeferredLightDrawPlan plan;
    plan.markCompareNotEqual = excludedBits != 0;
    const DeferredLightDeviceStates states = DescribeDeferredLightStates(plan);
    device.SetBlendState(device.CreateBlendState(states.markBlend));
    device.SetRasterState(device.CreateRasterState(states.markRaster));
    device.SetDepthState(device.CreateDepthState(states.markDepth));
    device.SetStencilState(device.CreateStencilState(states.markStencil), int(reference));
    return channels;
}

// The default blend state replaces the mark pass's. It is called between the mark draw and the
// shading pass's Apply, so the blending of that pass is not overwritten.
void RestoreColorWrites(GfxDevice& device) { device.SetBlendState(device.CreateBlendState(GfxBlendState())); }

namespace
{
// Every other on-screen light, then the main light, between camera events 6 and 7.
void RunDeferredLights(LightingRun& run)
{
    DeferredRenderLoop& loop = *run.loop;
    Camera& camera = *loop.context->camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetCameraPassContext();
    const QualitySetting* quality = DeferredQualitySetting();
    // Without quality settings the shadow level falls to 0, which leaves the lights unshadowed.
    run.qualityShadows = quality != nullptr ? quality->shadows : 0;
    run.shadowProjection = quality != nullptr ? quality->shadowProjection : 1;
    run.shadowmaskMode = quality != nullptr ? quality->shadowmaskMode : 0;
    run.softShadows = SoftShadowsAllowed(quality);
    run.localLightShadows = LocalLightShadowsBuilt();
    const CullResults* results = loop.context->cullResults;
    run.shadows.cullData = results != nullptr ? results->shadowCullData : nullptr;
    // Without cull data the fade distance and range keep their defaults. The centre is asked for
    // as well but not kept.
    if (run.shadows.cullData != nullptr)
    {
        Vector4f center;
        GetShadowFadeCenterAndRange(*run.shadows.cullData, center, run.shadows.fadeDistance, run.shadows.fadeRange);
    }
    GetBuiltinVectorSlots();

    // The same G-buffer is published under both names, so a shader reading the last camera normals
    // gets those of this pass.
    if (loop.gbuffers[2] != nullptr)
    {
        SetTextureProperty(passContext, run.names.cameraNormals, loop.gbuffers[2]);
        SetTextureProperty(passContext, run.names.lastCameraNormals, loop.gbuffers[2]);
    }
    // Lights have to fill their volumes, so wireframe is off while they are drawn and goes back to
    // its old value at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetObjectFlipWinding(false);
    run.disabledStencil = CreateDisabledStencil(device);
    {
        SavedMatrices saved(device);
        // The run keeps the view and projection as they are on entry. RestoreLightingMatrices
        // returns to these after each shadow map, so they have to be recorded before the first
        // light.
        run.view = saved.view;
        run.projection = saved.projection;
        device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
        camera.InvokeRenderEvent(6, passContext);
        ShadowedLightList list;
        list.Build(loop.context->sharedRenderData->lights);
        const bool shadowsOn = run.qualityShadows != 0;
        // Lights that may not cast get no casters culled for them.
        const auto fill = [&](ShadowedLightListEntry& entry) {
            ShadowedLightList::Fill(entry, *entry.light, run.shadows.cullData, loop.context->shadowMapCache, shadowsOn && CastsDeferredShadows(run, *entry.light),
                                    loop.split.receiverMin, loop.split.receiverMax);
        };
        for (ShadowedLightListEntry& entry : list.entries)
            fill(entry);
        // The main light is held outside the entries and may be missing. It is filled on its own
        // here and drawn last.
        if (list.main.light != nullptr)
            fill(list.main);
        for (const ShadowedLightListEntry& entry : list.entries)
            RenderDeferredLight(run, entry, passContext);
        if (list.main.light != nullptr)
            RenderDeferredLight(run, list.main, passContext);
        // The last light's shadow keywords would otherwise stay on for the passes that follow.
        ClearShadowKeywords(passContext.keywords);
        if (run.legacy)
        {
            // Each light wrote its own z and w into this vector; the ones replace what the last
            // light left there.
            const Vector4f& fade = loop.fade;
            device.GetBuiltinParams().SetVector(GetBuiltinVectorSlots().lightmapFade, Vector4f(fade.x, fade.y, 1, 1));
        }
        // The last light's stencil test must not reach the commands that run at camera event 7 or
        // the passes after it.
        device.SetStencilState(run.disabledStencil, 0);
        // Without a light the final pass still reads neutral light.
        if (run.legacy && run.lightTexture == nullptr)
            CreateLegacyLightBuffer(run, false);
        camera.InvokeRenderEvent(7, passContext);
    }
    device.SetWireframe(wireframe);
}
} // namespace

void RenderDeferredLighting(DeferredRenderLoop& loop, RenderSurfaceBase* lightTarget, RenderTexture* lightTexture)
{
    LightingRun run;
    run.loop = &loop;
    run.lightTarget = lightTarget;
    run.lightTexture = lightTexture;
    run.material = &loop.shading;
    RunDeferredLights(run);
}

RenderTexture* RenderLegacyLightBuffer(DeferredRenderLoop& loop, DeferredMaterial& legacyMaterial)
{
    LightingRun run;
    run.loop = &loop;
    run.material = &legacyMaterial;
    // The target and texture are left null on purpose: that is how the first light, or the end of
    // the run when there was none, knows to create the buffer.
    run.legacy = true;
    RunDeferredLights(run);
    // The result is null when no buffer could be had.
    return run.lightTexture;
}

// Gathers reflections in a buffer of their own and then adds them to the light target. The default
// reflection overwrites the buffer, the probes blend over it in sorted order, and a last quad
// composites the result if the material has a pass for that. Camera event 21 comes after the clear
// and event 22 after the last probe. Nothing is drawn or invoked when no buffer can be had.
void RenderDeferredReflections(DeferredRenderLoop& loop, RenderSurfaceBase* lightTarget, RenderTexture* lightTexture)
{
    Camera& camera = *loop.context->camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetCameraPassContext();
    const DeferredNames names = DeferredPropertyNames();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    const SharedCameraRenderData& shared = *loop.context->sharedRenderData;
    DeferredMaterial& material = loop.reflections;

    RenderTexture* buffer =
        loop.GetTemporary(14, Camera::GetTargetTextureFormat(loop.hdr, 1, 0), 0, camera.GetUsesDynamicResolution() ? uint32_t(kTempBufferDynamicScale) : 0u);
    if (buffer == nullptr)
        return;
    buffer->SetName("Deferred Reflections");
    buffer->SetFilterMode(0);
    buffer->CreateIfNeeded();
    RenderSurfaceBase* bufferColor = buffer->GetColorSurface();
    // The buffer shares the geometry's depth surface, since the quads and boxes below are limited
    // by its depth and stencil. For that reason the clear touches the colour alone.
    BindDeferredTargets(1, &bufferColor, loop.depth, buffer, 0);
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetObjectFlipWinding(false);
    passContext.keywords.Enable(kKeywordReflectionsLightProbeSH);
    if (void (*setupAmbient)(GfxDevice&) = GetSceneLightingFunctions().setupAmbient)
        setupAmbient(device);
    camera.InvokeRenderEvent(21, passContext);

    const float nearPlane = camera.GetNear(), farPlane = camera.GetFar();
    const Vector3f cameraPosition = camera.GetPosition();
    // The camera looks along its negative z axis. The axis is brought to unit length, and one too
    // short to divide by becomes a zero vector.
    Vector3f view = -camera.GetCameraToWorldMatrix().GetAxis(2);
    const float viewLength = std::sqrt(Dot(view, view));
    view = viewLength > 1e-5f ? view / viewLength : Vector3f(0, 0, 0);

    GfxRasterState cullFront;
    cullFront.cullMode = kRasterCullFront;
    DeviceRasterState* cullFrontState = device.CreateRasterState(cullFront);
    GfxDepthState greater;
    greater.depthWrite = false;
    greater.depthFunc = kDepthCompareGreater;
    DeviceDepthState* greaterState = device.CreateDepthState(greater);
    GfxDepthState always;
    always.depthWrite = false;
    always.depthFunc = kDepthCompareAlways;
    DeviceDepthState* alwaysState = device.CreateDepthState(always);
    DeviceStencilState* disabled = CreateDisabledStencil(device);
    device.SetStencilState(disabled, 0);
    Mesh* cube = GetBuiltinResourceRegistry().GetResource<Mesh>(core::string("Cube.fbx"));
    const float quadDepth = nearPlane * kQuadNearFactor;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The default reflection over every G-buffer pixel.
    const ReflectionProbeDefaultRecord& defaultRecord = shared.reflectionProbeData.defaultBlock.records[0];
    // Without a default texture, or with the plain black cube, the quad is skipped and the buffer
    // keeps its cleared zero.
    if (defaultRecord.texture != 0 && defaultRecord.texture != GetBlackCubeTextureID().m_ID)
    {
        WriteCube(builtins, slots.specCubeTexture[0], defaultRecord.texture);
        builtins.SetVector(slots.specCubeHDR[0], defaultRecord.hdrDecodeValues);
        // The default reflection has no box, so its bounds are infinite and contain any position.
        // The probe position's w of 0 below switches box projection off.
        builtins.SetVector(slots.specCubeBoxMax[0], Vector4f(kInfinity, kInfinity, kInfinity, 1));
        builtins.SetVector(slots.specCubeBoxMin[0], Vector4f(-kInfinity, -kInfinity, -kInfinity, 1));
        builtins.SetVector(slots.specCubeProbePosition[0], Vector4f(0, 0, 0, 0));
        builtins.SetVector(slots.specCubeProbePosition[1], Vector4f(0, 0, 0, 1));
        passContext.properties.SetFloat(names.lightAsQuad, 1.0f);
        // One and zero overwrite the buffer; the default is the first layer, with nothing under it
        // to keep.
        material.SetFloat(names.srcBlend, float(kBlendOne), passContext);
        material.SetFloat(names.dstBlend, float(kBlendZero), passContext);
        SavedMatrices saved(device);
        LoadQuadProjection(device, farPlane);
        const uint32_t channels = material.Apply(0, passContext);
        if (channels != kPassNotApplied)
        {
            // The depth test always passes, so the stencil bit 0x80 alone confines the quad to
            // G-buffer pixels.
            device.SetDepthState(alwaysState);
            device.SetStencilState(device.CreateStencilState(GBufferPixelsStencil(false)), 0x80);
            DrawLightQuad(device, camera, channels, Rectf(0, 0, 1, 1), quadDepth);
        }
    }

    // The probes, less important and larger ones first; later ones blend over them.
    const dynamic_array<VisibleReflectionProbe>& probes = shared.reflectionProbes;
    dynamic_array<DeferredReflectionProbeKey> keys(kMemTempJobAlloc);
    // The keys are in the same order as the probes, so an index from the sorted order is valid for
    // both arrays. The extents are made positive here, and the loop below reads them from the key
    // and not from the probe.
    for (const VisibleReflectionProbe& probe : probes)
        keys.push_back(DeferredReflectionProbeKey{probe.record.importance,
                                                  Vector3f(std::fabs(probe.box.m_Extent.x), std::fabs(probe.box.m_Extent.y), std::fabs(probe.box.m_Extent.z))});
    dynamic_array<uint32_t> order(kMemTempJobAlloc);
    SortReflectionProbesForDeferred(keys, order);
    // A probe covers what lies under it by its alpha: 0.4 at alpha 0.25 over 0.8 gives 0.4 * 0.25
    // + 0.8 * 0.75 = 0.7. This is why the drawing order matters.
    material.SetFloat(names.srcBlend, float(kBlendSrcAlpha), passContext);
    material.SetFloat(names.dstBlend, float(kBlendOneMinusSrcAlpha), passContext);
    for (uint32_t index : order)
    {
        const VisibleReflectionProbe& probe = probes[index];
        const Vector3f center = probe.box.m_Center, extents = keys[index].boxExtents;
        const DeferredReflectionProbeShape shape =
            ShapeDeferredReflectionProbe(center, extents, probe.record.blendDistance, cameraPosition, view, nearPlane, farPlane);
        // A centre of 2 with an extent of 3 gives bounds from -1 to 5 on that axis.
        const Vector3f boxMax = center + extents, boxMin = center - extents;
        const Vector3f probePosition = probe.record.probeMatrix.GetPosition();
        WriteCube(builtins, slots.specCubeTexture[0], probe.record.texture);
        builtins.SetVector(slots.specCubeHDR[0], probe.record.hdrDecodeValues);
        builtins.SetVector(slots.specCubeBoxMax[0], Vector4f(boxMax.x, boxMax.y, boxMax.z, 1));
        builtins.SetVector(slots.specCubeBoxMin[0], Vector4f(boxMin.x, boxMin.y, boxMin.z, 1));
        // The w component is the box projection switch. The second position vector carries the
        // blend distance in its w and nothing else.
        builtins.SetVector(slots.specCubeProbePosition[0], Vector4f(probePosition.x, probePosition.y, probePosition.z, probe.record.boxProjection ? 1.0f : 0.0f));
        builtins.SetVector(slots.specCubeProbePosition[1], Vector4f(0, 0, 0, shape.blendDistance));
        // Made anew for each probe, so the quad projection of one is gone before the next, also on
        // the continue paths below.
        SavedMatrices saved(device);
        if (shape.quad)
            LoadQuadProjection(device, farPlane);
        passContext.properties.SetFloat(names.lightAsQuad, shape.quad ? 1.0f : 0.0f);
        // This records that the mark was really drawn, not just planned. If the cube or the
        // stencil shader is missing, the probe falls back to testing the G-buffer bit alone.
        bool marked = false;
        if (shape.markPass && cube != nullptr)
        {
            const uint32_t markChannels = SetStencilVolumeMarkStates(device, passContext, 0, kGBufferStencilPixel);
            if (markChannels != kPassNotApplied)
            {
                DrawMeshWithMatrix(markChannels, *cube, -1, shape.boxMatrix, 0);
                RestoreColorWrites(device);
                marked = true;
            }
        }
        const uint32_t channels = material.Apply(0, passContext);
        if (channels == kPassNotApplied)
            continue;
        if (shape.quad)
        {
            // As with the lights' quads, an inverted projection flips the winding, so culling is
            // off for this one draw.
            const bool forced = device.GetInvertProjectionMatrix();
            if (forced)
                device.SetForceCullMode(kRasterCullOff);
            device.SetStencilState(device.CreateStencilState(GBufferPixelsStencil(false)), 0x80);
            DrawLightQuad(device, camera, channels, Rectf(0, 0, 1, 1), quadDepth);
            if (forced)
                device.SetForceCullMode(-1);
            continue;
        }
        // When the box crosses the near plane, its front faces can be clipped away. Its back faces
        // are drawn instead, and the greater test keeps the pixels whose surface lies in front of
        // them.
        if (shape.crossesNear)
        {
            device.SetRasterState(cullFrontState);
            device.SetDepthState(greaterState);
        }
        // The reference has to agree with the read mask chosen by the same flag: 0x90 asks for a
        // marked G-buffer pixel, 0x80 for any G-buffer pixel.
        device.SetStencilState(device.CreateStencilState(GBufferPixelsStencil(marked)), marked ? 0x90 : 0x80);
        if (cube != nullptr)
            DrawMeshWithMatrix(channels, *cube, -1, shape.boxMatrix, 0);
    }
    // The stencil test goes off before event 22, so that it filters neither that event's commands
    // nor the composite.
    device.SetStencilState(disabled, 0);
    camera.InvokeRenderEvent(22, passContext);

    // The composite reads the buffer with the second pass.
    if (!CompositesDeferredReflections(material.passCount))
        return;
    // In HDR the buffer is added to the light target. Otherwise the two are multiplied, so a
    // buffer value of 0.5 over 0.6 leaves 0.3.
    material.SetFloat(names.srcBlend, float(loop.hdr ? kBlendOne : kBlendDstColor), passContext);
    material.SetFloat(names.dstBlend, float(loop.hdr ? kBlendOne : kBlendZero), passContext);
    SetTextureProperty(passContext, names.reflectionsTexture, buffer);
    passContext.properties.SetFloat(names.lightAsQuad, 1.0f);
    // The light target replaces the reflections buffer as the render target before the draw, which
    // samples that buffer.
    BindDeferredTargets(1, &lightTarget, loop.depth, lightTexture, 0);
    device.MarkActiveTargetsClean();
    SavedMatrices saved(device);
    LoadQuadProjection(device, farPlane);
    const uint32_t channels = material.Apply(1, passContext);
    if (channels != kPassNotApplied)
        DrawLightQuad(device, camera, channels, Rectf(0, 0, 1, 1), quadDepth);
}
