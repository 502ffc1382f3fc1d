#pragma once

#include <cmath>

namespace Tween
{
// The value kinds a tween moves. They are plain records: the script side converts its
// own vectors and colours to and from them in its getters and setters.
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
    float r = 0, g = 0, b = 0, a = 0;
};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
inline Color Lerp(const Color& a, const Color& b, float t)
{
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

inline float Add(float a, float b) { return a + b; }
inline Vector2 Add(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
inline Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Color Add(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

inline float Distance(float a, float b) { return std::fabs(b - a); }
inline float Distance(const Vector2& a, const Vector2& b) { return std::hypot(b.x - a.x, b.y - a.y); }
inline float Distance(const Vector3& a, const Vector3& b)
{
    float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return std::sqrt(x * x + y * y + z * z);
}
inline float Distance(const Color& a, const Color& b)
{
    float r = b.r - a.r, g = b.g - a.g, bl = b.b - a.b, al = b.a - a.a;
    return std::sqrt(r * r + g * g + bl * bl + al * al);
}

// The end angle (degrees) nearest the start that shows the same orientation, so that a
// rotation takes the short way: each angle's difference from the start falls in
// [-180, 180]. Values that are not angles are left as they are.
inline float ShortestAngle(float from, float to)
{
    float difference = std::remainder(to - from, 360.0f);
    return from + difference;
}
inline Vector3 ShortestAngles(const Vector3& from, const Vector3& to)
{
    return {ShortestAngle(from.x, to.x), ShortestAngle(from.y, to.y), ShortestAngle(from.z, to.z)};
}
inline float ShortestAngles(float from, float to) { return ShortestAngle(from, to); }
inline Vector2 ShortestAngles(const Vector2&, const Vector2& to) { return to; }
inline Color ShortestAngles(const Color&, const Color& to) { return to; }
}
