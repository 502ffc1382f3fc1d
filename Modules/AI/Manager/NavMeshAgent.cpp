/*
 * Connects an agent component to its counterpart in the crowd simulation. Registration with the
 * manager comes first, then a crowd agent is created if a navigation mesh is there, and
 * m_CrowdHandle stays 0 until that succeeds. Settings are clamped and pushed to the crowd, while
 * UpdateTransform writes the simulated position and heading back into the transform hierarchy.
 * Moves made from outside travel the other way, noticed through the change bits of two registered
 * transform systems. Most methods that need the crowd do nothing while the handle is 0.
 */
#include "Modules/AI/Manager/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Manager/NavMeshManager.h"
#include "Modules/AI/Manager/NavMeshProjectSettings.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RendererBoundsQuery.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Nova/TypeOrderTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord NavMeshAgent::s_Type;
// Both IDs are -1 while no system is registered, and SetTransformInterest ignores that value.
int32_t NavMeshAgent::s_MoveInterest = -1;
int32_t NavMeshAgent::s_ScaleInterest = -1;

namespace
{
constexpr float kMinimumSize = 1e-5f;
constexpr float kMaximumSpeed = 1e15f;
// Agents run before the scripts' own updates in their queue.
constexpr int32_t kAgentLoadQueue = 20;
constexpr int32_t kAgentExecutionOrder = -100;

// NaN fails the comparison and so becomes 0 here, and the minimum size in the next helper.
float PositiveOrZero(float v) { return v > 0.0f ? v : 0.0f; }
float AtLeastMinimum(float v) { return v > kMinimumSize ? v : kMinimumSize; }

// A rotation normalised; one too short to have a direction becomes the identity.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    // A NaN length also fails this test and gives the identity.
    const float sqr = Dot(q, q);
    return sqr > 1e-30f ? q * (1.0f / std::sqrt(sqr)) : Quaternionf(0, 0, 0, 1);
}

// Looked up on each use rather than stored, so callers have to handle null when there is no
// manager or no crowd.
CrowdManager* GetCrowdOrNull()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

// A world rotation brought into the frame of the node's parent and normalised, written
// as the node's local rotation; true when that changed it.
bool WriteWorldRotation(TransformHierarchy& hierarchy, uint32_t node, const Quaternionf& rotation)
{
    // A parent of -1 marks a root, whose local and world values are the same.
    const int32_t parent = hierarchy.parentIndex[node];
    const Quaternionf local = NormalizedOrIdentity(parent == -1 ? rotation : TransformPose::WorldToLocalRotation(hierarchy, parent, rotation));
    const float values[4] = {local.x, local.y, local.z, local.w};
    return TransformHierarchy::WriteLocalRotation(hierarchy, int32_t(node), values);
}

bool WriteWorldPosition(TransformHierarchy& hierarchy, uint32_t node, const Vector3f& position)
{
    const int32_t parent = hierarchy.parentIndex[node];
    const Vector3f local = parent == -1 ? position : TransformPose::WorldToLocalPoint(hierarchy, parent, position);
    const float values[3] = {local.x, local.y, local.z};
    return TransformHierarchy::WriteLocalPosition(hierarchy, int32_t(node), values);
}
} // namespace

void NavMeshAgent::InitializeClass()
{
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        // Position and rotation share one system and scale has its own, because the first is
        // switched with m_UpdatePosition while scale is followed for as long as the crowd agent
        // exists.
        s_MoveInterest = changes->RegisterSystem("NavMeshAgent::s_MoveInterest", (1u << kTransformChangePosition) | (1u << kTransformChangeRotation));
        s_ScaleInterest = changes->RegisterSystem("NavMeshAgent::s_ScaleInterest", 1u << kTransformChangeScale);
    }
    TypeOrderTable::SetTypeOrder(GetTypeStatic(), kAgentLoadQueue, kAgentExecutionOrder);
}

void NavMeshAgent::CleanupClass()
{
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        changes->UnregisterSystem(s_MoveInterest);
        changes->UnregisterSystem(s_ScaleInterest);
    }
    // Reset even when the dispatcher is already gone, so no stale ID is used as a bit number.
    s_MoveInterest = -1;
    s_ScaleInterest = -1;
}

NavMeshAgent::NavMeshAgent(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}

NavMeshAgent::~NavMeshAgent() = default;

Transform* NavMeshAgent::GetTransformOrNull() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void NavMeshAgent::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    // Loaded values pass through the clamping in CheckConsistency before anything uses them.
    UpdateActiveAgentParameters();
}

void NavMeshAgent::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // FillCrowdParameters stores 99 minus this in a byte, so the range 0 to 99 keeps the result
    // from wrapping.
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    m_Speed = m_Speed < 0.0f ? 0.0f : (m_Speed > kMaximumSpeed ? kMaximumSpeed : m_Speed);
    // NaN fails both comparisons above and comes through unchanged; it is the one value unequal to
    // itself. Infinity has already been cut to kMaximumSpeed.
    if (!(m_Speed == m_Speed))
        m_Speed = 0.0f;
    m_StoppingDistance = PositiveOrZero(m_StoppingDistance);
    m_Acceleration = PositiveOrZero(m_Acceleration);
    m_AngularSpeed = PositiveOrZero(m_AngularSpeed);
    m_Height = AtLeastMinimum(m_Height);
    m_Radius = AtLeastMinimum(m_Radius);
}

void NavMeshAgent::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_AgentTypeID = 0;
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xffffffffu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = m_AutoBraking = m_AutoRepath = true;
    m_UpdatePosition = m_UpdateRotation = m_UpdateUpAxis = true;
}

void NavMeshAgent::Reset()
{
    Behaviour::Reset();
    // Runs after the base reset and replaces the default size with one taken from the renderers,
    // if there are any.
    FitToRendererBounds();
}

void NavMeshAgent::RegisterWithManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    // An index other than -1 means the agent is already registered, so a second call does nothing.
    if (manager == nullptr || m_ManagerIndex != -1)
        return;
    // CreateCrowdAgent gives up while m_ManagerIndex is -1, so registration has to come before it.
    manager->RegisterAgent(*this, m_ManagerIndex);
    CreateCrowdAgent();
}

void NavMeshAgent::UnregisterFromManager()
{
    // The crowd agent goes first, while the component is still registered. The index is cleared
    // even without a manager, so that a later registration can go through.
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterAgent(m_ManagerIndex);
    m_ManagerIndex = -1;
}

void NavMeshAgent::GetScaledDimensions(float& radius, float& height)
{
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    if (Transform* transform = GetTransformOrNull())
    {
        // The scale in the agent's own axes: the inverse world rotation times the world
        // rotation and scale.
        const Matrix3x3f scaled = transform->GetWorldScale();
        // Mirrored axes have negative scale, and sizes must stay positive.
        sx = std::fabs(scaled.Get(0, 0));
        sy = std::fabs(scaled.Get(1, 1));
        sz = std::fabs(scaled.Get(2, 2));
    }
    // One radius has to serve both horizontal axes, so the larger scale wins: radius 0.5 with
    // scale (2, 1, 3) gives 1.5. The minimum keeps a scale of 0 from producing an agent without
    // size.
    radius = AtLeastMinimum(m_Radius * std::max(sx, sz));
    height = AtLeastMinimum(m_Height * sy);
}

CrowdAgentParams NavMeshAgent::FillCrowdParameters()
{
    CrowdAgentParams params{};
    GetScaledDimensions(params.radius, params.height);
    params.acceleration = m_Acceleration;
    params.speed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    // A lower priority number means a more important agent: 0 becomes 99, the default 50 becomes
    // 49, and 99 becomes 0.
    params.importance = uint8_t(99 - m_AvoidancePriority);
    // An avoidance type of 0 switches avoidance off altogether; other values also pass their low
    // byte as the quality below.
    params.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? kCrowdUpdateAvoidance : 0) |
                                 (m_AutoTraverseOffMeshLink ? kCrowdUpdateTraverseOffMeshLinks : 0) |
                                 (m_AutoBraking ? kCrowdUpdateAutoBraking : 0) | (m_AutoRepath ? kCrowdUpdateAutoRepath : 0));
    params.avoidanceQuality = uint8_t(m_ObstacleAvoidanceType & 0xff);
    return params;
}

// Safe to call repeatedly: an existing handle ends it at once, and a failed attempt leaves the
// handle at 0 so that OnNavMeshAdded can try again.
void NavMeshAgent::CreateCrowdAgent()
{
    NavMeshManager* manager = GetNavMeshManager();
    // These are ordinary states, such as not playing, and pass without a warning. A missing mesh,
    // surface or crowd is reported below.
    if (manager == nullptr || !manager->IsPlaying() || m_ManagerIndex == -1 || m_CrowdHandle != 0)
        return;
    if (manager->GetNavMesh() == nullptr || manager->GetSurfaceCount() == 0 || manager->GetCrowd() == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    Transform* transform = GetTransformOrNull();
    // The crowd places agents by their feet, m_BaseOffset below the pivot along the transform's
    // own y axis. The full transform applies, so an offset of 1 under a y scale of 2 puts the feet
    // 2 units down.
    const Vector3f feet = transform != nullptr ? transform->TransformPoint(Vector3f(0, -m_BaseOffset, 0)) : Vector3f(0, -m_BaseOffset, 0);
    const CrowdHandle handle = manager->GetCrowd()->AddAgent(feet, m_WalkableMask, m_AgentTypeID, FillCrowdParameters());
    if (handle == 0)
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    m_CrowdHandle = handle;
    // Area costs are set per agent through the handle, so this can only follow AddAgent. Without
    // project settings every area costs 1.
    float costs[NavMeshProjectSettings::kAreaCount];
    const NavMeshProjectSettings* project = GetNavMeshProjectSettings();
    for (uint32_t i = 0; i < NavMeshProjectSettings::kAreaCount; ++i)
        costs[i] = project != nullptr ? project->GetAreaCost(i) : 1.0f;
    manager->GetCrowd()->SetAgentAreaCosts(handle, costs, int(NavMeshProjectSettings::kAreaCount));
    // The first frame update takes the transform's place and scale once.
    if (m_UpdatePosition)
        SetTransformInterest(s_MoveInterest, true, true);
    // Scale is followed even when m_UpdatePosition is off, since the agent's radius and height
    // depend on it.
    SetTransformInterest(s_ScaleInterest, true, true);
}

// Switches one system's interest in this transform on or off. With pending set, the transform is
// also marked as changed although nothing moved, so the next dispatch picks it up.
void NavMeshAgent::SetTransformInterest(int32_t system, bool on, bool pending)
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    Transform* transform = GetTransformOrNull();
    if (changes == nullptr || transform == nullptr || system == -1)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    TransformHierarchy& hierarchy = *access.hierarchy;
    // Nothing to switch off, so the hierarchy is left alone.
    if (!on && !changes->IsSystemInterested(hierarchy, access.index, system))
        return;
    changes->SetSystemInterested(hierarchy, access.index, system, on);
    if (on && pending)
    {
        // The system's ID is also its bit number in the change mask. The bit alone is not enough:
        // the hierarchy has to be queued as well to be visited.
        TransformHierarchy::SetChangedBits(hierarchy, int32_t(access.index), uint64_t(1) << system, true);
        changes->QueueHierarchy(hierarchy);
    }
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (m_CrowdHandle == 0)
        return;
    // Interest ends before the agent does, so transform changes are no longer tracked for a handle
    // that is about to go.
    SetTransformInterest(s_MoveInterest, false, false);
    SetTransformInterest(s_ScaleInterest, false, false);
    if (CrowdManager* crowd = GetCrowdOrNull())
        crowd->RemoveAgent(m_CrowdHandle);
    // Cleared even when the crowd is already gone, since a stale handle would block
    // CreateCrowdAgent.
    m_CrowdHandle = 0;
}

void NavMeshAgent::OnNavMeshAdded()
{
    // Gives agents that found no mesh earlier, or none close enough, another chance.
    if (m_CrowdHandle == 0)
        CreateCrowdAgent();
}

void NavMeshAgent::UpdateActiveAgentParameters()
{
    // Clamping comes first, so the crowd receives the corrected values.
    CheckConsistency();
    if (m_CrowdHandle != 0)
        PushCrowdParameters();
}

void NavMeshAgent::PushCrowdParameters()
{
    CrowdManager* crowd = GetCrowdOrNull();
    if (crowd == nullptr || m_CrowdHandle == 0)
        return;
    crowd->UpdateAgentParameters(m_CrowdHandle, FillCrowdParameters());
    // The area mask and agent type are not part of the parameter block and need their own call.
    crowd->UpdateAgentFilter(m_CrowdHandle, m_WalkableMask, m_AgentTypeID);
}

bool NavMeshAgent::SetDestination(const Vector3f& destination)
{
    CrowdManager* crowd = GetCrowdOrNull();
    if (crowd == nullptr || m_CrowdHandle == 0)
        return false;
    // The result is the crowd's answer to the request, not news of an arrival.
    return crowd->RequestMoveTarget(m_CrowdHandle, destination);
}

float NavMeshAgent::GetUpScale()
{
    Transform* transform = GetTransformOrNull();
    if (transform == nullptr)
        return 1.0f;
    // The transformed unit y vector is measured along the rotated, unscaled one. A y scale of 2
    // gives 2, and a mirrored axis gives a negative number.
    const Vector3f up = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 1, 0));
    return Dot(transform->TransformVector(Vector3f(0, 1, 0)), up);
}

void NavMeshAgent::SynchronizeSimulationIfMoved()
{
    if (m_CrowdHandle == 0)
    {
        ErrorStringObject("\"SynchronizeSimulationIfMoved\" can only be called on an active agent that has been placed on a NavMesh.", GetInstanceID());
        return;
    }
    Transform* transform = GetTransformOrNull();
    NavMeshManager* manager = GetNavMeshManager();
    // The ID is tested here because shifting by -1 below would be undefined.
    if (transform == nullptr || manager == nullptr || manager->GetCrowd() == nullptr || s_MoveInterest == -1)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    // Only a move still waiting in the change mask is passed on; without one, the simulation's
    // position stands.
    if (access.hierarchy != nullptr && (access.hierarchy->changed[access.index] & (uint64_t(1) << s_MoveInterest)) != 0)
        manager->SyncAgentIfMoved(*manager->GetCrowd(), *transform);
}

void NavMeshAgent::MoveCrowdAgentToTransform(int queryIndex)
{
    Transform* transform = GetTransformOrNull();
    CrowdManager* crowd = GetCrowdOrNull();
    if (transform == nullptr || crowd == nullptr || m_CrowdHandle == 0)
        return;
    // The exact reverse of the position written in UpdateTransform, with the same up vector and
    // scale, so going from crowd to transform and back does not shift the agent.
    const Vector3f feet = transform->GetPosition() - GetSurfaceUp() * (m_BaseOffset * GetUpScale());
    crowd->MoveAgent(m_CrowdHandle, queryIndex, feet);
}

void NavMeshAgent::SetUpdatePosition(bool value)
{
    if (value == m_UpdatePosition)
        return;
    m_UpdatePosition = value;
    // Followed again, the transform counts as moved only by what happens from now on.
    if (m_CrowdHandle != 0)
        SetTransformInterest(s_MoveInterest, value, false);
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    if (m_CrowdHandle != 0 && m_UpdatePosition)
    {
        // A move not yet seen by the crowd has to reach it first; otherwise the next call would
        // overwrite that move with the older simulated position.
        SynchronizeSimulationIfMoved();
        SetTransformFromSimulation();
    }
}

void NavMeshAgent::SetTransformFromSimulation()
{
    CrowdManager* crowd = GetCrowdOrNull();
    Transform* transform = GetTransformOrNull();
    const CrowdAgent* agent = crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (agent == nullptr || transform == nullptr)
        return;
    // The offset follows the transform's own y axis, scale included: an agent at y = 0 with offset
    // 1 and scale 2 puts the pivot 2 units away.
    transform->SetPosition(agent->position + transform->TransformVector(Vector3f(0, m_BaseOffset, 0)));
}

Vector3f NavMeshAgent::GetSurfaceUp() const
{
    const CrowdManager* crowd = GetCrowdOrNull();
    // Without a crowd agent the world's up stands in, so callers get a usable direction in either
    // case.
    return crowd != nullptr && m_CrowdHandle != 0 ? crowd->GetAgentUpVector(m_CrowdHandle) : Vector3f(0, 1, 0);
}

NavMeshPolyRef NavMeshAgent::GetCurrentOffMeshConnection() const
{
    CrowdManager* crowd = GetCrowdOrNull();
    const OffMeshTraversal* traversal = crowd != nullptr && m_CrowdHandle != 0 ? crowd->GetOffMeshTraversal(m_CrowdHandle) : nullptr;
    // A reference of 0 means that the agent is not crossing a link.
    return traversal != nullptr ? traversal->linkRef : 0;
}

void NavMeshAgent::SetCurrentOffMeshConnection(NavMeshPolyRef ref)
{
    if (CrowdManager* crowd = GetCrowdOrNull(); crowd != nullptr && m_CrowdHandle != 0)
        crowd->SetOffMeshTraversalLink(m_CrowdHandle, ref);
}

// Applies one frame of simulation: first the tilt to the surface, then the position, then the turn
// towards the velocity. Returns true only if a write changed a stored value, so an agent at rest
// reports nothing.
bool NavMeshAgent::UpdateTransform(float dt)
{
    CrowdManager* crowd = GetCrowdOrNull();
    Transform* transform = GetTransformOrNull();
    const CrowdAgent* agent = crowd != nullptr && m_CrowdHandle != 0 ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (agent == nullptr || transform == nullptr)
        return false;
    const TransformAccess access = transform->GetTransformAccessUnsynced();
    if (access.hierarchy == nullptr)
        return false;
    TransformHierarchy& hierarchy = *access.hierarchy;
    bool changed = false;
    const Vector3f up = GetSurfaceUp();
    if (m_UpdateUpAxis)
    {
        const Quaternionf q = transform->GetRotation();
        // The shortest rotation that takes the agent's up to the surface's up. It can twist the
        // heading, which the next steps put right.
        Quaternionf turned = FromToQuaternion(RotateVectorByQuat(q, Vector3f(0, 1, 0)), up) * q;
        Vector3f forward = RotateVectorByQuat(q, Vector3f(0, 0, 1));
        // The old forward is flattened onto the surface and the turned agent is aimed along it,
        // keeping its heading on a slope.
        forward = forward - up * Dot(forward, up);
        // A forward almost parallel to up leaves nearly nothing after flattening, too little to
        // give a heading.
        if (Magnitude(forward) > 0.001f)
            turned = FromToQuaternion(RotateVectorByQuat(turned, Vector3f(0, 0, 1)), forward) * turned;
        // A rotation already upright stays as stored: normalising it again could change
        // its last bits and report a change every frame.
        if (!CompareApproximately(NormalizedOrIdentity(turned), q, 0.0f))
            changed |= WriteWorldRotation(hierarchy, access.index, turned);
    }
    if (m_UpdatePosition)
        changed |= WriteWorldPosition(hierarchy, access.index, agent->position + up * (m_BaseOffset * GetUpScale()));
    if (m_UpdateRotation)
    {
        // Read again, because the tilt above may have just replaced the rotation.
        const Quaternionf q = transform->GetRotation();
        // In the agent's own frame the angle of the velocity is directly the yaw still to turn,
        // and its y part can be ignored.
        const Vector3f v = RotateVectorByQuat(Conjugate(q), agent->velocity);
        const float planar = v.x * v.x + v.z * v.z;
        // This is a squared speed, so below roughly 0.03 units per second the agent keeps its
        // heading instead of following jitter.
        if (planar > 0.001f)
        {
            // Measured from +z towards +x: straight ahead is 0, and a velocity along +x gives a
            // quarter turn.
            const float yaw = std::atan2(v.x, v.z);
            // The turn rate is the smaller of two limits. The default 120 degrees is about 2.09
            // radians per second; the other shrinks with the remaining angle, so a yaw of 0.1 at
            // speed 3.5 turns at 0.45 and eases into its heading.
            const float limit = std::min(m_AngularSpeed / 360.0f * 2.0f * float(M_PI), std::fabs(yaw) * (std::sqrt(planar) + 1.0f)) * dt;
            // Capping at the yaw itself stops a long frame from turning past the target.
            const float turn = std::copysign(std::min(limit, std::fabs(yaw)), yaw);
            if (turn != 0.0f)
                changed |= WriteWorldRotation(hierarchy, access.index, q * AxisAngleToQuaternion(Vector3f(0, 1, 0), turn));
        }
    }
    return changed;
}

// Derives radius, height and base offset from the renderers' local bounds, then picks the
// project's agent type closest to that size. Without bounds the defaults of 0.5, 2 and 0 apply.
void NavMeshAgent::FitToRendererBounds()
{
    GameObject* gameObject = GetGameObject();
    AABB bounds;
    float radius = 0.5f, height = 2.0f, baseOffset = 0.0f;
    if (gameObject != nullptr && QueryGameObjectRendererLocalBounds(*gameObject, bounds))
    {
        radius = std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z);
        const float top = bounds.m_Center.y + bounds.m_Extent.y;
        // The height is twice the distance from the pivot to the top. Bounds from -1 to 1 in y
        // give height 2 and offset 1, which puts the feet at the bottom of the box.
        height = 2.0f * top;
        baseOffset = top;
    }
    m_Radius = radius;
    UpdateActiveAgentParameters();
    m_Height = height;
    UpdateActiveAgentParameters();
    // Comes after the size because it may also move the transform of an agent already in the
    // crowd.
    SetBaseOffset(baseOffset);

    float scaledRadius, scaledHeight;
    GetScaledDimensions(scaledRadius, scaledHeight);
    int32_t chosen = 0;
    float best = std::numeric_limits<float>::infinity();
    if (NavMeshProjectSettings* project = GetNavMeshProjectSettings())
    {
        for (const NavMeshBuildSettings& settings : project->GetSettings())
        {
            // The radius difference is squared and the height difference is not. For a size of 0.5
            // by 2, settings of 0.4 by 1.8 score 0.01 + 0.2 = 0.21.
            const float score = (settings.agentRadius - scaledRadius) * (settings.agentRadius - scaledRadius) + std::fabs(settings.agentHeight - scaledHeight);
            // On equal scores the earlier settings stay; with no settings at all the type remains
            // 0.
            if (score < best)
            {
                best = score;
                chosen = settings.agentTypeID;
            }
        }
    }
    m_AgentTypeID = chosen;
}

template<typename Fields>
void NavMeshAgent::TransferFields(Fields& fields)
{
    // Names and order here define the stored layout, so changing either affects data already
    // saved. The m_Update switches are not transferred.
    fields.Basic("m_AgentTypeID", m_AgentTypeID, 0x800000);
    fields.Basic("m_Radius", m_Radius);
    fields.Basic("m_Speed", m_Speed);
    fields.Basic("m_Acceleration", m_Acceleration);
    fields.Basic("avoidancePriority", m_AvoidancePriority);
    fields.Basic("m_AngularSpeed", m_AngularSpeed);
    fields.Basic("m_StoppingDistance", m_StoppingDistance);
    fields.Basic("m_AutoTraverseOffMeshLink", m_AutoTraverseOffMeshLink);
    fields.Basic("m_AutoBraking", m_AutoBraking);
    fields.Basic("m_AutoRepath", m_AutoRepath);
    // Three bools in a row leave the stream off a boundary; the padding puts m_Height back on one.
    fields.Align();
    fields.Basic("m_Height", m_Height);
    fields.Basic("m_BaseOffset", m_BaseOffset);
    fields.Basic("m_WalkableMask", m_WalkableMask);
    fields.Basic("m_ObstacleAvoidanceType", m_ObstacleAvoidanceType);
}

NUVRO_DEFINE_FIELD_TRANSFERS(NavMeshAgent)

void RegisterNavMeshAgentClass()
{
    // The class callbacks passed here are what register and release the transform systems used by
    // all agents.
    RegisterObjectClass({&NavMeshAgent::s_Type, Behaviour::GetTypeStatic(), "NavMeshAgent", "", "AI", 195, sizeof(NavMeshAgent),
                         &ProduceObjectOfType<NavMeshAgent>, &NavMeshAgent::InitializeClass, nullptr, &NavMeshAgent::CleanupClass});
}
