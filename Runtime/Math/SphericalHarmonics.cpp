/*
 * Accumulates ambient and directional light into 27 coefficients and repacks them as seven shader
 * vectors, or reads those vectors from a property sheet instead. Lights are added on top of what
 * is stored, so an accumulation has to begin with SetZero. The cosine weights go in while a light
 * is added, so GetShaderConstants has no convolution left to do.
 */
#include "Runtime/Math/SphericalHarmonics.h"

const char* const kSHShaderPropertyNames[kSHConstantCount] = {
    "nuvro_SHAr", "nuvro_SHAg", "nuvro_SHAb", "nuvro_SHBr", "nuvro_SHBg", "nuvro_SHBb", "nuvro_SHC",
};

const Vector4f kSHDefaultShaderConstants[kSHConstantCount] = {
    Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0),
    Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 1),
};

namespace
{
// Convolution weights of the cosine lobe per band times the basis normalisation.
constexpr float kWeights[kSHCoefficientCount] = {0.28209478f, 0.32573497f, 0.32573497f, 0.32573497f, 0.27313709f,
                                                 0.27313709f, 0.078847893f, 0.27313709f, 0.13656855f};
constexpr float kLightScale = 2.956793f; // 16 * pi / 17
}

void SphericalHarmonicsL2::SetZero()
{
    for (float& c : sh)
        c = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < 3 * kSHCoefficientCount; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < 3 * kSHCoefficientCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    // Goes in without basis or weight, because the constant term is passed on as it stands:
    // ambient 0.5 stays 0.5 in every direction. Alpha is ignored.
    for (int channel = 0; channel < 3; ++channel)
        GetCoefficient(channel, 0) += color[channel];
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBAf& color)
{
    const float basis[kSHCoefficientCount] = {
        0.2820948f,
        0.48860252f * d.y,
        0.48860252f * d.z,
        0.48860252f * d.x,
        1.0925485f * d.x * d.y,
        1.0925485f * d.y * d.z,
        0.9461747f * (d.z * d.z - 0.33333334f),
        1.0925485f * d.x * d.z,
        0.54627424f * (d.x * d.x - d.y * d.y),
    };
    for (int channel = 0; channel < 3; ++channel)
    {
        // For red 1 along x, coefficient 3 becomes 2.956793 * 0.32573497 * 0.48860252 = 8/17,
        // about 0.47059.
        float light = color[channel] * kLightScale;
        for (int i = 0; i < kSHCoefficientCount; ++i)
            GetCoefficient(channel, i) += light * kWeights[i] * basis[i];
    }
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[kSHConstantCount]) const
{
    for (int c = 0; c < 3; ++c)
    {
        const float* s = sh + c * kSHCoefficientCount;
        // Coefficient 6 enters twice: subtracted from the constant term and tripled.
        out[c] = Vector4f(s[3], s[1], s[2], s[0] - s[6]);
        // The z^2 term is s[6] * (3z^2 - 1): the tripled part sits here and the -1 part in the
        // constant above.
        out[3 + c] = Vector4f(s[4], s[5], 3.0f * s[6], s[7]);
    }
    out[6] = Vector4f(GetCoefficient(0, 8), GetCoefficient(1, 8), GetCoefficient(2, 8), 1.0f);
}

void GetSHShaderConstantsFromProperties(const ShaderVectorPropertiesView* properties, int firstBuiltinIndex,
                                        Vector4f out[kSHConstantCount])
{
    // Filled first, so each early return or skipped entry below leaves valid constants.
    for (int i = 0; i < kSHConstantCount; ++i)
        out[i] = kSHDefaultShaderConstants[i];
    if (properties == nullptr || properties->nameIds == nullptr || properties->descriptors == nullptr)
        return;
    const int32_t kBuiltinBit = 1 << 30;
    for (int entry = properties->first; entry < properties->end; ++entry)
    {
        int32_t nameId = properties->nameIds[entry];
        // A negative id is rejected first, since its bit 30 may be set too.
        if (nameId < 0 || (nameId & kBuiltinBit) == 0)
            continue;
        // With firstBuiltinIndex 40, built-in 41 lands in slot 1; built-in 12 gives -28 and is
        // skipped.
        int slot = (nameId & (kBuiltinBit - 1)) - firstBuiltinIndex;
        if (slot < 0 || slot >= kSHConstantCount)
            continue;
        size_t offset = properties->descriptors[entry] & 0xFFFFFu;
        // A descriptor past the value buffer keeps the default.
        if (properties->values == nullptr || offset > properties->valueCount || properties->valueCount - offset < 4)
            continue;
        // Four floats are known to remain here. If two entries name the same slot, the later one
        // wins.
        const float* v = properties->values + offset;
        out[slot] = Vector4f(v[0], v[1], v[2], v[3]);
    }
}
