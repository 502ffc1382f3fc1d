/*
 * Converts rotations between quaternions, 3x3 and 4x4 matrices, axis and angle, and direction
 * pairs, and interpolates or steps quaternions and vectors. Matrix input ends in one shared 3x3
 * routine that picks a stable formula and renormalizes, while quaternion output to either matrix
 * size goes through one templated writer. Look and from-to rotations are built as a matrix first
 * and then converted. The functions keep no state between calls; degenerate input such as zero,
 * parallel or opposite vectors is caught by small thresholds and sent to a fallback.
 */
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatEstimates.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SingularValueDecomposition.h"

namespace
{
// The nine rotation values of q, written through a (row, column) setter.
template<typename Setter>
void WriteRotation(const Quaternionf& q, Setter set)
{
    // Doubling the components first lets each entry be a sum of two products. The formula holds
    // for a unit q: with (0, 0, 0.7071, 0.7071), z2 is 1.4142, so entry (1, 0) is 1 and entry (0,
    // 0) is 0, a quarter turn about z.
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    set(0, 0, 1.0f - (q.y * y2 + q.z * z2));
    set(1, 0, q.x * y2 + q.w * z2);
    set(2, 0, q.x * z2 - y2 * q.w);
    set(0, 1, q.x * y2 - q.w * z2);
    set(1, 1, 1.0f - (q.x * x2 + q.z * z2));
    set(2, 1, q.y * z2 + x2 * q.w);
    set(0, 2, q.x * z2 + y2 * q.w);
    set(1, 2, q.y * z2 - x2 * q.w);
    set(2, 2, 1.0f - (q.x * x2 + q.y * y2));
}

// Expects orthonormal columns with determinant 1. Each branch takes a square root for one
// component and gets the other three by dividing by it, so the branch is chosen to keep that
// component away from zero.
Quaternionf QuaternionFromRotation3x3(float m[3][3]) // m[row][column]
{
    Quaternionf q;
    float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f)
    {
        // For a rotation, trace + 1 equals 4w². The identity has trace 3, so s is 2, w is 1 and
        // the differences are scaled by 0.25.
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m[2][1] - m[1][2]) * s;
        q.y = (m[0][2] - m[2][0]) * s;
        q.z = (m[1][0] - m[0][1]) * s;
    }
    else
    {
        // Gives the cyclic successor, so (i, j, k) stays an even permutation and the signs of the
        // differences below hold for every i.
        static const int kNext[3] = {1, 2, 0};
        // The largest diagonal entry marks the largest of x, y and z. With a trace of at most 0,
        // the root's argument is then at least 1 for a true rotation. A half turn about x has
        // diagonal (1, -1, -1), giving i = 0, s = 2, x = 1 and w = 0.
        int i = m[0][0] < m[1][1] ? 1 : 0;
        if (m[2][2] > m[i][i])
            i = 2;
        int j = kNext[i];
        int k = kNext[j];
        float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m[k][j] - m[j][k]) * s;
        q[j] = (m[j][i] + m[i][j]) * s;
        q[k] = (m[k][i] + m[i][k]) * s;
    }
    // Takes out the length error left by rounding or by a slightly non-orthonormal matrix.
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Has no zero check of its own; ExtractRotation calls it only once the determinant has ruled out
// zero columns.
Vector3f NormalizeByEstimate(const Vector3f& v)
{
    return v * InvSqrtRefined(SqrMagnitude(v));
}
}

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m.MultiplyVector3(v);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    WriteRotation(q, [&m](int r, int c, float value) { m.Get(r, c) = value; });
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    WriteRotation(q, [&m](int r, int c, float value) { m.Get(r, c) = value; });
    // The rest of the matrix is overwritten too, so any translation m held before is lost.
    m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0.0f;
    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.0f;
    m.Get(3, 3) = 1.0f;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& matrix)
{
    float m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = matrix.Get(r, c);
    return QuaternionFromRotation3x3(m);
}

Quaternionf MatrixToQuaternion(const Matrix4x4f& matrix)
{
    return MatrixToQuaternion(Matrix3x3f(matrix));
}

// Tries the cheapest route first: columns used as they are, then columns with their scale removed,
// then the closest rotation from the decomposition.
Quaternionf ExtractRotation(const Matrix4x4f& matrix)
{
    Vector3f c0 = matrix.GetAxis(0), c1 = matrix.GetAxis(1), c2 = matrix.GetAxis(2);
    float det = Dot(Cross(c0, c1), c2);
    bool isRotation = std::fabs(1.0f - det) < 1e-6f;
    if (!isRotation && std::fabs(det) > 1e-6f)
    {
        Vector3f n0 = NormalizeByEstimate(c0), n1 = NormalizeByEstimate(c1), n2 = NormalizeByEstimate(c2);
        // The triple product of unit vectors reaches 1 only when they are mutually perpendicular
        // and right-handed. Scales of 2, 3 and 4 give det 24 but normalizedDet 1; a mirrored
        // matrix gives -1 and goes on to the decomposition.
        float normalizedDet = Dot(Cross(n0, n1), n2);
        if (std::fabs(1.0f - normalizedDet) < 1e-6f)
        {
            c0 = n0;
            c1 = n1;
            c2 = n2;
            isRotation = true;
        }
    }
    if (!isRotation)
    {
        ColumnMatrix3x3 columns = {{Vector4f(c0.x, c0.y, c0.z, 0.0f), Vector4f(c1.x, c1.y, c1.z, 0.0f), Vector4f(c2.x, c2.y, c2.z, 0.0f)}};
        Matrix3x3f rotation;
        QuaternionToMatrix(ClosestRotation3x3(columns), rotation);
        c0 = rotation.GetColumn(0);
        c1 = rotation.GetColumn(1);
        c2 = rotation.GetColumn(2);
    }
    float m[3][3] = {{c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}};
    return QuaternionFromRotation3x3(m);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& bIn, float t)
{
    Quaternionf b = bIn;
    float d = Dot(a, b);
    // b and -b are the same rotation; flipping the sign when the dot is negative takes the shorter
    // arc.
    if (d < 0.0f)
    {
        b = -b;
        d = -d;
    }
    // Above this limit the angle is under about 0.32 radians and sinAngle heads for zero, so a
    // normalized linear blend is used instead. The limit also keeps acos within its domain for
    // unit input.
    if (d < 0.95f)
    {
        float angle = std::acos(d);
        float sinAngle = std::sin(angle);
        float sinA = std::sin((1.0f - t) * angle);
        float sinB = std::sin(t * angle);
        return (b * sinB + a * sinA) * (1.0f / sinAngle);
    }
    return Normalize(a + (b - a) * t);
}

float AngleBetween(const Quaternionf& a, const Quaternionf& b)
{
    // The dot of unit quaternions is the cosine of half the angle, hence the factor 2. The
    // absolute value treats q and -q alike, and the clamp stops rounding above 1 from making acos
    // return NaN. The result lies between 0 and pi.
    return 2.0f * std::acos(std::min(std::fabs(Dot(a, b)), 1.0f));
}

// Builds columns x, y and z with z along forward and y as near to up as perpendicularity allows.
// Zero forward, or up parallel to forward, writes the identity and returns false; the later length
// check returns false without writing out, so out is meaningful only on true.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* out)
{
    float forwardLength = Magnitude(forward);
    if (forwardLength < 1e-5f)
    {
        out->SetIdentity();
        return false;
    }
    Vector3f z = forward / forwardLength;
    Vector3f x = Cross(up, z);
    float xLength = Magnitude(x);
    if (xLength < 1e-5f)
    {
        out->SetIdentity();
        return false;
    }
    x /= xLength;
    Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 1e-6f)
        return false;
    out->SetColumn(0, x);
    out->SetColumn(1, y);
    out->SetColumn(2, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, &m))
        return false;
    *out = MatrixToQuaternion(m);
    return true;
}

// Both vectors must have unit length, since their dot is used directly as the cosine.
void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out)
{
    float e = Dot(from, to);
    const double kLimit = 1.0 - 1e-6;
    if (static_cast<double>(e) > kLimit)
    {
        out.SetIdentity();
        return;
    }
    if (static_cast<double>(e) < -kLimit)
    {
        // Half a turn about an axis perpendicular to from: up * up^T - from * from^T - left * left^T.
        Vector3f left(0.0f, from.z, -from.y);
        // A from along x makes the first candidate zero, so the second is taken. For from = (1, 0,
        // 0), left becomes (0, 0, 1), up (0, 1, 0) and the matrix diagonal (-1, 1, -1).
        if (SqrMagnitude(left) < 1e-6f)
            left = Vector3f(-from.z, 0.0f, from.x);
        left = Normalize(left);
        Vector3f up = Cross(left, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.Get(r, c) = -from[r] * from[c] + up[r] * up[c] - left[r] * left[c];
        return;
    }
    Vector3f v = Cross(from, to);
    // For unit vectors this equals 1 / (1 + e), which is why nearly opposite vectors had to leave
    // earlier. Turning x onto y gives e = 0, v = (0, 0, 1) and h = 1.
    float h = (1.0f - e) / Dot(v, v);
    out.Get(0, 0) = e + h * v.x * v.x;
    out.Get(0, 1) = h * v.x * v.y - v.z;
    out.Get(0, 2) = h * v.x * v.z + v.y;
    out.Get(1, 0) = h * v.x * v.y + v.z;
    out.Get(1, 1) = e + h * v.y * v.y;
    out.Get(1, 2) = h * v.y * v.z - v.x;
    out.Get(2, 0) = h * v.x * v.z - v.y;
    out.Get(2, 1) = h * v.y * v.z + v.x;
    out.Get(2, 2) = e + h * v.z * v.z;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    FromToRotation(from, to, m);
    return MatrixToQuaternion(m);
}

Quaternionf QuaternionLookRotation(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf result;
    if (LookRotationToQuaternion(forward, up, &result))
        return result;
    // A usable forward with no usable up still gets a rotation, the shortest one from the z axis,
    // with roll left to FromToRotation.
    float length = Magnitude(forward);
    if (length > 1e-5f)
        return FromToQuaternion(Vector3f::zAxis, forward / length);
    DebugStringToFile("Look rotation viewing vector is zero", __FILE__, 84, kLogModeLog);
    return Quaternionf::identity();
}

// The axis must be of unit length and the angle in radians, or the result is not a unit
// quaternion.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float halfAngle = angle * 0.5f;
    float s = std::sin(halfAngle);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    float uLength = Magnitude(*u);
    if (uLength > 1e-5f)
        *u /= uLength;
    else
        *u = Vector3f(1.0f, 0.0f, 0.0f);
    *v -= *u * Dot(*u, *v);
    // What remains of v after removing its part along u is near zero when the two were parallel or
    // v was zero; a perpendicular is then made up.
    float vLength = Magnitude(*v);
    if (vLength < 1e-5f)
        *v = OrthoNormalVector(*u);
    else
        *v /= vLength;
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    // For a unit n, the two components used always have a squared sum of about 0.5 or more, so the
    // division is well conditioned. n = (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(n.z) > 0.70710677f)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta)
{
    Vector3f delta = target - current;
    float squared = SqrMagnitude(delta);
    // Within reach, target itself is returned, so repeated calls arrive exactly instead of
    // hovering around it.
    if (squared > maxDelta * maxDelta)
    {
        float distance = std::sqrt(squared);
        if (distance > 1e-5f)
            return current + delta / distance * maxDelta;
        return current;
    }
    return target;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    float currentLength = Magnitude(current);
    float targetLength = Magnitude(target);
    if (currentLength <= 1e-5f || targetLength <= 1e-5f)
        return MoveTowards(current, target, maxMagnitudeDelta);
    Vector3f cur = current / currentLength;
    Vector3f tgt = target / targetLength;
    float d = Dot(cur, tgt);
    // Nearly parallel directions give a cross product too short to normalize, so only a straight
    // move remains.
    if (d > 0.99999f)
        return MoveTowards(current, target, maxMagnitudeDelta);
    Vector3f axis;
    float angle;
    if (d < -0.99999f)
    {
        axis = OrthoNormalVector(cur);
        angle = maxRadiansDelta;
    }
    else
    {
        angle = std::min(std::acos(d), maxRadiansDelta);
        axis = Normalize(Cross(cur, tgt));
    }
    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    Vector3f rotated = rotation.MultiplyVector3(cur);
    float length = currentLength;
    // Length changes separately from direction and cannot pass the target: from 1 towards 3 with a
    // step of 0.5 gives 1.5.
    float delta = targetLength - length;
    if (delta > 0.0f)
        length += std::min(maxMagnitudeDelta, delta);
    else
        length -= std::min(maxMagnitudeDelta, -delta);
    return rotated * length;
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    float la = Magnitude(a);
    float lb = Magnitude(b);
    if (la < 1e-5f || lb < 1e-5f)
        return a * (1.0f - t) + b * t;
    float cosine = Dot(a, b) / (la * lb);
    if (cosine > 0.99999f)
        return a * (1.0f - t) + b * t;
    Vector3f axis;
    float angle;
    // Opposite vectors have no unique plane of rotation, so any perpendicular serves as the axis
    // of the half turn.
    if (cosine < -0.99999f)
    {
        axis = OrthoNormalVector(a / la);
        angle = t * 3.1415927f;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = std::acos(cosine) * t;
    }
    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    // Direction turns by the angle while length blends linearly: (1, 0, 0) to (0, 3, 0) at t = 0.5
    // gives length 2 at 45 degrees.
    return rotation.MultiplyVector3(a / la) * ((1.0f - t) * la + lb * t);
}

Vector3f NormalizeRobust(const Vector3f& v, float& invLength, float epsilon)
{
    Vector3f c = v;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i]) <= epsilon)
            c[i] = 0.0f;
    float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);
    int major;
    if (ay > ax)
        major = az > ay ? 2 : 1;
    else
        major = az > ax ? 2 : 0;
    if (c[major] == 0.0f)
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }
    // Dividing by the largest component keeps the squares at 1 or below, so huge values do not
    // overflow. (0, 3e30, 4e30) gives ratios 0 and 0.75, l = 0.8 and the result (0, 0.6, 0.8).
    float magnitude = std::fabs(c[major]);
    int other1 = (major + 1) % 3;
    int other2 = (major + 2) % 3;
    float a = c[other1] / magnitude;
    float b = c[other2] / magnitude;
    float l = static_cast<float>(1.0 / std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b + 1.0));
    Vector3f result;
    result[other1] = a * l;
    result[other2] = b * l;
    result[major] = c[major] < 0.0f ? -l : l;
    invLength = l / magnitude;
    return result;
}
