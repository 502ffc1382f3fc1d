/*
 * Checks the matrix code by comparing its results with hand-worked values, with identities such as
 * M * inverse(M) = I, or with a second route to the same result. Small builders supply shared
 * inputs: one fills a matrix from values written in reading order, one yields a fixed
 * translate-rotate-scale matrix, and one returns a product without touching its operands. Bitwise
 * or zero-tolerance comparison is kept for results that must match exactly; the rest allow for
 * rounding. Tests share no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Lets a matrix be written as it reads on paper although storage is column-major: value 7 goes to
// row 1, column 3, which is m_Data[13]. The list must hold exactly 16 values, because the default
// constructor leaves m_Data unset and a shorter list would leave elements indeterminate.
Matrix4x4f FromRows(std::initializer_list<float> rowMajor)
{
    Matrix4x4f m;
    int i = 0;
    for (float value : rowMajor)
    {
        m.Get(i / 4, i % 4) = value;
        ++i;
    }
    return m;
}

// Builds the same matrix on each call. The scales 2, 0.5 and 1.5 differ, so mixed-up axes show,
// and their product 1.5 is the determinant tested below.
Matrix4x4f SomeAffine()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f)), Vector3f(2.0f, 0.5f, 1.5f));
    return m;
}

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}
}

TEST(Matrix4x4, StorageIsColumnMajorAndActsOnColumnVectors)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(m[12], 5.0f);
    EXPECT_EQ(m[13], 6.0f);
    EXPECT_EQ(m[14], 7.0f);
    EXPECT_EQ(m.Get(0, 3), 5.0f);
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1.0f, 1.0f, 1.0f)), Vector3f(6.0f, 7.0f, 8.0f));

    // this *= other means this = this * other: a translate after a scale moves by scaled amounts.
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 3.0f, 4.0f));
    scale *= m;
    // The origin goes to (5, 6, 7) first and is then scaled: 2 * 5, 3 * 6, 4 * 7. The opposite
    // order would give (5, 6, 7).
    EXPECT_EQ(scale.MultiplyPoint3(Vector3f::zero), Vector3f(10.0f, 18.0f, 28.0f));
}

TEST(Matrix4x4, ProductAccumulatesColumnsWithFusedMultiplyAdd)
{
    Matrix4x4f a = SomeAffine();
    Matrix4x4f b;
    b.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    Matrix4x4f out = Product(a, b);
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
        {
            // The first term is a plain rounded product and the other three are fused, in column
            // order. EXPECT_EQ allows no rounding difference, so this sequence has to mirror the
            // kernel's.
            float expected = a.Get(r, 0) * b.Get(0, c);
            expected = std::fmaf(a.Get(r, 1), b.Get(1, c), expected);
            expected = std::fmaf(a.Get(r, 2), b.Get(2, c), expected);
            expected = std::fmaf(a.Get(r, 3), b.Get(3, c), expected);
            EXPECT_EQ(out.Get(r, c), expected) << r << "," << c;
        }
    }
    // In-place product through operator*= with itself as the right operand.
    Matrix4x4f self = a;
    self *= self;
    // 64 bytes are the 16 floats. The left side was computed with both operands and the output
    // aliased, the right side into a separate matrix.
    EXPECT_EQ(std::memcmp(self.m_Data, Product(a, a).m_Data, 64), 0);
}

TEST(Matrix4x4, CopyIsExported)
{
    Matrix4x4f a = SomeAffine();
    float copy[16];
    // Calls the extern "C" symbol directly instead of the inline wrapper, so the exported name
    // itself has to link.
    CopyMatrix4x4_NEON(a.m_Data, copy);
    EXPECT_EQ(std::memcmp(copy, a.m_Data, 64), 0);
}

TEST(Matrix4x4, InvertGeneralRoundTripsAndWorksInPlace)
{
    Matrix4x4f m = FromRows({2, 0, 1, 3, 1, 4, 0, -1, 0, 2, 5, 1, 1, 0, 0, 2});
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(m, inverse));
    EXPECT_TRUE(CompareApproximately(Product(m, inverse), Matrix4x4f::identity, 1e-5f));

    Matrix4x4f inPlace = m;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(inPlace, inPlace));
    // Zero tolerance: aliasing input and output may not change the result at all.
    EXPECT_TRUE(CompareApproximately(inPlace, inverse, 0.0f));

    // Column-0 entries of equal magnitude keep the upper row as pivot: the result is
    // still a correct inverse (a wrong swap order would corrupt it).
    Matrix4x4f tied = FromRows({1, 2, 0, 0, -1, 1, 0, 0, 1, 0, 1, 0, -1, 0, 0, 1});
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(tied, inverse));
    EXPECT_TRUE(CompareApproximately(Product(tied, inverse), Matrix4x4f::identity, 1e-6f));
}

TEST(Matrix4x4, InvertGeneralOfSingularMatrixIsZero)
{
    // Two ways to be singular: column 0 offers no non-zero pivot at the very start, while the
    // equal rows 0 and 1 cancel only once elimination has begun.
    Matrix4x4f zeroColumn = FromRows({0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1});
    Matrix4x4f repeatedRow = FromRows({1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0});
    Matrix4x4f zero;
    zero.SetZero();
    for (const Matrix4x4f& singular : {zeroColumn, repeatedRow})
    {
        // Starts as identity so that the zero result must have been written by the failing call.
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_FALSE(Matrix4x4f::InvertGeneral(singular, out));
        EXPECT_TRUE(CompareApproximately(out, zero, 0.0f));
    }
}

TEST(Matrix4x4, InvertAffine)
{
    Matrix4x4f m = SomeAffine();
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::InvertAffine(m, inverse));
    EXPECT_TRUE(CompareApproximately(Product(m, inverse), Matrix4x4f::identity, 1e-5f));

    // Row 3 of the input is ignored; in and out may alias.
    Matrix4x4f odd = m;
    odd.Get(3, 0) = 7.0f;
    ASSERT_TRUE(Matrix4x4f::InvertAffine(odd, odd));
    EXPECT_TRUE(CompareApproximately(odd, inverse, 0.0f));

    struct Case
    {
        float scale;
        bool invertible;
    };
    // The determinants are about 1e-15 and 1e-12. The first is not zero, yet has to be reported as
    // singular.
    for (Case c : {Case{1e-5f, false}, Case{1e-4f, true}})
    {
        Matrix4x4f scaled;
        scaled.SetScale(Vector3f(c.scale, c.scale, c.scale));
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_EQ(Matrix4x4f::InvertAffine(scaled, out), c.invertible) << c.scale;
        if (c.invertible)
            EXPECT_NEAR(out[0], 1.0f / c.scale, 1.0f);
        else
            EXPECT_EQ(out[15], 0.0f);
    }
}

TEST(Matrix4x4, Determinants)
{
    Matrix4x4f m = FromRows({2, 0, 1, 3, 1, 4, 0, -1, 0, 2, 5, 1, 1, 0, 0, 2});
    EXPECT_FLOAT_EQ(m.GetDeterminant(), 30.0f);
    // Rotation contributes a factor of 1 and translation has no place in a 3x3 matrix, leaving the
    // product of the scales.
    Matrix3x3f m3(SomeAffine());
    EXPECT_NEAR(m3.GetDeterminant(), 2.0f * 0.5f * 1.5f, 1e-5f);
}

TEST(Matrix4x4, TransformTypeAndLossyScale)
{
    struct Case
    {
        Vector3f scale;
        TransformType expected;
    };
    // The first case is off by 4e-6, and even its square by only about 8e-6, so both stay under
    // the 1e-5 epsilon. A zero scale on one axis counts as non-uniform.
    const Case cases[] = {
        {Vector3f(1.0f, 1.0f, 1.000004f), kNoScaleTransform},
        {Vector3f(2.0f, 2.0f, 2.0f), kUniformScaleTransform},
        {Vector3f(1.0f, 2.0f, 1.0f), kNonUniformScaleTransform},
        {Vector3f(1.0f, 0.0f, 1.0f), kNonUniformScaleTransform},
    };
    Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(3.0f, 4.0f, 5.0f), rotation, c.scale);
        EXPECT_EQ(ComputeTransformType(m, 1e-5f), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }

    Matrix4x4f mirrored;
    mirrored.SetTRS(Vector3f::zero, rotation, Vector3f(2.0f, 3.0f, -4.0f));
    // A matrix cannot tell which axis was mirrored, only that its determinant is negative (here
    // -24). The flip is therefore reported on x, whichever axis it was given on.
    EXPECT_TRUE(CompareApproximately(mirrored.GetLossyScale(), Vector3f(-2.0f, 3.0f, 4.0f), 1e-5f));
    // The expected value is the length of the x axis, without sign; the differing y and z scales
    // are not averaged in.
    EXPECT_NEAR(GetUniformScale(mirrored), 2.0f, 1e-6f);
}

TEST(Matrix4x4, MultiplyMatrices3x4ForcesAffineBottomRow)
{
    Matrix4x4f a = SomeAffine();
    Matrix4x4f b = SomeAffine();
    a.Get(3, 0) = 4.0f;
    b.Get(3, 3) = 9.0f;
    b.Get(3, 1) = 2.0f;
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    EXPECT_EQ(out.GetColumn(0).w, 0.0f);
    EXPECT_EQ(out.GetColumn(1).w, 0.0f);
    EXPECT_EQ(out.GetColumn(2).w, 0.0f);
    EXPECT_EQ(out.GetColumn(3).w, 1.0f);
    // Built from unmodified inputs, so agreement shows that row 3 of a and b is ignored. Had b's 9
    // been used, a's translation would have been added nine times.
    Matrix4x4f reference = Product(SomeAffine(), SomeAffine());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out.Get(r, c), reference.Get(r, c), 1e-5f);
}

TEST(Matrix4x4, ProjectionsDecomposeToTheirExtents)
{
    // Extents are deliberately asymmetric, so swapped sides or a lost centre offset would show.
    const float l = -2.0f, r = 3.0f, b = -1.0f, t = 1.5f, n = 0.5f, f = 100.0f;
    Matrix4x4f ortho, frustum;
    ortho.SetOrtho(l, r, b, t, n, f);
    frustum.SetFrustum(l, r, b, t, n, f);
    EXPECT_FALSE(ortho.IsPerspective());
    EXPECT_TRUE(frustum.IsPerspective());
    for (const Matrix4x4f* m : {&ortho, &frustum})
    {
        FrustumExtents e = m->DecomposeProjection();
        EXPECT_NEAR(e.left, l, 1e-4f);
        EXPECT_NEAR(e.right, r, 1e-4f);
        EXPECT_NEAR(e.bottom, b, 1e-4f);
        EXPECT_NEAR(e.top, t, 1e-4f);
        EXPECT_NEAR(e.zNear, n, 1e-4f);
        // Looser than the others because far is 200 times near, and small rounding errors in the
        // stored depth terms grow when far is recovered.
        EXPECT_NEAR(e.zFar, f, 0.05f);
    }

    // Adjusting the depth range of a perspective matrix moves the decomposed planes.
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 2.0f, 1.0f, 10.0f);
    // Half of 90 degrees is 45, whose cotangent is 1; dividing by the aspect of 2 gives 0.5 for x.
    EXPECT_NEAR(perspective.Get(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(perspective.Get(0, 0), 0.5f, 1e-6f);
    perspective.AdjustDepthRange(2.0f, 50.0f);
    FrustumExtents e = perspective.DecomposeProjection();
    EXPECT_NEAR(e.zNear, 2.0f, 1e-4f);
    EXPECT_NEAR(e.zFar, 50.0f, 1e-2f);
}

TEST(Matrix4x4, TRInverseUndoesTR)
{
    Quaternionf q = Normalize(Quaternionf(0.3f, -0.1f, 0.5f, 0.8f));
    Vector3f p(4.0f, -5.0f, 6.0f);
    Matrix4x4f tr, inverse;
    tr.SetTR(p, q);
    inverse.SetTRInverse(p, q);
    EXPECT_TRUE(CompareApproximately(Product(tr, inverse), Matrix4x4f::identity, 1e-5f));

    Matrix4x4f basis, basisInverse;
    // A quarter turn about z. Its entries are only 0, 1 and -1, so the product is exact and zero
    // tolerance can be demanded.
    Vector3f x(0.0f, 1.0f, 0.0f), y(-1.0f, 0.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    basis.SetOrthoNormalBasis(x, y, z);
    basisInverse.SetOrthoNormalBasisInverse(x, y, z);
    EXPECT_TRUE(CompareApproximately(Product(basis, basisInverse), Matrix4x4f::identity, 0.0f));
}

TEST(Matrix4x4, CompareApproximately)
{
    Matrix4x4f a = SomeAffine();
    EXPECT_TRUE(CompareApproximately(a, a, 0.0f));
    Matrix4x4f nan = a;
    nan[6] = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a test that only looks for differences above epsilon
    // would accept it. Even a matrix compared with itself must fail here.
    EXPECT_FALSE(CompareApproximately(nan, nan, 1.0f));
}

TEST(Matrix4x4, StridedPointTransforms)
{
    Matrix4x4f m = SomeAffine();
    // The trailing float makes the stride larger than a Vector3f, so the transforms must step by
    // the given byte stride.
    struct Vertex
    {
        Vector3f position;
        float padding;
    };
    Vertex in[2] = {{Vector3f(1.0f, 2.0f, 3.0f), 0.0f}, {Vector3f(-1.0f, 0.5f, 0.0f), 0.0f}};
    Vertex out[2] = {};
    TransformPoints3x4(m, &in[0].position, sizeof(Vertex), &out[0].position, sizeof(Vertex), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(CompareApproximately(out[i].position, m.MultiplyPoint3(in[i].position), 1e-5f));
    Vector3f dense[2];
    TransformPoints3x3(m, &in[0].position, sizeof(Vertex), dense, sizeof(Vector3f), 2);
    // Input and output strides differ here. Element 1 is checked because element 0 lands correctly
    // with any stride; the 3x3 form leaves out translation, hence MultiplyVector3.
    EXPECT_TRUE(CompareApproximately(dense[1], m.MultiplyVector3(in[1].position), 1e-6f));
}

TEST(Matrix3x3, InvertAndAxisAngle)
{
    Matrix3x3f rotation;
    rotation.SetAxisAngle(Vector3f::zAxis, 1.5707964f);
    // A positive quarter turn about z takes x to y, which fixes the sign convention of the angle.
    EXPECT_TRUE(CompareApproximately(rotation.MultiplyVector3(Vector3f::xAxis), Vector3f::yAxis, 1e-6f));

    Matrix3x3f inverse = rotation;
    ASSERT_TRUE(inverse.Invert());
    EXPECT_TRUE(CompareApproximately(inverse.MultiplyVector3(Vector3f::yAxis), Vector3f::xAxis, 1e-6f));

    Matrix3x3f singular;
    singular.SetZero();
    // Only column 0 is non-zero, so the matrix has rank 1. These entries also make the all-zero
    // check meaningful, since Invert works in place and must clear them.
    singular.Get(0, 0) = 1.0f;
    singular.Get(1, 0) = 2.0f;
    EXPECT_FALSE(singular.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(singular[i], 0.0f);
}
