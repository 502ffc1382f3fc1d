/*
 * Follows the shape and motion of one obstacle and decides when its hole in the navigation mesh is
 * out of date. Changes set bits in m_ChangeFlags. UpdateState then compares the transform with the
 * last recorded pose, switches between moving and stationary, and raises m_CarveVersion when the
 * obstacle has to be carved anew. RecordState stores the pose that later comparisons start from
 * and clears the bits. Registering and unregistering keep the manager index and the interest in
 * transform changes in step.
 */
#include "Modules/AI/Manager/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Modules/AI/Manager/NavMeshManager.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Graphics/RendererBoundsQuery.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

TypeRecord NavMeshObstacle::s_Type;
// Stays -1 until the class is initialized with a change dispatch present. SetTransformInterest
// does nothing while it is -1.
int32_t NavMeshObstacle::s_TRSInterest = -1;

namespace
{
// The velocity the physics step tells a body's game object; the same message as the
// physics module's, which the message list merges.
EngineMessage s_DidVelocityChangeMessage{"OnDidVelocityChange", EngineMessage::kEnabledBehavioursOnly | EngineMessage::kInSupportedMessagesMask,
                                         GetCoreValueType("Vector3f")};

void ObstacleDidVelocityChange(Object* receiver, int32_t, const void* data)
{
    // A message without data leaves the velocity as it was.
    if (data != nullptr)
        static_cast<NavMeshObstacle*>(receiver)->SetVelocity(*static_cast<const Vector3f*>(data));
}

void InitializeNavMeshObstacleClass()
{
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        NavMeshObstacle::s_TRSInterest = changes->RegisterSystem("s_NavMeshObstacleTRSInterest", (1u << kTransformChangePosition) |
                                                                 (1u << kTransformChangeRotation) | (1u << kTransformChangeScale));
    GetMessageDispatchTable().RegisterHandler(NavMeshObstacle::GetTypeStatic(), s_DidVelocityChangeMessage, &ObstacleDidVelocityChange,
                                              GetCoreValueType("Vector3f"));
}

void CleanupNavMeshObstacleClass()
{
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        changes->UnregisterSystem(NavMeshObstacle::s_TRSInterest);
    // With -1 back in place, SetTransformInterest cannot use an index that is no longer
    // registered.
    NavMeshObstacle::s_TRSInterest = -1;
}

// Rounds to the nearest multiple of 0.001: 0.1234 becomes 123.4, then 123.9 with the half added,
// then 123, and so 0.123.
float RoundToThousandth(float v) { return std::floor(v / 0.001f + 0.5f) * 0.001f; }
Vector3f RoundToThousandths(const Vector3f& v) { return Vector3f(RoundToThousandth(v.x), RoundToThousandth(v.y), RoundToThousandth(v.z)); }
// A mirrored object has a negative scale, which would otherwise give negative extents.
Vector3f AbsoluteScale(const Vector3f& s) { return Vector3f(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)); }
}

NavMeshObstacle::NavMeshObstacle(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}

NavMeshObstacle::~NavMeshObstacle() = default;

Transform* NavMeshObstacle::GetTransformOrNull() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void NavMeshObstacle::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    m_ChangeFlags |= kObstacleChangedShape;
}

void NavMeshObstacle::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Any stored value other than the box becomes a capsule, so later code has just two shapes to
    // handle.
    if (m_Shape != kObstacleShapeBox)
        m_Shape = kObstacleShapeCapsule;
    m_Extents = Vector3f(std::max(m_Extents.x, 1e-5f), std::max(m_Extents.y, 1e-5f), std::max(m_Extents.z, 1e-5f));
    // Written as a comparison so that NaN also ends up as 0, because NaN > 0 is false.
    m_MoveThreshold = m_MoveThreshold > 0.0f ? m_MoveThreshold : 0.0f;
    m_TimeToStationary = m_TimeToStationary > 0.0f ? m_TimeToStationary : 0.0f;
}

void NavMeshObstacle::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Shape = kObstacleShapeBox;
    m_Center = Vector3f(0, 0, 0);
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
    m_Carve = false;
    m_CarveOnlyStationary = true;
}

void NavMeshObstacle::Reset()
{
    Behaviour::Reset();
    FitToRendererBounds();
}

void NavMeshObstacle::RegisterWithManager()
{
    // A newly registered obstacle is carved and avoided from its present shape.
    m_ChangeFlags |= kObstacleChangedShape;
    // An obstacle that is already registered keeps its entry, but its shape has still been flagged
    // for the next update.
    if (m_ManagerIndex != -1)
        return;
    SetTransformInterest(true);
    // The manager sets the index, and changes it later if another obstacle leaves and this entry
    // moves into the hole.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterObstacle(*this, m_ManagerIndex);
}

void NavMeshObstacle::SetTransformInterest(bool on)
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    Transform* transform = GetTransformOrNull();
    if (changes == nullptr || transform == nullptr || s_TRSInterest == -1)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy != nullptr)
        changes->SetSystemInterested(*access.hierarchy, access.index, s_TRSInterest, on);
}

void NavMeshObstacle::UnregisterFromManager()
{
    if (m_ManagerIndex == -1)
        return;
    SetTransformInterest(false);
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterObstacle(m_ManagerIndex);
    // Cleared only after the manager has used it to find the entry. A second call then returns at
    // the top.
    m_ManagerIndex = -1;
}

void NavMeshObstacle::FitToRendererBounds()
{
    if (m_Shape != kObstacleShapeBox && m_Shape != kObstacleShapeCapsule)
    {
        ErrorStringObject("Unknown NavMeshObstacle shape", GetInstanceID());
        return;
    }
    GameObject* gameObject = GetGameObject();
    AABB bounds;
    // False without a game object or when the query finds no bounds. Fixed sizes are used then.
    const bool fitted = gameObject != nullptr && QueryGameObjectRendererLocalBounds(*gameObject, bounds);
    if (m_Shape == kObstacleShapeBox)
    {
        m_Center = fitted ? RoundToThousandths(bounds.m_Center) : Vector3f(0, 0, 0);
        m_Extents = fitted ? RoundToThousandths(bounds.m_Extent) : Vector3f(0.5f, 0.5f, 0.5f);
    }
    else if (fitted)
    {
        m_Center = RoundToThousandths(bounds.m_Center);
        const Vector3f e = RoundToThousandths(bounds.m_Extent);
        // A capsule is round, so it takes the wider of the two sides: extents of (0.3, 1, 0.5)
        // become (0.5, 1, 0.5).
        const float radius = std::max(e.x, e.z);
        m_Extents = Vector3f(radius, e.y, radius);
    }
    else
    {
        m_Center = Vector3f(0, 0, 0);
        m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    }
    m_ChangeFlags |= kObstacleChangedShape;
}

Vector3f NavMeshObstacle::GetScaledExtents()
{
    Transform* transform = GetTransformOrNull();
    const Vector3f s = AbsoluteScale(transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1));
    if (m_Shape == kObstacleShapeBox)
        return Vector3f(s.x * m_Extents.x, s.y * m_Extents.y, s.z * m_Extents.z);
    // The larger horizontal scale sets the radius, so the capsule stays round: a scale of (2, 1,
    // 3) with a radius of 0.5 gives 1.5.
    const float radius = std::max(s.x, s.z) * m_Extents.x;
    return Vector3f(radius, s.y * m_Extents.y, radius);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f& axisX, Vector3f& axisY, Vector3f& axisZ)
{
    Transform* transform = GetTransformOrNull();
    if (transform == nullptr)
    {
        center = m_Center;
        axisX = Vector3f(1, 0, 0);
        axisY = Vector3f(0, 1, 0);
        axisZ = Vector3f(0, 0, 1);
        return;
    }
    center = transform->TransformPoint(m_Center);
    const Quaternionf rotation = transform->GetRotation();
    // The axes come from the rotation alone and carry no scale; GetScaledExtents accounts for that
    // separately.
    axisX = RotateVectorByQuat(rotation, Vector3f(1, 0, 0));
    axisY = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    axisZ = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));
}

void NavMeshObstacle::GetCarveShape(CarveShape& shape) const
{
    // The two helpers called through this are not const, but they change no member.
    NavMeshObstacle& self = const_cast<NavMeshObstacle&>(*this);
    shape = CarveShape{};
    shape.shape = m_Shape;
    self.GetWorldCenterAndAxes(shape.center, shape.xAxis, shape.yAxis, shape.zAxis);
    shape.extents = self.GetScaledExtents();
    Vector3f half;
    if (m_Shape == kObstacleShapeBox)
        CalcBoxExtents(half, shape.extents, shape.xAxis, shape.yAxis, shape.zAxis);
    else
        CalcCapsuleExtents(half, shape.extents, shape.yAxis);
    // An axis-aligned box around the turned shape, so it can be larger than the shape's own
    // extents.
    shape.bounds = MinMaxAABB(shape.center - half, shape.center + half);
}

bool NavMeshObstacle::HasMoved(float distance)
{
    if (m_ChangeFlags == 0)
        return false;
    // A changed shape counts as a move whatever the distance is.
    if (m_ChangeFlags & kObstacleChangedShape)
        return true;
    Transform* transform = GetTransformOrNull();
    if (transform == nullptr)
        return false;
    const float d2 = distance * distance;
    if ((m_ChangeFlags & kObstacleChangedPosition) && SqrMagnitude(m_LastPosition - transform->GetPosition()) > d2)
        return true;
    if (m_ChangeFlags & kObstacleChangedRotation)
    {
        // The turn in radians, times the reach of the shape, is how far its ends moved.
        const Quaternionf q = transform->GetRotation();
        // q and -q are the same rotation, hence the absolute value. The minimum below keeps a
        // rounding excess over 1 from turning acos into NaN.
        const float cosine = std::fabs(m_LastRotation.x * q.x + m_LastRotation.y * q.y + m_LastRotation.z * q.z + m_LastRotation.w * q.w);
        const float angle = 2.0f * std::acos(std::min(cosine, 1.0f));
        // With extents of (0.5, 1, 0.5) at scale 1, the two factors are 1.5 and 3. A turn of 0.05
        // gives 0.0025 * 4.5 = 0.01125, just over the 0.01 of a threshold of 0.1.
        if (d2 < angle * angle * m_LastExtentsSqr * SqrMagnitude(m_LastScale))
            return true;
    }
    if ((m_ChangeFlags & kObstacleChangedScale) && d2 < m_LastExtentsSqr * SqrMagnitude(m_LastScale - transform->GetLossyScale()))
        return true;
    return false;
}

void NavMeshObstacle::RecordState()
{
    if (Transform* transform = GetTransformOrNull())
    {
        m_LastPosition = transform->GetPosition();
        m_LastRotation = transform->GetRotation();
        m_LastScale = transform->GetLossyScale();
    }
    m_LastExtentsSqr = SqrMagnitude(GetScaledExtents());
    // Without a transform the old pose stays, but the bits are cleared all the same.
    m_ChangeFlags = 0;
}

void NavMeshObstacle::UpdateState(float dt)
{
    // Recording clears the bits, so the checks below see no movement in this update. A new shape
    // alone does not make the obstacle moving.
    if (m_ChangeFlags & kObstacleChangedShape)
    {
        ++m_CarveVersion;
        RecordState();
    }
    // The lower bound keeps a threshold of 0 from taking rounding noise for movement.
    const float threshold = std::max(m_MoveThreshold, 1e-5f);
    if (!m_CarveOnlyStationary)
    {
        // In this mode the obstacle never counts as moving; each step beyond the threshold asks
        // for a new carve instead.
        if (HasMoved(threshold))
        {
            ++m_CarveVersion;
            RecordState();
        }
        m_Moving = false;
        m_StationaryTime = 0.0f;
        return;
    }
    if (m_Moving)
    {
        // Stationary again once it has stayed within a tenth of the threshold for long enough.
        if (!HasMoved(std::max(0.1f * m_MoveThreshold, 1e-5f)))
        {
            m_StationaryTime += dt;
            // The limit must be exceeded, not just reached: with steps of 0.25 and a limit of 0.5,
            // the third still update ends the movement.
            if (m_StationaryTime > m_TimeToStationary)
            {
                m_Moving = false;
                ++m_CarveVersion;
            }
            return;
        }
        m_StationaryTime = 0.0f;
    }
    else
    {
        // Nothing is recorded here, so a slow drift adds up against the old pose until it passes
        // the threshold.
        if (!HasMoved(threshold))
            return;
        m_Moving = true;
        m_StationaryTime = 0.0f;
        ++m_CarveVersion;
    }
    // Reached when a move begins or goes on. The next update measures from this pose.
    RecordState();
}

template<typename Fields>
void NavMeshObstacle::TransferFields(Fields& fields)
{
    fields.Version(3);
    fields.Basic("m_Shape", m_Shape);
    fields.Value("m_Extents", m_Extents);
    fields.Basic("m_MoveThreshold", m_MoveThreshold);
    fields.Basic("m_Carve", m_Carve);
    fields.Basic("m_CarveOnlyStationary", m_CarveOnlyStationary);
    fields.Align();
    fields.Value("m_Center", m_Center);
    fields.Basic("m_TimeToStationary", m_TimeToStationary);
    // Only transfers with kChecked can ask for the stored version, so the conversion of older data
    // is compiled for those alone.
    if constexpr (Fields::kChecked)
    {
        if (fields.GetTransfer().IsStoredVersion(1))
        {
            // A capsule stored by radius and full height, standing on the transform.
            float radius = 0.5f, height = 2.0f;
            fields.Basic("m_Radius", radius);
            fields.Basic("m_Height", height);
            m_Shape = kObstacleShapeCapsule;
            // A height of 2 gives a half height of 1 and a center 1 above the transform, which
            // keeps the foot of the capsule on it.
            m_Extents = Vector3f(radius, 0.5f * height, radius);
            m_Center.y = 0.5f * height;
            // The default is true, so older data has to be set to false here to be carved while it
            // moves.
            m_CarveOnlyStationary = false;
        }
        else if (fields.GetTransfer().IsStoredVersion(2))
        {
            Vector3f size(1, 2, 1);
            fields.Value("m_Size", size);
            if (m_Shape == kObstacleShapeBox)
            {
                // Version 2 stored full sizes: (1, 2, 1) becomes extents of (0.5, 1, 0.5).
                m_Extents = size * 0.5f;
            }
            else
            {
                m_Extents = Vector3f(size.x, 0.5f * size.y, size.z);
                m_Center.y = 0.5f * size.y;
            }
            m_CarveOnlyStationary = false;
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(NavMeshObstacle)

void RegisterNavMeshObstacleClass()
{
    RegisterObjectClass({&NavMeshObstacle::s_Type, Behaviour::GetTypeStatic(), "NavMeshObstacle", "", "AI", 208, sizeof(NavMeshObstacle),
                         &ProduceObjectOfType<NavMeshObstacle>, &InitializeNavMeshObstacleClass, nullptr, &CleanupNavMeshObstacleClass});
}

const EngineMessage& GetDidVelocityChangeMessage() { return s_DidVelocityChangeMessage; }
