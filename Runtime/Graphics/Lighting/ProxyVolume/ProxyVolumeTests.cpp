// Light probe proxy volumes: settings validation, the automatic grid, the box, and the
// manager's list and records.

#include "Runtime/Graphics/Lighting/ProxyVolume/LightProbeProxyVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/Lighting/ProxyVolume/ProxyVolumeManager.h"

namespace
{
class ProxyVolumeTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightProbeProxyVolumeClass();
    }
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
    EXPECT_EQ(volume->GetBounds().m_Extent, Vector3f(5, 50, 1));
    EXPECT_EQ(volume->GetResolution()[0], 4u);
    EXPECT_EQ(volume->GetResolution()[1], 32u);
    EXPECT_EQ(volume->GetResolution()[2], 1u);
    volume->m_ResolutionMode = 1;
    volume->m_ResolutionX = 40; // past validation: the grid is capped all the same
    volume->UpdateResolution();
    EXPECT_EQ(volume->GetResolution()[0], 32u);
}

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

TEST_F(ProxyVolumeTest, RemovingAVolumeMovesTheLastIntoItsPlace)
{
    LightProbeProxyVolume* a = MakeVolume("a");
    LightProbeProxyVolume* b = MakeVolume("b");
    LightProbeProxyVolume* c = MakeVolume("c");
    ASSERT_EQ(Manager().GetVolumes().size(), 3u);
    a->SetEnabled(false);
    EXPECT_EQ(a->GetManagerIndex(), -1);
    EXPECT_EQ(Manager().GetVolumes(), (std::vector<LightProbeProxyVolume*>{c, b}));
    EXPECT_EQ(c->GetManagerIndex(), 0);
    EXPECT_EQ(Manager().FindVolumeOnGameObject(b->GetGameObject()->GetInstanceID()), 1);
    EXPECT_EQ(Manager().FindVolumeByID(c->GetInstanceID()), 0);
    EXPECT_EQ(Manager().FindVolumeOnGameObject(a->GetGameObject()->GetInstanceID()), -1);
}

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
    EXPECT_EQ(GetLightProbeProxyVolumeIndex(kLightProbeUsageProxyVolume, volume->GetGameObject()->GetInstanceID(), 0), -1);
}
