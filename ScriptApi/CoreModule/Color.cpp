// The script colours: channel arithmetic, comparison, interpolation, HSV conversion and
// the byte colour. Every step is a separately rounded single-precision operation.

#include <cmath>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/ValueTypeRules.h"

namespace NuvroEngine
{
namespace
{
// Gives the float with exactly these bits, with no rounding of a decimal literal. The copy through
// memcpy avoids reading an integer through a float pointer.
float ColorBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// 0 below 0, else at most 1; NaN stays NaN.
float ClampColorUnit(float value)
{
    if (value < 0.0f)
        return 0.0f;
    // NaN fails both comparisons above and here, so it needs its own test, value != value, to come
    // out as NaN and not as 1.
    return value < 1.0f ? value : (value != value ? value : 1.0f);
}

// Clamps, scales and then truncates, without rounding to the nearest: 0.5 gives 127.5 and so 127.
// Only a channel of 1 or more reaches 255.
uint8_t ChannelByte(float channel)
{
    const float scaled = ClampColorUnit(channel) * 255.0f;
    // A NaN channel converts to 0 instead of an undefined integer.
    if (scaled != scaled)
        return 0;
    // After the clamp the value is within 0 to 255, so the mask changes nothing.
    return static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF);
}
} // namespace

Color Color::yellow()
{
    return Color{1.0f, ColorBits(0x3F6BEBECu), ColorBits(0x3C808081u), 1.0f};
}

// The operators treat alpha like the other channels and do not clamp: results may leave the range
// 0 to 1.
Color Color::op_Addition(Color a, Color b)
{
    return Color{a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

Color Color::op_Subtraction(Color a, Color b)
{
    return Color{a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}

Color Color::op_Multiply(Color a, Color b)
{
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color Color::op_Multiply(Color a, float b)
{
    return Color{a.r * b, a.g * b, a.b * b, a.a * b};
}

// There is no check for a zero divisor; the channels then become infinite or NaN by the float
// rules.
Color Color::op_Division(Color a, float b)
{
    return Color{a.r / b, a.g / b, a.b / b, a.a / b};
}

bool Color::op_Equality(Color lhs, Color rhs)
{
    // Colours are compared through their implicit conversion, so the rules for nearly equal values
    // are those of the converted type.
    return op_Implicit(lhs) == op_Implicit(rhs);
}

bool Color::op_Inequality(Color lhs, Color rhs)
{
    return !op_Equality(lhs, rhs);
}

Color Color::Lerp(Color a, Color b, float t)
{
    // Clamping t keeps the result from running past either end: t = 2 gives the same as t = 1. A
    // NaN t passes through and makes the channels NaN.
    const float clamped = ClampColorUnit(t);
    return Color{a.r + (b.r - a.r) * clamped, a.g + (b.g - a.g) * clamped, a.b + (b.b - a.b) * clamped, a.a + (b.a - a.a) * clamped};
}

Color Color::linear() const
{
    // Alpha is not a light intensity on a curve and is passed on unchanged, here and in gamma().
    return Color{Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

Color Color::gamma() const
{
    return Color{Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}

float Color::maxComponent() const
{
    // Alpha takes no part.
    const float m = r > g ? r : g;
    return m > b ? m : b;
}

void Color::RGBToHSV(Color rgb, float* h, float* s, float* v)
{
    // Picks the largest channel and passes the other two in the order that fits its sector of the
    // colour circle. Blue must be strictly larger than both, so ties go to green or red: for (0,
    // 1, 1) green leads, the hue term is 1 + 2 = 3, and 3 / 6 gives 0.5.
    if (rgb.b > rgb.g && rgb.b > rgb.r)
        RGBToHSVHelper(4.0f, rgb.b, rgb.r, rgb.g, h, s, v);
    else if (rgb.g > rgb.r)
        RGBToHSVHelper(2.0f, rgb.g, rgb.b, rgb.r, h, s, v);
    else
        RGBToHSVHelper(0.0f, rgb.r, rgb.g, rgb.b, h, s, v);
}

void Color::RGBToHSVHelper(float offset, float dominantColor, float colorOne, float colorTwo, float* h, float* s, float* v)
{
    *v = dominantColor;
    // Black has no hue or saturation, and returning here avoids dividing by zero.
    if (*v == 0.0f)
    {
        *s = 0.0f;
        *h = 0.0f;
        return;
    }
    // The dominant channel is the largest, so the smaller of the other two is the smallest of all
    // three.
    const float smallest = colorOne > colorTwo ? colorTwo : colorOne;
    const float diff = *v - smallest;
    float hue;
    if (diff != 0.0f)
    {
        *s = diff / *v;
        hue = (colorOne - colorTwo) / diff;
    }
    else
    {
        *s = 0.0f;
        // With no spread the channels are equal, so the difference is 0. Grey arrives through the
        // red case with offset 0 and therefore gets hue 0.
        hue = colorOne - colorTwo;
    }
    hue = (hue + offset) / 6.0f;
    // Only red with more blue than green goes below zero: (1, 0, 0.5) gives -0.5 / 6, about
    // -0.083, which wraps to about 0.917.
    if (hue < 0.0f)
        hue = hue + 1.0f;
    *h = hue;
}

Color Color::HSVToRGB(float h, float s, float v)
{
    // This form leaves the channels unclamped, so a v above 1 gives channels above 1.
    return HSVToRGB(h, s, v, true);
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr)
{
    Color result{0.0f, 0.0f, 0.0f, 1.0f};
    // Without saturation the hue does not matter: the colour is a grey of brightness v.
    if (s == 0.0f)
    {
        result.r = result.g = result.b = v;
        return result;
    }
    if (v == 0.0f)
        return result;
    // Splits the hue circle into six sectors. For h = 0.5, s = 1, v = 1: t = 3, row = 3, f = 0, so
    // p = 0 and q = 1, which gives (0, 1, 1).
    const float t = h * 6.0f;
    const float floored = std::floor(t);
    // Rows run from -1 to 6; anything else (NaN and infinities too) is black.
    const int32_t row = floored >= -2.0f && floored <= 7.0f ? static_cast<int32_t>(floored) : 100;
    // The position within the sector, from 0 to just under 1 for the rows used below. p is the
    // lowest channel, q falls and u rises across the sector.
    const float f = t - static_cast<float>(row);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float u = v * (1.0f - (1.0f - f) * s);
    switch (row)
    {
        // Rows -1 and 6 are 5 and 0 one turn away, so a hue of exactly 1 (t = 6) gives the same
        // red as hue 0.
        case -1:
        case 5: result.r = v; result.g = p; result.b = q; break;
        case 0:
        case 6: result.r = v; result.g = u; result.b = p; break;
        case 1: result.r = q; result.g = v; result.b = p; break;
        case 2: result.r = p; result.g = v; result.b = u; break;
        case 3: result.r = p; result.g = q; result.b = v; break;
        case 4: result.r = u; result.g = p; result.b = v; break;
        default: result.r = result.g = result.b = 0.0f; break;
    }
    if (!hdr)
    {
        result.r = ClampColorUnit(result.r);
        result.g = ClampColorUnit(result.g);
        result.b = ClampColorUnit(result.b);
    }
    return result;
}

bool Color::Equals(Color other) const
{
    return op_Implicit(*this).Equals(op_Implicit(other));
}

bool Color::Equals(Ref<ScriptRuntime::Object> other) const
{
    // The class must match exactly: null or a boxed value of another type, Color32 included, is
    // unequal and is never unboxed as a Color.
    if (other.Get() == nullptr || ScriptRuntime::GetObjectClass(other.Get()) != ScriptRuntime::ClassOf<Color>())
        return false;
    return Equals(*static_cast<const Color*>(ScriptRuntime::Unbox(other.Get())));
}

int32_t Color::GetHashCode() const
{
    // Uses the same conversion as Equals, so that hash and equality are based on the same values.
    return op_Implicit(*this).GetHashCode();
}

Ref<System::String> Color::ToString() const
{
    const float channels[4] = {r, g, b, a};
    return ValueTypeRules::FormatFloats("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", channels, 4);
}

Color32 Color32::op_Implicit(Color c)
{
    // Channels outside 0 to 1 saturate: 2 becomes 255 and -1 becomes 0.
    return Color32{ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)};
}

Color Color32::op_Implicit(Color32 c)
{
    // The bytes are converted to float before dividing, as an integer division would give 0 for
    // everything below 255.
    return Color{static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
}

Ref<System::String> Color32::ToString() const
{
    const uint8_t channels[4] = {r, g, b, a};
    return ValueTypeRules::FormatBytes("RGBA({0}, {1}, {2}, {3})", channels, 4);
}
} // namespace NuvroEngine
