/*
 * Computes sums, products, lengths, comparisons and movement steps directly on the float
 * components, and turns Euler angles into quaternions through an engine call. The larger members
 * build on the smaller ones: SmoothDamp caps its offset with ClampMagnitude, which normalises,
 * which in turn measures a length. The constants in VectorLimits decide when a vector is too short
 * to normalise and when two vectors count as equal. Vectors travel by value, so the caller's own
 * data changes only through the in-place Normalize and through SmoothDamp's velocity pointer.
 */
#pragma once
// The vectors' hot arithmetic, inline so that script code pays no call for it; the
// order of the float operations is the one each member states. Included by
// MathValueTypes.h; the rest of the members are in Vectors.cpp.

#include <bit>
#include <cmath>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "ScriptApi/Calls/CoreModule/QuaternionCalls.h"

namespace NuvroEngine
{
namespace VectorLimits
{
// A length must be strictly greater than this to be divided by; shorter vectors normalise to zero
// instead of blowing up rounding noise into a direction.
inline constexpr float kNormalizeThreshold = 9.99999975e-06f;
// One step below 1e-10.
inline constexpr float kEqualityThreshold = std::bit_cast<float>(0x2EDBE6FEu);
// The smallest positive float, so a length, which is not negative, is below it only when it is
// exactly zero.
inline constexpr float kSmallestPositive = std::bit_cast<float>(0x00000001u);
inline float Clamp01(float value)
{
    // NaN fails both comparisons and comes back unchanged.
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace VectorLimits

inline Vector2 Vector2::Scale(Vector2 a, Vector2 b)
{
    return {a.x * b.x, a.y * b.y};
}

inline float Vector2::Dot(Vector2 a, Vector2 b)
{
    return a.x * b.x + a.y * b.y;
}

inline float Vector2::magnitude() const
{
    return std::sqrt(x * x + y * y);
}

inline float Vector2::sqrMagnitude() const
{
    return x * x + y * y;
}

inline float Vector2::Distance(Vector2 a, Vector2 b)
{
    return (a - b).magnitude();
}

inline Vector2 operator+(Vector2 a, Vector2 b)
{
    return {a.x + b.x, a.y + b.y};
}

inline Vector2 operator-(Vector2 a, Vector2 b)
{
    return {a.x - b.x, a.y - b.y};
}

inline Vector2 operator*(Vector2 a, Vector2 b)
{
    return {a.x * b.x, a.y * b.y};
}

inline Vector2 operator/(Vector2 a, Vector2 b)
{
    return {a.x / b.x, a.y / b.y};
}

inline Vector2 operator-(Vector2 a)
{
    return {-a.x, -a.y};
}

inline Vector2 operator*(Vector2 a, float d)
{
    return {a.x * d, a.y * d};
}

inline Vector2 operator*(float d, Vector2 a)
{
    return {a.x * d, a.y * d};
}

inline Vector2 operator/(Vector2 a, float d)
{
    return {a.x / d, a.y / d};
}

inline bool operator==(Vector2 lhs, Vector2 rhs)
{
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    // Tolerant and strict: the squared distance must be below the limit, so no root is needed. A
    // NaN difference compares false, and since infinity minus infinity is NaN, a vector with an
    // infinite component does not equal itself here. Equals is the exact comparison.
    return dx * dx + dy * dy < VectorLimits::kEqualityThreshold;
}

inline Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
{
    // Clamping keeps the result between a and b: t = 2 gives the same point as t = 1, and t = -1
    // gives a.
    t = VectorLimits::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

inline Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
{
    const Vector3 d = target - current;
    const float distance = d.magnitude();
    // The first test returns the target itself, so arrival is exact and free of rounding. The
    // second catches a zero distance with a negative step, which would otherwise divide zero by
    // zero below.
    if (distance <= maxDistanceDelta || distance < VectorLimits::kSmallestPositive)
        return target;
    // From (0, 0, 0) towards (3, 4, 0) with a step of 2, the distance is 5, the direction (0.6,
    // 0.8, 0) and the result (1.2, 1.6, 0). A negative step moves away from the target.
    return current + d / distance * maxDistanceDelta;
}

inline Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3* currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // Keeps the division below finite when the time is zero or negative.
    smoothTime = (smoothTime > 0.0001f ? smoothTime : 0.0001f);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Shrinks from 1 towards 0 as the step grows, so a long frame closes more of the gap. With x =
    // 2 the sum is 1 + 2 + 1.92 + 1.88 = 6.8 and the factor about 0.147.
    const float decay = 1.0f / (1.0f + x + x * (x * 0.48f) + x * (x * (x * 0.235f)));
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    // The real target is kept because the next line replaces it with one no further away than the
    // speed limit allows; the overshoot test needs the real one.
    const Vector3 goal = target;
    target = current - change;
    // Must be computed before the velocity is overwritten, since both the new velocity and the
    // output use the step made from the old one.
    const Vector3 temp = (*currentVelocity + change * omega) * deltaTime;
    *currentVelocity = (*currentVelocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Positive when the output lies beyond the goal as seen from the start, which means that this
    // step passed it.
    if (Dot(goal - current, output - goal) > 0.0f)
    {
        // Assigned before the velocity, so the difference in the next statement is zero and the
        // motion stops at the goal.
        output = goal;
        *currentVelocity = (output - goal) / deltaTime;
    }
    return output;
}

inline Vector3 Vector3::Scale(Vector3 a, Vector3 b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

inline Vector3 Vector3::Cross(Vector3 lhs, Vector3 rhs)
{
    // The order of the operands sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and
    // swapping them gives (0, 0, -1).
    return {lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x};
}

inline float Vector3::Dot(Vector3 lhs, Vector3 rhs)
{
    return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z;
}

inline Vector3 Vector3::Normalize(Vector3 value)
{
    const float m = Magnitude(value);
    // A NaN length also fails this comparison and yields zero.
    return m > VectorLimits::kNormalizeThreshold ? value / m : zero();
}

inline void Vector3::Normalize()
{
    *this = Normalize(*this);
}

inline Vector3 Vector3::normalized() const
{
    return Normalize(*this);
}

inline float Vector3::Distance(Vector3 a, Vector3 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline Vector3 Vector3::ClampMagnitude(Vector3 vector, float maxLength)
{
    // Comparing squares spares the root for vectors already within the limit. An infinite limit is
    // never exceeded, so the vector then comes back untouched.
    if (vector.sqrMagnitude() > maxLength * maxLength)
        return vector.normalized() * maxLength;
    return vector;
}

inline float Vector3::Magnitude(Vector3 vector)
{
    return std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
}

inline float Vector3::magnitude() const
{
    return Magnitude(*this);
}

inline float Vector3::SqrMagnitude(Vector3 vector)
{
    return vector.x * vector.x + vector.y * vector.y + vector.z * vector.z;
}

inline float Vector3::sqrMagnitude() const
{
    return SqrMagnitude(*this);
}

inline Vector3 operator+(Vector3 a, Vector3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vector3 operator-(Vector3 a, Vector3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vector3 operator-(Vector3 a)
{
    return {-a.x, -a.y, -a.z};
}

inline Vector3 operator*(Vector3 a, float d)
{
    return {a.x * d, a.y * d, a.z * d};
}

inline Vector3 operator*(float d, Vector3 a)
{
    return {a.x * d, a.y * d, a.z * d};
}

inline Vector3 operator/(Vector3 a, float d)
{
    return {a.x / d, a.y / d, a.z / d};
}

inline bool operator==(Vector3 lhs, Vector3 rhs)
{
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    const float dz = lhs.z - rhs.z;
    return dx * dx + dy * dy + dz * dz < VectorLimits::kEqualityThreshold;
}

inline float Vector4::Dot(Vector4 a, Vector4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline float Vector4::Magnitude(Vector4 a)
{
    return std::sqrt(Dot(a, a));
}

inline float Vector4::magnitude() const
{
    return Magnitude(*this);
}

inline float Vector4::SqrMagnitude(Vector4 a)
{
    // All four components count, w included.
    return Dot(a, a);
}

inline float Vector4::sqrMagnitude() const
{
    return Dot(*this, *this);
}

inline Vector4 operator+(Vector4 a, Vector4 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

inline Vector4 operator-(Vector4 a, Vector4 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

inline Vector4 operator*(Vector4 a, float d)
{
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}

inline Vector4 operator/(Vector4 a, float d)
{
    return {a.x / d, a.y / d, a.z / d, a.w / d};
}

inline bool operator==(Vector4 lhs, Vector4 rhs)
{
    return Vector4::SqrMagnitude(lhs - rhs) < VectorLimits::kEqualityThreshold;
}
// Rotations from Euler angles: the engine's conversion behind one internal call, inline
// so that a script Euler costs that call alone.
namespace QuaternionEulerCalls
{
inline constexpr float kDegreesToRadians = 0.017453292f;
// An inline variable, so every source file that includes this header shares one call object.
inline ScriptRuntime::ScriptCall<QuaternionCalls::Internal_FromEulerRad_Injected> fromEulerRad;
} // namespace QuaternionEulerCalls

inline Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result{};
    // The engine reads the angles and writes the quaternion through the address of the first
    // float, so the components must stay adjacent and in order.
    QuaternionEulerCalls::fromEulerRad(&euler.x, &result.x);
    return result;
}

inline Quaternion Quaternion::Euler(float x, float y, float z)
{
    const float k = QuaternionEulerCalls::kDegreesToRadians;
    // Callers give degrees while the call takes radians: 90 becomes about 1.5708. Code that
    // already has radians must use Internal_FromEulerRad directly.
    return Internal_FromEulerRad(Vector3{x * k, y * k, z * k});
}

inline Quaternion Quaternion::Euler(Vector3 euler)
{
    return Euler(euler.x, euler.y, euler.z);
}
} // namespace NuvroEngine
