#pragma once
// The primitive colliders: a circle, a box of rounded corners, a capsule and an open edge
// chain. Each adds its shape fields to the Collider2D stored form:
//   CircleCollider2D (version 2): m_Radius (float); version 1 stored m_Center.
//   BoxCollider2D (version 2): the tiling extension's fields, m_Size (Vector2f),
//   m_EdgeRadius (float); version 1 m_Center.
//   CapsuleCollider2D: m_Size (Vector2f), m_Direction (int32: 0 vertical, 1 horizontal).
//   EdgeCollider2D: m_EdgeRadius (float), m_Points (count, then x, y floats; aligned).

#include <cstdint>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"

class Polygon2D;

class CircleCollider2D : public Collider2D
{
public:
    typedef Collider2D Super;
    static constexpr int kVersion = 2;

    CircleCollider2D(MemLabelId label, int creationMode) : Collider2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Radius and offset from the renderer's world bounds: the larger extent, the centre.
    void Reset() override;
    int GetCompositeUsage() const override { return 0; }
    bool GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;
    void SetRadius(float radius);

    float m_Radius = 0.5f;
};

class BoxCollider2D : public Collider2D, public ColliderTilingExtension
{
public:
    typedef Collider2D Super;
    static constexpr int kVersion = 2;

    BoxCollider2D(MemLabelId label, int creationMode) : Collider2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Size and offset from the sprite's local bounds, else the renderer's world bounds.
    void Reset() override;
    int GetCompositeUsage() const override { return 1; }
    bool GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;
    void SetSize(const Vector2f& size);
    void SetEdgeRadius(float radius);
    void RecreateCollider() override { RecreateShapes(nullptr); }
    // Offset and size become those of the rectangle around every point of the polygon;
    // a polygon without points is ignored.
    void OnSetPolygon2D(const Polygon2D& polygon) override;

    Vector2f m_Size{1, 1};
    float m_EdgeRadius = 0;
};

class CapsuleCollider2D : public Collider2D
{
public:
    typedef Collider2D Super;

    CapsuleCollider2D(MemLabelId label, int creationMode) : Collider2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Size and offset from the renderer's world bounds.
    void Reset() override;
    int GetCompositeUsage() const override { return 0; }
    bool GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;
    void SetSize(const Vector2f& size);
    void SetDirection(int32_t direction);

    Vector2f m_Size{0.5f, 1};
    int32_t m_Direction = 0;
};

class EdgeCollider2D : public Collider2D
{
public:
    typedef Collider2D Super;

    EdgeCollider2D(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // One horizontal edge across the renderer's world bounds, through their centre.
    void Reset() override;
    int GetCompositeUsage() const override { return 0; }
    bool GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;
    bool SetPoints(const Vector2f* points, size_t count);
    void SetEdgeRadius(float radius);
    // The points of the polygon's first path; a polygon without paths changes nothing.
    void OnSetPolygon2D(const Polygon2D& polygon) override;

    float m_EdgeRadius = 0;
    dynamic_array<Vector2f> m_Points;
};

// The capsule centres and radius in body space for a collider-to-body matrix; false when
// the capsule is too thin to make a shape.
bool ComputeCapsuleGeometry(const Vector2f& offset, const Vector2f& size, int32_t direction, const Matrix4x4f& colliderToBody,
                            Vector2f& centre0, Vector2f& centre1, float& radius);
