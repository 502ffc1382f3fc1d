#pragma once
// Axis-aligned rectangle stored as its lower-left corner and its size.
// The members keep the order x, y, width, height: every serialized form
// transfers them in that order.

#include "Runtime/Math/Vector2.h"

template<typename T>
class RectT
{
public:
    T x, y, width, height;

    constexpr RectT() : x(0), y(0), width(0), height(0) {}
    constexpr RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    T GetXMax() const { return x + width; }
    T GetYMax() const { return y + height; }
    T GetWidth() const { return width; }
    T GetHeight() const { return height; }

    void Set(T inX, T inY, T inWidth, T inHeight)
    {
        x = inX;
        y = inY;
        width = inWidth;
        height = inHeight;
    }

    bool IsEmpty() const { return width <= 0 || height <= 0; }

    // Half-open on the far edges, so two rectangles that share an edge never
    // both claim a point on it.
    bool Contains(T px, T py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    bool operator==(const RectT& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const RectT& o) const { return !(*this == o); }
};

typedef RectT<float> Rectf;

inline Vector2f GetPosition(const Rectf& r) { return Vector2f(r.x, r.y); }
inline Vector2f GetSize(const Rectf& r) { return Vector2f(r.width, r.height); }
