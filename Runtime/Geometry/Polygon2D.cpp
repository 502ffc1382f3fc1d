/*
 * Fills a polygon's path list from given points, a sprite's outline, an ellipse or a fixed box.
 * The generators clear the list first, so nothing of the former shape survives, and new paths
 * carry the polygon's memory label. No setter here checks coordinates; ZeroNonFinitePoints is a
 * separate step for that.
 */
#include "Runtime/Geometry/Polygon2D.h"

#include <cmath>
#include <cstring>

#include "Runtime/2D/SpritePhysicsShape.h"
#include "Runtime/Logging/LogAssert.h"

size_t Polygon2D::GetTotalPointCount() const
{
    size_t total = 0;
    for (const Path& path : m_Paths)
        total += path.size();
    return total;
}

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    m_Paths.clear();
    Path& path = m_Paths.emplace_back(MakePath());
    path.assign(points, points + count);
}

void Polygon2D::SetPathCount(int count)
{
    // Clamped before the casts below: size_t(-1) is the largest size_t, and the second loop would
    // try to append that many paths.
    if (count < 0)
        count = 0;
    while (m_Paths.size() > size_t(count))
        m_Paths.pop_back();
    while (m_Paths.size() < size_t(count))
        m_Paths.emplace_back(MakePath());
}

void Polygon2D::SetPath(int index, const Path& path)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.emplace_back(MakePath());
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    // A reference obtained from GetPath may be the destination itself, and assign must not read
    // from the elements it is replacing.
    if (&m_Paths[index] != &path)
        m_Paths[index].assign(path.begin(), path.end());
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, int alphaThreshold, bool keepHoles, float detail)
{
    m_Paths.clear();
    const SpritePhysicsShapeServices& services = GetSpritePhysicsShapeServices();
    const SpriteOutlinePaths* stored = services.getPhysicsShape != nullptr ? services.getPhysicsShape(sprite) : nullptr;
    if (stored != nullptr && !stored->empty())
    {
        for (const dynamic_array<Vector2f>& source : *stored)
            m_Paths.emplace_back(source, m_Label);
    }
    else if (services.generatePhysicsShape != nullptr)
    {
        SpriteOutlinePaths generated;
        services.generatePhysicsShape(sprite, alphaThreshold, keepHoles, generated, 0, detail);
        for (const dynamic_array<Vector2f>& source : generated)
            m_Paths.emplace_back(source, m_Label);
    }
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            point = point + offset;
}

void Polygon2D::GenerateRegularPolygon(int count, const Vector2f& radius, const Vector2f& center)
{
    m_Paths.clear();
    Path& path = m_Paths.emplace_back(MakePath());
    // A count of zero or less leaves one empty path, not zero paths, and never reaches the
    // division.
    if (count <= 0)
        return;
    float step = 6.2831855f / float(count);
    float angle = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // Subtracting the sine makes the order counter-clockwise: count 4, radius (1, 1) and
        // centre (0, 0) give (0, 1), then about (-1, 0).
        path.push_back(Vector2f(center.x - radius.x * std::sin(angle), center.y + radius.y * std::cos(angle)));
        angle += step;
    }
}

static bool IsFiniteBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Infinity and NaN have all eight exponent bits set: infinity is 0x7f800000, while 1.0f is
    // 0x3f800000 and passes.
    return (bits & 0x7f800000u) != 0x7f800000u;
}

void Polygon2D::ZeroNonFinitePoints()
{
    for (Path& path : m_Paths)
    {
        for (Vector2f& point : path)
        {
            if (!IsFiniteBits(point.x) || !IsFiniteBits(point.y))
                point = Vector2f(0, 0);
        }
    }
}

void Polygon2D::SetDefaultBox()
{
    static const Vector2f kBox[4] = {Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)};
    SetPoints(kBox, 4);
}
