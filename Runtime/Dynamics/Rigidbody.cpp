/*
 * Ties a game object's stored body settings to the kit actor that simulates them. Settings such as
 * mass, drag and constraints live in fields that outlast an actor; setters update the field and
 * push it to the actor if there is one, and CreateActor applies the fields to a new actor. An
 * active body has its actor in a physics scene, and deactivation swaps that actor for one outside
 * it. Mass, centre of mass, inertia and frozen axes come together in UpdateMassDistribution, which
 * ends in ApplyConstraints where axes are frozen. Colliders are reached through the userData of
 * the actor's shapes, so body-wide changes only touch colliders attached at that moment.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsMessages.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Rigidbody::s_Type;

namespace
{
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr const char* kKinematicContinuousWarning = "Kinematic body only supports Speculative Continuous collision detection";
constexpr const char* kRotationError = "Rotation quaternions must be unit length.";

// Script force modes: 0 force, 1 impulse, 2 velocity change, 5 acceleration; others force.
PhysicsKit::ForceMode KitForceMode(int32_t mode)
{
    switch (mode)
    {
    case 1: return PhysicsKit::kImpulse;
    case 2: return PhysicsKit::kVelocityChange;
    case 5: return PhysicsKit::kAcceleration;
    default: return PhysicsKit::kForce;
    }
}

// An exact test: negative zero counts as zero, while a tiny or not-a-number component does not.
bool IsZero(const Vector3f& v)
{
    return std::fabs(v.x) == 0.0f && std::fabs(v.y) == 0.0f && std::fabs(v.z) == 0.0f;
}

// Colliders on the game object and below it, each subtree searched until a body is met.
template<typename Visit>
void ForEachColliderOfBody(Transform& transform, bool own, Visit&& visit)
{
    GameObject* gameObject = transform.GetGameObject();
    if (gameObject == nullptr)
        return;
    // The starting object's own body must not end the walk, hence `own`. Further down, a body ends
    // its subtree even when it is inactive, and the colliders beside it are not visited either.
    if (!own && gameObject->QueryComponent<Rigidbody>() != nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (Nuvro::Component* component = gameObject->GetComponentAt(i); component != nullptr && component->Is<Collider>())
            visit(static_cast<Collider&>(*component));
    for (Transform* child : transform.GetChildrenInternal())
        ForEachColliderOfBody(*child, false, visit);
}

bool IsActiveInHierarchy(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Bodies below the transform, each subtree searched until an active body is met.
template<typename Visit>
void ForEachBodyBelow(Transform& transform, Visit&& visit)
{
    for (Transform* child : transform.GetChildrenInternal())
    {
        GameObject* gameObject = child->GetGameObject();
        Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
        if (body != nullptr && gameObject->IsActiveInHierarchy())
        {
            visit(*body);
            // Whatever lies below an active body has that body as its nearest one, so the walk
            // stops there. An inactive body is not visited, but the search continues through it.
            continue;
        }
        ForEachBodyBelow(*child, visit);
    }
}
} // namespace

Rigidbody::Rigidbody(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}

template<typename Fields>
void Rigidbody::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_Mass", m_Mass);
    fields.Basic("m_Drag", m_Drag);
    fields.Basic("m_AngularDrag", m_AngularDrag);
    fields.Basic("m_UseGravity", m_UseGravity);
    fields.Basic("m_IsKinematic", m_IsKinematic);
    fields.Basic("m_Interpolate", m_Interpolate);
    fields.Align();
    bool storedFreezeRotation = false;
    if constexpr (Fields::kChecked)
        storedFreezeRotation = fields.GetTransfer().IsStoredVersion(1);
    // Version 1 stored a single flag in place of the constraint bits: true becomes the whole
    // rotation mask and false becomes no constraints. Position freezes did not exist in that form,
    // so nothing else is set.
    if (storedFreezeRotation)
    {
        bool freezeRotation = false;
        fields.Basic("m_FreezeRotation", freezeRotation);
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
        fields.Basic("m_Constraints", m_Constraints, 0xC00001u);
    fields.Basic("m_CollisionDetection", m_CollisionDetection, 0x800000u);
}

NUVRO_DEFINE_FIELD_TRANSFERS(Rigidbody)

Transform* Rigidbody::GetTransform() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// Returns a snapshot, so callers can clean up or re-create colliders, which changes the actor's
// shapes, while they walk the result. Shapes without userData are skipped, and a collider owning
// several shapes would be listed once for each.
std::vector<Collider*> Rigidbody::GetActorColliders() const
{
    std::vector<Collider*> colliders;
    if (m_Actor == nullptr)
        return colliders;
    PhysicsKit::Shape* shapes[16];
    for (uint32_t start = 0;; start += 16)
    {
        const uint32_t count = m_Actor->getShapes(shapes, 16, start);
        DebugAssertMsg(count <= 16, "an actor returned more shapes than its buffer holds");
        for (uint32_t i = 0; i < count; ++i)
            if (shapes[i]->userData != nullptr)
                colliders.push_back(static_cast<Collider*>(shapes[i]->userData));
        // A page that is not full is the last one. Twenty shapes are read as 16 and 4; exactly 32
        // take a third, empty read to end the loop.
        if (count < 16)
            return colliders;
    }
}

void Rigidbody::WakeIfAsleep()
{
    // The kinematic flag is read from the actor, not from m_IsKinematic, because SetIsKinematic
    // changes the field before the actor follows.
    if (m_Actor != nullptr && (m_Actor->getRigidBodyFlags() & PhysicsKit::kBodyKinematic) == 0 && m_InScene && m_Actor->isSleeping())
        m_Actor->wakeUp();
}

// Properties.

namespace
{
// The velocity with the axes zeroed whose freeze bits are set; the X bit is given, Y and Z
// are the next two bits.
Vector3f WithoutFrozenAxes(Vector3f velocity, int32_t constraints, int32_t freezeXBit)
{
    // The same code serves both groups of bits: with an X bit of 2, for example, Y is 4 and Z is
    // 8. Position bits filter the linear velocity and rotation bits the angular one.
    if (constraints & freezeXBit)
        velocity.x = 0;
    if (constraints & (freezeXBit << 1))
        velocity.y = 0;
    if (constraints & (freezeXBit << 2))
        velocity.z = 0;
    return velocity;
}
} // namespace

Vector3f Rigidbody::GetVelocity()
{
    CompletePhysicsJobs();
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f(0, 0, 0);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    m_Actor->setLinearVelocity(ToKit(WithoutFrozenAxes(velocity, m_Constraints, kFreezePositionX)), m_InScene);
}

Vector3f Rigidbody::GetAngularVelocity()
{
    CompletePhysicsJobs();
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f(0, 0, 0);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    m_Actor->setAngularVelocity(ToKit(WithoutFrozenAxes(velocity, m_Constraints, kFreezeRotationX)), m_InScene);
}

float Rigidbody::GetDrag()
{
    CompletePhysicsJobs();
    // The actor's value wins while there is one; the field answers only for a body without an
    // actor.
    return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag;
}

void Rigidbody::SetDrag(float drag)
{
    CompletePhysicsJobs();
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetAngularDrag()
{
    CompletePhysicsJobs();
    return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    CompletePhysicsJobs();
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

float Rigidbody::GetMass()
{
    CompletePhysicsJobs();
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetMass(float mass)
{
    CompletePhysicsJobs();
    // Not-a-number goes to the minimum with the values below it.
    m_Mass = !(mass >= kMinimumMass) ? kMinimumMass : std::min(mass, kMaximumMass);
    if (m_Actor == nullptr)
        return;
    // A derived inertia tensor depends on the mass and has to be computed again with it. A tensor
    // set by hand stays as it is, so the mass alone changes.
    if (m_ImplicitInertiaTensor)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
}

void Rigidbody::SetUseGravity(bool use)
{
    CompletePhysicsJobs();
    if (m_Actor != nullptr)
    {
        // Only the change from off to on wakes the body; a sleeping body would otherwise stay
        // hanging where it is. The field is written last because this test needs its old value.
        if (use && !m_UseGravity)
            WakeIfAsleep();
        m_Actor->setDisableGravity(!use);
    }
    m_UseGravity = use;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    CompletePhysicsJobs();
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    // The comparison is with the actor's flag, not the field. Loading writes the field directly,
    // and a replaced actor starts without the flag, so comparing fields would miss both cases.
    const bool kitKinematic = (m_Actor->getRigidBodyFlags() & PhysicsKit::kBodyKinematic) != 0;
    if (kitKinematic == kinematic)
        return;
    // The swap of continuous for speculative detection happens before the body turns kinematic.
    // Only the actor's flags change; m_CollisionDetection keeps the mode that was asked for.
    if (kinematic && (m_CollisionDetection == kCollisionDetectionContinuous || m_CollisionDetection == kCollisionDetectionContinuousDynamic))
    {
        DebugStringToFile(kKinematicContinuousWarning, __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
        m_Actor->setRigidBodyFlag(PhysicsKit::kBodyContinuous, false);
        m_Actor->setRigidBodyFlag(PhysicsKit::kBodySpeculativeContinuous, true);
    }
    // Concave mesh colliders, allowed only on kinematic bodies, are rebuilt around the
    // change: before it when the body turns dynamic (they lose their shapes), after it
    // when it turns kinematic (they get them back).
    dynamic_array<int32_t> concave(kMemTempAlloc);
    // Instance IDs are collected up front, so the list is not being walked while colliders are
    // re-created, and a collider that no longer exists by its turn is skipped.
    for (ListNode<Collider>* node = m_ConcaveMeshColliders.first(); node != nullptr && node != m_ConcaveMeshColliders.end(); node = node->GetNext())
        concave.push_back(node->GetData()->GetInstanceID());
    auto recreateConcave = [&concave] {
        for (int32_t instanceID : concave)
            if (Object* collider = Object::IDToPointer(instanceID))
                static_cast<Collider*>(collider)->OnForceRecreate();
    };
    if (!kinematic && m_InScene)
        recreateConcave();
    m_Actor->setRigidBodyFlag(PhysicsKit::kBodyKinematic, kinematic);
    if (kinematic && m_InScene)
        recreateConcave();
    // These run after the actor's flag has changed, and UpdateMassDistribution takes its kinematic
    // or dynamic path from m_IsKinematic, which was set at the top.
    UpdateInterpolationRecord();
    UpdateMassDistribution();
    // The field takes over what the actor reports, so the two agree from here on and the wake-up
    // below acts on the real state.
    m_IsKinematic = (m_Actor->getRigidBodyFlags() & PhysicsKit::kBodyKinematic) != 0;
    m_TransformDriven = kinematic;
    if (!m_IsKinematic)
        WakeIfAsleep();
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    SetConstraints(freeze ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~int32_t(kFreezeRotation)));
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    CompletePhysicsJobs();
    if (constraints == m_Constraints)
        return;
    // Non-zero when at least one axis is released: old bits 0110 and new bits 0010 leave 0100. A
    // sleeping body has to wake to move along the freed axis; adding freezes alone does not wake
    // it.
    if ((m_Constraints & ~constraints) != 0)
        WakeIfAsleep();
    m_Constraints = constraints;
    // On a dynamic body with a derived tensor this computes the inertia afresh, which gives a
    // released rotation axis its inertia back before the remaining freezes are applied.
    UpdateMassDistribution();
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    CompletePhysicsJobs();
    // From now on UpdateMassDistribution passes this centre on instead of deriving one from the
    // shapes. The mass pose is read, changed and written back so that its rotation, the frame of
    // the inertia tensor, is kept.
    m_ImplicitCenterOfMass = false;
    if (m_Actor == nullptr)
        return;
    PhysicsKit::Pose pose = m_Actor->getCMassLocalPose();
    pose.p = ToKit(centre);
    m_Actor->setCMassLocalPose(pose);
    UpdateMassDistribution();
}

Vector3f Rigidbody::GetCenterOfMass()
{
    CompletePhysicsJobs();
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().p) : Vector3f(0, 0, 0);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    CompletePhysicsJobs();
    m_ImplicitInertiaTensor = false;
    // Zero is refused because the kit reads a zero component as infinite inertia, which is how
    // ApplyConstraints freezes an axis. Not-a-number components fail the comparison too.
    if (tensor.x > kFloatEpsilon && tensor.y > kFloatEpsilon && tensor.z > kFloatEpsilon)
    {
        if (m_Actor != nullptr)
            m_Actor->setMassSpaceInertiaTensor(ToKit(tensor));
    }
    else
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
}

Vector3f Rigidbody::GetInertiaTensor()
{
    CompletePhysicsJobs();
    return m_Actor != nullptr ? FromKit(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(1, 1, 1);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    CompletePhysicsJobs();
    m_ImplicitInertiaTensor = false;
    if (m_Actor == nullptr)
        return;
    // The tensor's axes are given by the rotation of the mass pose, so only q is replaced and the
    // centre of mass stays.
    PhysicsKit::Pose pose = m_Actor->getCMassLocalPose();
    pose.q = ToKit(rotation);
    m_Actor->setCMassLocalPose(pose);
}

void Rigidbody::SetSolverIterations(int32_t count)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    uint32_t position = 0, velocity = 0;
    // The kit sets both counts in one call, so the velocity count is read first and handed back
    // unchanged. The new count is held to 1..255: 0 becomes 1 and 300 becomes 255.
    m_Actor->getSolverIterationCounts(position, velocity);
    m_Actor->setSolverIterationCounts(uint32_t(std::clamp(count, int32_t(1), int32_t(255))), velocity);
}

void Rigidbody::SetSolverVelocityIterations(int32_t count)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    uint32_t position = 0, velocity = 0;
    m_Actor->getSolverIterationCounts(position, velocity);
    m_Actor->setSolverIterationCounts(position, uint32_t(std::clamp(count, int32_t(1), int32_t(255))));
}

void Rigidbody::GetSolverIterations(int32_t& position, int32_t& velocity)
{
    CompletePhysicsJobs();
    uint32_t kitPosition = 0, kitVelocity = 0;
    if (m_Actor != nullptr)
        m_Actor->getSolverIterationCounts(kitPosition, kitVelocity);
    position = int32_t(kitPosition);
    velocity = int32_t(kitVelocity);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    CompletePhysicsJobs();
    // The test is against the applied value, not the stored one, which lets CreateActor force a
    // full run by making the two differ.
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    for (Collider* collider : GetActorColliders())
        collider->SetCollisionsDisabled(!detect);
}

// Needs an actor; the caller checks for one. Both flags are cleared first so that at most one is
// set afterwards: continuous modes use the continuous flag on a dynamic body and the speculative
// flag on a kinematic one.
void Rigidbody::ApplyCollisionDetectionFlags(int32_t mode)
{
    m_Actor->setRigidBodyFlag(PhysicsKit::kBodyContinuous, false);
    m_Actor->setRigidBodyFlag(PhysicsKit::kBodySpeculativeContinuous, false);
    if (mode == kCollisionDetectionContinuous || mode == kCollisionDetectionContinuousDynamic)
        m_Actor->setRigidBodyFlag(m_IsKinematic ? PhysicsKit::kBodySpeculativeContinuous : PhysicsKit::kBodyContinuous, true);
    else if (mode == kCollisionDetectionContinuousSpeculative)
        m_Actor->setRigidBodyFlag(PhysicsKit::kBodySpeculativeContinuous, true);
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    CompletePhysicsJobs();
    // The mode is replaced before it is stored, so a kinematic body asked for a continuous mode
    // remembers speculative and does not go back to the request when it turns dynamic.
    if (m_IsKinematic && (mode == kCollisionDetectionContinuous || mode == kCollisionDetectionContinuousDynamic))
    {
        DebugStringToFile(kKinematicContinuousWarning, __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
        mode = kCollisionDetectionContinuousSpeculative;
    }
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    ApplyCollisionDetectionFlags(mode);
    for (Collider* collider : GetActorColliders())
        collider->SetCollisionDetectionMode(mode);
}

// Poses.

Vector3f Rigidbody::GetPosition()
{
    CompletePhysicsJobs();
    SyncIfAuto();
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().p) : Vector3f(0, 0, 0);
}

Quaternionf Rigidbody::GetRotation()
{
    CompletePhysicsJobs();
    SyncIfAuto();
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().q) : Quaternionf(0, 0, 0, 1);
}

// Needs an actor, and unlike GetPosition and GetRotation it neither completes physics jobs nor
// syncs transforms first.
void Rigidbody::GetPose(Vector3f& position, Quaternionf& rotation) const
{
    const PhysicsKit::Pose pose = m_Actor->getGlobalPoseKept();
    position = FromKit(pose.p);
    rotation = FromKit(pose.q);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    SetPositionInternal(position, true, false);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    SetRotationInternal(rotation, true, false);
}

void Rigidbody::SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation)
{
    if (m_Actor == nullptr || !m_InScene)
        return;
    PhysicsKit::Pose target;
    // Starting from a target already set lets separate calls add up: MovePosition followed by
    // MoveRotation keeps the new position. Starting from the current pose each time would undo the
    // first call.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    if (position != nullptr)
        target.p = ToKit(*position);
    if (rotation != nullptr)
        target.q = ToKit(*rotation);
    m_Actor->setKinematicTarget(target);
}

// `transformDriven` records whether a kinematic body's target came from its transform or from a
// direct request. With `setActorPose` the actor is also placed at once, keeping its rotation;
// without it a kinematic body only gets the target.
void Rigidbody::SetPositionInternal(const Vector3f& position, bool setActorPose, bool transformDriven)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTarget(&position, nullptr);
        m_TransformDriven = transformDriven;
    }
    else if (m_Interpolation != nullptr)
        m_Interpolation->moved = 1;
    if (setActorPose)
    {
        PhysicsKit::Pose pose = m_Actor->getGlobalPose();
        pose.p = ToKit(position);
        m_Actor->setGlobalPose(pose, m_InScene);
    }
}

void Rigidbody::SetRotationInternal(const Quaternionf& rotation, bool setActorPose, bool transformDriven)
{
    CompletePhysicsJobs();
    // Checked before the actor, so a bad rotation is reported even on a body that has none.
    if (!IsValidRotation(rotation))
        return ErrorStringObject(kRotationError, GetInstanceID());
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTarget(nullptr, &rotation);
        m_TransformDriven = transformDriven;
    }
    else if (m_Interpolation != nullptr)
        m_Interpolation->moved = 1;
    if (setActorPose)
    {
        PhysicsKit::Pose pose = m_Actor->getGlobalPose();
        pose.q = ToKit(rotation);
        m_Actor->setGlobalPose(pose, m_InScene);
    }
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    // A kinematic body gets only a target and is not placed at once, unlike with SetPosition. A
    // dynamic body is placed directly, but its interpolation record is not marked as moved.
    if (m_IsKinematic)
    {
        SetKinematicTarget(&position, nullptr);
        m_TransformDriven = false;
        return;
    }
    PhysicsKit::Pose pose = m_Actor->getGlobalPose();
    pose.p = ToKit(position);
    m_Actor->setGlobalPose(pose, m_InScene);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    CompletePhysicsJobs();
    if (!IsValidRotation(rotation))
        return ErrorStringObject(kRotationError, GetInstanceID());
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTarget(nullptr, &rotation);
        m_TransformDriven = false;
        return;
    }
    PhysicsKit::Pose pose = m_Actor->getGlobalPose();
    pose.q = ToKit(rotation);
    m_Actor->setGlobalPose(pose, m_InScene);
}

void Rigidbody::SyncTransformToActor(bool setActorPose)
{
    Transform* transform = GetTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    if (m_IsKinematic)
    {
        PhysicsKit::Pose current;
        // The transform is compared with where the body is already heading, and only with its
        // current pose if no target is set. Equal poses are not written again.
        if (!m_Actor->getKinematicTarget(current))
            current = m_Actor->getGlobalPose();
        if (!PosesEqual(*transform, FromKit(current.p), FromKit(current.q)))
            SetKinematicTarget(&position, &rotation);
        m_TransformDriven = true;
    }
    else if (m_Interpolation != nullptr)
        m_Interpolation->moved = 1;
    if (setActorPose)
    {
        // The actor's pose is compared separately from the target, since a kinematic actor can
        // have the right target and still stand elsewhere.
        const PhysicsKit::Pose global = m_Actor->getGlobalPose();
        if (!PosesEqual(*transform, FromKit(global.p), FromKit(global.q)))
            m_Actor->setGlobalPose(PhysicsKit::Pose{ToKit(rotation), ToKit(position)}, m_InScene);
    }
}

// The unconditional counterpart of SyncTransformToActor: it writes the pose without comparing.
// OnLoaded uses it because a first actor is created at the default pose rather than at the
// transform's.
void Rigidbody::SetActorPoseFromTransform()
{
    Transform* transform = GetTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    if (m_IsKinematic)
    {
        SetKinematicTarget(&position, &rotation);
        m_TransformDriven = true;
    }
    m_Actor->setGlobalPose(PhysicsKit::Pose{ToKit(rotation), ToKit(position)}, m_InScene);
}

bool Rigidbody::PosesEqual(Transform& transform, const Vector3f& position, const Quaternionf& rotation)
{
    Vector3f transformPosition;
    Quaternionf transformRotation;
    transform.GetPositionAndRotation(transformPosition, transformRotation);
    // The limit is on the squared distance, so positions up to 0.00001 units apart count as equal.
    if (SqrMagnitude(transformPosition - position) > 1e-10f)
        return false;
    const Quaternionf difference(transformRotation.x - rotation.x, transformRotation.y - rotation.y, transformRotation.z - rotation.z,
                                 transformRotation.w - rotation.w);
    const Quaternionf sum(transformRotation.x + rotation.x, transformRotation.y + rotation.y, transformRotation.z + rotation.z,
                          transformRotation.w + rotation.w);
    // A quaternion and its negative are the same rotation, so either a small difference or a small
    // sum will do. For (0, 0, 0, 1) and (0, 0, 0, -1) the difference squared is 4 but the sum is
    // 0, and they are equal.
    return Dot(difference, difference) <= 1e-10f || Dot(sum, sum) <= 1e-10f;
}

bool Rigidbody::IsValidRotation(const Quaternionf& rotation)
{
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(rotation[i]))
            return false;
    // Slight drift from unit length is accepted: 0.995 passes and 1.02 does not. A zero quaternion
    // is off by 1 and fails.
    return std::fabs(Magnitude(rotation) - 1.0f) < 0.01f;
}

bool Rigidbody::IsSleeping()
{
    CompletePhysicsJobs();
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    CompletePhysicsJobs();
    if (m_Actor != nullptr && m_InScene)
        m_Actor->wakeUp();
}

// Forces.

bool Rigidbody::CanApplyForces(const Vector3f& vector) const
{
    // The shared gate of the force and torque methods. Kinematic bodies and bodies outside a scene
    // ignore forces silently, and a zero vector is dropped before it reaches the kit.
    return m_Actor != nullptr && m_InScene && !m_IsKinematic && !IsZero(vector);
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    CompletePhysicsJobs();
    if (!CanApplyForces(force))
        return;
    // Velocity changes and accelerations reach the kit as impulses and forces of the body's mass.
    const PhysicsKit::ForceMode kitMode = KitForceMode(mode);
    // Scaling by the mass cancels the kit's division by it: a velocity change of 3 on a body of
    // mass 2 is sent as an impulse of 6, which again changes the velocity by 3.
    if (kitMode == PhysicsKit::kVelocityChange)
        m_Actor->addForce(ToKit(force * m_Mass), PhysicsKit::kImpulse, true);
    else if (kitMode == PhysicsKit::kAcceleration)
        m_Actor->addForce(ToKit(force * m_Mass), PhysicsKit::kForce, true);
    else
        m_Actor->addForce(ToKit(force), kitMode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int32_t mode)
{
    CompletePhysicsJobs();
    if (!CanApplyForces(torque))
        return;
    // The mode goes through unchanged here, as angular response depends on the inertia tensor and
    // scaling by the mass would not convert it.
    m_Actor->addTorque(ToKit(torque), KitForceMode(mode), true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode)
{
    CompletePhysicsJobs();
    if (!CanApplyForces(force))
        return;
    SyncIfAuto();
    PhysicsKit::ForceMode kitMode = KitForceMode(mode);
    Vector3f vector = force;
    // The helper is given only forces and impulses, so the mass-independent modes are converted
    // first: an acceleration of 10 on a mass of 3 becomes a force of 30.
    if (kitMode == PhysicsKit::kVelocityChange || kitMode == PhysicsKit::kAcceleration)
    {
        vector = force * m_Mass;
        kitMode = kitMode == PhysicsKit::kVelocityChange ? PhysicsKit::kImpulse : PhysicsKit::kForce;
    }
    PhysicsKit::AddForceAtPosition(*m_Actor, ToKit(vector), ToKit(position), kitMode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int32_t mode)
{
    CompletePhysicsJobs();
    if (!CanApplyForces(force))
        return;
    SyncIfAuto();
    PhysicsKit::ForceMode kitMode = KitForceMode(mode);
    Vector3f vector = force;
    if (kitMode == PhysicsKit::kVelocityChange || kitMode == PhysicsKit::kAcceleration)
    {
        vector = force * m_Mass;
        kitMode = kitMode == PhysicsKit::kVelocityChange ? PhysicsKit::kImpulse : PhysicsKit::kForce;
    }
    // At the centre of mass, so it adds no torque.
    PhysicsKit::AddLocalForceAtLocalPosition(*m_Actor, ToKit(vector), m_Actor->getCMassLocalPose().p, kitMode, true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int32_t mode)
{
    CompletePhysicsJobs();
    if (!CanApplyForces(torque))
        return;
    SyncIfAuto();
    const Quaternionf rotation = FromKit(m_Actor->getGlobalPose().q);
    // The torque is given in the body's axes and the kit's addTorque takes world axes, so the
    // actor's rotation is applied first.
    m_Actor->addTorque(ToKit(RotateVectorByQuat(rotation, torque)), KitForceMode(mode), true);
}

void Rigidbody::ApplyRootMotion(RootMotionData& motion)
{
    CompletePhysicsJobs();
    // didApply makes the motion count once, however many times this is called with the same data.
    // Without an actor it stays false, so the motion is still marked as open.
    if (m_Actor == nullptr || motion.didApply)
        return;
    if (m_IsKinematic)
    {
        // The step is added to the actor's pose, not the transform's, which may lag behind it or
        // be interpolated.
        SetPositionInternal(FromKit(m_Actor->getGlobalPose().p) + motion.deltaPosition, true, false);
        SetRotationInternal(motion.targetRotation, true, false);
    }
    else
    {
        // In the body's frame: the motion's velocity, but along the body's up axis only the
        // animation's share, the rest of the body's own (gravity's) kept.
        const Quaternionf rotation = FromKit(m_Actor->getGlobalPose().q);
        const Quaternionf inverse = Conjugate(rotation);
        const TimeManager* time = GetTimeManagerPtr();
        // Turns the frame's displacement into a velocity. Without a time manager the factor is 0,
        // and the animation contributes no velocity.
        const float inverseFrameTime = time != nullptr ? time->GetActiveTime().invDeltaTime : 0.0f;
        const Vector3f current = RotateVectorByQuat(inverse, FromKit(m_Actor->getLinearVelocity()));
        Vector3f velocity = RotateVectorByQuat(inverse, motion.deltaPosition * inverseFrameTime);
        // A weight of 1 keeps the body's own vertical speed and 0 takes the animation's. With
        // weight 0.25, a body speed of -4 and an animation speed of 2, the result is -1 + 1.5 =
        // 0.5.
        velocity.y = motion.gravityWeight * current.y + (1.0f - motion.gravityWeight) * velocity.y;
        // The animation carries the rest of gravity's share: that much is taken off again.
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        if (!m_Actor->getDisableGravity() && manager != nullptr)
            AddForce(manager->m_Gravity * -(1.0f - motion.gravityWeight), 0);
        // Back in world axes, the velocity goes through the setter so that frozen position axes
        // are zeroed.
        SetVelocity(RotateVectorByQuat(rotation, velocity));
        MoveRotation(motion.targetRotation);
    }
    motion.didApply = true;
}

// The actor.

void Rigidbody::CreateActor(bool inScene)
{
    // An actor already on the right side of the scene boundary is kept with all its state. Any
    // other case builds a new actor, either replacing an old one or as the body's first.
    if (m_Actor != nullptr && m_InScene == inScene)
        return;
    PhysicsKit::Physics* physics = GetKitPhysics();
    if (physics == nullptr)
        return;
    PhysicsKit::RigidDynamic* actor = physics->createRigidDynamic(PhysicsKit::Pose{});
    // The old actor is still untouched here, so a failed creation leaves the body as it was.
    if (actor == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    actor->setSolverIterationCounts(uint32_t(manager != nullptr ? manager->m_DefaultSolverIterations : 6),
                                    uint32_t(manager != nullptr ? manager->m_DefaultSolverVelocityIterations : 1));
    actor->setSleepThreshold(manager != nullptr ? manager->m_SleepThreshold : 0.005f);
    actor->userData = this;
    actor->setRigidBodyFlag(PhysicsKit::kBodyContinuous, false);
    actor->setRigidBodyFlag(PhysicsKit::kBodySpeculativeContinuous, false);
    // The choice made by ApplyCollisionDetectionFlags is repeated on the local actor, because
    // m_Actor still points at the old one or at nothing.
    if (m_CollisionDetection == kCollisionDetectionContinuous || m_CollisionDetection == kCollisionDetectionContinuousDynamic)
        actor->setRigidBodyFlag(m_IsKinematic ? PhysicsKit::kBodySpeculativeContinuous : PhysicsKit::kBodyContinuous, true);
    else if (m_CollisionDetection == kCollisionDetectionContinuousSpeculative)
        actor->setRigidBodyFlag(PhysicsKit::kBodySpeculativeContinuous, true);

    if (m_Actor != nullptr)
    {
        // The new actor takes over the old one's state.
        const PhysicsKit::Pose massPose = m_Actor->getCMassLocalPose();
        const PhysicsKit::Vec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        const PhysicsKit::Vec3 linear = m_Actor->getLinearVelocity();
        const PhysicsKit::Vec3 angular = m_Actor->getAngularVelocity();
        uint32_t positionIterations = 0, velocityIterations = 0;
        m_Actor->getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = m_Actor->getSleepThreshold();
        const float maxAngular = m_Actor->getMaxAngularVelocity();
        const float maxDepenetration = m_Actor->getMaxDepenetrationVelocity();
        const PhysicsKit::Pose pose = m_Actor->getGlobalPose();
        // The old state and the list of colliders have to be read before ReleaseActor, which
        // cleans the colliders off the actor and then releases it. Passing true there leaves
        // re-creating them to the loop at the end of this branch.
        const std::vector<Collider*> colliders = GetActorColliders();
        ReleaseActor(true);
        m_InScene = inScene;
        m_Actor = actor;
        m_Actor->setGlobalPose(pose, false);
        // Only values set by hand are carried over; derived ones are worked out again from the
        // shapes once the colliders are back.
        if (!m_ImplicitInertiaTensor)
        {
            SetInertiaTensorRotation(FromKit(massPose.q));
            SetInertiaTensor(FromKit(inertia));
        }
        if (!m_ImplicitCenterOfMass)
            SetCenterOfMass(FromKit(massPose.p));
        m_Actor->setSolverIterationCounts(positionIterations, velocityIterations);
        m_Actor->setSleepThreshold(sleepThreshold);
        // The setters are reused to push the fields. Their early returns compare with the actor or
        // with the applied values, so the two applied values below are set to differ on purpose.
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        // No mode equals -1, so the call that follows cannot return early and sets the flags on
        // the new actor.
        m_AppliedCollisionDetection = -1;
        SetCollisionDetectionMode(m_CollisionDetection);
        // The same device: with the applied value inverted, SetDetectCollisions is sure to run.
        m_AppliedDetectCollisions = !m_DetectCollisions;
        SetDetectCollisions(m_DetectCollisions);
        m_Actor->setMaxAngularVelocity(maxAngular);
        m_Actor->setMaxDepenetrationVelocity(maxDepenetration);
        if (inScene)
        {
            m_PhysicsScene = GetPhysicsSceneOf(*GetGameObject());
            if (m_PhysicsScene != nullptr && m_PhysicsScene->kitScene != nullptr)
                m_PhysicsScene->kitScene->addActor(*m_Actor);
            // The velocities return only when the new actor enters a scene, and after it was
            // added. A body leaving its scene does not keep its motion.
            m_Actor->setLinearVelocity(linear, false);
            m_Actor->setAngularVelocity(angular, false);
        }
        // By now m_Actor is the new actor, and null means that no body is to be passed over, so
        // the colliders can attach here again.
        for (Collider* collider : colliders)
            collider->Create(nullptr);
    }
    else
    {
        m_InScene = inScene;
        m_Actor = actor;
        // A neutral tensor to start with, as a first actor has no shapes to derive one from. The
        // values are set on the actor directly, since there is no earlier state to compare with.
        m_Actor->setMassSpaceInertiaTensor(PhysicsKit::Vec3{1, 1, 1});
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setDisableGravity(!m_UseGravity);
        m_Actor->setRigidBodyFlag(PhysicsKit::kBodyKinematic, m_IsKinematic);
        // The flags were already set on the actor above, so the mode counts as applied.
        m_AppliedCollisionDetection = m_CollisionDetection;
        if (inScene && GetGameObject() != nullptr)
        {
            m_PhysicsScene = GetPhysicsSceneOf(*GetGameObject());
            if (m_PhysicsScene != nullptr && m_PhysicsScene->kitScene != nullptr)
                m_PhysicsScene->kitScene->addActor(*m_Actor);
        }
    }
    // The shapes' contact reporting depends on the messages the game object handles, so it is set
    // again for the new actor.
    if (m_InScene && GetGameObject() != nullptr)
        SupportedMessagesChanged(GetGameObject()->GetSupportedMessagesMask());
    // ReleaseActor freed the interpolation record with the old actor; it is made again here if the
    // mode and the scene call for it.
    UpdateInterpolationRecord();
}

void Rigidbody::ReleaseActor(bool recreateColliders)
{
    CompletePhysicsJobs();
    if (m_Actor != nullptr)
    {
        // The wheels leave the vehicle over the actor before the actor goes.
        IVehicles* vehicles = GetVehiclesManager();
        if (m_Vehicle != nullptr && vehicles != nullptr)
        {
            // The wheels are collected before the first Cleanup, so the vehicle is not being
            // queried by index while its wheels are taken off.
            std::vector<Collider*> wheels;
            for (uint32_t wheel = 0; wheel < m_Vehicle->getNbWheels(); ++wheel)
                if (Collider* collider = vehicles->GetWheelCollider(*m_Vehicle, static_cast<int32_t>(wheel)))
                    wheels.push_back(collider);
            for (Collider* wheel : wheels)
                wheel->Cleanup();
        }
        // The colliders leave the actor first; the caller rebuilds them on a new actor,
        // or they go to the next body up or to static actors of their own.
        const std::vector<Collider*> colliders = GetActorColliders();
        for (Collider* collider : colliders)
            collider->Cleanup();
        // Each collider is told to pass over this body, which its game object still carries;
        // otherwise it could attach to the actor that is about to go. Inactive or disabled
        // colliders stay without a shape.
        if (!recreateColliders)
            for (Collider* collider : colliders)
                if (collider->GetGameObject() != nullptr && collider->GetGameObject()->IsActiveInHierarchy() && collider->GetEnabled())
                    collider->Create(this);
        if (m_InScene && m_Actor->getScene() != nullptr)
            m_Actor->getScene()->removeActor(*m_Actor, true);
        m_Actor->release();
        m_Actor = nullptr;
        if (m_Interpolation != nullptr)
        {
            // The record was built by placement new in labelled memory, so it needs an explicit
            // destructor call and FreeLabeled in place of delete.
            m_Interpolation->~RigidbodyInterpolationState();
            FreeLabeled(m_Interpolation, kMemPhysics);
            m_Interpolation = nullptr;
        }
        // With no actor left, the applied values fall back to the stored ones.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    // Outside the actor test, so the body leaves its scene's list even if it never had an actor.
    m_SceneListNode.RemoveFromList();
    m_PhysicsScene = nullptr;
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    // The wheels share the body's mass anew once the mass properties are set.
    struct SprungMassRefresh
    {
        Rigidbody& body;
        // The work sits in a destructor so that it runs on each of the returns below, after the
        // mass has been set, and reads the final mass from the actor.
        ~SprungMassRefresh()
        {
            IVehicles* vehicles = GetVehiclesManager();
            if (body.m_Vehicle != nullptr && vehicles != nullptr && body.m_Actor != nullptr)
                vehicles->UpdateSprungMasses(*body.m_Vehicle, body.m_Actor->getMass());
        }
    } refresh{*this};
    // A kinematic body does not respond to forces, so only the mass is recorded. SetIsKinematic
    // calls this again when the body turns dynamic, which is when the inertia is derived.
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_ImplicitInertiaTensor && !m_ImplicitCenterOfMass)
        return;
    // Triggers do not count as mass. The search stops at the first shape that is not a trigger,
    // reading them eight at a time.
    bool hasSolidShape = false;
    PhysicsKit::Shape* shapes[8];
    for (uint32_t start = 0; start < m_Actor->getNbShapes() && !hasSolidShape; start += 8)
    {
        const uint32_t count = m_Actor->getShapes(shapes, 8, start);
        DebugAssertMsg(count <= 8, "an actor returned more shapes than its buffer holds");
        for (uint32_t i = 0; i < count && !hasSolidShape; ++i)
            hasSolidShape = (shapes[i]->getFlags() & PhysicsKit::kShapeTrigger) == 0;
    }
    // With no shape to derive from, the centre goes to the actor's origin and the tensor to (1, 1,
    // 1), each only if it has not been set by hand.
    if (!hasSolidShape)
    {
        if (m_ImplicitCenterOfMass)
        {
            PhysicsKit::Pose pose = m_Actor->getCMassLocalPose();
            pose.p = PhysicsKit::Vec3{};
            m_Actor->setCMassLocalPose(pose);
        }
        if (m_ImplicitInertiaTensor)
        {
            m_Actor->setMass(m_Mass);
            m_Actor->setMassSpaceInertiaTensor(PhysicsKit::Vec3{1, 1, 1});
            if (m_Constraints != 0)
                ApplyConstraints();
        }
        return;
    }
    const PhysicsKit::Pose massPose = m_Actor->getCMassLocalPose();
    const PhysicsKit::Vec3 inertia = m_Actor->getMassSpaceInertiaTensor();
    // A null centre lets the helper derive one from the shapes; a centre set by hand is passed in,
    // so that the inertia is worked out around it.
    PhysicsKit::SetMassAndUpdateInertia(*m_Actor, m_Mass, m_ImplicitCenterOfMass ? nullptr : &massPose.p);
    // The helper has just overwritten the tensor and its frame. Values set by hand were saved
    // before the call and are put back together, as a tensor means nothing without its rotation.
    if (!m_ImplicitInertiaTensor)
    {
        PhysicsKit::Pose pose = m_Actor->getCMassLocalPose();
        pose.q = massPose.q;
        m_Actor->setCMassLocalPose(pose);
        m_Actor->setMassSpaceInertiaTensor(inertia);
    }
    // This has to come last: deriving the inertia replaces the zero components that keep rotation
    // axes frozen.
    if (m_Constraints != 0)
        ApplyConstraints();
}

void Rigidbody::ApplyConstraints()
{
    Transform* transform = GetTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f transformPosition;
    Quaternionf transformRotation;
    transform->GetPositionAndRotation(transformPosition, transformRotation);
    const PhysicsKit::Pose massPose = m_Actor->getCMassLocalPose();
    const PhysicsKit::Pose global = m_Actor->getGlobalPose();
    const Vector3f massOffset = FromKit(massPose.p);
    const Quaternionf massRotation = FromKit(massPose.q);
    const Quaternionf actorRotation = FromKit(global.q);
    // Two places for the centre of mass: where the transform would have it and where the actor has
    // it. Frozen axes take the first and free axes the second. With no mass offset, X frozen, the
    // transform at (5, 0, 0) and the actor at (5.2, 1, 0), the centre becomes (5, 1, 0).
    const Vector3f fromTransform = transformPosition + RotateVectorByQuat(transformRotation, massOffset);
    const Vector3f fromActor = FromKit(global.p) + RotateVectorByQuat(actorRotation, massOffset);
    Vector3f velocity = FromKit(m_Actor->getLinearVelocity());
    Vector3f centre = fromActor;
    const int32_t positionBits[3] = {kFreezePositionX, kFreezePositionY, kFreezePositionZ};
    for (int axis = 0; axis < 3; ++axis)
        if (m_Constraints & positionBits[axis])
        {
            centre[axis] = fromTransform[axis];
            velocity[axis] = 0.0f;
        }
    if (!m_IsKinematic)
        m_Actor->setLinearVelocity(ToKit(velocity), false);
    // The inertia tensor is expressed in this frame, so rotation freezes act on its axes, and the
    // angular velocity is turned into it and back again below.
    const Quaternionf massFrame = actorRotation * massRotation;
    if (m_Constraints & kFreezeRotation)
    {
        Vector3f angular = RotateVectorByQuat(Conjugate(massFrame), FromKit(m_Actor->getAngularVelocity()));
        PhysicsKit::Vec3 tensor = m_Actor->getMassSpaceInertiaTensor();
        float* tensorAxes[3] = {&tensor.x, &tensor.y, &tensor.z};
        const int32_t rotationBits[3] = {kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ};
        // An axis whose inertia is already zero is left alone; it was frozen by an earlier pass.
        for (int axis = 0; axis < 3; ++axis)
            if ((m_Constraints & rotationBits[axis]) && *tensorAxes[axis] > 0.0f)
            {
                // A zero inertia component is the kit's infinite inertia about that axis.
                *tensorAxes[axis] = 0.0f;
                angular[axis] = 0.0f;
            }
        m_Actor->setMassSpaceInertiaTensor(tensor);
        if (!m_IsKinematic)
            m_Actor->setAngularVelocity(ToKit(RotateVectorByQuat(massFrame, angular)), true);
    }
    // Taking the mass rotation off again gives back the actor's own rotation. The next line
    // converts the centre of mass to the actor's origin by subtracting the rotated offset, the
    // reverse of how fromActor was formed.
    const Quaternionf rotation = massFrame * Conjugate(massRotation);
    m_Actor->setGlobalPose(PhysicsKit::Pose{ToKit(rotation), ToKit(centre - RotateVectorByQuat(rotation, massOffset))}, false);
}

// Finds the nearest body above this one, starting from the parent, so the body never finds itself.
// A body that is going away is passed as `excluded`, because its component is still on its game
// object during the search. The result is null when there is none.
void Rigidbody::FindParentRigidbody(const Rigidbody* excluded)
{
    m_ParentBody = nullptr;
    Transform* transform = GetTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
    {
        GameObject* gameObject = parent->GetGameObject();
        Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
        if (body != nullptr && body != excluded)
        {
            m_ParentBody = body;
            return;
        }
    }
}

void Rigidbody::UpdateInterpolationRecord()
{
    // A record exists only while the mode asks for it and the actor is in a known scene. Calling
    // this again with nothing changed does nothing, so callers use it after any change of mode or
    // scene.
    if (m_Interpolate != kInterpolateNone && m_InScene)
    {
        if (m_Interpolation == nullptr && m_PhysicsScene != nullptr)
        {
            void* block = AllocateLabeled(sizeof(RigidbodyInterpolationState), kMemPhysics, 16, __FILE__, __LINE__);
            m_Interpolation = new (block) RigidbodyInterpolationState(*this);
            m_PhysicsScene->interpolatedBodies.push_back(m_Interpolation->node);
        }
        return;
    }
    if (m_Interpolation != nullptr)
    {
        m_Interpolation->~RigidbodyInterpolationState();
        FreeLabeled(m_Interpolation, kMemPhysics);
        m_Interpolation = nullptr;
    }
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationRecord();
}

void Rigidbody::LinkIntoDepthList()
{
    m_SceneListNode.RemoveFromList();
    Transform* transform = GetTransform();
    if (!m_InScene || m_PhysicsScene == nullptr || transform == nullptr)
        return;
    // Bodies deeper than the last list share that list, so order by depth holds only above it. A
    // root at depth 0 goes into the first.
    const int depth = std::min(transform->GetDepth(), PhysicsScene::kDepthListCount - 1);
    DebugAssertMsg(depth >= 0, "a transform's depth is negative");
    m_PhysicsScene->depthLists[depth].push_back(m_SceneListNode);
}

// Life cycle.

void Rigidbody::ResetToDefaults()
{
    Super::ResetToDefaults();
    // With an actor the setters carry the defaults into the kit as well; without one the fields
    // are written directly, together with the applied values that the setters would otherwise
    // compare against.
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(kCollisionDetectionDiscrete);
    }
    else
    {
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = 0.05f;
        m_Constraints = 0;
        m_CollisionDetection = kCollisionDetectionDiscrete;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_AppliedCollisionDetection = kCollisionDetectionDiscrete;
        m_DetectCollisions = m_AppliedDetectCollisions = true;
    }
    m_Interpolate = kInterpolateNone;
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negation so that not-a-number goes to the minimum too.
    if (!(m_Mass >= kMinimumMass))
        m_Mass = kMinimumMass;
}

void Rigidbody::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    const bool active = IsActiveInHierarchy(*this);
    SetRigidbodyTransformInterest(*this, active);
    CreateActor(active);
    // CreateActor keeps an actor that is already on the right side, and loading wrote the fields
    // past the setters, so the values are pushed once more.
    if ((loadMode & 0x1) == 0 && m_Actor != nullptr)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
    }
    UpdateInterpolationRecord();
    // The pose follows the settings because SetActorPoseFromTransform uses m_IsKinematic to decide
    // whether a target is needed too.
    if (active)
        SetActorPoseFromTransform();
    if (!m_IsKinematic)
        m_TransformDriven = false;
    // Colliders of the hierarchy move onto this body (from static actors or a body above).
    if (active)
        if (Transform* transform = GetTransform())
            ForEachColliderOfBody(*transform, true, [](Collider& collider) {
                // A collider that does not report a move to another body is given the chance to
                // create its shape, which covers colliders that have none yet.
                if (!collider.ReattachIfRigidbodyChanged())
                    collider.CreateIfActive();
            });
    if ((loadMode & 0x20) == 0 && active && m_ParentBody == nullptr)
        FindParentRigidbody(nullptr);
    // This body may now be the nearest one above those below it, so they look for their parent
    // again.
    if ((loadMode & 0x4) != 0)
        if (Transform* transform = GetTransform())
            ForEachBodyBelow(*transform, [](Rigidbody& body) { body.FindParentRigidbody(nullptr); });
    // Comes after CreateActor, which sets the scene and m_InScene that the list is chosen by.
    LinkIntoDepthList();
}

void Rigidbody::OnDeactivate(int deactivateOperation)
{
    CompletePhysicsJobs();
    // Has to come before CreateActor(false), since releasing the old actor clears m_PhysicsScene.
    if (m_PhysicsScene != nullptr)
        ForgetBodyPairs(*m_PhysicsScene, *this);
    SetRigidbodyTransformInterest(*this, false);
    m_ParentBody = nullptr;
    // When the whole game object is being destroyed this is skipped, and CleanupBeforeDestroy
    // releases the actor instead. Otherwise bodies below look past this one for a parent, and the
    // body keeps an actor outside the scene that carries its settings on.
    if (deactivateOperation != kWillDestroyGameObjectDeactivate)
    {
        if (Transform* transform = GetTransform())
            ForEachBodyBelow(*transform, [this](Rigidbody& body) { body.FindParentRigidbody(this); });
        CreateActor(false);
    }
    m_SceneListNode.RemoveFromList();
    Super::OnDeactivate(deactivateOperation);
}

void Rigidbody::CleanupBeforeDestroy()
{
    // Passing false lets colliders that are still active and enabled go on without this body.
    ReleaseActor(false);
    Super::CleanupBeforeDestroy();
}

void Rigidbody::SupportedMessagesChanged(uint32_t mask)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    if (HandlesTriggerStay(mask) && m_InScene && m_PhysicsScene != nullptr)
        AdoptStayPairs(*m_PhysicsScene, *this);
    // Every shape on the actor reports contacts as the body's game object asks.
    const uint32_t bits = ContactReportBits(mask);
    for (Collider* collider : GetActorColliders())
    {
        PhysicsKit::FilterData simulation = collider->GetShape()->getSimulationFilterData();
        // Only the low eight bits of the word are kept and the rest is replaced: 0x1234 with
        // report bits 0x500 becomes 0x534. Clearing first removes reports that are no longer
        // wanted.
        simulation.word0 = (simulation.word0 & 0xFFu) | bits;
        collider->GetShape()->setSimulationFilterData(simulation);
    }
}
