#pragma once
// Joints of the physics kit: a constraint between two actors (or an actor and the world),
// placed on each by a local frame. Four kinds: fixed, revolute (turns about the frame's X
// axis), D6 (each of three linear and three angular axes locked, limited or free, with
// drives) and distance (keeps the two frame origins within a range, optionally by a
// spring). The kit keeps every setting as given and maps what the rigid-body library can
// express onto its constraint; README.md lists what is approximate.
//
// A joint lives in the scene of its actors; while no actor of it is in a scene it keeps
// its settings and constrains nothing. A joint whose force or torque passes its break
// values after a step gets the broken flag and stops acting.

#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
constexpr float kJointMaxFloat = 3.4028235e38f;

enum JointKind : uint32_t
{
    kJointFixed = 0,
    kJointRevolute = 1,
    kJointD6 = 2,
    kJointDistance = 3,
};

enum ConstraintFlag : uint32_t
{
    kConstraintBroken = 1,
    kConstraintProjectToActor0 = 2,
    kConstraintProjectToActor1 = 4,
    kConstraintProjection = 6,
    kConstraintCollisionEnabled = 8,
    kConstraintVisualization = 16,
    kConstraintDriveLimitsAreForces = 32,
    kConstraintDisablePreprocessing = 256,
};

enum RevoluteFlag : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteDriveEnabled = 2,
    kRevoluteDriveFreeSpin = 4,
};

enum DistanceFlag : uint32_t
{
    kDistanceMaxEnabled = 2,
    kDistanceMinEnabled = 4,
    kDistanceSpringEnabled = 8,
};

enum D6Axis : uint32_t
{
    kD6X = 0,
    kD6Y = 1,
    kD6Z = 2,
    kD6Twist = 3,
    kD6Swing1 = 4,
    kD6Swing2 = 5,
};

enum D6Motion : uint32_t
{
    kD6Locked = 0,
    kD6Limited = 1,
    kD6Free = 2,
};

enum D6DriveIndex : uint32_t
{
    kD6DriveX = 0,
    kD6DriveY = 1,
    kD6DriveZ = 2,
    kD6DriveSwing = 3,
    kD6DriveTwist = 4,
    kD6DriveSlerp = 5,
};

struct JointLimitParameters
{
    float restitution = 0.0f;
    float bounceThreshold = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float contactDistance = 0.0f;
};

// Angles in radians.
struct JointAngularLimitPair : JointLimitParameters
{
    float upper = 1.5707964f;
    float lower = -1.5707964f;
};

struct JointLinearLimit : JointLimitParameters
{
    float value = kJointMaxFloat;
};

struct JointLimitCone : JointLimitParameters
{
    float yAngle = 1.5707964f;
    float zAngle = 1.5707964f;
};

struct D6JointDrive
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    float forceLimit = kJointMaxFloat;
    uint32_t flags = 0;
};

class Joint
{
public:
    virtual void release() = 0;
    virtual JointKind getKind() const = 0;

    // Actors are dynamic or static or null (the world).
    virtual void setActors(Actor* actor0, Actor* actor1) = 0;
    virtual void getActors(Actor*& actor0, Actor*& actor1) const = 0;
    // The frame of the joint in the actor's space (in world space for a null actor).
    virtual void setLocalPose(uint32_t actor, const Pose& pose) = 0;
    virtual Pose getLocalPose(uint32_t actor) const = 0;
    virtual void setBreakForce(float force, float torque) = 0;
    virtual void getBreakForce(float& force, float& torque) const = 0;
    virtual void setConstraintFlag(ConstraintFlag flag, bool value) = 0;
    virtual uint32_t getConstraintFlags() const = 0;
    virtual void setInvMassScale0(float scale) = 0;
    virtual float getInvMassScale0() const = 0;
    virtual void setInvInertiaScale0(float scale) = 0;
    virtual float getInvInertiaScale0() const = 0;
    virtual void setInvMassScale1(float scale) = 0;
    virtual float getInvMassScale1() const = 0;
    virtual void setInvInertiaScale1(float scale) = 0;
    virtual float getInvInertiaScale1() const = 0;
    virtual void setMinResponseThreshold(float threshold) = 0;
    virtual float getMinResponseThreshold() const = 0;
    // The force and torque the constraint applied to actor 0 in the last step.
    virtual void getConstraintForce(Vec3& linear, Vec3& angular) const = 0;

    // Revolute joints; calls on another kind are reported and ignored.
    virtual void setLimit(const JointAngularLimitPair& limit) = 0;
    virtual JointAngularLimitPair getLimit() const = 0;
    virtual void setDriveVelocity(float velocity) = 0;
    virtual float getDriveVelocity() const = 0;
    virtual void setDriveForceLimit(float limit) = 0;
    virtual float getDriveForceLimit() const = 0;
    virtual void setRevoluteJointFlag(RevoluteFlag flag, bool value) = 0;
    virtual uint32_t getRevoluteJointFlags() const = 0;

    // D6 joints.
    virtual void setMotion(D6Axis axis, D6Motion motion) = 0;
    virtual D6Motion getMotion(D6Axis axis) const = 0;
    virtual void setLinearLimit(const JointLinearLimit& limit) = 0;
    virtual JointLinearLimit getLinearLimit() const = 0;
    virtual void setTwistLimit(const JointAngularLimitPair& limit) = 0;
    virtual JointAngularLimitPair getTwistLimit() const = 0;
    virtual void setSwingLimit(const JointLimitCone& limit) = 0;
    virtual JointLimitCone getSwingLimit() const = 0;
    virtual void setDrive(D6DriveIndex index, const D6JointDrive& drive) = 0;
    virtual D6JointDrive getDrive(D6DriveIndex index) const = 0;
    virtual void setDrivePosition(const Pose& pose) = 0;
    virtual Pose getDrivePosition() const = 0;
    virtual void setDriveVelocity(const Vec3& linear, const Vec3& angular) = 0;
    virtual void getDriveVelocity(Vec3& linear, Vec3& angular) const = 0;
    virtual void setProjectionLinearTolerance(float tolerance) = 0;
    virtual float getProjectionLinearTolerance() const = 0;
    virtual void setProjectionAngularTolerance(float tolerance) = 0;
    virtual float getProjectionAngularTolerance() const = 0;

    // Distance joints.
    virtual void setStiffness(float stiffness) = 0;
    virtual float getStiffness() const = 0;
    virtual void setDamping(float damping) = 0;
    virtual float getDamping() const = 0;
    virtual void setTolerance(float tolerance) = 0;
    virtual float getTolerance() const = 0;
    virtual void setMinDistance(float distance) = 0;
    virtual float getMinDistance() const = 0;
    virtual void setMaxDistance(float distance) = 0;
    virtual float getMaxDistance() const = 0;
    virtual void setDistanceJointFlags(uint32_t flags) = 0;
    virtual uint32_t getDistanceJointFlags() const = 0;

    // True while the rigid-body library holds a constraint for the joint (an actor of it
    // is in a scene and the joint is not broken).
    virtual bool isSimulated() const = 0;

    void* userData = nullptr;

protected:
    virtual ~Joint() = default;
};

// Null (and an error report) for a kind that does not exist, two null actors, the same
// actor twice, or a frame that is not a valid pose.
Joint* CreateJoint(Physics& physics, JointKind kind, Actor* actor0, const Pose& frame0, Actor* actor1, const Pose& frame1);
// Joints alive; for tests of the front end's life cycle.
uint32_t GetNbJoints();
// Appends the joints of the scene that broke in its steps since the last call, each once,
// in the order they were made.
void TakeBrokenJoints(Scene& scene, std::vector<Joint*>& broken);
} // namespace PhysicsKit
