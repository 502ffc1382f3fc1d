#pragma once
// Per-triangle tangent contributions and the per-vertex tangent with its handedness.
// A mesh sums the corner contributions of its triangles per vertex (in double) and
// orthonormalises each sum against the vertex normal.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct Double3
{
    double x = 0, y = 0, z = 0;

    Double3() = default;
    constexpr Double3(double inX, double inY, double inZ) : x(inX), y(inY), z(inZ) {}
    Double3 operator+(const Double3& o) const { return Double3(x + o.x, y + o.y, z + o.z); }
    Double3 operator-(const Double3& o) const { return Double3(x - o.x, y - o.y, z - o.z); }
    Double3 operator*(double s) const { return Double3(x * s, y * s, z * s); }
    Double3& operator+=(const Double3& o) { x += o.x; y += o.y; z += o.z; return *this; }
};

// A corner's contribution, and a vertex's running sum of them.
struct TangentBinormal
{
    Double3 tangent;
    Double3 binormal;

    TangentBinormal& operator+=(const TangentBinormal& o)
    {
        tangent += o.tangent;
        binormal += o.binormal;
        return *this;
    }
};

// The unit vector and the length; the zero vector when the length is at most 1e-10.
Double3 NormalizeDouble3(const Double3& v, double& length);

// Each corner's contribution is the triangle's tangent and binormal weighted by the
// corner's angle; degenerate texture coordinates contribute nothing.
void CalculateTriangleTangentContributions(const Vector3f positions[3], const Vector2f uvs[3], TangentBinormal out[3]);

// x, y, z the unit tangent; w +1 or -1, the handedness of (normal, tangent, binormal).
Vector4f OrthonormalizeTangent(const TangentBinormal& sum, const Vector3f& normal);
