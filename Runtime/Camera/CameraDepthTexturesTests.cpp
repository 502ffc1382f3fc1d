/*
 * Checks the extra textures a camera makes for a render (depth, depth-normals and ODS world), and
 * beside them the target format, dynamic resolution and the shadow range of a cull. The fixture
 * swaps the render hooks for recorders that append to one file-scope list, so a test can compare
 * passes and command buffer events as exact sequences. A test sets capabilities, tier, quality and
 * build settings, has the camera render, then reads back its textures, the list and the global
 * pass properties. The textures come from the fixture's pool, and the settings are installed
 * globally, so TearDown undoes them in a fixed order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// The recorders are free functions and a lambda without captures, so they can only leave their
// findings at file scope. The list outlives a test.
std::vector<std::string> s_DepthTextureCalls;
const Shader* s_ReplacementShader = nullptr;

void RecordDepthPassCall(SharedCameraRenderData&, const Shader*, int32_t, const ShaderPassContext&) { s_DepthTextureCalls.push_back("depth pass"); }
// Keeps the shader as well as the tag: the tag goes into the trace text, while the pointer lets
// the ODS test prove which shader was chosen.
void RecordReplacementPassCall(SharedCameraRenderData&, const Shader* shader, int32_t tag, const ShaderPassContext&)
{
    s_ReplacementShader = shader;
    s_DepthTextureCalls.push_back("replacement pass " + std::to_string(tag));
}

// A running headset whose eye textures are of a set size, layout and format.
class EyeTextureDevice : public IVRDevice
{
public:
    bool IsActive() const override { return true; }
    VREyeTextureDesc GetEyeTextureDesc() override { return desc; }
    int32_t GetEyeTextureDimension() override { return dimension; }
    int32_t GetEyeTextureDepthFormat() override { return depthFormat; }
    // The device's own address serves as a non-null texture, so hasEyeTexture alone decides
    // whether an eye texture is present.
    void* GetEyeTexture(int32_t) override { return hasEyeTexture ? this : nullptr; }

    VREyeTextureDesc desc = kDefaultVREyeTextureDesc;
    int32_t dimension = kTexDim2D;
    // Differs from the 2 that the depth texture is expected to keep, so the stereo test can tell
    // which of the two formats a texture took.
    int32_t depthFormat = 1;
    bool hasEyeTexture = true;
};

// Owns the pool by value and installs it, the settings objects and the hooks for one test. The
// tests share one camera and one SharedCameraRenderData per run of SetUp, so rows of a table
// inside a test see what earlier rows left unless they reset it.
class CameraDepthTexturesTest : public CameraRenderTest
{
protected:
    // Keeps the base set and adds the classes of the objects that SetUp and the tests create, such
    // as QualitySettings, BuildSettings, Shader and ScriptMapper.
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
        RegisterQualitySettingsClass();
        RegisterBuildSettingsClass();
        RegisterShaderClasses();
        RegisterScriptMapperClass();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // Entries from an earlier test would break the exact comparisons of the list.
        s_DepthTextureCalls.clear();
        SetRenderBufferManager(&pool);
        InstallCameraRenderTargetFunctions();
        // The recording device renders to every format.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = ~0u;
        settings = MakeObject<GraphicsSettings>();
        SetManagerInContext(kGraphicsSettings, settings);
        quality = MakeObject<QualitySettings>();
        quality->ResetToDefaults();
        SetManagerInContext(kQualitySettings, quality);
        build = MakeObject<BuildSettings>();
        build->ResetToDefaults();
        SetManagerInContext(kBuildSettings, build);
        // With these hooks a render leaves a trace in place of draws, for example "event 0",
        // "depth pass", "event 1".
        CameraRenderHooks& hooks = GetCameraRenderHooks();
        hooks.renderDepthPass = &RecordDepthPassCall;
        hooks.renderReplacementPass = &RecordReplacementPassCall;
        hooks.runCommandBuffers = [](Camera&, int event) { s_DepthTextureCalls.push_back("event " + std::to_string(event)); };
        camera = MakeRenderCamera();
        GetRenderManager()->SetCurrentCamera(camera);
        shared = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
    }
    void TearDown() override
    {
        // The textures go back while the pool is still installed and alive; only then is the pool
        // emptied and taken out of the global slot.
        ReleaseTextures();
        camera->ReleaseODSWorldTexture();
        shared->Release();
        GetRenderManager()->SetCurrentCamera(nullptr);
        pool.Cleanup();
        SetRenderBufferManager(nullptr);
        SetManagerInContext(kQualitySettings, nullptr);
        SetManagerInContext(kBuildSettings, nullptr);
        SetManagerInContext(kGraphicsSettings, nullptr);
        // The capabilities are global and many tests change them, so they return to their defaults
        // for the next test.
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
    }
    // A render binds the camera's target again before the textures go back to the pool.
    void ReleaseTextures()
    {
        RenderTexture::SetActive(nullptr);
        camera->ReleaseDepthTextures();
    }
    // Returns a reference into the current quality level, so a test that writes to it changes what
    // the camera reads at its next render or cull.
    QualitySetting& Level() { return quality->GetLevels()[size_t(quality->GetCurrentIndex())]; }
    // Tests presence only, not which texture is bound. Offset zero counts as found; a negative
    // offset means the property is not there.
    bool GlobalTextureSet(const char* name) const
    {
        return GetCameraPassContext().properties.FindTextureValueOffset(GetPropertyNameID(name)) >= 0;
    }

    RenderBufferManager pool;
    GraphicsSettings* settings = nullptr;
    QualitySettings* quality = nullptr;
    BuildSettings* build = nullptr;
    Camera* camera = nullptr;
    SharedCameraRenderData* shared = nullptr;
};

TEST_F(CameraDepthTexturesTest, ScreenSpaceShadowsOfACascadedDirectionalLightNeedTheDepthTexture)
{
    struct Case
    {
        const char* what;
        int depthMode;
        bool cascades;
        int shadows;
        float shadowDistance;
        bool directionalShadows;
        bool replacement;
        bool expectDepth;
        // These two defaults let the rows that are not about the build or the device leave the
        // last columns out.
        bool builtShadows = true;
        bool deviceShadowMaps = true;
    };
    // The first row meets every condition for screen-space shadows, and the other shadow rows each
    // change just one of them, so a failure points at a single condition. The "asked for" row does
    // the reverse: cascades, shadows and directional shadows are all off, and the depth mode alone
    // brings the texture.
    const Case cases[] = {
        {"cascaded shadowed directional light", 0, true, 2, 40.0f, true, false, true},
        {"shadows off", 0, true, 0, 40.0f, true, false, false},
        {"shadow distance 0", 0, true, 2, 0.0f, true, false, false},
        {"no cascades", 0, false, 2, 40.0f, true, false, false},
        {"no directional shadows", 0, true, 2, 40.0f, false, false, false},
        {"replacement shader", 0, true, 2, 40.0f, true, true, false},
        {"asked for", kDepthTextureDepth, false, 0, 40.0f, false, false, true},
        {"a build without shadows", 0, true, 2, 40.0f, true, false, false, false, true},
        {"a device without shadow maps", 0, true, 2, 40.0f, true, false, false, true, false},
    };
    // Only the address matters here: it is cast to a Shader pointer to make replacementShader
    // non-null, and no Shader is ever constructed in these bytes.
    alignas(8) static char replacementStandIn[8];
    for (const Case& c : cases)
    {
        // Without this, a depth texture from the previous row could pass for one made by this row.
        ReleaseTextures();
        s_DepthTextureCalls.clear();
        camera->SetDepthTextureMode(c.depthMode);
        // The active tier is looked up from the capabilities, so the flag lands in the same tier
        // settings that the device selects.
        settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = c.cascades;
        Level().shadows = c.shadows;
        Level().shadowDistance = c.shadowDistance;
        build->SetShadowsBuilt(c.builtShadows, true, true);
        GetGraphicsCaps().hasShadowMaps = c.deviceShadowMaps;
        CullResults results;
        results.activeLights.anyDirectionalShadows = c.directionalShadows ? 1 : 0;
        results.replacementShader = c.replacement ? reinterpret_cast<Shader*>(replacementStandIn) : nullptr;
        camera->RenderDepthTextures(results, *shared, 0);
        // Cleared before results is destroyed, so that nothing after the render meets a pointer to
        // bytes that hold no Shader.
        results.replacementShader = nullptr;

        RenderTexture* depth = camera->GetDepthTexture();
        EXPECT_EQ(depth != nullptr, c.expectDepth) << c.what;
        // Rows that expect no texture end here, as the checks below dereference it.
        if (depth == nullptr)
            continue;
        EXPECT_STREQ(depth->GetName(), "Camera DepthTexture") << c.what;
        EXPECT_EQ(depth->GetColorFormat(), kRTFormatDepth) << c.what;
        // Index 3 has to give the very same object as the getter; index 4 does so for
        // depth-normals in the next test.
        EXPECT_EQ(camera->GetCameraRenderTexture(3), depth) << c.what;
        // The whole list is compared, so a second pass or an event out of order fails as well as a
        // missing one.
        EXPECT_EQ(s_DepthTextureCalls, (std::vector<std::string>{"event 0", "depth pass", "event 1"})) << c.what;
        EXPECT_TRUE(GlobalTextureSet("_CameraDepthTexture")) << c.what;
        EXPECT_TRUE(GlobalTextureSet("_LastCameraDepthTexture")) << c.what;
    }
}

TEST_F(CameraDepthTexturesTest, DepthNormalsNeedTheirShaderAndAreNeverMadeForADeferredCamera)
{
    camera->SetDepthTextureMode(kDepthTextureDepthNormals);
    CullResults results;
    // Without the built-in shader nothing is drawn.
    camera->RenderDepthTextures(results, *shared, 0);
    EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr);
    EXPECT_TRUE(s_DepthTextureCalls.empty());

    Shader* shader = MakeObject<Shader>();
    // The setting refers to the shader by instance ID, so a live object is enough and no asset has
    // to be loaded.
    settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader = PPtr<Object>(shader->GetInstanceID());
    camera->RenderDepthTextures(results, *shared, 0);
    ASSERT_NE(camera->GetDepthNormalsTexture(), nullptr);
    EXPECT_STREQ(camera->GetDepthNormalsTexture()->GetName(), "Camera DepthNormalsTexture");
    EXPECT_EQ(camera->GetCameraRenderTexture(4), camera->GetDepthNormalsTexture());
    // The mode asks for depth-normals alone, and that must not bring a depth texture along.
    EXPECT_EQ(camera->GetDepthTexture(), nullptr);
    // Depth-normals are drawn through the replacement hook with tag 14, between events 2 and 3,
    // where the depth texture has events 0 and 1.
    EXPECT_EQ(s_DepthTextureCalls, (std::vector<std::string>{"event 2", "replacement pass 14", "event 3"}));
    EXPECT_TRUE(GlobalTextureSet("_CameraDepthNormalsTexture"));

    // The deferred path: no depth-normals; a device that cannot sample its depth buffer
    // gets a depth texture in their place.
    ReleaseTextures();
    s_DepthTextureCalls.clear();
    GetGraphicsCaps().hasDeferredFinishSecond = true;
    GetGraphicsCaps().hasDepthTextures = false;
    camera->SetRenderingPath(kRenderPathDeferred);
    // Stops the test if the camera falls back to another path, since the checks below would then
    // say nothing about deferred rendering.
    ASSERT_EQ(camera->CalculateRenderingPath(), kRenderPathDeferred);
    camera->RenderDepthTextures(results, *shared, 0);
    EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr);
    EXPECT_NE(camera->GetDepthTexture(), nullptr);
    ReleaseTextures();
    // The mode still asks for depth-normals. With a depth buffer the device can sample, the
    // deferred camera needs no texture in their place, so both stay null.
    GetGraphicsCaps().hasDepthTextures = true;
    camera->RenderDepthTextures(results, *shared, 0);
    EXPECT_EQ(camera->GetDepthTexture(), nullptr);
    EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr);
}

TEST_F(CameraDepthTexturesTest, SoftParticlesFollowTheDepthTextureOfAPerspectiveCamera)
{
    // The index of the keyword in the pass context's keyword set.
    constexpr int kSoftParticlesOn = 22;
    Level().softParticles = true;
    CullResults results;
    // Switched on beforehand, so that finding it off after the render proves the render disabled
    // it rather than merely left it alone.
    GetCameraPassContext().keywords.Enable(kSoftParticlesOn);
    camera->RenderDepthTextures(results, *shared, 0);
    EXPECT_FALSE(GetCameraPassContext().keywords.IsEnabled(kSoftParticlesOn)) << "no depth texture";
    camera->SetDepthTextureMode(kDepthTextureDepth);
    camera->RenderDepthTextures(results, *shared, 0);
    EXPECT_TRUE(GetCameraPassContext().keywords.IsEnabled(kSoftParticlesOn));
    // The depth mode and the soft particles setting stay on, so the projection alone accounts for
    // the keyword going off.
    camera->SetOrthographic(true);
    camera->RenderDepthTextures(results, *shared, 0);
    EXPECT_FALSE(GetCameraPassContext().keywords.IsEnabled(kSoftParticlesOn)) << "orthographic";
}

TEST_F(CameraDepthTexturesTest, TheODSWorldTextureFallsBackToDiffuseWithAnErrorOnce)
{
    ScriptMapper* mapper = MakeObject<ScriptMapper>();
    SetManagerInContext(kScriptMapper, mapper);
    Shader* diffuse = MakeObject<Shader>();
    // The fallback is found by this name, so it is set before the mapper takes the shader.
    diffuse->SetName("Diffuse");
    mapper->AddShader(*diffuse);
    {
        // Lives in its own block, so this capture ends before the second one starts and each
        // counts only its own render.
        LogCapture log;
        camera->RenderODSWorldTexture(*shared);
        EXPECT_EQ(log.Count("Unable to find ODSWorldTexture shader"), 1);
    }
    ASSERT_NE(camera->GetODSWorldTexture(), nullptr);
    EXPECT_STREQ(camera->GetODSWorldTexture()->GetName(), "Camera ODSWorldTexture");
    EXPECT_EQ(camera->GetODSWorldTexture()->GetColorFormat(), 11);
    EXPECT_EQ(s_ReplacementShader, diffuse);
    EXPECT_EQ(s_DepthTextureCalls, (std::vector<std::string>{"event 2", "replacement pass 14", "event 3"}));
    EXPECT_TRUE(GlobalTextureSet("_CameraODSWorldTexture"));
    // The shader is kept: no second lookup, no second error.
    LogCapture again;
    // The first render can leave its texture bound as the active target, so it is unbound before
    // the texture is made again.
    RenderTexture::SetActive(nullptr);
    camera->RenderODSWorldTexture(*shared);
    EXPECT_EQ(again.Count("Unable to find ODSWorldTexture shader"), 0);
    EXPECT_EQ(s_ReplacementShader, diffuse);
    RenderTexture::SetActive(nullptr);
    camera->ReleaseODSWorldTexture();
    // TearDown does not clear this manager, so the test that installed it takes it out itself.
    SetManagerInContext(kScriptMapper, nullptr);
}

// In stereo the textures take the viewport's share of the eye texture (rounded half
// up) and two slices where the eyes share an array; the depth-normals texture takes the
// headset's depth format, the depth texture keeps its own.
TEST_F(CameraDepthTexturesTest, StereoDepthTexturesTakeTheViewportShareOfTheEyeTexture)
{
    Shader* shader = MakeObject<Shader>();
    settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader = PPtr<Object>(shader->GetInstanceID());
    EyeTextureDevice headset;
    // The global slot now points at a local object, so it has to be cleared before the test ends.
    SetIVRDevice(&headset);
    // Both limits leave room for the largest row, 640 by 480, and for the two slices of the array
    // row.
    GetGraphicsCaps().maxRenderTextureSize = 1024;
    GetGraphicsCaps().maxTextureArraySlices = 2;
    // The second row shows the rounding: 0.5 of 641 is 320.5 and gives 321, and 0.25 of 482 is
    // 120.5 and gives 121. In the third, 0.5 of 300 gives 150, and the array dimension gives two
    // slices, each at that size.
    const struct
    {
        float viewportWidth, viewportHeight;
        int eyeWidth, eyeHeight;
        int dimension;
        int width, height, slices;
    } cases[] = {
        {1.0f, 1.0f, 640, 480, kTexDim2D, 640, 480, 1},
        {0.5f, 0.25f, 641, 482, kTexDim2D, 321, 121, 1},
        {0.5f, 1.0f, 300, 200, kTexDim2DArray, 150, 200, 2},
    };
    for (const auto& c : cases)
    {
        ReleaseTextures();
        camera->SetNormalizedViewportRect(Rectf(0, 0, c.viewportWidth, c.viewportHeight));
        headset.desc.width = c.eyeWidth;
        headset.desc.height = c.eyeHeight;
        headset.dimension = c.dimension;
        // In mono the sizes would come from the camera instead, and the expectations below would
        // not apply.
        ASSERT_TRUE(camera->GetStereoEnabled());
        // Asks for both textures in one render, so the loop below can hold them to the same size,
        // slice count and dimension.
        camera->SetDepthTextureMode(kDepthTextureDepth | kDepthTextureDepthNormals);
        CullResults results;
        camera->RenderDepthTextures(results, *shared, 0);
        for (RenderTexture* texture : {camera->GetDepthTexture(), camera->GetDepthNormalsTexture()})
        {
            ASSERT_NE(texture, nullptr) << c.eyeWidth;
            EXPECT_EQ(texture->GetDataWidth(), c.width) << c.eyeWidth;
            EXPECT_EQ(texture->GetDataHeight(), c.height) << c.eyeWidth;
            EXPECT_EQ(texture->GetDesc().volumeDepth, c.slices) << c.eyeWidth;
            EXPECT_EQ(texture->GetDimension(), c.dimension) << c.eyeWidth;
            EXPECT_TRUE(texture->IsCreated()) << c.eyeWidth;
        }
        // The one property in which the two differ: the depth texture has 2, while depth-normals
        // have the headset's 1.
        EXPECT_EQ(camera->GetDepthTexture()->GetDepthFormat(), 2);
        EXPECT_EQ(camera->GetDepthNormalsTexture()->GetDepthFormat(), 1);
    }
    ReleaseTextures();
    // Clears the pointer to the local headset and returns the camera to mono for the last check.
    SetIVRDevice(nullptr);
    // In mono they follow the camera.
    camera->RenderDepthTextures(*std::make_unique<CullResults>(), *shared, 0);
    ASSERT_NE(camera->GetDepthTexture(), nullptr);
    // The last stereo row used two slices, so a 1 here shows that the array layout was not carried
    // over.
    EXPECT_EQ(camera->GetDepthTexture()->GetDesc().volumeDepth, 1);
}

TEST_F(CameraDepthTexturesTest, TheTargetFormatFollowsHDRTheWideColourFlagAndTheHeadset)
{
    // These index the capability table of renderable formats. The expected column uses another
    // numbering: where 48 is chosen, the result is 2.
    constexpr int kHalfRGBA = 48, kB10G11R11 = 74, kA2R10G10B10 = 75;
    // HDR needs the tier, the request and a renderable format together; if one is missing the
    // result is 7 in the rows with wideColor 1. Mode 2 prefers the packed format (22) but takes
    // half float (2) when only that is renderable. On ES 2 path flag 1 rules HDR out. With
    // wideColor 0 the 10-bit format gives 8 if renderable; otherwise the headset's eye texture
    // decides.
    const struct
    {
        const char* what;
        bool tierHDR, requested;
        int hdrMode;
        std::vector<int> renderable;
        int renderer, pathFlag;
        uint32_t wideColor;
        bool headset, eyeTexture;
        int expected;
    } cases[] = {
        {"half float HDR", true, true, 1, {kHalfRGBA, kA2R10G10B10}, kGfxRendererOpenGLES3x, 0, 1, false, false, 2},
        {"packed float HDR", true, true, 2, {kHalfRGBA, kB10G11R11}, kGfxRendererOpenGLES3x, 0, 1, false, false, 22},
        {"packed float missing", true, true, 2, {kHalfRGBA}, kGfxRendererOpenGLES3x, 0, 1, false, false, 2},
        {"no HDR format", true, true, 1, {}, kGfxRendererOpenGLES3x, 0, 1, false, false, 7},
        {"tier without HDR", false, true, 1, {kHalfRGBA}, kGfxRendererOpenGLES3x, 0, 1, false, false, 7},
        {"not requested", true, false, 1, {kHalfRGBA}, kGfxRendererOpenGLES3x, 0, 1, false, false, 7},
        {"ES 2 with path flag 1", true, true, 1, {kHalfRGBA}, kGfxRendererOpenGLES20, 1, 1, false, false, 7},
        {"ES 2 with path flag 0", true, true, 1, {kHalfRGBA}, kGfxRendererOpenGLES20, 0, 1, false, false, 2},
        {"10-bit colour", false, false, 1, {kA2R10G10B10}, kGfxRendererOpenGLES3x, 0, 0, false, false, 8},
        {"10-bit colour not renderable", false, false, 1, {}, kGfxRendererOpenGLES3x, 0, 0, true, true, 4},
        {"headset without eye texture", false, false, 1, {}, kGfxRendererOpenGLES3x, 0, 1, true, false, 7},
    };
    EyeTextureDevice headset;
    // No other row expects 4, so that result can only have come from the headset's description.
    headset.desc.words[0] = 4;
    for (const auto& c : cases)
    {
        // SetUp marks every format as usable, so the table is emptied for each row and only the
        // listed formats get the render bit back.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = 0;
        for (int format : c.renderable)
            GetGraphicsCaps().formatUsage[format] = 1u << kUsageRender;
        TierGraphicsSettings& tier = settings->GetTierSettings(GetGraphicsCaps().activeTier);
        tier.useHDR = c.tierHDR;
        tier.hdrMode = c.hdrMode;
        device.SetRenderer(GfxDeviceRenderer(c.renderer));
        headset.hasEyeTexture = c.eyeTexture;
        SetIVRDevice(c.headset ? &headset : nullptr);
        EXPECT_EQ(Camera::GetTargetTextureFormat(c.requested, c.pathFlag, c.wideColor), c.expected) << c.what;
    }
    // The headset is a local object and must not stay in the global slot after the test.
    SetIVRDevice(nullptr);
}

TEST_F(CameraDepthTexturesTest, DynamicResolutionFollowsTheTargetThenTheCamera)
{
    EXPECT_FALSE(camera->GetUsesDynamicResolution());
    camera->SetAllowDynamicResolution(true);
    EXPECT_FALSE(camera->GetUsesDynamicResolution()) << "the device does not scale";
    // Both halves are now in place: the camera allows scaling and the device can do it. Neither is
    // enough alone.
    GetGraphicsCaps().hasDynamicResolution = true;
    EXPECT_TRUE(camera->GetUsesDynamicResolution());
    RenderSurfaceBase color;
    // The handle points at the local surface, so the targets are reset at the end of the test,
    // before color goes out of scope.
    camera->SetTargetBuffers(RenderSurfaceHandle(&color), RenderSurfaceHandle());
    EXPECT_FALSE(camera->GetUsesDynamicResolution()) << "an explicit buffer decides";
    // Changed after the buffer was set, so the camera has to read the flag at each query rather
    // than remember it from SetTargetBuffers.
    color.flags = kSurfaceCreateDynamicScale;
    EXPECT_TRUE(camera->GetUsesDynamicResolution());
    camera->SetTargetBuffers(RenderSurfaceHandle(), RenderSurfaceHandle());
}

TEST_F(CameraDepthTexturesTest, WithoutAPoolNothingIsDrawnAndTheRenderGoesOn)
{
    SetRenderBufferManager(nullptr);
    camera->SetDepthTextureMode(kDepthTextureDepth);
    CullResults results;
    camera->RenderDepthTextures(results, *shared, 0);
    EXPECT_EQ(camera->GetDepthTexture(), nullptr);
    // Not even the events around the pass may fire, since command buffers on them could expect a
    // texture that does not exist.
    EXPECT_TRUE(s_DepthTextureCalls.empty());
    // Puts back what SetUp installed, so TearDown starts from the same state as after the other
    // tests.
    SetRenderBufferManager(&pool);
}
} // namespace

// The shadow range of a cull follows the current quality level: its projection, and its
// distance within the camera's far plane.
TEST_F(CameraDepthTexturesTest, TheShadowRangeFollowsTheQualityLevel)
{
    // The distance is the smaller of the quality level's and the far plane: 20 against 80 stays
    // 20, 20 against 10 becomes 10. Projection 1 asks for the sphere and 0 does not, whatever the
    // distance.
    const struct
    {
        int projection;
        float distance, far;
        float expectedDistance;
        int sphere;
    } cases[] = {
        {1, 20.0f, 80.0f, 20.0f, 1},
        {0, 20.0f, 80.0f, 20.0f, 0},
        {1, 20.0f, 10.0f, 10.0f, 1},
    };
    for (const auto& c : cases)
    {
        Level().shadowProjection = c.projection;
        Level().shadowDistance = c.distance;
        camera->SetFar(c.far);
        CullResults results;
        camera->Cull(results);
        // The cull may still have jobs running that use results, so they finish before it is read
        // and before it leaves scope.
        results.SyncAllJobs();
        ASSERT_NE(results.shadowCullData, nullptr);
        EXPECT_EQ(results.shadowCullData->shadowDistance, c.expectedDistance) << c.projection << " " << c.far;
        EXPECT_EQ(results.shadowCullData->shadowRangeUseSphere, c.sphere) << c.projection << " " << c.far;
    }
}
