#pragma once
// Rigidbody2D: the component that makes a GameObject a 2D rigid body. It owns one body of
// the solver in the world of its GameObject's 2D physics scene, keeps the body's
// properties in step with its fields, holds position constraints as two hidden wheel
// joints on the scene's ground body, and keeps the pose records that the manager
// interpolates between fixed steps.
//
// Stored form (version 4), after the Component part: m_BodyType (int32), m_Simulated,
// m_UseFullKinematicContacts, m_UseAutoMass (bools), align, m_Mass, m_LinearDrag,
// m_AngularDrag, m_GravityScale (floats), m_Material (PPtr), m_Interpolate,
// m_SleepingMode, m_CollisionDetection, m_Constraints (int32). Version 1 and older
// stored m_FixedAngle, version 3 and older m_IsKinematic.

#include <cstdint>

#include "Modules/Physics2D/Public/PhysicsSceneHandle2D.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class b2Body;
class b2Fixture;
class b2Joint;
class Collider2D;
class PhysicsMaterial2D;
class Rigidbody2D;
struct RootMotionData;
class Transform;
struct PhysicsScene2DData;

enum RigidbodyType2D : int32_t
{
    kRigidbodyDynamic = 0,
    kRigidbodyKinematic = 1,
    kRigidbodyStatic = 2,
};

enum RigidbodyInterpolation2D : int32_t
{
    kInterpolateNone = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

enum RigidbodySleepMode2D : int32_t
{
    kSleepNever = 0,
    kSleepStartAwake = 1,
    kSleepStartAsleep = 2,
};

enum RigidbodyConstraints2D : int32_t
{
    kFreezePositionX = 1 << 1,
    kFreezePositionY = 1 << 2,
    kFreezeRotation = 1 << 3,
};

enum ForceMode2D : int32_t
{
    kForceMode2DForce = 0,
    kForceMode2DImpulse = 1,
};

struct Pose2D
{
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
};

// The pose history the manager interpolates from; kept inside the Rigidbody2D.
struct RigidbodyInterpolationRecord
{
    int32_t index = -1;
    Pose2D previous;
    Pose2D current;
    Pose2D output;
    bool poseValid = false;
    bool moveRotationActive = false;
    float savedAngularVelocity = 0;
};

class Rigidbody2D : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;
    static constexpr int kVersion = 4;

    Rigidbody2D(MemLabelId label, int creationMode);
    ~Rigidbody2D() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    // A body still alive when the component goes (destroyed without deactivation) goes too.
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivateOperation) override;

    // Script-facing properties.
    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    float GetRotation() const;
    void SetRotation(float degrees);
    void MoveRotation(float degrees);
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    void SetGravityScale(float scale);
    void SetBodyType(int32_t type, bool forced = false);
    void SetSleepMode(int32_t mode);
    void SetConstraints(int32_t constraints);
    void SetMaterial(const PPtr<PhysicsMaterial2D>& material);
    void AddForce(const Vector2f& force, int32_t mode);
    void AddRelativeForce(const Vector2f& force, int32_t mode);
    void AddTorque(float torque, int32_t mode);
    void WakeUp();
    // The animator's root motion for this frame, unless a component applied it already:
    // a kinematic body is moved by it, a dynamic one gets the velocity and turn that
    // follow it, with the gravity the motion leaves acting. Sets the applied flag.
    void ApplyRootMotion(RootMotionData& motion);

    // Engine-side operations.
    void CreateBody();
    void DestroyBody(int deactivateOperation);
    void RecomputeMassData();
    void RefreshColliders();
    void UpdateConstraints(bool destroying);
    // Whether UpdateConstraints has anything to do for a body whose fixed rotation is given:
    // false for one with no constraint, no fixed rotation and no constraint joint, which most
    // moved bodies are, so that their sync is spared the call.
    bool HasConstraintsToUpdate(bool bodyFixedRotation) const
    {
        return m_Constraints != 0 || bodyFixedRotation || m_ConstraintJoints[0] != nullptr || m_ConstraintJoints[1] != nullptr;
    }
    void UpdateParentRigidbody(const Rigidbody2D* excluded);
    // Whether the GameObject is active and every enabled collider on it has its shapes on
    // this body: then a move of the body by position alone leaves all of them as they are.
    // False without a body. The answer is kept while the colliders' count of changes, given
    // as Collider2D::GetAttachmentGeneration(), stays the same.
    bool CollidersAllOnBody(uint32_t colliderGeneration)
    {
        return m_CollidersAllOnBodyGeneration == colliderGeneration ? m_CollidersAllOnBody : FindCollidersAllOnBody(colliderGeneration);
    }
    int GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const;
    void ResetInterpolationPoses();
    // Ends a MoveRotation override: the saved angular velocity and the drag come back.
    void RestoreMoveRotation();

    b2Body* GetBody() const { return m_Body; }
    PhysicsScene2DData* GetScene() const { return m_Scene; }
    Rigidbody2D* GetParentRigidbody() const { return m_ParentRigidbody; }
    RigidbodyInterpolationRecord& GetInterpolationRecord() { return m_Interpolation; }
    const RigidbodyInterpolationRecord& GetInterpolationRecord() const { return m_Interpolation; }
    ListNode<Rigidbody2D>& GetDepthNode() { return m_DepthNode; }
    b2Joint* GetConstraintJoint(int axis) const
    {
        DebugAssertMsg(axis == 0 || axis == 1, "a constraint joint axis other than x (0) or y (1)");
        return m_ConstraintJoints[axis];
    }

    int32_t m_BodyType = kRigidbodyDynamic;
    bool m_Simulated = true;
    bool m_UseFullKinematicContacts = false;
    bool m_UseAutoMass = false;
    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.0f;
    PPtr<PhysicsMaterial2D> m_Material;
    int32_t m_Interpolate = kInterpolateNone;
    int32_t m_SleepingMode = kSleepStartAwake;
    int32_t m_CollisionDetection = 0;
    int32_t m_Constraints = 0;
    // The transform sync that last found only this body's position changed: its colliders'
    // shapes, held in the body's frame, cannot have changed in that sync.
    uint32_t m_PositionOnlySync = 0;
    // The collider count (Collider2D::GetAttachmentGeneration) at which CollidersAllOnBody
    // was last answered, and that answer: kept so that a moved body's sync does not walk its
    // GameObject's components while no collider has changed.
    uint32_t m_CollidersAllOnBodyGeneration = 0;
    bool m_CollidersAllOnBody = false;
    // Set by a collider that made its shapes while this Rigidbody2D, the nearest above it,
    // was active without a body (it woke before the body on an activation): the body's
    // load moves such colliders onto it once it exists.
    bool m_CollidersAwaitBody = false;

private:
    template<typename Fields>
    void TransferOldForms(Fields& fields);
    void ApplyProperties(int loadMode);
    void UpdateChildParentRigidbodies(const Rigidbody2D* excluded);
    void AttachCollidersBelow();
    bool FindCollidersAllOnBody(uint32_t colliderGeneration);
    void FindRefreshedFixture(uint32_t colliderGeneration);

    // The collider count (Collider2D::GetAttachmentGeneration) at which m_RefreshedFixture
    // was drawn.
    uint32_t m_RefreshedFixtureGeneration = 0;
    b2Body* m_Body = nullptr;
    // The fixture a refresh of the colliders refilters, kept while no collider changes: the
    // only fixture of the body's only collider, when that collider is enabled and not used
    // by an effector. Null otherwise, and the refresh then reads the colliders themselves.
    // A moved body's refresh is spared the fixture list and the collider's own lines.
    b2Fixture* m_RefreshedFixture = nullptr;
    PhysicsScene2DData* m_Scene = nullptr;
    b2Joint* m_ConstraintJoints[2] = {nullptr, nullptr};
    Rigidbody2D* m_ParentRigidbody = nullptr;
    ListNode<Rigidbody2D> m_DepthNode;
    RigidbodyInterpolationRecord m_Interpolation;
};

// Finds a Rigidbody2D on the GameObject of the transform or, going up, an ancestor's.
Rigidbody2D* FindRigidbodyInParents(Transform* transform, const Rigidbody2D* excluded, bool requireActiveWithBody);
