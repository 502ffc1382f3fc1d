/*
 * Derives tangent directions from how texture coordinates vary across a triangle, then turns a
 * vertex's sum of them into one unit tangent and a handedness sign. The caller adds up the corner
 * outputs of the first step before passing the sum to the second. The arithmetic runs in double
 * and is narrowed to float only in the final result.
 */
#include "Runtime/Geometry/TangentFrames.h"

#include <algorithm>
#include <cmath>

static double DotD(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static double LengthD(const Double3& v) { return std::sqrt(DotD(v, v)); }
static Double3 CrossD(const Double3& a, const Double3& b)
{
    return Double3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
static Double3 ToDouble(const Vector3f& v) { return Double3(v.x, v.y, v.z); }

Double3 NormalizeDouble3(const Double3& v, double& length)
{
    length = LengthD(v);
    if (length <= 1e-10)
        return Double3(0, 0, 0);
    return v * (1.0 / length);
}

static double CornerAngle(const Double3& corner, const Double3& a, const Double3& b)
{
    double lengthA, lengthB;
    Double3 toA = NormalizeDouble3(a - corner, lengthA);
    Double3 toB = NormalizeDouble3(b - corner, lengthB);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN. A
    // zero-length edge becomes a zero vector, so the angle is then acos(0) = pi/2.
    return std::acos(std::clamp(DotD(toA, toB), -1.0, 1.0));
}

void CalculateTriangleTangentContributions(const Vector3f positions[3], const Vector2f uvs[3], TangentBinormal out[3])
{
    Double3 p[3] = {ToDouble(positions[0]), ToDouble(positions[1]), ToDouble(positions[2])};
    Double3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    double s1 = double(uvs[1].x) - uvs[0].x, t1 = double(uvs[1].y) - uvs[0].y;
    double s2 = double(uvs[2].x) - uvs[0].x, t2 = double(uvs[2].y) - uvs[0].y;
    double det = s1 * t2 - t1 * s2;

    Double3 tangent, binormal;
    // Below this threshold both vectors keep their zero defaults, and out is still overwritten
    // with zeros.
    if (std::fabs(det) >= 1e-8)
    {
        double r = 1.0 / det, length;
        // r keeps the sign of det, so mirrored coordinates reverse a direction; the fabs factor
        // weights by twice the texture-space area without undoing that.
        tangent = NormalizeDouble3(e1 * (t2 * r) - e2 * (t1 * r), length) * std::fabs(det);
        binormal = NormalizeDouble3(e2 * (s1 * r) - e1 * (s2 * r), length) * std::fabs(det);
    }

    static const int kOthers[3][2] = {{2, 1}, {0, 2}, {1, 0}};
    for (int i = 0; i < 3; ++i)
    {
        double angle = CornerAngle(p[i], p[kOthers[i][0]], p[kOthers[i][1]]);
        out[i].tangent = tangent * angle;
        out[i].binormal = binormal * angle;
    }
}

Vector4f OrthonormalizeTangent(const TangentBinormal& sum, const Vector3f& normalF)
{
    Double3 n = ToDouble(normalF);
    Double3 t = sum.tangent, b = sum.binormal;

    // Removing the part along n this way relies on a unit normal.
    Double3 tPrime = t - n * DotD(n, t);
    double length = LengthD(tPrime);
    Double3 tangent = length > 1e-10 ? tPrime * (1.0 / length) : Double3(0, 0, 0);
    Double3 binormal;
    bool found = false;
    if (length > 1e-6)
    {
        Double3 bPrime = b - n * DotD(n, b) - tangent * (length * DotD(b, tangent));
        double binormalLength = LengthD(bPrime);
        if (binormalLength > 1e-6)
        {
            binormal = bPrime * (1.0 / binormalLength);
            found = true;
        }
    }
    // Reached when either vector is too short after projection; a tangent already computed is
    // replaced too.
    if (!found)
    {
        // No usable sum: build a frame from the fixed axes least aligned with the normal.
        Double3 axes[3] = {Double3(1, 0, 0), Double3(0, 1, 0), Double3(0, 0, 1)};
        double alignment[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
        int order[3] = {0, 1, 2};
        // Stable sorting keeps x, y, z order on ties: normal (0, 0, 1) picks X then Y, and (1, 0,
        // 0) picks Y then Z.
        std::stable_sort(order, order + 3, [&](int a, int c) { return alignment[a] < alignment[c]; });
        const Double3& first = axes[order[0]];
        const Double3& second = axes[order[1]];
        Double3 fPrime = first - n * DotD(first, n);
        double q = LengthD(fPrime);
        tangent = q > 1e-5 ? fPrime * (1.0 / q) : Double3(0, 0, 0);
        Double3 bPrime = second - n * DotD(second, n) - tangent * DotD(second, fPrime);
        double binormalLength = LengthD(bPrime);
        binormal = binormalLength > 1e-5 ? bPrime * (1.0 / binormalLength) : Double3(0, 0, 0);
    }
    // A product of exactly 0, as with a zero normal, gives -1.
    float w = DotD(CrossD(n, tangent), binormal) > 0.0 ? 1.0f : -1.0f;
    return Vector4f(float(tangent.x), float(tangent.y), float(tangent.z), w);
}
