/*
 * Checks the conversions for all six orders against independently multiplied axis rotations,
 * against each other and by round trip. Round trips compare rotations rather than angles, because
 * different angle triples can describe the same rotation, above all in gimbal lock. The last test
 * pins down which outer axis each version zeroes there and how near to 90 degrees that begins.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/RotationOrder.h"

namespace
{
constexpr float kHalfPi = 1.5707964f;
// The component holding each order's middle angle, indexed by the order's value; it has to match
// the middle column of the converter's axis table.
constexpr int kMiddleAxis[kRotationOrderCount] = {1, 2, 2, 0, 0, 1};

bool SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    // A quaternion and its negation describe the same rotation, so either sign is accepted.
    return CompareApproximately(a, b, epsilon) || CompareApproximately(a, -b, epsilon);
}

// Unit quaternions in general position and with the middle angle at +-90 degrees.
std::vector<Vector3f> SampleAngles()
{
    // The 90 degree samples put both signs on y, x and z in turn, so each order meets lock on its
    // own middle axis. For the other orders the same samples are ordinary angles.
    return {
        Vector3f(0.3f, 0.4f, 0.5f),  Vector3f(-1.2f, 0.9f, 2.5f), Vector3f(2.9f, -1.4f, -0.2f),
        Vector3f(0.0f, 0.0f, 0.0f),  Vector3f(0.7f, kHalfPi, 0.2f), Vector3f(0.7f, -kHalfPi, 0.2f),
        Vector3f(kHalfPi, 0.3f, 0.1f), Vector3f(-kHalfPi, 0.3f, 0.1f), Vector3f(0.2f, 0.1f, -kHalfPi),
        Vector3f(0.2f, 0.1f, kHalfPi),
    };
}
}

TEST(EulerConversion, IdentityGivesZeroForEveryOrder)
{
    for (int order = 0; order < kRotationOrderCount; ++order)
    {
        EXPECT_EQ(QuaternionToEuler(Quaternionf::identity(), RotationOrder(order)), Vector3f::zero) << order;
        Vector4f simd = QuaternionToEulerSIMD(Vector4f(0.0f, 0.0f, 0.0f, 1.0f), RotationOrder(order));
        EXPECT_NEAR(simd.x, 0.0f, 1e-7f);
        EXPECT_NEAR(simd.y, 0.0f, 1e-7f);
        EXPECT_NEAR(simd.z, 0.0f, 1e-7f);
    }
}

TEST(EulerConversion, OrderTableComposesFirstLetterFirst)
{
    Vector3f angles(0.3f, 0.4f, 0.5f);
    Quaternionf qx = AxisAngleToQuaternion(Vector3f::xAxis, angles.x);
    Quaternionf qy = AxisAngleToQuaternion(Vector3f::yAxis, angles.y);
    Quaternionf qz = AxisAngleToQuaternion(Vector3f::zAxis, angles.z);
    // Listed in the order of the enumerators, with the first-applied rotation rightmost.
    const Quaternionf expected[kRotationOrderCount] = {qz * qy * qx, qy * qz * qx, qx * qz * qy,
                                                       qz * qx * qy, qy * qx * qz, qx * qy * qz};
    for (int order = 0; order < kRotationOrderCount; ++order)
        EXPECT_TRUE(CompareApproximately(EulerToQuaternion(angles, RotationOrder(order)), expected[order], 1e-6f)) << order;
    // Guards against a conversion that ignores the order argument.
    EXPECT_FALSE(SameRotation(EulerToQuaternion(angles, kOrderZXY), EulerToQuaternion(angles, kOrderXYZ), 1e-3f));
}

TEST(EulerConversion, RoundTripsInAllOrders)
{
    for (int order = 0; order < kRotationOrderCount; ++order)
    {
        for (const Vector3f& angles : SampleAngles())
        {
            RotationOrder o = RotationOrder(order);
            Quaternionf q = EulerToQuaternion(angles, o);
            // At +-90 degrees the arcsine of a value within rounding of 1 costs up to
            // about 3e-4 rad of the middle angle.
            bool locked = std::fabs(angles[kMiddleAxis[order]]) == kHalfPi;
            // A sample counts as locked only if its 90 degree component is this order's middle
            // axis: (0.7, pi/2, 0.2) is locked for XYZ and ZYX alone. The exact comparison works
            // because the samples use the same constant.
            float tolerance = locked ? 5e-4f : 2e-5f;
            Quaternionf scalar = EulerToQuaternion(QuaternionToEuler(q, o), o);
            EXPECT_TRUE(SameRotation(scalar, q, tolerance)) << "order " << order << " angles " << angles.x << " " << angles.y << " " << angles.z;
            Vector4f simd = QuaternionToEulerSIMD(Vector4f(q.x, q.y, q.z, q.w), o);
            Quaternionf vectorised = EulerToQuaternion(Vector3f(simd.x, simd.y, simd.z), o);
            EXPECT_TRUE(SameRotation(vectorised, q, tolerance)) << "simd order " << order << " angles " << angles.x << " " << angles.y << " " << angles.z;
        }
    }
}

TEST(EulerConversion, VectorisedTwinAgreesOutsideGimbalLock)
{
    for (int order = 0; order < kRotationOrderCount; ++order)
    {
        // For XZY and YZX the middle angle is 2.5, beyond 90 degrees, so the result is a different
        // triple for the same rotation. That is why the two versions are compared with each other
        // and not with the input.
        Quaternionf q = EulerToQuaternion(Vector3f(-1.2f, 0.9f, 2.5f), RotationOrder(order));
        Vector3f scalar = QuaternionToEuler(q, RotationOrder(order));
        Vector4f simd = QuaternionToEulerSIMD(Vector4f(q.x, q.y, q.z, q.w), RotationOrder(order));
        EXPECT_NEAR(simd.x, scalar.x, 2e-6f);
        EXPECT_NEAR(simd.y, scalar.y, 2e-6f);
        EXPECT_NEAR(simd.z, scalar.z, 2e-6f);
    }
}

TEST(EulerConversion, GimbalLockGivesOneOuterAxisZero)
{
    Quaternionf q = EulerToQuaternion(Vector3f(0.0f, kHalfPi, 0.0f), kOrderXYZ);
    Vector3f scalar = QuaternionToEuler(q, kOrderXYZ);
    // The scalar version zeroes x, the first-applied axis of XYZ; the other one zeroes z, the
    // last-applied.
    EXPECT_EQ(scalar.x, 0.0f);
    EXPECT_NEAR(scalar.y, kHalfPi, 5e-4f);
    Vector4f simd = QuaternionToEulerSIMD(Vector4f(q.x, q.y, q.z, q.w), kOrderXYZ);
    EXPECT_EQ(simd.z, 0.0f);
    EXPECT_NEAR(simd.y, kHalfPi, 1e-3f);

    // The lock zone reaches 0.0015 rad from 90 degrees but not 0.003.
    struct Case
    {
        float shortOf90;
        bool singular;
    };
    // The sine at 0.0015 rad short of 90 degrees is about 0.9999989, above the 0.999998 bound; at
    // 0.003 it is about 0.9999955, below it.
    for (Case c : {Case{0.0015f, true}, Case{0.003f, false}})
    {
        Quaternionf near = EulerToQuaternion(Vector3f(0.3f, kHalfPi - c.shortOf90, 0.2f), kOrderXYZ);
        Vector3f e = QuaternionToEuler(near, kOrderXYZ);
        Vector4f v = QuaternionToEulerSIMD(Vector4f(near.x, near.y, near.z, near.w), kOrderXYZ);
        // Both outer inputs are non-zero, so an outer angle of exactly 0 shows that the lock
        // branch ran.
        EXPECT_EQ(e.x == 0.0f, c.singular) << c.shortOf90;
        EXPECT_EQ(v.z == 0.0f, c.singular) << c.shortOf90;
        if (!c.singular)
        {
            // So close to lock both atan2 arguments are scaled by a cosine of about 0.003, which
            // magnifies rounding, hence the looser tolerance.
            EXPECT_NEAR(e.x, 0.3f, 1e-3f);
        }
    }
}
