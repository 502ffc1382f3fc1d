/*
 * Builds, multiplies, transposes and inverts 3x3 matrices in place; the modifying operators return
 * *this so that calls can be chained. Inversion is delegated to the 4x4 elimination by widening
 * the matrix and cutting the result back.
 */
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix4x4.h"

// The constexpr constructor makes this a constant initialization, so initializers of other static
// objects may already read it.
const Matrix3x3f Matrix3x3f::identity{Matrix3x3f::IdentityTag{}};

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    std::fill(m_Data, m_Data + 9, 0.0f);
    return *this;
}

// About z by 90 degrees, s = 1, c = 0 and t = 1, so the first column is (0, 1, 0): x turns into y.
// An axis that isn't of unit length would add scaling.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    float s = std::sin(angle);
    float c = std::cos(angle);
    float t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = c + t * x * x;
    Get(1, 0) = t * x * y + s * z;
    Get(2, 0) = t * x * z - s * y;
    Get(0, 1) = t * x * y - s * z;
    Get(1, 1) = c + t * y * y;
    Get(2, 1) = t * y * z + s * x;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 2) = c + t * z * z;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    // A separate result is needed because each entry reads a full row of this matrix, and other
    // may be this same matrix.
    Matrix3x3f result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = Get(r, 0) * other.Get(0, c) + Get(r, 1) * other.Get(1, c) + Get(r, 2) * other.Get(2, c);
    *this = result;
    return *this;
}

// Multiplies column c by s[c], so a vector is scaled first and then transformed.
Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    float result = Get(0, 0) * Get(1, 1) * Get(2, 2);
    result += Get(0, 1) * Get(1, 2) * Get(2, 0);
    result += Get(0, 2) * Get(1, 0) * Get(2, 1);
    result -= Get(0, 2) * Get(1, 1) * Get(2, 0);
    result -= Get(0, 1) * Get(1, 0) * Get(2, 2);
    result -= Get(0, 0) * Get(1, 2) * Get(2, 1);
    return result;
}

bool Matrix3x3f::Invert()
{
    // Widening adds an identity row and column, which leaves the 3x3 part of the inverse
    // unaffected.
    Matrix4x4f m(*this);
    bool success = Matrix4x4f::InvertGeneral(m, m);
    *this = Matrix3x3f(m);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    bool success = Invert();
    // Also runs after a failure, where transposing the zero matrix changes nothing.
    Transpose();
    return success;
}
