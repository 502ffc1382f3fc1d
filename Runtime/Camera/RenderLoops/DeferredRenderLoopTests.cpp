#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/DeferredRenderLoopTestFixture.h"
#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Lighting/LightmapShaderState.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/SphericalHarmonics.h"

namespace
{
// An LDR camera: the G-buffer pass draws the object that has a deferred pass with the
// G-buffer stencil, the other lights and then the main light draw with the stencil their
// plans name (a mark pass first for the light whose volume lies between the planes), and
// the final pass turns the light buffer into the target. The forward-only object is
// handed back.
TEST_F(DeferredRenderLoopTest, TheGBufferThenTheLightsThenTheFinalPassWithThePlannedStates)
{
    SharedMaterialData* deferred = MakeMaterial(0, true);
    SharedMaterialData* forwardOnly = MakeMaterial(1, false);
    RenderLoopContext& context = MakeContext({deferred, forwardOnly});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    shared.lights.hasMainLight = 1;
    AddLight(shared, kLightDirectional, false, false);
    AddLight(shared, kLightPoint, true, true);   // spans the view: a quad
    AddLight(shared, kLightPoint, false, false); // wholly inside: marked first
    ASSERT_EQ(context.opaque.size(), 2u);

    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);

    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(leftovers[0].nodeIndex, 1u);
    // 192: a G-buffer pixel of an object lit neither by a lightmap nor by probes.
    const std::string gbufferStencil = "stencil ref 192 read 255 write 207 func 8 pass 2 zfail 0";
    const std::string lightStencil = "stencil ref 128 read 128 write 255 func 3 pass 0 zfail 0";
    const std::vector<std::string> expected = {
        "event 4", "object pass 0", gbufferStencil, "node 0 targets 4", "event 5",
        "event 6",
        // The quad light.
        "light pass quad 1 blend 2/0", lightStencil, "quad",
        // The marked light: its volume inverts bit 4 behind its faces, then the light
        // draws where bit 4 is set and clears it again (its volume mesh is not loaded here).
        "mark pass", "stencil ref 192 read 255 write 16 func 8 pass 0 zfail 5",
        "light pass quad 0 blend 2/0", "stencil ref 144 read 144 write 16 func 3 pass 1 zfail 1",
        // The main light.
        "light pass quad 1 blend 2/0", lightStencil, "quad",
        "stencil off", "event 7",
        "event 8", "final pass 1", "quad", "event 9",
    };
    EXPECT_EQ(s_Log, expected);
}

// A deferred spot light samples its own cookie as "_LightTexture0", and one without a
// cookie the scene's default spot cookie (nothing while the scene has none).
TEST_F(DeferredRenderLoopTest, SpotLightsWithoutACookieTakeTheScenesDefaultSpotCookie)
{
    static Texture* s_DefaultCookie = nullptr;
    TestTexture* defaultCookie = MakeTexture(8, 8);
    TestTexture* ownCookie = MakeTexture(4, 4);
    s_DefaultCookie = defaultCookie;
    RenderLoopContext& context = MakeContext({MakeMaterial(0, true)});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    AddLight(shared, kLightSpot, true, true);
    AddLight(shared, kLightSpot, true, true).light->cookieID = ownCookie->GetInstanceID();
    const int32_t lightTexture = GetPropertyNameID("_LightTexture0");
    std::vector<uint32_t> cookies;
    materials.onApply = [&](const ShaderPassContext& applied, int pass) {
        if (materials.appliedPasses.back().material != shadingData || pass != 0)
            return;
        const int index = applied.properties.FindPropertyIndex(lightTexture, kShaderPropTexture);
        cookies.push_back(index >= 0 ? applied.properties.GetTextureValue(index)->textureID : 0u);
    };
    struct Case
    {
        bool sceneHasCookie;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {true, {defaultCookie->GetTextureID().m_ID, ownCookie->GetTextureID().m_ID}},
        {false, {0u, ownCookie->GetTextureID().m_ID}},
    };
    for (const Case& c : cases)
    {
        ResetSceneLightingFunctions();
        if (c.sceneHasCookie)
            GetSceneLightingFunctions().getDefaultSpotCookie = [] { return s_DefaultCookie; };
        cookies.clear();
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        EXPECT_EQ(cookies, c.expected) << "scene cookie " << c.sceneHasCookie;
    }
    ResetSceneLightingFunctions();
    EXPECT_NE(defaultCookie->GetTextureID().m_ID, 0u);
}

// A deferred shading shader of one pass gives no material: nothing is drawn, nothing is
// handed back.
TEST_F(DeferredRenderLoopTest, AShadingShaderWithOnePassDrawsNothing)
{
    BuiltinShaderMaterialServices services;
    services.getActivePassCount = [](int32_t) { return 1; };
    services.createMaterial = [](int32_t) { return s_ShadingMaterialObject; };
    SetBuiltinShaderMaterialServices(services);
    materials.loopShaders[shadingShader] = TestLoopShader::Forward({0});
    SharedMaterialData* deferred = MakeMaterial(0, true);
    SharedMaterialData* forwardOnly = MakeMaterial(1, false);
    RenderLoopContext& context = MakeContext({deferred, forwardOnly});
    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    LogCapture log;
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
    EXPECT_EQ(log.Count("This custom render path shader needs to have at least 2 passes."), 1);
    EXPECT_TRUE(leftovers.empty());
    EXPECT_TRUE(s_Log.empty());
}

// A camera that asks for it gets its stencil cleared to 0 after lighting, on both deferred
// paths: the G-buffer path's last clear, over the camera's target, and one clear more on
// the light pre-pass path.
TEST_F(DeferredRenderLoopTest, TheStencilIsClearedAfterLightingOnlyWhenTheCameraAsks)
{
    SharedMaterialData* deferred = MakeMaterial(0, true);
    SharedMaterialData* prePass = MakePrePassMaterial(1);
    for (const bool legacy : {false, true})
    {
        int clears[2] = {0, 0};
        for (const bool on : {false, true})
        {
            camera->SetClearStencilAfterLighting(on);
            RenderLoopContext& context = MakeContext({legacy ? prePass : deferred});
            dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
            device.ClearCalls();
            if (legacy)
                GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);
            else
                GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
            clears[on ? 1 : 0] = device.CountCalls("Clear");
            if (!legacy)
            {
                EXPECT_EQ(device.GetLastClearFlags() == uint32_t(kGfxClearStencil), on) << "the G-buffer path's last clear";
                EXPECT_EQ(device.GetLastClearStencil(), 0u);
            }
        }
        EXPECT_EQ(clears[1], clears[0] + 1) << (legacy ? "light pre-pass" : "G-buffer path");
    }
}

void InstancedGBufferMeshDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) {}

// A mesh node of an instanced material followed by a node of the same material that is
// kept out of batches and draws through its own callback (as terrain patches and trees
// do): the G-buffer pass leaves the instanced pass for it, so its callback draws it.
TEST_F(DeferredRenderLoopTest, ANodeThatDrawsItselfAfterAnInstancedNodeOfItsMaterialDrawsItself)
{
    GetInstancingCaps().flags = kInstancingSupported | kInstancingInConstantBuffers | kInstancingExactSize;
    GetInstancingCaps().maxBufferBytes = 65536;
    GpuProgramParamSet params;
    const int buffer = params.AddConstantBuffer("NuvroInstancingProps", 8 * 64, 0, kGpuConstantBufferInstancing, nullptr);
    const int array = params.AddStruct(buffer, "props", 0, 64, 8);
    params.AddMatrixParam(GetBuiltinInstancedArray(kInstancedObjectToWorld).arrayName, 0, 0, 0, 4, 4, buffer, array, 1, nullptr);
    SharedMaterialData* instanced = MakeMaterial(0, true);
    materials.loopMaterials[instanced].instancing = true;
    TestLoopShader& shader = materials.loopShaders[DeferredStandInShader(0)];
    shader.subShaders[0][0].hasInstancingVariant = true;
    shader.programs.stages[1] = &params;

    RenderLoopContext& context = MakeContext({instanced, instanced});
    RenderNodeQueue& queue = context.sharedRenderData->mainQueue;
    SharedMeshData mesh;
    for (RenderNode& node : queue.nodes)
        node.mesh = &mesh;
    queue.nodes[0].draw = &InstancedGBufferMeshDraw;
    queue.nodes[1].transformFlags |= kRenderNodeNoBatching;
    EXPECT_EQ(GetRenderNodeInstancingRequest(queue.nodes[0]), kRequestInstancing);

    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
    EXPECT_TRUE(leftovers.empty());
    const std::vector<std::string> passesAndDraws = [] {
        std::vector<std::string> lines;
        for (const std::string& line : s_Log)
            if (line.rfind("object pass", 0) == 0 || line.rfind("node ", 0) == 0)
                lines.push_back(line);
        return lines;
    }();
    // The instanced node draws through the instanced batch; the other applies the pass
    // again, without instancing, and draws itself.
    EXPECT_EQ(passesAndDraws, (std::vector<std::string>{"object pass 0", "object pass 0", "node 1 targets 4"}));
    for (RenderNode& node : queue.nodes)
        node.mesh = nullptr;
    GetInstancingCaps() = InstancingCaps();
}

// What a G-buffer object was drawn with: "LIGHTPROBE_SH" as its pass saw it, the first SH
// vector, the probe occlusion and the stencil reference, by node.
struct GBufferProbeDraw
{
    bool keyword = false;
    Vector4f sh0, occlusion;
    int reference = -1;
    int shadowmaskLightmap = -1; // the lightmap index whose shadowmask state was set up last
};
inline std::map<uint32_t, GBufferProbeDraw> s_GBufferProbeDraws;
inline bool s_GBufferPassKeyword = false;
inline int s_GBufferShadowmaskLightmap = -1;
inline const LightProbeData* s_GBufferProbeData = nullptr;
inline RecordingGfxDevice* s_GBufferProbeDevice = nullptr;

void RecordGBufferProbeDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int)
{
    const BuiltinShaderParams& builtins = GetGfxDevice().GetBuiltinParams();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    GBufferProbeDraw& draw = s_GBufferProbeDraws[nodeIndex];
    draw.keyword = s_GBufferPassKeyword;
    std::memcpy(&draw.sh0.x, builtins.vectors[slots.sh[0]], sizeof(float) * 4);
    std::memcpy(&draw.occlusion.x, builtins.vectors[slots.probesOcclusion], sizeof(float) * 4);
    draw.shadowmaskLightmap = s_GBufferShadowmaskLightmap;
    draw.reference = s_GBufferProbeDevice->GetBoundStencilRef();
}

// Each G-buffer object gets its own SH by its probe mode (none when lightmapped, the
// ambient probe, the scene's probes, its own custom data, zero with the keyword on when
// its proxy volume lights it), and, only while the shadowmask goes to G-buffer 4, the
// probes' occlusion when it has no baked lightmap and its baked shadowmask state.
TEST_F(DeferredRenderLoopTest, EachGBufferObjectIsDrawnWithItsOwnProbeLightingAndShadowmask)
{
    LightProbeData probes;
    probes.tetrahedra.push_back(LightProbeTetrahedron{{0, 0, 0, -1}});
    SphericalHarmonicsL2 baked;
    baked.SetZero();
    baked.GetCoefficient(0, 0) = 2.0f;
    probes.baked.push_back(baked);
    LightProbeOcclusion occlusion;
    occlusion.lightIds[0] = 3;
    occlusion.factors[0] = 0.25f;
    occlusion.channels[0] = 1;
    probes.occlusion.push_back(occlusion);
    s_GBufferProbeData = &probes;
    GetSceneLightingFunctions().getLightProbeData = [] { return s_GBufferProbeData; };
    const LightmapShaderStateFunctions savedLightmapState = GetLightmapShaderStateFunctions();
    GetLightmapShaderStateFunctions().setupObjectShadowmask = [](const RenderNode& node, GfxDevice&, ShaderPassContext&) { s_GBufferShadowmaskLightmap = node.data.lightmapIndex; };
    materials.onApply = [](const ShaderPassContext& context, int) { s_GBufferPassKeyword = context.keywords.IsEnabled(kKeywordLightProbeSH); };
    s_GBufferProbeDevice = &device;
    GetGraphicsCaps().maxMRTs = 8;
    TestGpuPropertyValues custom;
    custom.Set(GetPropertyNameID("nuvro_SHAr"), 1, {5, 6, 7, 8});
    custom.Set(GetPropertyNameID("nuvro_ProbesOcclusion"), 1, {0.1f, 0.2f, 0.3f, 0.4f});

    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    ambient.GetCoefficient(0, 0) = 1.0f;
    Vector4f ambientSH[7], probeSH[7];
    ambient.GetShaderConstants(ambientSH);
    baked.GetShaderConstants(probeSH);
    const Vector4f zero(0, 0, 0, 0), whole(1, 1, 1, 1), probed(1, 0.25f, 1, 1), customOcclusion(0.1f, 0.2f, 0.3f, 0.4f);

    const struct
    {
        const char* name;
        uint32_t probeUsage;
        uint16_t lightmap;
        bool customSheet, volume;
        bool keyword;
        Vector4f sh0, occlusion; // the occlusion while the shadowmask is in G-buffer 4
        int reference;
    } cases[] = {
        {"lightmapped", 1, 0, false, false, false, zero, whole, 128},
        {"probes off: the ambient probe", 0, 0xFFFF, false, false, true, ambientSH[0], whole, 192},
        {"blended probes", 1, 0xFFFF, false, false, true, probeSH[0], probed, 128},
        {"custom probe data", 4, 0xFFFF, true, false, true, Vector4f(5, 6, 7, 8), customOcclusion, 128},
        {"lit by its proxy volume", 2, 0xFFFF, false, true, true, zero, probed, 128},
    };
    // One material: what differs between the objects is their per-object state alone.
    const std::vector<SharedMaterialData*> nodeMaterials(std::size(cases), MakeMaterial(0, true));
    std::vector<RenderNodeExtras> extras(std::size(cases));
    for (const bool shadowmask : {true, false})
    {
        RenderLoopContext& context = MakeContext(nodeMaterials);
        SharedCameraRenderData& shared = *context.sharedRenderData;
        shared.lightingSettings.hasLightProbes = true;
        shared.lightingSettings.hasAmbientProbe = true;
        shared.lightingSettings.ambientProbe = ambient;
        shared.lights.directionalMixedMode2 = shadowmask ? 1 : 0;
        LightProbeProxyVolumeRecord volume;
        volume.texture = 9;
        shared.proxyVolumes.push_back(volume);
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            RenderNode& node = shared.mainQueue.nodes[i];
            node.draw = &RecordGBufferProbeDraw;
            node.data.SetLightProbeUsage(cases[i].probeUsage);
            node.data.lightmapIndex = cases[i].lightmap;
            node.customProperties.sheet = cases[i].customSheet ? &custom : nullptr;
            node.proxyVolumeIndex = cases[i].volume ? 0 : -1;
            node.extras = &extras[i];
            extras[i].lightProbeSample.tetrahedronIndex = 0; // probe 0 alone
        }
        s_GBufferProbeDraws.clear();
        s_GBufferShadowmaskLightmap = -1;
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        EXPECT_TRUE(leftovers.empty());
        ASSERT_EQ(s_GBufferProbeDraws.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            const auto& c = cases[i];
            const GBufferProbeDraw& draw = s_GBufferProbeDraws[uint32_t(i)];
            EXPECT_EQ(draw.keyword, c.keyword) << c.name;
            EXPECT_EQ(draw.sh0, c.sh0) << c.name;
            EXPECT_EQ(draw.occlusion, shadowmask ? c.occlusion : whole) << c.name << " shadowmask " << shadowmask;
            EXPECT_EQ(draw.shadowmaskLightmap, shadowmask ? int(c.lightmap) : -1) << c.name << ": its baked shadowmask state, only in G-buffer 4";
            EXPECT_EQ(draw.reference, c.reference) << c.name;
        }
    }
    GetLightmapShaderStateFunctions() = savedLightmapState;
    GetSceneLightingFunctions().getLightProbeData = nullptr;
    for (RenderNode& node : slot->sharedRenderData->mainQueue.nodes)
        node.customProperties.sheet = nullptr;
}

// The clears and bindings up to camera event 4, each described once it has been carried
// out (the recording device reports a call before it makes it).
struct GBufferSetupLog
{
    static inline RecordingGfxDevice* device = nullptr;
    static inline RenderSurfaceBase* cameraColor = nullptr;
    static inline std::vector<std::string> lines;
    static inline std::string pending;
    static inline bool open = true;

    static void Describe()
    {
        if (pending.empty())
            return;
        int cameraAt = -1;
        for (int i = 0; i < device->GetActiveRenderTargetCount(); ++i)
            if (device->GetActiveRenderColorSurface(i).object == cameraColor)
                cameraAt = i;
        const std::string withCamera = cameraAt >= 0 ? " with the camera target" : "";
        if (pending == "Clear")
            lines.push_back("clear " + std::to_string(device->GetActiveRenderTargetCount()) + withCamera +
                            (device->GetLastClearColor()[0] == 0.25f ? " to the background" : ""));
        else
        {
            const RenderTargetSetup& setup = device->GetLastRenderTargetSetup();
            bool kept = setup.depthLoadAction != kGfxRTLoadActionDontCare;
            for (int i = 0; i < setup.colorCount; ++i)
                kept = kept && setup.colorLoadAction[i] != kGfxRTLoadActionDontCare;
            lines.push_back("bind " + std::to_string(setup.colorCount) + withCamera + (kept ? " kept" : ""));
        }
        pending.clear();
    }
    static void OnCall(const char* call)
    {
        const std::string name = call;
        if (!open || (name != "Clear" && name != "SetRenderTargets"))
            return;
        Describe();
        pending = name;
    }
    static void OnEvent(Camera&, int event)
    {
        if (open && event == 4)
        {
            Describe();
            open = false;
        }
    }
};

// Around the G-buffer clears: an HDR camera's target (G-buffer 3 itself) is cleared to its
// background alone and then bound with the G-buffers keeping that colour, never cleared
// with them; with the shadowmask in G-buffer 4 the binding of all five targets keeps the
// depth and stencil just cleared.
TEST_F(DeferredRenderLoopTest, TheGBufferBindingsKeepWhatTheClearsWrote)
{
    GetGraphicsCaps().maxMRTs = 8;
    GetCameraRenderHooks().isHDRTexture = [](const Texture*) { return true; };
    RenderTexture* hdrTarget = MakeObject<RenderTexture>();
    camera->SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    for (const bool hdr : {true, false})
    {
        camera->SetCurrentTargetTexture(hdr ? hdrTarget : nullptr);
        camera->SetupRender(GetCameraPassContext(), camera->ExtractRenderState(), 0);
        ASSERT_EQ(camera->GetHDRActive(), hdr);
        RenderLoopContext& context = MakeContext({MakeMaterial(0, true)});
        context.sharedRenderData->lights.directionalMixedMode2 = hdr ? 0 : 1; // LDR: G-buffer 4
        GBufferSetupLog::device = &device;
        GBufferSetupLog::cameraColor = GetDeferredTargetSurfaces(*camera).color;
        GBufferSetupLog::lines.clear();
        GBufferSetupLog::pending.clear();
        GBufferSetupLog::open = true;
        device.onCall = &GBufferSetupLog::OnCall;
        GetCameraRenderHooks().runCommandBuffers = &GBufferSetupLog::OnEvent;
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        device.onCall = nullptr;
        const std::vector<std::string> expected = hdr ? std::vector<std::string>{"bind 1 with the camera target", "clear 1 with the camera target to the background",
                                                                                  "bind 3", "clear 3", "bind 4 with the camera target kept"}
                                                      : std::vector<std::string>{"bind 1", "clear 1", "bind 4", "clear 4", "bind 5 kept"};
        EXPECT_EQ(GBufferSetupLog::lines, expected) << (hdr ? "HDR" : "LDR with G-buffer 4");
    }
    camera->SetCurrentTargetTexture(nullptr);
}

// A camera whose buffers come from script draws into its current target (the stack's
// intermediate, which the stack copies into the script's colour at the end) with the
// script's depth: every binding of the path uses that depth, the final one binds the
// current target's colour, and the camera's own set-up binds the same pair. Without a
// current target the path draws straight into the script's colour.
namespace
{
std::vector<RenderSurfaceBase*> s_BoundDepths;
}

TEST_F(DeferredRenderLoopTest, BuffersFromScriptLendTheirDepthToTheCurrentTarget)
{
    RenderTexture* script = pool.GetTempBuffer(64, 64, 2, 0, 0, 0, 1);
    RenderTexture* intermediate = pool.GetTempBuffer(64, 64, 2, 0, 0, 0, 1);
    ASSERT_TRUE(script != nullptr && intermediate != nullptr);
    script->CreateIfNeeded();
    intermediate->CreateIfNeeded();
    camera->SetTargetBuffers(RenderSurfaceHandle(script->GetColorSurface()), RenderSurfaceHandle(script->GetDepthSurface()));
    for (const bool withCurrentTarget : {true, false})
    {
        SCOPED_TRACE(withCurrentTarget ? "with a current target" : "without one");
        camera->SetCurrentTargetTexture(withCurrentTarget ? intermediate : nullptr);
        RenderSurfaceBase* expectedColor = withCurrentTarget ? intermediate->GetColorSurface() : script->GetColorSurface();
        const DeferredTargetSurfaces surfaces = GetDeferredTargetSurfaces(*camera);
        EXPECT_EQ(surfaces.color, expectedColor);
        EXPECT_EQ(surfaces.depth, script->GetDepthSurface());
        EXPECT_EQ(surfaces.texture, withCurrentTarget ? intermediate : nullptr);

        camera->SetupRenderTarget();
        EXPECT_EQ(device.GetLastRenderTargetSetup().color[0], expectedColor);
        EXPECT_EQ(device.GetLastRenderTargetSetup().depth, script->GetDepthSurface());

        RenderLoopContext& context = MakeContext({MakeMaterial(0, true)});
        s_BoundDepths.clear();
        device.onCall = [this](const char* call) {
            if (std::string(call) == "SetRenderTargets")
                s_BoundDepths.push_back(device.GetLastRenderTargetSetup().depth);
        };
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        device.onCall = nullptr;
        ASSERT_FALSE(s_BoundDepths.empty());
        EXPECT_EQ(std::count(s_BoundDepths.begin(), s_BoundDepths.end(), script->GetDepthSurface()), long(s_BoundDepths.size()));
        EXPECT_EQ(device.GetLastRenderTargetSetup().color[0], expectedColor);
    }
    camera->SetCurrentTargetTexture(nullptr);
    camera->SetTargetBuffers(RenderSurfaceHandle(), RenderSurfaceHandle());
    pool.ReleaseTempBuffer(script);
    pool.ReleaseTempBuffer(intermediate);
}

// The reflections' composite binds the light target and tells the device right after
// that its surfaces start fresh; without reflections nothing is told (no light casts
// shadows here).
TEST_F(DeferredRenderLoopTest, TheReflectionsCompositeLetsTheLightTargetStartFresh)
{
    // The graphics settings outlive the test: what it sets is put back.
    BuiltinShaderSettings& reflections = settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections);
    const BuiltinShaderSettings before = reflections;
    for (const int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        reflections.m_Shader = PPtr<Object>(shadingShader->GetInstanceID());
        reflections.m_Mode = mode;
        RenderLoopContext& context = MakeContext({MakeMaterial(0, true)});
        device.ClearCalls();
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        const auto& calls = device.Calls();
        const long marks = std::count_if(calls.begin(), calls.end(), [](const char* call) { return std::string(call) == "MarkActiveTargetsClean"; });
        EXPECT_EQ(marks, mode);
        const auto marked = std::find_if(calls.begin(), calls.end(), [](const char* call) { return std::string(call) == "MarkActiveTargetsClean"; });
        if (mode == 1 && marked != calls.end())
        {
            // Between the binding and the mark nothing is drawn.
            auto bound = marked;
            while (bound != calls.begin() && std::string(*bound) != "SetRenderTargets")
                --bound;
            EXPECT_STREQ(*bound, "SetRenderTargets");
            EXPECT_TRUE(std::none_of(bound, marked, [](const char* call) { return std::string(call).rfind("Draw", 0) == 0 || std::string(call) == "ImmediateEnd"; }));
        }
    }
    reflections = before;
}

// The sort and the split of the opaque list run as jobs while the main thread sets up the
// G-buffer: a split that a worker takes up waits here (a bounded wait) until camera event
// 4 has run, and the G-buffer pass waits for it in turn, so no split query comes before
// the event on the main thread. With no job system both run at once. With any number of
// workers the G-buffer draws the same objects in the same order and hands back the same
// leftovers.
struct SplitBeforeSetup
{
    static inline std::mutex mutex;
    static inline std::condition_variable event4;
    static inline bool event4Ran = false;
    static inline std::atomic<bool> askedOnMainBefore{false};
    static inline std::atomic<bool> workerWaitedTooLong{false};
};

TEST_F(DeferredRenderLoopTest, TheSortAndSplitAsJobsGiveOneOrderWithAnyNumberOfWorkers)
{
    SharedMaterialData* deferred = MakeMaterial(0, true);
    SharedMaterialData* forwardOnly = MakeMaterial(1, false);
    std::vector<SharedMaterialData*> nodeMaterials;
    for (int i = 0; i < 240; ++i)
        nodeMaterials.push_back(i % 3 == 0 ? forwardOnly : deferred);
    materials.onLightingSubShader = [](int path) {
        if (path != kSubShaderDeferred)
            return;
        std::unique_lock<std::mutex> lock(SplitBeforeSetup::mutex);
        if (SplitBeforeSetup::event4Ran)
            return;
        if (CurrentThreadIsMainThread())
            SplitBeforeSetup::askedOnMainBefore = true;
        else if (!SplitBeforeSetup::event4.wait_for(lock, std::chrono::seconds(20), [] { return SplitBeforeSetup::event4Ran; }))
            SplitBeforeSetup::workerWaitedTooLong = true;
    };
    GetCameraRenderHooks().runCommandBuffers = [](Camera&, int event) {
        s_Log.push_back("event " + std::to_string(event));
        if (event != 4)
            return;
        std::lock_guard<std::mutex> lock(SplitBeforeSetup::mutex);
        SplitBeforeSetup::event4Ran = true;
        SplitBeforeSetup::event4.notify_all();
    };
    std::vector<std::string> firstDraws;
    std::vector<uint32_t> firstLeftovers;
    for (const int workers : {-1, 0, 2}) // -1: no job system
    {
        SCOPED_TRACE(workers);
        if (workers >= 0)
        {
            SetJobWorkerCountOverride(workers);
            InitJobSystem();
        }
        RenderLoopContext& context = MakeContext(nodeMaterials);
        for (size_t i = 0; i < context.opaque.size(); ++i)
        {
            // Distances in no order, and no subshader picked, so the split asks the shader.
            context.opaque[i].distanceKey = -float((i * 7) % 31);
            context.opaque[i].subShaderIndex = -1;
        }
        s_Log.clear();
        SplitBeforeSetup::event4Ran = false;
        SplitBeforeSetup::askedOnMainBefore = false;
        SplitBeforeSetup::workerWaitedTooLong = false;
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        if (workers >= 0)
        {
            ShutdownJobSystem();
            CleanupJobSystem();
            EXPECT_FALSE(SplitBeforeSetup::askedOnMainBefore) << "the split ran before the G-buffer's set-up, on the main thread";
            EXPECT_FALSE(SplitBeforeSetup::workerWaitedTooLong);
        }
        std::vector<std::string> draws;
        for (const std::string& line : s_Log)
            if (line.rfind("node ", 0) == 0)
                draws.push_back(line);
        std::vector<uint32_t> handedBack;
        for (const RenderObjectData& object : leftovers)
            handedBack.push_back(object.nodeIndex);
        EXPECT_EQ(draws.size(), 160u);
        EXPECT_EQ(handedBack.size(), 80u);
        if (firstDraws.empty())
        {
            firstDraws = draws;
            firstLeftovers = handedBack;
            continue;
        }
        EXPECT_EQ(draws, firstDraws);
        EXPECT_EQ(handedBack, firstLeftovers);
    }
    SetJobWorkerCountOverride(-1);
    materials.onLightingSubShader = nullptr;
}
} // namespace

// A device that samples its depth in place makes no copy of it: with no depth texture of
// the camera's, the lights of either deferred path read the camera target's own depth
// surface as "_CameraDepthTexture"; a device that cannot sample depth binds none.
TEST_F(DeferredRenderLoopTest, WithoutACopyTheLightsReadTheTargetsOwnDepth)
{
    RenderTexture* target = MakeObject<RenderTexture>();
    ASSERT_TRUE(target->Create());
    ASSERT_NE(target->GetDepthSurface(), nullptr);
    // The null device names no surface: the depth gets a name of its own to be told apart.
    target->GetDepthSurface()->textureID.m_ID = 7001;
    camera->SetCurrentTargetTexture(target);
    const int32_t depthName = GetPropertyNameID("_CameraDepthTexture");
    for (const bool legacy : {false, true})
        for (const bool samplesDepth : {false, true})
        {
            SCOPED_TRACE(std::string(legacy ? "light pre-pass, " : "G-buffer, ") + (samplesDepth ? "samples depth" : "cannot sample depth"));
            GetGraphicsCaps().hasDepthTextures = samplesDepth;
            // Nothing an earlier render bound stays behind.
            GetCameraPassContext().properties.Clear(true);
            camera->SetupRender(GetCameraPassContext(), camera->ExtractRenderState(), 0);
            RenderLoopContext& context = MakeContext({legacy ? MakePrePassMaterial(0) : MakeMaterial(0, true)});
            context.sharedRenderData->lights.hasMainLight = 1;
            AddLight(*context.sharedRenderData, kLightDirectional, false, false);
            std::vector<int64_t> bound;
            const auto logging = materials.onApply;
            const SharedMaterialData* lightMaterial = legacy ? legacyData : shadingData;
            materials.onApply = [&](const ShaderPassContext& applied, int pass) {
                logging(applied, pass);
                if (materials.appliedPasses.back().material != lightMaterial || pass != 0)
                    return;
                const int index = applied.properties.FindPropertyIndex(depthName, kShaderPropTexture);
                bound.push_back(index >= 0 ? int64_t(applied.properties.GetTextureValue(index)->textureID) : -1);
            };
            dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
            if (legacy)
                GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);
            else
                GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
            materials.onApply = logging;
            EXPECT_EQ(bound, std::vector<int64_t>{samplesDepth ? 7001 : -1});
        }
    GetGraphicsCaps().hasDepthTextures = true;
    camera->SetCurrentTargetTexture(nullptr);
}

namespace
{
// The deferred reflections with a shader of their own (one pass or two), the built-in
// textures (the black cube among them), and one line per reflections pass applied: the
// pass, the target it draws into, its quad and blend floats, and the cube, box and blend
// distance the device holds for it, or for the composite whether it reads the buffer.
int32_t s_ReflectionsShader = 0;
int32_t s_ReflectionsMaterialObject = 0;
int s_ReflectionsPassCount = 2;
const RenderTexture* s_ReflectionsBuffer = nullptr;

class DeferredReflectionsTest : public DeferredRenderLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        DeferredRenderLoopTest::RegisterMoreTestClasses();
        RegisterTexture2DClass();
        RegisterCubemapClass();
        RegisterTextureArrayClasses();
    }
    void SetUp() override
    {
        DeferredRenderLoopTest::SetUp();
        CreateBuiltinTextures();
        ASSERT_NE(GetBlackCubeTexture(), nullptr);

        reflectionsShader = MakeObject<Shader>();
        s_ReflectionsShader = reflectionsShader->GetInstanceID();
        reflectionsData = new SharedMaterialData();
        materials.loopMaterials[reflectionsData].shader = reflectionsShader;
        reflectionsMaterial.sharedData = reflectionsData;
        GameObject* materialObject = MakeGameObject("deferred reflections material");
        materials.skyObjects[materialObject] = &reflectionsMaterial;
        s_ReflectionsMaterialObject = materialObject->GetInstanceID();
        SetReflectionsPassCount(2);
        BuiltinShaderMaterialServices services;
        services.getActivePassCount = [](int32_t shader) { return shader == s_ReflectionsShader ? s_ReflectionsPassCount : 2; };
        services.createMaterial = [](int32_t shader) {
            return shader == s_ReflectionsShader ? s_ReflectionsMaterialObject : shader == s_LegacyShader ? s_LegacyMaterialObject : s_ShadingMaterialObject;
        };
        SetBuiltinShaderMaterialServices(services);
        BuiltinShaderSettings& reflections = settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections);
        savedReflections = reflections;
        reflections.m_Shader = PPtr<Object>(s_ReflectionsShader);
        reflections.m_Mode = 1;

        cubeNames[GetBlackCubeTextureID().m_ID] = "black";
        const auto logging = materials.onApply;
        materials.onApply = [this, logging](const ShaderPassContext& context, int pass) {
            if (materials.appliedPasses.back().material == reflectionsData)
                s_Log.push_back(DescribeReflectionsPass(context, pass));
            else
                logging(context, pass);
        };
        // Camera event 21 runs with the reflections buffer bound.
        GetCameraRenderHooks().runCommandBuffers = [](Camera&, int event) {
            if (event == 21)
                s_ReflectionsBuffer = RenderTexture::GetActive();
            s_Log.push_back("event " + std::to_string(event));
        };
        s_ReflectionsBuffer = nullptr;
    }
    void TearDown() override
    {
        settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections) = savedReflections;
        ReleaseSharedMaterialData(reflectionsData);
        ReleaseBuiltinTextures();
        DeferredRenderLoopTest::TearDown();
    }
    void SetReflectionsPassCount(int count)
    {
        s_ReflectionsPassCount = count;
        materials.loopShaders[reflectionsShader] = TestLoopShader::Forward(std::vector<int>(size_t(count), 0));
    }
    static std::string Number(float value)
    {
        std::ostringstream text;
        text << value;
        return text.str();
    }
    std::string DescribeReflectionsPass(const ShaderPassContext& context, int pass)
    {
        const RenderTexture* active = RenderTexture::GetActive();
        std::string line = "reflections pass " + std::to_string(pass) + " into " +
                           (active == nullptr ? std::string("the back buffer") : active == s_ReflectionsBuffer ? std::string("the buffer") : std::string("the light target")) +
                           " quad " + std::to_string(int(SheetFloat(context, "_LightAsQuad"))) + " blend " + std::to_string(int(SheetFloat(context, "_SrcBlend"))) + "/" +
                           std::to_string(int(SheetFloat(context, "_DstBlend")));
        if (pass == 1)
        {
            const int index = context.properties.FindPropertyIndex(GetPropertyNameID("_CameraReflectionsTexture"), kShaderPropTexture);
            const bool readsBuffer = index >= 0 && s_ReflectionsBuffer != nullptr &&
                                     context.properties.GetTextureValue(index)->textureID == s_ReflectionsBuffer->GetTextureID().m_ID;
            return line + (readsBuffer ? " reads the buffer" : " reads no buffer");
        }
        const BuiltinShaderParams& builtins = device.GetBuiltinParams();
        const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
        uint32_t cube = 0;
        std::memcpy(&cube, &builtins.textures[slots.specCubeTexture[0]], sizeof(cube));
        const auto named = cubeNames.find(cube);
        return line + " cube " + (named != cubeNames.end() ? named->second : std::to_string(cube)) + " box max " +
               Number(builtins.vectors[slots.specCubeBoxMax[0]][0]) + " blend distance " + Number(builtins.vectors[slots.specCubeProbePosition[1]][3]);
    }
    // The log from camera event 21 up to the lights (event 6).
    static std::vector<std::string> ReflectionsLog()
    {
        const auto first = std::find(s_Log.begin(), s_Log.end(), "event 21");
        return std::vector<std::string>(first, std::find(first, s_Log.end(), "event 6"));
    }
    VisibleReflectionProbe MakeVisibleProbe(const Vector3f& center, float extent, float blendDistance, int importance, const char* name)
    {
        VisibleReflectionProbe probe;
        probe.box = AABB(center, Vector3f(extent, extent, extent));
        probe.record.texture = MakeTexture(4, 4)->GetTextureID().m_ID;
        probe.record.blendDistance = blendDistance;
        probe.record.importance = importance;
        probe.record.probeMatrix.SetTranslate(center);
        cubeNames[probe.record.texture] = name;
        return probe;
    }

    Shader* reflectionsShader = nullptr;
    SharedMaterialData* reflectionsData = nullptr;
    TestSkyMaterial reflectionsMaterial;
    BuiltinShaderSettings savedReflections;
    std::map<uint32_t, std::string> cubeNames;
};

const char* const kReflectionsStencil = "stencil ref 128 read 128 write 255 func 3 pass 0 zfail 0";

// With no visible probe the buffer holds the default reflection alone: the sky's cube
// over every G-buffer pixel as a quad (blend one, zero; an infinite box), composited into
// the light target with the second pass. When the default is the black cube, or there is
// none, nothing is drawn into the buffer. A reflections shader of one pass renders the
// buffer but never composites it.
TEST_F(DeferredReflectionsTest, WithoutProbesTheBufferHoldsTheDefaultReflectionAlone)
{
    const uint32_t sky = MakeTexture(8, 8)->GetTextureID().m_ID;
    cubeNames[sky] = "sky";
    const uint32_t black = GetBlackCubeTextureID().m_ID;
    const std::vector<std::string> skyPass = {"reflections pass 0 into the buffer quad 1 blend 1/0 cube sky box max inf blend distance 1", kReflectionsStencil,
                                              "quad"};
    const std::vector<std::string> composite = {"reflections pass 1 into the light target quad 1 blend 2/0 reads the buffer", "quad"};
    struct Case
    {
        const char* what;
        uint32_t defaultCube;
        int passes;
        bool drawsSky, composites;
    };
    const Case cases[] = {
        {"the sky", sky, 2, true, true},
        {"the black cube", black, 2, false, true},
        {"no default reflection", 0, 2, false, true},
        {"the sky, a shader of one pass", sky, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetReflectionsPassCount(c.passes);
        RenderLoopContext& context = MakeContext({MakeMaterial(0, true)});
        context.sharedRenderData->reflectionProbeData.defaultBlock = MakeDefaultReflectionBlock(c.defaultCube, Vector4f(1, 1, 0, 0));
        s_Log.clear();
        device.ClearCalls();
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);

        std::vector<std::string> expected = {"event 21", "stencil off"};
        if (c.drawsSky)
            expected.insert(expected.end(), skyPass.begin(), skyPass.end());
        expected.insert(expected.end(), {"stencil off", "event 22"});
        if (c.composites)
            expected.insert(expected.end(), composite.begin(), composite.end());
        EXPECT_EQ(ReflectionsLog(), expected);
        ASSERT_NE(s_ReflectionsBuffer, nullptr);
        EXPECT_STREQ(s_ReflectionsBuffer->GetName(), "Deferred Reflections");
        EXPECT_EQ(device.CountCalls("MarkActiveTargetsClean"), c.composites ? 1 : 0);
    }
}

// Every visible probe draws over the default reflection, less important ones first, with
// its own cube and box; a blend distance of 0 reaches the shader as 0.001, a larger one
// as it is. Both boxes reach from before the near plane beyond the far one: each is
// drawn as a quad.
TEST_F(DeferredReflectionsTest, EachProbeHandsItsCubeAndBlendDistanceToTheShader)
{
    const uint32_t sky = MakeTexture(8, 8)->GetTextureID().m_ID;
    cubeNames[sky] = "sky";
    RenderLoopContext& context = MakeContext({MakeMaterial(0, true)});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    shared.reflectionProbeData.defaultBlock = MakeDefaultReflectionBlock(sky, Vector4f(1, 1, 0, 0));
    const Vector3f ahead = camera->GetPosition() - 20.0f * camera->GetCameraToWorldMatrix().GetAxis(2);
    const float far = camera->GetFar();
    shared.reflectionProbes.push_back(MakeVisibleProbe(ahead, 4 * far, 0.5f, 1, "blended"));
    shared.reflectionProbes.push_back(MakeVisibleProbe(ahead, 3 * far, 0.0f, 0, "sharp"));
    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);

    const std::vector<std::string> expected = {
        "event 21", "stencil off",
        "reflections pass 0 into the buffer quad 1 blend 1/0 cube sky box max inf blend distance 1", kReflectionsStencil, "quad",
        "reflections pass 0 into the buffer quad 1 blend 5/10 cube sharp box max " + Number(ahead.x + 3 * far) + " blend distance 0.001", kReflectionsStencil, "quad",
        "reflections pass 0 into the buffer quad 1 blend 5/10 cube blended box max " + Number(ahead.x + 4 * far) + " blend distance 0.5", kReflectionsStencil, "quad",
        "stencil off", "event 22",
        "reflections pass 1 into the light target quad 1 blend 2/0 reads the buffer", "quad",
    };
    EXPECT_EQ(ReflectionsLog(), expected);
}
} // namespace
