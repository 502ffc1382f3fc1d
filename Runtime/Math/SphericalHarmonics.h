#pragma once
// Third-order spherical harmonics lighting: nine coefficients per colour channel,
// channel-major (red 0..8, green 9..17, blue 18..26). Within a channel the order is
// constant, y, z, x, xy, yz, z^2 - 1/3, xz, x^2 - y^2. The factors applied when lights
// are added are part of the stored coefficients.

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
