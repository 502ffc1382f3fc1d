/*
 * Keeps a circle's radius between 0.0001 and 1000000 and turns it into a single Box2D circle, with
 * its centre mapped to body space and its radius scaled separately.
 */
#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord CircleCollider2D::s_Type;

template<typename Fields>
void CircleCollider2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_Radius", m_Radius);
    if constexpr (Fields::kChecked)
    {
        // Data of version 1 or lower names the offset m_Center.
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
        {
            fields.Value("m_Center", m_Offset);
            if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
                m_Offset = Vector2f(0, 0);
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(CircleCollider2D)

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN radius fails the comparison and becomes 0.0001, like one that is too small.
    m_Radius = m_Radius >= 0.0001f ? std::min(m_Radius, 1000000.0f) : 0.0001f;
}

void CircleCollider2D::Reset()
{
    Super::Reset();
    AABB bounds;
    if (!GetRendererWorldBounds(bounds))
        return;
    // Extents are half sizes, so the larger one is the radius that spans the longer side: (1, 3)
    // gives 3.
    m_Radius = std::clamp(std::max(bounds.m_Extent.x, bounds.m_Extent.y), 0.0001f, 1000000.0f);
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
}

void CircleCollider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Radius = 0.5f;
}

void CircleCollider2D::SetRadius(float radius)
{
    m_Radius = radius >= 0.0001f ? std::min(radius, 1000000.0f) : 0.0001f;
    RecreateShapes(nullptr);
}

bool CircleCollider2D::GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsActiveInHierarchy())
        return false;
    const Vector2f centre = MapColliderPoint(colliderToBody, m_Offset);
    const Vector3f scale = GetLossyScale();
    // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 with scale (-2,
    // 1) gives 1. The limits apply again afterwards, as a zero scale would give radius 0.
    float radius = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    radius = radius >= 0.0001f ? std::min(radius, 1000000.0f) : 0.0001f;
    // Checked before Add, so a failed call leaves no half-filled circle in the list.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
        return false;
    b2CircleShape& circle = shapes.Add<b2CircleShape>();
    circle.m_p.Set(centre.x, centre.y);
    circle.m_radius = radius;
    return true;
}
