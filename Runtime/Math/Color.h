#pragma once
// The engine's colour value types. ColorRGBAf holds four floats, nominally 0..1 but not
// clamped (high dynamic range values are allowed). ColorRGBA32 holds four bytes r, g, b,
// a in memory order, so read as a little-endian word r is bits 0-7 and a bits 24-31.

#include <cstdint>

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    ColorRGBAf operator+(const ColorRGBAf& o) const { return ColorRGBAf(r + o.r, g + o.g, b + o.b, a + o.a); }
    ColorRGBAf operator-(const ColorRGBAf& o) const { return ColorRGBAf(r - o.r, g - o.g, b - o.b, a - o.a); }
    ColorRGBAf operator*(float s) const { return ColorRGBAf(r * s, g * s, b * s, a * s); }
    bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ColorRGBAf& o) const { return !(*this == o); }
};

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    // Each component clamped to [0, 1], scaled by 255 and rounded half up.
    static ColorRGBA32 FromColorRGBAf(const ColorRGBAf& c);
    // Four colours at once into four little-endian words, by the same rule.
    static void FromColorRGBAf4(const ColorRGBAf colors[4], uint32_t out[4]);

    ColorRGBAf ToColorRGBAf() const { return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
    uint32_t GetUInt32() const { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24); }

    bool operator==(const ColorRGBA32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ColorRGBA32& o) const { return !(*this == o); }
};

// One colour component each way between gamma (sRGB) and linear space.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
// The tint of a black body of the given temperature, for lights; alpha 1.
ColorRGBAf ColorTemperatureToRGB(float kelvin);
// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name (ASCII case ignored). On
// failure false is returned and out holds opaque white.
bool ParseHtmlColor(const char* text, ColorRGBA32* out);
