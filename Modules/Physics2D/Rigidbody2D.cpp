/*
 * Turns the component's stored fields into one Box2D body and keeps the two in step until the
 * component is deactivated or destroyed. Loading creates the body from the Transform's pose,
 * pushes the fields onto it, moves waiting colliders over and links it to the nearest Rigidbody2D
 * above; DestroyBody takes this apart again while the body is still alive. Property setters such
 * as SetBodyType and SetGravityScale write the field even with no body, so that CreateBody can
 * pick the value up later. Mass changes go through RecomputeMassData, which also rebuilds a
 * dynamic body's constraint joints, since they are anchored at its centre of mass. A locked world
 * stops the creation of the body, its change of type and the rebuild of its joints.
 */
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_wheel_joint.h>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Rigidbody2D::s_Type;

namespace
{
// Bounds drags, mass and gravity scale, and also positions and degrees given by script, before
// they reach the solver: SetPosition with x = 5000000 places the body at x = 1000000.
constexpr float kLimit = 1000000.0f;

// An unknown value gives a dynamic body, the same fallback CheckConsistency uses for the field.
b2BodyType ToBox2DType(int32_t type)
{
    switch (type)
    {
    case kRigidbodyKinematic:
        return b2_kinematicBody;
    case kRigidbodyStatic:
        return b2_staticBody;
    default:
        return b2_dynamicBody;
    }
}

// Null when the component has no GameObject or that has no Transform. Callers test for it;
// AttachCollidersBelow lets the null into its list and drops it there.
Transform* TransformOf(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

bool IsActive(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// A body made kinematic or turned so tells its scene's side channel, which searches for new
// pairs only in a world that has had one.
void NoteIfKinematic(PhysicsScene2DData* scene, const b2Body* body)
{
    if (body != nullptr && body->GetType() == b2_kinematicBody && scene != nullptr && scene->kinematicContacts != nullptr)
        scene->kinematicContacts->NoteKinematicBody();
}

// Holds the two retired flags while TransferOldForms folds them into m_Constraints and m_BodyType;
// nothing keeps it after the transfer.
struct OldRigidbodyForms
{
    bool fixedAngle = false;
    bool isKinematic = false;
};
} // namespace

// The walk begins at the given transform itself, so a caller that wants a strict ancestor passes
// the parent. An excluded body is stepped over and does not end the search: in a chain A > B > C,
// searching from B with B excluded yields A. With requireActiveWithBody, inactive objects and
// components without a body are stepped over in the same way.
Rigidbody2D* FindRigidbodyInParents(Transform* transform, const Rigidbody2D* excluded, bool requireActiveWithBody)
{
    for (Transform* current = transform; current != nullptr; current = current->GetParent())
    {
        GameObject* gameObject = current->GetGameObject();
        Rigidbody2D* rigidbody = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody2D>() : nullptr;
        if (rigidbody == nullptr || rigidbody == excluded)
            continue;
        if (requireActiveWithBody && (!gameObject->IsActiveInHierarchy() || rigidbody->GetBody() == nullptr))
            continue;
        return rigidbody;
    }
    return nullptr;
}

Rigidbody2D::Rigidbody2D(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode), m_DepthNode(this)
{
}

Rigidbody2D::~Rigidbody2D()
{
    // The node lives inside this object, so it must be off the scene's list before the memory
    // goes. DestroyBody takes it off as well, but only when there was a body in a scene.
    m_DepthNode.RemoveFromList();
}

// Each local starts from the present field, so a read that leaves it untouched keeps the
// fixed-rotation bit or the kinematic type. Version 1 data passes through both branches, version 3
// data only through the second.
template<typename Fields>
void Rigidbody2D::TransferOldForms(Fields& fields)
{
    CheckedReadTransfer& transfer = fields.GetTransfer();
    OldRigidbodyForms old;
    if (transfer.IsStoredVersionAtMost(1))
    {
        old.fixedAngle = (m_Constraints & kFreezeRotation) != 0;
        fields.Basic("m_FixedAngle", old.fixedAngle);
        // Only the rotation bit changes: constraints of 2 (position X) with a fixed angle become 2
        // | 8 = 10, and without one stay 2.
        m_Constraints = old.fixedAngle ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation);
    }
    if (transfer.IsStoredVersionAtMost(3))
    {
        old.isKinematic = m_BodyType == kRigidbodyKinematic;
        fields.Basic("m_IsKinematic", old.isKinematic);
        // The old flag knows two states, so data of this age yields a kinematic or a dynamic body
        // and never a static one.
        m_BodyType = old.isKinematic ? kRigidbodyKinematic : kRigidbodyDynamic;
    }
}

// The order of the calls is the stored layout, with the alignment after the three bools so that
// the floats start aligned. Moving or adding a field changes the layout and calls for a higher
// kVersion. The old forms come last because they overwrite m_BodyType and m_Constraints, and they
// are compiled for checked reads alone, as they need a CheckedReadTransfer.
template<typename Fields>
void Rigidbody2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_BodyType", m_BodyType, 0x800000);
    fields.Basic("m_Simulated", m_Simulated);
    fields.Basic("m_UseFullKinematicContacts", m_UseFullKinematicContacts);
    fields.Basic("m_UseAutoMass", m_UseAutoMass);
    fields.Align();
    fields.Basic("m_Mass", m_Mass);
    fields.Basic("m_LinearDrag", m_LinearDrag);
    fields.Basic("m_AngularDrag", m_AngularDrag);
    fields.Basic("m_GravityScale", m_GravityScale);
    fields.Reference("m_Material", m_Material, "PhysicsMaterial2D");
    fields.Basic("m_Interpolate", m_Interpolate);
    fields.Basic("m_SleepingMode", m_SleepingMode);
    fields.Basic("m_CollisionDetection", m_CollisionDetection);
    fields.Basic("m_Constraints", m_Constraints, 0xC00000);
    if constexpr (Fields::kChecked)
        TransferOldForms(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(Rigidbody2D)

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The lower bound is above zero because mass is a divisor, as in the impulse branch of
    // AddForce. The drags may be zero but not negative, while the gravity scale may be negative
    // and then pulls the other way.
    m_Mass = ClampNotNaN(m_Mass, 0.0001f, kLimit);
    m_LinearDrag = ClampNotNaN(m_LinearDrag, 0, kLimit);
    m_AngularDrag = ClampNotNaN(m_AngularDrag, 0, kLimit);
    m_GravityScale = ClampNotNaN(m_GravityScale, -kLimit, kLimit);
    // An unknown mode goes to its default, not to the nearest valid value: an m_Interpolate of 7
    // becomes kInterpolateNone, not kExtrapolate.
    if (m_Interpolate < 0 || m_Interpolate >= 3)
        m_Interpolate = kInterpolateNone;
    if (m_SleepingMode < 0 || m_SleepingMode >= 3)
        m_SleepingMode = kSleepStartAwake;
    if (m_CollisionDetection < 0 || m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
    // No body type has the value 3: it is corrected with the other unknown values.
    if (m_BodyType < 0 || m_BodyType >= 3)
        m_BodyType = kRigidbodyDynamic;
}

// Repeats the initial values of the members in the class, so a default changed in one place must
// be changed in the other. It writes fields only; a living body takes them when ApplyProperties
// next runs.
void Rigidbody2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_BodyType = kRigidbodyDynamic;
    m_Simulated = true;
    m_UseFullKinematicContacts = false;
    m_UseAutoMass = false;
    m_Mass = 1.0f;
    m_LinearDrag = 0;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Interpolate = kInterpolateNone;
    m_SleepingMode = kSleepStartAwake;
    m_CollisionDetection = 0;
    m_Constraints = 0;
}

void Rigidbody2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // CollidersAllOnBody and the kept fixture of RefreshColliders are cached against this count. A
    // load can change the GameObject or its active state without touching a collider, so the count
    // is moved here to drop those answers.
    Collider2D::MarkAttachmentsChanged();
    // A body that lives on while its component moves to another game object is registered
    // with the new node, as its creation registers a new body.
    if (m_Body != nullptr)
    {
        if (PhysicsManager2D* manager = PhysicsManager2D::Get())
            manager->RegisterRigidbody(*this);
    }
    // CreateBody can give up, for instance in a locked world, which is why the steps below test
    // m_Body again.
    if (IsActive(*this) && m_Body == nullptr)
        CreateBody();
    // Runs when bits 1, 2 and 4 are all clear, also for a body made just above. A loadMode of 8
    // applies the properties (8 & 7 = 0); a loadMode of 4 skips this and attaches the colliders
    // instead.
    if ((loadMode & (1 | 2 | 4)) == 0 && m_Body != nullptr)
        ApplyProperties(loadMode);
    // A new component takes the colliders below it; an activation's body takes those that
    // woke before it and made their shapes elsewhere.
    if (IsActive(*this) && ((loadMode & 4) != 0 || (m_CollidersAwaitBody && m_Body != nullptr)))
        AttachCollidersBelow();
    // These steps follow the attachment so that colliders just moved here are included.
    // SetMaterial is given the field's own value: the point is its second half, which has each
    // collider on the body update its material.
    if (loadMode == 0 || (loadMode & (4 | 16)) != 0)
    {
        SetMaterial(m_Material);
        RefreshColliders();
        UpdateParentRigidbody(nullptr);
    }
}

// Walks the hierarchy with an explicit stack; an inactive GameObject ends its whole branch.
// Colliders are gathered first and attached afterwards, so no component list is being walked while
// shapes are remade.
void Rigidbody2D::AttachCollidersBelow()
{
    m_CollidersAwaitBody = false;
    // The enabled colliders of this GameObject and its active children move onto this body.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(TransformOf(*this));
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Nuvro::Component* component = gameObject->GetComponentAt(i);
            if (component->Is<Collider2D>() && component->GetEnabled())
                colliders.push_back(static_cast<Collider2D*>(component));
        }
        for (Transform* child : transform->GetChildrenInternal())
            pending.push_back(child);
    }
    for (Collider2D* collider : colliders)
        collider->AttachToRigidbody(*this);
    // Bodies below may have looked for their parent before this component was there, so they look
    // again, with nothing excluded.
    UpdateChildParentRigidbodies(nullptr);
}

// Needs a body, which OnLoaded has checked. The type goes first because SetBodyType remakes the
// shapes, from which an automatic mass is worked out; it is forced because the field already
// equals the value passed and would otherwise count as unchanged.
void Rigidbody2D::ApplyProperties(int loadMode)
{
    m_Body->SetEnabled(m_Simulated);
    SetBodyType(m_BodyType, true);
    // SetMass refuses with a warning under auto mass, so that case goes straight to the
    // computation.
    if (m_UseAutoMass)
        RecomputeMassData();
    else
        SetMass(m_Mass);
    m_LinearDrag = ClampNotNaN(m_LinearDrag, 0, kLimit);
    m_Body->SetLinearDamping(m_LinearDrag);
    m_AngularDrag = ClampNotNaN(m_AngularDrag, 0, kLimit);
    // A MoveRotation in progress holds the damping at 0. RestoreMoveRotation puts m_AngularDrag on
    // the body when it ends, so the new value is not lost.
    if (!m_Interpolation.moveRotationActive)
        m_Body->SetAngularDamping(m_AngularDrag);
    SetGravityScale(m_GravityScale);
    ResetInterpolationPoses();
    m_Body->SetBullet(m_CollisionDetection == 1);
    SetSleepMode(m_SleepingMode);
    // With bit 8 the start mode is enforced: kSleepStartAsleep puts even a moving body to sleep,
    // where SetSleepMode above spares one. Without the bit, a body that may sleep is neither woken
    // nor put to sleep by this step.
    if (m_SleepingMode != kSleepNever && (loadMode & 8) != 0)
    {
        if (m_SleepingMode == kSleepStartAsleep)
            m_Body->SetAwake(false);
        else
            WakeBody2D(*m_Body);
    }
    else if (m_SleepingMode == kSleepNever)
        WakeBody2D(*m_Body);
}

void Rigidbody2D::CleanupBeforeDestroy()
{
    // Does nothing if OnDeactivate already removed the body, since DestroyBody returns on a null
    // m_Body.
    DestroyBody(kWillDestroyGameObjectDeactivate);
    Super::CleanupBeforeDestroy();
}

void Rigidbody2D::OnDeactivate(int deactivateOperation)
{
    DestroyBody(deactivateOperation);
    Super::OnDeactivate(deactivateOperation);
}

// Every early return leaves m_Body null, and the callers carry on without a body. m_Scene may be
// set even so, when the world turned out to be locked, so m_Body is the field that tells whether a
// body exists.
void Rigidbody2D::CreateBody()
{
    if (m_Body != nullptr)
        return;
    PhysicsManager2D* manager = PhysicsManager2D::Get();
    Transform* transform = TransformOf(*this);
    if (manager == nullptr || transform == nullptr)
        return;
    m_Scene = manager->GetPhysicsSceneOf(*GetGameObject());
    if (m_Scene == nullptr || m_Scene->GetWorld() == nullptr || m_Scene->GetWorld()->IsLocked())
        return;

    Pose2D pose;
    transform->GetPositionAndRotation(pose.position, pose.rotation);
    b2BodyDef definition;
    definition.type = ToBox2DType(m_BodyType);
    definition.position.Set(pose.position.x, pose.position.y);
    definition.angle = BodyAngleOfRotation(pose.rotation);
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    // A static body ignores m_SleepingMode and starts asleep, as the solver never moves it.
    if (m_BodyType == kRigidbodyStatic)
    {
        definition.allowSleep = true;
        definition.awake = false;
    }
    else
    {
        definition.allowSleep = m_SleepingMode != kSleepNever;
        definition.awake = m_SleepingMode != kSleepStartAsleep;
    }
    // Set in the definition, so UpdateConstraints later finds the rotation state already right and
    // need not redo the mass. Frozen positions cannot be given here; for a dynamic body
    // RecomputeMassData below makes their joints.
    definition.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    definition.bullet = m_CollisionDetection == 1;
    definition.enabled = m_Simulated;
    definition.gravityScale = m_GravityScale;
    // Lets code that holds only the solver's body get back to this component.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Keeps the full 3D pose, including the z position and any tilt that the body's 2D position
    // and angle cannot hold. It must be set before ResetInterpolationPoses, which copies it into
    // the other two poses.
    m_Interpolation.current = pose;

    m_Body = m_Scene->GetWorld()->CreateBody(&definition);
    Collider2D::MarkAttachmentsChanged();
    NoteIfKinematic(m_Scene, m_Body);
    RecomputeMassData();
    ResetInterpolationPoses();
    PhysicsManager2D::InsertIntoDepthList(*m_Scene, *this);
    manager->RegisterRigidbody(*this);
    UpdateParentRigidbody(nullptr);
}

// The order matters: bodies below find another parent, the colliders leave, the constraint joints
// go, then the other joints, and the solver's body last. Later calls find m_Body null and return.
void Rigidbody2D::DestroyBody(int deactivateOperation)
{
    if (m_Body == nullptr)
        return;
    Collider2D::MarkAttachmentsChanged();
    // With this component excluded, the bodies below look past it to the next one up. The
    // relinking is spared when the whole GameObject is going.
    if (deactivateOperation != kWillDestroyGameObjectDeactivate)
        UpdateChildParentRigidbodies(this);
    if (m_Body->GetFixtureList() != nullptr)
    {
        // The list is drawn up first because the calls in the loop change the body's fixture list.
        // If the GameObject is still active, only the component is leaving, so its colliders get
        // new shapes; otherwise their shapes are destroyed.
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        GetAttachedColliders(colliders);
        const bool stillActive = IsActive(*this);
        for (Collider2D* collider : colliders)
        {
            if (stillActive)
                collider->RecreateShapes(this);
            else
                collider->DestroyShapes(kDestroyShapesDeactivate, deactivateOperation != kWillDestroyGameObjectDeactivate);
        }
    }
    // Must come before the body goes: Box2D frees the joints attached to a body along with it,
    // which would leave m_ConstraintJoints pointing at freed memory.
    UpdateConstraints(true);
    // The joints on the body leave first; the world would otherwise take their solver joints.
    DestroyJointsOnBody(*m_Body, deactivateOperation == kWillDestroySingleComponentDeactivate || deactivateOperation == kWillDestroyGameObjectDeactivate);
    if (m_Scene != nullptr && m_Scene->GetWorld() != nullptr)
    {
        m_Scene->GetWorld()->DestroyBody(m_Body);
        PhysicsManager2D::RemoveFromDepthList(*m_Scene, *this);
    }
    m_Body = nullptr;
    // By now m_Body is null while m_Scene is still set, and both can be read through the getters
    // during this call. Keep m_Scene until after it.
    if (PhysicsManager2D* manager = PhysicsManager2D::Get(); manager != nullptr && GetGameObject() != nullptr)
        manager->UnregisterRigidbody(*this);
    m_Scene = nullptr;
}

void Rigidbody2D::RecomputeMassData()
{
    if (m_Body == nullptr)
        return;
    const float mass = ApplyBodyMass(*m_Body, BodyMassRule{m_Mass, m_UseAutoMass, &Collider2D::FixtureMassDensity});
    // Under auto mass the field follows the shapes, so that GetMass reports what the body weighs.
    // Otherwise the field stays as set and the body follows it.
    if (m_UseAutoMass && m_Body->GetType() == b2_dynamicBody)
        m_Mass = mass;
    // New mass data can move the centre of mass, where the constraint joints are anchored, so they
    // are rebuilt. Other body types must call UpdateConstraints themselves, as SetBodyType does.
    if (m_Body->GetType() == b2_dynamicBody)
        UpdateConstraints(false);
}

// With three equal poses there is no movement left to interpolate. The current pose is taken as it
// stands, so a caller with a newer one stores it first.
void Rigidbody2D::ResetInterpolationPoses()
{
    m_Interpolation.poseValid = false;
    m_Interpolation.previous = m_Interpolation.current;
    m_Interpolation.output = m_Interpolation.current;
}

// The flag is cleared before the body is looked at, so the override ends even without one. The
// saved velocity, in radians per second, goes back only to a body that can turn; the damping goes
// back in either case.
void Rigidbody2D::RestoreMoveRotation()
{
    if (!m_Interpolation.moveRotationActive)
        return;
    m_Interpolation.moveRotationActive = false;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        m_Body->SetAngularVelocity(m_Interpolation.savedAngularVelocity);
        if (m_Interpolation.savedAngularVelocity * m_Interpolation.savedAngularVelocity > 0)
            m_Body->SetAwake(true);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::UpdateConstraints(bool destroying)
{
    if (m_Body == nullptr)
        return;
    b2World* world = m_Body->GetWorld();
    if (world->IsLocked() || !HasConstraintsToUpdate(m_Body->IsFixedRotation()))
        return;
    const bool fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    // Box2D recomputes the mass from the fixtures when the fixed-rotation flag changes, so the
    // mass rule is applied again. ApplyBodyMass is called directly because RecomputeMassData would
    // call back into this method.
    if (m_Body->IsFixedRotation() != fixedRotation)
    {
        m_Body->SetFixedRotation(fixedRotation);
        ApplyBodyMass(*m_Body, BodyMassRule{m_Mass, m_UseAutoMass, &Collider2D::FixtureMassDensity});
    }
    // A body without frozen positions and without their joints has no joints to rebuild.
    const int32_t frozenPositions = m_Constraints & (kFreezePositionX | kFreezePositionY);
    if (frozenPositions == 0 && m_ConstraintJoints[0] == nullptr && m_ConstraintJoints[1] == nullptr)
        return;
    for (b2Joint*& joint : m_ConstraintJoints)
    {
        if (joint != nullptr)
            world->DestroyJoint(joint);
        joint = nullptr;
    }
    // Tested only after the old joints are gone, so a static body or one being destroyed ends with
    // both slots null.
    if (destroying || m_BodyType == kRigidbodyStatic || m_Scene == nullptr || m_Scene->GetGroundBody() == nullptr)
        return;
    const b2Vec2 anchor = m_Body->GetWorldCenter();
    // A wheel joint lets the body slide along its axis and turn, but holds it across the axis.
    // Each frozen direction therefore uses the other axis: to freeze x, slot 0 gets the axis (0,
    // 1), leaving y and the rotation free.
    const int32_t freeze[2] = {kFreezePositionX, kFreezePositionY};
    const b2Vec2 axis[2] = {b2Vec2(0, 1), b2Vec2(1, 0)};
    for (int i = 0; i < 2; ++i)
    {
        if ((m_Constraints & freeze[i]) == 0)
            continue;
        b2WheelJointDef definition;
        definition.Initialize(m_Scene->GetGroundBody(), m_Body, anchor, axis[i]);
        // Zero stiffness and no motor leave the movement along the axis without any spring or
        // drive, so the joint does nothing but hold the other direction.
        definition.stiffness = 0;
        definition.damping = 0;
        definition.enableMotor = false;
        definition.maxMotorTorque = 0;
        definition.motorSpeed = 0;
        // Without this, Box2D would stop collisions between the body and any fixtures on the
        // ground body.
        definition.collideConnected = true;
        m_ConstraintJoints[i] = world->CreateJoint(&definition);
    }
}

void Rigidbody2D::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    UpdateConstraints(false);
}

// A static body has no parent. For the others the search starts one level up, as it would
// otherwise find this component, and it accepts a Rigidbody2D that is inactive or has no body.
void Rigidbody2D::UpdateParentRigidbody(const Rigidbody2D* excluded)
{
    m_ParentRigidbody = nullptr;
    if (m_BodyType == kRigidbodyStatic)
        return;
    Transform* transform = TransformOf(*this);
    if (transform != nullptr)
        m_ParentRigidbody = FindRigidbodyInParents(transform->GetParent(), excluded, false);
}

void Rigidbody2D::UpdateChildParentRigidbodies(const Rigidbody2D* excluded)
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    dynamic_array<Transform*> pending(kMemTempAlloc);
    for (Transform* child : transform->GetChildrenInternal())
        pending.push_back(child);
    while (!pending.empty())
    {
        Transform* current = pending.back();
        pending.pop_back();
        GameObject* gameObject = current->GetGameObject();
        if (Rigidbody2D* child = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody2D>() : nullptr)
        {
            // The nearest body below: its own subtree names it, not this one.
            child->UpdateParentRigidbody(excluded);
            continue;
        }
        for (Transform* grandChild : current->GetChildrenInternal())
            pending.push_back(grandChild);
    }
}

// A collider with several fixtures turns up once for each, so duplicates are removed: fixtures of
// P, Q, P give P and Q. Removing them needs the sort, which leaves the list in order of address,
// not of creation or hierarchy. Fixtures without a user pointer are skipped.
int Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const
{
    colliders.clear();
    if (m_Body == nullptr)
        return 0;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = reinterpret_cast<Collider2D*>(FixtureUserPointer(*fixture)))
            colliders.push_back(collider);
    std::sort(colliders.begin(), colliders.end());
    colliders.erase(std::unique(colliders.begin(), colliders.end()), colliders.end());
    return int(colliders.size());
}

void Rigidbody2D::SetMaterial(const PPtr<PhysicsMaterial2D>& material)
{
    m_Material = material;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->UpdateMaterial();
}

namespace
{
// The collider that owns every fixture on the body; null when none does, and null with
// several set when the fixtures belong to more than one.
Collider2D* OnlyColliderOnBody(b2Body& body, bool& several)
{
    several = false;
    Collider2D* single = nullptr;
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = reinterpret_cast<Collider2D*>(FixtureUserPointer(*fixture)))
        {
            // Several fixtures of one collider still count as one: P, P gives P, while P, Q ends
            // the walk at once with several set.
            if (single != nullptr && collider != single)
            {
                several = true;
                return nullptr;
            }
            single = collider;
        }
    return single;
}
} // namespace

void Rigidbody2D::RefreshColliders()
{
    if (m_Body == nullptr)
        return;
    const uint32_t colliderGeneration = Collider2D::GetAttachmentGeneration();
    // The kept fixture may be used only while the count stands still. After a change it may be
    // gone, so it is looked up again before anything reads it.
    if (m_RefreshedFixtureGeneration != colliderGeneration)
        FindRefreshedFixture(colliderGeneration);
    // A static body's refresh wakes the bodies touching it too, through its collider.
    if (m_RefreshedFixture != nullptr && m_BodyType != kRigidbodyStatic)
    {
        DebugAssertMsg(m_RefreshedFixture->GetBody() == m_Body, "the kept fixture lies on another body");
        if (!Collider2D::RefreshFixtures(*m_Body, &m_RefreshedFixture, 1))
            WakeBody2D(*m_Body);
        return;
    }
    // Whether the collider's refresh woke this body (its fixtures are on it).
    auto refresh = [this](Collider2D& collider) {
        // The emptiness test also protects the read of the first fixture further down. Returning
        // false means the body still has to be woken by the end of the method.
        if (!collider.GetEnabled() || collider.IsUsedByEffector() || collider.GetFixtures().empty())
            return false;
        const bool woken = collider.RefreshFixtures();
        if (m_BodyType == kRigidbodyStatic)
            collider.WakeTouchingBodies();
        return woken && collider.GetFixtures()[0]->GetBody() == m_Body;
    };
    // Most bodies carry a single collider, refreshed here without gathering and sorting a
    // list of them on every move.
    bool several = false;
    Collider2D* single = OnlyColliderOnBody(*m_Body, several);
    // Waking is idempotent and nothing after the refresh puts the body to sleep, so a body
    // its collider's refresh woke is not woken a second time.
    if (!several)
    {
        // A body without colliders has a null single and goes on to the wake at the end.
        if (single != nullptr && refresh(*single))
            return;
    }
    else
    {
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        GetAttachedColliders(colliders);
        for (Collider2D* collider : colliders)
            refresh(*collider);
    }
    WakeBody2D(*m_Body);
}

// Needs a body, which RefreshColliders has checked. The count is stored even when no fixture
// qualifies, so a fruitless search is not repeated on each move.
void Rigidbody2D::FindRefreshedFixture(uint32_t colliderGeneration)
{
    m_RefreshedFixtureGeneration = colliderGeneration;
    m_RefreshedFixture = nullptr;
    bool several = false;
    Collider2D* single = OnlyColliderOnBody(*m_Body, several);
    if (single != nullptr && single->GetEnabled() && !single->IsUsedByEffector() && single->GetFixtures().size() == 1 &&
        single->GetFixtures()[0]->GetBody() == m_Body)
        m_RefreshedFixture = single->GetFixtures()[0];
}

// Needs a GameObject. Disabled colliders do not count against the answer, an enabled one without
// fixtures makes it false, and the first failure ends the loop. A collider's first fixture stands
// for all of its fixtures. An active GameObject with a body and no colliders gives true.
bool Rigidbody2D::FindCollidersAllOnBody(uint32_t colliderGeneration)
{
    GameObject& gameObject = *GetGameObject();
    bool all = m_Body != nullptr && gameObject.IsActiveInHierarchy();
    const TypeRecord* colliderType = Collider2D::GetTypeStatic();
    for (size_t i = 0; all && i < gameObject.GetComponentCount(); ++i)
    {
        // The type is read from the GameObject's list, so that the other components' memory
        // is not touched.
        if (!TypeRecord::IsDerivedFrom(uint32_t(gameObject.GetComponentTypeIndexAt(i)), colliderType))
            continue;
        const Collider2D* collider = static_cast<const Collider2D*>(gameObject.GetComponentAt(i));
        all = !collider->GetEnabled() || (!collider->GetFixtures().empty() && collider->GetFixtures()[0]->GetBody() == m_Body);
    }
    m_CollidersAllOnBodyGeneration = colliderGeneration;
    m_CollidersAllOnBody = all;
    return all;
}

void Rigidbody2D::WakeUp()
{
    if (m_Body != nullptr)
        WakeBody2D(*m_Body);
}

void Rigidbody2D::SetBodyType(int32_t type, bool forced)
{
    const bool changed = type != m_BodyType;
    m_BodyType = type;
    // In a locked world the field has already changed while the body keeps its old type, until a
    // forced call brings them together. That is why SetVelocity and ForceTarget test both.
    if ((!forced && !changed) || m_Body == nullptr || m_Body->GetWorld()->IsLocked())
        return;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RecreateShapes(nullptr);
    // Changing the type makes Box2D recompute the mass from the fixtures, so RecomputeMassData
    // must follow to bring m_Mass back. NoteIfKinematic reads the type from the body and so must
    // follow as well.
    m_Body->SetType(ToBox2DType(type));
    NoteIfKinematic(m_Scene, m_Body);
    RecomputeMassData();
    ResetInterpolationPoses();
    RestoreMoveRotation();
    // RecomputeMassData has done this for a dynamic body only. For the other types this call is
    // needed, and it is what removes the joints of a body turned static.
    UpdateConstraints(false);
    RefreshColliders();
    UpdateParentRigidbody(nullptr);
}

void Rigidbody2D::SetSleepMode(int32_t mode)
{
    m_SleepingMode = mode;
    if (m_Body == nullptr)
        return;
    if (mode == kSleepNever)
    {
        m_Body->SetSleepingAllowed(false);
        WakeBody2D(*m_Body);
        return;
    }
    m_Body->SetSleepingAllowed(true);
    // Putting a body to sleep clears its velocities in Box2D, so a moving one is left awake. The
    // linear limit applies to the squared speed, which puts it at about 0.000345 units per second.
    if (mode == kSleepStartAsleep && m_Body->GetLinearVelocity().LengthSquared() < 1.1920929e-7f &&
        std::fabs(m_Body->GetAngularVelocity()) < 1.1920929e-7f)
        m_Body->SetAwake(false);
}

Vector2f Rigidbody2D::GetPosition() const
{
    // Brings pending Transform changes to the body first, where automatic sync is on; the body's
    // position could otherwise be older than the Transform's.
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->SyncTransformsIfAuto();
    if (m_Body != nullptr)
        return Vector2f(m_Body->GetPosition().x, m_Body->GetPosition().y);
    Transform* transform = TransformOf(*this);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    return Vector2f(position.x, position.y);
}

void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr)
        return;
    const b2Vec2 clamped(ClampNotNaN(position.x, -kLimit, kLimit), ClampNotNaN(position.y, -kLimit, kLimit));
    // When the move is refused, neither the sleep state nor the poses change.
    if (!SetBodyTransformChecked(*m_Body, clamped, m_Body->GetAngle()))
        return;
    WakeBody2D(*m_Body);
    // A jump must not be smoothed from the old place to the new one, so the pose history is
    // declared invalid.
    m_Interpolation.poseValid = false;
}

float Rigidbody2D::GetRotation() const
{
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->SyncTransformsIfAuto();
    // The body's angle is not wrapped: one that has made two full turns can report 720 degrees.
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kPhysics2DRadiansToDegrees;
    Transform* transform = TransformOf(*this);
    return transform != nullptr ? BodyAngleOfRotation(transform->GetRotation()) * kPhysics2DRadiansToDegrees : 0.0f;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr)
        return;
    const float radians = ClampNotNaN(degrees, -kLimit, kLimit) * kPhysics2DDegreesToRadians;
    if (!SetBodyTransformChecked(*m_Body, m_Body->GetPosition(), radians))
        return;
    WakeBody2D(*m_Body);
    // Ends a MoveRotation still in progress, whose velocity would otherwise carry the body on from
    // the angle just set.
    RestoreMoveRotation();
    m_Interpolation.poseValid = false;
}

void Rigidbody2D::MoveRotation(float degrees)
{
    PhysicsManager2D* manager = PhysicsManager2D::Get();
    if (manager != nullptr)
        manager->SyncTransformsIfAuto();
    if (m_BodyType == kRigidbodyStatic)
    {
        WarningStringObject("Cannot use 'MoveRotation' on a static body.", GetInstanceID());
        return;
    }
    if (m_Body == nullptr || !std::isfinite(degrees))
        return;
    const float target = degrees * kPhysics2DDegreesToRadians;
    float difference = target - m_Body->GetAngle();
    // Wraps the difference into half a turn either way, so the body takes the short way round.
    // From 350 to 10 degrees the plain difference is -340, which becomes +20; with a fixed step of
    // 0.02 s that asks for 1000 degrees per second.
    difference = std::atan2(std::sin(difference), std::cos(difference));
    // Saved by the first call only. A second call before the restore would save the override's own
    // velocity and lose the real one.
    if (!m_Interpolation.moveRotationActive)
        m_Interpolation.savedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        const float step = manager != nullptr ? manager->GetTimeSource().GetFixedDeltaTime() : 0.02f;
        if (step > 0)
            m_Body->SetAngularVelocity(difference / step);
        if (difference != 0)
            m_Body->SetAwake(true);
    }
    // Damping would make the turn fall short: at 0.05 and a step of 0.02 s Box2D scales the
    // velocity by 1 / 1.001, so a turn of 20 degrees would end near 19.98.
    m_Body->SetAngularDamping(0);
    m_Interpolation.moveRotationActive = true;
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->SyncTransformsIfAuto();
    if (m_Body == nullptr || m_BodyType == kRigidbodyStatic)
        return Vector2f(0, 0);
    return Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_BodyType == kRigidbodyStatic)
    {
        WarningStringObject("Cannot use 'velocity' on a static body.", GetInstanceID());
        return;
    }
    if (m_Body == nullptr || m_Body->GetType() == b2_staticBody || !std::isfinite(velocity.x) || !std::isfinite(velocity.y))
        return;
    const b2Vec2 value(velocity.x, velocity.y);
    m_Body->SetLinearVelocity(value);
    // A velocity of zero stops the body but does not wake a sleeping one.
    if (value.LengthSquared() > 0)
        m_Body->SetAwake(true);
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr || m_BodyType == kRigidbodyStatic)
        return 0;
    // During a MoveRotation the body spins at a velocity made up to reach the target, so the saved
    // one is reported instead.
    const float radians = m_Interpolation.moveRotationActive ? m_Interpolation.savedAngularVelocity : m_Body->GetAngularVelocity();
    return radians * kPhysics2DRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_BodyType == kRigidbodyStatic)
    {
        WarningStringObject("Cannot use 'angularVelocity' on a static body.", GetInstanceID());
        return;
    }
    if (m_Body == nullptr || !std::isfinite(degreesPerSecond))
        return;
    const float radians = degreesPerSecond * kPhysics2DDegreesToRadians;
    // The new value waits in the record and reaches the body through RestoreMoveRotation; writing
    // it now would spoil the turn in progress.
    if (m_Interpolation.moveRotationActive)
    {
        m_Interpolation.savedAngularVelocity = radians;
        return;
    }
    if (m_Body->GetType() == b2_staticBody || m_Body->IsFixedRotation())
        return;
    m_Body->SetAngularVelocity(radians);
    if (radians * radians > 0)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetMass(float mass)
{
    if (m_UseAutoMass)
    {
        WarningStringObject("Mass cannot be set on the rigid-body when it is using auto-mass.", GetInstanceID());
        return;
    }
    m_Mass = ClampNotNaN(mass, 0.0001f, kLimit);
    RecomputeMassData();
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampNotNaN(scale, -kLimit, kLimit);
    if (m_Body == nullptr || std::isnan(scale))
        return;
    // The comparison keeps a repeated call with the same scale, as ApplyProperties makes, from
    // waking a sleeping body. A change from 1 to 0.5 wakes it; a change to 0 does not.
    if (std::fabs(m_Body->GetGravityScale() - m_GravityScale) > 0.000001f)
    {
        m_Body->SetGravityScale(m_GravityScale);
        if (m_GravityScale != 0)
            WakeBody2D(*m_Body);
    }
}

namespace
{
// Forces act only on dynamic bodies, woken first; unusable values are dropped.
b2Body* ForceTarget(const Rigidbody2D& rigidbody)
{
    b2Body* body = rigidbody.GetBody();
    if (body == nullptr || rigidbody.m_BodyType != kRigidbodyDynamic || body->GetType() != b2_dynamicBody)
        return nullptr;
    body->SetAwake(true);
    return body;
}
} // namespace

void Rigidbody2D::AddForce(const Vector2f& force, int32_t mode)
{
    b2Body* body = ForceTarget(*this);
    if (body == nullptr || !std::isfinite(force.x) || !std::isfinite(force.y))
        return;
    const b2Vec2 value(force.x, force.y);
    // A force is gathered until the next step and acts over its length, while any other mode
    // changes the velocity at once. For a value of 10 on a mass of 2, the impulse adds 5 units per
    // second now; the force adds 0.1 over a step of 0.02 s.
    if (mode == kForceMode2DForce)
        body->ApplyForceToCenter(value, true);
    else
        body->SetLinearVelocity(body->GetLinearVelocity() + (1.0f / body->GetMass()) * value);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int32_t mode)
{
    b2Body* body = ForceTarget(*this);
    if (body == nullptr || !std::isfinite(force.x) || !std::isfinite(force.y))
        return;
    const float angle = body->GetAngle();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Turns the force from the body's frame into the world's: at an angle of 90 degrees (c = 0, s
    // = 1) a force of (1, 0) becomes (0, 1).
    const b2Vec2 value(force.x * c - force.y * s, force.y * c + force.x * s);
    if (mode == kForceMode2DForce)
        body->ApplyForceToCenter(value, true);
    else
        body->SetLinearVelocity(body->GetLinearVelocity() + (1.0f / body->GetMass()) * value);
}

void Rigidbody2D::AddTorque(float torque, int32_t mode)
{
    b2Body* body = ForceTarget(*this);
    if (body == nullptr || !std::isfinite(torque))
        return;
    if (mode == kForceMode2DForce)
        body->ApplyTorque(torque, true);
    else
    {
        // The library reports the inertia about the body origin.
        const float aboutCentre = body->GetInertia() - body->GetMass() * b2Dot(body->GetLocalCenter(), body->GetLocalCenter());
        // The mass times the squared distance to the centre has been taken off: an inertia of 5, a
        // mass of 2 and a centre at (1, 0) leave 3, so a torque of 6 adds 2 radians per second.
        // With fixed rotation nothing is left, and the test avoids the division.
        if (aboutCentre > 0)
            body->SetAngularVelocity(body->GetAngularVelocity() + torque / aboutCentre);
    }
}

void Rigidbody2D::ApplyRootMotion(RootMotionData& motion)
{
    // Without a usable body the applied flag stays as it was, so the motion still counts as
    // unapplied.
    if (m_Body == nullptr || m_BodyType == kRigidbodyStatic || motion.didApply)
        return;
    if (m_BodyType == kRigidbodyKinematic)
    {
        // The position is a step added to where the body is, but the rotation is the final one and
        // replaces the body's angle.
        const b2Vec2 position = m_Body->GetPosition() + b2Vec2(motion.deltaPosition.x, motion.deltaPosition.y);
        SetBodyTransformChecked(*m_Body, position, BodyAngleOfRotation(motion.targetRotation));
    }
    else
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        if (m_GravityScale > 0 && settings != nullptr)
        {
            // The share of gravity the animation carries is taken off again.
            const float scale = m_GravityScale * m_Mass * -(1.0f - motion.gravityWeight);
            // With a gravityWeight of 0.25, a mass of 2, a gravity scale of 1 and gravity (0,
            // -10), the factor is -1.5 and the force (0, 15). Against a weight of 20 that leaves
            // 5, a quarter. A weight of 1 gives no force.
            AddForce(Vector2f(settings->m_Gravity.x * scale, settings->m_Gravity.y * scale), kForceMode2DForce);
        }
        PhysicsManager2D* manager = PhysicsManager2D::Get();
        const float frameTime = manager != nullptr ? manager->GetTimeSource().GetDeltaTime() : 0.0f;
        // The motion covers one frame, so it is divided by the frame time: 0.1 units in 0.02 s
        // make 5 units per second. A frame time of zero gives a velocity of zero instead of a
        // division by it.
        const float inverseFrameTime = frameTime > 0 ? 1.0f / frameTime : 0.0f;
        b2Vec2 velocity(motion.deltaPosition.x * inverseFrameTime, motion.deltaPosition.y * inverseFrameTime);
        // Along the GameObject's up axis the body keeps the gravity-weighted share of its
        // own velocity.
        Transform* transform = GetGameObject()->QueryComponent<Transform>();
        const Vector3f up3 = transform != nullptr ? RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 1, 0)) : Vector3f(0, 1, 0);
        b2Vec2 up(up3.x, up3.y);
        // An up axis pointing along z has no length in the plane, and the blend is then skipped.
        if (up.Normalize() > 1.1920929e-7f)
        {
            const float current = b2Dot(m_Body->GetLinearVelocity(), up);
            const float root = b2Dot(velocity, up);
            // Replaces the root velocity's share along up by the blend and leaves the part across
            // it alone. With a weight of 0.25, a current speed of -4 and a root speed of 2, the
            // term is -1 + 1.5 - 2 = -1.5, which brings the share to 0.5.
            velocity += (motion.gravityWeight * current + (1.0f - motion.gravityWeight) * root - root) * up;
        }
        if (std::isfinite(velocity.x) && std::isfinite(velocity.y))
        {
            m_Body->SetLinearVelocity(velocity);
            if (velocity.x != 0 || velocity.y != 0)
                m_Body->SetAwake(true);
        }
        // Turns the body through its angular velocity over a fixed step instead of placing it, and
        // saves the velocity it had for RestoreMoveRotation.
        MoveRotation(BodyAngleOfRotation(motion.targetRotation) * kPhysics2DRadiansToDegrees);
    }
    WakeUp();
    motion.didApply = true;
}
