// Joints over the rigid-body library: each kit joint keeps its settings and, while one of
// its actors is in a scene, one library constraint built from them (fixed: the fixed
// constraint; revolute: the hinge, its Z axis turned onto the frame's X axis; D6: the
// six-axis spring constraint; distance: a one-row constraint of the kit's own). A change
// of actors, frames or limits rebuilds the constraint; breaks are read from the
// constraint's feedback after each step.

#include "Platform/PhysicsKit/PhysicsKitJoints.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace PhysicsKit
{
namespace
{
btVector3 JointVector(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

Vec3 JointVec3(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}

// The library's quaternion constructor takes x, y, z, w in that order, with the real part last.
btTransform JointTransform(const Pose& pose)
{
    return btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), JointVector(pose.p));
}

// Accepts finite positions with a quaternion of nearly unit length. The squared length may differ
// from 1 by less than 0.001, so the length itself lies between about 0.9995 and 1.0005; a zero
// quaternion is refused.
bool JointPoseValid(const Pose& pose)
{
    const float lengthSquared = pose.q.x * pose.q.x + pose.q.y * pose.q.y + pose.q.z * pose.q.z + pose.q.w * pose.q.w;
    return std::isfinite(pose.p.x) && std::isfinite(pose.p.y) && std::isfinite(pose.p.z) && std::isfinite(lengthSquared) &&
           std::fabs(lengthSquared - 1.0f) < 1e-3f;
}

// Keeps the two frame origins within [minimum, maximum] along the line between them; one
// row, active only while the distance is outside the range by more than the tolerance.
// With the spring on, the row is soft with the spring's stiffness and damping.
class DistanceConstraint final : public btTypedConstraint
{
public:
    // Both frames are relative to the bodies' centre-of-mass transforms, as BodyFrame delivers
    // them. Limits and spring values come later through ApplyDistanceSettings; until then both
    // limits are off and no row is made.
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
        : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, a, b), m_FrameA(frameA), m_FrameB(frameB)
    {
    }

    // The solver asks for the row count here before it calls getInfo2. Measure therefore runs
    // first and leaves direction and error in the members for getInfo2 to use.
    void getInfo1(btConstraintInfo1* info) override
    {
        Measure();
        info->m_numConstraintRows = m_Active ? 1 : 0;
        info->nub = m_Active ? 5 : 6;
    }

    // Fills the single row measured by getInfo1. Pushing along the line between the frames acts on
    // the bodies in opposite directions, and the lever arms from each centre of mass turn that
    // push into torque.
    void getInfo2(btConstraintInfo2* info) override
    {
        const btVector3 pivotA = m_rbA.getCenterOfMassTransform() * m_FrameA.getOrigin();
        const btVector3 pivotB = m_rbB.getCenterOfMassTransform() * m_FrameB.getOrigin();
        const btVector3 armA = pivotA - m_rbA.getCenterOfMassPosition();
        const btVector3 armB = pivotB - m_rbB.getCenterOfMassPosition();
        const btVector3 normal = m_Direction;
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[i] = normal[i];
            info->m_J1angularAxis[i] = armA.cross(normal)[i];
            if (info->m_J2linearAxis != nullptr)
                info->m_J2linearAxis[i] = -normal[i];
            info->m_J2angularAxis[i] = -armB.cross(normal)[i];
        }
        // Without a spring, the row corrects the share of the error that the solver asks for and
        // stays hard, with a cfm of 0.
        float erp = info->erp;
        float cfm = 0.0f;
        const float step = info->fps > 0.0f ? 1.0f / info->fps : 0.0f;
        // A soft row needs a positive sum, as both formulas divide by it. For a step of 0.02,
        // stiffness 100 and damping 2, the sum is 2 + 2 = 4, which gives an erp of 0.5 and a cfm
        // of 0.25.
        if (spring && step * stiffness + damping > 0.0f)
        {
            erp = step * stiffness / (step * stiffness + damping);
            cfm = 1.0f / (step * stiffness + damping);
        }
        // A positive impulse pulls the frames together (past the maximum), a negative one
        // pushes them apart (short of the minimum).
        info->m_constraintError[0] = info->fps * erp * m_Error;
        info->cfm[0] = cfm;
        // The one-sided limits keep the row from working the wrong way: at distance 5.2 with a
        // maximum of 5 the error is +0.2 and the impulse may only pull, from 0 upwards.
        info->m_lowerLimit[0] = m_Error > 0.0f ? 0.0f : -SIMD_INFINITY;
        info->m_upperLimit[0] = m_Error > 0.0f ? SIMD_INFINITY : 0.0f;
    }

    // The row's softness comes from the spring; the library's parameters do not apply.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

    btTransform m_FrameA;
    btTransform m_FrameB;
    // These values are copies of the joint's settings, overwritten by ApplyDistanceSettings after
    // each build and each change.
    float minimum = 0.0f;
    float maximum = 0.0f;
    float tolerance = 0.025f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    bool useMinimum = false;
    bool useMaximum = false;
    bool spring = false;

private:
    // Works out the unit direction from A to B and how far the distance is beyond a limit. The
    // maximum is tested first, and the error keeps its old value when neither limit is exceeded,
    // which doesn't matter as no row is made then.
    void Measure()
    {
        const btVector3 pivotA = m_rbA.getCenterOfMassTransform() * m_FrameA.getOrigin();
        const btVector3 pivotB = m_rbB.getCenterOfMassTransform() * m_FrameB.getOrigin();
        const btVector3 delta = pivotB - pivotA;
        const float distance = delta.length();
        // Frames that coincide have no direction, so X stands in and the division by a length near
        // zero is avoided.
        m_Direction = distance > 1e-6f ? delta / distance : btVector3(1, 0, 0);
        m_Active = false;
        // The tolerance decides when the row starts, but the error counts from the limit itself.
        // With a maximum of 5 and a tolerance of 0.025, a distance of 5.01 is left alone, while
        // 5.1 gives an error of 0.1.
        if (useMaximum && distance > maximum + tolerance)
        {
            m_Active = true;
            m_Error = distance - maximum;
        }
        else if (useMinimum && distance < minimum - tolerance)
        {
            m_Active = true;
            m_Error = distance - minimum;
        }
    }

    btVector3 m_Direction{1, 0, 0};
    float m_Error = 0.0f;
    bool m_Active = false;
};

class JointImpl;
// Holds each living joint, entered by the constructor and taken out by the destructor. The
// functions at the end of the file loop over it, so no joint may be created or released during
// such a loop; Rebuild and Drop don't change the list.
std::vector<JointImpl*> s_Joints;

// The file and line reported are those of this helper, so the text passed in is what tells the
// caller which setter was refused.
void ReportWrongKind(const char* call)
{
    ReportError(kErrorInvalidOperation, call, __FILE__, __LINE__);
}

// Serves every joint kind with one class. The settings live in the members and outlast the
// constraint, which can be dropped and built again at any time. A setter meant for another kind
// reports an error and changes nothing, while the getters answer for any kind.
class JointImpl final : public Joint
{
public:
    JointImpl(JointKind kind, Actor* actor0, const Pose& frame0, Actor* actor1, const Pose& frame1) : m_Kind(kind)
    {
        m_Actors[0] = actor0;
        m_Actors[1] = actor1;
        m_Frames[0] = frame0;
        m_Frames[1] = frame1;
        for (D6Motion& motion : m_Motions)
            motion = kD6Locked;
        // Only the maximum is on at first, and it starts at 0, so a new distance joint pulls its
        // frames together until they are within the tolerance.
        m_DistanceFlags = kDistanceMaxEnabled;
        s_Joints.push_back(this);
        Rebuild();
    }
    // Drop has to come first: the world must let go of the constraint, and the constraint of
    // m_Feedback, before the members disappear.
    ~JointImpl() override
    {
        Drop();
        s_Joints.erase(std::remove(s_Joints.begin(), s_Joints.end(), this), s_Joints.end());
    }

    void release() override { delete this; }
    JointKind getKind() const override { return m_Kind; }

    void setActors(Actor* actor0, Actor* actor1) override
    {
        // Two null actors pass this test; Rebuild then finds no world and the joint keeps its
        // settings without a constraint.
        if (actor0 != nullptr && actor0 == actor1)
            return ReportError(kErrorInvalidParameter, "setActors: a joint can't connect an actor to itself.", __FILE__, __LINE__);
        m_Actors[0] = actor0;
        m_Actors[1] = actor1;
        Rebuild();
    }
    void getActors(Actor*& actor0, Actor*& actor1) const override
    {
        actor0 = m_Actors[0];
        actor1 = m_Actors[1];
    }
    // Slot 0 or 1 only. The constraint takes its frames when it is built, so a new pose means a
    // rebuild.
    void setLocalPose(uint32_t actor, const Pose& pose) override
    {
        if (actor > 1 || !JointPoseValid(pose))
            return ReportError(kErrorInvalidParameter, "setLocalPose: pose is not valid.", __FILE__, __LINE__);
        m_Frames[actor] = pose;
        Rebuild();
    }
    // An index above 1 is answered with the second actor's frame.
    Pose getLocalPose(uint32_t actor) const override { return m_Frames[actor > 1 ? 1 : actor]; }
    // Needs no rebuild because AfterStep compares against these values after each step. Raising
    // them doesn't mend a joint that is already broken.
    void setBreakForce(float force, float torque) override
    {
        m_BreakForce = force;
        m_BreakTorque = torque;
    }
    void getBreakForce(float& force, float& torque) const override
    {
        force = m_BreakForce;
        torque = m_BreakTorque;
    }
    void setConstraintFlag(ConstraintFlag flag, bool value) override
    {
        // The broken flag is the kit's to set.
        if (flag == kConstraintBroken)
            return;
        const uint32_t before = m_Flags;
        m_Flags = value ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag));
        // The exclusive or leaves just the bits that changed. Whether the linked bodies collide is
        // fixed when the constraint is added to the world, so only that flag calls for a rebuild.
        if ((before ^ m_Flags) & kConstraintCollisionEnabled)
            Rebuild();
    }
    uint32_t getConstraintFlags() const override { return m_Flags; }
    void setInvMassScale0(float scale) override { m_InvMassScale[0] = scale; }
    float getInvMassScale0() const override { return m_InvMassScale[0]; }
    void setInvInertiaScale0(float scale) override { m_InvInertiaScale[0] = scale; }
    float getInvInertiaScale0() const override { return m_InvInertiaScale[0]; }
    void setInvMassScale1(float scale) override { m_InvMassScale[1] = scale; }
    float getInvMassScale1() const override { return m_InvMassScale[1]; }
    void setInvInertiaScale1(float scale) override { m_InvInertiaScale[1] = scale; }
    float getInvInertiaScale1() const override { return m_InvInertiaScale[1]; }
    void setMinResponseThreshold(float threshold) override { m_MinResponseThreshold = threshold; }
    float getMinResponseThreshold() const override { return m_MinResponseThreshold; }
    // Gives the force and torque on the first body as copied by the last AfterStep. They keep
    // their values while the joint has no constraint.
    void getConstraintForce(Vec3& linear, Vec3& angular) const override
    {
        linear = m_LastForce;
        angular = m_LastTorque;
    }

    void setLimit(const JointAngularLimitPair& limit) override
    {
        if (!Is(kJointRevolute, "setLimit: the joint is not a revolute joint."))
            return;
        // Stored first and then handed to the live hinge. Without a constraint the call does no
        // more, and Rebuild applies the stored limit later.
        m_Limit = limit;
        ApplyHingeSettings();
    }
    JointAngularLimitPair getLimit() const override { return m_Limit; }
    void setDriveVelocity(float velocity) override
    {
        if (!Is(kJointRevolute, "setDriveVelocity: the joint is not a revolute joint."))
            return;
        m_DriveVelocity = velocity;
        ApplyHingeSettings();
    }
    float getDriveVelocity() const override { return m_DriveVelocity; }
    // Takes effect at the next step without an Apply call, since BeforeStep reads the limit each
    // time.
    void setDriveForceLimit(float limit) override
    {
        if (Is(kJointRevolute, "setDriveForceLimit: the joint is not a revolute joint."))
            m_DriveForceLimit = limit;
    }
    float getDriveForceLimit() const override { return m_DriveForceLimit; }
    void setRevoluteJointFlag(RevoluteFlag flag, bool value) override
    {
        if (!Is(kJointRevolute, "setRevoluteJointFlag: the joint is not a revolute joint."))
            return;
        m_RevoluteFlags = value ? (m_RevoluteFlags | flag) : (m_RevoluteFlags & ~uint32_t(flag));
        ApplyHingeSettings();
    }
    uint32_t getRevoluteJointFlags() const override { return m_RevoluteFlags; }

    void setMotion(D6Axis axis, D6Motion motion) override
    {
        // An axis out of range returns quietly, without an error report, because the range test
        // comes before the kind test.
        if (axis > kD6Swing2 || !Is(kJointD6, "setMotion: the joint is not a D6 joint."))
            return;
        // Freeing or locking an axis can change which library constraint suits the joint;
        // ApplyD6Settings notices that and rebuilds.
        m_Motions[axis] = motion;
        ApplyD6Settings();
    }
    D6Motion getMotion(D6Axis axis) const override { return m_Motions[axis > kD6Swing2 ? kD6Swing2 : axis]; }
    void setLinearLimit(const JointLinearLimit& limit) override
    {
        if (!Is(kJointD6, "setLinearLimit: the joint is not a D6 joint."))
            return;
        m_LinearLimit = limit;
        ApplyD6Settings();
    }
    JointLinearLimit getLinearLimit() const override { return m_LinearLimit; }
    void setTwistLimit(const JointAngularLimitPair& limit) override
    {
        if (!Is(kJointD6, "setTwistLimit: the joint is not a D6 joint."))
            return;
        m_TwistLimit = limit;
        ApplyD6Settings();
    }
    JointAngularLimitPair getTwistLimit() const override { return m_TwistLimit; }
    void setSwingLimit(const JointLimitCone& limit) override
    {
        if (!Is(kJointD6, "setSwingLimit: the joint is not a D6 joint."))
            return;
        m_SwingLimit = limit;
        ApplyD6Settings();
    }
    JointLimitCone getSwingLimit() const override { return m_SwingLimit; }
    void setDrive(D6DriveIndex index, const D6JointDrive& drive) override
    {
        if (index > kD6DriveSlerp || !Is(kJointD6, "setDrive: the joint is not a D6 joint."))
            return;
        // The first drive with stiffness or damping moves the joint from the cone-twist to the
        // six-axis constraint, and clearing the last one can move it back.
        m_Drives[index] = drive;
        ApplyD6Settings();
    }
    D6JointDrive getDrive(D6DriveIndex index) const override { return m_Drives[index > kD6DriveSlerp ? kD6DriveSlerp : index]; }
    void setDrivePosition(const Pose& pose) override
    {
        if (!Is(kJointD6, "setDrivePosition: the joint is not a D6 joint."))
            return;
        m_DrivePosition = pose;
        ApplyD6Settings();
    }
    Pose getDrivePosition() const override { return m_DrivePosition; }
    void setDriveVelocity(const Vec3& linear, const Vec3& angular) override
    {
        if (!Is(kJointD6, "setDriveVelocity: the joint is not a D6 joint."))
            return;
        m_DriveLinearVelocity = linear;
        m_DriveAngularVelocity = angular;
    }
    void getDriveVelocity(Vec3& linear, Vec3& angular) const override
    {
        linear = m_DriveLinearVelocity;
        angular = m_DriveAngularVelocity;
    }
    void setProjectionLinearTolerance(float tolerance) override
    {
        if (Is(kJointD6, "setProjectionLinearTolerance: the joint is not a D6 joint."))
            m_ProjectionLinear = tolerance;
    }
    float getProjectionLinearTolerance() const override { return m_ProjectionLinear; }
    void setProjectionAngularTolerance(float tolerance) override
    {
        if (Is(kJointD6, "setProjectionAngularTolerance: the joint is not a D6 joint."))
            m_ProjectionAngular = tolerance;
    }
    float getProjectionAngularTolerance() const override { return m_ProjectionAngular; }

    void setStiffness(float stiffness) override
    {
        // The comma makes the assignment and the update one statement, so both depend on the kind
        // test. The other distance setters work the same way.
        if (Is(kJointDistance, "setStiffness: the joint is not a distance joint."))
            m_Stiffness = stiffness, ApplyDistanceSettings();
    }
    float getStiffness() const override { return m_Stiffness; }
    void setDamping(float damping) override
    {
        if (Is(kJointDistance, "setDamping: the joint is not a distance joint."))
            m_Damping = damping, ApplyDistanceSettings();
    }
    float getDamping() const override { return m_Damping; }
    void setTolerance(float tolerance) override
    {
        if (Is(kJointDistance, "setTolerance: the joint is not a distance joint."))
            m_Tolerance = tolerance, ApplyDistanceSettings();
    }
    float getTolerance() const override { return m_Tolerance; }
    void setMinDistance(float distance) override
    {
        if (Is(kJointDistance, "setMinDistance: the joint is not a distance joint."))
            m_MinDistance = distance, ApplyDistanceSettings();
    }
    float getMinDistance() const override { return m_MinDistance; }
    void setMaxDistance(float distance) override
    {
        if (Is(kJointDistance, "setMaxDistance: the joint is not a distance joint."))
            m_MaxDistance = distance, ApplyDistanceSettings();
    }
    float getMaxDistance() const override { return m_MaxDistance; }
    // Replaces the whole set of flags, unlike the revolute and constraint setters, which change
    // one flag at a time.
    void setDistanceJointFlags(uint32_t flags) override
    {
        if (Is(kJointDistance, "setDistanceJointFlags: the joint is not a distance joint."))
            m_DistanceFlags = flags, ApplyDistanceSettings();
    }
    uint32_t getDistanceJointFlags() const override { return m_DistanceFlags; }

    // Hands out a break once, and only to the world the joint runs in. AfterStep disables a broken
    // constraint without dropping it, so m_World is still set when this is asked.
    bool TakeBreak(const btDiscreteDynamicsWorld& world)
    {
        if (!m_BreakUnreported || m_World != &world)
            return false;
        m_BreakUnreported = false;
        return true;
    }
    bool isSimulated() const override { return m_Constraint != nullptr && (m_Flags & kConstraintBroken) == 0; }

    bool Uses(const Actor& actor) const { return m_Actors[0] == &actor || m_Actors[1] == &actor; }
    // The constraint is dropped while the actor's body still exists; only then is the actor's slot
    // emptied.
    void ForgetActor(const Actor& actor)
    {
        Drop();
        for (Actor*& slot : m_Actors)
            if (slot == &actor)
                slot = nullptr;
    }
    void Rebuild();
    void Drop();
    void BeforeStep(btDiscreteDynamicsWorld& world, float step);
    void AfterStep(btDiscreteDynamicsWorld& world);

private:
    bool Is(JointKind kind, const char* call) const
    {
        if (m_Kind == kind)
            return true;
        ReportWrongKind(call);
        return false;
    }
    // The frame of slot i in the space of the library body it is put on.
    btTransform BodyFrame(uint32_t slot, btRigidBody*& body) const;
    void ApplyHingeSettings();
    void ApplyD6Settings();
    bool WantsConeTwist() const;
    void ApplyConeTwistSettings();
    void ApplyDistanceSettings();

    JointKind m_Kind;
    Actor* m_Actors[2] = {};
    Pose m_Frames[2];
    float m_BreakForce = kJointMaxFloat;
    float m_BreakTorque = kJointMaxFloat;
    uint32_t m_Flags = 0;
    float m_InvMassScale[2] = {1.0f, 1.0f};
    float m_InvInertiaScale[2] = {1.0f, 1.0f};
    float m_MinResponseThreshold = 0.0f;
    Vec3 m_LastForce;
    Vec3 m_LastTorque;
    // Revolute.
    JointAngularLimitPair m_Limit;
    float m_DriveVelocity = 0.0f;
    float m_DriveForceLimit = kJointMaxFloat;
    uint32_t m_RevoluteFlags = 0;
    // D6.
    D6Motion m_Motions[6];
    JointLinearLimit m_LinearLimit;
    JointAngularLimitPair m_TwistLimit;
    JointLimitCone m_SwingLimit;
    // Indexed by D6DriveIndex up to kD6DriveSlerp.
    D6JointDrive m_Drives[6];
    Pose m_DrivePosition;
    Vec3 m_DriveLinearVelocity;
    Vec3 m_DriveAngularVelocity;
    float m_ProjectionLinear = 1e10f;
    float m_ProjectionAngular = 3.14159265f;
    // Distance.
    float m_Stiffness = 0.0f;
    float m_Damping = 0.0f;
    float m_Tolerance = 0.025f;
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    uint32_t m_DistanceFlags = 0;

    // Owned by the joint. It is null while the joint waits for a scene or can't be built, so each
    // method that uses it tests it first.
    btTypedConstraint* m_Constraint = nullptr;
    // A D6 joint with its linear axes locked, no free angular axis and no drive runs on the
    // cone-twist constraint, built for the twist range's middle.
    bool m_ConeTwist = false;
    // Set by AfterStep when the joint breaks and cleared by TakeBreak.
    bool m_BreakUnreported = false;
    // The twist middle, in radians, that the cone-twist constraint's first frame was turned by.
    float m_BuiltTwistMiddle = 0.0f;
    // The world that holds m_Constraint; Rebuild sets it with the constraint and Drop clears both.
    btDiscreteDynamicsWorld* m_World = nullptr;
    // The library writes into this through a pointer, so it has to live as long as the constraint.
    btJointFeedback m_Feedback;
    // The bodies' centre-of-mass frames the constraint was built with.
    btTransform m_BuiltMassFrames[2];
};

// Picks the library body for a slot and converts the kit's frame to that body's space; body is
// never null afterwards.
btTransform JointImpl::BodyFrame(uint32_t slot, btRigidBody*& body) const
{
    const btTransform frame = JointTransform(m_Frames[slot]);
    Actor* actor = m_Actors[slot];
    body = actor != nullptr ? KitInternal::BulletBodyOf(*actor) : nullptr;
    // The library places a body's origin at its centre of mass, while the kit's frames start at
    // the actor's origin. With an unrotated mass frame at (0, 1, 0), a joint frame at (0, 3, 0)
    // becomes (0, 2, 0).
    if (body != nullptr)
        return KitInternal::MassFrameOf(*actor).inverse() * frame;
    // The world, or a static actor: the frame in world space on the library's fixed body.
    body = &btTypedConstraint::getFixedBody();
    // The actor's pose is read once here, so the frame keeps this place in the world until the
    // next rebuild.
    if (actor != nullptr)
        return JointTransform(actor->getGlobalPose()) * frame;
    return frame;
}

// May be called at any time, also when there is nothing to drop. The settings stay, so Rebuild can
// make the same constraint again.
void JointImpl::Drop()
{
    if (m_Constraint == nullptr)
        return;
    // The world keeps a pointer to the constraint, so it must be removed there before it is
    // deleted.
    if (m_World != nullptr)
        m_World->removeConstraint(m_Constraint);
    delete m_Constraint;
    m_Constraint = nullptr;
    m_World = nullptr;
}

// Replaces the constraint with one made from the current settings: find the world, convert both
// frames, create the constraint for the kind, add it and apply the settings. Each early return
// leaves the joint without a constraint but with its settings, ready for a later call.
void JointImpl::Rebuild()
{
    Drop();
    // Nothing clears the broken flag, so a joint that broke once is never built again.
    if ((m_Flags & kConstraintBroken) != 0)
        return;
    // Only actors with a library body count in the search; a null or static actor doesn't decide
    // the world.
    btDiscreteDynamicsWorld* world = nullptr;
    for (Actor* actor : m_Actors)
        if (actor != nullptr && KitInternal::BulletBodyOf(*actor) != nullptr)
            if (btDiscreteDynamicsWorld* actorWorld = KitInternal::BulletWorldOf(*actor))
            {
                if (world != nullptr && world != actorWorld)
                    return ReportError(kErrorInvalidOperation, "Joint: the actors are in different scenes.", __FILE__, __LINE__);
                world = actorWorld;
            }
    // No actor is in a scene yet. JointsActorEnteredWorld calls again when one arrives.
    if (world == nullptr)
        return;
    for (uint32_t slot = 0; slot < 2; ++slot)
    {
        // An actor out of the scene acts as the world where it is.
        Actor* actor = m_Actors[slot];
        // An actor with a library body but no world stops the build, even if the other actor is in
        // a scene. The joint then waits until this one enters.
        if (actor != nullptr && KitInternal::BulletBodyOf(*actor) != nullptr && KitInternal::BulletWorldOf(*actor) == nullptr)
            return;
        // Remembered so that BeforeStep can tell when a centre of mass has moved; a slot without a
        // body gets the identity.
        m_BuiltMassFrames[slot] = actor != nullptr && KitInternal::BulletBodyOf(*actor) != nullptr ? KitInternal::MassFrameOf(*actor) : btTransform::getIdentity();
    }
    btRigidBody* bodyA = nullptr;
    btRigidBody* bodyB = nullptr;
    btTransform frameA = BodyFrame(0, bodyA);
    btTransform frameB = BodyFrame(1, bodyB);
    switch (m_Kind)
    {
        case kJointFixed:
            m_Constraint = new btFixedConstraint(*bodyA, *bodyB, frameA, frameB);
            break;
        case kJointRevolute:
        {
            // The hinge turns about its frames' Z axis; the kit's joint about X.
            const btTransform zOntoX(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
            // A quarter turn about Y carries the Z axis onto X. Multiplied on the right, it acts
            // inside each frame, so the frames' origins stay where they are.
            m_Constraint = new btHingeConstraint(*bodyA, *bodyB, frameA * zOntoX, frameB * zOntoX);
            break;
        }
        case kJointD6:
            // Must be settled before the settings are applied, because ApplyD6Settings casts the
            // constraint according to this flag.
            m_ConeTwist = WantsConeTwist();
            if (m_ConeTwist)
            {
                // The cone-twist constraint limits the twist symmetrically: its first frame
                // is turned to the middle of the twist range.
                const float middle = m_Motions[kD6Twist] == kD6Limited ? 0.5f * (m_TwistLimit.lower + m_TwistLimit.upper) : 0.0f;
                m_BuiltTwistMiddle = middle;
                // For a twist range of -0.2 to 0.6 the frame is turned by 0.2, and
                // ApplyConeTwistSettings then allows 0.4 to either side.
                m_Constraint = new btConeTwistConstraint(*bodyA, *bodyB, frameA * btTransform(btQuaternion(btVector3(1, 0, 0), middle)), frameB);
            }
            else
                m_Constraint = new btGeneric6DofSpring2Constraint(*bodyA, *bodyB, frameA, frameB, RO_XYZ);
            break;
        case kJointDistance:
            m_Constraint = new DistanceConstraint(*bodyA, *bodyB, frameA, frameB);
            break;
    }
    // A kind that the switch doesn't build ends here.
    if (m_Constraint == nullptr)
        return;
    // Without the feedback, AfterStep would have no forces to compare with the break values.
    m_Constraint->setJointFeedback(&m_Feedback);
    m_Constraint->enableFeedback(true);
    m_World = world;
    // The second argument switches off collision between the linked bodies, so the kit's flag goes
    // in inverted.
    world->addConstraint(m_Constraint, (m_Flags & kConstraintCollisionEnabled) == 0);
    // Each of the three returns at once unless the kind is its own. The D6 one can call Rebuild,
    // but not from here: the constraint type and twist middle were just chosen from the same
    // settings.
    ApplyHingeSettings();
    ApplyD6Settings();
    ApplyDistanceSettings();
    // A sleeping body wouldn't react to its new constraint until something else woke it.
    bodyA->activate(true);
    bodyB->activate(true);
}

void JointImpl::ApplyHingeSettings()
{
    if (m_Kind != kJointRevolute || m_Constraint == nullptr)
        return;
    auto& hinge = static_cast<btHingeConstraint&>(*m_Constraint);
    // With the limit flag off, the hinge gets a lower limit above the upper one, which the library
    // takes as free rotation.
    if ((m_RevoluteFlags & kRevoluteLimitEnabled) != 0)
        hinge.setLimit(m_Limit.lower, m_Limit.upper, 0.9f, 0.3f, 1.0f);
    else
        hinge.setLimit(1.0f, -1.0f);
    // The motor's impulse limit follows the step length; it is set before each step.
    hinge.enableAngularMotor((m_RevoluteFlags & kRevoluteDriveEnabled) != 0, m_DriveVelocity, 0.0f);
}

// True when the joint is a plain ball or hinge-like link: all linear axes locked, no angular axis
// free and no drive with stiffness or damping. The loops rely on the axis values running in order
// from kD6X to kD6Swing2.
bool JointImpl::WantsConeTwist() const
{
    for (uint32_t axis = kD6X; axis <= kD6Z; ++axis)
        if (m_Motions[axis] != kD6Locked)
            return false;
    for (uint32_t axis = kD6Twist; axis <= kD6Swing2; ++axis)
        if (m_Motions[axis] == kD6Free)
            return false;
    for (const D6JointDrive& drive : m_Drives)
        if (drive.stiffness > 0.0f || drive.damping > 0.0f)
            return false;
    return true;
}

// The caller must have checked that the constraint is a cone-twist one, as the cast isn't tested.
void JointImpl::ApplyConeTwistSettings()
{
    auto& cone = static_cast<btConeTwistConstraint&>(*m_Constraint);
    // A locked swing axis gets a span of zero. Free axes don't occur here, since WantsConeTwist
    // rules them out.
    const auto span = [this](D6Axis axis, float angle) { return m_Motions[axis] == kD6Locked ? 0.0f : angle; };
    // Half the width of the range, as the middle is already in the frame: -0.2 to 0.6 gives 0.4.
    const float twist = m_Motions[kD6Twist] == kD6Locked ? 0.0f : 0.5f * (m_TwistLimit.upper - m_TwistLimit.lower);
    // The first swing span turns about the frame's Z axis, the second about its Y axis.
    cone.setLimit(span(kD6Swing2, m_SwingLimit.zAngle), span(kD6Swing1, m_SwingLimit.yAngle), twist);
}

// Brings the live constraint in line with the settings. Most changes go straight into it; a change
// of constraint type or of the twist middle goes through Rebuild, which calls back here once the
// new constraint matches.
void JointImpl::ApplyD6Settings()
{
    if (m_Kind != kJointD6 || m_Constraint == nullptr)
        return;
    // Tested before any cast: after a change of motion or drive the existing object may be of the
    // type that no longer fits.
    if (m_ConeTwist != WantsConeTwist())
        return Rebuild();
    if (m_ConeTwist)
    {
        // The twist range's middle lives in the frame: a new range needs a new constraint.
        const float middle = m_Motions[kD6Twist] == kD6Limited ? 0.5f * (m_TwistLimit.lower + m_TwistLimit.upper) : 0.0f;
        // The middle is computed by the same formula as in Rebuild, so an exact comparison is
        // enough and the call back from Rebuild finds the two equal.
        if (middle != m_BuiltTwistMiddle)
        {
            m_BuiltTwistMiddle = middle;
            return Rebuild();
        }
        return ApplyConeTwistSettings();
    }
    auto& d6 = static_cast<btGeneric6DofSpring2Constraint&>(*m_Constraint);
    // Locked: a zero range; limited: the kit's limit; free: a range with lower above upper.
    const float linear = std::min(m_LinearLimit.value, 1e18f);
    // One value serves all limited linear axes, to both sides: a limit of 2 allows -2 to 2 on
    // each.
    for (int axis = 0; axis < 3; ++axis)
    {
        const D6Motion motion = m_Motions[axis];
        const float lower = motion == kD6Locked ? 0.0f : motion == kD6Limited ? -linear : 1.0f;
        const float upper = motion == kD6Locked ? 0.0f : motion == kD6Limited ? linear : -1.0f;
        d6.setLimit(axis, lower, upper);
    }
    // The first entry is only a placeholder, because the twist has its own lower and upper limits.
    const float swingLimits[3] = {0.0f, m_SwingLimit.yAngle, m_SwingLimit.zAngle};
    for (int axis = 0; axis < 3; ++axis)
    {
        const D6Motion motion = m_Motions[kD6Twist + (axis == 0 ? 0 : axis == 1 ? 1 : 2)];
        float lower = 0.0f, upper = 0.0f;
        if (motion == kD6Limited)
        {
            // The six-axis constraint measures its angles the other way round.
            lower = axis == 0 ? -m_TwistLimit.upper : -swingLimits[axis];
            // Turning the sign round also swaps the ends: a twist of -0.2 to 0.6 is passed as -0.6
            // to 0.2. The swing ranges are symmetric and look the same either way.
            upper = axis == 0 ? -m_TwistLimit.lower : swingLimits[axis];
        }
        else if (motion == kD6Free)
            lower = 1.0f, upper = -1.0f;
        // The library numbers its angular axes 3 to 5, after the three linear ones.
        d6.setLimit(3 + axis, lower, upper);
    }
    // Drives act as springs towards the drive position.
    const D6DriveIndex linearDrives[3] = {kD6DriveX, kD6DriveY, kD6DriveZ};
    for (int axis = 0; axis < 3; ++axis)
    {
        const D6JointDrive& drive = m_Drives[linearDrives[axis]];
        // Damping alone also switches the spring on; it then slows the motion without pulling
        // towards the target.
        const bool on = drive.stiffness > 0.0f || drive.damping > 0.0f;
        d6.enableSpring(axis, on);
        d6.setStiffness(axis, std::min(drive.stiffness, 1e18f));
        d6.setDamping(axis, std::min(drive.damping, 1e18f));
    }
    btQuaternion target(m_DrivePosition.q.x, m_DrivePosition.q.y, m_DrivePosition.q.z, m_DrivePosition.q.w);
    btScalar yaw, pitch, roll;
    // Splits the target rotation into angles about Z, Y and X; the array below puts them back into
    // X, Y, Z order to match the constraint's axes.
    btMatrix3x3(target).getEulerZYX(yaw, pitch, roll);
    const float angles[3] = {roll, pitch, yaw};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A slerp drive with stiffness or damping takes over all three angular axes. Otherwise the
        // twist drive serves X, and the swing drive both Y and Z.
        const D6JointDrive& drive = m_Drives[m_Drives[kD6DriveSlerp].stiffness > 0.0f || m_Drives[kD6DriveSlerp].damping > 0.0f
                                                 ? kD6DriveSlerp
                                                 : (axis == 0 ? kD6DriveTwist : kD6DriveSwing)];
        const bool on = drive.stiffness > 0.0f || drive.damping > 0.0f;
        d6.enableSpring(3 + axis, on);
        d6.setStiffness(3 + axis, std::min(drive.stiffness, 1e18f));
        d6.setDamping(3 + axis, std::min(drive.damping, 1e18f));
    }
    d6.setEquilibriumPoint(0, m_DrivePosition.p.x);
    d6.setEquilibriumPoint(1, m_DrivePosition.p.y);
    d6.setEquilibriumPoint(2, m_DrivePosition.p.z);
    // The angles are negated for the same reason as the angular limits above, so that target and
    // limits use the same direction.
    for (int axis = 0; axis < 3; ++axis)
        d6.setEquilibriumPoint(3 + axis, -angles[axis]);
}

// Copies the settings into the kit's own constraint. Nothing needs rebuilding, because the
// constraint measures and reads them afresh at each step.
void JointImpl::ApplyDistanceSettings()
{
    if (m_Kind != kJointDistance || m_Constraint == nullptr)
        return;
    auto& distance = static_cast<DistanceConstraint&>(*m_Constraint);
    distance.minimum = m_MinDistance;
    distance.maximum = m_MaxDistance;
    distance.tolerance = m_Tolerance;
    distance.stiffness = m_Stiffness;
    distance.damping = m_Damping;
    distance.useMinimum = (m_DistanceFlags & kDistanceMinEnabled) != 0;
    distance.useMaximum = (m_DistanceFlags & kDistanceMaxEnabled) != 0;
    distance.spring = (m_DistanceFlags & kDistanceSpringEnabled) != 0;
}

// Called for each joint, but only those in the world about to be stepped do anything.
void JointImpl::BeforeStep(btDiscreteDynamicsWorld& world, float step)
{
    if (m_World != &world || m_Constraint == nullptr)
        return;
    // A body whose centre of mass moved needs its frame again.
    for (uint32_t slot = 0; slot < 2; ++slot)
        if (Actor* actor = m_Actors[slot]; actor != nullptr && KitInternal::BulletBodyOf(*actor) != nullptr)
        {
            const btTransform massFrame = KitInternal::MassFrameOf(*actor);
            // The frames were converted with the old centre of mass, so the joint would pull at
            // the wrong point if the constraint were kept.
            if (!(massFrame == m_BuiltMassFrames[slot]))
            {
                // One rebuild renews both slots, so the loop can stop. It may also end without a
                // constraint, which is why the pointer is tested again below.
                Rebuild();
                break;
            }
        }
    // A force limit of 50 over a step of 0.02 gives the motor an impulse limit of 1. It depends on
    // the step length, so it is renewed each time.
    if (m_Kind == kJointRevolute && m_Constraint != nullptr)
    {
        auto& hinge = static_cast<btHingeConstraint&>(*m_Constraint);
        // The motor's force limit as the impulse over this step.
        hinge.setMaxMotorImpulse(std::min(m_DriveForceLimit, 1e18f) * step);
    }
}

// Saves the step's force and torque for getConstraintForce and breaks the joint when either
// reaches its limit.
void JointImpl::AfterStep(btDiscreteDynamicsWorld& world)
{
    if (m_World != &world || m_Constraint == nullptr)
        return;
    m_LastForce = JointVec3(m_Feedback.m_appliedForceBodyA);
    m_LastTorque = JointVec3(m_Feedback.m_appliedTorqueBodyA);
    // The feedback holds forces (the step's impulses over its length), so they compare with
    // the break values straight.
    const float force = m_Feedback.m_appliedForceBodyA.length();
    const float torque = m_Feedback.m_appliedTorqueBodyA.length();
    // Reaching the limit exactly is enough, and one of the two suffices: with limits of 100 and
    // 10, a force of 20 with a torque of 10 breaks the joint.
    if (force >= m_BreakForce || torque >= m_BreakTorque)
    {
        // The flag stops later rebuilds, and disabling the constraint makes the solver skip it
        // from the next step on. The object stays in the world until Drop.
        m_Flags |= kConstraintBroken;
        m_BreakUnreported = true;
        m_Constraint->setEnabled(false);
    }
}
} // namespace

// Checks the arguments and returns null with an error report if one is refused. Otherwise the
// caller gets a joint to end with release(); it is simulated at once if its actors are already in
// a scene.
Joint* CreateJoint(Physics&, JointKind kind, Actor* actor0, const Pose& frame0, Actor* actor1, const Pose& frame1)
{
    if (kind > kJointDistance)
    {
        ReportError(kErrorInvalidParameter, "CreateJoint: the kind is not valid.", __FILE__, __LINE__);
        return nullptr;
    }
    // One actor may be null and then stands for the world. Both null, or the same actor twice,
    // would leave nothing to connect.
    if ((actor0 == nullptr && actor1 == nullptr) || actor0 == actor1)
    {
        ReportError(kErrorInvalidParameter, "CreateJoint: the actors are not valid.", __FILE__, __LINE__);
        return nullptr;
    }
    if (!JointPoseValid(frame0) || !JointPoseValid(frame1))
    {
        ReportError(kErrorInvalidParameter, "CreateJoint: local frame is not valid.", __FILE__, __LINE__);
        return nullptr;
    }
    return new JointImpl(kind, actor0, frame0, actor1, frame1);
}

// Counts each joint not yet released, including broken ones and those waiting for a scene.
uint32_t GetNbJoints()
{
    return uint32_t(s_Joints.size());
}

// Adds to the list without clearing it. A break is handed out once, so a second call without a new
// break adds nothing.
void TakeBrokenJoints(Scene& scene, std::vector<Joint*>& broken)
{
    const btDiscreteDynamicsWorld& world = KitInternal::BulletWorldOfScene(scene);
    for (JointImpl* joint : s_Joints)
        if (joint->TakeBreak(world))
            broken.push_back(joint);
}

namespace KitInternal
{
// Picks up joints that were created or dropped while the actor was out of a scene.
void JointsActorEnteredWorld(Actor& actor)
{
    for (JointImpl* joint : s_Joints)
        if (joint->Uses(actor))
            joint->Rebuild();
}

// The actor keeps its slot in the joint, which is how JointsActorEnteredWorld finds the joint
// again.
void JointsActorLeavingWorld(Actor& actor)
{
    // The constraint may not outlive the body in the world; the joint waits for the actor's
    // return, or goes on against the other actor alone.
    for (JointImpl* joint : s_Joints)
        if (joint->Uses(actor))
            joint->Drop();
}

void JointsActorReleased(Actor& actor)
{
    for (JointImpl* joint : s_Joints)
        if (joint->Uses(actor))
        {
            // The slot has to be emptied before the rebuild, which would otherwise read the actor
            // being released. An empty slot stands for the world, and with no other actor in a
            // scene no constraint is made.
            joint->ForgetActor(actor);
            joint->Rebuild();
        }
}

// Has to run before the world is stepped, with the length of that step, since the motor limits are
// turned into impulses with it.
void JointsBeforeStep(btDiscreteDynamicsWorld& world, float step)
{
    for (JointImpl* joint : s_Joints)
        joint->BeforeStep(world, step);
}

// Has to run after the step, when the solver has filled in the feedback, and before
// TakeBrokenJoints if that is to see this step's breaks.
void JointsAfterStep(btDiscreteDynamicsWorld& world)
{
    for (JointImpl* joint : s_Joints)
        joint->AfterStep(world);
}
} // namespace KitInternal
} // namespace PhysicsKit
