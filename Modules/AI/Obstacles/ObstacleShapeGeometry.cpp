#include "Modules/AI/Obstacles/ObstacleShapeGeometry.h"

#include <algorithm>
#include <cmath>

bool ComparePoints2D(const Vector2f& a, const Vector2f& b)
{
    if (a.x != b.x)
        return a.x < b.x;
    return a.y < b.y;
}

namespace
{
// Positive when q lies to the left of prev -> last (seen with x right and z up).
float TurnValue(const Vector2f& prev, const Vector2f& last, const Vector2f& q)
{
    return (last.y - prev.y) * (q.x - prev.x) - (last.x - prev.x) * (q.y - prev.y);
}
}

void ConvexHull2D(const Vector2f* points, int count, Outline2D& outline)
{
    outline.clear();
    if (count < 2)
        return;
    dynamic_array<Vector2f> sorted(kMemTempAlloc);
    sorted.assign(points, points + count);
    // NaN coordinates would make the order inconsistent: they sort as they come.
    std::stable_sort(sorted.begin(), sorted.end(), ComparePoints2D);
    outline.reserve(size_t(count) + 1);
    for (int i = 0; i < count; ++i)
    {
        while (outline.size() >= 2 && TurnValue(outline[outline.size() - 2], outline.back(), sorted[i]) <= 0.0f)
            outline.pop_back();
        outline.push_back(sorted[i]);
    }
    const size_t lower = outline.size() + 1;
    for (int i = count - 2; i >= 0; --i)
    {
        while (outline.size() >= lower && TurnValue(outline[outline.size() - 2], outline.back(), sorted[i]) <= 0.0f)
            outline.pop_back();
        outline.push_back(sorted[i]);
    }
    outline.pop_back();  // repeats the first point
}

namespace
{
float DistanceToSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = b - a;
    const float lengthSqr = d.x * d.x + d.y * d.y;
    if (lengthSqr <= 0.0f)
        return std::sqrt((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y));
    float t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / lengthSqr;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + d.x * t - p.x, ey = a.y + d.y * t - p.y;
    return std::sqrt(ex * ex + ey * ey);
}
}

void SimplifyPolygon2D(Outline2D& outline, float tolerance)
{
    if (outline.size() < 3)
        return;
    size_t i = 0;
    while (i < outline.size() && outline.size() > 2)
    {
        const size_t n = outline.size();
        const Vector2f& previous = outline[(i + n - 1) % n];
        const Vector2f& next = outline[(i + 1) % n];
        if (DistanceToSegment2D(outline[i], previous, next) < tolerance)
            outline.erase(outline.begin() + i);  // the point moving into i is tested next
        else
            ++i;
    }
}
