#pragma once
// Outline paths of the polygon and composite colliders: their conversion to the integer
// coordinates of the polygon clipper (collider units × 10000000), their union, and their
// decomposition into the convex polygons of at most 8 vertices that the solver accepts.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class ColliderShapeList2D;
class Polygon2D;

struct IntegerPoint2D
{
    int64_t X = 0;
    int64_t Y = 0;
    bool operator==(const IntegerPoint2D& other) const = default;
};
typedef std::vector<IntegerPoint2D> IntegerPath2D;
typedef std::vector<IntegerPath2D> IntegerPaths2D;
typedef std::vector<dynamic_array<Vector2f>> FloatPaths2D;

inline constexpr float kIntegerPathScale = 10000000.0f;
inline constexpr float kIntegerPathInverseScale = 1e-7f;

// A coordinate × 10000000 formed in single precision, truncated toward zero (0 when not finite).
int64_t ToIntegerCoordinate(float value);
// Each point p becomes M(p + offset) × 10000000, truncated toward zero.
IntegerPaths2D ToIntegerPaths(const Polygon2D& paths, const Matrix4x4f& colliderToBody, const Vector2f& offset);
// The union of closed paths under the non-zero rule, cleaned at distance 1.415.
IntegerPaths2D UnitePaths(const IntegerPaths2D& paths);
// The union of closed paths under the given rule, as the composite's entries are made.
IntegerPaths2D UnitePathsWithRule(const IntegerPaths2D& paths, bool evenOdd);
// The union of the subject with the clip paths, or the subject without them, both under
// the non-zero rule.
enum class PathCombination
{
    kUnion,
    kDifference,
};
IntegerPaths2D CombinePaths(const IntegerPaths2D& subject, const IntegerPaths2D& clip, PathCombination combination);
FloatPaths2D ToFloatPaths(const IntegerPaths2D& paths, float scale);

// Tessellates the paths (odd winding) and appends one polygon shape per convex piece of
// at most 8 vertices that passes the validity test; points are welded by the tolerance.
// False when no shape was appended.
bool DecomposePolygonPaths(ColliderShapeList2D& shapes, const FloatPaths2D& paths, const Matrix4x4f& colliderToBody, const Vector2f& offset,
                           float tolerance);
