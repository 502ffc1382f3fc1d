/*
 * Keeps each Joint2D component matched with at most one Box2D joint and breaks joints that carry
 * too much load. ReCreate is the central path: it destroys the old solver joint and, if the
 * component is active and enabled, runs Create. CreateSolverJoint checks the two bodies, makes the
 * solver joint from a definition and stores the component's address in it. The free functions at
 * the end use that address to get from a body or a world back to the components. Joints with a
 * finite break threshold also sit in the scene's breakable list, which BreakJoints2D walks.
 */
#include "Modules/Physics2D/Public/Joint2D.h"

#include <cmath>
#include <limits>

#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Joint2D::s_Type;
TypeRecord AnchoredJoint2D::s_Type;

namespace
{
constexpr float kJointInfinity = std::numeric_limits<float>::infinity();
// Immediate destruction is refused while this restriction bit is set.
constexpr uint32_t kJointBreakDestructionRestriction = 1;
// Below this step length the reaction queries return zero, which keeps 1 / timeStep bounded and
// means that no joint breaks in such a step.
constexpr float kShortestBreakStep = 0.0001f;

bool IsActiveJointGameObject(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void ZeroAnchorUnlessFinite(Vector2f& anchor)
{
    // One bad coordinate clears both: (NaN, 1) becomes (0, 0).
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y))
        anchor = Vector2f(0, 0);
}

// Creation warnings name no source file: they are about the scene's content.
void LogJointWarning(const core::string& message, int32_t instanceID)
{
    DebugStringToFile(message.c_str(), "", 0, kLogModeWarning, instanceID);
}

Joint2D* JointOfSolverJoint(b2Joint& joint)
{
    const uintptr_t pointer = joint.GetUserData().pointer;
    return pointer != 0 ? reinterpret_cast<Joint2D*>(pointer) : nullptr;
}

// A new solver joint wakes its bodies; a static body is kept asleep, and a body that starts
// asleep by its Rigidbody2D's choice stays as it is until something else wakes it.
void WakeJointBody(b2Body& body)
{
    if (body.GetType() == b2_staticBody)
    {
        body.SetAwake(false);
        return;
    }
    const uintptr_t pointer = BodyUserPointer(body);
    const Rigidbody2D* rigidbody = pointer != 0 ? reinterpret_cast<const Rigidbody2D*>(pointer) : nullptr;
    if (rigidbody != nullptr && rigidbody->m_SleepingMode == kSleepStartAsleep && !body.IsAwake())
        return;
    body.SetAwake(true);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Joint2D

Joint2D::~Joint2D()
{
    // The scene's breakable list links this node directly, so it has to leave the list before its
    // memory goes.
    m_BreakableNode.RemoveFromList();
}

template<typename Fields>
void Joint2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    const uint32_t connectedFlags = UsesConnectedBody() ? 0 : 1;
    fields.Basic("m_EnableCollision", m_EnableCollision, connectedFlags);
    fields.Align();
    fields.Reference("m_ConnectedRigidBody", m_ConnectedRigidBody, "Rigidbody2D", connectedFlags);
    fields.Basic("m_BreakForce", m_BreakForce);
    fields.Basic("m_BreakTorque", m_BreakTorque);
}

NUVRO_DEFINE_FIELD_TRANSFERS(Joint2D)

void Joint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_EnableCollision = false;
    m_BreakForce = kJointInfinity;
    m_BreakTorque = kJointInfinity;
    // Zero stands for no connected body, so the first load that brings one counts as a change and
    // re-creates with reset.
    m_LastConnectedRigidBody = 0;
}

void Joint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negation to catch NaN too: NaN > 0 is false, so -5 and NaN both end as 0, while
    // infinity is kept.
    if (!(m_BreakForce > 0))
        m_BreakForce = 0;
    if (!(m_BreakTorque > 0))
        m_BreakTorque = 0;
}

void Joint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A full load or a creation from code rebuilds the solver joint. Other modes leave it alive
    // here and just refresh the break registration.
    if (loadMode == kDefaultAwakeFromLoad || (loadMode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
    {
        m_CreatedInPlayMode = false;
        // Reset is passed when the reference names another body than the one remembered from the
        // last load. Loading the same body again passes false.
        ReCreate(m_ConnectedRigidBody.GetInstanceID() != m_LastConnectedRigidBody);
        m_LastConnectedRigidBody = m_ConnectedRigidBody.GetInstanceID();
        if (loadMode == kDefaultAwakeFromLoad)
        {
            // So that a changed m_EnableCollision reaches the contacts that already exist.
            GameObject* gameObject = GetGameObject();
            if (Rigidbody2D* own = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody2D>() : nullptr)
                own->RefreshColliders();
            if (Rigidbody2D* connected = GetConnectedRigidbody())
                connected->RefreshColliders();
        }
        return;
    }
    m_LastConnectedRigidBody = m_ConnectedRigidBody.GetInstanceID();
    // A threshold written by an animation or a load takes effect at the next step.
    if (m_SolverJoint != nullptr)
        UpdateBreakableRegistration();
}

void Joint2D::OnDeactivate(int deactivateOperation)
{
    m_CreatedInPlayMode = false;
    // Reset is passed when the component or its object is about to be destroyed. A plain
    // deactivation passes false, so a joint type can keep what it measured for the next
    // activation.
    DestroySolverJoint(deactivateOperation == kWillDestroySingleComponentDeactivate || deactivateOperation == kWillDestroyGameObjectDeactivate);
    Super::OnDeactivate(deactivateOperation);
}

void Joint2D::RegisterWithManager()
{
    PhysicsManager2D* manager = PhysicsManager2D::Get();
    // The scene must be known before ReCreate, because CreateSolverJoint gives up without one. A
    // joint that changes scenes has to unregister first, since DestroySolverJoint finds the world
    // through this pointer.
    m_PhysicsScene = manager != nullptr && GetGameObject() != nullptr ? manager->GetPhysicsSceneOf(*GetGameObject()) : nullptr;
    ReCreate(false);
}

void Joint2D::UnregisterFromManager()
{
    // Runs before the scene pointer is cleared. In the other order the world would keep a solver
    // joint whose user data still points to this component.
    DestroySolverJoint(false);
    m_PhysicsScene = nullptr;
}

// This version ignores its argument. The solver pointer is cleared even when the world is already
// gone, so it cannot be used afterwards.
void Joint2D::DestroySolverJoint(bool)
{
    if (m_SolverJoint == nullptr)
        return;
    m_CreatedInPlayMode = false;
    if (m_PhysicsScene != nullptr && m_PhysicsScene->GetWorld() != nullptr)
        m_PhysicsScene->GetWorld()->DestroyJoint(m_SolverJoint);
    m_SolverJoint = nullptr;
}

void Joint2D::ReCreate(bool reset)
{
    DestroySolverJoint(reset);
    if (IsActiveJointGameObject(*this) && GetEnabled())
        Create();
}

Rigidbody2D* Joint2D::GetConnectedRigidbody() const
{
    return m_ConnectedRigidBody.GetInstanceID() != 0 ? static_cast<Rigidbody2D*>(m_ConnectedRigidBody) : nullptr;
}

bool Joint2D::MayCreate() const
{
    if (!IsActiveJointGameObject(*this))
        return false;
    if (!UsesConnectedBody())
        return true;
    const Rigidbody2D* connected = GetConnectedRigidbody();
    // No connected body is fine, since the joint then ties to the ground. A connected body on an
    // inactive object forbids creation, and nothing is logged.
    return connected == nullptr || IsActiveJointGameObject(*connected);
}

b2Body* Joint2D::GetSolverBody() const
{
    GameObject* gameObject = GetGameObject();
    Rigidbody2D* rigidbody = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody2D>() : nullptr;
    if (rigidbody == nullptr)
        return nullptr;
    // The solver body may not exist yet if the joint is set up before its Rigidbody2D, so it is
    // requested before it is read.
    rigidbody->CreateBody();
    return rigidbody->GetBody();
}

b2Body* Joint2D::GetConnectedSolverBody() const
{
    if (Rigidbody2D* connected = GetConnectedRigidbody())
    {
        connected->CreateBody();
        return connected->GetBody();
    }
    return m_PhysicsScene != nullptr ? m_PhysicsScene->GetGroundBody() : nullptr;
}

// Turns a definition prepared by the caller into a live joint, or returns without making one.
// Mistakes in the scene's content are logged: no own body, a joint to itself, bodies of different
// worlds. A missing scene, a missing connected body or a locked world returns silently. After a
// refusal there is no solver joint until a later creation succeeds.
void Joint2D::CreateSolverJoint(b2JointDef& definition)
{
    if (!IsActiveJointGameObject(*this) || m_PhysicsScene == nullptr || m_PhysicsScene->GetWorld() == nullptr)
        return;
    const char* name = GetGameObject()->GetName();
    b2Body* own = GetSolverBody();
    if (own == nullptr)
    {
        LogJointWarning(FormatString("Cannot create 2D joint on '%s' because somehow the Joint2D is on a GameObject with no Rigidbody2D.\n", name),
                        GetInstanceID());
        return;
    }
    b2Body* connected = GetConnectedSolverBody();
    if (connected == nullptr)
        return;
    if (own == connected)
    {
        LogJointWarning(FormatString("Cannot create the 2D joint on '%s' because it connects to itself.\n", name), GetInstanceID());
        return;
    }
    // A Box2D joint links two bodies of one world. That world must also be the one of the joint's
    // own scene, because DestroySolverJoint will ask that scene to destroy it.
    if (own->GetWorld() != connected->GetWorld() || own->GetWorld() != m_PhysicsScene->GetWorld())
    {
        LogJointWarning(
            FormatString("Cannot create the 2D joint on '%s' because it connects to a Rigidbody2D in a different physics scene. This is not supported.\n", name),
            GetInstanceID());
        return;
    }
    // Box2D does not create joints while its world is locked, as it is during the callbacks of a
    // step.
    if (m_PhysicsScene->GetWorld()->IsLocked())
        return;
    definition.bodyA = SwapsBodies() ? connected : own;
    definition.bodyB = SwapsBodies() ? own : connected;
    definition.collideConnected = m_EnableCollision;
    // Has to be set before CreateJoint, which copies it from the definition into the joint.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_SolverJoint = m_PhysicsScene->GetWorld()->CreateJoint(&definition);
    WakeJointBody(*own);
    WakeJointBody(*connected);
    UpdateBreakableRegistration();
    m_CreatedInPlayMode = IsPlayModeActive();
}

Vector2f Joint2D::GetReactionForce(float timeStep) const
{
    if (timeStep < kShortestBreakStep || m_SolverJoint == nullptr)
        return Vector2f(0, 0);
    // Box2D multiplies its accumulated impulse by the inverse step: an impulse of 0.2 over a step
    // of 0.02 is a force of 10.
    const b2Vec2 force = m_SolverJoint->GetReactionForce(1.0f / timeStep);
    return Vector2f(force.x, force.y);
}

float Joint2D::GetReactionTorque(float timeStep) const
{
    if (timeStep < kShortestBreakStep || m_SolverJoint == nullptr)
        return 0;
    return m_SolverJoint->GetReactionTorque(1.0f / timeStep);
}

void Joint2D::UpdateBreakableRegistration()
{
    if (m_PhysicsScene == nullptr)
        return;
    // Unlinking first means that repeated calls cannot link the node twice, and a joint whose
    // thresholds both went back to infinity stays out of the list.
    m_BreakableNode.RemoveFromList();
    if (m_BreakForce != kJointInfinity || m_BreakTorque != kJointInfinity)
        m_PhysicsScene->breakableJoints.push_back(m_BreakableNode);
}

void Joint2D::SetBreakForce(float force)
{
    m_BreakForce = force;
    // Turns a negative or NaN threshold into 0, which breaks at the first non-zero load. Without a
    // solver joint the registration waits for CreateSolverJoint.
    CheckConsistency();
    if (m_SolverJoint != nullptr)
        UpdateBreakableRegistration();
}

void Joint2D::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    CheckConsistency();
    if (m_SolverJoint != nullptr)
        UpdateBreakableRegistration();
}

// ---------------------------------------------------------------------------------------
// AnchoredJoint2D

template<typename Fields>
void AnchoredJoint2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_AutoConfigureConnectedAnchor", m_AutoConfigureConnectedAnchor);
    fields.Align();
    fields.Value("m_Anchor", m_Anchor, 0x200000);
    fields.Value("m_ConnectedAnchor", m_ConnectedAnchor, 0x200000 | 0x800000);
    // Data stored at version 3 or below turns auto-configuration off, so the stored connected
    // anchor is used as it is and not worked out again.
    if constexpr (Fields::kChecked)
        if (fields.GetTransfer().IsStoredVersionAtMost(3))
            m_AutoConfigureConnectedAnchor = false;
}

NUVRO_DEFINE_FIELD_TRANSFERS(AnchoredJoint2D)

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ZeroAnchorUnlessFinite(m_Anchor);
    ZeroAnchorUnlessFinite(m_ConnectedAnchor);
}

void AnchoredJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Anchor = Vector2f(0, 0);
    m_ConnectedAnchor = Vector2f(0, 0);
    m_AutoConfigureConnectedAnchor = true;
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // The anchors are handed over when the solver joint is made, so a live one is rebuilt. The new
    // joint starts without the old one's accumulated impulse.
    if (m_SolverJoint != nullptr)
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_SolverJoint != nullptr)
        ReCreate(false);
}

Vector2f AnchoredJoint2D::OwnScale() const
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return Vector2f(1, 1);
    const Vector3f scale = transform->GetLossyScale();
    return Vector2f(scale.x, scale.y);
}

Vector2f AnchoredJoint2D::ConnectedScale() const
{
    // With the ground on the other side there is no connected object, and the scale of (1, 1)
    // leaves the connected anchor in world units.
    Rigidbody2D* connected = GetConnectedRigidbody();
    GameObject* gameObject = connected != nullptr ? connected->GetGameObject() : nullptr;
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return Vector2f(1, 1);
    const Vector3f scale = transform->GetLossyScale();
    return Vector2f(scale.x, scale.y);
}

// Converts both anchors to the scaled body coordinates that Box2D works in and, when
// auto-configuring, moves m_ConnectedAnchor onto the world position of the own anchor. With both
// bodies unrotated at the origin, scales (2, 3) and (4, 2) and an own anchor of (1, 1), A and B
// both become (2, 3) and m_ConnectedAnchor is stored as (0.5, 1.5).
void AnchoredJoint2D::ConfigureAnchors(Vector2f& localAnchorA, Vector2f& localAnchorB)
{
    const Vector2f scaleA = OwnScale();
    localAnchorA = Vector2f(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    const Vector2f scaleB = ConnectedScale();
    b2Body* own = GetSolverBody();
    // Without its own body the joint cannot be made; creation logs why.
    if (!m_AutoConfigureConnectedAnchor || m_CreatedInPlayMode || own == nullptr)
    {
        localAnchorB = Vector2f(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
        return;
    }
    const b2Vec2 world = own->GetWorldPoint(b2Vec2(localAnchorA.x, localAnchorA.y));
    if (GetConnectedRigidbody() != nullptr)
    {
        b2Body* connected = GetConnectedSolverBody();
        if (connected == nullptr)
        {
            localAnchorB = Vector2f(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
            return;
        }
        const b2Vec2 local = connected->GetLocalPoint(world);
        // Stored without the scale, so that multiplying by scaleB on a later call gives the same
        // local point back.
        m_ConnectedAnchor = Vector2f(local.x / scaleB.x, local.y / scaleB.y);
        localAnchorB = Vector2f(local.x, local.y);
        return;
    }
    m_ConnectedAnchor = Vector2f(world.x, world.y);
    localAnchorB = m_ConnectedAnchor;
}

// Expects the scaled anchors that ConfigureAnchors returns. The result is a world distance, or 0
// when either body is missing.
float AnchoredJoint2D::GetAnchorDistance(const Vector2f& localAnchorA, const Vector2f& localAnchorB) const
{
    b2Body* own = GetSolverBody();
    b2Body* connected = GetConnectedSolverBody();
    if (own == nullptr || connected == nullptr)
        return 0;
    const b2Vec2 a = own->GetWorldPoint(b2Vec2(localAnchorA.x, localAnchorA.y));
    const b2Vec2 b = connected->GetWorldPoint(b2Vec2(localAnchorB.x, localAnchorB.y));
    return (b - a).Length();
}

// ---------------------------------------------------------------------------------------
// The scene's passes over its joints

void BreakJoints2D(PhysicsScene2DData& scene, float timeStep)
{
    if (scene.breakableJoints.empty())
        return;
    // A receiver of the message may disable, re-create or destroy other joints: the walk
    // goes over a snapshot of instance IDs and skips every joint that left the list.
    dynamic_array<int32_t> snapshot(kMemTempAlloc);
    for (ListNode<Joint2D>* node = scene.breakableJoints.first(); node != scene.breakableJoints.end(); node = node->GetNext())
        snapshot.push_back(node->GetData()->GetInstanceID());
    for (int32_t instanceID : snapshot)
    {
        Object* object = Object::IDToPointer(instanceID);
        Joint2D* joint = object != nullptr && object->Is<Joint2D>() ? static_cast<Joint2D*>(object) : nullptr;
        // Each ID is checked again, as the receiver of an earlier message may have destroyed the
        // joint, moved it to another scene or made it unbreakable.
        if (joint == nullptr || joint->GetScene() != &scene || !joint->IsBreakable())
            continue;
        bool broken = false;
        if (joint->m_BreakForce != kJointInfinity)
        {
            const Vector2f force = joint->GetReactionForce(timeStep);
            // Strictly greater, so a reaction of zero does not break even a threshold of 0.
            broken = std::sqrt(force.x * force.x + force.y * force.y) > joint->m_BreakForce;
        }
        // The torque is compared by its magnitude, so a joint twisted either way breaks.
        if (!broken && joint->m_BreakTorque != kJointInfinity)
            broken = std::fabs(joint->GetReactionTorque(timeStep)) > joint->m_BreakTorque;
        if (!broken)
            continue;
        {
            // Immediate destruction is refused inside the message; the bits come back
            // however the send is left.
            struct RestoreRestrictions
            {
                uint32_t bits;
                ~RestoreRestrictions() { SetExecutionRestrictions(bits); }
            } restore{SetExecutionRestrictions(GetExecutionRestrictions() | kJointBreakDestructionRestriction)};
            if (GameObject* gameObject = joint->GetGameObject())
                gameObject->SendMessageToComponents(GetJointBreak2DMessage(), joint);
        }
        Object* still = Object::IDToPointer(instanceID);
        if (still != nullptr && still->Is<Joint2D>() && static_cast<Joint2D*>(still)->GetGameObject() != nullptr)
            DestroyObjectImmediate(still, true);
    }
}

void UpdateJointSoftness2D(PhysicsScene2DData& scene)
{
    b2World* world = scene.GetWorld();
    if (world == nullptr)
        return;
    // This walks the solver's live list without a snapshot, so UpdateSoftness must not create or
    // destroy solver joints.
    for (b2Joint* solverJoint = world->GetJointList(); solverJoint != nullptr; solverJoint = solverJoint->GetNext())
        if (Joint2D* joint = JointOfSolverJoint(*solverJoint))
            joint->UpdateSoftness();
}

namespace
{
template<typename Action>
void ForEachJointOnBody(b2Body& body, Action&& action)
{
    if (body.GetJointList() == nullptr)
        return;
    // The action may destroy the solver joint and with it the edge: instance IDs first.
    dynamic_array<int32_t> joints(kMemTempAlloc);
    for (b2JointEdge* edge = body.GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = JointOfSolverJoint(*edge->joint))
            joints.push_back(joint->GetInstanceID());
    for (int32_t instanceID : joints)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && object->Is<Joint2D>())
            action(*static_cast<Joint2D*>(object));
    }
}
} // namespace

void ReCreateJointsOnBody(b2Body& body, bool reset)
{
    ForEachJointOnBody(body, [reset](Joint2D& joint) { joint.ReCreate(reset); });
}

void DestroyJointsOnBody(b2Body& body, bool reset)
{
    // Has to run before Box2D destroys the body: that frees the attached joints too and would
    // leave the components pointing at freed memory.
    ForEachJointOnBody(body, [reset](Joint2D& joint) { joint.OnAttachedBodyDestroyed(reset); });
}

void ForgetJointsOfWorld(PhysicsScene2DData& scene)
{
    b2World* world = scene.GetWorld();
    if (world == nullptr)
        return;
    // The components let go of their solver joints, and the joints themselves are left to the
    // world. It has to run while the world still exists, since its joint list is the way to reach
    // them.
    for (b2Joint* solverJoint = world->GetJointList(); solverJoint != nullptr; solverJoint = solverJoint->GetNext())
        if (Joint2D* joint = JointOfSolverJoint(*solverJoint))
            joint->ForgetSolverJoint();
}
