/*
 * Checks the render settings through what they leave behind: the fixture puts one settings object
 * in the active manager slot, and the tests set its fields, call an apply, update, clamp or read
 * step, then look at the recording device's built-in vectors, the global keywords and property
 * sheet, or the object itself. Tests that need a second object put it in m_Other, outside the
 * slot, as the target of a read or to show that an inactive manager changes nothing. SetUp builds
 * the engine services in dependency order and TearDown releases them largely in reverse.
 */
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Camera/ReflectionProbes/TestReflectionProbes.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
class RenderSettingsTest : public ObjectModelTest
{
protected:
    // The texture classes are needed as well as the settings class: the built-in spot cookie is
    // looked up by the Texture2D type, and the halo test creates a Texture2D.
    void RegisterTestClasses() override
    {
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterRenderSettingsClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Runs the class initialisation that installs the scene lighting functions; the check on
        // getAmbientProbe depends on it.
        GetTypeRegistry()->CallInitializeCallbacks();
        InitBuiltinShaderParamNames();
        ShaderKeywordRegistry::Create();
        ShaderPassContext::CreateGlobal();
        SetGfxDevice(&m_Device);
        InitPersistentManager();
        ResetBuiltinResourceRegistryForTests();
        // Must come before ResetToDefaults below, which takes its spot cookie from the built-in
        // resources.
        GetBuiltinResourceRegistry().RegisterResources();
        m_Settings = NewObject<RenderSettings>();
        m_Settings->ResetToDefaults();
        // ApplyRenderSettings does nothing for a manager outside this slot, so without this line
        // most tests would see no effect.
        SetManagerInContext(kRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        // The slot is emptied before the object in it is destroyed, so it is not left pointing at
        // freed memory. The objects then go while the registries, persistent manager and device
        // they were made with still exist.
        SetManagerInContext(kRenderSettings, nullptr);
        for (RenderSettings* settings : {m_Settings, m_Other})
            if (settings != nullptr)
                Object::DestroyPersistentAware(settings);
        ResetBuiltinResourceRegistryForTests();
        CleanupPersistentManager();
        SetGfxDevice(nullptr);
        ShaderPassContext::DestroyGlobal();
        ShaderKeywordRegistry::Destroy();
        CleanupBuiltinShaderParamNames();
        GetTypeRegistry()->CallCleanupCallbacks();
        ObjectModelTest::TearDown();
    }

    // Gives the value the device holds at the moment of the call, so call it after the step under
    // test. The name is resolved through the table that InitBuiltinShaderParamNames fills in
    // SetUp.
    Vector4f Builtin(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        const float* v = m_Device.GetBuiltinParams().vectors[index];
        return Vector4f(v[0], v[1], v[2], v[3]);
    }
    // Asks the global pass context, which is where ApplyFog switches its keywords.
    bool KeywordOn(const char* name) { return GetDefaultPassContext().keywords.IsEnabled(ShaderKeywordRegistry::GetOrCreate(name)); }

    RecordingGfxDevice m_Device;
    RenderSettings* m_Settings = nullptr;
    // Stays null unless a test creates it. TearDown destroys it, so a test that stops early at an
    // ASSERT still releases it.
    RenderSettings* m_Other = nullptr;
};

// The tolerance is absolute. Floats near 20000 lie about 0.002 apart, so for the fog-off distances
// this amounts to an exact match.
void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-5f) << what;
}
} // namespace

TEST_F(RenderSettingsTest, FogModesGiveTheirDeviceValuesAndOneKeyword)
{
    // The last two parameters are -1/(end - start) and end/(end - start): 10 to 20 gives -0.1 and
    // 2. With start equal to end (7 and 7) both are 0 in place of a division by zero, and they are
    // also 0 outside linear mode. The first two are the density times fixed factors, whatever the
    // mode.
    struct Case
    {
        bool fog;
        int32_t mode;
        float start, end, density;
        Vector4f fogStart, fogEnd, params;
        const char* keyword;
    } cases[] = {
        {false, kFogLinear, 5, 50, 0.5f, Vector4f(10000, 10000, 10000, 10000), Vector4f(20000, 20000, 20000, 20000), Vector4f(0, 0, 0, 0), nullptr},
        {true, kFogLinear, 10, 20, 0.5f, Vector4f(10, 10, 10, 10), Vector4f(20, 20, 20, 20), Vector4f(0.5f * 1.2011224f, 0.5f * 1.442695f, -0.1f, 2.0f), "FOG_LINEAR"},
        {true, kFogLinear, 7, 7, 0.5f, Vector4f(7, 7, 7, 7), Vector4f(7, 7, 7, 7), Vector4f(0.5f * 1.2011224f, 0.5f * 1.442695f, 0, 0), "FOG_LINEAR"},
        {true, kFogExponential, 0, 300, 0.25f, Vector4f(0, 0, 0, 0), Vector4f(300, 300, 300, 300), Vector4f(0.25f * 1.2011224f, 0.25f * 1.442695f, 0, 0), "FOG_EXP"},
        {true, kFogExponentialSquared, 0, 300, 1, Vector4f(0, 0, 0, 0), Vector4f(300, 300, 300, 300), Vector4f(1.2011224f, 1.442695f, 0, 0), "FOG_EXP2"},
        {true, 7, 0, 300, 1, Vector4f(0, 0, 0, 0), Vector4f(300, 300, 300, 300), Vector4f(1.2011224f, 1.442695f, 0, 0), nullptr},
    };
    // The same object and global state serve every case with no reset between them, so each apply
    // must also clear the keyword of the case before. Mode 7 follows FOG_EXP2 and must leave all
    // three off, though its distances and density are still sent.
    for (const Case& test : cases)
    {
        m_Settings->m_Fog = test.fog;
        m_Settings->m_FogMode = test.mode;
        m_Settings->m_LinearFogStart = test.start;
        m_Settings->m_LinearFogEnd = test.end;
        m_Settings->m_FogDensity = test.density;
        m_Settings->ApplyFog();
        const char* what = test.keyword != nullptr ? test.keyword : (test.fog ? "unknown mode" : "fog off");
        ExpectVector(test.fogStart, Builtin("nuvro_FogStart"), what);
        ExpectVector(test.fogEnd, Builtin("nuvro_FogEnd"), what);
        ExpectVector(test.params, Builtin("nuvro_FogParams"), what);
        // With fog off the device gets density 0 even though the field holds 0.5.
        const float density = test.fog ? test.density : 0.0f;
        ExpectVector(Vector4f(density, density, density, density), Builtin("nuvro_FogDensity"), what);
        for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            EXPECT_EQ(test.keyword != nullptr && std::string(keyword) == test.keyword, KeywordOn(keyword)) << what << ": " << keyword;
    }
    EXPECT_TRUE(m_Device.GetBuiltinParams().changed);
}

TEST_F(RenderSettingsTest, CheckConsistencyClampsAndRoundsToThePowersOfTwo)
{
    // Resolution goes to the nearest power of two within 16 to 2048: 80 is 16 from 64 and 48 from
    // 128, so it becomes 64, while 96 lies halfway and goes up to 128. Zero and negative values
    // end at 16. Bounces are held to 1 to 5 and density to 0 to 1.
    struct Case
    {
        int32_t resolution, expectedResolution, bounces, expectedBounces;
        float density, expectedDensity;
    } cases[] = {
        {100, 128, 0, 1, 2.0f, 1.0f}, {96, 128, 9, 5, -1.0f, 0.0f}, {80, 64, 3, 3, 0.5f, 0.5f}, {0, 16, 1, 1, 0, 0}, {5000, 2048, 5, 5, 1, 1}, {-4, 16, -2, 1, 0, 0},
    };
    for (const Case& test : cases)
    {
        m_Settings->m_DefaultReflectionResolution = test.resolution;
        m_Settings->m_ReflectionBounces = test.bounces;
        m_Settings->m_FogDensity = test.density;
        m_Settings->CheckConsistency();
        EXPECT_EQ(test.expectedResolution, m_Settings->m_DefaultReflectionResolution) << test.resolution;
        EXPECT_EQ(test.expectedBounces, m_Settings->m_ReflectionBounces) << test.bounces;
        EXPECT_EQ(test.expectedDensity, m_Settings->m_FogDensity) << test.density;
    }
    // An end that lies before the start is moved to just past it: start 10 and end 5 give 10 +
    // 0.01, which keeps end - start above zero for the linear fog division.
    m_Settings->m_LinearFogStart = 10.0f;
    m_Settings->m_LinearFogEnd = 5.0f;
    m_Settings->m_HaloStrength = 3.0f;
    m_Settings->CheckConsistency();
    EXPECT_FLOAT_EQ(10.01f, m_Settings->m_LinearFogEnd);
    EXPECT_EQ(1.0f, m_Settings->m_HaloStrength);
}

TEST_F(RenderSettingsTest, TheFinalAmbientProbeByMode)
{
    m_Settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    m_Settings->m_AmbientEquatorColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_Settings->m_AmbientGroundColor = ColorRGBAf(0.1f, 0.0f, 0.0f, 1.0f);
    // Numbers the stored coefficients 1 to 27, so that a mode which wrongly used them would show:
    // sh[1] would be 2 where flat expects 0.
    for (int i = 0; i < 27; ++i)
        m_Settings->m_AmbientProbe.sh[i] = float(i + 1);

    // Flat, and skybox without a material: the linear sky colour as the constant terms.
    for (int32_t mode : {int32_t(kAmbientFlat), int32_t(kAmbientSkybox)})
    {
        m_Settings->m_AmbientMode = mode;
        m_Settings->UpdateFinalAmbientProbe();
        // Nine coefficients per channel: red starts at 0, green at 9 and blue at 18. The values
        // are linear although the fixture leaves the colour space at gamma, where
        // GetLightModelAmbient returns unconverted colours.
        const SphericalHarmonicsL2& probe = m_Settings->GetFinalAmbientProbe();
        EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), probe.sh[0]) << "mode " << mode;
        EXPECT_FLOAT_EQ(GammaToLinearSpace(0.25f), probe.sh[9]) << "mode " << mode;
        EXPECT_FLOAT_EQ(1.0f, probe.sh[18]) << "mode " << mode;
        EXPECT_EQ(0.0f, probe.sh[1]) << "mode " << mode;
    }
    m_Settings->m_AmbientMode = kAmbientCustom;
    m_Settings->UpdateFinalAmbientProbe();
    EXPECT_EQ(27.0f, m_Settings->GetFinalAmbientProbe().sh[26]) << "custom: the probe as stored";

    // Mode 2 is no mode of its own: it builds the trilight gradient.
    m_Settings->m_AmbientMode = kAmbientTrilight;
    m_Settings->UpdateFinalAmbientProbe();
    // A copy, not a reference: the getter returns the member that the next update overwrites, and
    // a reference would make the loop below compare the probe with itself.
    const SphericalHarmonicsL2 trilight = m_Settings->GetFinalAmbientProbe();
    EXPECT_GT(trilight.sh[0], 0.0f);
    EXPECT_NE(trilight.sh[1], 0.0f) << "the gradient has a vertical term";
    m_Settings->m_AmbientMode = 2;
    m_Settings->UpdateFinalAmbientProbe();
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(trilight.sh[i], m_Settings->GetFinalAmbientProbe().sh[i]) << "coefficient " << i;
}

// Each component of the default sky is halved, alpha included: 0.212 gives 0.106 and 1 gives 0.5.
// The subtractive shadow colour reaches the device at full strength.
TEST_F(RenderSettingsTest, TheLightModelAmbientOfTheDefaultSkyInGammaSpace)
{
    const ColorRGBAf ambient = m_Settings->GetLightModelAmbient();
    EXPECT_FLOAT_EQ(0.106f, ambient.r);
    EXPECT_FLOAT_EQ(0.1135f, ambient.g);
    EXPECT_FLOAT_EQ(0.1295f, ambient.b);
    EXPECT_FLOAT_EQ(0.5f, ambient.a);
    m_Settings->SetupAmbient(m_Device);
    ExpectVector(Vector4f(0.106f, 0.1135f, 0.1295f, 0.5f), Builtin("glstate_lightmodel_ambient"), "light model ambient");
    ExpectVector(Vector4f(0.42f, 0.478f, 0.627f, 1), Builtin("nuvro_ShadowColor"), "shadow colour");
}

// The size adds up as 4 bytes for the aligned fog flag, 6 colours of 16, 13 single numbers of 4, 6
// object references of 12 and 27 probe floats, which is 332, plus one unpadded byte for the
// radiance flag at index 332.
TEST_F(RenderSettingsTest, TheStoredFormIs333BytesAndReadsBack)
{
    m_Settings->m_Fog = true;
    m_Settings->m_FogMode = kFogLinear;
    m_Settings->m_AmbientProbe.sh[26] = 4.0f;
    m_Settings->m_UseRadianceAmbientProbe = true;
    m_Settings->m_Sun = PPtr<Object>(0);
    StreamWriteTransfer writer;
    m_Settings->WriteToStream(writer);
    // An ASSERT, because the checks below index up to byte 332.
    ASSERT_EQ(333u, writer.GetData().size());
    EXPECT_EQ(1, writer.GetData()[0]) << "fog first";
    EXPECT_EQ(1, writer.GetData()[332]) << "the radiance flag last";

    m_Other = NewObject<RenderSettings>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    m_Other->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_TRUE(m_Other->m_Fog);
    EXPECT_EQ(kFogLinear, m_Other->m_FogMode);
    EXPECT_EQ(4.0f, m_Other->m_AmbientProbe.sh[26]);
    EXPECT_TRUE(m_Other->m_UseRadianceAmbientProbe);
    EXPECT_EQ(m_Settings->m_SubtractiveShadowColor, m_Other->m_SubtractiveShadowColor);
}

// Builds by hand a type tree whose only field is m_AmbientLight at version 1, so the read has to
// go through the conversions for old data. Fields that the tree lacks keep what the object held
// before the read.
TEST_F(RenderSettingsTest, AFirstVersionAmbientLightBecomesThreeEqualColoursTimesTheIntensityHeld)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "RenderSettings", nullptr, 0);
        build.SetVersion(1);
        build.BeginField("m_AmbientLight", "ColorRGBA", nullptr, 0);
        for (const char* channel : {"r", "g", "b", "a"})
            build.TransferBasic(channel, "float", nullptr, 4, 0);
        build.EndField();
        build.EndField();
    }
    StreamWriteTransfer writer;
    // Four floats in the order of the tree's r, g, b and a; the tree is the only description the
    // reader has of these bytes.
    for (float value : {0.2f, 0.2f, 0.2f, 1.0f})
        writer.Write<float>(value);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    // Both values are set before the read because the conversion acts on them: the held intensity
    // scales the colour, 0.2 x 1.5 = 0.3 with alpha going to 1.5 as well, and the radiance flag
    // must be turned off.
    m_Settings->m_AmbientIntensity = 1.5f;
    m_Settings->m_UseRadianceAmbientProbe = true;
    ASSERT_TRUE(ReadObjectChecked(*m_Settings, tree, bytes));
    const ColorRGBAf expected(0.2f * 1.5f, 0.2f * 1.5f, 0.2f * 1.5f, 1.5f);
    for (const ColorRGBAf* color : {&m_Settings->m_AmbientSkyColor, &m_Settings->m_AmbientEquatorColor, &m_Settings->m_AmbientGroundColor})
    {
        EXPECT_FLOAT_EQ(expected.r, color->r);
        EXPECT_FLOAT_EQ(expected.a, color->a);
    }
    EXPECT_EQ(kAmbientFlat, m_Settings->m_AmbientMode);
    // The reflection intensity is converted too, from the 1.0 that the reset left in the object.
    EXPECT_FLOAT_EQ(LinearToGammaSpace(1.0f), m_Settings->m_ReflectionIntensity);
    EXPECT_FALSE(m_Settings->m_UseRadianceAmbientProbe);
}

TEST_F(RenderSettingsTest, OnlyTheActiveManagerAppliesAndItRepairsAMissingSpotCookie)
{
    const int32_t soft = GetBuiltinResourceRegistry().GetResourceInstanceID(Texture2D::GetTypeStatic(), "Soft.psd");
    // An ID of 0 is the null reference, so a failed lookup would let the cookie checks below pass
    // for a null cookie.
    ASSERT_NE(0, soft);
    EXPECT_EQ(soft, m_Settings->m_SpotCookie.GetInstanceID()) << "the reset's cookie";

    m_Other = NewObject<RenderSettings>();
    m_Other->ResetToDefaults();
    // An ID that belongs to no object, so the reference is set but resolves to nothing. The
    // inactive manager must leave it alone; the active one replaces it with the built-in cookie.
    m_Other->m_SpotCookie = PPtr<Object>(123456);
    m_Other->ApplyRenderSettings();
    EXPECT_EQ(123456, m_Other->m_SpotCookie.GetInstanceID()) << "not the active scene's: nothing applied";

    m_Settings->m_SpotCookie = PPtr<Object>(123456);
    m_Settings->m_Fog = true;
    m_Settings->ApplyRenderSettings();
    EXPECT_EQ(soft, m_Settings->m_SpotCookie.GetInstanceID());
    // The reset leaves the fog mode at exponential squared, hence this keyword.
    EXPECT_TRUE(KeywordOn("FOG_EXP2"));
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), m_Settings->m_IndirectSpecularColor) << "no skybox material";
    // Compares addresses: the render loops get the manager's own probe, so a later
    // UpdateFinalAmbientProbe reaches them without another apply.
    EXPECT_EQ(&m_Settings->GetFinalAmbientProbe(), GetSceneLightingFunctions().getAmbientProbe()) << "the render loops read the active manager";
}

TEST_F(RenderSettingsTest, TheHaloFalloffIsTheSettingsTextureAndTheLightShadersGetNeutralValues)
{
    const ShaderPropertySheet& sheet = GetDefaultPassContext().properties;
    // Searches the sheet afresh on each call, since an apply may add the property. A missing
    // property reads as 0, the same as no texture.
    auto haloTextureID = [&] {
        const int index = sheet.FindPropertyIndex(GetPropertyNameID("_HaloFalloff"), kShaderPropTexture);
        return index >= 0 ? sheet.GetTextureValue(index)->textureID : ShaderTextureID(0);
    };
    m_Settings->ApplyRenderSettings();
    EXPECT_EQ(ShaderTextureID(0), haloTextureID()) << "no texture of its own and no built-in halo";
    EXPECT_TRUE(sheet.HasProperty(GetPropertyNameID("_LightPos")));

    Texture2D* halo = NewObject<Texture2D>();
    m_Settings->m_HaloTexture = PPtr<Object>(halo->GetInstanceID());
    m_Settings->ApplyRenderSettings();
    EXPECT_EQ(ShaderTextureID(halo->GetTextureID().m_ID), haloTextureID());
    // Drops the reference before the texture is destroyed, as the settings live on until TearDown.
    m_Settings->m_HaloTexture = PPtr<Object>();
    Object::DestroyPersistentAware(halo);
}

// Density 0.5 at distance 2 gives (0.5 x 2)^2 = 1, so the amount is 1 - exp(-1), about 0.632; at
// distance 0 it is exactly 0. No engine state is involved, so the fixture is not used.
TEST(RenderSettingsFog, ExpSquaredFogAmount)
{
    EXPECT_EQ(0.0f, ComputeExpSquaredFogAmount(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(1.0f - std::exp(-1.0f), ComputeExpSquaredFogAmount(0.5f, 2.0f));
}

TEST_F(RenderSettingsTest, TheActiveManagerHandsItsDefaultReflectionToTheReflectionProbes)
{
    m_Settings->ApplyRenderSettings();  // no probe system installed: nothing to tell
    // Stands in as the installed probe system for the rest of this test and records what it is
    // handed.
    TestReflectionProbes probes;
    // Neither ID belongs to a loaded object; the probe system is handed the ID itself, so the
    // numbers are enough to tell which reference was chosen.
    m_Settings->m_GeneratedSkyboxReflection = PPtr<Object>(4242);
    m_Settings->m_CustomReflection = PPtr<Object>(777);
    m_Settings->m_ReflectionIntensity = 0.75f;
    struct Case
    {
        int32_t mode;
        uint32_t texture;
    };
    const Case cases[] = {{0, 4242}, {1, 777}};
    for (const Case& c : cases)
    {
        m_Settings->m_DefaultReflectionMode = c.mode;
        m_Settings->ApplyRenderSettings();
        EXPECT_EQ(probes.defaultTexture, c.texture) << c.mode;
        EXPECT_EQ(probes.defaultIntensity, 0.75f) << c.mode;
    }

    // A scene's settings that are not the active ones tell the probes nothing.
    m_Other = NewObject<RenderSettings>();
    m_Other->ResetToDefaults();
    m_Other->m_CustomReflection = PPtr<Object>(31);
    m_Other->m_DefaultReflectionMode = 1;
    // Called directly rather than through ApplyRenderSettings, to show that this method checks the
    // slot itself. The last case above left 777, which 31 must not replace.
    m_Other->ApplyDefaultReflection();
    EXPECT_EQ(probes.defaultTexture, 777u);
}
