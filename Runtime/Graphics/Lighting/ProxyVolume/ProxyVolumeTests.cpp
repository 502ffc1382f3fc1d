// Light probe proxy volumes: settings validation, the automatic grid, the box, and the
// manager's list and records.

#include "Runtime/Graphics/Lighting/ProxyVolume/LightProbeProxyVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/ForwardLightBlock.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Lighting/ProxyVolume/ProxyVolumeManager.h"
#include "Runtime/Graphics/Lighting/ProxyVolume/ProxyVolumeSampling.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Graphics/TextureArrays.h"

namespace
{
// Base for the tests that need volumes but no probes. Registering the volume class also installs
// the manager, which is why Manager() dereferences it without a test.
class ProxyVolumeTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightProbeProxyVolumeClass();
    }
    // Activates the object last, so the volume already has its defaults by then. On return it is
    // in the manager's list, which the tests rely on.
    LightProbeProxyVolume* MakeVolume(const char* name = "volume")
    {
        GameObject* gameObject = MakeGameObject(name);
        LightProbeProxyVolume* volume = Add<LightProbeProxyVolume>(gameObject);
        volume->ResetToDefaults();
        gameObject->SetActive(true);
        return volume;
    }
    EngineLightProbeProxyVolumeManager& Manager() { return *GetEngineLightProbeProxyVolumeManager(); }
};
} // namespace

// Each row goes through two roundings: size x density plus 0.5 is cut to a whole number, and that
// number goes to the nearest power of two. A 3 is as far from 2 as from 4 and must give 4, so ties
// go up; 5 goes down to 4 and 7 up to 8. The 1e30 row checks that a size far beyond the range of
// uint32_t still ends at the cap.
TEST_F(ProxyVolumeTest, TheAutomaticGridRoundsToPowersOfTwoAndStopsAt32)
{
    struct Case
    {
        float size, density;
        uint32_t resolution;
    } cases[] = {
        {10, 0.25f, 4},  // 2.5 + 0.5 = 3, nearer to 4 than to 2
        {100, 1, 32},    // 100 rounds to 128, capped
        {4, 0.25f, 1},   // 1.5 -> 1
        {10, 0.001f, 1}, // density at least 0.01
        {12, 0.25f, 4},  // 3.5 -> 3 -> 4
        {20, 0.25f, 4},  // 5.5 -> 5 -> 4
        {28, 0.25f, 8},  // 7.5 -> 7 -> 8
        {0, 1, 1},       // 0.5 -> 0, at least 1
        {1e30f, 1, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeAutomaticProxyVolumeResolution(c.size, c.density), c.resolution) << c.size << " at " << c.density;
}

// The grid limits are 1 and 32 and the density limits 0.01 and 1. NaN must come out as the lower
// limit: every ordered comparison with it is false, so a clamp that only tests for "smaller than
// the minimum" would let it through. Unlike the automatic grid, a grid set by hand is not rounded
// to powers of two, so 7 stays 7.
TEST_F(ProxyVolumeTest, ValidationClampsTheCustomGridAndTheDensity)
{
    LightProbeProxyVolume* volume = MakeVolume();
    volume->m_ResolutionX = 0;
    volume->m_ResolutionY = 40;
    volume->m_ResolutionZ = 7;
    volume->m_ResolutionProbesPerUnit = std::numeric_limits<float>::quiet_NaN();
    volume->CheckConsistency();
    EXPECT_EQ(volume->m_ResolutionX, 1u);
    EXPECT_EQ(volume->m_ResolutionY, 32u);
    EXPECT_EQ(volume->m_ResolutionZ, 7u) << "a non-power of two is kept";
    EXPECT_EQ(volume->m_ResolutionProbesPerUnit, 0.01f);
    volume->m_ResolutionProbesPerUnit = 3.0f;
    volume->CheckConsistency();
    EXPECT_EQ(volume->m_ResolutionProbesPerUnit, 1.0f);
}

// Nothing below this volume has opted in, so validation in the custom mode has no renderer bounds
// to start from and must give a finite box of size 1 in place of an infinite default size.
TEST_F(ProxyVolumeTest, ACustomBoxWithoutRenderersStartsAsAUnitBoxAndGivesItsGrid)
{
    LightProbeProxyVolume* volume = MakeVolume();
    volume->m_BoundingBoxMode = kProxyVolumeBoxCustom;
    volume->CheckConsistency();
    EXPECT_EQ(volume->m_BoundingBoxSize, Vector3f(1, 1, 1));
    EXPECT_EQ(volume->m_BoundingBoxOrigin, Vector3f(0, 0, 0));

    volume->m_BoundingBoxSize = Vector3f(10, 100, 2);
    volume->m_ResolutionProbesPerUnit = 0.25f;
    volume->UpdateBounds();
    volume->UpdateResolution();
    // Extents are half the size, so 10, 100 and 2 become 5, 50 and 1.
    EXPECT_EQ(volume->GetBounds().m_Extent, Vector3f(5, 50, 1));
    // The density of 0.25 gives 2.5, 25 and 0.5 probes for the three axes. 2.5 rounds to 3 and
    // then to 4, 25 is nearer to 32 than to 16, and 0.5 rounds to 1.
    EXPECT_EQ(volume->GetResolution()[0], 4u);
    EXPECT_EQ(volume->GetResolution()[1], 32u);
    EXPECT_EQ(volume->GetResolution()[2], 1u);
    volume->m_ResolutionMode = 1;
    volume->m_ResolutionX = 40; // past validation: the grid is capped all the same
    // CheckConsistency is deliberately not called between setting 40 and this, so the cap has to
    // come from UpdateResolution itself.
    volume->UpdateResolution();
    EXPECT_EQ(volume->GetResolution()[0], 32u);
}

// Sampling places probes at cell centres, so the box is widened until the outermost centres land
// on the real faces. On the z axis the extent of 2 grows to 2.667 for 4 probes; cells are then
// 1.333 wide and the first centre is at -2.667 + 0.667 = -2, the face. With one probe, r / (r - 1)
// would divide by zero, so that axis keeps its extent.
TEST_F(ProxyVolumeTest, ProbesOnTheFacesWidenTheSamplingBox)
{
    LightProbeProxyVolume* volume = MakeVolume();
    volume->m_BoundingBoxMode = kProxyVolumeBoxCustom;
    volume->m_BoundingBoxSize = Vector3f(4, 4, 4);
    volume->m_ResolutionMode = 1;
    volume->m_ResolutionX = 2;
    volume->m_ResolutionY = 1;
    volume->m_ResolutionZ = 4;
    volume->UpdateBounds();
    volume->UpdateResolution();
    const AABB faces = volume->GetSamplingBox();
    EXPECT_FLOAT_EQ(faces.m_Extent.x, 4.0f) << "2 / (2 - 1) x 2";
    EXPECT_FLOAT_EQ(faces.m_Extent.y, 2.0f) << "a single probe keeps the extent";
    EXPECT_FLOAT_EQ(faces.m_Extent.z, 2.0f * 4 / 3);
    volume->m_ProbePositionMode = 1;
    EXPECT_FLOAT_EQ(volume->GetSamplingBox().m_Extent.x, 2.0f) << "cell centres";
}

// Covers the swap on removal and the index bookkeeping that goes with it. Only c moves, from 2 to
// 0, while b keeps index 1. The lookups must agree with the new order, because render nodes use
// these indices to pick a record.
TEST_F(ProxyVolumeTest, RemovingAVolumeMovesTheLastIntoItsPlace)
{
    LightProbeProxyVolume* a = MakeVolume("a");
    LightProbeProxyVolume* b = MakeVolume("b");
    LightProbeProxyVolume* c = MakeVolume("c");
    ASSERT_EQ(Manager().GetVolumes().size(), 3u);
    // Disabling takes the volume out of the manager while its object lives on, so the lookup by
    // game object at the end must answer -1 although the object still exists.
    a->SetEnabled(false);
    EXPECT_EQ(a->GetManagerIndex(), -1);
    EXPECT_EQ(Manager().GetVolumes(), (std::vector<LightProbeProxyVolume*>{c, b}));
    EXPECT_EQ(c->GetManagerIndex(), 0);
    EXPECT_EQ(Manager().FindVolumeOnGameObject(b->GetGameObject()->GetInstanceID()), 1);
    EXPECT_EQ(Manager().FindVolumeByID(c->GetInstanceID()), 0);
    EXPECT_EQ(Manager().FindVolumeOnGameObject(a->GetGameObject()->GetInstanceID()), -1);
}

// This fixture sets up no light probes, so Update leaves the manager disabled but still pushes a
// record for the volume. Texel size 1 and infinite extents are the values of the default record.
TEST_F(ProxyVolumeTest, WithoutLightProbesEveryVolumeGetsTheDefaultRecordAndNoRendererAVolume)
{
    LightProbeProxyVolume* volume = MakeVolume();
    Manager().Update();
    EXPECT_FALSE(Manager().IsEnabled());
    ASSERT_EQ(Manager().GetRecords().size(), 1u);
    const LightProbeProxyVolumeRecord& record = Manager().GetRecords()[0];
    EXPECT_EQ(record.texture, 0u);
    EXPECT_EQ(record.texelSize, 1.0f);
    EXPECT_TRUE(std::isinf(record.extents.x));
    // The volume is registered and enabled, so this -1 comes from the manager being disabled; a
    // renderer that gets it keeps its interpolated probes.
    EXPECT_EQ(GetLightProbeProxyVolumeIndex(kLightProbeUsageProxyVolume, volume->GetGameObject()->GetInstanceID(), 0), -1);
}

namespace
{
// A scene with one probe cell over the corners (1, 0, 0), (0, 1, 0), (0, 0, 1) and the
// origin whose probes' coefficients are linear in their position: red L1 (x, y, z) is the
// position, green's twice it, blue's constant 3 and red's 1 (all times the probe's scale). Interpolating them
// at any point gives back the point, so a texel shows where it was sampled.
class ProxyVolumeSamplingTest : public ProxyVolumeTest
{
protected:
    // These classes must be registered before SetUp creates their objects and before the manager
    // makes its first 3D texture.
    void RegisterMoreTestClasses() override
    {
        ProxyVolumeTest::RegisterMoreTestClasses();
        RegisterTextureArrayClasses();
        RegisterLightProbesClass();
        RegisterLightmapSettingsClass();
        RegisterLODGroupClass();
    }
    // Provides what Update asks for before it samples: a listed renderer, a float format that can
    // be sampled, the tier switch and probes in the lightmap settings. Real-time GI starts
    // switched off, so a test that needs it has to turn it on.
    void SetUp() override
    {
        ProxyVolumeTest::SetUp();
        // A renderer whose shaders sample proxy volumes, with sampled float textures.
        m_Device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        GetGraphicsCaps().formatUsage[kFormatR32G32B32A32_SFloat] |= 1u << kUsageSample;
        m_Graphics = MakeObject<GraphicsSettings>();
        m_Graphics->GetTierSettings(GetGraphicsCaps().activeTier).enableLPPV = true;
        SetManagerInContext(kGraphicsSettings, m_Graphics);
        m_Lightmaps = MakeObject<LightmapSettingsManager>();
        m_Lightmaps->EditGISettings().m_EnableRealtimeLightmaps = false;
        SetManagerInContext(kLightmapSettings, m_Lightmaps);
        m_Probes = MakeObject<LightProbes>();
        BakedLightProbeData& data = m_Probes->GetData();
        for (const Vector3f& position : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)})
        {
            data.positions.push_back(position);
            m_Probes->GetBakedCoefficients().push_back(LinearProbe(position, 1.0f));
        }
        ProbeSetTetrahedron cell;
        cell.indices[0] = 0, cell.indices[1] = 1, cell.indices[2] = 2, cell.indices[3] = 3;
        // The first three corners lie on the unit axes and the fourth at the origin, so the matrix
        // from position to weights is the identity. The point (0.5, 0, 0) has the weights 0.5, 0,
        // 0 and, as the remainder, 0.5 for the fourth corner.
        for (int i = 0; i < 3; ++i)
            cell.At(i, i) = 1.0f;
        data.tetrahedralization.tetrahedra.push_back(cell);
        m_Lightmaps->SetLightProbes(m_Probes);
    }
    // The managers leave the context before the base class tears down. The device is a member of
    // this fixture, so the global device pointers are cleared here and must not outlive it; they
    // stay set until the base class is done.
    void TearDown() override
    {
        SetManagerInContext(kLightmapSettings, nullptr);
        SetManagerInContext(kGraphicsSettings, nullptr);
        ProxyVolumeTest::TearDown();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
    }
    // Channel 0 gets the position times scale and channel 1 twice that; blue has only its
    // constant. Coefficients 3, 1 and 2 take x, y and z, the same order in which WriteTexels reads
    // them. Coefficient 6 stays zero, so the alpha of a texel is the constant alone.
    static SphericalHarmonicsL2 LinearProbe(const Vector3f& position, float scale)
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        for (int channel = 0; channel < 2; ++channel)
        {
            const float factor = scale * float(channel + 1);
            sh.GetCoefficient(channel, 3) = factor * position.x;
            sh.GetCoefficient(channel, 1) = factor * position.y;
            sh.GetCoefficient(channel, 2) = factor * position.z;
        }
        sh.GetCoefficient(0, 0) = scale;
        sh.GetCoefficient(2, 0) = 3.0f * scale;
        return sh;
    }
    // A custom 2 x 2 box at the origin with probes at the cell centres of an X x Y x Z grid.
    LightProbeProxyVolume* MakeGridVolume(uint32_t x, uint32_t y, uint32_t z)
    {
        LightProbeProxyVolume* volume = MakeVolume();
        volume->m_BoundingBoxMode = kProxyVolumeBoxCustom;
        volume->m_BoundingBoxSize = Vector3f(2, 2, 2);
        volume->m_ResolutionMode = 1;
        volume->m_ResolutionX = x, volume->m_ResolutionY = y, volume->m_ResolutionZ = z;
        // Keeps the sampling box equal to the box itself, so two points on an axis lie at -0.5 and
        // 0.5 and a single point at 0.
        volume->m_ProbePositionMode = 1;
        return volume;
    }
    // The four texels of grid point (x, y, z) of a texture 4X wide.
    static std::vector<ColorRGBAf> TexelsAt(const Texture3D& texture, int x, int y, int z)
    {
        const int width = texture.GetDataWidth(), height = texture.GetDataHeight(), depth = texture.GetDataDepth();
        std::vector<ColorRGBAf> pixels(size_t(width * height * depth));
        EXPECT_TRUE(texture.GetPixels(0, pixels.data(), int(pixels.size())));
        std::vector<ColorRGBAf> out;
        // The four texels of a point are a quarter of the width apart: in a texture 8 wide, x = 1
        // gives the columns 1, 3, 5 and 7.
        for (int column = 0; column < 4; ++column)
            out.push_back(pixels[size_t((z * height + y) * width + column * (width / 4) + x)]);
        return out;
    }
    static void ExpectColor(const ColorRGBAf& actual, const ColorRGBAf& expected, const char* what)
    {
        EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
        EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
        EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
        EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
    }

    // Whether the forward pass lights a renderer on the volume of this manager index by
    // the volume, from the records the manager published: the light block then keeps no
    // probe SH. Otherwise it holds the probes interpolated inside the scene's cell.
    bool ForwardPassDrawsWithVolume(int16_t volumeIndex)
    {
        // Goes through CopyVolumeRecords, as a consumer would, so the array must start empty for
        // volumeIndex to fit it.
        dynamic_array<LightProbeProxyVolumeRecord> records(kMemTempAlloc);
        Manager().CopyVolumeRecords(records);
        LightProbeData probes;
        m_Probes->FillProbeData(probes);
        RenderNode node;
        node.data.SetLightProbeUsage(kLightProbeUsageProxyVolume);
        node.proxyVolumeIndex = volumeIndex;
        RenderNodeExtras extras;
        node.extras = &extras;
        // Four equal weights in cell 0 describe its centroid, where the probes' red and blue
        // constants are not zero. If the pass falls back to the interpolated probes, the SH in the
        // block therefore cannot be all zero, which keeps the two outcomes apart.
        extras.lightProbeSample.tetrahedronIndex = 0;
        extras.lightProbeSample.valid = 1;
        for (float& weight : extras.lightProbeSample.weights)
            weight = 0.25f;
        ForwardLightAssignment input;
        input.flags = uint8_t(4 << kLightAssignProbeModeShift);
        input.probeData = &probes;
        input.proxyVolumes = &records;
        ActiveLights lights;
        dynamic_array<uint8_t> blocks(kMemTempAlloc);
        BuildForwardLightBlock(blocks, nullptr, 0, lights, node, false, input, 0.0f);
        const ForwardLightBlock& block = ForwardLightBlockAt(blocks, 0);
        // One non-zero vector is enough to show that the interpolated probes were written into the
        // block.
        for (int i = 0; i < 6; ++i)
            if (!(block.sh[i] == Vector4f(0, 0, 0, 0)))
                return false;
        return block.sh[6].x == 0 && block.sh[6].y == 0 && block.sh[6].z == 0; // w is a constant 1
    }

    RecordingGfxDevice m_Device;
    GraphicsSettings* m_Graphics = nullptr;
    LightmapSettingsManager* m_Lightmaps = nullptr;
    LightProbes* m_Probes = nullptr;
};
} // namespace

// Follows one sampling from grid to record. For the 2 x 1 x 2 grid the texture must be 4 * 2 = 8
// wide, 1 high and 2 deep, and each point's texels must give back the position at which it was
// sampled.
TEST_F(ProxyVolumeSamplingTest, EachGridPointHoldsItsSampledProbesInFourTexelsOfTheTextureTheRecordNames)
{
    LightProbeProxyVolume* volume = MakeGridVolume(2, 1, 2);
    Manager().Update();
    ASSERT_TRUE(Manager().IsEnabled());
    const Texture3D* texture = volume->GetCombinedTexture(volume->GetBufferIndex());
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "LPPV_CombinedSHCoefficients");
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 1);
    EXPECT_EQ(texture->GetDataDepth(), 2);
    EXPECT_EQ(texture->GetFormat(), kTexFormatRGBAFloat);
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_EQ(texture->GetSettings().m_WrapU, kTexWrapClamp);
    EXPECT_EQ(texture->GetSettings().m_WrapW, kTexWrapClamp);
    EXPECT_EQ(volume->GetRealtimeTexture(0), nullptr) << "real-time GI is off";
    EXPECT_FALSE(volume->IsDirty());

    // Points with a coordinate of -0.5 lie outside the cell, yet the linear probes still give the
    // position back. For (-0.5, 0, -0.5) the weights that do so are -0.5, 0, -0.5 and 2; they sum
    // to 1, so the constants 1 and 3 come out unchanged.
    struct Point
    {
        int x, y, z;
        Vector3f position;
    } points[] = {{0, 0, 0, {-0.5f, 0, -0.5f}}, {1, 0, 0, {0.5f, 0, -0.5f}}, {0, 0, 1, {-0.5f, 0, 0.5f}}, {1, 0, 1, {0.5f, 0, 0.5f}}};
    for (const Point& point : points)
    {
        const std::vector<ColorRGBAf> texels = TexelsAt(*texture, point.x, point.y, point.z);
        const Vector3f& p = point.position;
        ExpectColor(texels[0], ColorRGBAf(p.x, p.y, p.z, 1.0f), "red");
        ExpectColor(texels[1], ColorRGBAf(2 * p.x, 2 * p.y, 2 * p.z, 0.0f), "green");
        ExpectColor(texels[2], ColorRGBAf(0, 0, 0, 3.0f), "blue");
        ExpectColor(texels[3], ColorRGBAf(1, 1, 1, 1), "no occlusion data");
    }

    ASSERT_EQ(Manager().GetRecords().size(), 1u);
    const LightProbeProxyVolumeRecord& record = Manager().GetRecords()[0];
    EXPECT_EQ(record.texture, texture->GetTextureID().m_ID);
    // Without a real-time pair the record names the built-in default 3D texture in its place, not
    // id 0.
    EXPECT_EQ(record.alternateTexture, GetBuiltinDefaultTextureID(kTexDim3D).m_ID);
    // The texel size is one over the texture's width of 8, not one over the grid's 2 columns.
    EXPECT_FLOAT_EQ(record.texelSize, 1.0f / 8);
    EXPECT_EQ(record.extents, Vector3f(1, 1, 1));
    EXPECT_TRUE(record.volumeSpace) << "a custom box is in the volume's space";
    EXPECT_TRUE(record.quality);
}

// Checks when a volume is sampled again and that the two buffers take turns. A renderer may still
// be reading the earlier texture, so its contents must survive the next sampling.
TEST_F(ProxyVolumeSamplingTest, AResampleWritesTheOtherBufferAndLeavesTheOneReadBefore)
{
    LightProbeProxyVolume* volume = MakeGridVolume(1, 1, 1);
    Manager().Update();
    const uint32_t first = volume->GetBufferIndex();
    const Texture3D* before = volume->GetCombinedTexture(first);
    ASSERT_NE(before, nullptr);
    Manager().Update();
    EXPECT_EQ(volume->GetBufferIndex(), first) << "nothing changed: not sampled again";

    // New coefficients, told to the volumes as the probes' change callback does.
    for (SphericalHarmonicsL2& sh : m_Probes->GetBakedCoefficients())
        sh.GetCoefficient(2, 0) = 7.0f;
    // Update compares no coefficients, so the new values go unnoticed until this callback marks
    // the volume dirty.
    GetLightProbesChangedCallbacks().Invoke();
    Manager().Update();
    ASSERT_NE(volume->GetBufferIndex(), first);
    const Texture3D* after = volume->GetCombinedTexture(volume->GetBufferIndex());
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_FLOAT_EQ(TexelsAt(*after, 0, 0, 0)[2].a, 7.0f);
    // The texture is still there to be read because the grid kept its size, so the pair was not
    // made anew.
    EXPECT_FLOAT_EQ(TexelsAt(*before, 0, 0, 0)[2].a, 3.0f) << "the buffer read before keeps its result";
    EXPECT_EQ(Manager().GetRecords()[0].texture, after->GetTextureID().m_ID);

    volume->m_RefreshMode = 1;
    Manager().Update();
    // The third sampling flips the index back to where it began, and the fourth flips it away
    // again, without anyone marking the volume dirty.
    EXPECT_EQ(volume->GetBufferIndex(), first) << "refresh mode 1 samples every frame";
    Manager().Update();
    EXPECT_NE(volume->GetBufferIndex(), first);
}

// The point counts are 8, 128, 65, 1 and 32768. 128 fills exactly two jobs, while 65 needs a
// second job for a single point. The same volume serves every row and is not marked dirty by hand,
// so a changed grid alone has to bring about a new sampling.
TEST_F(ProxyVolumeSamplingTest, TheGridSizesTheTexturesAndTheJobsOf64Points)
{
    struct Case
    {
        uint32_t x, y, z, jobs;
    } cases[] = {{2, 2, 2, 1}, {4, 4, 8, 2}, {5, 13, 1, 2}, {1, 1, 1, 1}, {32, 32, 32, 512}};
    LightProbeProxyVolume* volume = MakeGridVolume(1, 1, 1);
    for (const Case& c : cases)
    {
        volume->m_ResolutionX = c.x, volume->m_ResolutionY = c.y, volume->m_ResolutionZ = c.z;
        Manager().Update();
        EXPECT_EQ(Manager().GetLastJobCount(), c.jobs) << c.x << "x" << c.y << "x" << c.z;
        // One sampling writes only one buffer, but the other must have the new size as well, since
        // the next sampling writes there.
        for (uint32_t buffer = 0; buffer < 2; ++buffer)
        {
            const Texture3D* texture = volume->GetCombinedTexture(buffer);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetDataWidth(), int(4 * c.x)) << "both buffers are made anew";
            EXPECT_EQ(texture->GetDataDepth(), int(c.z));
        }
    }
}

// The search context records the start it is given, and a start of 7 can only come from the cell
// it reported for an earlier point, as the volume's own start is 3. In the 8-point grid all points
// share one job, so the last one starts from 7. The 5 x 13 x 1 grid has 65 points, and point 64 is
// alone in the second job, which begins at 3 again.
TEST_F(ProxyVolumeSamplingTest, EachJobStartsItsWalkFromTheVolumesCellAndThenFromItsPreviousPoint)
{
    struct Case
    {
        uint32_t x, y, z;
        int32_t lastStart; // the search start of the last point
    } cases[] = {
        {1, 1, 1, 3},  // one point: the given start
        {2, 2, 2, 7},  // the previous point's cell
        {5, 13, 1, 3}, // the second job's single point starts afresh
    };
    LightProbeData data;
    for (const Case& c : cases)
    {
        FixedLightProbeContext search;
        ProxyVolumeGrid grid;
        grid.samplingBox = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        grid.resolution[0] = c.x, grid.resolution[1] = c.y, grid.resolution[2] = c.z;
        // Four texels of four floats make 16 floats for each grid point.
        std::vector<float> pixels(size_t(16 * c.x * c.y * c.z));
        SampleProxyVolumeGrid({&search, &data}, grid, 3, pixels.data(), nullptr);
        EXPECT_EQ(search.lastStart, c.lastStart) << c.x << "x" << c.y << "x" << c.z;
    }
}

// Turns real-time GI on and off around a volume that is already sampled, and follows the second
// texture pair through both changes. The missing or surplus pair is by itself enough to make
// Update sample the volume again.
TEST_F(ProxyVolumeSamplingTest, RealtimeGIAddsTheRealtimePairAndDropsItWhenItStops)
{
    LightProbeProxyVolume* volume = MakeGridVolume(1, 1, 1);
    Manager().Update();
    const uint32_t before = volume->GetBufferIndex();
    dynamic_array<SphericalHarmonicsL2> realtime(kMemTempAlloc);
    for (const Vector3f& position : m_Probes->GetData().positions)
        realtime.push_back(LinearProbe(position, 10.0f));
    m_Probes->SetRealtimeCoefficients(&realtime);
    m_Lightmaps->EditGISettings().m_EnableRealtimeLightmaps = true;
    m_Lightmaps->UnshareData();
    // The setting alone does not make real-time GI active; the LOD group manager must also hold
    // more than one record.
    GetLODGroupManager()->AddLODGroup(LODGroupRecord());
    Manager().Update();
    EXPECT_NE(volume->GetBufferIndex(), before) << "sampled again";
    const Texture3D* pair = volume->GetRealtimeTexture(volume->GetBufferIndex());
    ASSERT_NE(pair, nullptr);
    EXPECT_STREQ(pair->GetName(), "LPPV_RealtimeSHCoefficients");
    EXPECT_EQ(Manager().GetRecords()[0].alternateTexture, pair->GetTextureID().m_ID);
    // At the box centre (0, 0, 0): the real-time form has only the real-time probes' 10 x 3
    // constant, the combined form the baked 3 besides.
    EXPECT_FLOAT_EQ(TexelsAt(*pair, 0, 0, 0)[2].a, 30.0f);
    EXPECT_FLOAT_EQ(TexelsAt(*volume->GetCombinedTexture(volume->GetBufferIndex()), 0, 0, 0)[2].a, 33.0f);

    // The ids are taken while the textures exist, because the pointers are of no use afterwards.
    // Looking them up later tells a destroyed texture from one that the volume merely dropped.
    const int32_t pairIDs[2] = {volume->GetRealtimeTexture(0)->GetInstanceID(), volume->GetRealtimeTexture(1)->GetInstanceID()};
    m_Lightmaps->EditGISettings().m_EnableRealtimeLightmaps = false;
    m_Lightmaps->UnshareData();
    Manager().Update();
    EXPECT_EQ(volume->GetRealtimeTexture(0), nullptr);
    EXPECT_EQ(volume->GetRealtimeTexture(1), nullptr);
    EXPECT_EQ(Object::IDToPointer(pairIDs[0]), nullptr);
    EXPECT_EQ(Object::IDToPointer(pairIDs[1]), nullptr);
    // The array was passed by address and is a local of this test, so the probes are told to let
    // go of it before it ends.
    m_Probes->SetRealtimeCoefficients(nullptr);
}

// Everything else that SetUp provides is in place, so the tier switch alone must be enough to
// disable the manager.
TEST_F(ProxyVolumeSamplingTest, WithTheTierSettingOffVolumesGetDefaultRecordsAndNoTextures)
{
    m_Graphics->GetTierSettings(GetGraphicsCaps().activeTier).enableLPPV = false;
    LightProbeProxyVolume* volume = MakeGridVolume(2, 2, 2);
    Manager().Update();
    EXPECT_FALSE(Manager().IsEnabled());
    // Textures are made only as part of a sampling, and none has run; the volume still has its
    // record, filled with the defaults.
    EXPECT_EQ(volume->GetCombinedTexture(0), nullptr);
    EXPECT_EQ(volume->GetCombinedTexture(1), nullptr);
    ASSERT_EQ(Manager().GetRecords().size(), 1u);
    EXPECT_EQ(Manager().GetRecords()[0].texture, 0u);
    EXPECT_TRUE(std::isinf(Manager().GetRecords()[0].extents.x));
}

// Checks that a volume takes its textures with it when its game object is destroyed.
TEST_F(ProxyVolumeSamplingTest, DestroyingAVolumeDestroysItsTextures)
{
    LightProbeProxyVolume* volume = MakeGridVolume(1, 1, 1);
    Manager().Update();
    Manager().Update();
    // The second Update found nothing to do, so mode 1 is needed to make the third one sample into
    // the other buffer. Both textures have then been written before they are destroyed.
    volume->m_RefreshMode = 1;
    Manager().Update();
    const int32_t ids[2] = {volume->GetCombinedTexture(0)->GetInstanceID(), volume->GetCombinedTexture(1)->GetInstanceID()};
    DestroyGameObject(volume->GetGameObject());
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);
    EXPECT_EQ(Object::IDToPointer(ids[1]), nullptr);
}

// The grid has 8 * 4 * 8 = 256 points and so makes four jobs, enough for several workers to run at
// once. The first Update runs without a job system and gives the reference.
TEST_F(ProxyVolumeSamplingTest, WorkerThreadsWriteTheSameTexelsAsTheMainThread)
{
    LightProbeProxyVolume* volume = MakeGridVolume(8, 4, 8);
    volume->m_RefreshMode = 1;
    Manager().Update();
    const Texture3D* alone = volume->GetCombinedTexture(volume->GetBufferIndex());
    // The reference is copied out because the buffers take turns: the run with one worker writes
    // the other texture, and the run with three writes into this one again.
    std::vector<ColorRGBAf> expected(size_t(alone->GetDataWidth() * 4 * 8));
    ASSERT_TRUE(alone->GetPixels(0, expected.data(), int(expected.size())));
    for (const int workers : {1, 3})
    {
        SetJobWorkerCountOverride(workers);
        // The job system exists only around this one Update, so each pass starts with its own
        // number of workers.
        InitJobSystem();
        Manager().Update();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        const Texture3D* threaded = volume->GetCombinedTexture(volume->GetBufferIndex());
        std::vector<ColorRGBAf> pixels(expected.size());
        ASSERT_TRUE(threaded->GetPixels(0, pixels.data(), int(pixels.size())));
        // Compares bits and allows no tolerance. Every job starts from the same cell and visits
        // the same points in the same order, so the number of threads must not change even the
        // last digit.
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(std::memcmp(&pixels[i], &expected[i], sizeof(ColorRGBAf)), 0) << workers << " workers, texel " << i;
    }
}

// Changes the three conditions one by one. Id 15 sits right next to the listed 14 and must still
// be refused, so the test is membership of the list and not a range of ids. The two Metal rows at
// the end show that a listed renderer alone is not enough.
TEST(ProxyVolumeDeviceSupport, OnlyTheRenderersThatSampleVolumesDrawThem)
{
    const struct
    {
        int32_t renderer;
        bool capability, floatTextures;
        bool supported;
    } cases[] = {
        {kGfxRendererMetal, true, true, true},
        {kGfxRendererOpenGLCore, true, true, true},
        {2, true, true, true},
        {13, true, true, true},
        {14, true, true, true},
        {18, true, true, true},
        {21, true, true, true},
        {22, true, true, true},
        {23, true, true, true},
        {kGfxRendererOpenGLES3x, true, true, false},
        {kGfxRendererOpenGLES20, true, true, false},
        {kGfxRendererNull, true, true, false},
        {15, true, true, false},
        {kGfxRendererMetal, false, true, false}, // the device withholds the capability
        {kGfxRendererMetal, true, false, false}, // no sampled four-channel float textures
    };
    for (const auto& c : cases)
    {
        // Built anew for each row, so a format bit set for one row cannot carry over to the next.
        GraphicsCaps caps;
        caps.hasLightProbeProxyVolumes = c.capability;
        if (c.floatTextures)
            caps.formatUsage[kFormatR32G32B32A32_SFloat] |= 1u << kUsageSample;
        EXPECT_EQ(DeviceSupportsProxyVolumes(c.renderer, caps), c.supported)
            << "renderer " << c.renderer << (c.capability ? "" : " without the capability") << (c.floatTextures ? "" : " without float textures");
    }
}

// The volume has no opted-in renderers, so the two automatic modes are also tried with nothing to
// enclose; they must still yield a texture. Only the automatic world box is recorded as not being
// in the volume's space.
TEST_F(ProxyVolumeSamplingTest, ARendererOnASampledVolumeIsLitByItWhicheverSpaceTheBoxIsIn)
{
    const struct
    {
        int32_t boxMode;
        bool volumeSpace;
    } cases[] = {
        {kProxyVolumeBoxAutomaticLocal, true},
        {kProxyVolumeBoxAutomaticWorld, false},
        {kProxyVolumeBoxCustom, true},
    };
    LightProbeProxyVolume* volume = MakeGridVolume(2, 2, 2);
    for (const auto& c : cases)
    {
        volume->m_BoundingBoxMode = c.boxMode;
        // Marked by hand so that each mode is sampled whether or not the box came out different
        // from the one before.
        volume->SetDirty(true);
        Manager().Update();
        ASSERT_EQ(Manager().GetRecords().size(), 1u);
        ASSERT_NE(Manager().GetRecords()[0].texture, 0u) << "box mode " << c.boxMode;
        EXPECT_EQ(Manager().GetRecords()[0].volumeSpace, c.volumeSpace) << "box mode " << c.boxMode;
        EXPECT_TRUE(ForwardPassDrawsWithVolume(0)) << "box mode " << c.boxMode;
    }
}

// Joins the device check to what a renderer finally gets. On the OpenGL ES renderers the volume
// has no texture, the lookup answers -1 and the forward pass writes the interpolated probes; on
// Metal the same setup is lit by the volume.
TEST_F(ProxyVolumeSamplingTest, OnTheOpenGLESDeviceVolumesMakeNoTexturesAndRenderersKeepTheirInterpolatedProbes)
{
    const struct
    {
        GfxDeviceRenderer renderer;
        bool volumes;
    } cases[] = {
        {kGfxRendererOpenGLES3x, false},
        {kGfxRendererOpenGLES20, false},
        {kGfxRendererMetal, true},
    };
    for (const auto& c : cases)
    {
        // Takes effect at the next Update, which asks the device for its renderer each time.
        m_Device.SetRenderer(c.renderer);
        LightProbeProxyVolume* volume = MakeGridVolume(2, 2, 2);
        Manager().Update();
        EXPECT_EQ(Manager().IsEnabled(), c.volumes) << "renderer " << c.renderer;
        EXPECT_EQ(volume->GetCombinedTexture(volume->GetBufferIndex()) != nullptr, c.volumes) << "renderer " << c.renderer;
        // The volume of the previous row was destroyed at the end of its pass, so the manager
        // holds just this one and a successful lookup gives index 0.
        const int32_t index = GetLightProbeProxyVolumeIndex(kLightProbeUsageProxyVolume, volume->GetGameObject()->GetInstanceID(), 0);
        EXPECT_EQ(index, c.volumes ? 0 : -1) << "renderer " << c.renderer;
        EXPECT_EQ(ForwardPassDrawsWithVolume(int16_t(index)), c.volumes) << "renderer " << c.renderer;
        DestroyGameObject(volume->GetGameObject());
    }
}
