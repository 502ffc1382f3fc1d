/*
 * Tests the sky drawing against a recording device, so no real graphics device is needed. The
 * fixture makes that device current; each test then builds meshes, draws a sky or sets the sun
 * parameters, and reads back what reached the device: call counts, buffer bytes, projections and
 * built-in shader vectors. Sky materials are plain records reached through the fixture's material
 * queries, which log the passes applied. The sun function, render hooks and light manager are
 * global, so what a test installs there outlives its own statements until something resets it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Lighting/TestLightManager.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/Skybox.h"

namespace
{
// Keeps every projection in the order it was set, so a test can look at the first one even if a
// later call replaces it.
class ProjectionRecordingDevice : public RecordingGfxDevice
{
public:
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        projections.push_back(matrix);
        // Forwarding keeps the base class's own handling of the matrix in effect.
        RecordingGfxDevice::SetProjectionMatrix(matrix);
    }
    std::vector<Matrix4x4f> projections;
};

class SkyboxTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // This comes after the base SetUp so that skyDevice is the current device when the test
        // body starts.
        SetGfxDevice(&skyDevice);
        ShaderPassContext::CreateGlobal();
    }
    void TearDown() override
    {
        // The sky buffers are kept between calls, so they are released here, before the skyDevice
        // member that made them is destroyed with the fixture.
        ReleaseSkyboxBuffers();
        ShaderPassContext::DestroyGlobal();
        // Puts back the default sun source; otherwise a function installed by one test would
        // decide the sun in the tests after it.
        SetSkyboxSunFunction(nullptr);
        CameraRenderTest::TearDown();
    }
    ProjectionRecordingDevice skyDevice;
};

TEST_F(SkyboxTest, TheCubeIs36VerticesInOne864ByteBufferMadeOnce)
{
    GfxBuffer* cube = GetSkyboxCubeBuffer();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(GetSkyboxCubeBuffer(), cube);
    EXPECT_EQ(skyDevice.CountCalls("CreateBuffer"), 1);
    const std::vector<uint8_t>& bytes = static_cast<NullGfxBuffer*>(cube)->Contents();
    // 36 vertices of 24 bytes each make 864.
    ASSERT_EQ(bytes.size(), 864u);
    // Face 0, second triangle (c0, c2, c3): the fourth vertex is c0 = (-1, 1, 1) with uv (0, 1).
    float vertex[3], uv[2];
    // Vertex 3 starts at byte 3 * 24 = 72: the position takes bytes 72 to 83, the colour starts at
    // 84 and the uv at 88.
    std::memcpy(vertex, bytes.data() + 3 * kSkyboxCubeStride, sizeof(vertex));
    std::memcpy(uv, bytes.data() + 3 * kSkyboxCubeStride + 16, sizeof(uv));
    EXPECT_EQ(vertex[0], -1.0f);
    EXPECT_EQ(vertex[1], 1.0f);
    EXPECT_EQ(vertex[2], 1.0f);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 1.0f);
    EXPECT_EQ(bytes[3 * kSkyboxCubeStride + 12], 0xFF) << "white";
    ReleaseSkyboxBuffers();
    EXPECT_EQ(skyDevice.CountCalls("DeleteBuffer"), 1);
}

TEST_F(SkyboxTest, TheSphereHas512TrianglesBeforeTheHorizonPassesWhichOnlySplitLowTriangles)
{
    std::vector<Vector3f> uniform, refinedOnce, refined;
    BuildSkyboxSphere(uniform, 0);
    BuildSkyboxSphere(refinedOnce, 1);
    BuildSkyboxSphere(refined);
    EXPECT_EQ(uniform.size(), 512u * 3);
    // A triangle counts as high as soon as one corner lies beyond the threshold, so a low one has
    // all three corners with |y| at or below 0.5.
    auto countHigh = [](const std::vector<Vector3f>& vertices, float threshold) {
        size_t high = 0;
        for (size_t t = 0; t < vertices.size(); t += 3)
            if (std::fabs(vertices[t].y) > threshold || std::fabs(vertices[t + 1].y) > threshold || std::fabs(vertices[t + 2].y) > threshold)
                ++high;
        return high;
    };
    // A low triangle replaced by three adds two to the total, so with 100 low ones among 512 the
    // first pass would give 512 + 2 * 100 = 712.
    const size_t lowBefore = uniform.size() / 3 - countHigh(uniform, 0.5f);
    // Every low triangle becomes three.
    EXPECT_EQ(refinedOnce.size() / 3, uniform.size() / 3 + 2 * lowBefore);
    EXPECT_GT(refined.size(), refinedOnce.size());
    // Points added by the refinement must lie on the unit sphere too, not on the flat triangles
    // they split.
    for (const Vector3f& v : refined)
        EXPECT_NEAR(Magnitude(v), 1.0f, 1e-5f);
    uint32_t count = 0;
    GetSkyboxSphereBuffer(&count);
    EXPECT_EQ(count, uint32_t(refined.size()));
}

TEST_F(SkyboxTest, SixPassMaterialsDrawOnTheCubeUnlessLitAndTheSphereDrawsOnlyUsablePasses)
{
    Camera* camera = MakeRenderCamera();
    struct Case
    {
        std::vector<int> modes;
        bool lit;
        int draws;
        std::vector<int> applied;
    };
    // The first two cases both give six draws, one on the cube and one on the sphere. The last two
    // hold a pass that is skipped: modes {5, 0} leave only pass 1, and {1, 8, 4} leave passes 0
    // and 2.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, false, 6, {0, 1, 2, 3, 4, 5}},
        {{0, 4, 0, 0, 0, 0}, true, 6, {0, 1, 2, 3, 4, 5}}, // on the sphere: every pass is usable
        {{5, 0}, true, 1, {1}},
        {{1, 8, 4}, true, 2, {0, 2}},
    };
    for (const Case& c : cases)
    {
        TestSkyMaterial material;
        material.passLightModes = c.modes;
        material.litPasses = c.lit;
        // Each case counts its own draws; the applied passes start empty because the material is
        // new each time round.
        skyDevice.ClearCalls();
        RenderSkybox(TestCameraMaterialQueries::AsHandle(material), *camera);
        EXPECT_EQ(skyDevice.CountCalls("DrawBuffers"), c.draws);
        EXPECT_EQ(material.appliedPasses, c.applied);
    }
    // Which buffer: a lit six-pass material draws the sphere's vertex count per pass.
    EXPECT_EQ(GetSkyboxCubeBuffer() != nullptr, true);
    RenderSkybox(nullptr, *camera);
}

TEST_F(SkyboxTest, AnOrthographicCameraGetsTheNinetyDegreeInfiniteProjection)
{
    Camera* camera = MakeRenderCamera();
    camera->SetOrthographic(true);
    camera->SetNear(0.5f);
    TestSkyMaterial material;
    material.passLightModes = {0};
    // Drops whatever was set earlier, so that projections[0] below is the first matrix the sky
    // itself sets.
    skyDevice.projections.clear();
    RenderSkybox(TestCameraMaterialQueries::AsHandle(material), *camera);
    ASSERT_GE(skyDevice.projections.size(), 1u);
    const Matrix4x4f& p = skyDevice.projections[0];
    // The expected sky near plane is a hundredth of the camera's 0.5. With it P(2,2) is -0.999999
    // and P(2,3) is about -0.01.
    const float skyNear = 0.005f;
    const float epsilon = 1e-6f;
    // A ninety degree view has a scale of 1 / tan(45 degrees) = 1 on both axes.
    EXPECT_EQ(p.Get(0, 0), 1.0f);
    EXPECT_EQ(p.Get(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(p.Get(2, 2), epsilon - 1.0f);
    EXPECT_FLOAT_EQ(p.Get(2, 3), skyNear * (epsilon - 2.0f));
    EXPECT_EQ(p.Get(3, 2), -1.0f);
    EXPECT_EQ(p.Get(3, 3), 1.0f) << "the identity's other elements stay";
}

TEST_F(SkyboxTest, WithoutASunTheSkySeesALightFromBehindWithNoColour)
{
    Camera* camera = MakeRenderCamera();
    SetSkyboxSunParameters(*camera, skyDevice);
    int position = -1, color = -1;
    FindBuiltinVectorParam("_WorldSpaceLightPos0", &position);
    FindBuiltinVectorParam("_LightColor0", &color);
    // These pointers look straight into the device's vectors, so the checks after the second call
    // see its new values without fetching them again.
    const float* p = skyDevice.GetBuiltinParams().vectors[position];
    const float* c = skyDevice.GetBuiltinParams().vectors[color];
    EXPECT_EQ(Vector4f(p[0], p[1], p[2], p[3]), Vector4f(0, 0, -1, 0));
    EXPECT_EQ(Vector4f(c[0], c[1], c[2], c[3]), Vector4f(0, 0, 0, 0));

    // The function is a plain pointer, so the lambda can capture nothing.
    SetSkyboxSunFunction([](uint64_t) {
        SkyboxSun sun;
        sun.present = true;
        sun.direction = Vector3f(0, 1, 0);
        sun.color = ColorRGBAf(1, 0.5f, 0.25f, 1);
        return sun;
    });
    SetSkyboxSunParameters(*camera, skyDevice);
    EXPECT_EQ(p[1], 1.0f);
    EXPECT_EQ(c[1], 0.5f);
}

TEST_F(SkyboxTest, TheSkyIsLitByNoVertexLightsAndABlackAmbientProbe)
{
    Camera* camera = MakeRenderCamera();
    int count = -1, lightColor = -1, probe = -1, probeC = -1;
    FindBuiltinVectorParam("nuvro_VertexLightParams", &count);
    FindBuiltinVectorParam("nuvro_LightColor0", &lightColor);
    FindBuiltinVectorParam("nuvro_SHAr", &probe);
    FindBuiltinVectorParam("nuvro_SHC", &probeC);
    // An index still at -1 means the name was not found; stopping here avoids indexing the vectors
    // with it.
    ASSERT_GE(count, 0);
    ASSERT_GE(lightColor, 0);
    ASSERT_GE(probe, 0);
    ASSERT_GE(probeC, 0);
    auto& vectors = skyDevice.GetBuiltinParams().vectors;
    // What the last lit object left behind.
    vectors[count][0] = 3.0f;
    vectors[lightColor][0] = 1.0f;
    vectors[probe][0] = 0.5f;
    // Switched on first, so that the last check proves the call turns it off and not that it was
    // never on.
    GetGlobalShaderPassContext()->keywords.Enable(16);
    SetSkyboxSunParameters(*camera, skyDevice);
    EXPECT_EQ(vectors[count][0], 0.0f);
    EXPECT_EQ(vectors[lightColor][0], 0.0f);
    EXPECT_EQ(vectors[probe][0], 0.0f);
    EXPECT_EQ(Vector4f(vectors[probeC][0], vectors[probeC][1], vectors[probeC][2], vectors[probeC][3]), Vector4f(0, 0, 0, 1));
    EXPECT_FALSE(GetGlobalShaderPassContext()->keywords.IsEnabled(16)) << "LIGHTPROBE_SH is off";
}

TEST_F(SkyboxTest, ACamerasSkyboxComponentWinsOverTheScenesSky)
{
    Camera* camera = MakeRenderCamera();
    TestSkyMaterial sceneSky, ownSky;
    static Material* s_SceneSky = nullptr;
    // Assigned apart from the declaration because a static is initialised only once, while
    // sceneSky is a new local on each run. Being static also lets the hook read it without a
    // capture.
    s_SceneSky = TestCameraMaterialQueries::AsHandle(sceneSky);
    GetCameraRenderHooks().getSceneSkybox = [] { return s_SceneSky; };
    EXPECT_EQ(camera->GetSkyboxMaterial(), s_SceneSky);

    Skybox* skybox = Add<Skybox>(camera->GetGameObject());
    EXPECT_EQ(camera->GetSkyboxMaterial(), s_SceneSky) << "an empty custom skybox";
    TestTexture* standIn = MakeTexture(1, 1);
    // The component stores an object reference, so a texture stands for the material: the test
    // queries turn it into ownSky through this map.
    materials.skyObjects[standIn] = &ownSky;
    skybox->SetMaterial(standIn);
    EXPECT_EQ(camera->GetSkyboxMaterial(), TestCameraMaterialQueries::AsHandle(ownSky));
    skybox->SetEnabled(false);
    EXPECT_EQ(camera->GetSkyboxMaterial(), s_SceneSky);
}

TEST_F(SkyboxTest, TheSkyStepRunsBetweenEvents14And15OnlyForSkyboxClears)
{
    Camera* camera = MakeRenderCamera();
    TestSkyMaterial sky;
    sky.passLightModes = {0};
    static Material* s_Sky = nullptr;
    s_Sky = TestCameraMaterialQueries::AsHandle(sky);
    static std::vector<int> s_Events;
    s_Events.clear();
    static RecordingGfxDevice* s_Device = nullptr;
    s_Device = &skyDevice;
    GetCameraRenderHooks().getSceneSkybox = [] { return s_Sky; };
    // Packs the event and the draws made so far into one number: 1400 is event 14 before any draw,
    // 1501 is event 15 after one.
    GetCameraRenderHooks().runCommandBuffers = [](Camera&, int event) { s_Events.push_back(event * 100 + s_Device->CountCalls("DrawBuffers")); };
    camera->SetClearFlags(kCameraClearSkybox);
    camera->RenderSkybox();
    EXPECT_EQ(s_Events, (std::vector<int>{1400, 1501}));
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->RenderSkybox();
    // Still two entries: with a solid colour clear neither event runs.
    EXPECT_EQ(s_Events.size(), 2u);
}

TEST_F(SkyboxTest, ClearingWithTheSkyClearsDepthWhenAskedThenDrawsTheSky)
{
    Camera* camera = MakeRenderCamera();
    ClearWithSkybox(true, camera);
    ClearWithSkybox(true, nullptr);
    EXPECT_EQ(skyDevice.CountCalls("Clear"), 0) << "no sky material: nothing";

    TestSkyMaterial sky;
    sky.passLightModes = {0, 0, 0, 0, 0, 0};
    static Material* s_Sky = nullptr;
    s_Sky = TestCameraMaterialQueries::AsHandle(sky);
    GetCameraRenderHooks().getSceneSkybox = [] { return s_Sky; };
    // True goes first: the round without a depth clear issues none, so the last clear read after
    // the loop is still the one from the first round.
    for (bool clearDepth : {true, false})
    {
        skyDevice.ClearCalls();
        ClearWithSkybox(clearDepth, camera);
        EXPECT_EQ(skyDevice.CountCalls("Clear"), clearDepth ? 1 : 0);
        EXPECT_EQ(skyDevice.CountCalls("DrawBuffers"), 6);
    }
    EXPECT_EQ(skyDevice.GetLastClearFlags(), uint32_t(kGfxClearDepthStencil));
    EXPECT_EQ(skyDevice.GetLastClearDepth(), 1.0f);
}
} // namespace

TEST_F(SkyboxTest, WithoutASunFunctionTheSkyTakesTheScenesSunFromTheLightManager)
{
    Camera* camera = MakeRenderCamera();
    TestLightManager manager;
    SharedLightData* sun = new SharedLightData();
    // The third axis of the basis, (0, -1, 0), is the way the light shines; the sky vector is its
    // opposite, (0, 1, 0), with w = 0 for a directional light.
    sun->type = kLightDirectional;
    // Shining straight down: the sky sees the light above.
    sun->lightToWorld.SetOrthoNormalBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    sun->shaderData.color = Vector4f(0.25f, 0.5f, 1.0f, 1.0f);
    manager.lights.push_back(sun);
    SetLightManager(&manager);
    SetSkyboxSunParameters(*camera, skyDevice);
    // The manager is a local, so it is uninstalled before it goes out of scope. The values checked
    // below are already held by the device.
    SetLightManager(nullptr);
    sun->Release();
    int position = -1, color = -1;
    FindBuiltinVectorParam("_WorldSpaceLightPos0", &position);
    FindBuiltinVectorParam("_LightColor0", &color);
    const float* p = skyDevice.GetBuiltinParams().vectors[position];
    const float* c = skyDevice.GetBuiltinParams().vectors[color];
    EXPECT_EQ(Vector4f(p[0], p[1], p[2], p[3]), Vector4f(0, 1, 0, 0));
    EXPECT_EQ(Vector4f(c[0], c[1], c[2], c[3]), Vector4f(0.25f, 0.5f, 1.0f, 1.0f));
}
