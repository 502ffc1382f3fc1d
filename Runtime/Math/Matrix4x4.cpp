/*
 * Builds rigid, scaled and projection matrices, combines and inverts them, and applies them to
 * arrays of points. Storage is column-major: m_Data[12..14] holds the translation, and the bottom
 * row sits at indices 3, 7, 11 and 15. Vectors are columns, so the right-hand factor acts first;
 * Scale and Translate therefore change a matrix on its input side. The affine routines assume a
 * bottom row of 0, 0, 0, 1 and don't check it, while InvertGeneral takes projections as well.
 * Inversions that fail clear their output and return false.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
constexpr float kIdentity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);
const Vector3f Vector3f::infinityVec(kFloatInfinity, kFloatInfinity, kFloatInfinity);
const Matrix4x4f Matrix4x4f::identity{Matrix4x4f::IdentityTag{}};

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

// Fills the fourth row and column from the identity, so the result is affine without translation.
// Matrix3x3f::Invert relies on this to use the 4x4 elimination.
Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    std::memcpy(m_Data, kIdentity4, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    std::fill(m_Data, m_Data + 16, 0.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, x, y, z);
}

// Writes the axes as rows instead of columns. That transpose equals the inverse provided the axes
// have unit length and are perpendicular to one another.
Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* rows[3] = {&x, &y, &z};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            Get(r, c) = (*rows[r])[c];
        Get(r, 3) = 0.0f;
    }
    m_Data[3] = m_Data[7] = m_Data[11] = 0.0f;
    m_Data[15] = 1.0f;
    return *this;
}

// The axes become columns, so input (1, 0, 0) moves by x and the origin goes to p.
Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* columns[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = (*columns[c])[r];
        Get(3, c) = 0.0f;
    }
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    return *this;
}

// A point is scaled, then rotated, then moved. The scale loop covers just the first three columns,
// and the position is written afterwards unscaled.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= s[c];
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    return *this;
}

// Undoes SetTR: the inverse of R * v + p is R^-1 * (v - p). Translate acts on the input side, so
// the point is moved by -p before the inverse rotation. The conjugate is that inverse only for a
// unit quaternion.
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix(Conjugate(q), *this);
    Translate(-p);
    return *this;
}

// The camera looks along -z, and depth maps to -1 at zNear and 1 at zFar after the divide by w =
// -z. With zNear 1 and zFar 3, m_Data[10] is -2 and m_Data[14] is -3: z = -1 gives -1 / 1 and z =
// -3 gives 3 / 3. zNear and zFar must differ, and fovy and aspect must not be 0.
Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // fovy is the full vertical angle in degrees; 90 gives half an angle of 45 degrees, about
    // 0.7854 radians, and a cotangent of about 1.
    float halfAngle = fovy * 0.5f / 360.0f * 2.0f * 3.1415927f;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetZero();
    m_Data[0] = cotangent / aspect;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[14] = (zNear + zNear) * zFar / (zNear - zFar);
    m_Data[11] = -1.0f;
    return *this;
}

// Skips the angle conversion and uses one cotangent for both axes, which equals SetPerspective
// with an aspect of 1.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[14] = (zNear + zNear) * zFar / (zNear - zFar);
    m_Data[11] = -1.0f;
    return *this;
}

// The window is given on the near plane and may be off centre. For left -1, right 3 and zNear 1,
// Get(0, 0) and Get(0, 2) are both 0.5, so x = 3 at z = -1 lands on 1.5 - 0.5 = 1. Opposite sides
// must differ.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f * zNear / (right - left);
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (bottom + top) / (top - bottom);
    Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    Get(2, 3) = -(2.0f * zFar * zNear) / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

// Maps the box to -1..1 on each axis and leaves w at 1, so there is no perspective divide. Left 0
// and right 4 give scale 0.5 and offset -1: x = 0 goes to -1 and x = 4 to 1.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    // The product is built in a local so that m *= m still reads unchanged operands.
    Matrix4x4f product;
    MultiplyMatrices4x4_NEON(this, &other, &product);
    CopyMatrix4x4_NEON(product.m_Data, m_Data);
    return *this;
}

// Includes row 3, so the result is also right for projections; the translation column keeps its
// value, because the scale acts on the input.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= s[c];
    return *this;
}

// Moves along the matrix's own axes: on a matrix that scales by 2, a step of (1, 0, 0) adds 2 to
// Get(0, 3). Column 3 is the only one written, so updating in place is fine.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

// Exact comparison with 0, 0, 0, 1; another bottom row, even all zeros, counts as perspective.
bool Matrix4x4f::IsPerspective() const
{
    return Get(3, 0) != 0.0f || Get(3, 1) != 0.0f || Get(3, 2) != 0.0f || Get(3, 3) != 1.0f;
}

// Replaces just the two depth entries, with the formulas of SetFrustum or SetOrtho, so the
// horizontal and vertical mapping is kept. zNear and zFar must differ.
void Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    if (IsPerspective())
    {
        Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
        Get(2, 3) = (zFar * -2.0f * zNear) / (zFar - zNear);
    }
    else
    {
        Get(2, 2) = -2.0f / (zFar - zNear);
        Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    }
}

// Solves the equations of SetOrtho and SetFrustum backwards, so the matrix must have one of those
// forms.
FrustumExtents Matrix4x4f::DecomposeProjection() const
{
    FrustumExtents e;
    if (!IsPerspective())
    {
        // Near is where depth comes out as -1. For planes 1 and 3 the entries are -1 and -2, which
        // gives (-2 + 1) / -1 = 1 and (-2 - 1) / -1 = 3.
        e.zNear = (Get(2, 3) + 1.0f) / Get(2, 2);
        e.zFar = (Get(2, 3) - 1.0f) / Get(2, 2);
        e.left = (-1.0f - Get(0, 3)) / Get(0, 0);
        e.right = (1.0f - Get(0, 3)) / Get(0, 0);
        e.bottom = (-1.0f - Get(1, 3)) / Get(1, 1);
        e.top = (1.0f - Get(1, 3)) / Get(1, 1);
    }
    else
    {
        // zNear has to be found first, since the four sides below are measured on the near plane.
        // Entries -2 and -3 give -3 / -3 = 1 and -3 / -1 = 3.
        e.zNear = Get(2, 3) / (Get(2, 2) - 1.0f);
        e.zFar = Get(2, 3) / (Get(2, 2) + 1.0f);
        e.left = (Get(0, 2) - 1.0f) * e.zNear / Get(0, 0);
        e.right = (Get(0, 2) + 1.0f) * e.zNear / Get(0, 0);
        e.bottom = (Get(1, 2) - 1.0f) * e.zNear / Get(1, 1);
        e.top = (Get(1, 2) + 1.0f) * e.zNear / Get(1, 1);
    }
    return e;
}

float Matrix4x4f::GetDeterminant() const
{
    // Works in double because the 24 products can nearly cancel; rounding to float happens once,
    // at the end.
    double m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2), m03 = Get(0, 3);
    double m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2), m13 = Get(1, 3);
    double m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2), m23 = Get(2, 3);
    double m30 = Get(3, 0), m31 = Get(3, 1), m32 = Get(3, 2), m33 = Get(3, 3);
    double result = m03 * m12 * m21 * m30 - m02 * m13 * m21 * m30 - m03 * m11 * m22 * m30 + m01 * m13 * m22 * m30 +
                    m02 * m11 * m23 * m30 - m01 * m12 * m23 * m30 - m03 * m12 * m20 * m31 + m02 * m13 * m20 * m31 +
                    m03 * m10 * m22 * m31 - m00 * m13 * m22 * m31 - m02 * m10 * m23 * m31 + m00 * m12 * m23 * m31 +
                    m03 * m11 * m20 * m32 - m01 * m13 * m20 * m32 - m03 * m10 * m21 * m32 + m00 * m13 * m21 * m32 +
                    m01 * m10 * m23 * m32 - m00 * m11 * m23 * m32 - m02 * m11 * m20 * m33 + m01 * m12 * m20 * m33 +
                    m02 * m10 * m21 * m33 - m00 * m12 * m21 * m33 - m01 * m10 * m22 * m33 + m00 * m11 * m22 * m33;
    return static_cast<float>(result);
}

// Column lengths lose the sign, so a negative determinant, meaning a mirrored matrix, is reported
// on x whichever axis was flipped: a scale of (2, -3, 4) comes back as (-2, 3, 4). Skew is not
// represented.
Vector3f Matrix4x4f::GetLossyScale() const
{
    Vector3f scale(Magnitude(GetAxis(0)), Magnitude(GetAxis(1)), Magnitude(GetAxis(2)));
    if (Matrix3x3f(*this).GetDeterminant() < 0.0f)
        scale.x = -scale.x;
    return scale;
}

bool Matrix4x4f::InvertGeneral(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Gauss-Jordan elimination with partial pivoting on rows (row i of in | row i of I).
    float rows[4][8];
    // The input is copied in full before out is written, so in and out may be the same matrix, as
    // in Matrix3x3f::Invert.
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            rows[i][c] = in.Get(i, c);
            rows[i][4 + c] = i == c ? 1.0f : 0.0f;
        }
    }
    // Pivoting swaps these pointers instead of row contents. The augmented half travels along with
    // its row, so the result needs no reordering at the end.
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];

    auto singular = [&out]() {
        out.SetZero();
        return false;
    };
    // Subtracts factor * pivot from row over columns from..3, and over the augmented
    // columns where the pivot row's entry is non-zero.
    auto eliminate = [](float* row, const float* pivot, int from, float factor) {
        for (int c = from; c < 4; ++c)
            row[c] -= factor * pivot[c];
        for (int c = 4; c < 8; ++c)
            if (pivot[c] != 0.0f)
                row[c] -= factor * pivot[c];
    };

    // One pass from the bottom up carries the largest entry of column 0 to r0. Dividing by the
    // largest pivot keeps the factors at or below 1 in size, which limits rounding error.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    // If even the largest candidate is 0, the column is empty and no inverse exists. The test is
    // exact, so nearly singular matrices still go through.
    if (r0[0] == 0.0f)
        return singular();
    // Column 0 is not cleared, because it isn't read again below. In this first round the
    // augmented half of r0 holds a single 1, so just one column on that side changes.
    eliminate(r1, r0, 1, r1[0] / r0[0]);
    eliminate(r2, r0, 1, r2[0] / r0[0]);
    eliminate(r3, r0, 1, r3[0] / r0[0]);

    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return singular();
    eliminate(r2, r1, 2, r2[1] / r1[1]);
    eliminate(r3, r1, 2, r3[1] / r1[1]);

    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return singular();
    {
        float factor = r3[2] / r2[2];
        for (int c = 3; c < 8; ++c)
            r3[c] -= factor * r2[c];
    }

    if (r3[3] == 0.0f)
        return singular();

    // Back substitution starts at the bottom: each step needs the finished rows beneath it. Only
    // the augmented columns are updated, as the left half is by now implied to become the
    // identity.
    float s = 1.0f / r3[3];
    for (int c = 4; c < 8; ++c)
        r3[c] *= s;

    // Column 3 is removed from the three upper rows with the finished r3; r2 is also divided by
    // its pivot here and is then final.
    float m2 = r2[3];
    s = 1.0f / r2[2];
    for (int c = 4; c < 8; ++c)
        r2[c] = s * (r2[c] - r3[c] * m2);
    float m1 = r1[3];
    for (int c = 4; c < 8; ++c)
        r1[c] -= r3[c] * m1;
    float m0 = r0[3];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r3[c] * m0;

    // Uses the finished r2 to clear column 2 from r1 and r0, which completes r1.
    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int c = 4; c < 8; ++c)
        r1[c] = s * (r1[c] - r2[c] * m1);
    m0 = r0[2];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r2[c] * m0;

    // r0 comes last since it needs the final r1.
    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int c = 4; c < 8; ++c)
        r0[c] = s * (r0[c] - r1[c] * m0);

    const float* result[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out.Get(i, c) = result[i][4 + c];
    return true;
}

// Inverts the 3x3 part as cofactors over the determinant and derives the translation from it. The
// bottom row of in is ignored. Inputs are held in locals, so out may be in.
bool Matrix4x4f::InvertAffine(const Matrix4x4f& in, Matrix4x4f& out)
{
    float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);
    Vector3f t = in.GetPosition();

    // Terms of like sign are summed apart so that large terms of opposite sign
    // cancel only once, at the end.
    float positive = 0.0f;
    float negative = 0.0f;
    auto accumulate = [&](float term) {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    };
    accumulate(m00 * m11 * m22);
    accumulate(m01 * m12 * m20);
    accumulate(m02 * m10 * m21);
    accumulate(-(m02 * m11 * m20));
    accumulate(-(m01 * m10 * m22));
    accumulate(-(m00 * m12 * m21));
    float det = positive + negative;

    // Squaring drops the sign, and double keeps tiny squares from underflowing. The limit is a
    // determinant of about 3.2e-13 in size: a uniform scale of 1e-4 (1e-12) passes, 1e-5 (1e-15)
    // is rejected.
    if (static_cast<double>(det) * static_cast<double>(det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    float invDet = 1.0f / det;
    float i00 = (m11 * m22 - m12 * m21) * invDet;
    float i01 = (m02 * m21 - m01 * m22) * invDet;
    float i02 = (m01 * m12 - m02 * m11) * invDet;
    float i10 = (m12 * m20 - m10 * m22) * invDet;
    float i11 = (m00 * m22 - m02 * m20) * invDet;
    float i12 = (m02 * m10 - m00 * m12) * invDet;
    float i20 = (m10 * m21 - m11 * m20) * invDet;
    float i21 = (m01 * m20 - m00 * m21) * invDet;
    float i22 = (m00 * m11 - m01 * m10) * invDet;

    out.Get(0, 0) = i00;
    out.Get(0, 1) = i01;
    out.Get(0, 2) = i02;
    out.Get(1, 0) = i10;
    out.Get(1, 1) = i11;
    out.Get(1, 2) = i12;
    out.Get(2, 0) = i20;
    out.Get(2, 1) = i21;
    out.Get(2, 2) = i22;
    // From v = M * u + t follows u = M^-1 * v - M^-1 * t, so the new translation is the old one
    // put through the inverse and negated.
    out.Get(0, 3) = -(i00 * t.x + i01 * t.y + i02 * t.z);
    out.Get(1, 3) = -(i10 * t.x + i11 * t.y + i12 * t.z);
    out.Get(2, 3) = -(i20 * t.x + i21 * t.y + i22 * t.z);
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

// Affine product a * b that leaves out the bottom rows, taking both as 0, 0, 0, 1. The local
// result lets out be the same matrix as a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
        // b's translation goes through a's 3x3 part before a's own translation is added.
        result.Get(r, 3) = a.Get(r, 3) + (a.Get(r, 0) * b.Get(0, 3) + a.Get(r, 1) * b.Get(1, 3) + a.Get(r, 2) * b.Get(2, 3));
    }
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    CopyMatrix4x4_NEON(result.m_Data, out.m_Data);
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    return true;
}

// Judges by the lengths of the three axis columns, so rotation, mirroring and skew have no
// influence on the answer.
TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon)
{
    float a = SqrMagnitude(m.GetAxis(0));
    float b = SqrMagnitude(m.GetAxis(1));
    float c = SqrMagnitude(m.GetAxis(2));
    float minimum = std::min(a, std::min(b, c));
    float maximum = std::max(a, std::max(b, c));
    // These are squared lengths, so epsilon bounds the square of the scale, not the scale itself.
    if (minimum >= 1.0f - epsilon && maximum <= 1.0f + epsilon)
        return kNoScaleTransform;
    // Compares longest with shortest axis: scale (2, 2, 2) has ratio 1 and is uniform, (1, 1, 2)
    // has ratio 2 and is not. A zero-length axis skips the division and counts as non-uniform,
    // even when all three are zero.
    if (minimum != 0.0f && std::sqrt(maximum) / std::sqrt(minimum) < 1.0f + epsilon)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}

// Measures the first axis alone, so the value stands for the whole matrix just when the scale is
// uniform. A mirrored matrix still gives a positive number.
float GetUniformScale(const Matrix4x4f& m)
{
    return Magnitude(m.GetAxis(0));
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyVector3(in[i]);
}

// Strides are in bytes, which lets the vectors sit inside larger records, such as one every 32
// bytes. A count of 0 or less does nothing.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    const char* source = reinterpret_cast<const char*>(in);
    char* destination = reinterpret_cast<char*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        Vector3f v;
        // memcpy avoids demanding float alignment at arbitrary strides. The vector is read
        // completely before its result is written, so transforming in place with equal strides
        // works.
        std::memcpy(&v, source, sizeof(v));
        v = m.MultiplyVector3(v);
        std::memcpy(destination, &v, sizeof(v));
    }
}

// Adds the translation, unlike TransformPoints3x3. No w is computed or divided by, so the matrix
// should be affine, not a projection.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    const char* source = reinterpret_cast<const char*>(in);
    char* destination = reinterpret_cast<char*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        Vector3f p;
        std::memcpy(&p, source, sizeof(p));
        Vector3f result(m.Get(0, 3) + (m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z),
                        m.Get(1, 3) + (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z),
                        m.Get(2, 3) + (m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z));
        std::memcpy(destination, &result, sizeof(result));
    }
}
