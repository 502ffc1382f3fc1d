/*
 * Runs the light set-up functions against a recording device and reads back the built-in vectors,
 * matrices, keywords and scissor they leave. The fixture installs its device as the global one,
 * since the functions under test fetch it through GetGfxDevice, and removes it after each test.
 * MakeLight supplies lights whose shader data is already computed, so a test that then changes a
 * field must call PrecalcLightShaderData again if it checks values derived from it. Pure functions
 * such as the attenuation curve are checked by value.
 */
#include "Runtime/Camera/LightSetup.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/ForwardLightBlock.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
class LightSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitBuiltinShaderParamNames();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The device is a member of the fixture and dies with it, so the global pointer has to be
        // cleared here.
        SetGfxDevice(nullptr);
        CleanupBuiltinShaderParamNames();
    }
    // Indexes the vectors directly, so the slot must not be negative.
    Vector4f Builtin(int slot) const
    {
        const float* v = device.GetBuiltinParams().vectors[slot];
        return Vector4f(v[0], v[1], v[2], v[3]);
    }
    // The caller owns the returned light and ends its use with Release. The inverse matrix has to
    // follow the translation, and the shader data comes last because it reads the finished light;
    // colour space 1 leaves the colour linear.
    static SharedLightData* MakeLight(int type, Vector3f position = Vector3f(0, 0, 0))
    {
        SharedLightData* light = new SharedLightData();
        light->type = type;
        light->lightToWorld.SetTranslate(position);
        Matrix4x4f::InvertAffine(light->lightToWorld, light->worldToLight);
        PrecalcLightShaderData(*light, 1);
        return light;
    }

    RecordingGfxDevice device;
    ShaderPassContext passContext;
};

// A block of one vertex light, laid out as the loop's buffer holds it.
struct OneVertexLightBlock
{
    ForwardLightBlock header;
    const ActiveLight* lights[1];
    float occlusion[1];
};

TEST_F(LightSetupTest, AttenuationCurveFadesOutBetween064And1)
{
    // At x = 0.64 the curve is still unfaded: 1 / (1 + 16) = 1/17. At 0.82, midway through the
    // fade, half of the plain value is left.
    const struct
    {
        float x;
        float expected;
    } cases[] = {{0.0f, 1.0f}, {0.64f, 1.0f / 17.0f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {0.82f, 0.5f / (1.0f + 25.0f * 0.82f)}};
    for (const auto& c : cases)
        EXPECT_NEAR(ComputeLightAttenuation(c.x), c.expected, 1e-6f) << c.x;
    // The last two pairs both divide to 1, showing that only the ratio counts; the result is 1/26
    // as this variant has no fade.
    const float d[4] = {0, 1, 4, 9}, r[4] = {1, 1, 4, 9};
    float out[4];
    ComputeLightAttenuation4(d, r, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f / 26.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f / 26.0f);
    EXPECT_EQ(GetLightRenderModeBias(kLightRenderModeImportant), 1000.0f);
    EXPECT_EQ(GetLightRenderModeBias(kLightRenderModeNotImportant), -1000.0f);
    EXPECT_EQ(GetLightRenderModeBias(kLightRenderModeAuto), 0.0f);
}

TEST_F(LightSetupTest, GammaSpaceConvertsTheShaderColourPerChannel)
{
    const Vector4f gamma = LinearToShaderColor(Vector4f(0.002f, 0.5f, 1.0f, 0.25f), 0);
    // 0.002 is on the linear part of the sRGB curve, 12.92 * 0.002 = 0.02584, while 0.5 is on the
    // power part.
    EXPECT_NEAR(gamma.x, 0.02584f, 1e-5f);
    EXPECT_NEAR(gamma.y, 1.055f * std::pow(0.5f, 1.0f / 2.4f) - 0.055f, 1e-6f);
    EXPECT_EQ(gamma.z, 1.0f);
    EXPECT_EQ(gamma.w, 0.25f) << "alpha is copied";
    // Above 1 the conversion is a plain power of 1 / 2.2, and negative input is clamped to 0.
    EXPECT_NEAR(LinearToGammaSpace(4.0f), std::pow(4.0f, 1.0f / 2.2f), 1e-6f);
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    const Vector4f linear = LinearToShaderColor(Vector4f(0.002f, 0.5f, 1.0f, 1.0f), -1);
    EXPECT_EQ(linear.x, 0.002f) << "an unknown space counts as linear";
}

TEST_F(LightSetupTest, ShaderDataByLightTypeAndUnsupportedTypesKeepTheirVectors)
{
    SharedLightData* spot = MakeLight(kLightSpot, Vector3f(1, 2, 3));
    spot->range = 5.0f;
    spot->spotAngle = 40.0f;
    PrecalcLightShaderData(*spot, 1);
    EXPECT_EQ(spot->shaderData.position, Vector4f(1, 2, 3, 1));
    EXPECT_EQ(spot->shaderData.spotDirection, Vector4f(0, 0, 1, 0));
    // 25 / (5 * 5) = 1 for the range set above.
    EXPECT_FLOAT_EQ(spot->shaderData.rangeAttenuation.y, 1.0f);
    EXPECT_FLOAT_EQ(spot->shaderData.rangeAttenuation.z, 40.0f);

    SharedLightData* directional = MakeLight(kLightDirectional);
    EXPECT_EQ(directional->shaderData.position, Vector4f(0, 0, 1, 0)) << "the forward axis";
    EXPECT_EQ(directional->shaderData.rangeAttenuation.z, -1.0f);

    // Starts as a valid point light so that the shader data already holds a position; the type is
    // changed afterwards to see what the unsupported case leaves in place.
    SharedLightData* odd = MakeLight(kLightPoint, Vector3f(7, 8, 9));
    odd->type = 9;
    odd->intensity = 2.0f;
    {
        LogCapture capture;
        PrecalcLightShaderData(*odd, 1);
        EXPECT_TRUE(capture.Contains("Unsupported light type"));
    }
    EXPECT_EQ(odd->shaderData.position, Vector4f(7, 8, 9, 1)) << "position and direction stay";
    EXPECT_EQ(odd->shaderData.color, Vector4f(2, 2, 2, 1));
    // The type is stored as integer bits in a float, so it is copied out rather than converted.
    int32_t type;
    std::memcpy(&type, &odd->shaderData.rangeAttenuation.w, sizeof(type));
    EXPECT_EQ(type, 9);
    spot->Release();
    directional->Release();
    odd->Release();
}

TEST_F(LightSetupTest, ADirectionalLightWithoutCookieLeavesTheWorldToLightMatrix)
{
    const int slot = GetBuiltinVectorSlots().worldToLight;
    ASSERT_GE(slot, 0);
    SharedLightData* point = MakeLight(kLightPoint, Vector3f(0, 0, 4));
    // Needs no new PrecalcLightShaderData call, because the matrix is built from the light's range
    // directly.
    point->range = 2.0f;
    SetupForwardAddLight(*point, passContext, LightTexture(), LightTexture(), LightTexture(), 1.0f);
    // Taken as a copy, since the next set-up works on the same device block and is compared with
    // it byte for byte.
    const Matrix4x4f afterPoint = device.GetBuiltinParams().matrices[slot];
    EXPECT_FLOAT_EQ(afterPoint.Get(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(afterPoint.Get(2, 3), -2.0f) << "scale(1 / range) x world-to-light";
    EXPECT_TRUE(passContext.keywords.IsEnabled(kKeywordPoint));

    SharedLightData* directional = MakeLight(kLightDirectional);
    SetupForwardAddLight(*directional, passContext, LightTexture(), LightTexture(), LightTexture(), 1.0f);
    EXPECT_EQ(std::memcmp(&device.GetBuiltinParams().matrices[slot], &afterPoint, sizeof(Matrix4x4f)), 0);
    EXPECT_TRUE(passContext.keywords.IsEnabled(kKeywordDirectional));
    EXPECT_FALSE(passContext.keywords.IsEnabled(kKeywordPoint));
    EXPECT_EQ(Builtin(GetBuiltinVectorSlots().worldSpaceLightPos0), Vector4f(-0.0f, -0.0f, -1.0f, 0.0f));
    point->Release();
    directional->Release();
}

TEST_F(LightSetupTest, OneVertexLightAtPixelFadeAQuarterWeighsThreeQuarters)
{
    SharedLightData* light = MakeLight(kLightPoint, Vector3f(1, 2, 3));
    light->range = 5.0f;
    PrecalcLightShaderData(*light, 1);
    ActiveLight active;
    active.light = light;
    // Value-initialised, so there is no main light and no pixel light, and the occlusion of the
    // vertex light is entry 0.
    OneVertexLightBlock block{};
    block.header.pixelFade = 0.25f;
    block.header.vertexFade = 1.0f;
    block.header.mainLightOcclusion = 1.0f;
    block.header.vertexLightCount = 1;
    block.lights[0] = &active;
    block.occlusion[0] = 1.0f;
    SetupForwardBaseLights(block.header, passContext, LightTexture(), LightTexture());
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    // 1 - 0.25 = 0.75 scales the white light's colour; alpha stays 1 because only the three
    // channels are scaled.
    EXPECT_EQ(Builtin(slots.lightColors0), Vector4f(0.75f, 0.75f, 0.75f, 1.0f));
    EXPECT_EQ(Builtin(slots.lightColors0 + 1), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(Builtin(slots.lightPosX0), Vector4f(1, 0, 0, 0));
    // The first 1 is computed, 25 / (5 * 5), and the other three are the default for unused
    // lights.
    EXPECT_EQ(Builtin(slots.lightAtten0), Vector4f(1.0f, 1, 1, 1));
    EXPECT_TRUE(passContext.keywords.IsEnabled(kKeywordVertexLightOn));
    EXPECT_EQ(Builtin(slots.lightColor0), Vector4f(0, 0, 0, 0)) << "no main light";
    light->Release();
}

TEST_F(LightSetupTest, VertexLitKeywordsFollowTheLightKinds)
{
    SharedLightData* directional = MakeLight(kLightDirectional);
    SharedLightData* point = MakeLight(kLightPoint);
    SharedLightData* spot = MakeLight(kLightSpot);
    spot->spotAngle = 30.0f;
    // The angle is read from the shader data by the vertex-lit path, so it has to be stored again
    // before the copies below are made.
    PrecalcLightShaderData(*spot, 1);
    const struct
    {
        std::vector<const SharedLightData*> lights;
        bool spot, point;
    } cases[] = {
        {{directional, directional}, false, false},
        {{directional, point}, false, true},
        {{point, spot}, true, false},
        {{}, false, false},
    };
    for (const auto& c : cases)
    {
        LightShaderData data[8];
        for (size_t i = 0; i < c.lights.size(); ++i)
            data[i] = c.lights[i]->shaderData;
        // Sets a leftover keyword on purpose; each case then has to clear it, even the one with no
        // lights.
        passContext.keywords.Enable(kKeywordDirectional);
        SetupVertexLitLights(int(c.lights.size()), data, passContext);
        EXPECT_EQ(passContext.keywords.IsEnabled(kKeywordSpot), c.spot) << c.lights.size();
        EXPECT_EQ(passContext.keywords.IsEnabled(kKeywordPoint), c.point) << c.lights.size();
        EXPECT_FALSE(passContext.keywords.IsEnabled(kKeywordDirectional));
        EXPECT_EQ(Builtin(GetBuiltinVectorSlots().vertexLightParams).x, float(c.lights.size()));
    }
    // No case has more than two lights, so the eighth slot must hold the default direction.
    EXPECT_EQ(Builtin(GetBuiltinVectorSlots().lightPosition0 + 7), Vector4f(0, 0, 1, 0)) << "unused slots";
    directional->Release();
    point->Release();
    spot->Release();
}

TEST_F(LightSetupTest, LightScissorFollowsTheScreenRectangleInTheViewport)
{
    const Rectf rects[2] = {Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(0, 0, 0, 0)};
    // 0.25 * 100 = 25 and 0.5 * 200 = 100 give the corner, and the size is 50 by 50. Adding the
    // origin (10, 20) moves the corner to (35, 120) and keeps the size.
    EXPECT_EQ(ComputeLightPixelRect(rects[0], RectInt{10, 20, 100, 200}, false), (RectInt{25, 100, 50, 50}));
    EXPECT_EQ(ComputeLightPixelRect(rects[0], RectInt{10, 20, 100, 200}, true), (RectInt{35, 120, 50, 50}));
    // With stereo off the first rectangle is used; the second is empty and must not affect the
    // result.
    SetLightScissorRect(rects, false, RectInt{0, 0, 100, 200}, false, 100, 200, device);
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(device.GetScissorRect(), (RectInt{25, 100, 50, 50}));
    SetLightScissorEnabled(false, RectInt(), device);
    EXPECT_FALSE(device.IsScissorEnabled());
}
} // namespace

// Uses no fixture, because the table is computed without a device.
TEST(LightFalloffTable, SamplesTheAttenuationCurveBetweenFixedEnds)
{
    float table[16];
    FillLightFalloffTable(table);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[1], 0.0f);
    EXPECT_EQ(table[15], 1.0f);
    // 0.68138516 squared is 0.4643: before the fade, 1 / (1 + 25 x).
    EXPECT_NEAR(table[2], 1.0f / (1.0f + 25.0f * 0.68138516f * 0.68138516f), 1e-6f);
    // Entry 8 holds the seventh sample, as the samples start at entry 2; 0.25 squared is 0.0625.
    EXPECT_NEAR(table[8], 1.0f / (1.0f + 25.0f * 0.0625f), 1e-6f) << "the sample at 0.25";
    // Compares the sampled entries with each other and leaves out the fixed values at both ends.
    for (int i = 3; i < 15; ++i)
        EXPECT_GT(table[i], table[i - 1]) << "nearer samples are brighter, entry " << i;
}
