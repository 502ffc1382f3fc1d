/*
 * Holds a four-float rotation type with inline arithmetic, and declares conversions between
 * quaternions, matrices, axis-angle and look directions, plus vector helpers that turn or blend.
 * The operators work on plain components and do not renormalise, so a rotation keeps unit length
 * only if callers see to it, with Normalize where needed. Both the * operator and the
 * three-operand product end in the two-operand QuaternionMultiply, the one place that fixes the
 * operand order.
 */
#pragma once
// Rotation quaternion (x, y, z, w); identity (0, 0, 0, 1). The product a * b applies b first.

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    // A variable declared without an initialiser holds indeterminate values; assign it before
    // reading, or start from identity().
    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    // Relies on x, y, z and w lying next to each other in this order: 0 is x, 3 is w. The index is
    // not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact and sign-sensitive: q and -q compare unequal although they turn vectors the same way.
    bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Quaternionf& o) const { return !(*this == o); }
    Quaternionf operator+(const Quaternionf& o) const { return Quaternionf(x + o.x, y + o.y, z + o.z, w + o.w); }
    Quaternionf operator-(const Quaternionf& o) const { return Quaternionf(x - o.x, y - o.y, z - o.z, w - o.w); }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
    Quaternionf operator*(float s) const { return Quaternionf(x * s, y * s, z * s, w * s); }

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
// q must not be zero: the factor would be infinite and 0 * infinity makes every component NaN.
inline Quaternionf Normalize(const Quaternionf& q) { return q * (1.0f / Magnitude(q)); }
// Equals the inverse only for unit q; otherwise the result must also be divided by Dot(q, q).
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }

// Hamilton product.
inline Quaternionf QuaternionMultiply(const Quaternionf& a, const Quaternionf& b)
{
    // For a = (1, 0, 0, 0) and b = (0, 1, 0, 0) only a.x * b.y survives, giving (0, 0, 1, 0);
    // swapped operands give (0, 0, -1, 0).
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b) { return QuaternionMultiply(a, b); }
inline Quaternionf QuaternionMultiply(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c)
{
    // Groups from the left; a * (b * c) is the same rotation but may round differently.
    return QuaternionMultiply(QuaternionMultiply(a, b), c);
}

// Rotates v by q (q * v * q^-1) through the rotation matrix of q.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);

// The rotation of q, not renormalised; column 3 and row 3 of the 4x4 form are (0,0,0,1).
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
Quaternionf MatrixToQuaternion(const Matrix4x4f& m);
// The rotation of a matrix that may carry scale, shear or degeneracy.
Quaternionf ExtractRotation(const Matrix4x4f& m);

// t is not clamped.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
float AngleBetween(const Quaternionf& a, const Quaternionf& b);

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* out);
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* out);
// from and to are unit vectors.
void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
Quaternionf QuaternionLookRotation(const Vector3f& forward, const Vector3f& up);
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);

void OrthoNormalize(Vector3f* u, Vector3f* v);
Vector3f OrthoNormalVector(const Vector3f& n);
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta);
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta);
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);
Vector3f NormalizeRobust(const Vector3f& v, float& invLength, float epsilon);

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    // The tolerance is inclusive and applies per component, so 0 demands equal values. A NaN makes
    // the result false.
    return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon &&
           std::fabs(a.w - b.w) <= epsilon;
}
