#include "Modules/Grid/CellLayouts.h"

#include <cmath>

#include "Runtime/Math/FloatToInt.h"

namespace
{
Vector3f CellWidth(const GridLayoutParams& params)
{
    return params.cellSize + params.cellGap;
}

// Division that yields 0 for a divisor whose magnitude is below the threshold (a
// flat axis maps every position to cell 0).
float DivideBelow(float value, float divisor, float threshold)
{
    return std::fabs(divisor) < threshold ? 0.0f : value / divisor;
}

float DivideAtMost(float value, float divisor, float threshold)
{
    return std::fabs(divisor) <= threshold ? 0.0f : value / divisor;
}

// 1 when the value truncated toward zero is odd (so -1 is odd), else 0.
float OddOf(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    return std::fmod(std::trunc(value), 2.0f) != 0.0f ? 1.0f : 0.0f;
}

int32_t FloorToCell(float value)
{
    return SaturatingFloatToInt(std::floor(value + 0.00001f));
}

Vector3Int FloorToCells(const Vector3f& cell)
{
    return Vector3Int(FloorToCell(cell.x), FloorToCell(cell.y), FloorToCell(cell.z));
}

const float kQuadOutline[] = {
    0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 1.0f, 0.0f, 0.0f,
    1.0f, 1.0f, 0.0f, 0.0f,
    1.0f, 0.0f, 0.0f, 0.0f,
};
const float kHexagonOutline[] = {
    0.0f, 0.5f, 0.0f, 0.0f,
    0.5f, 0.25f, 0.0f, 0.0f,
    0.5f, -0.25f, 0.0f, 0.0f,
    0.0f, -0.5f, 0.0f, 0.0f,
    -0.5f, -0.25f, 0.0f, 0.0f,
    -0.5f, 0.25f, 0.0f, 0.0f,
};
const float kDiamondOutline[] = {
    0.0f, 0.0f, 0.0f, 0.0f,
    -0.5f, 0.5f, 0.0f, 0.0f,
    0.0f, 1.0f, 0.0f, 0.0f,
    0.5f, 0.5f, 0.0f, 0.0f,
};
const Vector3f kQuadCenter(0.5f, 0.5f, 0.5f);
const Vector3f kHexagonCenter(0.0f, 0.0f, 0.0f);
const Vector3f kDiamondCenter(0.0f, 0.5f, 0.5f);

const RectangleCellLayout s_RectangleLayout;
const HexagonalCellLayout s_HexagonLayout;
const IsometricCellLayout s_IsometricLayout;
const IsomatricZAsYCellLayout s_IsometricZAsYLayout;
} // namespace

const ICellLayout* const kCellLayouts[kCellLayoutCount] = {&s_RectangleLayout, &s_HexagonLayout, &s_IsometricLayout, &s_IsometricZAsYLayout};

const ICellLayout& GetCellLayout(int32_t layout)
{
    if (layout < 0 || layout >= kCellLayoutCount)
        return s_RectangleLayout;
    return *kCellLayouts[layout];
}

Vector3f ApplyCellSwizzle(int32_t swizzle, const Vector3f& v)
{
    switch (swizzle)
    {
        case kXZY: return Vector3f(v.x, v.z, v.y);
        case kYXZ: return Vector3f(v.y, v.x, v.z);
        case kYZX: return Vector3f(v.y, v.z, v.x);
        case kZXY: return Vector3f(v.z, v.x, v.y);
        case kZYX: return Vector3f(v.z, v.y, v.x);
        default: return v;
    }
}

Vector3f InverseCellSwizzle(int32_t swizzle, const Vector3f& v)
{
    switch (swizzle)
    {
        case kXZY: return Vector3f(v.x, v.z, v.y);
        case kYXZ: return Vector3f(v.y, v.x, v.z);
        case kYZX: return Vector3f(v.z, v.x, v.y);
        case kZXY: return Vector3f(v.y, v.z, v.x);
        case kZYX: return Vector3f(v.z, v.y, v.x);
        default: return v;
    }
}

// Rectangle.

Vector3f RectangleCellLayout::CellToLocal(const GridLayoutParams& params, const Vector3f& cell) const
{
    return Scale(cell, CellWidth(params));
}

Vector3f RectangleCellLayout::LocalToCellInterpolated(const GridLayoutParams& params, const Vector3f& local) const
{
    const Vector3f width = CellWidth(params);
    return Vector3f(DivideBelow(local.x, width.x, 1e-5f), DivideBelow(local.y, width.y, 1e-5f), DivideBelow(local.z, width.z, 1e-5f));
}

Vector3Int RectangleCellLayout::RoundToCell(const GridLayoutParams&, const Vector3f& cell) const
{
    return FloorToCells(cell);
}

Vector3f RectangleCellLayout::CellBlockToLocalSize(const GridLayoutParams& params, const Vector3f&, const Vector3f& size) const
{
    return Scale(size, CellWidth(params));
}

Vector3f RectangleCellLayout::CellBlockToLocalMin(const GridLayoutParams& params, const Vector3f& origin, const Vector3f&) const
{
    return CellToLocal(params, origin);
}

int RectangleCellLayout::GetVertexCount() const { return 4; }
const float* RectangleCellLayout::GetVertices() const { return kQuadOutline; }
const Vector3f* RectangleCellLayout::GetCellCenter() const { return &kQuadCenter; }

// Hexagon: rows are three quarters of a cell apart, so that the pointed tops of one
// row fit between the cells of the next.

namespace
{
Vector3f HexagonSpacing(const GridLayoutParams& params)
{
    return Vector3f(params.cellSize.x + params.cellGap.x, 0.75f * params.cellSize.y + params.cellGap.y, params.cellSize.z + params.cellGap.z);
}
} // namespace

Vector3f HexagonalCellLayout::CellToLocal(const GridLayoutParams& params, const Vector3f& cell) const
{
    const Vector3f w = HexagonSpacing(params);
    return Vector3f(w.x * cell.x + 0.5f * w.x * OddOf(cell.y), w.y * cell.y, w.z * cell.z);
}

Vector3f HexagonalCellLayout::LocalToCellInterpolated(const GridLayoutParams& params, const Vector3f& local) const
{
    const Vector3f w = HexagonSpacing(params);
    const float y = DivideAtMost(local.y, w.y, 1e-6f);
    const float x = DivideAtMost(local.x - 0.5f * w.x * OddOf(y), w.x, 1e-6f);
    const float z = DivideAtMost(local.z, w.z, 1e-6f);
    return Vector3f(x, y, z);
}

Vector3Int HexagonalCellLayout::RoundToCell(const GridLayoutParams&, const Vector3f& cell) const
{
    // Cube rounding: round the three cube coordinates, then recompute the one that
    // moved most from the other two so that they still sum to zero.
    const float q = cell.x - (cell.y - OddOf(cell.y)) / 2.0f;
    const float r = cell.y;
    const float s = -q - r;
    float roundedQ = std::nearbyint(q);
    float roundedS = std::nearbyint(s);
    float roundedR = std::nearbyint(r);
    const float dq = std::fabs(roundedQ - q);
    const float ds = std::fabs(roundedS - s);
    const float dr = std::fabs(roundedR - r);
    if (dq > ds && dq > dr)
        roundedQ = -roundedS - roundedR;
    else if (ds > dr)
        roundedS = -roundedQ - roundedR;
    else
        roundedR = -roundedQ - roundedS;
    const float x = roundedQ + (roundedR - OddOf(roundedR)) / 2.0f;
    return Vector3Int(SaturatingFloatToInt(x), SaturatingFloatToInt(roundedR), SaturatingFloatToInt(std::floor(cell.z + 0.5f)));
}

Vector3f HexagonalCellLayout::CellBlockToLocalSize(const GridLayoutParams& params, const Vector3f&, const Vector3f& size) const
{
    const Vector3f width = CellWidth(params);
    if (size.y > 1.0f)
        return Vector3f((size.x + 0.5f) * width.x, ((size.y - 1.0f) * 0.75f + 1.0f) * width.y, size.z * width.z);
    return Scale(size, width);
}

Vector3f HexagonalCellLayout::CellBlockToLocalMin(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const
{
    const Vector3f width = CellWidth(params);
    const float shift = size.y > 1.0f && OddOf(origin.y) == 1.0f ? 1.0f : 0.5f;
    return CellToLocal(params, origin) - Vector3f(shift * width.x, 0.5f * width.y, 0.0f);
}

int HexagonalCellLayout::GetVertexCount() const { return 6; }
const float* HexagonalCellLayout::GetVertices() const { return kHexagonOutline; }
const Vector3f* HexagonalCellLayout::GetCellCenter() const { return &kHexagonCenter; }

// Isometric: the cell axes run diagonally, x to the upper right and y to the upper left.

Vector3f IsometricCellLayout::CellToLocal(const GridLayoutParams& params, const Vector3f& cell) const
{
    const Vector3f width = CellWidth(params);
    const Vector3f half = width * 0.5f;
    return Vector3f((cell.x - cell.y) * half.x, (cell.x + cell.y) * half.y, cell.z * width.z);
}

Vector3f IsometricCellLayout::LocalToCellInterpolated(const GridLayoutParams& params, const Vector3f& local) const
{
    const Vector3f width = CellWidth(params);
    const Vector3f half = width * 0.5f;
    const float a = DivideBelow(local.x, half.x, 1e-5f);
    const float b = DivideBelow(local.y, half.y, 1e-5f);
    const float e = DivideBelow(local.z, width.z, 1e-5f);
    const float y = (b - a) * 0.5f;
    return Vector3f(a + y, y, e);
}

Vector3Int IsometricCellLayout::RoundToCell(const GridLayoutParams&, const Vector3f& cell) const
{
    return FloorToCells(cell);
}

Vector3f IsometricCellLayout::CellBlockToLocalSize(const GridLayoutParams& params, const Vector3f&, const Vector3f& size) const
{
    const Vector3f width = CellWidth(params);
    const float diagonal = (size.x + size.y) / 2.0f;
    return Vector3f(width.x * diagonal, width.y * diagonal, width.z * size.z);
}

Vector3f IsometricCellLayout::CellBlockToLocalMin(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const
{
    const Vector3f width = CellWidth(params);
    return CellToLocal(params, origin) - Vector3f(width.x * size.y / 2.0f, 0.0f, 0.0f);
}

int IsometricCellLayout::GetVertexCount() const { return 4; }
const float* IsometricCellLayout::GetVertices() const { return kDiamondOutline; }
const Vector3f* IsometricCellLayout::GetCellCenter() const { return &kDiamondCenter; }

// Isometric with z as y.

Vector3f IsomatricZAsYCellLayout::CellToLocal(const GridLayoutParams& params, const Vector3f& cell) const
{
    const Vector3f width = CellWidth(params);
    const Vector3f half = width * 0.5f;
    return Vector3f((cell.x - cell.y) * half.x, (cell.x + cell.y + params.cellSize.z * cell.z) * half.y, cell.z * width.z);
}

Vector3f IsomatricZAsYCellLayout::LocalToCellInterpolated(const GridLayoutParams& params, const Vector3f& local) const
{
    const Vector3f width = CellWidth(params);
    const Vector3f half = width * 0.5f;
    const float a = DivideBelow(local.x, half.x, 1e-5f);
    const float b = DivideBelow(local.y, half.y, 1e-5f);
    const float e = DivideBelow(local.z, width.z, 1e-5f);
    const float y = (b - params.cellSize.z * e - a) * 0.5f;
    return Vector3f(a + y, y, e);
}

Vector3f IsomatricZAsYCellLayout::CellBlockToLocalSize(const GridLayoutParams& params, const Vector3f&, const Vector3f& size) const
{
    const Vector3f width = CellWidth(params);
    const float diagonal = (size.x + size.y) / 2.0f;
    return Vector3f(width.x * diagonal, width.y * (diagonal + (size.z - 1.0f) * params.cellSize.z), width.z * size.z);
}
