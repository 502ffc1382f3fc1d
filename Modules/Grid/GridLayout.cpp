/*
 * Converts between cell, local and world space for whatever lattice the four virtual getters
 * describe. On the way out a cell position goes through the chosen layout and then the swizzle; on
 * the way back the inverse swizzle comes first and the layout's inverse second. World queries wrap
 * these steps in the game object's transform. The parameters are gathered again in each
 * conversion, so a changed size, gap, layout or swizzle takes effect at the next call.
 */
#include "Modules/Grid/GridLayout.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

TypeRecord GridLayout::s_Type;

namespace
{
Vector3f CellToFloats(const Vector3Int& cell)
{
    return Vector3f(static_cast<float>(cell.x), static_cast<float>(cell.y), static_cast<float>(cell.z));
}

// Gives null when the component has no game object or the game object has no transform; the
// callers then treat local and world space as the same.
Transform* TransformOfComponent(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}
} // namespace

GridLayoutParams GridLayout::GetLayoutParams() const
{
    return GridLayoutParams{GetCellSize(), GetCellGap(), GetCellLayout(), GetCellSwizzle()};
}

Vector3f GridLayout::CellToLocal(const Vector3Int& cell) const
{
    const GridLayoutParams params = GetLayoutParams();
    return ApplyCellSwizzle(params.swizzle, Layout().CellToLocal(params, CellToFloats(cell)));
}

Vector3f GridLayout::CellToLocalInterpolated(const Vector3f& cell) const
{
    const GridLayoutParams params = GetLayoutParams();
    return ApplyCellSwizzle(params.swizzle, Layout().CellToLocal(params, cell));
}

Vector3f GridLayout::LocalToCellInterpolated(const Vector3f& local) const
{
    const GridLayoutParams params = GetLayoutParams();
    return Layout().LocalToCellInterpolated(params, InverseCellSwizzle(params.swizzle, local));
}

Vector3Int GridLayout::LocalToCell(const Vector3f& local) const
{
    const GridLayoutParams params = GetLayoutParams();
    // LocalToCellInterpolated has already undone the swizzle, so the layout rounds a cell-space
    // position and the swizzle must not be undone a second time here.
    return Layout().RoundToCell(params, LocalToCellInterpolated(local));
}

Vector3f GridLayout::LocalToWorld(const Vector3f& local) const
{
    Transform* transform = TransformOfComponent(*this);
    return transform != nullptr ? transform->TransformPoint(local) : local;
}

Vector3f GridLayout::WorldToLocal(const Vector3f& world) const
{
    Transform* transform = TransformOfComponent(*this);
    return transform != nullptr ? transform->InverseTransformPoint(world) : world;
}

Vector3f GridLayout::CellToWorld(const Vector3Int& cell) const
{
    return LocalToWorld(CellToLocal(cell));
}

Vector3Int GridLayout::WorldToCell(const Vector3f& world) const
{
    return LocalToCell(WorldToLocal(world));
}

AABB GridLayout::GetBoundsLocal(const Vector3Int& cell) const
{
    const GridLayoutParams params = GetLayoutParams();
    const Vector3f center = ApplyCellSwizzle(params.swizzle, Layout().CellToLocal(params, CellToFloats(cell)));
    // The half size is in layout axes and needs the same swizzle as the position: with size (1, 2,
    // 3) and kYZX, (0.5, 1, 1.5) becomes (1, 1.5, 0.5).
    return AABB(center, ApplyCellSwizzle(params.swizzle, params.cellSize * 0.5f));
}

AABB GridLayout::GetBoundsLocal(const Vector3f& origin, const Vector3f& size) const
{
    const GridLayoutParams params = GetLayoutParams();
    const ICellLayout& layout = Layout();
    const Vector3f extent = ApplyCellSwizzle(params.swizzle, layout.CellBlockToLocalSize(params, origin, size) * 0.5f);
    const Vector3f minimum = ApplyCellSwizzle(params.swizzle, layout.CellBlockToLocalMin(params, origin, size));
    // AABB takes a centre and a half size, so the minimum corner is moved by the extent: minimum
    // (1, 1, 0) and extent (1.5, 1, 0.5) give centre (2.5, 2, 0.5).
    return AABB(minimum + extent, extent);
}

int GridLayout::GetLayoutCellVertexCount() const
{
    return Layout().GetVertexCount();
}

const float* GridLayout::GetLayoutCellVertices() const
{
    return Layout().GetVertices();
}

Vector3f GridLayout::GetLayoutCellCenter() const
{
    return *Layout().GetCellCenter();
}

void RegisterGridLayoutClass()
{
    RegisterObjectClass({&GridLayout::s_Type, Behaviour::GetTypeStatic(), "GridLayout", "", "Grid", 1742807556, sizeof(GridLayout), nullptr});
}
