#pragma once
// Byte colour helpers of the text components.

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace RichText
{
struct RichTextExtensions
{
    static bool Compare(NuvroEngine::Color32 a, NuvroEngine::Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    // Each channel truncate(a / 255 x b / 255 x 255), in float as the vertex colours are.
    static NuvroEngine::Color32 Multiply(NuvroEngine::Color32 a, NuvroEngine::Color32 b)
    {
        const auto channel = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>(static_cast<float>(x) / 255.0f * (static_cast<float>(y) / 255.0f) * 255.0f); };
        return NuvroEngine::Color32{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
    }
};
} // namespace RichText
