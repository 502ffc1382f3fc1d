#pragma once
// CompositeCollider2D: merges the box and polygon colliders of a body into one outline.
// Each contributing collider's geometry is kept as an entry in the body's integer
// coordinates (× 10000000); the union of all entries becomes the composite's own
// fixtures, as closed edge loops (outlines) or convex polygons.
//
// Stored after the Collider2D fields: m_GeometryType, m_GenerationType (int32),
// m_EdgeRadius (float), m_ColliderPaths (count; per entry m_Collider (PPtr) and its
// integer paths, each a count of (X, Y) SInt64 pairs, aligned), m_CompositePaths
// (Polygon2D), m_VertexDistance (float).

#include <cstdint>
#include <vector>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/PolygonPaths2D.h"
#include "Runtime/Geometry/Polygon2D.h"

struct CompositeSubCollider2D
{
    PPtr<Collider2D> m_Collider;
    IntegerPaths2D m_ColliderPaths;
};

class CompositeCollider2D : public Collider2D
{
public:
    typedef Collider2D Super;

    enum GeometryType : int32_t
    {
        kOutlines = 0,
        kPolygons = 1,
    };
    enum GenerationType : int32_t
    {
        kSynchronous = 0,
        kManual = 1,
    };

    CompositeCollider2D(MemLabelId label, int creationMode) : Collider2D(label, creationMode), m_CompositePaths(kMemPhysics2D) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivateOperation) override;
    // The composite has no switch of its own: it is always enabled.
    bool HasEnabledProperty() const override { return false; }
    bool GetEnabled() const override { return true; }
    void RecreateShapes(const Rigidbody2D* excluded) override;
    void SetOffset(const Vector2f& offset) override;
    int GetCompositeUsage() const override { return 0; }
    bool GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;

    // Intake from the contributing colliders.
    void AddColliderShapes(const Collider2D& collider, const ColliderShapeList2D& shapes);
    void AddColliderPaths(const Collider2D& collider, const IntegerPaths2D& paths);
    void RemoveCollider(const Collider2D& collider);
    bool Lists(const Collider2D& collider) const;
    void SetSuspended(bool suspended) { m_Suspended = suspended; }
    bool IsSuspended() const { return m_Suspended; }
    void GatherSubColliders();
    void Regenerate() { m_Regenerate = true; }

    int32_t m_GeometryType = kOutlines;
    int32_t m_GenerationType = kSynchronous;
    float m_EdgeRadius = 0;
    std::vector<CompositeSubCollider2D> m_ColliderPaths;
    Polygon2D m_CompositePaths;
    float m_VertexDistance = 0.0005f;

private:
    CompositeSubCollider2D& EntryFor(const Collider2D& collider);
    void AfterIntake();
    // Tells every collider of the hierarchy below that this composite came or goes.
    void AnnounceToHierarchy(bool added);
    bool BuildOutlines(ColliderShapeList2D& shapes) const;

    bool m_Regenerate = false;
    bool m_Suspended = false;
};
