/*
 * Ties a Rigidbody's actor to a second actor, or to the world, through a kit joint, and keeps that
 * joint in step with the component's fields. Loading while active, or changing the connected body,
 * leads to CreateKitJoint, where CreateKitJointOfKind makes the joint with identity frames and
 * FinishKitJointSetup then pushes the fields, actors and real frames into it. Setters store their
 * field first and forward it only to an intact kit joint, so a value set earlier arrives at the
 * next setup. A broken kit joint stays allocated until it is released, and HandleBrokenJoints
 * finds the component again through the kit joint's userData.
 */
#include "Runtime/Dynamics/Joint.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/RendererBoundsQuery.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Joint::s_Type;
TypeRecord FixedJoint::s_Type;

namespace
{
// Compared with the squared length, so an axis shorter than about 0.0032 counts as having no
// direction.
constexpr float kMinimumAxisSquared = 1e-5f;

// The kit's frame rotation whose X axis is `axis` and Y axis `normal` (both unit, orthogonal).
Quaternionf FrameRotation(const Vector3f& axis, const Vector3f& normal)
{
    Matrix3x3f matrix;
    matrix.SetColumn(0, axis);
    matrix.SetColumn(1, normal);
    // The order of the cross product keeps the basis right-handed: X (1,0,0) and Y (0,1,0) give Z
    // (0,0,1), the identity rotation. Swapped operands would give a mirrored basis, which a
    // quaternion can't represent.
    matrix.SetColumn(2, Cross(axis, normal));
    return MatrixToQuaternion(matrix);
}

// The negated comparison is what catches NaN, since every ordered comparison with NaN is false;
// writing it as scale <= 0 would let NaN through to the kit.
float ClampMassScale(float scale)
{
    // Negative values and NaN become 0, +infinity the largest float.
    if (!(scale > 0.0f))
        return 0.0f;
    return scale < JointLimitsMath::kMaxFloat ? scale : JointLimitsMath::kMaxFloat;
}

// Infinity is the field's default and stands for a joint that doesn't break; the kit gets the
// largest finite float in its place. The field itself keeps infinity, so getters and stored data
// still show it.
float KitBreakValue(float value)
{
    return value == std::numeric_limits<float>::infinity() ? JointLimitsMath::kMaxFloat : value;
}
} // namespace

Joint::Joint(MemLabelId label, int creationMode)
    : Nuvro::Component(label, creationMode), m_BreakForce(std::numeric_limits<float>::infinity()),
      m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

template<typename Fields>
void Joint::TransferConnectedBody(Fields& fields)
{
    fields.Reference("m_ConnectedBody", m_ConnectedBody, "Rigidbody");
}

// The order of the calls is the stored layout, so moving one breaks existing data. Align pads
// after the bool so that the connected anchor starts on its boundary.
template<typename Fields>
void Joint::TransferAnchors(Fields& fields, bool withAxis)
{
    fields.Value("m_Anchor", m_Anchor);
    if (withAxis)
        fields.Value("m_Axis", m_Axis);
    fields.Basic("m_AutoConfigureConnectedAnchor", m_AutoConfigureConnectedAnchor);
    fields.Align();
    fields.Value("m_ConnectedAnchor", m_ConnectedAnchor, 0x800000u);
}

template<typename Fields>
void Joint::TransferCommonTail(Fields& fields)
{
    fields.Basic("m_BreakForce", m_BreakForce);
    fields.Basic("m_BreakTorque", m_BreakTorque);
    fields.Basic("m_EnableCollision", m_EnableCollision);
    fields.Basic("m_EnablePreprocessing", m_EnablePreprocessing);
    fields.Align();
    fields.Basic("m_MassScale", m_MassScale, 0x800000u);
    fields.Basic("m_ConnectedMassScale", m_ConnectedMassScale, 0x800000u);
}

Transform* Joint::GetOwnTransform() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

bool Joint::IsActiveJoint() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// The flag limits the warning to one per component, although creation and setup both come through
// here and may be repeated.
Rigidbody* Joint::GetOwnBody()
{
    GameObject* gameObject = GetGameObject();
    Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    if (body == nullptr && !m_SaidNoBody)
    {
        m_SaidNoBody = true;
        WarningStringObject("A joint needs a Rigidbody on its game object; the joint is left out of the simulation.", GetInstanceID());
    }
    return body;
}

Rigidbody* Joint::ResolveConnectedBody() const
{
    return m_ConnectedBody;
}

Rigidbody* Joint::GetConnectedBody() const
{
    return ResolveConnectedBody();
}

// With renderer bounds the anchor goes to the top centre of the object: a centre y of 0.5 and an
// extent y of 0.5 give (0, 1, 0). Without them it stays at the origin. The mass scales are 0 after
// construction and get their neutral value 1 here.
void Joint::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Anchor = Vector3f(0, 0, 0);
    if (GameObject* gameObject = GetGameObject())
    {
        AABB bounds;
        if (QueryGameObjectRendererLocalBounds(*gameObject, bounds))
            m_Anchor = Vector3f(0, bounds.m_Center.y + bounds.m_Extent.y, 0);
    }
    m_ConnectedAnchor = Vector3f(0, 0, 0);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
    m_MassScale = 1.0f;
    m_ConnectedMassScale = 1.0f;
}

// Loaded or edited data can bypass SetConnectedBody, so its rule against connecting a body to
// itself is enforced here too, by clearing the reference; the joint then holds to the world.
void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = GetGameObject();
    Rigidbody* connected = ResolveConnectedBody();
    if (gameObject != nullptr && connected != nullptr && connected == gameObject->QueryComponent<Rigidbody>())
        m_ConnectedBody = PPtr<Rigidbody>();
    m_MassScale = ClampMassScale(m_MassScale);
    m_ConnectedMassScale = ClampMassScale(m_ConnectedMassScale);
}

// Can meet a kit joint that already exists, so CreateKitJoint has to cope with one; an inactive
// object must not keep its joint in the simulation.
void Joint::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (IsActiveJoint())
        CreateKitJoint();
    else
        ReleaseKitJoint();
}

void Joint::OnDeactivate(int deactivateOperation)
{
    ReleaseKitJoint();
    Super::OnDeactivate(deactivateOperation);
}

void Joint::CleanupBeforeDestroy()
{
    ReleaseKitJoint();
    Super::CleanupBeforeDestroy();
}

// A non-null pointer isn't enough: after a break the kit joint still exists with its broken flag
// set, and the setters must then leave it alone.
bool Joint::IsKitJointIntact() const
{
    return m_KitJoint != nullptr && (m_KitJoint->getConstraintFlags() & PhysicsKit::kConstraintBroken) == 0;
}

void Joint::ReleaseKitJoint()
{
    CompletePhysicsJobs();
    if (m_KitJoint == nullptr)
        return;
    m_KitJoint->release();
    m_KitJoint = nullptr;
    // The next kit joint starts with identity frames, so the flag makes FinishKitJointSetup
    // compute them even if the actors turn out unchanged.
    m_FramesDirty = true;
    // A sleeping body isn't simulated, so without the wake-up a body that had come to rest on the
    // joint would stay hanging after its support is gone.
    if (Rigidbody* connected = ResolveConnectedBody())
        connected->WakeUp();
    GameObject* gameObject = GetGameObject();
    if (Rigidbody* own = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr)
        own->WakeUp();
}

// Overwrites m_KitJoint, so the caller must have released any earlier one. The connected actor is
// used only if it already exists; otherwise that side starts as the world and FinishKitJointSetup
// puts the actor in later.
bool Joint::CreateKitJointOfKind(PhysicsKit::JointKind kind)
{
    PhysicsKit::Physics* physics = GetKitPhysics();
    Rigidbody* own = GetOwnBody();
    if (physics == nullptr || own == nullptr)
        return false;
    own->CreateActor(true);
    Rigidbody* connected = ResolveConnectedBody();
    PhysicsKit::Actor* ownActor = own->GetActor();
    PhysicsKit::Actor* connectedActor = connected != nullptr ? connected->GetActor() : nullptr;
    if (ownActor == nullptr)
        return false;
    // Both ends on one actor would constrain nothing, so the second end becomes the world.
    if (connectedActor == ownActor)
        connectedActor = nullptr;
    PhysicsKit::Actor* actors[2] = {ownActor, connectedActor};
    const int own_ = OwnActorIndex();
    // The own actor lands in slot own_: with 0 the order is own, connected; with 1 it is
    // connected, own.
    m_KitJoint = PhysicsKit::CreateJoint(*physics, kind, actors[own_], PhysicsKit::Pose{}, actors[1 - own_], PhysicsKit::Pose{});
    return m_KitJoint != nullptr;
}

// The kit takes force and torque in a single call, so both setters come through here and each
// resends the other's current value.
void Joint::ApplyBreakForce()
{
    CompletePhysicsJobs();
    if (m_KitJoint != nullptr)
        m_KitJoint->setBreakForce(KitBreakValue(m_BreakForce), KitBreakValue(m_BreakTorque));
}

void Joint::SetBreakForce(float force)
{
    CompletePhysicsJobs();
    m_BreakForce = force;
    if (IsKitJointIntact())
        ApplyBreakForce();
}

void Joint::SetBreakTorque(float torque)
{
    CompletePhysicsJobs();
    m_BreakTorque = torque;
    if (IsKitJointIntact())
        ApplyBreakForce();
}

void Joint::SetEnableCollision(bool enable)
{
    CompletePhysicsJobs();
    m_EnableCollision = enable;
    if (IsKitJointIntact())
        m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintCollisionEnabled, enable);
}

void Joint::SetEnablePreprocessing(bool enable)
{
    CompletePhysicsJobs();
    m_EnablePreprocessing = enable;
    if (!IsKitJointIntact())
        return;
    // The kit's flag disables preprocessing, hence the negation of the field.
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintDisablePreprocessing, !enable);
    m_KitJoint->setMinResponseThreshold(enable ? 0.0f : 1e-8f);
}

// The kit scales the inverse mass and inertia, so a larger value makes the body act lighter in
// this joint: 2 halves its effective mass, and 0 makes it immovable for the joint.
void Joint::SetMassScale(float scale)
{
    CompletePhysicsJobs();
    m_MassScale = scale;
    if (!IsKitJointIntact())
        return;
    m_KitJoint->setInvMassScale0(scale);
    m_KitJoint->setInvInertiaScale0(scale);
}

void Joint::SetConnectedMassScale(float scale)
{
    CompletePhysicsJobs();
    m_ConnectedMassScale = scale;
    if (!IsKitJointIntact())
        return;
    m_KitJoint->setInvMassScale1(scale);
    m_KitJoint->setInvInertiaScale1(scale);
}

void Joint::SetAxis(const Vector3f& axis)
{
    CompletePhysicsJobs();
    m_Axis = axis;
    RefreshLocalFrames(kFrameRotations);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    CompletePhysicsJobs();
    m_Anchor = anchor;
    RefreshLocalFrames(kFramePositions);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    CompletePhysicsJobs();
    m_ConnectedAnchor = anchor;
    RefreshLocalFrames(kFramePositions);
}

// Turning this on for a live joint overwrites m_ConnectedAnchor with the computed point; turning
// it off keeps the last computed value as the manual one.
void Joint::SetAutoConfigureConnectedAnchor(bool automatic)
{
    CompletePhysicsJobs();
    m_AutoConfigureConnectedAnchor = automatic;
    RefreshLocalFrames(kFrameBoth);
}

void Joint::RefreshLocalFrames(int flags)
{
    if (IsActiveJoint() && IsKitJointIntact())
        UpdateLocalFrames(flags);
}

// A body from another physics scene is refused with the old connection and kit joint untouched. A
// connection to the own body is refused too, but control still reaches CreateKitJoint, as it does
// when the body is unchanged, so that call must be repeatable.
void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    CompletePhysicsJobs();
    if (body != m_ConnectedBody)
    {
        Rigidbody* target = body;
        GameObject* gameObject = GetGameObject();
        if (target != nullptr && gameObject != nullptr && target->GetGameObject() != nullptr &&
            GetPhysicsSceneOf(*gameObject) != GetPhysicsSceneOf(*target->GetGameObject()))
        {
            char message[256];
            std::snprintf(message, sizeof message,
                          "Cannot set the connected rigidbody for the '%s' type because it connects to a rigidbody in a different physics scene.\n",
                          GetTypeInfo()->className);
            WarningStringObject(message, GetInstanceID());
            return;
        }
        if (target != nullptr && gameObject != nullptr && target == gameObject->QueryComponent<Rigidbody>())
            ErrorString("A joint can't connect the body to itself.");
        else
            m_ConnectedBody = body;
    }
    if (IsActiveJoint())
        CreateKitJoint();
}

// Gives the joint's frame in world space, from which both local frames are derived. The normal
// starts as the cross product of axis and anchor and is then made orthogonal to the axis. An axis
// of (0.001, 0, 0) has squared length 1e-6, below the minimum, and is replaced by (1, 0, 0).
void Joint::GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    CompletePhysicsJobs();
    Transform* transform = GetOwnTransform();
    Vector3f localAxis = m_Axis;
    if (SqrMagnitude(localAxis) < kMinimumAxisSquared)
        localAxis = Vector3f(1, 0, 0);
    Vector3f localNormal = Cross(localAxis, m_Anchor);
    OrthoNormalize(&localAxis, &localNormal);
    anchor = transform != nullptr ? transform->TransformPoint(m_Anchor) : m_Anchor;
    axis = transform != nullptr ? transform->TransformDirection(localAxis) : localAxis;
    normal = transform != nullptr ? transform->TransformDirection(localNormal) : localNormal;
}

// In automatic mode this also writes m_ConnectedAnchor, in the connected body's space or in world
// space when there is none. With an unrotated, unscaled own object at (0, 5, 0) and anchor (0, 1,
// 0), the world point is (0, 6, 0); a connected body at (0, 10, 0), also unrotated and unscaled,
// stores (0, -4, 0).
Vector3f Joint::GetConnectedAnchorWorld(bool automatic)
{
    CompletePhysicsJobs();
    Rigidbody* connectedBody = ResolveConnectedBody();
    Transform* connected = connectedBody != nullptr ? connectedBody->GetTransform() : nullptr;
    if (automatic)
    {
        Transform* own = GetOwnTransform();
        const Vector3f world = own != nullptr ? own->TransformPoint(m_Anchor) : m_Anchor;
        m_ConnectedAnchor = connected != nullptr ? connected->InverseTransformPoint(world) : world;
    }
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

// Both frames take their rotation from the same world axis and normal, so with kFrameRotations the
// current relative orientation of the bodies becomes the joint's rest orientation. Calling it at
// another moment therefore changes what the joint holds.
void Joint::UpdateLocalFrames(int flags)
{
    CompletePhysicsJobs();
    if (m_KitJoint == nullptr)
        return;
    Vector3f anchor, axis, normal;
    GetWorldFrame(anchor, axis, normal);
    const Vector3f connectedAnchor = GetConnectedAnchorWorld(m_AutoConfigureConnectedAnchor);
    Transform* own = GetOwnTransform();
    Rigidbody* connectedBody = ResolveConnectedBody();
    Transform* connected = connectedBody != nullptr ? connectedBody->GetTransform() : nullptr;
    const uint32_t ownSlot = uint32_t(OwnActorIndex());

    // The pose is read first so that the part not named in flags goes back unchanged.
    PhysicsKit::Pose ownFrame = m_KitJoint->getLocalPose(ownSlot);
    if (own != nullptr)
    {
        // The kit's actors carry no scale: positions go through the rotation only.
        if (flags & kFramePositions)
            ownFrame.p = ToKit(own->InverseTransformDirection(anchor - own->GetPosition()));
        if (flags & kFrameRotations)
            ownFrame.q = ToKit(FrameRotation(own->InverseTransformDirection(axis), own->InverseTransformDirection(normal)));
    }
    m_KitJoint->setLocalPose(ownSlot, ownFrame);

    PhysicsKit::Pose connectedFrame = m_KitJoint->getLocalPose(1 - ownSlot);
    if (connected != nullptr)
    {
        if (flags & kFramePositions)
            connectedFrame.p = ToKit(connected->InverseTransformDirection(connectedAnchor - connected->GetPosition()));
        if (flags & kFrameRotations)
            connectedFrame.q = ToKit(FrameRotation(connected->InverseTransformDirection(axis), connected->InverseTransformDirection(normal)));
    }
    else
    {
        // A null actor stands for the world, so its local frame is simply the world frame.
        if (flags & kFramePositions)
            connectedFrame.p = ToKit(connectedAnchor);
        if (flags & kFrameRotations)
            connectedFrame.q = ToKit(FrameRotation(axis, normal));
    }
    m_KitJoint->setLocalPose(1 - ownSlot, connectedFrame);
}

// Brings a new or reused kit joint up to date with the fields. The index must match
// OwnActorIndex(), since UpdateLocalFrames uses that to pick the slot while the actors are placed
// by this argument.
void Joint::FinishKitJointSetup(int ownActorIndex)
{
    CompletePhysicsJobs();
    if (!IsKitJointIntact())
        return;
    ApplyBreakForce();
    // HandleBrokenJoints casts this back to a Joint and skips kit joints where it is null.
    m_KitJoint->userData = this;
    SetEnablePreprocessing(m_EnablePreprocessing);
    SetMassScale(m_MassScale);
    SetConnectedMassScale(m_ConnectedMassScale);
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintCollisionEnabled, m_EnableCollision);
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintVisualization, true);
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintDriveLimitsAreForces, true);

    PhysicsKit::Actor* slots[2] = {nullptr, nullptr};
    m_KitJoint->getActors(slots[0], slots[1]);
    PhysicsKit::Actor* wanted[2] = {slots[0], slots[1]};
    bool changed = false;
    if (Rigidbody* own = GetOwnBody())
    {
        own->CreateActor(true);
        // The frames are computed from the Transforms, so the actor has to stand at its
        // Transform's pose or the joint would start with an error to correct.
        own->SetActorPoseFromTransform();
        wanted[ownActorIndex] = own->GetActor();
    }
    Rigidbody* connected = ResolveConnectedBody();
    GameObject* connectedObject = connected != nullptr ? connected->GetGameObject() : nullptr;
    // While the connected object is inactive, its end is tied to the world.
    if (connected != nullptr && connectedObject != nullptr && connectedObject->IsActiveInHierarchy())
    {
        connected->CreateActor(true);
        connected->SetActorPoseFromTransform();
        wanted[1 - ownActorIndex] = connected->GetActor();
    }
    else
        wanted[1 - ownActorIndex] = nullptr;
    changed = wanted[0] != slots[0] || wanted[1] != slots[1];
    // With the same actors and clean frames nothing is recomputed, so repeating the setup keeps
    // the original rest pose and doesn't adopt the one the bodies have drifted to.
    if (changed)
    {
        m_KitJoint->setActors(wanted[0], wanted[1]);
        UpdateLocalFrames(kFrameBoth);
    }
    if (m_FramesDirty)
    {
        UpdateLocalFrames(kFrameBoth);
        m_FramesDirty = false;
    }
}

// Both results are zero when there is no kit joint, so callers needn't test for one.
void Joint::GetConstraintForce(Vector3f& linear, Vector3f& angular) const
{
    linear = angular = Vector3f(0, 0, 0);
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::Vec3 force, torque;
    m_KitJoint->getConstraintForce(force, torque);
    linear = FromKit(force);
    angular = FromKit(torque);
}

void Joint::WakeJointBodies()
{
    CompletePhysicsJobs();
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::Actor* actors[2] = {nullptr, nullptr};
    m_KitJoint->getActors(actors[0], actors[1]);
    // The isDynamic test is what makes the downcast valid, because a slot may hold a static actor
    // or none.
    for (PhysicsKit::Actor* actor : actors)
        if (actor != nullptr && actor->isDynamic() && actor->getScene() != nullptr)
            static_cast<PhysicsKit::RigidDynamic*>(actor)->wakeUp();
}

// Works in three passes: collect instance IDs, read the forces, then notify and destroy. Message
// handlers run arbitrary code that can release other joints in the list, after which their forces
// would be gone.
void HandleBrokenJoints(PhysicsScene& scene)
{
    if (scene.kitScene == nullptr)
        return;
    std::vector<PhysicsKit::Joint*> broken;
    PhysicsKit::TakeBrokenJoints(*scene.kitScene, broken);
    if (broken.empty())
        return;
    // The kit joints go with their components: keep the instance IDs, not the pointers.
    std::vector<int32_t> instanceIDs;
    for (PhysicsKit::Joint* kitJoint : broken)
        if (kitJoint->userData != nullptr)
            instanceIDs.push_back(static_cast<Joint*>(kitJoint->userData)->GetInstanceID());
    // Every force is read before any handler runs.
    std::vector<float> forces(instanceIDs.size(), 0.0f);
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        Joint* joint = PPtr<Joint>(instanceIDs[i]);
        GameObject* gameObject = joint != nullptr ? joint->GetGameObject() : nullptr;
        // The force stays 0 here. If the object is still inactive in the next pass, no message is
        // sent, but the broken joint is destroyed all the same.
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        Vector3f linear, angular;
        joint->GetConstraintForce(linear, angular);
        forces[i] = Magnitude(linear);
    }
    constexpr uint32_t kForbidImmediateDestroy = 1;
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        // A handler may have destroyed the joint or its game object before its turn.
        Joint* joint = PPtr<Joint>(instanceIDs[i]);
        if (joint == nullptr)
            continue;
        GameObject* gameObject = joint->GetGameObject();
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        {
            const uint32_t previous = SetExecutionRestrictions(GetExecutionRestrictions() | kForbidImmediateDestroy);
            gameObject->SendMessageToComponents(g_JointBreakMessage, &forces[i]);
            // Restores the saved value and doesn't just clear the bit, so a restriction already in
            // force outside this call survives. It has to come before the immediate destruction
            // below.
            SetExecutionRestrictions(previous);
        }
        // Looked up again because the handler may have removed this very joint.
        joint = PPtr<Joint>(instanceIDs[i]);
        if (joint != nullptr && joint->GetGameObject() != nullptr)
            DestroyObjectImmediate(joint, true);
    }
}

// The fixed joint.

template<typename Fields>
void FixedJoint::TransferFields(Fields& fields)
{
    // With no anchors stored, a loaded fixed joint starts from a zero anchor and automatic
    // connection, and takes its rest pose from where the bodies are when the kit joint is set up.
    TransferConnectedBody(fields);
    TransferCommonTail(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(FixedJoint)

void FixedJoint::ResetToDefaults()
{
    Super::ResetToDefaults();
    // Undoes the base class's choice of the top of the renderer bounds.
    m_Anchor = Vector3f(0, 0, 0);
}

// A broken kit joint can't be reused and is released first, which also marks the frames dirty. An
// intact one is kept and only passes through the setup again, so repeated calls don't pile up kit
// joints.
void FixedJoint::CreateKitJoint()
{
    CompletePhysicsJobs();
    if (m_KitJoint != nullptr && !IsKitJointIntact())
        ReleaseKitJoint();
    if (m_KitJoint == nullptr && !CreateKitJointOfKind(PhysicsKit::kJointFixed))
        return;
    FinishKitJointSetup(0);
}
