#pragma once
// The core module's value types that scripts keep inline in their fields and that the
// engine serializes member by member: vectors, quaternions, colours, rectangles,
// bounds, matrices, layer masks and property names. Each holds exactly its members in
// this order and width.

#include <cstdint>

namespace NuvroEngine
{
struct Vector2
{
    float x;
    float y;
};
struct Vector3
{
    float x;
    float y;
    float z;
};
struct Vector4
{
    float x;
    float y;
    float z;
    float w;
};
struct Vector2Int
{
    int32_t x;
    int32_t y;
};
struct Vector3Int
{
    int32_t x;
    int32_t y;
    int32_t z;
};
struct Quaternion
{
    float x;
    float y;
    float z;
    float w;
};
struct Color
{
    float r;
    float g;
    float b;
    float a;
};
struct Color32
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};
struct Rect
{
    float x;
    float y;
    float width;
    float height;
};
struct RectInt
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
struct Bounds
{
    Vector3 center;
    Vector3 extents;
};
struct BoundsInt
{
    Vector3Int position;
    Vector3Int size;
};
// Column by column: the element of row r and column c is e[r + 4c].
struct Matrix4x4
{
    float e[16];
};
struct LayerMask
{
    int32_t mask;
};
struct PropertyName
{
    int32_t id;
};
} // namespace NuvroEngine
