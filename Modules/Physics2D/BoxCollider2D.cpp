#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord BoxCollider2D::s_Type;

namespace
{
constexpr float kBoxWeldTolerance = 6.25e-6f;

Vector2f CorrectedBoxSize(const Vector2f& size)
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return Vector2f(1, 1);
    return Vector2f(size.x > 0.0001f ? size.x : 0.0001f, size.y > 0.0001f ? size.y : 0.0001f);
}

float CorrectedEdgeRadius(float radius)
{
    return radius >= 0.0f && std::isfinite(radius) ? std::min(radius, 1000000.0f) : 0.0f;
}
} // namespace

template<typename Fields>
void BoxCollider2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Value("m_Size", m_Size, 0x200000);
    fields.Basic("m_EdgeRadius", m_EdgeRadius);
    if constexpr (Fields::kChecked)
    {
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
        {
            fields.Value("m_Center", m_Offset);
            if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
                m_Offset = Vector2f(0, 0);
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(BoxCollider2D)

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Size = CorrectedBoxSize(m_Size);
    m_EdgeRadius = CorrectedEdgeRadius(m_EdgeRadius);
}

void BoxCollider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Size = Vector2f(1, 1);
    m_EdgeRadius = 0;
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    const Vector2f delta = size - m_Size;
    if (delta.x * delta.x + delta.y * delta.y <= 1e-10f)
        return;
    m_Size = CorrectedBoxSize(size);
    RecreateShapes(nullptr);
}

void BoxCollider2D::SetEdgeRadius(float radius)
{
    m_EdgeRadius = CorrectedEdgeRadius(radius);
    RecreateShapes(nullptr);
}

bool BoxCollider2D::GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsActiveInHierarchy())
        return false;
    const Vector2f half = m_Size * 0.5f;
    const Vector2f corners[4] = {
        Vector2f(m_Offset.x - half.x, m_Offset.y - half.y),
        Vector2f(m_Offset.x + half.x, m_Offset.y - half.y),
        Vector2f(m_Offset.x + half.x, m_Offset.y + half.y),
        Vector2f(m_Offset.x - half.x, m_Offset.y + half.y),
    };
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector2f mapped = MapColliderPoint(colliderToBody, corners[i]);
        points[i].Set(mapped.x, mapped.y);
    }
    if (!IsValidConvexPolygon(points, 4, kBoxWeldTolerance))
        return false;
    b2PolygonShape& polygon = shapes.Add<b2PolygonShape>();
    SetPolygonShapeChecked(polygon, points, 4);
    polygon.m_radius = m_EdgeRadius + GetPhysics2DSkinRadius();
    return true;
}
