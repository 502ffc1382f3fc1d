/*
 * Checks the quaternion and vector helpers against results that can be worked out by hand, leaning
 * on inputs where a formula loses its axis or divides by zero: half turns, zero and flat matrices,
 * parallel and opposite vectors. Rotations that may come back with either sign go through
 * ExpectSameRotation, while direct comparisons also pin the sign. Each test builds its own inputs,
 * so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// q and -q are the same rotation.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    // One sign has to fit all four components at once; a mix of signs fails.
    EXPECT_TRUE(CompareApproximately(a, b, epsilon) || CompareApproximately(a, -b, epsilon))
        << a.x << " " << a.y << " " << a.z << " " << a.w << " vs " << b.x << " " << b.y << " " << b.z << " " << b.w;
}
}

TEST(Quaternion, ProductAppliesRightOperandFirst)
{
    // Both are quarter turns. In the other order y would go to -x about z and stay there about x,
    // so the check tells the two orders apart.
    Quaternionf aboutZ = AxisAngleToQuaternion(Vector3f::zAxis, 1.5707964f);
    Quaternionf aboutX = AxisAngleToQuaternion(Vector3f::xAxis, 1.5707964f);
    // x first: y goes to z, then z about z stays z.
    Vector3f v = RotateVectorByQuat(aboutZ * aboutX, Vector3f::yAxis);
    EXPECT_TRUE(CompareApproximately(v, Vector3f::zAxis, 1e-6f));
}

TEST(Quaternion, MatrixRoundTrip)
{
    // The first four have w, x, y and z in turn as their largest component, so a conversion that
    // branches on the largest one meets each case.
    const Quaternionf rotations[] = {
        Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)),
        Normalize(Quaternionf(0.9f, -0.1f, 0.2f, 0.05f)),
        Normalize(Quaternionf(-0.2f, 0.8f, 0.1f, -0.1f)),
        Normalize(Quaternionf(0.1f, -0.1f, -0.9f, 0.2f)),
        Quaternionf(1.0f, 0.0f, 0.0f, 0.0f), // half a turn about x: trace -1
    };
    for (const Quaternionf& q : rotations)
    {
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        // The matrix is the same for q and -q, so the sign cannot survive the trip.
        ExpectSameRotation(MatrixToQuaternion(m), q, 1e-6f);
    }
    Matrix3x3f halfTurn;
    QuaternionToMatrix(Quaternionf(1.0f, 0.0f, 0.0f, 0.0f), halfTurn);
    Quaternionf q = MatrixToQuaternion(halfTurn);
    // Exact comparison works because this matrix is diag(1, -1, -1), free of rounding. The sign of
    // x stays open.
    EXPECT_EQ(std::fabs(q.x), 1.0f);
    EXPECT_EQ(q.w, 0.0f);
}

TEST(Quaternion, ExtractRotationOfScaledAndDegenerateMatrices)
{
    Quaternionf rotation = Normalize(Quaternionf(0.3f, 0.1f, -0.4f, 0.8f));
    Matrix4x4f scaled;
    scaled.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), rotation, Vector3f(1.0f, 2.0f, 3.0f));
    ExpectSameRotation(ExtractRotation(scaled), rotation, 1e-5f);

    Matrix4x4f zero;
    zero.SetZero();
    Quaternionf fromZero = ExtractRotation(zero);
    // A zero matrix holds no rotation, so only unit length is required, not a particular value.
    EXPECT_NEAR(Magnitude(fromZero), 1.0f, 1e-5f);

    Matrix4x4f flat = Matrix4x4f::identity;
    // Of these entries only (2, 2) is non-zero in the identity. What remains is diag(1, 1, 0, 1),
    // whose lost axis has to be rebuilt from the other two.
    flat.Get(0, 2) = flat.Get(1, 2) = flat.Get(2, 2) = 0.0f;
    ExpectSameRotation(ExtractRotation(flat), Quaternionf::identity(), 1e-5f);
}

TEST(Quaternion, Slerp)
{
    Quaternionf q = Normalize(Quaternionf(0.2f, 0.3f, 0.1f, 0.9f));
    // Blending the raw components halfway would give zero; the sign has to be flipped first.
    ExpectSameRotation(Slerp(q, -q, 0.5f), q, 1e-6f);

    Quaternionf a = Quaternionf::identity();
    Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 2.0f);
    Quaternionf halfway = Slerp(a, b, 0.5f);
    ExpectSameRotation(halfway, AxisAngleToQuaternion(Vector3f::yAxis, 1.0f), 1e-6f);
    // The full turn is expected, 2 radians, not the 1 radian between the two four-component
    // vectors, whose dot is cos(1).
    EXPECT_NEAR(AngleBetween(a, b), 2.0f, 1e-5f);

    // Close rotations (dot 0.96) take the normalised linear path.
    Quaternionf near = Normalize(Quaternionf(0.0f, std::sqrt(1.0f - 0.96f * 0.96f), 0.0f, 0.96f));
    Quaternionf mid = Slerp(a, near, 0.5f);
    Quaternionf linear = Normalize(a + (near - a) * 0.5f);
    // Epsilon 0 leaves no room for rounding, so Slerp has to evaluate the same expression as
    // above.
    EXPECT_TRUE(CompareApproximately(mid, linear, 0.0f));
}

TEST(Quaternion, LookRotation)
{
    // Forward is parallel to up, so up cannot settle the roll. A quarter turn about x, taking z to
    // y, is still expected, and the length 2 must not matter.
    Quaternionf q = QuaternionLookRotation(Vector3f(0.0f, 2.0f, 0.0f), Vector3f::yAxis);
    EXPECT_TRUE(CompareApproximately(q, Quaternionf(-0.70710677f, 0.0f, 0.0f, 0.70710677f), 1e-5f));

    Quaternionf unchanged(0.5f, 0.5f, 0.5f, 0.5f);
    // For the same parallel directions this function reports failure, and the preset value shows
    // that the output is not written.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0.0f, 3.0f, 0.0f), Vector3f::yAxis, &unchanged));
    EXPECT_EQ(unchanged, Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));

    Quaternionf forwardX = QuaternionLookRotation(Vector3f::xAxis, Vector3f::yAxis);
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(forwardX, Vector3f::zAxis), Vector3f::xAxis, 1e-6f));

    LogCapture capture;
    EXPECT_EQ(QuaternionLookRotation(Vector3f::zero, Vector3f::yAxis), Quaternionf::identity());
    // Stops the test on a wrong count, because the lines below index record 0.
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message, "Look rotation viewing vector is zero");
    EXPECT_EQ(capture.Records()[0].mode, 0x4);
    EXPECT_EQ(capture.Records()[0].line, 84);
}

TEST(Quaternion, FromToRotation)
{
    const Vector3f froms[] = {Vector3f::xAxis, Vector3f::yAxis, Normalize(Vector3f(1.0f, 2.0f, -3.0f))};
    for (const Vector3f& from : froms)
    {
        // For -from and for from itself the cross product vanishes and yields no axis; the first
        // needs a half turn, the second none.
        for (const Vector3f& to : {-from, Normalize(Vector3f(0.3f, -1.0f, 0.2f)), from})
        {
            Matrix3x3f m;
            FromToRotation(from, to, m);
            EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(from), to, 1e-5f));
            // A reflection could also carry from onto to, but its determinant would be -1.
            EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-5f);
        }
    }
}

TEST(Quaternion, VectorHelpers)
{
    // Both limits bite: the length goes from 1 towards 2 and stops at 1.5, the direction turns
    // only 0.1 radian towards y.
    Vector3f r = RotateTowards(Vector3f::xAxis, Vector3f(0.0f, 2.0f, 0.0f), 0.1f, 0.5f);
    EXPECT_NEAR(Magnitude(r), 1.5f, 1e-5f);
    EXPECT_NEAR(std::acos(Dot(Normalize(r), Vector3f::xAxis)), 0.1f, 1e-4f);
    EXPECT_GT(r.y, 0.0f);

    Vector3f target(3.0f, 4.0f, 0.0f);
    // The distance is 5, so a step of 10 must land on the target, not beyond it.
    EXPECT_EQ(MoveTowards(Vector3f::zero, target, 10.0f), target);
    EXPECT_TRUE(CompareApproximately(MoveTowards(Vector3f::zero, target, 1.0f), Vector3f(0.6f, 0.8f, 0.0f), 1e-6f));

    float invLength = -1.0f;
    // The square of 1e-30 underflows to 0 in a float, so a plain squared length would mistake this
    // for the zero vector.
    EXPECT_EQ(NormalizeRobust(Vector3f(1e-30f, 0.0f, 0.0f), invLength, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(invLength, 1e30f);
    // Zero has no direction: the y axis comes back, and invLength 0 replaces the earlier 1e30 to
    // mark the case.
    EXPECT_EQ(NormalizeRobust(Vector3f::zero, invLength, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(invLength, 0.0f);
    Vector3f n = NormalizeRobust(Vector3f(3.0f, -4.0f, 0.0f), invLength, 0.0f);
    EXPECT_TRUE(CompareApproximately(n, Vector3f(0.6f, -0.8f, 0.0f), 1e-6f));
    EXPECT_NEAR(invLength, 0.2f, 1e-7f);

    // Removing the part of v along u leaves nothing here, so v needs some other perpendicular;
    // which one is left open.
    Vector3f u(0.0f, 0.0f, 2.0f), v(0.0f, 0.0f, 5.0f);
    OrthoNormalize(&u, &v);
    EXPECT_EQ(u, Vector3f::zAxis);
    EXPECT_NEAR(Dot(u, v), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(v), 1.0f, 1e-6f);

    // Direction and length blend separately: 45 degrees at length (1 + 3) / 2 = 2 gives 2 * 0.7071
    // on both axes.
    Vector3f s = Slerp(Vector3f::xAxis, Vector3f(0.0f, 3.0f, 0.0f), 0.5f);
    EXPECT_TRUE(CompareApproximately(s, Vector3f(1.4142135f, 1.4142135f, 0.0f), 1e-5f));
}
