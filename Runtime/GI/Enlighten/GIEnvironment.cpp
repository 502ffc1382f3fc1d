/*
 * Turns ambient settings, a sky material and lights into 128-bit change hashes, and ambient
 * settings into a six-face cube of linear float texels. Hashing and filling choose in the same way
 * between skybox material, three colours and one flat colour, so their branches have to stay in
 * step. The three-colour fill paints each face into a byte image and passes it through
 * ConvertSkyFace, while the flat fill writes its floats directly. Nothing is kept between calls,
 * and a hash depends on the order in which its fields are appended.
 */
#include "Runtime/GI/Enlighten/GIEnvironment.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Math/Color.h"

namespace
{
constexpr uint32_t kAmbientHashSalt = 0x0C02D526u;

void AppendLinearColour(Hash128& hash, const ColorRGBAf& colour)
{
    const float linear[4] = {GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b), colour.a};
    hash.Append(linear, sizeof(linear));
}

// value x 1000 + 0.5 truncated; values that leave int32 (and NaN) hash as its limits or 0.
int32_t Quantise(float value)
{
    // 0.7071 becomes 707.6 and hashes as 707. The NaN check must come before the cast, since
    // converting NaN to an integer is undefined.
    const float scaled = value * 1000.0f + 0.5f;
    if (!(scaled == scaled))
        return 0;
    // 2147483520 is the largest float below 2^31, so a value that passes both limits fits the
    // int32 cast.
    if (scaled >= 2147483520.0f)
        return INT32_MAX;
    if (scaled <= -2147483520.0f)
        return INT32_MIN;
    return int32_t(scaled);
}

void FillFace(float* output, int32_t resolution, int32_t face, const float colour[4])
{
    const size_t texels = size_t(resolution) * size_t(resolution);
    // Faces lie one after another at four floats a texel: with resolution 2, face 3 starts at
    // float 3 x 4 x 4 = 48.
    float* at = output + size_t(face) * texels * 4;
    for (size_t i = 0; i < texels; ++i)
        std::memcpy(at + i * 4, colour, 16);
}

uint8_t ToByte(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 128 and 1 gives 255.
    return uint8_t(clamped * 255.0f + 0.5f);
}
}

bool IsGIThreeColourAmbient(int32_t ambientMode)
{
    // Mode 2 is an older name of the three-colour gradient.
    return ambientMode == 1 || ambientMode == 2;
}

Hash128 ComputeAmbientHash(const GIAmbientSettings& settings)
{
    Hash128 hash;
    // Skybox mode without a material fails this test and the next and hashes as a flat colour,
    // matching what FillAmbientEnvironment draws. The ambient intensity counts only in this
    // branch.
    if (settings.ambientMode == 0 && settings.hasSkyboxMaterial)
    {
        hash = settings.skyMaterialHash;
        hash.AppendValue(settings.ambientIntensity);
    }
    else if (IsGIThreeColourAmbient(settings.ambientMode))
    {
        AppendLinearColour(hash, settings.skyColor);
        AppendLinearColour(hash, settings.equatorColor);
        AppendLinearColour(hash, settings.groundColor);
    }
    else if (settings.skyColor.r != 0.0f || settings.skyColor.g != 0.0f || settings.skyColor.b != 0.0f)
        AppendLinearColour(hash, settings.skyColor);
    // Each branch gets the mode, so the same flat colour under modes 0 and 3 hashes differently
    // although the texels are equal.
    hash.AppendValue(settings.ambientMode);
    hash.AppendValue(kAmbientHashSalt);
    return hash;
}

void ConvertSkyFace(float* output, float intensity, const ImageReference& image, int32_t face, bool gamma)
{
    const TextureFormat format = image.GetFormat();
    // Other formats leave the face untouched, and the caller is not told.
    if (format != 5 && format != 6)
        return;
    // The image width sets the face size n. Rows past n are skipped, and an image with fewer rows
    // leaves the rest of the face unwritten.
    const int32_t n = image.GetWidth();
    for (int32_t y = 0; y < image.GetHeight() && y < n; ++y)
    {
        const uint8_t* row = image.GetRowPtr(y);
        for (int32_t x = 0; x < n; ++x)
        {
            // Alpha comes first in both formats, so colour starts at byte 1 of 4 or byte 4 of 16.
            // The source alpha is dropped and 1 is written.
            float rgb[3];
            if (format == 5)
                for (int c = 0; c < 3; ++c)
                    rgb[c] = float(row[size_t(x) * 4 + 1 + size_t(c)]) / 255.0f;
            else
                std::memcpy(rgb, row + size_t(x) * 16 + 4, 12);
            float* texel = output + (size_t(face) * size_t(n) * size_t(n) + size_t(y) * size_t(n) + size_t(x)) * 4;
            // Intensity scales the gamma-encoded colour in both cases, which is why linear input
            // is encoded first and decoded after.
            for (int c = 0; c < 3; ++c)
                texel[c] = gamma ? GammaToLinearSpace(intensity * rgb[c]) : GammaToLinearSpace(intensity * LinearToGammaSpace(rgb[c]));
            texel[3] = 1.0f;
        }
    }
}

bool FillAmbientEnvironment(const GIAmbientSettings& settings, int32_t resolution, float* output)
{
    if (output == nullptr || resolution <= 0)
        return false;
    if (settings.ambientMode == 0 && settings.hasSkyboxMaterial)
        return false;
    if (IsGIThreeColourAmbient(settings.ambientMode))
    {
        const ColorRGBAf faces[6] = {settings.equatorColor, settings.equatorColor, settings.skyColor, settings.groundColor, settings.equatorColor, settings.equatorColor};
        Image image(resolution, resolution, 5);
        for (int32_t face = 0; face < 6; ++face)
        {
            const ColorRGBAf& c = faces[face];
            // Going through bytes clamps the three colours to 0..1 in steps of 1/255, and their
            // alpha ends as 1. The flat fill below keeps the unclamped conversion and the sky
            // colour's alpha.
            const uint8_t texel[4] = {ToByte(c.a), ToByte(c.r), ToByte(c.g), ToByte(c.b)};
            for (int32_t y = 0; y < resolution; ++y)
                for (int32_t x = 0; x < resolution; ++x)
                    std::memcpy(image.GetRowPtr(y) + size_t(x) * 4, texel, 4);
            ConvertSkyFace(output, 1.0f, image, face, true);
        }
        return true;
    }
    const float flat[4] = {GammaToLinearSpace(settings.skyColor.r), GammaToLinearSpace(settings.skyColor.g), GammaToLinearSpace(settings.skyColor.b), settings.skyColor.a};
    for (int32_t face = 0; face < 6; ++face)
        FillFace(output, resolution, face, flat);
    return true;
}

Hash128 GISkyMaterialHash(const Hash128& materialPropertiesHash, const float sunDirection[3])
{
    Hash128 sun;
    // Quantising keeps tiny jitters of the sun from changing the hash unless a component crosses a
    // step of a thousandth.
    const int32_t quantised[3] = {Quantise(sunDirection[0]), Quantise(sunDirection[1]), Quantise(sunDirection[2])};
    sun.Append(quantised, sizeof(quantised));
    Hash128 hash = materialPropertiesHash;
    const uint8_t zero[16] = {};
    hash.Append(zero, sizeof(zero));
    hash.Append(&sun, 16);
    return hash;
}

Hash128 ComputeLightHash(const SharedLightData& light, bool lightsUseLinearIntensity, bool lightsUseColorTemperature)
{
    Hash128 hash;
    hash.AppendValue(light.type);

    Matrix4x4f matrix = light.worldToLight;
    if (light.type == kLightDirectional)
    {
        // The translation sits in the fourth column. Clearing it in this local copy makes a
        // directional light hash the same wherever it stands.
        matrix.Get(0, 3) = 0.0f;
        matrix.Get(1, 3) = 0.0f;
        matrix.Get(2, 3) = 0.0f;
        matrix.Get(3, 3) = 1.0f;
    }
    int32_t quantised[16];
    for (int i = 0; i < 16; ++i)
        quantised[i] = Quantise(matrix[i]);
    Hash128 matrixHash;
    matrixHash.Append(quantised, sizeof(quantised));
    hash.Append(&matrixHash, 16);

    hash.AppendValue(light.GetRange());
    hash.AppendValue(light.spotAngle);
    // Colour is hashed by its raw float bits, so unlike the matrix even the smallest change
    // counts.
    const float colour[4] = {light.finalColor.r, light.finalColor.g, light.finalColor.b, light.finalColor.a};
    hash.Append(colour, sizeof(colour));
    hash.AppendValue(light.bounceIntensity);
    hash.AppendValue(light.shadowType);
    hash.AppendValue(light.colorTemperature);
    const uint8_t switches[2] = {uint8_t(lightsUseLinearIntensity ? 1 : 0), uint8_t(lightsUseColorTemperature ? 1 : 0)};
    hash.Append(switches, 2);
    // These zeros are the same for each light and tell none apart, but dropping them would change
    // the resulting hash values.
    const uint8_t zero[16] = {};
    hash.Append(zero, 4);
    hash.Append(zero, 4);
    hash.Append(zero, 8);
    return hash;
}
