#pragma once
// The plain records the toolkit's geometry is made of. The script side converts its own
// vectors, rectangles and colours to and from them.

#include <cstdint>
#include <vector>

namespace Sprite2D
{
struct Vector2
{
    float x = 0, y = 0;
};

struct Vector3
{
    float x = 0, y = 0, z = 0;
};

struct Color
{
    float r = 1, g = 1, b = 1, a = 1;
};

// x and y are the lower left corner.
struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;

    bool Contains(Vector2 point) const
    {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
};

// The nine points of a rectangle, numbered as game data stores them: rows from the
// bottom, columns from the left.
enum class Anchor : int32_t
{
    kLowerLeft = 0,
    kLowerCenter,
    kLowerRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kUpperLeft,
    kUpperCenter,
    kUpperRight,
};

constexpr int kAnchorCount = 9;

// A stored number outside 0..8 reads as the lower left.
inline Anchor AnchorFromNumber(int number)
{
    return number >= 0 && number < kAnchorCount ? static_cast<Anchor>(number) : Anchor::kLowerLeft;
}

// The column (0 left, 1 centre, 2 right) and row (0 lower, 1 middle, 2 upper) of an anchor.
inline int AnchorColumn(Anchor anchor)
{
    return static_cast<int>(anchor) % 3;
}
inline int AnchorRow(Anchor anchor)
{
    return static_cast<int>(anchor) / 3;
}

// The anchor's point of a rectangle.
inline Vector2 AnchorPoint(const Rect& rect, Anchor anchor)
{
    return {rect.x + rect.width * 0.5f * static_cast<float>(AnchorColumn(anchor)),
            rect.y + rect.height * 0.5f * static_cast<float>(AnchorRow(anchor))};
}

// Triangles of a sprite, in its local space (units); the script side uploads them into an
// engine mesh.
struct MeshData
{
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<int32_t> indices;

    void Clear()
    {
        positions.clear();
        uvs.clear();
        colors.clear();
        indices.clear();
    }
};
}
