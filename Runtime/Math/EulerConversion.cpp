/*
 * Converts between unit quaternions and Euler angles in radians for six rotation orders. Going to
 * a quaternion multiplies three single-axis rotations. Going back, ComputeTerms turns the
 * quaternion into the arguments of the angle formulas for the order, and kAxes says which output
 * component each angle belongs to. The scalar and SIMD-named versions share those terms but differ
 * in arithmetic, library functions against polynomials, and in gimbal lock: the first zeroes the
 * first-applied axis, the second the last-applied one. Their angles may therefore differ there.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Math/FloatEstimates.h"
#include "Runtime/Math/RotationOrder.h"

namespace
{
// Compared with |k|, which is 0.5 when the middle angle is exactly 90 degrees. 2 * 0.499999 =
// 0.999998 is the sine of an angle about 0.002 rad short of that, so this is the width of the lock
// zone.
constexpr float kSingularBound = 0.499999f;
constexpr float kSingularBoundSquared = 0.99999595f; // (2 * 0.499999)^2
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// The three axes of an order, first-applied first.
constexpr int kAxes[kRotationOrderCount][3] = {
    {0, 1, 2}, // XYZ
    {0, 2, 1}, // XZY
    {1, 2, 0}, // YZX
    {1, 0, 2}, // YXZ
    {2, 0, 1}, // ZXY
    {2, 1, 0}, // ZYX
};

Quaternionf AxisRotation(int axis, float angle)
{
    // A quaternion holds the sine and cosine of half the angle.
    float s = std::sin(angle * 0.5f);
    float c = std::cos(angle * 0.5f);
    Quaternionf q(0.0f, 0.0f, 0.0f, c);
    q[axis] = s;
    return q;
}

float ScaledAsin(float sign, float k)
{
    // Rounding can carry 2k slightly past 1, where the arcsine would be NaN.
    double s = std::clamp(2.0 * static_cast<double>(k), -1.0, 1.0);
    return static_cast<float>(sign * std::asin(s));
}

// Arguments of the angle formulas for one order: the middle angle is
// middleSign * asin(2k), the outer ones atan2(y, x), and in gimbal lock the
// last-applied axis takes atan2(lockY, lockX).
struct EulerTerms
{
    float k;
    float middleSign;
    float firstY, firstX;
    float lastY, lastX;
    float lockY, lockX;
};

// The terms are entries of the rotation matrix for a unit quaternion. Both arguments of an outer
// angle carry the cosine of the middle angle as a factor, which cancels in atan2 but goes to zero
// at 90 degrees, hence the separate lock terms. For XYZ and a pure Y turn of 0.4, k = -y * w =
// -sin(0.4) / 2, and middleSign -1 gives 0.4 back.
EulerTerms ComputeTerms(float x, float y, float z, float w, RotationOrder order)
{
    float ww = w * w, xx = x * x, yy = y * y, zz = z * z;
    EulerTerms t;
    switch (order)
    {
        case kOrderXYZ:
            t.k = x * z - y * w;
            t.middleSign = -1.0f;
            t.firstY = 2.0f * (y * z + x * w), t.firstX = ww - xx - yy + zz;
            t.lastY = 2.0f * (x * y + z * w), t.lastX = ww + xx - yy - zz;
            // All six orders share one pattern. Let f be firstY / 2, f' be f with its product
            // without w negated, and k' be k with its w product negated. Then lockY = k * f' + f *
            // k' and lockX = f * f' - k * k'. ZXY is written with both factors of some products
            // negated, which changes nothing.
            t.lockY = (x * z - y * w) * (x * w - y * z) + (y * z + x * w) * (x * z + y * w);
            t.lockX = (y * z + x * w) * (x * w - y * z) - (x * z - y * w) * (x * z + y * w);
            break;
        case kOrderXZY:
            t.k = x * y + z * w;
            t.middleSign = 1.0f;
            t.firstY = 2.0f * (x * w - y * z), t.firstX = ww - xx + yy - zz;
            t.lastY = 2.0f * (y * w - x * z), t.lastX = ww + xx - yy - zz;
            t.lockY = (x * y + z * w) * (y * z + x * w) + (x * w - y * z) * (x * y - z * w);
            t.lockX = (x * w - y * z) * (y * z + x * w) - (x * y + z * w) * (x * y - z * w);
            break;
        case kOrderYZX:
            t.k = x * y - z * w;
            t.middleSign = -1.0f;
            t.firstY = 2.0f * (x * z + y * w), t.firstX = ww + xx - yy - zz;
            t.lastY = 2.0f * (y * z + x * w), t.lastX = ww - xx + yy - zz;
            t.lockY = (x * y - z * w) * (y * w - x * z) + (x * z + y * w) * (x * y + z * w);
            t.lockX = (x * z + y * w) * (y * w - x * z) - (x * y - z * w) * (x * y + z * w);
            break;
        case kOrderYXZ:
            t.k = y * z + x * w;
            t.middleSign = 1.0f;
            t.firstY = 2.0f * (y * w - x * z), t.firstX = ww - xx - yy + zz;
            t.lastY = 2.0f * (z * w - x * y), t.lastX = ww - xx + yy - zz;
            t.lockY = (y * z + x * w) * (x * z + y * w) + (y * w - x * z) * (y * z - x * w);
            t.lockX = (y * w - x * z) * (x * z + y * w) - (y * z + x * w) * (y * z - x * w);
            break;
        case kOrderZXY:
            t.k = y * z - x * w;
            t.middleSign = -1.0f;
            t.firstY = 2.0f * (x * y + z * w), t.firstX = ww - xx + yy - zz;
            t.lastY = 2.0f * (x * z + y * w), t.lastX = ww - xx - yy + zz;
            t.lockY = (x * y + z * w) * (y * z + x * w) + (x * w - y * z) * (x * y - z * w);
            t.lockX = (x * w - y * z) * (y * z + x * w) - (x * y + z * w) * (x * y - z * w);
            break;
        case kOrderZYX:
        default:
            t.k = x * z + y * w;
            t.middleSign = 1.0f;
            t.firstY = 2.0f * (z * w - x * y), t.firstX = ww + xx - yy - zz;
            t.lastY = 2.0f * (x * w - y * z), t.lastX = ww - xx - yy + zz;
            t.lockY = (x * z + y * w) * (x * y + z * w) + (z * w - x * y) * (x * z - y * w);
            t.lockX = (z * w - x * y) * (x * y + z * w) - (x * z + y * w) * (x * z - y * w);
            break;
    }
    return t;
}

// Arc tangent of u >= 0 by the polynomial the vector code uses.
float AtanPolynomial(float u)
{
    auto p = [](float v) {
        return 0.99999946f + v * (-0.3332646f + v * (0.19881524f + v * (-0.13487266f + v * (0.08387136f + v * (-0.037013143f + v * 0.007862508f)))));
    };
    // The polynomial is used only for arguments up to 1; larger ones go through atan(u) = pi/2 -
    // atan(1/u). An infinite u has inverse 0 and gives exactly pi/2.
    if (u <= 1.0f)
        return u * p(u * u);
    float inverse = 1.0f / u;
    return kHalfPi - inverse * p(inverse * inverse);
}

float Atan2Polynomial(float a, float b)
{
    float t = a * ReciprocalRefined(b);
    float u = std::fabs(t);
    // When b is 0 the reciprocal is infinite, so a non-zero a gives pi/2, while a = 0 gives 0 *
    // infinity, a NaN that is turned into angle 0.
    float angle = std::isnan(u) ? 0.0f : AtanPolynomial(u);
    // The angle so far ignores signs. For a = 1, b = -1 it is pi/4, mirrored here to 3pi/4; the
    // sign of a then picks the half-plane.
    if (b < 0.0f)
        angle = kPi - angle;
    return std::copysign(angle, a);
}

// Uses asin(s) = atan(s / sqrt(1 - s * s)), so |s| must not exceed 1. At exactly 1 the inverse
// root is infinite and the result is pi/2 with the sign of s.
float AsinPolynomial(float s)
{
    float d = 1.0f - s * s;
    float t = s * InvSqrtRefined(d);
    return std::copysign(AtanPolynomial(std::fabs(t)), t);
}
}

// The axes as constants, so that each axis rotation is built in registers.
template<int First, int Middle, int Last>
Quaternionf EulerToQuaternionInOrder(const Vector3f& euler)
{
    Quaternionf first = AxisRotation(First, euler[First]);
    Quaternionf middle = AxisRotation(Middle, euler[Middle]);
    Quaternionf last = AxisRotation(Last, euler[Last]);
    // The rightmost factor acts first, so XYZ gives qz * qy * qx.
    return QuaternionMultiply(QuaternionMultiply(last, middle), first);
}

// Each order's conversion and its two products inlined: the compiler keeps them out of
// line otherwise, six orders over, and the calls cost as much as the products.
[[gnu::flatten]] Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order)
{
    switch (order)
    {
        case kOrderXYZ: return EulerToQuaternionInOrder<0, 1, 2>(euler);
        case kOrderXZY: return EulerToQuaternionInOrder<0, 2, 1>(euler);
        case kOrderYZX: return EulerToQuaternionInOrder<1, 2, 0>(euler);
        case kOrderYXZ: return EulerToQuaternionInOrder<1, 0, 2>(euler);
        case kOrderZYX: return EulerToQuaternionInOrder<2, 1, 0>(euler);
        // kOrderZXY has no case of its own and is handled here.
        default: return EulerToQuaternionInOrder<2, 0, 1>(euler);
    }
}

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    // The order indexes the table directly, so it must be one of the six values.
    const int* axes = kAxes[order];
    EulerTerms t = ComputeTerms(q.x, q.y, q.z, q.w, order);
    Vector3f euler;
    euler[axes[1]] = ScaledAsin(t.middleSign, t.k);
    if (std::fabs(t.k) >= kSingularBound)
    {
        // In lock only a combination of the outer angles is determined, so the first is set to 0
        // and the last carries the whole turn.
        euler[axes[0]] = 0.0f;
        euler[axes[2]] = std::atan2(t.lockY, t.lockX);
    }
    else
    {
        euler[axes[0]] = std::atan2(t.firstY, t.firstX);
        euler[axes[2]] = std::atan2(t.lastY, t.lastX);
    }
    return euler;
}

Vector4f QuaternionToEulerSIMD(const Vector4f& v, RotationOrder order)
{
    const int* axes = kAxes[order];
    EulerTerms t = ComputeTerms(v.x, v.y, v.z, v.w, order);
    float s = 2.0f * t.k;
    Vector4f euler(0.0f, 0.0f, 0.0f, 0.0f);
    // Squaring tests both signs at once.
    if (s * s >= kSingularBoundSquared)
    {
        float middle = t.middleSign * AsinPolynomial(std::clamp(s, -1.0f, 1.0f));
        euler[axes[1]] = middle;
        euler[axes[2]] = 0.0f;
        // With the last rotation zero, q = qMiddle * qFirst: the first axis takes what
        // remains of q after the middle rotation.
        Quaternionf q(v.x, v.y, v.z, v.w);
        Quaternionf rest = QuaternionMultiply(Conjugate(AxisRotation(axes[1], middle)), q);
        // q and -q are the same rotation. A non-negative w keeps the half angle within 90 degrees,
        // so the doubled angle stays within pi.
        if (rest.w < 0.0f)
            rest = -rest;
        euler[axes[0]] = 2.0f * Atan2Polynomial(rest[axes[0]], rest.w);
    }
    else
    {
        // No clamp is needed: s * s is below the bound here, so the root's argument stays
        // positive.
        euler[axes[1]] = t.middleSign * AsinPolynomial(s);
        euler[axes[0]] = Atan2Polynomial(t.firstY, t.firstX);
        euler[axes[2]] = Atan2Polynomial(t.lastY, t.lastX);
    }
    return euler;
}
