/*
 * Turns the stored settings of two joint components into the state of a kit D6 joint. Values
 * arrive through TransferFields, which also converts the first stored form; CheckConsistency then
 * brings them into range. CreateKitJoint makes or reuses the kit joint and fills it. The
 * configurable joint pushes its whole state at once in ApplyD6Settings, while the character joint
 * sends its limits and springs through its own setters, which also serve changes to a live joint.
 * Members keep angles in degrees and are converted on the way to the kit. Methods that touch the
 * kit joint call CompletePhysicsJobs first.
 */
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord ConfigurableJoint::s_Type;
TypeRecord CharacterJoint::s_Type;

using JointLimitsMath::Clamp;
using JointLimitsMath::kBelowMaxFloat;
using JointLimitsMath::kDegreesToRadians;

namespace
{
// Cone angle in radians handed to the kit for a swing limit of 0; the axis itself is then locked
// through its motion.
constexpr float kHalfPi = 1.5707964f;

// Leaves the limit itself alone, because its range differs by use: a length, a swing angle or one
// end of a twist range. The callers bound it.
SoftJointLimit ClampLimitFields(const SoftJointLimit& limit)
{
    SoftJointLimit result = limit;
    result.bounciness = Clamp(limit.bounciness, 0.0f, 1.0f);
    result.contactDistance = Clamp(limit.contactDistance, 0.0f, kBelowMaxFloat);
    return result;
}

// A stored component clamped to the finite floats, NaN taken as the top.
float ClampTarget(float value)
{
    return std::isnan(value) ? kBelowMaxFloat : Clamp(value, -kBelowMaxFloat, kBelowMaxFloat);
}

Vector3f ClampTarget(const Vector3f& v)
{
    return Vector3f(ClampTarget(v.x), ClampTarget(v.y), ClampTarget(v.z));
}

// Works in place; a negative spring or damper becomes 0.
void ClampSpring(SoftJointLimitSpring& spring)
{
    spring.spring = Clamp(spring.spring, 0.0f, kBelowMaxFloat);
    spring.damper = Clamp(spring.damper, 0.0f, kBelowMaxFloat);
}

void ClampDrive(JointDrive& drive)
{
    drive.positionSpring = Clamp(drive.positionSpring, 0.0f, kBelowMaxFloat);
    drive.positionDamper = Clamp(drive.positionDamper, 0.0f, kBelowMaxFloat);
    drive.maximumForce = Clamp(drive.maximumForce, 0.0f, kBelowMaxFloat);
}

// A plain copy without conversion, so the ranges set by ClampDrive are what the kit receives.
PhysicsKit::D6JointDrive KitDrive(const JointDrive& drive)
{
    PhysicsKit::D6JointDrive kit;
    kit.stiffness = drive.positionSpring;
    kit.damping = drive.positionDamper;
    kit.forceLimit = drive.maximumForce;
    kit.flags = 0;
    return kit;
}

template<typename Fields>
void TransferLimitSpring(Fields& fields, const char* name, SoftJointLimitSpring& spring)
{
    fields.Record(name, "SoftJointLimitSpring", &spring, [&] {
        fields.Basic("spring", spring.spring);
        fields.Basic("damper", spring.damper);
    });
}

template<typename Fields>
void TransferLimit(Fields& fields, const char* name, SoftJointLimit& limit)
{
    fields.Record(name, "SoftJointLimit", &limit, [&] {
        fields.Basic("limit", limit.limit);
        fields.Basic("bounciness", limit.bounciness);
        fields.Basic("contactDistance", limit.contactDistance);
    });
}

template<typename Fields>
void TransferDrive(Fields& fields, const char* name, JointDrive& drive)
{
    fields.Record(name, "JointDrive", &drive, [&] {
        // This version belongs to the drive record and is counted apart from the joint's kVersion.
        // The check below therefore has to stay inside the record, and after maximumForce is read,
        // since it overwrites the value just read. ClampDrive later lowers the result to
        // kBelowMaxFloat.
        fields.Version(3);
        fields.Basic("positionSpring", drive.positionSpring);
        fields.Basic("positionDamper", drive.positionDamper);
        fields.Basic("maximumForce", drive.maximumForce);
        // The first form's force limit is not one: such drives get no limit.
        if constexpr (Fields::kChecked)
            if (fields.GetTransfer().IsStoredVersion(1))
                drive.maximumForce = JointLimitsMath::kMaxFloat;
    });
}

// The first stored form of the joints' limits: one limit with a spring of its own.
struct SoftJointLimitWithSpring
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;
};

// Starts from the current limit and bounciness, so a field the read leaves untouched keeps its
// present value, while spring and damper fall back to 0.
SoftJointLimitWithSpring ReadLimitWithSpring(CheckedReadFields& fields, const char* name, const SoftJointLimit& current)
{
    SoftJointLimitWithSpring stored{current.limit, current.bounciness, 0.0f, 0.0f};
    fields.Record(name, "SoftJointLimit_Nuvro4", &stored, [&] {
        fields.Basic("limit", stored.limit);
        fields.Basic("bounciness", stored.bounciness);
        fields.Basic("spring", stored.spring);
        fields.Basic("damper", stored.damper);
    });
    return stored;
}

// One old limit: its spring becomes the limit spring, the limit has no contact distance.
void ReadOldLimit(CheckedReadFields& fields, const char* name, SoftJointLimit& limit, SoftJointLimitSpring& spring)
{
    const SoftJointLimitWithSpring stored = ReadLimitWithSpring(fields, name, limit);
    limit = SoftJointLimit{stored.limit, stored.bounciness, 0.0f};
    spring = SoftJointLimitSpring{stored.spring, stored.damper};
}

// Two old limits sharing one limit spring: the larger spring and the larger damper.
void ReadOldLimitPair(CheckedReadFields& fields, const char* firstName, SoftJointLimit& first, const char* secondName, SoftJointLimit& second,
                      SoftJointLimitSpring& spring)
{
    const SoftJointLimitWithSpring a = ReadLimitWithSpring(fields, firstName, first);
    const SoftJointLimitWithSpring b = ReadLimitWithSpring(fields, secondName, second);
    first = SoftJointLimit{a.limit, a.bounciness, 0.0f};
    second = SoftJointLimit{b.limit, b.bounciness, 0.0f};
    // The two maxima are taken separately and may come from different limits: springs 10 and 30
    // with dampers 5 and 2 give spring 30 and damper 5.
    spring = SoftJointLimitSpring{std::max(a.spring, b.spring), std::max(a.damper, b.damper)};
}

// Only checked reads can meet old data. For the other kinds of Fields the answer is a constant
// false, and the version query isn't even compiled for them.
template<typename Fields>
bool IsFirstStoredForm(Fields& fields)
{
    if constexpr (Fields::kChecked)
        return fields.GetTransfer().IsStoredVersion(1);
    else
        return false;
}

// The joint's frame axes from its primary and secondary axis (X and Y of the frame).
void FrameAxes(const Vector3f& primary, const Vector3f& secondary, Vector3f& axis, Vector3f& normal)
{
    // A primary axis shorter than about 0.003 (squared length below 1e-5) has no usable direction,
    // so X stands in for it. The stored axes need be neither unit length nor perpendicular, as
    // that is settled here on each use.
    axis = SqrMagnitude(primary) < 1e-5f ? Vector3f(1, 0, 0) : primary;
    normal = secondary;
    OrthoNormalize(&axis, &normal);
}
} // namespace

// Exactly 0 has to survive, because ApplyD6Settings reads it as "lock the limited linear axes".
// Anything else becomes a usable length: -5 gives 0.001, and 2 stays 2.
SoftJointLimit ClampLinearLimit(const SoftJointLimit& limit)
{
    SoftJointLimit result = ClampLimitFields(limit);
    if (result.limit != 0.0f)
        result.limit = result.limit < 0.001f ? 0.001f : std::min(result.limit, kBelowMaxFloat);
    return result;
}

// 0 is kept as the mark for a locked swing axis. Other angles are forced into 3 to 177 degrees, so
// -10 gives 3 and 200 gives 177.
SoftJointLimit ClampSwingLimit(const SoftJointLimit& limit)
{
    SoftJointLimit result = ClampLimitFields(limit);
    if (result.limit != 0.0f)
        result.limit = result.limit < 3.0f ? 3.0f : std::min(result.limit, 177.0f);
    return result;
}

// The angles are clamped before they are compared, so the order holds for the final values. With
// low 50 and high 20, which 0 returns 20 and which 1 returns 50; bounciness and contact distance
// still come from the limit that was asked for.
SoftJointLimit ClampAngularLimitPair(const SoftJointLimit& low, const SoftJointLimit& high, int which)
{
    const float lowAngle = Clamp(low.limit, -177.0f, 177.0f);
    const float highAngle = Clamp(high.limit, -177.0f, 177.0f);
    SoftJointLimit result = which == 0 ? low : high;
    result.limit = which == 0 ? std::min(lowAngle, highAngle) : std::max(lowAngle, highAngle);
    return ClampLimitFields(result);
}

// Picks the kit's contact distance in radians. A bouncy limit gets almost none; otherwise a
// positive stored distance wins, with contactDistance serving only for the test and
// kitContactDistance being the same value converted. Failing both, it is 49% of the span, just
// under half, and at most 0.1. A span of 0.1 gives 0.049, and from about 0.204 (11.7 degrees)
// upwards the cap of 0.1 applies.
float LimitContactDistance(float contactDistance, float kitContactDistance, float bounciness, float span)
{
    if (bounciness > 0.0f)
        return 1e-5f;
    if (contactDistance > 0.0f)
        return kitContactDistance;
    return std::min(span * 0.49f, 0.1f);
}

// The configurable joint.

template<typename Fields>
void ConfigurableJoint::TransferFields(Fields& fields)
{
    // The calls follow the stored order listed in the header, so keep the two in step. The version
    // is declared first because the choice of layout further down depends on it.
    fields.Version(kVersion);
    TransferConnectedBody(fields);
    TransferAnchors(fields, true);
    fields.Value("m_SecondaryAxis", m_SecondaryAxis);
    fields.Basic("m_XMotion", m_XMotion, 0x800000u);
    fields.Basic("m_YMotion", m_YMotion, 0x800000u);
    fields.Basic("m_ZMotion", m_ZMotion, 0x800000u);
    fields.Basic("m_AngularXMotion", m_AngularXMotion, 0x800000u);
    fields.Basic("m_AngularYMotion", m_AngularYMotion, 0x800000u);
    fields.Basic("m_AngularZMotion", m_AngularZMotion, 0x800000u);
    bool firstForm = IsFirstStoredForm(fields);
    if constexpr (Fields::kChecked)
    {
        // In the first form the springs sit inside the limits, under the same limit names as
        // today. One of the two branches runs, never both. Low and high X share one new spring, as
        // do Y and Z, while the linear limit keeps its own.
        if (firstForm)
        {
            ReadOldLimit(fields, "m_LinearLimit", m_LinearLimit, m_LinearLimitSpring);
            ReadOldLimitPair(fields, "m_LowAngularXLimit", m_LowAngularXLimit, "m_HighAngularXLimit", m_HighAngularXLimit, m_AngularXLimitSpring);
            ReadOldLimitPair(fields, "m_AngularYLimit", m_AngularYLimit, "m_AngularZLimit", m_AngularZLimit, m_AngularYZLimitSpring);
        }
    }
    if (!firstForm)
    {
        TransferLimitSpring(fields, "m_LinearLimitSpring", m_LinearLimitSpring);
        TransferLimit(fields, "m_LinearLimit", m_LinearLimit);
        TransferLimitSpring(fields, "m_AngularXLimitSpring", m_AngularXLimitSpring);
        TransferLimit(fields, "m_LowAngularXLimit", m_LowAngularXLimit);
        TransferLimit(fields, "m_HighAngularXLimit", m_HighAngularXLimit);
        TransferLimitSpring(fields, "m_AngularYZLimitSpring", m_AngularYZLimitSpring);
        TransferLimit(fields, "m_AngularYLimit", m_AngularYLimit);
        TransferLimit(fields, "m_AngularZLimit", m_AngularZLimit);
    }
    fields.Value("m_TargetPosition", m_TargetPosition);
    fields.Value("m_TargetVelocity", m_TargetVelocity);
    TransferDrive(fields, "m_XDrive", m_XDrive);
    TransferDrive(fields, "m_YDrive", m_YDrive);
    TransferDrive(fields, "m_ZDrive", m_ZDrive);
    fields.Value("m_TargetRotation", m_TargetRotation);
    fields.Value("m_TargetAngularVelocity", m_TargetAngularVelocity);
    fields.Basic("m_RotationDriveMode", m_RotationDriveMode, 0x800000u);
    TransferDrive(fields, "m_AngularXDrive", m_AngularXDrive);
    TransferDrive(fields, "m_AngularYZDrive", m_AngularYZDrive);
    TransferDrive(fields, "m_SlerpDrive", m_SlerpDrive);
    fields.Basic("m_ProjectionMode", m_ProjectionMode, 0x800000u);
    fields.Basic("m_ProjectionDistance", m_ProjectionDistance);
    fields.Basic("m_ProjectionAngle", m_ProjectionAngle);
    fields.Basic("m_ConfiguredInWorldSpace", m_ConfiguredInWorldSpace);
    fields.Basic("m_SwapBodies", m_SwapBodies);
    fields.Align();
    TransferCommonTail(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(ConfigurableJoint)

void ConfigurableJoint::ResetToDefaults()
{
    Super::ResetToDefaults();
    // With the zero limits set below, changing a motion to 1 without also giving a limit locks
    // that axis in ApplyD6Settings.
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring();
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_TargetRotation = Quaternionf(0, 0, 0, 1);
    m_SecondaryAxis = Vector3f(0, 1, 0);
}

// ApplyD6Settings relies on these ranges: it converts and copies the values, and apart from the
// twist contact distance it doesn't clamp them again.
void ConfigurableJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_LinearLimit = ClampLinearLimit(m_LinearLimit);
    // The second call works with the low limit the first has just stored, so low is at most high
    // afterwards.
    m_LowAngularXLimit = ClampAngularLimitPair(m_LowAngularXLimit, m_HighAngularXLimit, 0);
    m_HighAngularXLimit = ClampAngularLimitPair(m_LowAngularXLimit, m_HighAngularXLimit, 1);
    m_AngularYLimit = ClampSwingLimit(m_AngularYLimit);
    m_AngularZLimit = ClampSwingLimit(m_AngularZLimit);
    for (SoftJointLimitSpring* spring : {&m_LinearLimitSpring, &m_AngularXLimitSpring, &m_AngularYZLimitSpring})
        ClampSpring(*spring);
    for (JointDrive* drive : {&m_XDrive, &m_YDrive, &m_ZDrive, &m_AngularYZDrive, &m_AngularXDrive, &m_SlerpDrive})
        ClampDrive(*drive);
    m_ProjectionDistance = Clamp(m_ProjectionDistance, 0.0f, kBelowMaxFloat);
    m_ProjectionAngle = Clamp(m_ProjectionAngle, 0.0f, 180.0f);
    // Infinite components end at the largest magnitude allowed, with their sign kept.
    m_TargetPosition = ClampTarget(m_TargetPosition);
    m_TargetVelocity = ClampTarget(m_TargetVelocity);
    m_TargetAngularVelocity = ClampTarget(m_TargetAngularVelocity);
    // One non-finite component discards the whole rotation, since clamping it alone would produce
    // some unrelated rotation. A finite quaternion is left as it is.
    const Quaternionf& q = m_TargetRotation;
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        m_TargetRotation = Quaternionf(0, 0, 0, 1);
}

// m_ConfiguredInWorldSpace concerns the axes alone; the anchor is in the own body's space either
// way and goes through the Transform. Without a Transform the stored anchor and the
// orthonormalised axes are returned untransformed.
void ConfigurableJoint::GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    CompletePhysicsJobs();
    FrameAxes(m_Axis, m_SecondaryAxis, axis, normal);
    Transform* transform = GetOwnTransform();
    anchor = transform != nullptr ? transform->TransformPoint(m_Anchor) : m_Anchor;
    if (!m_ConfiguredInWorldSpace && transform != nullptr)
    {
        axis = transform->TransformDirection(axis);
        normal = transform->TransformDirection(normal);
    }
}

// Writes the complete state to the kit joint and does nothing if there is none. It tests only for
// null, so CreateKitJoint checks that the joint is intact before calling.
void ConfigurableJoint::ApplyD6Settings()
{
    CompletePhysicsJobs();
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::Joint& kit = *m_KitJoint;
    using PhysicsKit::D6Axis;
    using PhysicsKit::D6Motion;
    // The stored numbers are cast straight to D6Motion, so they have to match the kit's values; 1
    // is the limited motion tested below. Angular Y maps to swing 1, Z to swing 2 and X to twist.
    // The motions go first because the zero-limit cases further down replace some of them with a
    // lock, which would be lost if this block ran later.
    kit.setMotion(PhysicsKit::kD6X, D6Motion(m_XMotion));
    kit.setMotion(PhysicsKit::kD6Y, D6Motion(m_YMotion));
    kit.setMotion(PhysicsKit::kD6Z, D6Motion(m_ZMotion));
    kit.setMotion(PhysicsKit::kD6Swing1, D6Motion(m_AngularYMotion));
    kit.setMotion(PhysicsKit::kD6Swing2, D6Motion(m_AngularZMotion));
    kit.setMotion(PhysicsKit::kD6Twist, D6Motion(m_AngularXMotion));

    if (m_LinearLimit.limit != 0.0f)
    {
        PhysicsKit::JointLinearLimit linear;
        linear.restitution = m_LinearLimit.bounciness;
        linear.bounceThreshold = 0.0f;
        linear.stiffness = m_LinearLimitSpring.spring;
        linear.damping = m_LinearLimitSpring.damper;
        // Same order of choice as LimitContactDistance, but as a length and with a fixed 0.01 as
        // the fallback instead of a share of the span.
        linear.contactDistance = m_LinearLimit.bounciness > 0.0f ? 1e-5f : (m_LinearLimit.contactDistance > 0.0f ? m_LinearLimit.contactDistance : 0.01f);
        linear.value = m_LinearLimit.limit;
        kit.setLinearLimit(linear);
    }
    else
    {
        // A limit of nothing: the limited linear axes are locked.
        const int32_t motions[3] = {m_XMotion, m_YMotion, m_ZMotion};
        // The loop index doubles as the D6Axis value, so this needs kD6X, kD6Y and kD6Z to be 0, 1
        // and 2.
        for (uint32_t axis = 0; axis < 3; ++axis)
            if (motions[axis] == 1)
                kit.setMotion(D6Axis(axis), PhysicsKit::kD6Locked);
    }

    PhysicsKit::JointLimitCone cone;
    cone.yAngle = m_AngularYLimit.limit == 0.0f ? kHalfPi : m_AngularYLimit.limit * kDegreesToRadians;
    cone.zAngle = m_AngularZLimit.limit == 0.0f ? kHalfPi : m_AngularZLimit.limit * kDegreesToRadians;
    cone.restitution = m_AngularYLimit.bounciness;
    cone.bounceThreshold = 0.5f;
    cone.stiffness = m_AngularYZLimitSpring.spring;
    cone.damping = m_AngularYZLimitSpring.damper;
    cone.contactDistance = LimitContactDistance(m_AngularYLimit.contactDistance, m_AngularYLimit.contactDistance * kDegreesToRadians,
                                                m_AngularYLimit.bounciness, std::min(cone.yAngle, cone.zAngle));
    kit.setSwingLimit(cone);
    // Locks only an axis that was set to limited; one with another motion keeps it even when its
    // limit is 0.
    if (m_AngularYLimit.limit == 0.0f && m_AngularYMotion == 1)
        kit.setMotion(PhysicsKit::kD6Swing1, PhysicsKit::kD6Locked);
    if (m_AngularZLimit.limit == 0.0f && m_AngularZMotion == 1)
        kit.setMotion(PhysicsKit::kD6Swing2, PhysicsKit::kD6Locked);

    // Low and high share one restitution and one contact distance, both taken from the low limit.
    // Unlike in LimitContactDistance, a stored distance is also cut to the span: for -10 to 10
    // degrees, a distance of 30 degrees (0.524) becomes 0.349.
    PhysicsKit::JointAngularLimitPair twist;
    twist.lower = m_LowAngularXLimit.limit * kDegreesToRadians;
    twist.upper = m_HighAngularXLimit.limit * kDegreesToRadians;
    const float span = twist.upper - twist.lower;
    twist.restitution = m_LowAngularXLimit.bounciness;
    twist.bounceThreshold = 0.5f;
    twist.stiffness = m_AngularXLimitSpring.spring;
    twist.damping = m_AngularXLimitSpring.damper;
    if (m_LowAngularXLimit.bounciness > 0.0f)
        twist.contactDistance = 1e-5f;
    else if (m_LowAngularXLimit.contactDistance > 0.0f)
        twist.contactDistance = Clamp(m_LowAngularXLimit.contactDistance * kDegreesToRadians, 0.0f, span);
    else
        twist.contactDistance = std::min(span * 0.49f, 0.1f);
    kit.setTwistLimit(twist);
    // Equal angles leave no room to twist, so a limited twist becomes a lock. This has to come
    // after the motions set at the top.
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_AngularXMotion == 1)
        kit.setMotion(PhysicsKit::kD6Twist, PhysicsKit::kD6Locked);

    kit.setDrive(PhysicsKit::kD6DriveX, KitDrive(m_XDrive));
    kit.setDrive(PhysicsKit::kD6DriveY, KitDrive(m_YDrive));
    kit.setDrive(PhysicsKit::kD6DriveZ, KitDrive(m_ZDrive));
    // Rotation is driven either as a whole by the slerp drive or, in mode 0, by separate drives
    // for twist and swing.
    if (m_RotationDriveMode != 0)
        kit.setDrive(PhysicsKit::kD6DriveSlerp, KitDrive(m_SlerpDrive));
    else
    {
        kit.setDrive(PhysicsKit::kD6DriveTwist, KitDrive(m_AngularXDrive));
        kit.setDrive(PhysicsKit::kD6DriveSwing, KitDrive(m_AngularYZDrive));
    }
    kit.setDrivePosition(PhysicsKit::Pose{ToKit(m_TargetRotation), ToKit(m_TargetPosition)});
    kit.setDriveVelocity(ToKit(m_TargetVelocity), ToKit(m_TargetAngularVelocity));

    // The tolerances are written in every mode, but the projection flag is switched on for mode 1
    // alone.
    kit.setProjectionLinearTolerance(m_ProjectionDistance);
    kit.setProjectionAngularTolerance(m_ProjectionAngle * kDegreesToRadians);
    kit.setConstraintFlag(PhysicsKit::kConstraintProjection, m_ProjectionMode == 1);
}

void ConfigurableJoint::CreateKitJoint()
{
    CompletePhysicsJobs();
    // An intact kit joint is kept and just gets its settings again; one that is no longer intact
    // is released first. The next test relies on m_KitJoint being null after the release. If
    // creation fails, nothing is applied.
    if (m_KitJoint != nullptr && !IsKitJointIntact())
        ReleaseKitJoint();
    if (m_KitJoint == nullptr && !CreateKitJointOfKind(PhysicsKit::kJointD6))
        return;
    ApplyD6Settings();
    // Comes after the settings, and passes actor slot 1 for the own body when m_SwapBodies is set,
    // otherwise 0.
    FinishKitJointSetup(OwnActorIndex());
}

// The character joint.

template<typename Fields>
void CharacterJoint::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    TransferConnectedBody(fields);
    TransferAnchors(fields, true);
    fields.Value("m_SwingAxis", m_SwingAxis);
    bool firstForm = IsFirstStoredForm(fields);
    if constexpr (Fields::kChecked)
    {
        // Here too the old springs sit inside the limits: the twist pair and the swing pair each
        // merge into one spring.
        if (firstForm)
        {
            ReadOldLimitPair(fields, "m_LowTwistLimit", m_LowTwistLimit, "m_HighTwistLimit", m_HighTwistLimit, m_TwistLimitSpring);
            ReadOldLimitPair(fields, "m_Swing1Limit", m_Swing1Limit, "m_Swing2Limit", m_Swing2Limit, m_SwingLimitSpring);
        }
    }
    if (!firstForm)
    {
        TransferLimitSpring(fields, "m_TwistLimitSpring", m_TwistLimitSpring);
        TransferLimit(fields, "m_LowTwistLimit", m_LowTwistLimit);
        TransferLimit(fields, "m_HighTwistLimit", m_HighTwistLimit);
        TransferLimitSpring(fields, "m_SwingLimitSpring", m_SwingLimitSpring);
        TransferLimit(fields, "m_Swing1Limit", m_Swing1Limit);
        TransferLimit(fields, "m_Swing2Limit", m_Swing2Limit);
    }
    fields.Basic("m_EnableProjection", m_EnableProjection);
    fields.Align();
    fields.Basic("m_ProjectionDistance", m_ProjectionDistance);
    fields.Basic("m_ProjectionAngle", m_ProjectionAngle);
    TransferCommonTail(fields);
}

NUVRO_DEFINE_FIELD_TRANSFERS(CharacterJoint)

void CharacterJoint::ResetToDefaults()
{
    Super::ResetToDefaults();
    // The member initialisers leave the limits and projection values at 0, and zero limits would
    // lock twist and swing. The usable starting ranges come from here.
    m_TwistLimitSpring = SoftJointLimitSpring();
    m_LowTwistLimit = SoftJointLimit{-20.0f, 0.0f, 0.0f};
    m_HighTwistLimit = SoftJointLimit{70.0f, 0.0f, 0.0f};
    m_SwingLimitSpring = SoftJointLimitSpring();
    m_Swing1Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    m_Swing2Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

// Applies the same clamping as the setters, so values that passed through here aren't changed when
// CreateKitJoint sends them through those setters.
void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_LowTwistLimit = ClampAngularLimitPair(m_LowTwistLimit, m_HighTwistLimit, 0);
    m_HighTwistLimit = ClampAngularLimitPair(m_LowTwistLimit, m_HighTwistLimit, 1);
    m_Swing1Limit = ClampSwingLimit(m_Swing1Limit);
    m_Swing2Limit = ClampSwingLimit(m_Swing2Limit);
    ClampSpring(m_TwistLimitSpring);
    ClampSpring(m_SwingLimitSpring);
    m_ProjectionDistance = Clamp(m_ProjectionDistance, 0.0f, kBelowMaxFloat);
    m_ProjectionAngle = Clamp(m_ProjectionAngle, 0.0f, 180.0f);
}

// This joint has no world-space option, so the axes are turned with the Transform whenever there
// is one.
void CharacterJoint::GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    CompletePhysicsJobs();
    FrameAxes(m_Axis, m_SwingAxis, axis, normal);
    Transform* transform = GetOwnTransform();
    anchor = transform != nullptr ? transform->TransformPoint(m_Anchor) : m_Anchor;
    if (transform != nullptr)
    {
        axis = transform->TransformDirection(axis);
        normal = transform->TransformDirection(normal);
    }
}

// The axis is stored as given, since FrameAxes orthonormalises it on use. A live joint has only
// its frame rotations updated, as the anchor doesn't depend on this axis; an inactive or missing
// one just keeps the new value.
void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    CompletePhysicsJobs();
    m_SwingAxis = axis;
    if (IsActiveJoint() && IsKitJointIntact())
        UpdateLocalFrames(kFrameRotations);
}

// The new low is held against the stored high, which never moves here: asking for 80 with a high
// of 70 stores 70 and locks the twist. The member is updated even without an intact kit joint, so
// the value is there when one is created.
void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    CompletePhysicsJobs();
    m_LowTwistLimit = ClampAngularLimitPair(limit, m_HighTwistLimit, 0);
    if (!IsKitJointIntact())
        return;
    // Read, change and write back, so that the upper angle and the spring values already in the
    // kit survive.
    PhysicsKit::JointAngularLimitPair twist = m_KitJoint->getTwistLimit();
    twist.restitution = m_LowTwistLimit.bounciness;
    twist.lower = m_LowTwistLimit.limit * kDegreesToRadians;
    twist.contactDistance = LimitContactDistance(m_LowTwistLimit.contactDistance, m_LowTwistLimit.contactDistance * kDegreesToRadians,
                                                 twist.restitution, twist.upper - twist.lower);
    // Limited is set first to undo a lock left by earlier equal angles; the lock returns at the
    // end if the angles are equal now.
    m_KitJoint->setMotion(PhysicsKit::kD6Twist, PhysicsKit::kD6Limited);
    m_KitJoint->setTwistLimit(twist);
    if (twist.upper == twist.lower)
        m_KitJoint->setMotion(PhysicsKit::kD6Twist, PhysicsKit::kD6Locked);
}

// Mirror of SetLowTwistLimit: a high of -30 against a low of -20 is stored as -20.
void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    CompletePhysicsJobs();
    m_HighTwistLimit = ClampAngularLimitPair(m_LowTwistLimit, limit, 1);
    if (!IsKitJointIntact())
        return;
    PhysicsKit::JointAngularLimitPair twist = m_KitJoint->getTwistLimit();
    // The kit keeps one restitution and one contact distance for both ends, so whichever of the
    // low and high setters ran last decides them.
    twist.restitution = m_HighTwistLimit.bounciness;
    twist.upper = m_HighTwistLimit.limit * kDegreesToRadians;
    twist.contactDistance = LimitContactDistance(m_HighTwistLimit.contactDistance, m_HighTwistLimit.contactDistance * kDegreesToRadians,
                                                 twist.restitution, twist.upper - twist.lower);
    m_KitJoint->setMotion(PhysicsKit::kD6Twist, PhysicsKit::kD6Limited);
    m_KitJoint->setTwistLimit(twist);
    if (twist.upper == twist.lower)
        m_KitJoint->setMotion(PhysicsKit::kD6Twist, PhysicsKit::kD6Locked);
}

// Shared by both swing setters: the first limit drives the cone's Y angle and swing 1, the second
// its Z angle and swing 2. The other angle stays as the kit has it, while restitution and contact
// distance, held once per cone, follow the limit set last.
void CharacterJoint::SetSwingLimit(const SoftJointLimit& limit, bool first)
{
    CompletePhysicsJobs();
    SoftJointLimit& kept = first ? m_Swing1Limit : m_Swing2Limit;
    kept = ClampSwingLimit(limit);
    if (!IsKitJointIntact())
        return;
    PhysicsKit::JointLimitCone cone = m_KitJoint->getSwingLimit();
    cone.restitution = kept.bounciness;
    // As in ApplyD6Settings, 0 puts a quarter turn in the cone and the axis is locked below. A
    // limit of 40 degrees gives 0.698.
    const float angle = kept.limit == 0.0f ? kHalfPi : kept.limit * kDegreesToRadians;
    (first ? cone.yAngle : cone.zAngle) = angle;
    cone.contactDistance = LimitContactDistance(kept.contactDistance, kept.contactDistance * kDegreesToRadians, cone.restitution,
                                                std::min(cone.yAngle, cone.zAngle));
    const PhysicsKit::D6Axis axis = first ? PhysicsKit::kD6Swing1 : PhysicsKit::kD6Swing2;
    m_KitJoint->setMotion(axis, PhysicsKit::kD6Limited);
    m_KitJoint->setSwingLimit(cone);
    // Must follow the switch to limited above, which would otherwise undo the lock.
    if (kept.limit == 0.0f)
        m_KitJoint->setMotion(axis, PhysicsKit::kD6Locked);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    SetSwingLimit(limit, true);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    SetSwingLimit(limit, false);
}

void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    CompletePhysicsJobs();
    m_TwistLimitSpring = spring;
    ClampSpring(m_TwistLimitSpring);
    if (!IsKitJointIntact())
        return;
    PhysicsKit::JointAngularLimitPair twist = m_KitJoint->getTwistLimit();
    twist.stiffness = m_TwistLimitSpring.spring;
    twist.damping = m_TwistLimitSpring.damper;
    // Recomputed from the low limit's distance, the restitution already in the kit and the current
    // span, so the angles should be in the kit before this runs.
    twist.contactDistance = LimitContactDistance(m_LowTwistLimit.contactDistance, m_LowTwistLimit.contactDistance * kDegreesToRadians,
                                                 twist.restitution, twist.upper - twist.lower);
    m_KitJoint->setTwistLimit(twist);
}

// Touches stiffness and damping alone; the angles, restitution and contact distance in the cone
// stay as they were.
void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    CompletePhysicsJobs();
    m_SwingLimitSpring = spring;
    ClampSpring(m_SwingLimitSpring);
    if (!IsKitJointIntact())
        return;
    PhysicsKit::JointLimitCone cone = m_KitJoint->getSwingLimit();
    cone.stiffness = m_SwingLimitSpring.spring;
    cone.damping = m_SwingLimitSpring.damper;
    m_KitJoint->setSwingLimit(cone);
}

void CharacterJoint::CreateKitJoint()
{
    CompletePhysicsJobs();
    if (m_KitJoint != nullptr && !IsKitJointIntact())
        ReleaseKitJoint();
    if (m_KitJoint == nullptr && !CreateKitJointOfKind(PhysicsKit::kJointD6))
        return;
    for (PhysicsKit::D6Axis axis : {PhysicsKit::kD6X, PhysicsKit::kD6Y, PhysicsKit::kD6Z})
        m_KitJoint->setMotion(axis, PhysicsKit::kD6Locked);
    // Starting state only: the limit setters below turn an axis to locked where its limit is 0 or
    // the twist angles are equal.
    for (PhysicsKit::D6Axis axis : {PhysicsKit::kD6Twist, PhysicsKit::kD6Swing1, PhysicsKit::kD6Swing2})
        m_KitJoint->setMotion(axis, PhysicsKit::kD6Limited);
    m_KitJoint->setProjectionLinearTolerance(m_ProjectionDistance);
    m_KitJoint->setProjectionAngularTolerance(m_ProjectionAngle * kDegreesToRadians);
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintProjection, m_EnableProjection);
    // The order matters. The low setter still meets whatever upper angle the kit joint holds, and
    // the high setter then sees both ends and settles span, contact distance and lock. Likewise
    // the second swing setter works with both cone angles. The springs come last, because the
    // twist spring setter derives the contact distance from the finished span.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    // The own body takes slot 0, as this joint has no option to swap the bodies.
    FinishKitJointSetup(0);
}
