#pragma once
// PolygonCollider2D: one or more closed paths, possibly concave, overlapping or with holes
// (resolved by the odd winding rule), decomposed into convex pieces for the solver.
// Stored after the Collider2D fields: the tiling extension's fields, then m_Points
// ("Polygon2D": m_Paths, each a count and the points, aligned). m_Poly was its former name.

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"
#include "Modules/Physics2D/Public/PolygonPaths2D.h"
#include "Runtime/Geometry/Polygon2D.h"

class PolygonCollider2D : public Collider2D, public ColliderTilingExtension
{
public:
    typedef Collider2D Super;

    PolygonCollider2D(MemLabelId label, int creationMode) : Collider2D(label, creationMode), m_Points(kMemPhysics2D) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Fits the collider to the GameObject's sprite or renderer: the sprite's shape, else a
    // pentagon around the renderer's bounds, else a pentagon of radius 1 at the origin.
    void Reset() override;
    int GetCompositeUsage() const override { return 2; }
    bool GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;
    // The outline in the body's integer coordinates, for a composite; false when empty.
    bool GenerateCompositePaths(IntegerPaths2D& paths, const Matrix4x4f& colliderToBody) override;
    void RecreateCollider() override { RecreateShapes(nullptr); }

    bool SetPoints(const Vector2f* points, size_t count);
    // Path 0 becomes the polygon's first path; a polygon without paths is ignored.
    void OnSetPolygon2D(const Polygon2D& polygon) override;

    Polygon2D m_Points;

private:
    bool HasUsablePaths() const { return m_Points.GetPathCount() > 0 && m_Points.GetPath(0).size() > 2; }
    FloatPaths2D CopyOfPaths() const;
};
