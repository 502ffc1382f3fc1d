#pragma once
// Third-order spherical harmonics lighting: nine coefficients per colour channel,
// channel-major (red 0..8, green 9..17, blue 18..26). Within a channel the order is
// constant, y, z, x, xy, yz, z^2 - 1/3, xz, x^2 - y^2. The factors applied when lights
// are added are part of the stored coefficients.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

enum
{
    kSHCoefficientCount = 9,
    kSHConstantCount = 7, // SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC
};

// "nuvro_SHAr" .. "nuvro_SHC", in the order of the constants.
extern const char* const kSHShaderPropertyNames[kSHConstantCount];
// Six zero vectors and SHC = (0, 0, 0, 1).
extern const Vector4f kSHDefaultShaderConstants[kSHConstantCount];

// What the constants need of a shader property sheet: its vector properties as one
// contiguous range of entries [first, end). An entry's name id with bit 30 set names a
// built-in property whose built-in index is the low 30 bits; the low 20 bits of its
// descriptor index its four floats in the value buffer. The sheet fills this view.
struct ShaderVectorPropertiesView
{
    const int32_t* nameIds = nullptr;
    const uint32_t* descriptors = nullptr;
    const float* values = nullptr;
    size_t valueCount = 0; // floats in the value buffer
    int first = 0;
    int end = 0;
};

// The defaults, with every one of the seven built-in SH vectors the sheet holds copied
// into its place; firstBuiltinIndex is the built-in index of SHAr (the other six follow
// it). A null sheet gives the defaults.
void GetSHShaderConstantsFromProperties(const ShaderVectorPropertiesView* properties, int firstBuiltinIndex,
                                        Vector4f out[kSHConstantCount]);

struct SphericalHarmonicsL2
{
    float sh[3 * kSHCoefficientCount];

    float& GetCoefficient(int channel, int index) { return sh[channel * kSHCoefficientCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kSHCoefficientCount + index]; }

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void AddAmbient(const ColorRGBAf& color);
    // direction is expected to be a unit vector; it is not normalised.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    void GetShaderConstants(Vector4f out[kSHConstantCount]) const;
};
