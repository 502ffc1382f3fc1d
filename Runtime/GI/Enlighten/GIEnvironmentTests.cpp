/*
 * Checks the ambient cube, the ambient hash, the face conversion and the light hash on tiny inputs
 * whose results can be worked out by hand. The ambient tests fill a cube of 2 x 2 faces through
 * one helper and read texels back by face offset. The hash tests change one setting of a copy at a
 * time and compare with the unchanged hash, so they pin which fields count rather than particular
 * hash values.
 */
#include "Runtime/GI/Enlighten/GIEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Math/Color.h"

namespace
{
constexpr int32_t kResolution = 2;
// 2 x 2 texels of four floats make 16 floats a face, so the whole cube is 96.
constexpr size_t kFaceFloats = size_t(kResolution) * kResolution * 4;

std::vector<float> Fill(const GIAmbientSettings& settings)
{
    // The buffer starts at -1, which no colour used here converts to, so a texel left unwritten
    // shows up in the comparisons.
    std::vector<float> texels(kFaceFloats * 6, -1.0f);
    EXPECT_TRUE(FillAmbientEnvironment(settings, kResolution, texels.data()));
    return texels;
}

SharedLightData MakeLight(int32_t type)
{
    SharedLightData light;
    light.type = type;
    light.finalColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    return light;
}

// Writes a translation and its negation into the two matrices, which are inverses of each other
// only while neither holds a rotation. ComputeLightHash reads worldToLight alone.
void Place(SharedLightData& light, float x, float y, float z)
{
    light.lightToWorld.Get(0, 3) = x;
    light.lightToWorld.Get(1, 3) = y;
    light.lightToWorld.Get(2, 3) = z;
    light.worldToLight.Get(0, 3) = -x;
    light.worldToLight.Get(1, 3) = -y;
    light.worldToLight.Get(2, 3) = -z;
}

// Turns worldToLight only, the matrix that is hashed; lightToWorld keeps its old rotation. c and s
// are the cosine and sine of the angle.
void TurnAboutY(SharedLightData& light, float c, float s)
{
    Matrix4x4f& m = light.worldToLight;
    m.Get(0, 0) = c;
    m.Get(0, 2) = -s;
    m.Get(2, 0) = s;
    m.Get(2, 2) = c;
}
}

TEST(GIEnvironment, AFlatSkyFillsEveryTexelWithItsLinearColour)
{
    GIAmbientSettings settings;
    settings.ambientMode = 3;
    // Gamma 0.5 is about 0.214 in linear space. Alpha is not converted, so 0.25 has to come out
    // exactly.
    settings.skyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.25f);
    const std::vector<float> texels = Fill(settings);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        EXPECT_NEAR(texels[i], 0.214f, 0.001f);
        EXPECT_NEAR(texels[i + 1], 0.214f, 0.001f);
        EXPECT_NEAR(texels[i + 2], 0.214f, 0.001f);
        EXPECT_EQ(texels[i + 3], 0.25f);
    }
}

TEST(GIEnvironment, ThreeColoursPutTheSkyOnTopAndTheGroundBelow)
{
    // Mode 2 is the older name of the three-colour gradient and fills the same way.
    for (int32_t mode : {1, 2})
    {
        GIAmbientSettings settings;
        settings.ambientMode = mode;
        // Components of 0 and 1 survive the trip through bytes without rounding, which allows
        // exact comparison. The alpha of 0.5 is there to show that this path writes 1 instead.
        settings.skyColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f);
        settings.equatorColor = ColorRGBAf(0.0f, 1.0f, 0.0f, 0.5f);
        settings.groundColor = ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f);
        const std::vector<float> texels = Fill(settings);
        struct Face
        {
            int face;
            float r, g, b;
        };
        // Each row is a face index and its expected colour: equator green on the four sides, sky
        // red on face 2, ground blue on face 3.
        const Face faces[] = {{0, 0, 1, 0}, {1, 0, 1, 0}, {2, 1, 0, 0}, {3, 0, 0, 1}, {4, 0, 1, 0}, {5, 0, 1, 0}};
        for (const Face& f : faces)
        {
            // Looks at the first texel of each face only.
            const float* texel = texels.data() + size_t(f.face) * kFaceFloats;
            EXPECT_EQ(texel[0], f.r) << "mode " << mode << " face " << f.face;
            EXPECT_EQ(texel[1], f.g) << "mode " << mode << " face " << f.face;
            EXPECT_EQ(texel[2], f.b) << "mode " << mode << " face " << f.face;
            EXPECT_EQ(texel[3], 1.0f);
        }
    }
}

TEST(GIEnvironment, AmbientHashesFollowTheModeAndTheColoursThatMatter)
{
    GIAmbientSettings flat;
    flat.ambientMode = 3;
    flat.skyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    GIAmbientSettings otherEquator = flat;
    otherEquator.equatorColor = ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f);
    EXPECT_EQ(ComputeAmbientHash(flat), ComputeAmbientHash(otherEquator)) << "a flat sky ignores the equator";

    // The two settings differ only in the equator colour, the same difference the flat mode
    // ignored above.
    GIAmbientSettings trilight = otherEquator;
    trilight.ambientMode = 1;
    GIAmbientSettings trilightBase = flat;
    trilightBase.ambientMode = 1;
    EXPECT_NE(ComputeAmbientHash(trilight), ComputeAmbientHash(trilightBase));

    // A skybox without a material hashes as the flat sky, under mode 0.
    GIAmbientSettings skybox = flat;
    skybox.ambientMode = 0;
    // The hashes differ through the mode alone, while the fills compared below are equal.
    EXPECT_NE(ComputeAmbientHash(skybox), ComputeAmbientHash(flat));
    std::vector<float> skyTexels(kFaceFloats * 6), flatTexels(kFaceFloats * 6);
    ASSERT_TRUE(FillAmbientEnvironment(skybox, kResolution, skyTexels.data()));
    ASSERT_TRUE(FillAmbientEnvironment(flat, kResolution, flatTexels.data()));
    EXPECT_EQ(skyTexels, flatTexels);
    GIAmbientSettings withMaterial = skybox;
    // With the flag set, the hash starts from the material's hash and adds the intensity, and the
    // sky colour no longer takes part.
    withMaterial.hasSkyboxMaterial = true;
    EXPECT_NE(ComputeAmbientHash(withMaterial), ComputeAmbientHash(skybox));

    // A black flat sky hashes nothing but the mode and the constant.
    Hash128 expected;
    // The expected hash is built by hand in the order the code appends: mode, then constant. The
    // alpha of 1 shows that only red, green and blue decide whether a sky is black.
    GIAmbientSettings black;
    black.ambientMode = 3;
    black.skyColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    const int32_t mode = 3;
    const uint32_t salt = 0x0C02D526u;
    expected.AppendValue(mode);
    expected.AppendValue(salt);
    EXPECT_EQ(ComputeAmbientHash(black), expected);
}

TEST(GIEnvironment, SkyFacesConvertFromBytesAndFloatsAndIgnoreOtherFormats)
{
    // Sixteen floats hold four faces of one texel, so face 1 starts at float 4 and face 2 at float
    // 8.
    std::vector<float> texels(16, 0.0f);
    // Byte 51 is 0.2 in gamma space, about 0.0331 in linear. The first byte is alpha and does not
    // reach the output.
    uint8_t bytes[4] = {255, 255, 0, 51}; // A R G B
    ImageReference byteImage(1, 1, 4, 5, bytes);
    ConvertSkyFace(texels.data(), 1.0f, byteImage, 0, true);
    EXPECT_EQ(texels[0], 1.0f);
    EXPECT_EQ(texels[1], 0.0f);
    EXPECT_NEAR(texels[2], 0.0331f, 0.0002f);
    EXPECT_EQ(texels[3], 1.0f);

    // The leading 1 is skipped as alpha, so red is 0.5 and green 0.25. Linear input is encoded and
    // decoded again, hence the small tolerance.
    float floats[4] = {1.0f, 0.5f, 0.25f, 2.0f};
    ImageReference floatImage(1, 1, 16, 6, floats);
    ConvertSkyFace(texels.data(), 1.0f, floatImage, 1, false);
    EXPECT_NEAR(texels[4], 0.5f, 1e-5f);
    EXPECT_NEAR(texels[5], 0.25f, 1e-5f);

    uint8_t other[4] = {9, 9, 9, 9};
    // Format 4 is neither of the two accepted ones, so face 2 must keep its initial zero.
    ImageReference otherImage(1, 1, 4, 4, other);
    ConvertSkyFace(texels.data(), 1.0f, otherImage, 2, true);
    EXPECT_EQ(texels[8], 0.0f);
}

TEST(GIEnvironment, LinearToGammaFollowsTheBranchesOfTheCurve)
{
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    // Near zero the curve is a straight line of slope 12.92. Negative input gives 0, and above 1
    // it is a plain power.
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.001f), 0.01292f);
    EXPECT_EQ(LinearToGammaSpace(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(4.0f), std::pow(4.0f, 0.45454547f));
}

TEST(GILightHash, MovingADirectionalLightKeepsItsHashWhileTurningOrRecolouringChangesIt)
{
    SharedLightData sun = MakeLight(kLightDirectional);
    const Hash128 base = ComputeLightHash(sun, false, false);
    SharedLightData moved = sun;
    Place(moved, 10.0f, 2.0f, -3.0f);
    EXPECT_EQ(ComputeLightHash(moved, false, false), base);
    SharedLightData turned = sun;
    // Cosine 0 and sine 1 make a quarter turn, far beyond the quantising step.
    TurnAboutY(turned, 0.0f, 1.0f);
    EXPECT_NE(ComputeLightHash(turned, false, false), base);
    SharedLightData recoloured = sun;
    recoloured.finalColor = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_NE(ComputeLightHash(recoloured, false, false), base);
    // The two switches are hashed as separate bytes, so each must change the result by itself.
    EXPECT_NE(ComputeLightHash(sun, true, false), base);
    EXPECT_NE(ComputeLightHash(sun, false, true), base);

    // A point light's position is part of it.
    SharedLightData lamp = MakeLight(kLightPoint);
    SharedLightData movedLamp = lamp;
    Place(movedLamp, 1.0f, 0.0f, 0.0f);
    EXPECT_NE(ComputeLightHash(movedLamp, false, false), ComputeLightHash(lamp, false, false));
}

TEST(GILightHash, MatricesBeyondTheIntegerRangeHashWithoutOverflow)
{
    SharedLightData lamp = MakeLight(kLightPoint);
    // Negated by Place, these reach the hash as about -1e30, 1e30 and NaN, which quantise to
    // INT32_MIN, INT32_MAX and 0. Hashing twice checks that the result is repeatable.
    Place(lamp, 1e30f, -1e30f, std::nanf(""));
    const Hash128 a = ComputeLightHash(lamp, false, false);
    EXPECT_EQ(ComputeLightHash(lamp, false, false), a);
}
