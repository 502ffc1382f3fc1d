/*
 * Turns stored box, sphere and capsule parameters into kit geometry and keeps a live shape in step
 * with them. Size setters store the value and swap the shape's geometry, while centre setters only
 * place the shape anew. Creation, loading and scale changes all rebuild the geometry through the
 * same scaled-size functions, so the same absolute values and floors apply on each path. Without a
 * shape the setters just leave the values for a later Create.
 */
#include "Runtime/Dynamics/PrimitiveColliders.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Graphics/RendererBoundsQuery.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

TypeRecord BoxCollider::s_Type;
TypeRecord SphereCollider::s_Type;
TypeRecord CapsuleCollider::s_Type;

namespace
{
// Smallest radius or cylinder length given to a sphere or capsule. Box half extents have their
// own, smaller floor below.
constexpr float kSizeFloor = 1e-5f;
constexpr float kHalfExtentFloor = 1.1920929e-7f;
constexpr const char* kNegativeBoxWarning =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is likely to give unexpected collision "
    "geometry.\nIf you absolutely need to use negative scaling you can use the convex MeshCollider.";
constexpr const char* kStaticBatchBoxWarning =
    "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically Combined meshes cannot be expected to have the "
    "same size as the original Mesh.\nPlease either add the BoxColliders in the Editor or avoid setting the GameObject to Static.";

// A component without a game object or transform counts as having scale 1. The sign of each axis
// is kept, because the box needs it to detect negative sizes; the callers take absolute values
// themselves.
Vector3f LossyScaleOf(const Nuvro::Component& component, const Vector3f& scaleFactor)
{
    GameObject* gameObject = component.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    return Vector3f(scale.x * scaleFactor.x, scale.y * scaleFactor.y, scale.z * scaleFactor.z);
}

// Replaces the geometry of a live shape and lets the body re-derive its mass.
void ReplaceGeometry(Collider& collider, const PhysicsKit::Geometry& geometry)
{
    // Callers may come here before a shape exists; Create then builds the geometry from the stored
    // values.
    if (collider.GetShape() == nullptr)
        return;
    collider.GetShape()->setGeometry(geometry);
    collider.UpdateAttachedBodyMass();
}
} // namespace

// Box.

BoxCollider::~BoxCollider()
{
    // The list nodes are members of this object, so they have to leave the message list before
    // their memory goes.
    m_NegativeSizeMessage.node.RemoveFromList();
    m_StaticBatchMessage.node.RemoveFromList();
}

template<typename Fields>
void BoxCollider::TransferFields(Fields& fields)
{
    Super::TransferFields(fields);
    fields.Version(kVersion);
    bool storedOld = false;
    if constexpr (Fields::kChecked)
        storedOld = !fields.GetTransfer().IsStoredVersion(kVersion);
    if (storedOld)
    {
        // Older data holds half sizes: stored extents of (0.5, 1, 2) become a size of (1, 2, 4).
        // Only a checked transfer can meet such data; the other transfers use m_Size.
        Vector3f extents = m_Size * 0.5f;
        fields.Value("m_Extents", extents);
        m_Size = extents * 2.0f;
    }
    else
        fields.Value("m_Size", m_Size);
    fields.Value("m_Center", m_Center);
}

NUVRO_DEFINE_FIELD_TRANSFERS(BoxCollider)

void BoxCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
}

// Size (2, 1, 1) under scale (-3, 1, 1) gives half extents (-3, 0.5, 0.5); with a shape present
// that queues the warning, and the result is (3, 0.5, 0.5). An axis of size 0 comes out at the
// floor.
Vector3f BoxCollider::GetScaledHalfExtents(const Vector3f& scaleFactor)
{
    const Vector3f scale = LossyScaleOf(*this, scaleFactor);
    const Vector3f half(m_Size.x * scale.x * 0.5f, m_Size.y * scale.y * 0.5f, m_Size.z * scale.z * 0.5f);
    // A warning still queued from an earlier size is dropped first, so it does not outlive a
    // change back to positive values and is not linked twice.
    m_NegativeSizeMessage.node.RemoveFromList();
    if (m_Shape != nullptr && (half.x < 0 || half.y < 0 || half.z < 0))
        QueueDeferredMessage(m_NegativeSizeMessage, kNegativeBoxWarning, true);
    return Vector3f(std::max(std::fabs(half.x), kHalfExtentFloor), std::max(std::fabs(half.y), kHalfExtentFloor),
                    std::max(std::fabs(half.z), kHalfExtentFloor));
}

void BoxCollider::Reset()
{
    Super::Reset();
    CompletePhysicsJobs();
    AABB bounds;
    if (!GetRendererLocalBounds(bounds))
    {
        SetSize(Vector3f(1, 1, 1));
        SetCenter(Vector3f(0, 0, 0));
        return;
    }
    // The bounds hold half sizes, so the full box size is twice the extent: an extent of (1, 2,
    // 0.5) gives a size of (2, 4, 1).
    SetSize(bounds.m_Extent * 2.0f);
    SetCenter(bounds.m_Center);
    m_StaticBatchMessage.node.RemoveFromList();
    if (m_Shape != nullptr && QueryGameObjectRendererIsStaticBatched(*GetGameObject()))
        QueueDeferredMessage(m_StaticBatchMessage, kStaticBatchBoxWarning, true);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    // Jobs must be finished before the geometry of a live shape is swapped under them.
    CompletePhysicsJobs();
    if (size == m_Size)
        return;
    m_Size = size;
    // The shape is tested here although ReplaceGeometry tests it too: the argument is evaluated
    // first, and computing the half extents also touches the message list.
    if (m_Shape != nullptr)
        ReplaceGeometry(*this, PhysicsKit::Geometry::Box(ToKit(GetScaledHalfExtents())));
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    // The centre is not part of the geometry, so the shape is only placed again.
    if (m_Shape != nullptr)
        TransformChanged(true);
}

void BoxCollider::OnLoaded(int loadMode)
{
    CompletePhysicsJobs();
    // Loading writes the fields without going through the setters, so a live shape gets both its
    // geometry and its placement redone, with no comparison to old values.
    if (m_Shape != nullptr)
    {
        ReplaceGeometry(*this, PhysicsKit::Geometry::Box(ToKit(GetScaledHalfExtents())));
        TransformChanged(true);
    }
    Super::OnLoaded(loadMode);
}

void BoxCollider::Create(const Rigidbody* ignoreRigidbody)
{
    CreateWithGeometry(PhysicsKit::Geometry::Box(ToKit(GetScaledHalfExtents())), ignoreRigidbody);
}

void BoxCollider::ScaleChanged()
{
    CompletePhysicsJobs();
    if (m_Shape != nullptr)
        ReplaceGeometry(*this, PhysicsKit::Geometry::Box(ToKit(GetScaledHalfExtents())));
}

// The centre is a local point, so TransformPoint applies scale, rotation and position to it; the
// rotation is passed on alone because scale is already in the geometry.
ShapeFrame BoxCollider::GetShapeWorldFrame(Transform& transform) const
{
    return ShapeFrame{transform.GetRotation(), transform.TransformPoint(m_Center)};
}

void BoxCollider::Cleanup()
{
    m_NegativeSizeMessage.node.RemoveFromList();
    m_StaticBatchMessage.node.RemoveFromList();
    Super::Cleanup();
}

void BoxCollider::CleanupBeforeDestroy()
{
    m_NegativeSizeMessage.node.RemoveFromList();
    m_StaticBatchMessage.node.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

// Sphere.

template<typename Fields>
void SphereCollider::TransferFields(Fields& fields)
{
    Super::TransferFields(fields);
    fields.Version(kVersion);
    fields.Basic("m_Radius", m_Radius);
    fields.Value("m_Center", m_Center);
}

NUVRO_DEFINE_FIELD_TRANSFERS(SphereCollider)

void SphereCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

float SphereCollider::GetScaledRadius(const Vector3f& scaleFactor) const
{
    const Vector3f scale = LossyScaleOf(*this, scaleFactor);
    const float radius = m_Radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::max(std::fabs(radius), kSizeFloor);
}

void SphereCollider::Reset()
{
    Super::Reset();
    SetIsTrigger(false);
    AABB bounds;
    const bool fitted = GetRendererLocalBounds(bounds);
    // The largest half size becomes the radius, so extents of (1, 2, 0.5) give 2. The sphere then
    // reaches past the bounds on the shorter axes.
    SetRadius(fitted ? std::max({bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z}) : 0.5f);
    SetCenter(fitted ? bounds.m_Center : Vector3f(0, 0, 0));
}

void SphereCollider::SetRadius(float radius)
{
    CompletePhysicsJobs();
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    ReplaceGeometry(*this, PhysicsKit::Geometry::Sphere(GetScaledRadius()));
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(true);
}

void SphereCollider::OnLoaded(int loadMode)
{
    if (m_Shape != nullptr)
    {
        ReplaceGeometry(*this, PhysicsKit::Geometry::Sphere(GetScaledRadius()));
        TransformChanged(true);
    }
    Super::OnLoaded(loadMode);
}

void SphereCollider::Create(const Rigidbody* ignoreRigidbody)
{
    CreateWithGeometry(PhysicsKit::Geometry::Sphere(GetScaledRadius()), ignoreRigidbody);
}

void SphereCollider::ScaleChanged()
{
    CompletePhysicsJobs();
    ReplaceGeometry(*this, PhysicsKit::Geometry::Sphere(GetScaledRadius()));
}

ShapeFrame SphereCollider::GetShapeWorldFrame(Transform& transform) const
{
    return ShapeFrame{transform.GetRotation(), transform.TransformPoint(m_Center)};
}

// Capsule.

template<typename Fields>
void CapsuleCollider::TransferFields(Fields& fields)
{
    Super::TransferFields(fields);
    fields.Version(kVersion);
    fields.Basic("m_Radius", m_Radius);
    fields.Basic("m_Height", m_Height);
    fields.Basic("m_Direction", m_Direction, 0x800000u);
    fields.Value("m_Center", m_Center);
}

NUVRO_DEFINE_FIELD_TRANSFERS(CapsuleCollider)

void CapsuleCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::GetScaledRadiusAndHeight(float& radius, float& height, const Vector3f& scaleFactor) const
{
    const Vector3f scale = LossyScaleOf(*this, scaleFactor);
    // Axes outside 0..2 take the X axis, as the axis rotation does.
    const int axis = m_Direction >= 0 && m_Direction <= 2 ? m_Direction : 0;
    // The two axes across the capsule set its radius and the axis along it sets its height. With
    // direction 1, radius 0.5, height 2 and scale (1, 3, 2), r is 0.5 * max(2, 1) = 1.
    const float r = m_Radius * std::max(std::fabs(scale[(axis + 1) % 3]), std::fabs(scale[(axis + 2) % 3]));
    // The stored height includes both caps, so they come off here: the same example gives 6 - 2 =
    // 4. When the caps alone are taller than the height, this goes negative and the floor below
    // leaves nearly a sphere.
    const float h = std::max(std::fabs(m_Height * scale[axis]), kSizeFloor) - 2.0f * r;
    // Not-a-number sizes go to the floors with the values below them.
    radius = r >= kSizeFloor ? r : kSizeFloor;
    height = h >= kSizeFloor ? h : kSizeFloor;
}

PhysicsKit::Geometry CapsuleCollider::MakeGeometry() const
{
    float radius = 0, height = 0;
    GetScaledRadiusAndHeight(radius, height);
    // The kit takes half the cylinder length, so a length of 4 is passed as 2.
    return PhysicsKit::Geometry::Capsule(radius, 0.5f * height);
}

Quaternionf CapsuleCollider::AxisRotation(int32_t direction)
{
    // Sine and cosine of 45 degrees, the half angle of a quarter turn. Case 1 turns about Z and
    // takes X onto the Y line, case 2 turns about Y and takes X onto the Z line. The sense of the
    // turn does not matter, since a capsule is the same from both ends.
    constexpr float s = 0.70710677f;
    switch (direction)
    {
    case 1: return Quaternionf(0, 0, -s, s);
    case 2: return Quaternionf(0, s, 0, s);
    default: return Quaternionf(0, 0, 0, 1);
    }
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    CompletePhysicsJobs();
    AABB bounds;
    const bool fitted = GetRendererLocalBounds(bounds);
    // The fit is for an upright capsule: radius from the wider of X and Z, height from the whole
    // of Y. Extents of (0.5, 1, 0.3) give radius 0.5 and height 2.
    SetRadius(fitted ? std::max(bounds.m_Extent.x, bounds.m_Extent.z) : 0.5f);
    SetHeight(fitted ? bounds.m_Extent.y * 2.0f : 1.0f);
    SetCenter(fitted ? bounds.m_Center : Vector3f(0, 0, 0));
    SetDirection(1);
}

void CapsuleCollider::SetRadius(float radius)
{
    CompletePhysicsJobs();
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    ReplaceGeometry(*this, MakeGeometry());
}

void CapsuleCollider::SetHeight(float height)
{
    CompletePhysicsJobs();
    if (height == m_Height)
        return;
    m_Height = height;
    ReplaceGeometry(*this, MakeGeometry());
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(true);
}

void CapsuleCollider::SetDirection(int32_t direction)
{
    // The pose turns at once; the geometry follows at the next scale change or re-creation.
    m_Direction = direction;
    TransformChanged(true);
}

void CapsuleCollider::OnLoaded(int loadMode)
{
    CompletePhysicsJobs();
    if (m_Shape != nullptr)
    {
        ReplaceGeometry(*this, MakeGeometry());
        TransformChanged(true);
    }
    Super::OnLoaded(loadMode);
}

void CapsuleCollider::Create(const Rigidbody* ignoreRigidbody)
{
    CreateWithGeometry(MakeGeometry(), ignoreRigidbody);
}

void CapsuleCollider::ScaleChanged()
{
    CompletePhysicsJobs();
    ReplaceGeometry(*this, MakeGeometry());
}

ShapeFrame CapsuleCollider::GetShapeWorldFrame(Transform& transform) const
{
    // The axis rotation stands on the right so that it acts first, in the capsule's local space,
    // before the transform's rotation.
    return ShapeFrame{transform.GetRotation() * AxisRotation(m_Direction), transform.TransformPoint(m_Center)};
}
