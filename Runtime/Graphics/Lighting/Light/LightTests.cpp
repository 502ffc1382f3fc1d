// The light component: defaults, copy-on-write of its record, validation limits, the
// setters' clamps and messages, and the conversions of older stored versions.

#include "Runtime/Graphics/Lighting/Light/Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/LightSetup.h"
#include "Runtime/GI/TestRealtimeGIRuntime.h"
#include "Runtime/Graphics/Lighting/Light/LightListManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kLightNaN = std::numeric_limits<float>::quiet_NaN();
constexpr const char* kSquareCookieError = "Spotlight cookies must be square (width and height must be equal)";
constexpr const char* kStrengthWarning = "was clamped to 0..1 range.";

class LightTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightClass();
    }
    // The type is set before the light joins its game object and before activation, so neither
    // step sees a light of the default type. Passing false for active leaves the activation call
    // out.
    Light* MakeLight(int32_t type = kLightPoint, bool active = true)
    {
        GameObject* gameObject = MakeGameObject("light");
        Light* light = NewObject<Light>();
        light->ResetToDefaults();
        light->SetType(type);
        gameObject->AppendComponent(light);
        if (active)
            gameObject->SetActive(true);
        return light;
    }
};

TEST_F(LightTest, ResetGivesTheDefaultDerivedValues)
{
    Light* light = MakeLight();
    const SharedLightData& data = light->GetSharedData();
    // 3.7320508 is the cotangent of 15 degrees and 1.0352762 is one over its cosine, so both
    // belong to a spot angle of 30 degrees, halved.
    EXPECT_FLOAT_EQ(3.7320508f, data.cotanHalfSpotAngle);
    EXPECT_FLOAT_EQ(1.0352762f, data.invCosHalfSpotAngle);
    EXPECT_FLOAT_EQ(0.5f * std::sqrt(199.0f), data.areaRange);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), data.finalColor);
    EXPECT_EQ(4, data.lightmapping);
    EXPECT_EQ(2, data.bakingOutput.mixedLightingMode);
    EXPECT_EQ(-1, data.bakingOutput.probeOcclusionLightIndex);
}

TEST_F(LightTest, AreaRangeIsZeroRatherThanNaNBelowTheCutOffIntensity)
{
    Light* light = MakeLight(kLightRectangle);
    // The default area range above is half a square root, and a dim enough light would make such a
    // root's argument negative. The comparison with 0 would catch that, since NaN equals nothing.
    light->SetIntensity(0.001f);
    EXPECT_EQ(0.0f, light->GetSharedData().areaRange);
}

TEST_F(LightTest, WritingWhileAReaderHoldsTheRecordGivesTheLightAPrivateCopy)
{
    Light* light = MakeLight();
    // The pointer is taken before the write, and the extra reference raises the count to 2. That
    // makes SetColor copy the record first: the light moves to a new record with count 1, and the
    // old one falls back to 1, the test's own reference.
    SharedLightData* held = &light->GetSharedData();
    held->AddRef();
    light->SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_NE(held, &light->GetSharedData());
    EXPECT_EQ(1, light->GetSharedData().refCount.load());
    EXPECT_EQ(1, held->refCount.load());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), held->settings.color) << "the reader keeps the old colour";
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), light->GetSettings().color);
    // Gives back the last reference to the old record, so held must not be used after this.
    held->Release();
}

TEST_F(LightTest, TheGIRecordCountsItsFalloffTableThroughCopiesResetsAndReads)
{
    EXPECT_EQ(nullptr, MakeLight()->GetSharedData().giLight.GetFalloffTable()) << "no GI runtime, no table";
    TestRealtimeGIRuntime runtime;
    SetRealtimeGIRuntime(&runtime);
    LightFalloffTable* first = runtime.GetLightFalloffTable();
    first->AddRef();  // the test's own reference, to watch the table after the runtime drops it
    Light* light = MakeLight();
    EXPECT_EQ(first, light->GetSharedData().giLight.GetFalloffTable()) << "a reset takes the runtime's table";
    // The three references are the runtime's, the test's own and the one in the light's record.
    // The light made before the runtime was installed holds none.
    EXPECT_EQ(3, first->GetRefCount());

    SharedLightData* held = &light->GetSharedData();
    held->AddRef();
    // The colour has nothing to do with the table; any write while the record is held forces the
    // copy whose reference is counted next.
    light->SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(first, light->GetSharedData().giLight.GetFalloffTable());
    EXPECT_EQ(4, first->GetRefCount()) << "the private copy holds its own reference";
    held->Release();
    EXPECT_EQ(3, first->GetRefCount()) << "the old record gave its reference back";

    // The rebuild drops the runtime's reference to the first table, leaving the test's and the
    // light's. The light keeps the old table until something makes it fetch the current one.
    runtime.Rebuild();
    EXPECT_EQ(2, first->GetRefCount());
    StreamWriteTransfer writer;
    light->WriteToStream(writer);
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    light->ReadFromStream(reader);
    EXPECT_EQ(runtime.GetLightFalloffTable(), light->GetSharedData().giLight.GetFalloffTable()) << "a read takes the current table";
    // The read swapped the light's table, so only the test's reference is left and the release
    // below is the last one.
    EXPECT_EQ(1, first->GetRefCount());
    first->Release();

    // One reference is the runtime's and one the light's, taken during the read.
    EXPECT_EQ(2, runtime.GetLightFalloffTable()->GetRefCount());
    // The runtime is a local of this test, so the global pointer to it has to be cleared before it
    // goes out of scope.
    SetRealtimeGIRuntime(nullptr);  // the light keeps its table alive until it goes
}

TEST_F(LightTest, ValidationKeepsTheSettingsInRange)
{
    Light* light = MakeLight();
    // Each row gives five inputs and the three values that may change. Spot angles end within 1 to
    // 179, a lightmapping of 3 becomes 4, and rectangle and disc lights end at 2. A near plane of
    // 0.01 rises to 0.05 at range 5, one percent of the range, but only to 0.1 at range 50; one of
    // 20 drops to 10.
    const struct
    {
        int32_t type;
        float spotAngle;
        int32_t lightmapping;
        float range;
        float nearPlane;
        float expectedSpotAngle;
        int32_t expectedLightmapping;
        float expectedNearPlane;
    } cases[] = {
        {kLightSpot, 0.0f, 4, 10.0f, 0.2f, 1.0f, 4, 0.2f},
        {kLightSpot, 200.0f, 3, 10.0f, 0.2f, 179.0f, 4, 0.2f},
        {kLightRectangle, 30.0f, 4, 10.0f, 0.2f, 30.0f, 2, 0.2f},
        {kLightDisc, 30.0f, 1, 10.0f, 0.2f, 30.0f, 2, 0.2f},
        {kLightPoint, 30.0f, 1, 5.0f, 0.01f, 30.0f, 1, 0.05f},
        {kLightPoint, 30.0f, 2, 50.0f, 0.01f, 30.0f, 2, 0.1f},
        {kLightPoint, 30.0f, 4, 50.0f, 20.0f, 30.0f, 4, 10.0f},
    };
    for (const auto& c : cases)
    {
        // Writing the record directly goes round the setters and their clamps, so the out-of-range
        // values reach CheckConsistency. The light is shared by the rows, which is why every row
        // sets all five inputs.
        SharedLightData& data = light->EditSharedData();
        data.type = c.type;
        data.settings.spotAngle = c.spotAngle;
        data.lightmapping = c.lightmapping;
        data.settings.range = c.range;
        data.shadowNearPlane = c.nearPlane;
        light->CheckConsistency();
        // Results are read through the getters and not through data, since an edit of the light
        // may replace its record.
        EXPECT_EQ(c.expectedSpotAngle, light->GetSettings().spotAngle) << c.spotAngle;
        EXPECT_EQ(c.expectedLightmapping, light->GetSharedData().lightmapping) << c.type << " " << c.lightmapping;
        EXPECT_FLOAT_EQ(c.expectedNearPlane, light->GetSharedData().shadowNearPlane) << c.range << " " << c.nearPlane;
    }
}

TEST_F(LightTest, CookiesThatDoNotFitTheLightTypeAreDropped)
{
    TestTexture* wide = MakeTexture(256, 128);
    TestTexture* square = MakeTexture(128, 128);
    TestTexture* cube = MakeTexture(64, 64);
    cube->dimension = kTexDimCUBE;
    // A spot light needs a square cookie, a point light a cube map, and a directional light takes
    // a 2D texture of either shape but no cube. Only the non-square spot cookie logs an error; the
    // other misfits are dropped silently.
    const struct
    {
        int32_t type;
        TestTexture* cookie;
        bool kept;
        bool error;
    } cases[] = {
        {kLightSpot, wide, false, true},   {kLightSpot, square, true, false},       {kLightPoint, square, false, false},
        {kLightPoint, cube, true, false},  {kLightDirectional, cube, false, false}, {kLightDirectional, wide, true, false},
    };
    for (const auto& c : cases)
    {
        // A new light for each row means a kept cookie can't be left over from the row before. The
        // log capture starts after the light is made, so it counts what SetCookie logs.
        Light* light = MakeLight(c.type);
        LogCapture log;
        light->SetCookie(c.cookie->GetInstanceID());
        EXPECT_EQ(c.kept ? c.cookie->GetInstanceID() : 0, light->GetSharedData().cookieID) << c.type;
        EXPECT_EQ(c.kept, light->GetSharedData().hasCookie != 0) << c.type;
        EXPECT_EQ(c.error ? 1 : 0, log.Count(kSquareCookieError)) << c.type;
    }
}

TEST_F(LightTest, SettersClampAndWarnAsScriptsExpect)
{
    Light* light = MakeLight();
    {
        // Each strength gets its own capture in its own block, so a warning from one call can't be
        // counted for the next.
        LogCapture log;
        light->SetShadowStrength(1.5f);
        EXPECT_EQ(1.0f, light->GetSettings().shadowStrength);
        EXPECT_EQ(1, log.Count(kStrengthWarning));
    }
    {
        LogCapture log;
        light->SetShadowStrength(0.5f);
        EXPECT_EQ(0.5f, light->GetSettings().shadowStrength);
        EXPECT_EQ(0, log.Count(kStrengthWarning));
    }
    {
        LogCapture log;
        // NaN compares false with everything, so a careless clamp could let it through. Here it
        // must end at the upper limit, 1, and warn like any other value out of range.
        light->SetShadowStrength(kLightNaN);
        EXPECT_EQ(1.0f, light->GetSettings().shadowStrength);
        EXPECT_EQ(1, log.Count(kStrengthWarning));
    }
    // Range, intensity and spot angle are clamped too. The range is checked in both places it is
    // kept, the settings and the record's own copy, because a setter that updated just one would
    // leave culling with the old value.
    light->SetRange(-3.0f);
    EXPECT_EQ(0.0f, light->GetSettings().range);
    EXPECT_EQ(0.0f, light->GetSharedData().range) << "culling reads the render-facing copy";
    light->SetIntensity(-1.0f);
    EXPECT_EQ(0.0f, light->GetSettings().intensity);
    light->SetSpotAngle(0.0f);
    EXPECT_EQ(1.0f, light->GetSettings().spotAngle);
    light->SetSpotAngle(200.0f);
    // Read from the record's copy this time, so the clamped angle is shown to reach it as well.
    EXPECT_EQ(179.0f, light->GetSharedData().spotAngle);
    light->SetShadowBias(-4.0f);
    EXPECT_EQ(-4.0f, light->GetSettings().shadowBias) << "the bias setter does not clamp";
}

TEST_F(LightTest, TheSharedLightSettersWorkOnTheRealLight)
{
    Light* light = MakeLight(kLightSpot);
    // The free functions know the light only as a LightAccess, so this checks that their changes
    // arrive in the real record, derived values and clamps included.
    LightAccess& access = *light;
    SetLightSpotAngle(access, 60.0f);
    EXPECT_EQ(60.0f, light->GetSharedData().spotAngle);
    // Half of 60 degrees is 30, whose cotangent is the square root of 3. A stale cone would still
    // hold the 3.7320508 of the default angle.
    EXPECT_FLOAT_EQ(std::sqrt(3.0f), light->GetSharedData().cotanHalfSpotAngle) << "the cone follows the angle";
    SetLightRange(access, -2.0f);
    EXPECT_EQ(0.0f, light->GetSharedData().range);
    SetLightCookieSize(access, -1.0f);
    EXPECT_EQ(0.0f, light->GetSharedData().cookieSize);
}

TEST_F(LightTest, FinalColorFollowsTheLinearIntensityFlag)
{
    Light* light = MakeLight();
    light->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    light->SetIntensity(2.0f);
    // Without the flag, intensity multiplies the gamma colour and the product is then converted:
    // red is 0.5 x 2 = 1 and green 0.25 x 2 = 0.5 before conversion. Alpha comes out as 1 x 2,
    // unconverted.
    const ColorRGBAf gamma = light->UpdateFinalColor(false);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(1.0f), gamma.r);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), gamma.g);
    EXPECT_FLOAT_EQ(2.0f, gamma.a);
    // With the flag, the colour is converted first and the intensity multiplies the linear result.
    // The curve isn't a straight line, so the two orders give different colours.
    const ColorRGBAf linear = light->UpdateFinalColor(true);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f) * 2.0f, linear.r);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.25f) * 2.0f, linear.g);
    EXPECT_FLOAT_EQ(light->GetSharedData().GetFinalColor().x, linear.r) << "culling's colour x intensity is the final colour";

    // These two fields are written straight into the record, so the final colour has to be
    // recomputed to show them. The tint multiplies the colour after its conversion to linear
    // space.
    light->EditSharedData().useColorTemperature = 1;
    light->EditSharedData().colorTemperature = 3000.0f;
    const ColorRGBAf tint = ColorTemperatureToRGB(3000.0f);
    const ColorRGBAf tinted = light->UpdateFinalColor(true);
    EXPECT_FLOAT_EQ(tint.r * GammaToLinearSpace(0.5f) * 2.0f, tinted.r);
    EXPECT_FLOAT_EQ(tint.b * GammaToLinearSpace(1.0f) * 2.0f, tinted.b);
}

// What the render loops hand the shaders follows the light's colour, intensity, range and
// transform: a light set up or moved draws with its own values, not with zeros.
TEST_F(LightTest, TheShaderValuesFollowTheLightsSettingsAndTransform)
{
    const struct
    {
        int32_t type;
        Vector3f position;
        Vector4f expectedPosition;
    } cases[] = {
        // A directional light hands over its forward axis, a point light its position.
        {kLightDirectional, Vector3f(3, 4, 5), Vector4f(0, 0, 1, 0)},
        {kLightPoint, Vector3f(3, 4, 5), Vector4f(3, 4, 5, 1)},
    };
    for (const auto& c : cases)
    {
        Light* light = MakeLight(c.type);
        light->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        light->SetIntensity(2.0f);
        light->SetRange(6.0f);
        const LightShaderData& set = light->GetSharedData().shaderData;
        // The expected colour goes through the same conversion for the active colour space, so the
        // check doesn't depend on which space the test runs in.
        const Vector4f expectedColor = LinearToShaderColor(light->GetSharedData().GetFinalColor(), GetActiveColorSpace());
        // Guards the equalities below, which would also hold if both sides were zero.
        EXPECT_GT(set.color.x, 0.0f) << c.type;
        EXPECT_FLOAT_EQ(set.color.x, expectedColor.x) << c.type;
        EXPECT_FLOAT_EQ(set.color.y, expectedColor.y) << c.type;
        EXPECT_FLOAT_EQ(set.rangeAttenuation.x, 6.0f) << c.type;

        light->GetGameObject()->QueryComponent<Transform>()->SetPosition(c.position);
        // The test reports the move itself; this call is what must refresh the position in the
        // shader values.
        light->TransformChanged();
        // Fetched again because the update may have put a new record in place. The fourth
        // component tells the cases apart: 0 for a direction, 1 for a point.
        const LightShaderData& moved = light->GetSharedData().shaderData;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ((&moved.position.x)[i], (&c.expectedPosition.x)[i]) << c.type << " component " << i;
    }
}

TEST_F(LightTest, StreamRoundTripKeepsEverySetting)
{
    Light* light = MakeLight(kLightSpot);
    // The values differ from one another where their types allow it, so a field read from
    // another's place would show up. They go straight into the record, with no setter in between
    // to alter them.
    SharedLightData& data = light->EditSharedData();
    data.settings.color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    data.settings.range = 7.0f;
    data.settings.cookieSize = 3.0f;
    data.shadowType = 2;
    data.cullingMask = 0x55u;
    data.areaSize[1] = 4.0f;
    data.bakingOutput.isBaked = 1;
    data.colorTemperature = 4000.0f;
    data.useColorTemperature = 1;
    StreamWriteTransfer writer;
    light->WriteToStream(writer);

    // The stream names the first light's game object, so it is read into a light of no
    // game object's: one on another game object would point at the first one's.
    Light* copy = NewObject<Light>();
    copy->ResetToDefaults();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    const SharedLightData& read = copy->GetSharedData();
    EXPECT_EQ(kLightSpot, read.type);
    EXPECT_EQ(data.settings.color, read.settings.color);
    EXPECT_EQ(7.0f, read.settings.range);
    EXPECT_EQ(3.0f, read.settings.cookieSize);
    EXPECT_EQ(2, read.shadowType);
    EXPECT_EQ(0x55u, read.cullingMask);
    EXPECT_EQ(4.0f, read.areaSize[1]);
    EXPECT_EQ(1, read.bakingOutput.isBaked);
    EXPECT_EQ(4000.0f, read.colorTemperature);
    EXPECT_EQ(1, read.useColorTemperature);
    EXPECT_EQ(light->GetGameObject(), copy->GetGameObject());
    // The read left the copy pointing at the first light's game object, to which it was never
    // appended. That link is cut before the copy is destroyed.
    copy->SetGameObjectInternal(nullptr);
    Object::DestroyPersistentAware(copy);
}

TEST_F(LightTest, OlderStoredVersionsAreConverted)
{
    // A version 2 light has no cookie size and doubles its intensity; it predates the
    // baking output and the colour temperature.
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Light", nullptr, 0);
        build.SetVersion(2);
        build.TransferBasic("m_Intensity", "float", nullptr, 4, 0);
        build.TransferBasic("m_SpotAngle", "float", nullptr, 4, 0);
        // The bool takes one byte, so the tree and the writer must both align after it. The two
        // floats and the bool end at byte 9, the last float starts at 12, and the data is 16 bytes
        // long.
        build.TransferBasic("m_ActuallyLightmapped", "bool", nullptr, 1, 0);
        build.Align();
        build.TransferBasic("m_ColorTemperature", "float", nullptr, 4, 0);
        build.EndField();
    }
    StreamWriteTransfer writer;
    writer.Write<float>(0.25f);
    writer.Write<float>(40.0f);
    writer.Write<uint8_t>(1);
    writer.Align();
    writer.Write<float>(2000.0f);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    Light* light = MakeLight();
    // Switched on before the read, so the 0 expected at the end can only come from the conversion
    // and not from a default left alone.
    light->EditSharedData().useColorTemperature = 1;
    ASSERT_TRUE(ReadObjectChecked(*light, tree, bytes));
    const SharedLightData& data = light->GetSharedData();
    // The expected 80 is twice the stored spot angle of 40.
    EXPECT_EQ(80.0f, data.settings.cookieSize);
    EXPECT_EQ(0.5f, data.settings.intensity) << "doubled in gamma space";
    // The single stored m_ActuallyLightmapped flag has to fill both baking fields: bake type 2 and
    // isBaked 1.
    EXPECT_EQ(2, data.bakingOutput.lightmapBakeType);
    EXPECT_EQ(1, data.bakingOutput.isBaked);
    EXPECT_EQ(-1, data.bakingOutput.occlusionMaskChannel);
    // The stored 2000 is discarded: at this version the temperature is replaced, not read.
    EXPECT_EQ(6570.0f, data.colorTemperature);
    EXPECT_EQ(0, data.useColorTemperature);
}
TEST_F(LightTest, AColourStoredUnderItsOtherNameStillReads)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Light", nullptr, 0);
        build.SetVersion(8);
        // The tree holds the colour under this name alone, at version 8, so the reader has to
        // accept the name itself. Four different channel values would reveal a swapped channel.
        build.BeginField("m_ColorFilter", "ColorRGBA", nullptr, 0);
        for (const char* channel : {"r", "g", "b", "a"})
            build.TransferBasic(channel, "float", nullptr, 4, 0);
        build.EndField();
        build.EndField();
    }
    StreamWriteTransfer writer;
    for (float value : {0.25f, 0.5f, 0.75f, 1.0f})
        writer.Write<float>(value);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    Light* light = MakeLight();
    ASSERT_TRUE(ReadObjectChecked(*light, tree, bytes));
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), light->GetSettings().color);
}
} // namespace
