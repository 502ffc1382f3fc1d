#pragma once
// The tag parser's two hashes, shared by the scanner and the tag handlers:
//   name hash  h = h * 7 + unit
//   value hash h = (h * 33) xor unit
// both over UTF-16 units from 0, wrapping in 32 bits.

#include <cstdint>
#include <string_view>

namespace RichText::Tags
{
constexpr uint32_t NextNameHash(int32_t hash, int32_t c) { return static_cast<uint32_t>(hash) * 7u + static_cast<uint32_t>(c); }

constexpr int32_t TagNameHash(std::u16string_view name)
{
    uint32_t hash = 0;
    for (char16_t c : name)
        hash = hash * 7u + c;
    return static_cast<int32_t>(hash);
}

constexpr int32_t TagValueHash(std::u16string_view value)
{
    uint32_t hash = 0;
    for (char16_t c : value)
        hash = ((hash << 5) + hash) ^ c;
    return static_cast<int32_t>(hash);
}

constexpr uint32_t NextValueHash(int32_t hash, int32_t c)
{
    const uint32_t h = static_cast<uint32_t>(hash);
    return ((h << 5) + h) ^ static_cast<uint32_t>(c);
}


inline constexpr float kNoNumber = -9999.0f;
inline constexpr int32_t kPixels = 0;
inline constexpr int32_t kFontUnits = 1;
inline constexpr int32_t kPercent = 2;
} // namespace RichText::Tags
