/*
 * Checks keywords, bound texture ids and the occlusion mask selector against a small hand-made
 * settings table. Each test calls the draw-state functions directly and then reads the result back
 * from the keyword set and from the built-in parameters of a recording device. No settings manager
 * takes part, so the install functions and their wrappers are not exercised here.
 */
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapDrawState.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
class LightmapDrawStateTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterTextureClass();
        RegisterTexture2DClass();
    }
    // The parameter names and the keyword registry have to exist before a test runs, since both
    // the tested functions and the read-back helpers look slots and keywords up by name.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        InitBuiltinShaderParamNames();
        ShaderKeywordRegistry::Create();
        SetGfxDevice(&m_Device);
        m_Table.lightmapsMode = kLightmapsModeDirectional;
        // The ids tell where a binding came from: the last digit is 1 for the lightmap, 2 for the
        // directional texture and 3 for the shadow mask, and 111 is the lightmap of the second
        // entry. That entry has mask id 0 to reach the white fallback.
        m_Table.bakedTextureIDs = {{TextureID(101), TextureID(102), TextureID(103)}, {TextureID(111), TextureID(112), TextureID(0)}};
        m_Table.realtimeTextureIDs = {{TextureID(201), TextureID(202), TextureID(0)}};
    }
    // Undoes the setup in reverse. The device is a member of the fixture, so the global pointer is
    // cleared before the fixture goes away.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ShaderKeywordRegistry::Destroy();
        CleanupBuiltinShaderParamNames();
        ObjectModelTest::TearDown();
    }
    bool On(const char* keyword) { return m_Keywords.IsEnabled(ShaderKeywordRegistry::GetOrCreate(keyword)); }
    void Set(const char* keyword) { m_Keywords.Enable(ShaderKeywordRegistry::GetOrCreate(keyword)); }
    uint32_t Bound(const char* texture)
    {
        int slot = -1;
        EXPECT_TRUE(FindBuiltinTextureName(texture, &slot)) << texture;
        int32_t id = 0;
        // The texture id is the first field of a built-in texture entry, so copying four bytes
        // from its start reads just the id.
        std::memcpy(&id, &m_Device.GetBuiltinParams().textures[slot], sizeof(id));
        return uint32_t(id);
    }
    Vector4f Selector()
    {
        int slot = -1;
        EXPECT_TRUE(FindBuiltinVectorParam("nuvro_OcclusionMaskSelector", &slot));
        const float* v = m_Device.GetBuiltinParams().vectors[slot];
        return Vector4f(v[0], v[1], v[2], v[3]);
    }
    // A light that takes the shadowmask path: not an area light, baked, bake type 1 and mixed mode
    // 2. Changing one of these sends it to the other branch.
    static SharedLightData MixedShadowmaskLight(int32_t channel)
    {
        SharedLightData light;
        light.type = kLightPoint;
        light.bakingOutput.lightmapBakeType = 1;
        light.bakingOutput.isBaked = 1;
        light.bakingOutput.mixedLightingMode = 2;
        light.bakingOutput.occlusionMaskChannel = channel;
        return light;
    }

    RecordingGfxDevice m_Device;
    SharedLightmapSettingsData m_Table;
    ShaderKeywordSet m_Keywords;
};
} // namespace

TEST_F(LightmapDrawStateTest, ReservedIndicesClearEveryLightmapKeywordAndBindNothing)
{
    // The keywords start enabled, so the test shows that they are actively cleared and not merely
    // left unset.
    for (const char* keyword : {"LIGHTMAP_ON", "DYNAMICLIGHTMAP_ON", "DIRLIGHTMAP_COMBINED"})
        Set(keyword);
    SetupLightmapsForRenderer(m_Table, 0xFFFE, 0xFFFF, m_Keywords, &m_Device);
    for (const char* keyword : {"LIGHTMAP_ON", "DYNAMICLIGHTMAP_ON", "DIRLIGHTMAP_COMBINED"})
        EXPECT_FALSE(On(keyword)) << keyword;
    EXPECT_EQ(0u, Bound("nuvro_Lightmap"));
    EXPECT_EQ(0u, Bound("nuvro_DynamicLightmap"));
}

TEST_F(LightmapDrawStateTest, LightmapIndicesBindTheirEntriesAndAnIndexPastTheTableBindsZero)
{
    // Different indices for the two tables, 1 and 0, show that each one is looked up in its own
    // table.
    SetupLightmapsForRenderer(m_Table, 1, 0, m_Keywords, &m_Device);
    EXPECT_TRUE(On("LIGHTMAP_ON"));
    EXPECT_TRUE(On("DYNAMICLIGHTMAP_ON"));
    EXPECT_TRUE(On("DIRLIGHTMAP_COMBINED"));
    EXPECT_EQ(111u, Bound("nuvro_Lightmap"));
    EXPECT_EQ(112u, Bound("nuvro_LightmapInd"));
    EXPECT_EQ(201u, Bound("nuvro_DynamicLightmap"));
    EXPECT_EQ(202u, Bound("nuvro_DynamicDirectionality"));

    // The draw before left 111 and 112 bound, so reading 0 proves that the index past the end was
    // written as id 0 and not skipped.
    SetupLightmapsForRenderer(m_Table, 2, 0xFFFF, m_Keywords, &m_Device);
    EXPECT_TRUE(On("LIGHTMAP_ON")) << "an index equal to the count still has a lightmap";
    EXPECT_EQ(0u, Bound("nuvro_Lightmap"));
    EXPECT_EQ(0u, Bound("nuvro_LightmapInd"));
    EXPECT_FALSE(On("DYNAMICLIGHTMAP_ON"));

    m_Table.lightmapsMode = kLightmapsModeNonDirectional;
    // Entry 0 would bind 101; the 0 left from the previous call shows that a null device leaves
    // the textures untouched.
    SetupLightmapsForRenderer(m_Table, 0, 0xFFFF, m_Keywords, nullptr);
    EXPECT_FALSE(On("DIRLIGHTMAP_COMBINED"));
    EXPECT_EQ(0u, Bound("nuvro_Lightmap")) << "keywords only";
}

TEST_F(LightmapDrawStateTest, AShadowmaskLightSelectsItsChannelAndMixesOnlyWhenAsked)
{
    const SharedLightData light = MixedShadowmaskLight(2);
    SetupOcclusionMaskAndMixing(false, light, m_Keywords, m_Device);
    EXPECT_EQ(Vector4f(0, 0, 1, 0), Selector());
    EXPECT_TRUE(On("SHADOWS_SHADOWMASK"));
    EXPECT_FALSE(On("LIGHTMAP_SHADOW_MIXING"));
    SetupOcclusionMaskAndMixing(true, light, m_Keywords, m_Device);
    EXPECT_TRUE(On("LIGHTMAP_SHADOW_MIXING"));

    // Channel -1 falls back to the first component. The call before had selected the third, so the
    // selector was really rewritten.
    SetupOcclusionMaskAndMixing(true, MixedShadowmaskLight(-1), m_Keywords, m_Device);
    EXPECT_EQ(Vector4f(1, 0, 0, 0), Selector());
}

TEST_F(LightmapDrawStateTest, OtherLightsMixByTheirEffectiveBakeMode)
{
    // Each row gives the light's stored values, then the expected bake type and mixing keyword.
    // The first row stores bake type 4 and not baked, yet expects 2, since the area type overrides
    // both; the last stores 1 but expects 4, because an unbaked light counts as realtime.
    struct Case
    {
        int32_t type, bakeType, isBaked, mixedMode;
        int32_t effectiveBake;
        bool mixing;
        const char* what;
    } cases[] = {
        {kLightRectangle, 4, 0, 2, 2, true, "area light: baked"},
        {kLightPoint, 2, 1, 0, 2, true, "baked light"},
        {kLightPoint, 1, 1, 1, 1, true, "mixed subtractive"},
        {kLightPoint, 1, 1, 0, 1, false, "mixed baked indirect"},
        {kLightPoint, 1, 0, 2, 4, false, "not baked: realtime"},
    };
    for (const Case& test : cases)
    {
        SharedLightData light;
        light.type = test.type;
        light.bakingOutput.lightmapBakeType = test.bakeType;
        light.bakingOutput.isBaked = uint8_t(test.isBaked);
        light.bakingOutput.mixedLightingMode = test.mixedMode;
        EXPECT_EQ(test.effectiveBake, GetEffectiveLightmapBakeMode(light).first) << test.what;
        // Enabled beforehand, so that each case has to turn it off.
        Set("SHADOWS_SHADOWMASK");
        // shadowMixing is true throughout, yet two rows expect no mixing: the flag has no say for
        // these lights.
        SetupOcclusionMaskAndMixing(true, light, m_Keywords, m_Device);
        EXPECT_FALSE(On("SHADOWS_SHADOWMASK")) << test.what;
        EXPECT_EQ(test.mixing, On("LIGHTMAP_SHADOW_MIXING")) << test.what;
    }
}

TEST_F(LightmapDrawStateTest, TheShadowMaskTextureIsTheEntrysOrWhite)
{
    // Without built-in textures the white texture's id is 0.
    ASSERT_EQ(nullptr, GetBuiltinTextureSet().white);
    const uint32_t white = 0;
    // Entry 0 has mask 103; the two calls after it reach the white fallback in two ways, first
    // through an entry with mask id 0 and then through index 0xFFFF. Only the latter also turns
    // the keyword off.
    SetupShadowMaskForLight(false, MixedShadowmaskLight(0), m_Table, 0, m_Keywords, m_Device);
    EXPECT_EQ(103u, Bound("nuvro_ShadowMask"));
    EXPECT_TRUE(On("SHADOWS_SHADOWMASK"));

    SetupShadowMaskForLight(false, MixedShadowmaskLight(0), m_Table, 1, m_Keywords, m_Device);
    EXPECT_EQ(white, Bound("nuvro_ShadowMask")) << "an entry without a mask";

    SetupShadowMaskForLight(false, MixedShadowmaskLight(0), m_Table, 0xFFFF, m_Keywords, m_Device);
    EXPECT_EQ(white, Bound("nuvro_ShadowMask")) << "no lightmap";
    EXPECT_FALSE(On("SHADOWS_SHADOWMASK"));
}
