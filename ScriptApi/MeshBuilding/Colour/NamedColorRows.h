#pragma once
// The rows of the named-colour table, in their order: a name (every name once) and an
// sRGB triple in whole percent.

#include <cstddef>
#include <cstdint>

namespace Nuvro::MeshBuilding
{
struct NamedColorRow
{
    const char* name;
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

inline constexpr size_t kNamedColorCount = 1166;
extern const NamedColorRow kNamedColorRows[kNamedColorCount];
} // namespace Nuvro::MeshBuilding
