#pragma once
// Rigidbody: the component that makes a game object a simulated body. It owns one
// dynamic kit actor for its whole life, maps its settings and the script operations
// (velocities, forces, moves, sleep, mass properties) onto it, and is linked into its
// physics scene's depth lists so that each step writes its pose back parent before child.
//
// Stored form (version 2), after the Component part: m_Mass, m_Drag, m_AngularDrag
// (float), m_UseGravity, m_IsKinematic (bool), m_Interpolate (UInt8), align,
// m_Constraints, m_CollisionDetection (int32). Version 1 stored m_FreezeRotation (bool)
// in place of m_Constraints.

#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitVehicle.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace PhysicsKit
{
class RigidDynamic;
}
class Collider;
struct PhysicsScene;
class Collider;
struct RootMotionData;
class Rigidbody;
class Transform;

// The pose a body had before the last step, for interpolation between steps.
struct RigidbodyInterpolationState
{
    explicit RigidbodyInterpolationState(Rigidbody& owner) : body(owner) {}
    ListNode<RigidbodyInterpolationState> node{this};
    Vector3f previousPosition{0.0f, 0.0f, 0.0f};
    Quaternionf previousRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Rigidbody& body;
    // Set when the pose was placed directly since the last step: no interpolation then.
    int32_t moved = 1;
};

class Rigidbody : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;
    enum RigidbodyConstraints : int32_t
    {
        kFreezePositionX = 0x02,
        kFreezePositionY = 0x04,
        kFreezePositionZ = 0x08,
        kFreezeRotationX = 0x10,
        kFreezeRotationY = 0x20,
        kFreezeRotationZ = 0x40,
        kFreezePosition = 0x0E,
        kFreezeRotation = 0x70,
    };

    enum RigidbodyInterpolation : uint8_t
    {
        kInterpolateNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    enum CollisionDetectionMode : int32_t
    {
        kCollisionDetectionDiscrete = 0,
        kCollisionDetectionContinuous = 1,
        kCollisionDetectionContinuousDynamic = 2,
        kCollisionDetectionContinuousSpeculative = 3,
    };

    static constexpr int kVersion = 2;
    static constexpr float kMinimumMass = 1e-7f;
    static constexpr float kMaximumMass = 1e9f;

    Rigidbody(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void SupportedMessagesChanged(uint32_t mask) override;
    void OnDeactivate(int deactivateOperation) override;

    // Script-facing operations.
    Vector3f GetVelocity();
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity();
    void SetAngularVelocity(const Vector3f& velocity);
    float GetDrag();
    void SetDrag(float drag);
    float GetAngularDrag();
    void SetAngularDrag(float drag);
    float GetMass();
    void SetMass(float mass);
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    void SetFreezeRotation(bool freeze);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(int32_t constraints);
    void SetCenterOfMass(const Vector3f& centre);
    Vector3f GetCenterOfMass();
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor();
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    void SetSolverIterations(int32_t count);
    void SetSolverVelocityIterations(int32_t count);
    void GetSolverIterations(int32_t& position, int32_t& velocity);
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int32_t mode);
    Vector3f GetPosition();
    Quaternionf GetRotation();
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    bool IsSleeping();
    void WakeUp();
    void AddForce(const Vector3f& force, int32_t mode);
    void AddTorque(const Vector3f& torque, int32_t mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode);
    void AddRelativeForce(const Vector3f& force, int32_t mode);
    void AddRelativeTorque(const Vector3f& torque, int32_t mode);

    // For the rest of the front end.
    void CreateActor(bool inScene);
    void ReleaseActor(bool recreateColliders);
    void UpdateMassDistribution();
    void ApplyConstraints();
    void SetPositionInternal(const Vector3f& position, bool setActorPose, bool transformDriven);
    void SetRotationInternal(const Quaternionf& rotation, bool setActorPose, bool transformDriven);
    void SyncTransformToActor(bool setActorPose);
    void SetActorPoseFromTransform();
    // The actor's pose, kept by the actor between reads while its body stays put: for the
    // step's capture, write-back and interpolation, which read each body on one thread.
    void GetPose(Vector3f& position, Quaternionf& rotation) const;
    void FindParentRigidbody(const Rigidbody* excluded);
    void UpdateInterpolationRecord();
    // The animator's root motion: a kinematic body is placed, a dynamic one takes the
    // motion as its velocity (keeping the gravity-weighted share of its own along its up
    // axis) and turns. Motion already applied is left alone; applied motion is marked so.
    void ApplyRootMotion(RootMotionData& motion);
    static bool PosesEqual(Transform& transform, const Vector3f& position, const Quaternionf& rotation);
    static bool IsValidRotation(const Quaternionf& rotation);

    PhysicsKit::RigidDynamic* GetActor() const { return m_Actor; }
    // The colliders whose shapes sit on the actor.
    std::vector<Collider*> GetActorColliders() const;
    Transform* GetTransform() const;
    PhysicsScene* GetPhysicsScene() const { return m_PhysicsScene; }
    bool IsInScene() const { return m_InScene; }
    bool IsTransformDriven() const { return m_TransformDriven; }
    Rigidbody* GetParentBody() const { return m_ParentBody; }
    RigidbodyInterpolationState* GetInterpolationRecord() const { return m_Interpolation; }
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(uint8_t mode);
    ListNode<Rigidbody>& GetSceneListNode() { return m_SceneListNode; }
    // The concave mesh colliders whose shapes need this body kinematic; they link
    // themselves in and are rebuilt when the kinematic flag changes.
    List<Collider>& GetConcaveMeshColliders() { return m_ConcaveMeshColliders; }
    // Links the body into its scene's list for its transform's depth (deeper share the last).
    void LinkIntoDepthList();

    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = kInterpolateNone;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = kCollisionDetectionDiscrete;

    // The vehicle the wheel colliders that find this body form (none without a wheel), its
    // index in its scene's vehicle list (-1 when none) and one result record per wheel of
    // the vehicle, which the vehicle update fills. The body owns the records.
    PhysicsKit::Vehicle* m_Vehicle = nullptr;
    int32_t m_VehicleIndex = -1;
    std::vector<PhysicsKit::WheelQueryResult> m_WheelQueryResults;

private:
    void SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation);
    void WakeIfAsleep();
    bool CanApplyForces(const Vector3f& vector) const;
    void ApplyCollisionDetectionFlags(int32_t mode);

    ListNode<Rigidbody> m_SceneListNode{this};
    List<Collider> m_ConcaveMeshColliders;
    PhysicsKit::RigidDynamic* m_Actor = nullptr;
    PhysicsScene* m_PhysicsScene = nullptr;
    bool m_InScene = false;
    bool m_ImplicitInertiaTensor = true;
    bool m_ImplicitCenterOfMass = true;
    int32_t m_AppliedCollisionDetection = kCollisionDetectionDiscrete;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    bool m_TransformDriven = false;
    Rigidbody* m_ParentBody = nullptr;
    RigidbodyInterpolationState* m_Interpolation = nullptr;
};
