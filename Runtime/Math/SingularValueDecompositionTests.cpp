/*
 * Exercises the pseudo-inverse and the closest rotation on matrices whose answers follow by hand:
 * diagonals, a rank-two matrix, scaled rotations, a shear and zero. Inputs are built as Matrix3x3f
 * and converted by FromMatrix; results are compared element by element, or as quaternions up to
 * sign.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/SingularValueDecomposition.h"

namespace
{
ColumnMatrix3x3 FromMatrix(const Matrix3x3f& m)
{
    ColumnMatrix3x3 result;
    for (int c = 0; c < 3; ++c)
        result.columns[c] = Vector4f(m.Get(0, c), m.Get(1, c), m.Get(2, c), 99.0f); // w ignored
    return result;
}

Matrix3x3f Diagonal(float a, float b, float c)
{
    Matrix3x3f m;
    m.SetZero();
    m.Get(0, 0) = a;
    m.Get(1, 1) = b;
    m.Get(2, 2) = c;
    return m;
}

void ExpectMatrixNear(const ColumnMatrix3x3& actual, const Matrix3x3f& expected, float epsilon)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(actual.columns[c][r], expected.Get(r, c), epsilon) << r << "," << c;
        EXPECT_EQ(actual.columns[c][3], 0.0f);
    }
}

// q and -q describe the same rotation, and the decomposition may end on either.
bool SameSvdRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    return CompareApproximately(a, b, epsilon) || CompareApproximately(a, -b, epsilon);
}
}

TEST(SingularValueDecomposition, PseudoInverse)
{
    ExpectMatrixNear(PseudoInverse3x3(FromMatrix(Diagonal(2, 3, 4))), Diagonal(0.5f, 1.0f / 3.0f, 0.25f), 1e-5f);
    // The zero singular value must contribute 0 instead of its infinite reciprocal.
    ExpectMatrixNear(PseudoInverse3x3(FromMatrix(Diagonal(2, 3, 0))), Diagonal(0.5f, 1.0f / 3.0f, 0.0f), 1e-5f);

    // The upper-left 2x2 block of ones has the single nonzero singular value 2, and its
    // pseudo-inverse is the block divided by 4, hence 0.25.
    Matrix3x3f rankTwo;
    rankTwo.SetZero();
    rankTwo.SetColumn(0, Vector3f(1, 1, 0));
    rankTwo.SetColumn(1, Vector3f(1, 1, 0));
    rankTwo.SetColumn(2, Vector3f(0, 0, 1));
    Matrix3x3f expected;
    expected.SetColumn(0, Vector3f(0.25f, 0.25f, 0));
    expected.SetColumn(1, Vector3f(0.25f, 0.25f, 0));
    expected.SetColumn(2, Vector3f(0, 0, 1));
    ExpectMatrixNear(PseudoInverse3x3(FromMatrix(rankTwo)), expected, 1e-5f);

    // The drop threshold sits between 3e-7 and 1e-6.
    EXPECT_NEAR(PseudoInverse3x3(FromMatrix(Diagonal(1, 1, 1e-6f))).columns[2].z, 1e6f, 1.0f);
    EXPECT_EQ(PseudoInverse3x3(FromMatrix(Diagonal(1, 1, 3e-7f))).columns[2].z, 0.0f);

    Matrix3x3f zero;
    zero.SetZero();
    ExpectMatrixNear(PseudoInverse3x3(FromMatrix(zero)), zero, 0.0f);
}

TEST(SingularValueDecomposition, ClosestRotationRemovesScaleAndShear)
{
    Quaternionf rotation = Normalize(Quaternionf(0.2f, -0.5f, 0.3f, 0.7f));
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    // With positive scales, scaling before or after the rotation leaves the same closest rotation.
    Matrix3x3f d = Diagonal(2.0f, 0.5f, 3.0f);
    Matrix3x3f rd = r;
    rd *= d;
    Matrix3x3f dr = d;
    dr *= r;
    EXPECT_TRUE(SameSvdRotation(ClosestRotation3x3(FromMatrix(rd)), rotation, 1e-5f));
    EXPECT_TRUE(SameSvdRotation(ClosestRotation3x3(FromMatrix(dr)), rotation, 1e-5f));

    Matrix3x3f shear;
    shear.SetIdentity();
    shear.Get(1, 0) = 0.2f;
    Quaternionf q = ClosestRotation3x3(FromMatrix(shear));
    EXPECT_NEAR(std::fabs(q.x), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(q.y), 0.0f, 1e-5f);
    // The closest rotation's angle has the tangent (0.2 - 0) / (1 + 1) = 0.1, which is 5.71
    // degrees; q.z holds the sine of half of it.
    EXPECT_NEAR(2.0f * std::asin(std::fabs(q.z)) * 57.29578f, 5.71f, 0.01f);

    Matrix3x3f zero;
    zero.SetZero();
    // No rotation is closest to zero, so just the unit length is checked.
    EXPECT_NEAR(Magnitude(ClosestRotation3x3(FromMatrix(zero))), 1.0f, 1e-5f);
}
