#pragma once
// Small operations of the text components and the game's screens: exact colour
// comparisons, byte colour arithmetic, truncated vector comparisons, and strings made from
// character and code arrays.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace RichText
{
struct RichTextExtensions
{
    static bool Compare(NuvroEngine::Color32 a, NuvroEngine::Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    // Alpha is not compared.
    static bool CompareRGB(NuvroEngine::Color32 a, NuvroEngine::Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    static bool Compare(NuvroEngine::Color a, NuvroEngine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    static bool CompareRGB(NuvroEngine::Color a, NuvroEngine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    static NuvroEngine::Color32 MultiplyColors(NuvroEngine::Color32 a, NuvroEngine::Color32 b) { return Multiply(a, b); }
    static NuvroEngine::Color32 TintColors(NuvroEngine::Color32 a, NuvroEngine::Color32 b) { return Multiply(a, b); }
    // Each channel truncate(c / 255 x factor x 255) within 0..255; a NaN factor gives 0.
    static NuvroEngine::Color32 TintByFactor(NuvroEngine::Color32 color, float factor)
    {
        const auto channel = [factor](uint8_t c) {
            const float scaled = static_cast<float>(c) / 255.0f * factor * 255.0f;
            return std::isnan(scaled) ? uint8_t{0} : static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
        };
        return NuvroEngine::Color32{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    }
    // Equal when every component scaled by the accuracy truncates to the same integer.
    static bool ApproxEqual(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b, int32_t accuracy)
    {
        const float m = static_cast<float>(accuracy);
        return std::trunc(a.y * m) == std::trunc(b.y * m) && std::trunc(a.x * m) == std::trunc(b.x * m) && std::trunc(a.z * m) == std::trunc(b.z * m);
    }
    static bool ApproxEqual(NuvroEngine::Quaternion a, NuvroEngine::Quaternion b, int32_t accuracy)
    {
        const float m = static_cast<float>(accuracy);
        return std::trunc(a.y * m) == std::trunc(b.y * m) && std::trunc(a.x * m) == std::trunc(b.x * m) && std::trunc(a.z * m) == std::trunc(b.z * m) &&
               std::trunc(a.w * m) == std::trunc(b.w * m);
    }
    // The characters up to the first 0 or the end.
    static ScriptRuntime::Ref<System::String> CharsToString(const ScriptRuntime::Ref<ScriptRuntime::Array<char16_t>>& characters)
    {
        std::u16string units;
        for (int32_t i = 0; i < characters->Length() && (*characters)[i] != 0; ++i)
            units += (*characters)[i];
        return System::String::NewUtf16(units);
    }
    // One character per code, its low 16 bits.
    static ScriptRuntime::Ref<System::String> CodesToString(const ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>>& codes)
    {
        return CodesToString(codes, 0, codes->Length());
    }
    // The codes from the start, as many as the length asks and the array holds; "" for a
    // start past the end.
    static ScriptRuntime::Ref<System::String> CodesToString(const ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>>& codes, int32_t start, int32_t length)
    {
        std::u16string units;
        if (start > codes->Length())
            return System::String::Empty();
        const int64_t end = std::min<int64_t>(int64_t{start} + length, codes->Length());
        for (int64_t i = start; i < end; ++i)
            units += static_cast<char16_t>((*codes)[static_cast<int32_t>(i)] & 0xFFFF);
        return System::String::NewUtf16(units);
    }
    // Each channel truncate(a / 255 x b / 255 x 255), in float as the vertex colours are.
    static NuvroEngine::Color32 Multiply(NuvroEngine::Color32 a, NuvroEngine::Color32 b)
    {
        const auto channel = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>(static_cast<float>(x) / 255.0f * (static_cast<float>(y) / 255.0f) * 255.0f); };
        return NuvroEngine::Color32{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
    }
};
} // namespace RichText
