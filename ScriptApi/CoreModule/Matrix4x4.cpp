// The script 4x4 matrix: element access, columns, products and comparisons here; the
// translation-rotation-scale matrix and the lossy scale through the engine's matrix.

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/CoreModule/Matrix4x4Calls.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/ValueTypeRules.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
// Both calls pass raw float pointers, so the layout of the vector, quaternion and matrix types is
// part of the contract with the engine.
ScriptCall<Matrix4x4Calls::TRS_Injected> s_MatrixTRS;
ScriptCall<Matrix4x4Calls::GetLossyScale_Injected> s_MatrixLossyScale;

// Never returns, so the element access after a failed range check is not reached.
[[noreturn]] void RaiseMatrixIndexError(const char* message)
{
    ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", message);
}

constexpr const char* kInvalidMatrixIndex = "Invalid matrix index!";
constexpr const char* kInvalidColumnIndex = "Invalid column index!";
} // namespace

// Storage is column by column: row r of column c is at e[r + c * 4], and the sixteen values must
// be listed in that order.
Matrix4x4 Matrix4x4::FromColumns(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
{
    return Matrix4x4{{column0.x, column0.y, column0.z, column0.w, column1.x, column1.y, column1.z, column1.w, column2.x, column2.y, column2.z,
                      column2.w, column3.x, column3.y, column3.z, column3.w}};
}

Matrix4x4 Matrix4x4::zero()
{
    return Matrix4x4{};
}

Matrix4x4 Matrix4x4::identity()
{
    return FromColumns(Vector4{1.0f, 0.0f, 0.0f, 0.0f}, Vector4{0.0f, 1.0f, 0.0f, 0.0f}, Vector4{0.0f, 0.0f, 1.0f, 0.0f}, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
}

// The single index follows storage order, so index 4 is row 0 of column 1, not row 1 of column 0.
float Matrix4x4::get_Item(int32_t index) const
{
    if (index < 0 || index >= 16)
        RaiseMatrixIndexError(kInvalidMatrixIndex);
    return e[index];
}

float Matrix4x4::get_Item(int32_t row, int32_t column) const
{
    if (row < 0 || row >= 4 || column < 0 || column >= 4)
        RaiseMatrixIndexError(kInvalidMatrixIndex);
    // Row 1 of column 2 is e[1 + 2 * 4], element 9.
    return e[row + column * 4];
}

void Matrix4x4::set_Item(int32_t index, float value)
{
    if (index < 0 || index >= 16)
        RaiseMatrixIndexError(kInvalidMatrixIndex);
    e[index] = value;
}

void Matrix4x4::set_Item(int32_t row, int32_t column, float value)
{
    // Row and column are checked one by one: (4, 0) would otherwise write row 0 of column 1.
    if (row < 0 || row >= 4 || column < 0 || column >= 4)
        RaiseMatrixIndexError(kInvalidMatrixIndex);
    e[row + column * 4] = value;
}

Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    if (index < 0 || index >= 4)
        RaiseMatrixIndexError(kInvalidColumnIndex);
    // The four values of a column are adjacent, so a pointer to its first one is enough.
    const float* column = e + index * 4;
    return Vector4{column[0], column[1], column[2], column[3]};
}

Vector4 Matrix4x4::op_Multiply(Matrix4x4 lhs, Vector4 v)
{
    Vector4 result;
    // Writes x, y, z and w as an array, which needs them to be four adjacent floats in that order.
    float* out = &result.x;
    // Each result is a row times the vector; row 1 uses elements 1, 5, 9 and 13. The parentheses
    // fix the order of the sums, and another order can change the last bit.
    for (int r = 0; r < 4; ++r)
        out[r] = ((lhs.e[r] * v.x + lhs.e[r + 4] * v.y) + lhs.e[r + 8] * v.z) + lhs.e[r + 12] * v.w;
    return result;
}

Matrix4x4 Matrix4x4::op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs)
{
    Matrix4x4 result;
    // Column c of the product is lhs applied to column c of rhs: row 1 of column 2 combines
    // elements 1, 5, 9, 13 of lhs with 8 to 11 of rhs.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result.e[r + 4 * c] = ((lhs.e[r] * rhs.e[4 * c] + lhs.e[r + 4] * rhs.e[1 + 4 * c]) + lhs.e[r + 8] * rhs.e[2 + 4 * c]) + lhs.e[r + 12] * rhs.e[3 + 4 * c];
    return result;
}

// The full projective transform: the bottom row gives w, and the result is divided by it. With a
// bottom row of 0, 0, 0, 1 this equals MultiplyPoint3x4. A w of 0 makes k infinite, and the
// components infinite or NaN.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    const Vector3 affine = MultiplyPoint3x4(p);
    const float w = ((e[3] * p.x + e[7] * p.y) + e[11] * p.z) + e[15];
    const float k = 1.0f / w;
    return Vector3{affine.x * k, affine.y * k, affine.z * k};
}

// Treats p as having w = 1, so the translation in elements 12 to 14 is added. The bottom row is
// ignored, which suits matrices without projection.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const
{
    Vector3 result;
    float* out = &result.x;
    for (int r = 0; r < 3; ++r)
        out[r] = ((e[r] * p.x + e[r + 4] * p.y) + e[r + 8] * p.z) + e[r + 12];
    return result;
}

// Leaves out the translation column, so a direction is rotated and scaled but not moved.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const
{
    Vector3 result;
    float* out = &result.x;
    for (int r = 0; r < 3; ++r)
        out[r] = (e[r] * v.x + e[r + 4] * v.y) + e[r + 8] * v.z;
    return result;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale)
{
    Matrix4x4 result{};
    // The engine writes the sixteen elements straight into the local matrix.
    s_MatrixTRS(&position.x, &rotation.x, &scale.x, result.e);
    return result;
}

void Matrix4x4::SetTRS(Vector3 position, Quaternion rotation, Vector3 scale)
{
    *this = TRS(position, rotation, scale);
}

Vector3 Matrix4x4::GetLossyScale(Matrix4x4 matrix)
{
    Vector3 result{};
    s_MatrixLossyScale(matrix.e, &result.x);
    return result;
}

// Compares column by column with Vector4's operator, while Equals uses Vector4's Equals. The two
// follow whatever each of those decides, so neither should be replaced by the other.
bool Matrix4x4::op_Equality(Matrix4x4 lhs, Matrix4x4 rhs)
{
    for (int c = 0; c < 4; ++c)
        if (lhs.GetColumn(c) != rhs.GetColumn(c))
            return false;
    return true;
}

bool Matrix4x4::op_Inequality(Matrix4x4 lhs, Matrix4x4 rhs)
{
    return !op_Equality(lhs, rhs);
}

bool Matrix4x4::Equals(Matrix4x4 other) const
{
    for (int c = 0; c < 4; ++c)
        if (!GetColumn(c).Equals(other.GetColumn(c)))
            return false;
    return true;
}

bool Matrix4x4::Equals(Ref<ScriptRuntime::Object> other) const
{
    // Null is tested before the class is asked for, and the class must match exactly before
    // unboxing, because the cast below does not check the type.
    if (other.Get() == nullptr || ScriptRuntime::GetObjectClass(other.Get()) != ScriptRuntime::ClassOf<Matrix4x4>())
        return false;
    return Equals(*static_cast<const Matrix4x4*>(ScriptRuntime::Unbox(other.Get())));
}

int32_t Matrix4x4::GetHashCode() const
{
    int32_t column[4];
    for (int c = 0; c < 4; ++c)
        column[c] = GetColumn(c).GetHashCode();
    // The different shifts make column order count: hashes 4 and 1 in the first two columns give 4
    // ^ 4 = 0, swapped they give 1 ^ 16 = 17. The left shift goes through unsigned so that high
    // bits drop off without signed overflow.
    return column[0] ^ static_cast<int32_t>(static_cast<uint32_t>(column[1]) << 2) ^ (column[2] >> 2) ^ (column[3] >> 1);
}

Ref<System::String> Matrix4x4::ToString() const
{
    // The format string reads row by row and storage runs column by column, so the elements are
    // transposed first: e[4], row 0 of column 1, becomes rows[1].
    float rows[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r * 4 + c] = e[r + c * 4];
    // Five decimals each, with tabs between columns and a line break after every row, the last
    // included.
    return ValueTypeRules::FormatFloats("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                                        rows, 16);
}
} // namespace NuvroEngine
