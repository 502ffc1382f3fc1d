#pragma once
// Three signed 32-bit integers: a cell position on a grid. Serialized under the type
// name "int3_storage" with children "x", "y", "z" ("int").

#include <cstdint>

struct Vector3Int
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int32_t inX, int32_t inY, int32_t inZ) : x(inX), y(inY), z(inZ) {}

    constexpr bool operator==(const Vector3Int& other) const = default;
};
