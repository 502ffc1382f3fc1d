/*
 * A plain x, y pair with componentwise arithmetic; indexing steps from x, so the two members must
 * stay adjacent and in order.
 */
#pragma once
// Two-component float vector.

struct Vector2f
{
    float x, y;

    // Leaves both components uninitialised.
    Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector2f operator+(const Vector2f& o) const { return Vector2f(x + o.x, y + o.y); }
    Vector2f operator-(const Vector2f& o) const { return Vector2f(x - o.x, y - o.y); }
    Vector2f operator*(float s) const { return Vector2f(x * s, y * s); }
    bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
};
