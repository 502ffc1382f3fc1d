/*
 * Checks the collection step that turns a cascaded shadow map into a screen-space mask: which
 * shader pass it picks, what state it leaves behind, the quads it draws, the rays on their corners
 * and the size of the mask. The fixture swaps in a logging device, a temporary buffer pool and its
 * own settings managers, so each test only edits the shared request, calls Collect and reads the
 * log. Collect remembers the masks it gets, and TearDown releases them before the pool is cleaned
 * up. Two tests skip the mask and call the ray and cascade constant functions directly.
 */
#include "Runtime/Graphics/Shadows/ScreenSpaceShadows.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Shadows/ShadowTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Kept at file scope because the services take plain function pointers, which cannot reach the
// fixture's members. SetUp writes the ID before any test asks for a mask.
int32_t s_CollectionMaterialID = 0;
int32_t CreateCollectionMaterial(int32_t) { return s_CollectionMaterialID; }
// Four passes make the indices 0 to 3 valid, which covers the highest pass a test here expects.
int ActivePassCount(int32_t) { return 4; }

class ScreenSpaceShadowsTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
        RegisterQualitySettingsClass();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // The logging device is a member of the fixture, so TearDown has to put the base fixture's
        // device back before this object goes away.
        SetGfxDevice(&logging);
        ResetGraphicsCaps();
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        // Every format is marked usable for sampling, filtering and rendering, so the choice of a
        // mask format does not depend on the machine that runs the tests.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = (1u << kUsageSample) | (1u << kUsageLinear) | (1u << kUsageRender) | (1u << 8);
        SetRenderBufferManager(&pool);
        ResetScreenSpaceShadowMaterial();
        // The set of messages already logged outlives a single test. Without clearing it, a
        // warning logged once by an earlier test would stay silent where a later test counts it.
        ClearLogMessageOnceSet();
        settings = MakeObject<GraphicsSettings>();
        SetManagerInContext(kGraphicsSettings, settings);
        quality = MakeObject<QualitySettings>();
        quality->ResetToDefaults();
        SetManagerInContext(kQualitySettings, quality);
        // The collection's shader and material stand-ins: any live objects will do.
        shader = MakeTexture(1, 1);
        materialObject = MakeTexture(1, 1);
        s_CollectionMaterialID = materialObject->GetInstanceID();
        BuiltinShaderMaterialServices services;
        services.getActivePassCount = &ActivePassCount;
        services.createMaterial = &CreateCollectionMaterial;
        SetBuiltinShaderMaterialServices(services);
        // Looking up the material object leads to collection, so the passes applied with it are
        // recorded in collection.appliedPasses and its tags decide which pass is found.
        materials.skyObjects[materialObject] = &collection;
        settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader.SetInstanceID(shader->GetInstanceID());
        // The request points at the fixture's camera instead of holding a copy, so a test that
        // changes camera.projection changes what the next Collect sees.
        request.camera = &camera;
        request.shadowMap = MakeTexture(64, 64);
    }
    void TearDown() override
    {
        // Masks go back to the pool before Cleanup, while the pool is still the registered
        // manager. The active render target is dropped in between, as it may be one of the pool's
        // textures.
        for (RenderTexture* mask : masks)
            pool.ReleaseTempBuffer(mask);
        RenderTexture::SetActive(nullptr);
        pool.Cleanup();
        SetRenderBufferManager(nullptr);
        SetBuiltinShaderMaterialServices(BuiltinShaderMaterialServices());
        ResetScreenSpaceShadowMaterial();
        SetManagerInContext(kGraphicsSettings, nullptr);
        SetManagerInContext(kQualitySettings, nullptr);
        ResetGraphicsCaps();
        SetGfxDevice(&device);
        CameraRenderTest::TearDown();
    }
    Vector4f LoggedVector(const char* name)
    {
        // Reads the built-in vector from the device's parameters, so it shows what a shader would
        // get and not what the caller passed in.
        const float* v = logging.GetBuiltinParams().vectors[BuiltinVectorIndex(name)];
        return Vector4f(v[0], v[1], v[2], v[3]);
    }
    RenderTexture* Collect()
    {
        RenderTexture* mask = RenderScreenSpaceShadowMask(request, passContext);
        // A null result is a valid outcome when the collection is disabled. It is not stored, so
        // TearDown passes only real masks to the pool.
        if (mask != nullptr)
            masks.push_back(mask);
        return mask;
    }

    ShadowLoggingDevice logging;
    RenderBufferManager pool;
    GraphicsSettings* settings = nullptr;
    QualitySettings* quality = nullptr;
    TestTexture* shader = nullptr;
    TestTexture* materialObject = nullptr;
    TestSkyMaterial collection;
    ShadowCullData camera = MakeShadowTestCamera(Vector3f(0, 0, 0), 60, 0.3f, 100, 50);
    ScreenSpaceShadowRequest request;
    std::vector<RenderTexture*> masks;
};

TEST_F(ScreenSpaceShadowsTest, ThePassFollowsSoftnessAndAnExplicitProjection)
{
    // No tag names pass 0, so a result of 0 means that the plain hard shadow pass was used without
    // a tag match.
    collection.taggedPasses[{"ShadowmapFilter", "PCF_SOFT"}] = 1;
    collection.taggedPasses[{"ShadowmapFilter", "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS"}] = 2;
    collection.taggedPasses[{"ShadowmapFilter", "HardShadow_FORCE_INV_PROJECTION_IN_PS"}] = 3;
    Matrix4x4f oblique = camera.projection;
    // A plain perspective matrix has 0 in the first three columns' bottom row except for the z
    // term. A value in column 0 makes w depend on x, which is what sets the oblique cases apart.
    oblique.Get(3, 0) = 0.1f;
    struct Case
    {
        const char* what;
        // A shadowType of 1 asks for hard shadows and 2 for soft ones; qualityShadows is written
        // to the current quality level's shadows setting.
        int shadowType, qualityShadows;
        bool explicitProjection, obliqueProjection, forcePass;
        int pass;
    };
    const Case cases[] = {
        {"hard shadows, computed projection", 1, 2, false, false, true, 0},
        {"soft shadows", 2, 2, false, false, true, 1},
        {"soft, hard-only quality level passes type 1", 1, 1, false, false, true, 0},
        {"soft, explicit oblique projection", 2, 2, true, true, true, 2},
        {"soft, explicit oblique projection, no forcing pass", 2, 2, true, true, false, 1},
        {"soft, explicit projection with a plain bottom row", 2, 2, true, false, true, 1},
        {"hard, explicit oblique projection", 1, 2, true, true, true, 3},
    };
    for (const Case& c : cases)
    {
        // The erased tag is not put back, so a case that expects pass 2 has to stand before this
        // one in the table.
        if (!c.forcePass)
            collection.taggedPasses.erase({"ShadowmapFilter", "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS"});
        quality->GetLevels()[size_t(quality->GetCurrentIndex())].shadows = c.qualityShadows;
        quality->GetLevels()[size_t(quality->GetCurrentIndex())].shadowDistance = 50;
        // The camera is shared by all cases, so the plain projection is built again here;
        // otherwise an oblique matrix would carry over into the next case.
        camera.projection = c.obliqueProjection ? oblique : MakeShadowTestCamera(Vector3f(0, 0, 0), 60, 0.3f, 100, 50).projection;
        request.shadowType = c.shadowType;
        request.explicitProjection = c.explicitProjection;
        // Emptied for each case, so the size check below counts the passes of one collection and
        // index 0 is the pass of this case.
        collection.appliedPasses.clear();
        ASSERT_NE(Collect(), nullptr) << c.what;
        ASSERT_EQ(collection.appliedPasses.size(), 1u) << c.what;
        EXPECT_EQ(collection.appliedPasses[0], c.pass) << c.what;
        EXPECT_EQ(passContext.keywords.IsEnabled(kKeywordShadowsSoft), c.shadowType == 2) << c.what;
    }
}

TEST_F(ScreenSpaceShadowsTest, AfterTheMaskLightingSamplesTheScreen)
{
    // Projection 0 runs first and must leave the split spheres keyword off; projection 1 must then
    // switch it on in the same pass context.
    for (int projection : {0, 1})
    {
        request.shadowType = 1;
        request.shadowProjection = projection;
        // Switched on beforehand so that the check below proves the collection turns the cube
        // keyword off, and does not merely find it off.
        passContext.keywords.Enable(kKeywordShadowsCube);
        RenderTexture* mask = Collect();
        ASSERT_NE(mask, nullptr);
        EXPECT_STREQ(mask->GetName(), "Screenspace ShadowMap");
        EXPECT_TRUE(passContext.keywords.IsEnabled(kKeywordShadowsScreen));
        EXPECT_FALSE(passContext.keywords.IsEnabled(kKeywordShadowsDepth));
        EXPECT_FALSE(passContext.keywords.IsEnabled(kKeywordShadowsCube));
        EXPECT_FALSE(passContext.keywords.IsEnabled(kKeywordShadowsSoft));
        EXPECT_EQ(passContext.keywords.IsEnabled(kKeywordShadowsSplitSpheres), projection == 1);
        // The mask is cleared in colour only, to 1 in the first and third channels and 0 in the
        // second. The fourth channel is not checked.
        EXPECT_EQ(logging.GetLastClearFlags(), uint32_t(kGfxClearColor));
        EXPECT_EQ(logging.GetLastClearColor()[0], 1.0f);
        EXPECT_EQ(logging.GetLastClearColor()[2], 1.0f);
        EXPECT_EQ(logging.GetLastClearColor()[1], 0.0f);
    }
}

TEST_F(ScreenSpaceShadowsTest, ADisabledCollectionWarnsOnceAndGivesNoMask)
{
    settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Mode = 0;
    LogCapture log;
    EXPECT_EQ(Collect(), nullptr);
    EXPECT_EQ(Collect(), nullptr);
    EXPECT_EQ(log.Count("Screenspace cascaded shadow map support is disabled in graphics settings"), 1);
    // The refusal must not leave a temporary texture taken from the pool.
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
}

TEST_F(ScreenSpaceShadowsTest, SinglePassStereoDrawsTwoHalfQuads)
{
    // Mode 1 is the double-wide layout, where both eyes share one mask side by side. The mode is
    // read back because a device may refuse it, and then there is nothing to check.
    logging.SetSinglePassStereo(1);
    if (logging.GetSinglePassStereo() != 1)
        GTEST_SKIP() << "the stand-in device takes no single-pass stereo mode";
    ASSERT_NE(Collect(), nullptr);
    ASSERT_EQ(logging.texCoords0.size(), 8u) << "two quads";
    // Vertices 0 and 1 are the two ends of the first quad's lower edge, and 4 and 5 those of the
    // second. The first quad spans 0 to 0.5 across the mask and the second 0.5 to 1.
    EXPECT_EQ(logging.texCoords0[0].x, 0.0f);
    EXPECT_EQ(logging.texCoords0[1].x, 0.5f);
    EXPECT_EQ(logging.texCoords0[4].x, 0.5f);
    EXPECT_EQ(logging.texCoords0[5].x, 1.0f);
    logging.SetSinglePassStereo(0);
}

TEST_F(ScreenSpaceShadowsTest, MonoDrawsOneQuadOverTheWholeMask)
{
    ASSERT_NE(Collect(), nullptr);
    ASSERT_EQ(logging.texCoords0.size(), 4u);
    // The corners run (0,0), (1,0), (1,1), (0,1). The ray arrays use the same order, so corner c
    // of the quad belongs to ray c.
    const float expectedX[4] = {0, 1, 1, 0};
    const float expectedY[4] = {0, 0, 1, 1};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(logging.texCoords0[size_t(c)].x, expectedX[c]);
        EXPECT_EQ(logging.texCoords0[size_t(c)].y, expectedY[c]);
    }
}

TEST_F(ScreenSpaceShadowsTest, CascadeScalesCompareTheFirstColumnsOfTheMatrices)
{
    Matrix4x4f matrices[4];
    // Each matrix scales x by its length, so its first column has that length. A cascade's scale
    // is the first length divided by its own: 2/2 = 1, 2/1 = 2, 2/0.5 = 4 and 2/0.25 = 8.
    const float lengths[4] = {2.0f, 1.0f, 0.5f, 0.25f};
    for (int i = 0; i < 4; ++i)
        matrices[i].SetScale(Vector3f(lengths[i], 1, 1));
    // Five bounds describe four splits: split i runs from distances[i] to distances[i + 1]. The
    // second split is therefore near at 10, and the fourth is far at 150.
    const float distances[5] = {0.3f, 10, 30, 70, 150};
    const Vector4f spheres[4] = {Vector4f(1, 2, 3, 4), Vector4f(0, 0, 0, 9), Vector4f(0, 0, 0, 16), Vector4f(0, 0, 0, 25)};
    // One cascade comes last, and all four scales are expected for it too; only the single cascade
    // keyword differs.
    for (int cascades : {4, 1})
    {
        SetCascadedShadowConstants(matrices, cascades, distances, spheres, passContext);
        const Vector4f scales = LoggedVector("nuvro_ShadowCascadeScales");
        EXPECT_NEAR(scales.x, 1.0f, 1e-5f);
        EXPECT_NEAR(scales.y, 2.0f, 1e-5f);
        EXPECT_NEAR(scales.z, 4.0f, 1e-4f);
        EXPECT_NEAR(scales.w, 8.0f, 1e-4f);
        EXPECT_EQ(passContext.keywords.IsEnabled(kKeywordShadowsSingleCascade), cascades < 2);
    }
    EXPECT_EQ(LoggedVector("_LightSplitsNear").y, 10.0f);
    EXPECT_EQ(LoggedVector("_LightSplitsFar").w, 150.0f);
    // The w of each sphere goes through unchanged, 16 for the third one, so callers have to pass
    // the radius already squared.
    EXPECT_EQ(LoggedVector("nuvro_ShadowSplitSqRadii").z, 16.0f);
    EXPECT_EQ(LoggedVector("nuvro_ShadowSplitSpheres0").y, 2.0f);
}
// Taking references to arrays of four makes the compiler reject any other length. The checks are
// EXPECTs, so one wrong corner does not hide the others.
void ExpectRays(const Vector3f (&expected)[4], const Vector3f (&rays)[4], const char* what)
{
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_NEAR(rays[c].x, expected[c].x, 1e-3f) << what << ", corner " << c;
        EXPECT_NEAR(rays[c].y, expected[c].y, 1e-3f) << what << ", corner " << c;
        EXPECT_NEAR(rays[c].z, expected[c].z, 1e-3f) << what << ", corner " << c;
    }
}

TEST_F(ScreenSpaceShadowsTest, EachEyeGetsRaysThroughItsOwnCornersAtTheFarDistance)
{
    // The record's projection is 60 degrees over 0.3..100; the stereo cases show they read
    // the field of view and aspect, or the eyes' own projections, instead.
    ShadowCullData stereo = camera;
    // Only the stereo flag, field of view and aspect change. The copied projection stays at 60
    // degrees, so reading it by mistake would give visibly different rays.
    stereo.isStereo = 1;
    stereo.fieldOfView = 90.0f;
    stereo.aspect = 2.0f;
    ScreenSpaceShadowRequest explicitEyes = request;
    explicitEyes.camera = &stereo;
    explicitEyes.explicitProjection = true;
    explicitEyes.farDistance = 50.0f;
    // At distance 50 the left eye reaches 50 x tan 45 = 50 both ways. The right eye reaches 50 x
    // tan 30 = 28.87 up and, with aspect 2, 57.74 sideways, which are t30 / 2 and t30.
    explicitEyes.stereoProjection[0].SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
    explicitEyes.stereoProjection[1].SetPerspective(60.0f, 2.0f, 0.1f, 100.0f);
    ScreenSpaceShadowRequest computedEyes = request;
    computedEyes.camera = &stereo;
    // With 90 degrees and aspect 2 taken from the record, distance 10 gives 10 x tan 45 = 10 up
    // and 20 sideways.
    computedEyes.farDistance = 10.0f;

    const float t30 = 57.735027f; // 100 x tan 30 degrees
    struct Case
    {
        const char* what;
        const ScreenSpaceShadowRequest* request;
        int eye;
        // The z of each ray is the far distance itself, and positive. The mono request sets no
        // farDistance, and its rays are expected at the record's far plane, 100.
        Vector3f expected[4];
    };
    const Case cases[] = {
        {"mono, the record's projection", &request, 0, {Vector3f(-t30, -t30, 100), Vector3f(t30, -t30, 100), Vector3f(t30, t30, 100), Vector3f(-t30, t30, 100)}},
        {"stereo, computed: field of view and aspect", &computedEyes, 1, {Vector3f(-20, -10, 10), Vector3f(20, -10, 10), Vector3f(20, 10, 10), Vector3f(-20, 10, 10)}},
        {"stereo, explicit: left eye", &explicitEyes, 0, {Vector3f(-50, -50, 50), Vector3f(50, -50, 50), Vector3f(50, 50, 50), Vector3f(-50, 50, 50)}},
        {"stereo, explicit: right eye", &explicitEyes, 1,
         {Vector3f(-t30, -t30 / 2, 50), Vector3f(t30, -t30 / 2, 50), Vector3f(t30, t30 / 2, 50), Vector3f(-t30, t30 / 2, 50)}},
    };
    for (const Case& c : cases)
    {
        Vector3f rays[4];
        ComputeScreenSpaceShadowRays(*c.request, c.eye, rays);
        ExpectRays(c.expected, rays, c.what);
    }
}

TEST_F(ScreenSpaceShadowsTest, SinglePassStereoQuadsCarryEachEyesRays)
{
    ShadowCullData stereo = camera;
    stereo.isStereo = 1;
    request.camera = &stereo;
    request.explicitProjection = true;
    request.stereoProjection[0].SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
    request.stereoProjection[1].SetPerspective(60.0f, 2.0f, 0.1f, 100.0f);
    // The expected rays come from the same function the collection is compared with, so this test
    // checks where the rays are placed; their values are checked in the test before it.
    Vector3f left[4], right[4];
    ComputeScreenSpaceShadowRays(request, 0, left);
    ComputeScreenSpaceShadowRays(request, 1, right);
    logging.SetSinglePassStereo(1);
    if (logging.GetSinglePassStereo() != 1)
        GTEST_SKIP() << "the stand-in device takes no single-pass stereo mode";
    // Double-wide: one quad per eye, each with its eye's rays; the eye active before
    // is active again after.
    logging.SetStereoActiveEye(1);
    ASSERT_NE(Collect(), nullptr);
    ASSERT_EQ(logging.texCoords1.size(), 8u);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(logging.texCoords1[size_t(c)], left[c]);
        EXPECT_EQ(logging.texCoords1[size_t(4 + c)], right[c]);
    }
    // The double-wide layout must leave unit 2 unused, since each quad already carries its own
    // eye's rays in unit 1.
    EXPECT_TRUE(logging.texCoords2.empty());
    EXPECT_EQ(logging.GetStereoActiveEye(), 1);
    // Instancing: one quad with the left eye's rays in unit 1 and the right eye's in unit 2.
    logging.SetSinglePassStereo(2);
    // Emptied so that the size check counts the instanced quad alone. Unit 2 was found empty just
    // above and needs no clearing.
    logging.texCoords1.clear();
    ASSERT_NE(Collect(), nullptr);
    ASSERT_EQ(logging.texCoords1.size(), 4u);
    ASSERT_EQ(logging.texCoords2.size(), 4u);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(logging.texCoords1[size_t(c)], left[c]);
        EXPECT_EQ(logging.texCoords2[size_t(c)], right[c]);
    }
    logging.SetSinglePassStereo(0);
    logging.SetStereoActiveEye(3);
}

TEST_F(ScreenSpaceShadowsTest, InEyeTexturesTheMaskTakesTheEyeTextureSizeOverTheViewport)
{
    // A local object whose address is handed to a global, which is why the global is set to null
    // after the loop.
    ShadowStereoVRDevice vr;
    struct Case
    {
        const char* what;
        bool device, toEyeTextures;
        int32_t eyeWidth, eyeHeight, eyeDimension;
        Rectf viewport;
        int32_t width, height, dimension, slices;
    };
    // The size is the eye texture's size times the viewport's: 1000 x 0.5 = 500, and 1001 x 0.5 =
    // 500.5, which rounds to 501. Where the eye textures do not apply, the mask falls back to the
    // camera's 100 by 100 pixels.
    const Case cases[] = {
        {"half the eye texture's width", true, true, 1000, 800, kTexDim2D, Rectf(0, 0, 0.5f, 1), 500, 800, kTexDim2D, 1},
        {"rounded half up", true, true, 1001, 800, kTexDim2D, Rectf(0, 0, 0.5f, 0.25f), 501, 200, kTexDim2D, 1},
        {"an array of eye textures: a slice per eye", true, true, 640, 480, kTexDim2DArray, Rectf(0, 0, 1, 1), 640, 480, kTexDim2DArray, 2},
        {"not into eye textures: the camera's viewport", true, false, 640, 480, kTexDim2DArray, Rectf(0, 0, 1, 1), 100, 100, kTexDim2D, 1},
        {"no VR device: the camera's viewport", false, true, 640, 480, kTexDim2D, Rectf(0, 0, 1, 1), 100, 100, kTexDim2D, 1},
    };
    for (const Case& c : cases)
    {
        vr.eyeTexture.width = c.eyeWidth;
        vr.eyeTexture.height = c.eyeHeight;
        // This word of the eye texture's description carries its dimension, which decides between
        // a flat mask and an array with one slice per eye.
        vr.eyeTexture.words[2] = c.eyeDimension;
        SetIVRDevice(c.device ? &vr : nullptr);
        request.stereoToEyeTextures = c.toEyeTextures;
        request.viewport = c.viewport;
        RenderTexture* mask = Collect();
        ASSERT_NE(mask, nullptr) << c.what;
        EXPECT_EQ(mask->GetDesc().width, c.width) << c.what;
        EXPECT_EQ(mask->GetDesc().height, c.height) << c.what;
        EXPECT_EQ(mask->GetDesc().dimension, c.dimension) << c.what;
        EXPECT_EQ(mask->GetDesc().volumeDepth, c.slices) << c.what;
    }
    SetIVRDevice(nullptr);
    request.stereoToEyeTextures = false;
    // Checked outside the eye texture path, with the VR device gone and the request set back to a
    // normal camera target.
    request.allowDynamicResolution = true;
    RenderTexture* mask = Collect();
    ASSERT_NE(mask, nullptr);
    EXPECT_NE(mask->GetDesc().flags & kRTFlagDynamicScale, 0u);
}
} // namespace
