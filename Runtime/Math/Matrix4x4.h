#pragma once
// 4x4 float matrix, column-major: element (row r, column c) at index c * 4 + r, so the
// four columns lie one after another. Matrices act on column vectors (p' = M * p); the
// translation is column 3.

#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Matrix3x3f;
struct Quaternionf;

// left, right, bottom, top, zNear, zFar
struct FrustumExtents
{
    float left, right, bottom, top, zNear, zFar;
};

class alignas(16) Matrix4x4f
{
public:
    float m_Data[16];

    struct IdentityTag {};

    Matrix4x4f() = default;
    constexpr explicit Matrix4x4f(IdentityTag) : m_Data{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    const float* GetPtr() const { return m_Data; }
    float* GetPtr() { return m_Data; }

    Vector4f GetColumn(int column) const
    {
        const float* c = m_Data + column * 4;
        return Vector4f(c[0], c[1], c[2], c[3]);
    }
    Vector3f GetAxis(int column) const
    {
        const float* c = m_Data + column * 4;
        return Vector3f(c[0], c[1], c[2]);
    }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetOrthoNormalBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetTR(const Vector3f& p, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& p, const Quaternionf& q);
    // fovy in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    Matrix4x4f& operator*=(const Matrix4x4f& other);
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();
    void AdjustDepthRange(float zNear, float zFar);
    bool IsPerspective() const;

    float GetDeterminant() const;
    Vector3f GetLossyScale() const;
    FrustumExtents DecomposeProjection() const;

    // Both report a singular matrix by returning false with an all-zero result;
    // input and output may be the same matrix.
    static bool InvertGeneral(const Matrix4x4f& in, Matrix4x4f& out);
    static bool InvertAffine(const Matrix4x4f& in, Matrix4x4f& out);

    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    static const Matrix4x4f identity;
};

// The bulk copy and product of 4x4 matrices, exported under these names for every module.
extern "C" void CopyMatrix4x4_NEON(const float* source, float* destination);
// out = lhs * rhs; out may be lhs or rhs.
extern "C" void MultiplyMatrices4x4_NEON(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out);

inline void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination)
{
    CopyMatrix4x4_NEON(source.m_Data, destination.m_Data);
}
inline void MultiplyMatrices4x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    MultiplyMatrices4x4_NEON(&lhs, &rhs, &out);
}

// Product of two affine matrices; row 3 of out is (0, 0, 0, 1) whatever a and b hold.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);
// Callers pass epsilon 1e-5.
TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon);
float GetUniformScale(const Matrix4x4f& m);

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
