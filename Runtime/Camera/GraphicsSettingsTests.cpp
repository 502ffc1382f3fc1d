#include <gtest/gtest.h>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"

namespace
{
int s_Recalculations = 0;
int s_PassCount = 2;
int32_t s_CreatedMaterial = 0;

// The lambdas capture nothing, so they fit the plain function pointers, and they read the statics
// at call time. A test can change s_PassCount between two calls.
class GraphicsSettingsTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        s_Recalculations = 0;
        s_PassCount = 2;
        SetRecalculateAllLightColorsFunction([](bool) { ++s_Recalculations; });
        BuiltinShaderMaterialServices services;
        services.getActivePassCount = [](int32_t) { return s_PassCount; };
        services.createMaterial = [](int32_t) { return s_CreatedMaterial; };
        SetBuiltinShaderMaterialServices(services);
        m_Settings = MakeObject<GraphicsSettings>();
        m_Settings->ResetToDefaults();
        s_CreatedMaterial = MakeTexture(1, 1)->GetInstanceID(); // any live object
    }
    void TearDown() override
    {
        SetRecalculateAllLightColorsFunction(nullptr);
        SetBuiltinShaderMaterialServices(BuiltinShaderMaterialServices());
        CameraTest::TearDown();
    }
    GraphicsSettings* m_Settings = nullptr;
};
}

TEST_F(GraphicsSettingsTest, BuiltinShaderLookupsFallBackToDeferredShading)
{
    struct Case
    {
        int type;
        BuiltinShaderSettings* expected;
    };
    GraphicsSettings& s = *m_Settings;
    // Entries are compared by address, which shows that the lookup returns the same member and not
    // merely an equal one. Types 8 and -1 lie just outside the range on either side.
    const Case cases[] = {
        {0, &s.GetBuiltinShaderSettings(kBuiltinShaderDeferredShading)},
        {8, &s.GetBuiltinShaderSettings(kBuiltinShaderDeferredShading)},
        {-1, &s.GetBuiltinShaderSettings(kBuiltinShaderDeferredShading)},
        {5, &s.GetBuiltinShaderSettings(kBuiltinShaderMotionVectors)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(&s.GetBuiltinShaderSettings(c.type), c.expected) << c.type;
    EXPECT_NE(&s.GetBuiltinShaderSettings(4), &s.GetBuiltinShaderSettings(5));
    EXPECT_EQ(s.GetBuiltinShaderSettings(7).m_Mode, 1);
    EXPECT_EQ(s.GetDefaultSpriteMaterial(1), 0);
}

TEST_F(GraphicsSettingsTest, MaterialsNeedEnoughPasses)
{
    BuiltinShaderSettings& entry = m_Settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredShading);
    int32_t cached = 0;
    m_Settings->PrepareBuiltinShaderMaterial(entry, cached, 2); // no shader: nothing
    EXPECT_EQ(cached, 0);

    // A texture can stand in for a shader here: the code checks that the ID resolves, and the pass
    // count comes from the fake.
    entry.m_Shader = PPtr<Object>(MakeTexture(1, 1)->GetInstanceID());
    LogCapture log;
    s_PassCount = 1;
    m_Settings->PrepareBuiltinShaderMaterial(entry, cached, 2);
    m_Settings->PrepareBuiltinShaderMaterial(entry, cached, 2);
    // Two failing calls log two messages, so the error is repeated on each attempt and not
    // remembered.
    EXPECT_EQ(log.Count("This custom render path shader needs to have at least 2 passes."), 2);
    EXPECT_EQ(cached, 0);

    s_PassCount = 2;
    m_Settings->PrepareBuiltinShaderMaterial(entry, cached, 2);
    EXPECT_EQ(cached, s_CreatedMaterial);
    s_PassCount = 1;
    m_Settings->PrepareBuiltinShaderMaterial(entry, cached, 2);
    EXPECT_EQ(cached, s_CreatedMaterial); // the cache is kept
}

// The counter is shared by both objects. The setter brings it to 1, the first read turns the
// copy's flag from off to on and makes it 2, and the second read finds it already on.
TEST_F(GraphicsSettingsTest, LightFlagsRecomputeLightsOnlyWhenTheyChange)
{
    // A value other than the default 0, so its arrival in the copy proves that the tier was stored
    // and read.
    m_Settings->GetTierSettings(1).renderingPath = 3;
    m_Settings->SetLightsUseLinearIntensity(true);
    EXPECT_EQ(s_Recalculations, 1);
    TypeTree tree;
    BuildTypeTreeForObject(*m_Settings, tree, 0);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Settings, bytes, 0);

    GraphicsSettings* copy = MakeObject<GraphicsSettings>();
    copy->ResetToDefaults();
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    EXPECT_TRUE(copy->GetLightsUseLinearIntensity());
    EXPECT_EQ(copy->GetTierSettings(1).renderingPath, 3);
    EXPECT_EQ(s_Recalculations, 2);
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes)); // unchanged: no recomputation
    EXPECT_EQ(s_Recalculations, 2);
}

TEST_F(GraphicsSettingsTest, VersionTenDataEndsWithBothLightFlagsOff)
{
    m_Settings->SetLightsUseLinearIntensity(true);
    m_Settings->SetLightsUseColorTemperature(true);
    TypeTree tree;
    BuildTypeTreeForObject(*m_Settings, tree, 0);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Settings, bytes, 0);
    // The bytes still hold both flags as on; only the version in the tree is lowered, which is
    // enough to make the reader treat them as old data.
    tree.GetNode(tree.Root()).m_Version = 10;

    GraphicsSettings* copy = MakeObject<GraphicsSettings>();
    copy->ResetToDefaults();
    // Clears the two calls made by the setters above, leaving just those caused by the read.
    s_Recalculations = 0;
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    EXPECT_FALSE(copy->GetLightsUseLinearIntensity());
    EXPECT_FALSE(copy->GetLightsUseColorTemperature());
    EXPECT_EQ(s_Recalculations, 0); // started and ended off: no light recomputed
}

// The new object has no stored entries, so the search finds no match and the defines keep their
// initial zeros.
TEST_F(GraphicsSettingsTest, PlatformDefinesWithoutAnEntryStayZero)
{
    m_Settings->SelectPlatformShaderDefines(11);
    EXPECT_EQ(m_Settings->GetCurrentPlatformDefines().definesTier[0], 0u);
    EXPECT_EQ(m_Settings->GetCurrentPlatformDefines().definesTier[2], 0u);
}
