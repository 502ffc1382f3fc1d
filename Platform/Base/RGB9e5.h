#pragma once
// The shared-exponent RGB encoding: three 9-bit mantissas (R bits 0-8, G 9-17, B 18-26)
// and a 5-bit exponent (bits 27-31) with bias 15. Inputs are clamped to 0..65408 (NaN
// counts as 0); every mantissa is rounded to nearest against the shared exponent.

#include <algorithm>
#include <cmath>
#include <cstdint>

inline uint32_t EncodeRGB9e5(float r, float g, float b)
{
    auto clampChannel = [](float v) { return v > 0.0f ? std::min(v, 65408.0f) : 0.0f; };  // (511 / 512) * 2^16
    const float rc = clampChannel(r), gc = clampChannel(g), bc = clampChannel(b);
    const float maxChannel = std::max(rc, std::max(gc, bc));
    int floorLog2 = -16;
    if (maxChannel > 0.0f)
    {
        int exponent = 0;
        std::frexp(maxChannel, &exponent);  // maxChannel = m * 2^exponent, m in [0.5, 1)
        floorLog2 = std::max(-16, exponent - 1);
    }
    int sharedExponent = floorLog2 + 1 + 15;
    const int maxMantissa = int(std::floor(std::ldexp(maxChannel, -(sharedExponent - 15 - 9)) + 0.5f));
    if (maxMantissa == 512)
        ++sharedExponent;
    const int shift = -(sharedExponent - 15 - 9);
    auto mantissa = [shift](float v) { return uint32_t(std::floor(std::ldexp(v, shift) + 0.5f)) & 0x1FFu; };
    return mantissa(rc) | (mantissa(gc) << 9) | (mantissa(bc) << 18) | (uint32_t(sharedExponent) << 27);
}

inline void DecodeRGB9e5(uint32_t packed, float& r, float& g, float& b)
{
    const int exponent = int(packed >> 27) - 15 - 9;
    r = std::ldexp(float(packed & 0x1FFu), exponent);
    g = std::ldexp(float((packed >> 9) & 0x1FFu), exponent);
    b = std::ldexp(float((packed >> 18) & 0x1FFu), exponent);
}
