#pragma once
// Small rules shared by the 2D physics classes.

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>

inline constexpr float kPhysics2DDegreesToRadians = 0.017453292f;
inline constexpr float kPhysics2DRadiansToDegrees = 57.29578f;

// Wakes a moving body; a static body is kept asleep instead.
inline void WakeBody2D(b2Body& body)
{
    body.SetAwake(body.GetType() != b2_staticBody);
}

// Clamps, and NaN becomes the lower bound: an unusable value never reaches the solver.
inline float ClampNotNaN(float value, float low, float high)
{
    if (std::isnan(value))
        return low;
    return std::clamp(value, low, high);
}

// Edge radii: negative or not finite become 0, the rest at most 1000000.
inline float CorrectedEdgeRadius2D(float radius)
{
    return radius >= 0.0f && std::isfinite(radius) ? std::min(radius, 1000000.0f) : 0.0f;
}
