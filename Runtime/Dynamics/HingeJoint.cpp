/*
 * Turns hinge and spring joint settings into kit joints and keeps live ones up to date. A hinge
 * uses one of two kit kinds: a D6 joint when only the spring drives it, otherwise a revolute
 * joint, so switching the motor or spring can mean a rebuild. Setters store the value first and
 * touch the kit only while its joint is intact; the Apply methods then push one group of settings
 * each. A spring joint has a single kind, a distance joint, which is configured again in place.
 * Physics jobs are completed before a kit joint is touched.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord HingeJoint::s_Type;
TypeRecord SpringJoint::s_Type;

using JointLimitsMath::Clamp;
using JointLimitsMath::kBelowMaxFloat;
using JointLimitsMath::kDegreesToRadians;
using JointLimitsMath::kMaxFloat;

// Clamps both ends before ordering them, so the result has min no greater than max: a min of 40
// with a max of -10 comes back as -10 to 40. The other values are only held at 0 or above.
JointLimits NormalizeJointLimits(const JointLimits& limits)
{
    JointLimits result = limits;
    result.min = Clamp(limits.min, -kBelowMaxFloat, kBelowMaxFloat);
    result.max = Clamp(limits.max, -kBelowMaxFloat, kBelowMaxFloat);
    if (result.max < result.min)
        std::swap(result.min, result.max);
    result.bounciness = Clamp(limits.bounciness, 0.0f, kBelowMaxFloat);
    result.bounceMinVelocity = Clamp(limits.bounceMinVelocity, 0.0f, kBelowMaxFloat);
    result.contactDistance = Clamp(limits.contactDistance, 0.0f, kBelowMaxFloat);
    return result;
}

// The kit turns the opposite way, so the sign flips: 90 degrees becomes about -1.571. Angles
// beyond 177 degrees either way are held there, and 200 gives the same result as 177.
float HingeAngleToKit(float degrees)
{
    if (degrees > 177.0f)
        return -3.0892329f;
    if (degrees < -177.0f)
        return 177.0f * kDegreesToRadians;
    return -degrees * kDegreesToRadians;
}

template<typename Fields>
void HingeJoint::TransferFields(Fields& fields)
{
    // The order of these calls is the stored layout, so moving one changes what is read from
    // existing data. Each bool is followed by an alignment before the next record or field.
    TransferConnectedBody(fields);
    TransferAnchors(fields, true);
    fields.Basic("m_UseSpring", m_UseSpring);
    fields.Align();
    fields.Record("m_Spring", "JointSpring", &m_Spring, [&] {
        fields.Basic("spring", m_Spring.spring);
        fields.Basic("damper", m_Spring.damper);
        fields.Basic("targetPosition", m_Spring.targetPosition);
    });
    fields.Basic("m_UseMotor", m_UseMotor);
    fields.Align();
    fields.Record("m_Motor", "JointMotor", &m_Motor, [&] {
        fields.Basic("targetVelocity", m_Motor.targetVelocity);
        fields.Basic("force", m_Motor.force);
        fields.Basic("freeSpin", m_Motor.freeSpin, 0x800100u);
    });
    fields.Basic("m_UseLimits", m_UseLimits);
    fields.Align();
    fields.Record("m_Limits", "JointLimits", &m_Limits, [&] {
        fields.Basic("min", m_Limits.min);
        fields.Basic("max", m_Limits.max);
        fields.Basic("bounciness", m_Limits.bounciness);
        if constexpr (Fields::kChecked)
        {
            // Older limits kept a bounce per end; the larger one is the limit's bounciness.
            if (!fields.DidReadLastField())
            {
                float minBounce = 0.0f;
                float maxBounce = 0.0f;
                fields.Basic("minBounce", minBounce);
                fields.Basic("maxBounce", maxBounce);
                m_Limits.bounciness = std::max(minBounce, maxBounce);
            }
        }
        fields.Basic("bounceMinVelocity", m_Limits.bounceMinVelocity);
        fields.Basic("contactDistance", m_Limits.contactDistance);
    });
    TransferCommonTail(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(HingeJoint)

void HingeJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.targetVelocity = Clamp(m_Motor.targetVelocity, -kBelowMaxFloat, kBelowMaxFloat);
    m_Motor.force = Clamp(m_Motor.force, 0.0f, kBelowMaxFloat);
    m_Limits = NormalizeJointLimits(m_Limits);
    m_Spring.spring = Clamp(m_Spring.spring, 0.0f, kBelowMaxFloat);
    m_Spring.damper = Clamp(m_Spring.damper, 0.0f, kBelowMaxFloat);
    // Held at the ends, not wrapped around: 270 becomes 180, not -90.
    m_Spring.targetPosition = Clamp(m_Spring.targetPosition, -180.0f, 180.0f);
}

void HingeJoint::ApplyHingeTwistMotion()
{
    // Compares the converted angles, not the stored ones, so limits of 180 and 200 count as equal
    // too: both convert to the value for 177. An empty range is expressed as a locked axis.
    const bool locked = HingeAngleToKit(m_Limits.min) == HingeAngleToKit(m_Limits.max);
    m_KitJoint->setMotion(PhysicsKit::kD6Twist, locked ? PhysicsKit::kD6Locked : PhysicsKit::kD6Limited);
}

// Sends the limit values to whichever kit kind is in use. On a D6 joint this also sets the twist
// motion to limited or locked, even when limits are switched off, so a caller that may have them
// off must run ApplyHingeLimitsEnabled afterwards.
void HingeJoint::ApplyHingeLimits()
{
    CompletePhysicsJobs();
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::JointAngularLimitPair limit;
    // The flipped sign also swaps the ends. Limits of -30 and 60 degrees give an upper end of
    // about 0.524 and a lower one of about -1.047, a range of 1.571 radians.
    limit.upper = HingeAngleToKit(m_Limits.min);
    limit.lower = HingeAngleToKit(m_Limits.max);
    const float range = limit.upper - limit.lower;
    limit.restitution = m_Limits.bounciness;
    limit.bounceThreshold = m_Limits.bounceMinVelocity;
    limit.stiffness = 0.0f;
    limit.damping = 0.0f;
    // A bouncing limit gets a tiny contact distance. Otherwise a stored distance is converted to
    // radians and held within the range, so 10 degrees gives about 0.175. Without one, just under
    // half the range is used, at most 0.1: limits of -5 and 5 give about 0.0855, and the zones at
    // the two ends do not meet.
    if (m_Limits.bounciness > 0.0f)
        limit.contactDistance = 1e-5f;
    else if (m_Limits.contactDistance > 0.0f)
        limit.contactDistance = Clamp(m_Limits.contactDistance * kDegreesToRadians, 0.0f, range);
    else
        limit.contactDistance = std::min(range * 0.49f, 0.1f);
    if (IsD6())
    {
        ApplyHingeTwistMotion();
        m_KitJoint->setTwistLimit(limit);
    }
    else if (IsRevolute())
        m_KitJoint->setLimit(limit);
    WakeJointBodies();
}

// A D6 joint has no limit flag, so switching limits off means freeing the twist; a revolute joint
// just gets its flag changed.
void HingeJoint::ApplyHingeLimitsEnabled()
{
    CompletePhysicsJobs();
    if (IsD6())
    {
        if (m_UseLimits)
            ApplyHingeTwistMotion();
        else
            m_KitJoint->setMotion(PhysicsKit::kD6Twist, PhysicsKit::kD6Free);
    }
    else if (IsRevolute())
        m_KitJoint->setRevoluteJointFlag(PhysicsKit::kRevoluteLimitEnabled, m_UseLimits);
    WakeJointBodies();
}

void HingeJoint::ApplyHingeMotor()
{
    CompletePhysicsJobs();
    if (!IsRevolute())
        return;
    // Negated like the angles, so motor and limits agree on the direction: 90 degrees per second
    // becomes about -1.571 radians per second.
    m_KitJoint->setDriveVelocity(-m_Motor.targetVelocity * kDegreesToRadians);
    m_KitJoint->setDriveForceLimit(m_Motor.force);
    m_KitJoint->setRevoluteJointFlag(PhysicsKit::kRevoluteDriveFreeSpin, m_Motor.freeSpin != 0);
    WakeJointBodies();
}

void HingeJoint::ApplyHingeMotorEnabled()
{
    CompletePhysicsJobs();
    if (!IsRevolute())
        return;
    m_KitJoint->setRevoluteJointFlag(PhysicsKit::kRevoluteDriveEnabled, m_UseMotor);
    WakeJointBodies();
}

void HingeJoint::ApplyHingeSpring()
{
    CompletePhysicsJobs();
    if (!IsD6())
        return;
    PhysicsKit::D6JointDrive drive;
    drive.forceLimit = kMaxFloat;
    drive.flags = 0;
    if (m_SpringOnly)
    {
        drive.stiffness = m_Spring.spring;
        drive.damping = m_Spring.damper;
        // A quaternion takes half the angle, hence 360 and not 180 in the divisor. A target of 90
        // degrees gives a half angle of about -0.785 and a rotation about X of (-0.707, 0, 0,
        // 0.707).
        const float half = -m_Spring.targetPosition * 3.14159265358979323846f / 360.0f;
        PhysicsKit::Pose target;
        target.q = PhysicsKit::Quat{std::sin(half), 0.0f, 0.0f, std::cos(half)};
        m_KitJoint->setDrive(PhysicsKit::kD6DriveTwist, drive);
        m_KitJoint->setDrivePosition(target);
    }
    else
        m_KitJoint->setDrive(PhysicsKit::kD6DriveTwist, drive);
    WakeJointBodies();
}

// Replaces the kit joint with one of the kind m_SpringOnly asks for, so that flag must be up to
// date first. A pointer to the old kit joint is invalid afterwards.
void HingeJoint::RebuildHingeKitJoint()
{
    CompletePhysicsJobs();
    PhysicsKit::Pose frames[2];
    PhysicsKit::Actor* oldActors[2] = {nullptr, nullptr};
    const bool hadJoint = m_KitJoint != nullptr;
    if (hadJoint)
    {
        // Frames and actors have to be read before the release, which ends the old joint.
        frames[0] = m_KitJoint->getLocalPose(0);
        frames[1] = m_KitJoint->getLocalPose(1);
        m_KitJoint->getActors(oldActors[0], oldActors[1]);
        m_KitJoint->release();
        m_KitJoint = nullptr;
    }
    if (!CreateKitJointOfKind(m_SpringOnly ? PhysicsKit::kJointD6 : PhysicsKit::kJointRevolute))
    {
        // The old joint and its frames are gone, so the next successful set-up has to compute them
        // anew.
        m_FramesDirty = true;
        return;
    }
    if (IsD6())
    {
        // Locking all but the twist leaves a D6 joint one turning axis, which makes it a hinge.
        for (PhysicsKit::D6Axis axis : {PhysicsKit::kD6X, PhysicsKit::kD6Y, PhysicsKit::kD6Z, PhysicsKit::kD6Swing1, PhysicsKit::kD6Swing2})
            m_KitJoint->setMotion(axis, PhysicsKit::kD6Locked);
        m_KitJoint->setMotion(PhysicsKit::kD6Twist, m_UseLimits ? PhysicsKit::kD6Limited : PhysicsKit::kD6Free);
    }
    PhysicsKit::Actor* newActors[2] = {nullptr, nullptr};
    m_KitJoint->getActors(newActors[0], newActors[1]);
    // Frames are relative to the two actors, so the old ones fit only if both slots still hold the
    // same actors.
    if (!hadJoint || newActors[0] != oldActors[0] || newActors[1] != oldActors[1])
        m_FramesDirty = true;
    WakeJointBodies();

    ApplyHingeLimitsEnabled();
    if (m_UseLimits)
        ApplyHingeLimits();
    if (m_SpringOnly)
        ApplyHingeSpring();
    if (m_UseMotor)
        ApplyHingeMotorEnabled();
    // The motor's values are sent even while it is off. SetUseMotor can then switch it on later by
    // changing the flag alone.
    if (IsRevolute())
        ApplyHingeMotor();

    m_KitJoint->setLocalPose(0, frames[0]);
    m_KitJoint->setLocalPose(1, frames[1]);
    WakeJointBodies();
    FinishKitJointSetup(0);
}

void HingeJoint::CreateKitJoint()
{
    CompletePhysicsJobs();
    // The motor has priority: with both switched on the spring is ignored and the joint is
    // revolute.
    m_SpringOnly = !m_UseMotor && m_UseSpring;
    RebuildHingeKitJoint();
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    CompletePhysicsJobs();
    m_Limits = NormalizeJointLimits(limits);
    if (!IsKitJointIntact())
        return;
    ApplyHingeLimits();
    // Comes second because ApplyHingeLimits may have limited the twist of a D6 joint; this frees
    // it again if limits are off.
    ApplyHingeLimitsEnabled();
}

void HingeJoint::SetUseLimits(bool use)
{
    CompletePhysicsJobs();
    m_UseLimits = use;
    if (IsKitJointIntact())
        ApplyHingeLimitsEnabled();
}

void HingeJoint::SetUseMotor(bool use)
{
    CompletePhysicsJobs();
    m_UseMotor = use;
    m_SpringOnly = !m_UseMotor && m_UseSpring;
    if (!IsKitJointIntact())
        return;
    // Rebuilds only when the motor or the spring is in charge and the kit kind does not suit it.
    // With neither in charge the existing kind stays, since both can act as a plain hinge.
    // Switching the motor off with the spring on, for example, makes m_SpringOnly true while the
    // joint is still revolute, so it is rebuilt as D6.
    if (m_UseMotor != m_SpringOnly && IsD6() != m_SpringOnly)
        RebuildHingeKitJoint();
    else if (IsRevolute())
        ApplyHingeMotorEnabled();
}

void HingeJoint::SetUseSpring(bool use)
{
    CompletePhysicsJobs();
    m_UseSpring = use;
    m_SpringOnly = !m_UseMotor && m_UseSpring;
    if (!IsKitJointIntact())
        return;
    // Switching the spring on while the motor runs changes nothing in the kit. Switching it off
    // without a motor keeps the D6 joint and resends its drive without the spring.
    if (m_UseMotor != m_SpringOnly && IsD6() != m_SpringOnly)
        RebuildHingeKitJoint();
    else if (IsD6())
        ApplyHingeSpring();
}

// The spring joint.

template<typename Fields>
void SpringJoint::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    TransferConnectedBody(fields);
    TransferAnchors(fields, false);
    fields.Basic("m_Spring", m_Spring);
    fields.Basic("m_Damper", m_Damper);
    fields.Basic("m_MinDistance", m_MinDistance);
    fields.Basic("m_MaxDistance", m_MaxDistance);
    fields.Basic("m_Tolerance", m_Tolerance);
    TransferCommonTail(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(SpringJoint)

void SpringJoint::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Spring = 10.0f;
    m_Damper = 0.2f;
    m_Tolerance = 0.025f;
}

void SpringJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Spring = Clamp(m_Spring, 0.0f, kBelowMaxFloat);
    m_Damper = Clamp(m_Damper, 0.0f, kBelowMaxFloat);
    m_MinDistance = Clamp(m_MinDistance, 0.0f, kMaxDistance);
    m_MaxDistance = Clamp(m_MaxDistance, 0.0f, kMaxDistance);
    // The floor is above 0, so a tolerance of 0 or less never reaches the kit once the fields have
    // been checked.
    if (m_Tolerance < 1e-20f)
        m_Tolerance = 1e-20f;
    else if (m_Tolerance > kBelowMaxFloat)
        m_Tolerance = kBelowMaxFloat;
}

void SpringJoint::CreateKitJoint()
{
    CompletePhysicsJobs();
    // An intact joint is kept and only configured again; one that is no longer intact is released
    // first so that a new one can take its place.
    if (m_KitJoint != nullptr && !IsKitJointIntact())
        ReleaseKitJoint();
    if (m_KitJoint == nullptr && !CreateKitJointOfKind(PhysicsKit::kJointDistance))
        return;
    m_KitJoint->setStiffness(m_Spring);
    m_KitJoint->setDamping(m_Damper);
    m_KitJoint->setTolerance(m_Tolerance);
    // The range in order, the minimum first, so a stored pair out of order still makes a range.
    m_KitJoint->setMinDistance(std::min(m_MinDistance, m_MaxDistance));
    m_KitJoint->setMaxDistance(std::max(m_MinDistance, m_MaxDistance));
    // Adds to the flags already set instead of overwriting them. Both ends of the range and the
    // spring have to be enabled for the values above to count.
    m_KitJoint->setDistanceJointFlags(m_KitJoint->getDistanceJointFlags() | PhysicsKit::kDistanceMaxEnabled | PhysicsKit::kDistanceMinEnabled |
                                      PhysicsKit::kDistanceSpringEnabled);
    FinishKitJointSetup(0);
}

void SpringJoint::SetSpring(float spring)
{
    CompletePhysicsJobs();
    m_Spring = Clamp(spring, 0.0f, kBelowMaxFloat);
    // Without an intact kit joint the value is only stored; CreateKitJoint sends it later.
    if (IsKitJointIntact())
        m_KitJoint->setStiffness(m_Spring);
}

void SpringJoint::SetDamper(float damper)
{
    CompletePhysicsJobs();
    m_Damper = Clamp(damper, 0.0f, kBelowMaxFloat);
    if (IsKitJointIntact())
        m_KitJoint->setDamping(m_Damper);
}

void SpringJoint::SetMaxDistance(float distance)
{
    CompletePhysicsJobs();
    m_MaxDistance = Clamp(distance, 0.0f, kMaxDistance);
    if (!IsKitJointIntact())
        return;
    // Both ends are sent, because a new maximum can change which value is the smaller. With a
    // minimum of 3, lowering the maximum from 5 to 1 turns the range 3 to 5 into 1 to 3, while the
    // stored minimum stays 3.
    m_KitJoint->setMinDistance(std::min(m_MinDistance, m_MaxDistance));
    m_KitJoint->setMaxDistance(std::max(m_MinDistance, m_MaxDistance));
}
