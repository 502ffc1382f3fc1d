#pragma once
// The geometry of the four lattice shapes a grid can have, and the swizzle that maps
// a lattice's axes onto local axes. The layouts are stateless: every call receives the
// cell size, gap, layout and swizzle it works with.

#include <cstdint>

#include "Modules/Grid/Vector3Int.h"
#include "Runtime/Math/Vector3.h"

enum CellLayout : int32_t
{
    kRectangle = 0,
    kHexagon = 1,
    kIsometric = 2,
    kIsometricZAsY = 3,
    kCellLayoutCount = 4,
};

enum CellSwizzle : int32_t
{
    kXYZ = 0,
    kXZY = 1,
    kYXZ = 2,
    kYZX = 3,
    kZXY = 4,
    kZYX = 5,
    kCellSwizzleCount = 6,
};

struct GridLayoutParams
{
    Vector3f cellSize;
    Vector3f cellGap;
    int32_t layout;
    int32_t swizzle;
};

// Maps a lattice position onto local axes, and back. Any other swizzle value leaves
// the vector as it is.
Vector3f ApplyCellSwizzle(int32_t swizzle, const Vector3f& v);
Vector3f InverseCellSwizzle(int32_t swizzle, const Vector3f& v);

class ICellLayout
{
public:
    virtual ~ICellLayout() = default;
    virtual Vector3f CellToLocal(const GridLayoutParams& params, const Vector3f& cell) const = 0;
    virtual Vector3f LocalToCellInterpolated(const GridLayoutParams& params, const Vector3f& local) const = 0;
    virtual Vector3Int RoundToCell(const GridLayoutParams& params, const Vector3f& cell) const = 0;
    virtual Vector3f CellBlockToLocalSize(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const = 0;
    virtual Vector3f CellBlockToLocalMin(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const = 0;
    virtual int GetVertexCount() const = 0;
    // The cell's outline in cell units, four floats (x, y, z, 0) per vertex.
    virtual const float* GetVertices() const = 0;
    virtual const Vector3f* GetCellCenter() const = 0;
};

class RectangleCellLayout : public ICellLayout
{
public:
    Vector3f CellToLocal(const GridLayoutParams& params, const Vector3f& cell) const override;
    Vector3f LocalToCellInterpolated(const GridLayoutParams& params, const Vector3f& local) const override;
    Vector3Int RoundToCell(const GridLayoutParams& params, const Vector3f& cell) const override;
    Vector3f CellBlockToLocalSize(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const override;
    Vector3f CellBlockToLocalMin(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const override;
    int GetVertexCount() const override;
    const float* GetVertices() const override;
    const Vector3f* GetCellCenter() const override;
};

// Rows along y; odd rows are shifted by half a cell in +x.
class HexagonalCellLayout : public ICellLayout
{
public:
    Vector3f CellToLocal(const GridLayoutParams& params, const Vector3f& cell) const override;
    Vector3f LocalToCellInterpolated(const GridLayoutParams& params, const Vector3f& local) const override;
    Vector3Int RoundToCell(const GridLayoutParams& params, const Vector3f& cell) const override;
    Vector3f CellBlockToLocalSize(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const override;
    Vector3f CellBlockToLocalMin(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const override;
    int GetVertexCount() const override;
    const float* GetVertices() const override;
    const Vector3f* GetCellCenter() const override;
};

class IsometricCellLayout : public ICellLayout
{
public:
    Vector3f CellToLocal(const GridLayoutParams& params, const Vector3f& cell) const override;
    Vector3f LocalToCellInterpolated(const GridLayoutParams& params, const Vector3f& local) const override;
    Vector3Int RoundToCell(const GridLayoutParams& params, const Vector3f& cell) const override;
    Vector3f CellBlockToLocalSize(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const override;
    Vector3f CellBlockToLocalMin(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const override;
    int GetVertexCount() const override;
    const float* GetVertices() const override;
    const Vector3f* GetCellCenter() const override;
};

// Isometric, with a cell's z also lifting it in y by the cell's own z size.
class IsomatricZAsYCellLayout : public IsometricCellLayout
{
public:
    Vector3f CellToLocal(const GridLayoutParams& params, const Vector3f& cell) const override;
    Vector3f LocalToCellInterpolated(const GridLayoutParams& params, const Vector3f& local) const override;
    Vector3f CellBlockToLocalSize(const GridLayoutParams& params, const Vector3f& origin, const Vector3f& size) const override;
};

// The one instance of each layout, indexed by CellLayout.
extern const ICellLayout* const kCellLayouts[kCellLayoutCount];

// The layout for a value; a value outside the table falls back to the rectangle, so a
// layout that was never range-checked cannot index past the table.
const ICellLayout& GetCellLayout(int32_t layout);
