/*
 * Keeps a capsule's size and direction valid and turns them into two circles and, where needed, a
 * polygon between them. ComputeCapsuleGeometry works out the two centres and the radius in body
 * space, and GenerateShapes passes these on to be built as Box2D shapes. Each setter corrects its
 * value and rebuilds the shapes at once, even when the value is unchanged.
 */
#include <cmath>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord CapsuleCollider2D::s_Type;

namespace
{
constexpr float kZeroLength = 1.1920929e-7f;
// A capsule whose radius squared is below this makes no shape.
constexpr float kMinimumRadiusSquared = 6.25e-6f;
// Centres of a capsule shorter than it is wide sit this far apart.
constexpr float kShortCapsuleGap = 0.0001f;

Vector2f CorrectedCapsuleSize(const Vector2f& size)
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return Vector2f(1, 1);
    return Vector2f(size.x > 0.0001f ? size.x : 0.0001f, size.y > 0.0001f ? size.y : 0.0001f);
}

float Length(const Vector2f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A vector too short to divide by its length is returned as it is, so a zero vector stays zero
// instead of becoming NaN.
Vector2f NormalizedOrZero(const Vector2f& v, float length)
{
    return length < kZeroLength ? v : v * (1.0f / length);
}
} // namespace

// Maps the midpoints of the four sides to body space and measures there, so scale and rotation are
// already included. When the radius is too small it returns false with both centres unwritten.
bool ComputeCapsuleGeometry(const Vector2f& offset, const Vector2f& size, int32_t direction, const Matrix4x4f& colliderToBody,
                            Vector2f& centre0, Vector2f& centre1, float& radius)
{
    const Vector2f half = size * 0.5f;
    const Vector2f left = MapColliderPoint(colliderToBody, Vector2f(offset.x - half.x, offset.y));
    const Vector2f right = MapColliderPoint(colliderToBody, Vector2f(offset.x + half.x, offset.y));
    const Vector2f bottom = MapColliderPoint(colliderToBody, Vector2f(offset.x, offset.y - half.y));
    const Vector2f top = MapColliderPoint(colliderToBody, Vector2f(offset.x, offset.y + half.y));
    float width = Length(right - left);
    float height = Length(top - bottom);
    const Vector2f across = NormalizedOrZero(right - left, width);
    const Vector2f up = NormalizedOrZero(top - bottom, height);
    if (width < kZeroLength)
        width = 0;
    if (height < kZeroLength)
        height = 0;
    if (direction == 0)
    {
        radius = width * 0.5f;
        // Written as a negated comparison so that a NaN radius is rejected too. The limit
        // corresponds to a radius of 0.0025.
        if (!(radius * radius >= kMinimumRadiusSquared))
            return false;
        // Size (1, 2) unscaled gives radius 0.5 and inset 1, so the centres lie at y -0.5 and 0.5.
        // Size (2, 1) gives radius 1 and inset 0.9999, so the centres lie at -0.00005 and 0.00005:
        // still distinct, but the shape is about 2 high, more than its size says.
        const float inset = height <= width ? height - kShortCapsuleGap : width;
        centre0 = bottom + up * (inset * 0.5f);
        centre1 = top - up * (inset * 0.5f);
    }
    else
    {
        radius = height * 0.5f;
        if (!(radius * radius >= kMinimumRadiusSquared))
            return false;
        // The same rule with the axes swapped: the radius comes from the height and the centres
        // lie between left and right.
        const float inset = width <= height ? width - kShortCapsuleGap : height;
        centre0 = left + across * (inset * 0.5f);
        centre1 = right - across * (inset * 0.5f);
    }
    return std::isfinite(centre0.x) && std::isfinite(centre0.y) && std::isfinite(centre1.x) && std::isfinite(centre1.y);
}

template<typename Fields>
void CapsuleCollider2D::TransferFields(Fields& fields)
{
    fields.Value("m_Size", m_Size, 0x200000);
    fields.Basic("m_Direction", m_Direction);
}

NUVRO_DEFINE_FIELD_TRANSFERS(CapsuleCollider2D)

void CapsuleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Size = CorrectedCapsuleSize(m_Size);
    // Stored data may hold another number; only 0 and 1 are kept, as in SetDirection, where 5 also
    // becomes 0.
    if (m_Direction != 0 && m_Direction != 1)
        m_Direction = 0;
}

void CapsuleCollider2D::Reset()
{
    Super::Reset();
    AABB bounds;
    if (!GetRendererWorldBounds(bounds))
        return;
    m_Size = Vector2f(bounds.m_Extent.x * 2, bounds.m_Extent.y * 2);
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
}

void CapsuleCollider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Size = Vector2f(0.5f, 1);
    m_Direction = 0;
}

void CapsuleCollider2D::SetSize(const Vector2f& size)
{
    m_Size = CorrectedCapsuleSize(size);
    RecreateShapes(nullptr);
}

void CapsuleCollider2D::SetDirection(int32_t direction)
{
    m_Direction = direction == 1 ? 1 : 0;
    RecreateShapes(nullptr);
}

bool CapsuleCollider2D::GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsActiveInHierarchy())
        return false;
    Vector2f centre0;
    Vector2f centre1;
    float radius = 0;
    if (!ComputeCapsuleGeometry(m_Offset, m_Size, m_Direction, colliderToBody, centre0, centre1, radius))
        return false;
    // The library has no capsule: two end circles and the box between them, all fixtures
    // of this one collider.
    CapsuleShapeSet capsule;
    // Nothing has been added to the list before this point, so a failure leaves it unchanged.
    if (!BuildCapsuleShapes(capsule, b2Vec2(centre0.x, centre0.y), b2Vec2(centre1.x, centre1.y), radius))
        return false;
    shapes.Add<b2CircleShape>() = capsule.ends[0];
    shapes.Add<b2CircleShape>() = capsule.ends[1];
    if (capsule.hasMiddle)
        shapes.Add<b2PolygonShape>() = capsule.middle;
    return true;
}
