#pragma once
// Singular value decomposition of 3x3 matrices (fixed 5 Jacobi sweeps, no convergence
// test), giving the pseudo-inverse and the closest rotation.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

// A 3x3 matrix as three columns in four-float vectors; the fourth elements are ignored
// on input and 0 on output.
struct ColumnMatrix3x3
{
    Vector4f columns[3];
};

// The Moore-Penrose pseudo-inverse V * S+ * U^T of a = U * S * V^T; singular values
// below 1e-6 in magnitude contribute 0.
ColumnMatrix3x3 PseudoInverse3x3(const ColumnMatrix3x3& a);
// The rotation U * V^T of the same decomposition, as a unit quaternion of either sign.
Quaternionf ClosestRotation3x3(const ColumnMatrix3x3& a);
