#pragma once
// The touch record scripts receive: 14 fields of 32 bits, packed in this order with no
// gaps, copied to the script side as one block. Positions are screen pixels with the
// origin at the bottom left; rawPosition is the view's own point, origin top left.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

enum TouchType : int32_t
{
    kTouchDirect = 0,
    kTouchIndirect = 1,
    kTouchStylus = 2,
};

struct Touch
{
    int32_t fingerId;
    Vector2f position;
    Vector2f rawPosition;
    Vector2f deltaPosition;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
    int32_t type;
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(Touch) == 14 * 4 + 3 * 4, "Touch is 17 words: 14 fields, three of them pairs");

inline bool IsTouchFinished(int32_t phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}
