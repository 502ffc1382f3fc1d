#pragma once
// Barycentric coordinates of a point against a triangle in space, computed in the 2D
// projection that drops the axis along which the triangle's normal is largest.

#include "Runtime/Math/Vector3.h"

// The weights of a, b and c for p (they sum to 1). A degenerate triangle, whose
// projected area is zero, gives (1, 0, 0) instead of dividing by zero.
Vector3f ComputeTriangleBarycentrics(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);
