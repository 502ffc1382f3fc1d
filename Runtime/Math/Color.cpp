/*
 * Converts colours between float and byte form and between gamma and linear space, derives a light
 * tint from a temperature, and parses HTML colour text. Packing sends every component through one
 * clamping and rounding helper, so single and four-at-once conversion agree. Parsing chooses by
 * the first character: '#' leads to hex digits, anything else to a search of the name table. The
 * functions share no mutable state.
 */
#include "Runtime/Math/Color.h"

#include <cmath>
#include <cstring>

#include "Runtime/Utilities/StringUtilities.h"

namespace
{
uint8_t PackComponent(float value)
{
    float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // NaN fails both comparisons above and comes through the clamp unchanged; converting it to int
    // would be undefined behaviour.
    if (std::isnan(value))
        clamped = 0.0f;
    // Adding 0.5 before truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives
    // 255.5, cut to 255.
    return static_cast<uint8_t>(static_cast<int>(clamped * 255.0f + 0.5f));
}

// Unlike PackComponent, this lets NaN through.
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// Searched in this order; the first match wins.
const NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},        {"cyan", {0, 255, 255, 255}},        {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},   {"lime", {0, 255, 0, 255}},          {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},  {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},        {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},     {"green", {0, 128, 0, 255}},         {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},       {"teal", {0, 128, 128, 255}},        {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},  {"transparent", {0, 0, 0, 0}},
};

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}

ColorRGBA32 ColorRGBA32::FromColorRGBAf(const ColorRGBAf& c)
{
    return ColorRGBA32(PackComponent(c.r), PackComponent(c.g), PackComponent(c.b), PackComponent(c.a));
}

void ColorRGBA32::FromColorRGBAf4(const ColorRGBAf colors[4], uint32_t out[4])
{
    // GetUInt32 builds the word with shifts, so its numeric value is the same whatever the host
    // byte order.
    for (int i = 0; i < 4; ++i)
        out[i] = FromColorRGBAf(colors[i]).GetUInt32();
}

float GammaToLinearSpace(float value)
{
    // Negative input also takes this linear leg and stays negative, whereas LinearToGammaSpace
    // turns it into 0.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    // Above 1 the curve is a plain 2.2 power, which meets the sRGB leg at exactly 1.
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    // The exponent is 1 / 2.4, undoing the matching leg of GammaToLinearSpace; 0.45454547 below is
    // likewise 1 / 2.2.
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

ColorRGBAf ColorTemperatureToRGB(float kelvin)
{
    // t is in thousands of kelvin, held to 1..40. NaN fails the comparison and fmin then returns
    // 40000, so it is treated as the hottest value.
    float t = kelvin < 1000.0f ? 1.0f : std::fmin(kelvin, 40000.0f) / 1000.0f;
    float t2 = t * t;
    ColorRGBAf c;
    // The divisor is zero near t = 3.53, inside the range where red is fixed at 1, so the split at
    // 6.57 also keeps the division away from it.
    c.r = t < 6.57f ? 1.0f : Clamp01((0.216422f * t + 1.35651f + 0.000633715f * t2) / (0.918711f * t - 3.24223f));
    if (t < 6.57f)
        c.g = Clamp01((414.271f * t - 399.809f + 111.543f * t2) / (164.143f * t + 2779.24f + 84.7356f * t2));
    else
        c.g = Clamp01((734.616f * t + 1370.38f + 0.689955f * t2) / (1699.87f * t - 4625.69f));
    // The clamp matters at the low end: at 1500 K the numerator is about -23, so blue becomes 0.
    c.b = t > 6.57f ? 1.0f : Clamp01((348.963f - 523.53f * t + 183.62f * t2) / (2848.82f - 214.52f * t + 78.8614f * t2));
    c.a = 1.0f;
    return c;
}

bool ParseHtmlColor(const char* text, ColorRGBA32* out)
{
    *out = ColorRGBA32(255, 255, 255, 255);
    if (text == nullptr)
        return false;
    // An empty string goes this way too, matches no name and fails.
    if (text[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (StrICmp(text, named.name) == 0)
            {
                *out = named.color;
                return true;
            }
        }
        return false;
    }

    size_t length = std::strlen(text);
    // Must come before the digit loop: '#' plus eight digits is the most that digits[8] can hold.
    if (length > 9)
        return false;
    int digits[8];
    for (size_t i = 1; i < length; ++i)
    {
        digits[i - 1] = HexDigitValue(text[i]);
        if (digits[i - 1] < 0)
            return false;
    }

    // Alpha starts at 255 and stays so when the text has only three or six digits.
    uint8_t bytes[4] = {255, 255, 255, 255};
    if (length == 4 || length == 5)
    {
        for (size_t i = 0; i + 1 < length; ++i)
            bytes[i] = static_cast<uint8_t>(digits[i] * 17); // d stands for dd
    }
    else if (length == 7 || length == 9)
    {
        // Each pair makes one byte, high digit first: "aB" is 10 * 16 + 11 = 171.
        for (size_t i = 0; i < (length - 1) / 2; ++i)
            bytes[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    else
    {
        // Reached by one, two, five or seven digits, and by a lone '#', for which the digit loop
        // never runs.
        return false;
    }
    *out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}
