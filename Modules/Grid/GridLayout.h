#pragma once
// GridLayout: the behaviour base of everything that lays cells out on a lattice. The
// four getters say which lattice; the coordinate operations build the lattice's
// parameters from them, ask the chosen cell layout and apply the swizzle, so a grid
// and a tilemap that forwards to its grid share the same code.

#include <cstdint>

#include "Modules/Grid/CellLayouts.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/AABB.h"

class GridLayout : public Behaviour
{
public:
    GridLayout(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    virtual Vector3f GetCellSize() const = 0;
    virtual Vector3f GetCellGap() const = 0;
    virtual int32_t GetCellLayout() const = 0;
    virtual int32_t GetCellSwizzle() const = 0;

    virtual Vector3f CellToLocal(const Vector3Int& cell) const;
    virtual Vector3Int LocalToCell(const Vector3f& local) const;
    virtual Vector3f CellToLocalInterpolated(const Vector3f& cell) const;
    // The result is in cell space, not swizzled.
    virtual Vector3f LocalToCellInterpolated(const Vector3f& local) const;
    virtual Vector3f CellToWorld(const Vector3Int& cell) const;
    virtual Vector3Int WorldToCell(const Vector3f& world) const;
    virtual Vector3f LocalToWorld(const Vector3f& local) const;
    virtual Vector3f WorldToLocal(const Vector3f& world) const;
    // One cell: the extent is half the cell size, without the gap.
    virtual AABB GetBoundsLocal(const Vector3Int& cell) const;
    virtual AABB GetBoundsLocal(const Vector3f& origin, const Vector3f& size) const;
    virtual int GetLayoutCellVertexCount() const;
    virtual const float* GetLayoutCellVertices() const;
    virtual Vector3f GetLayoutCellCenter() const;

    GridLayoutParams GetLayoutParams() const;

private:
    const ICellLayout& Layout() const { return ::GetCellLayout(GetCellLayout()); }
};

void RegisterGridLayoutClass();
