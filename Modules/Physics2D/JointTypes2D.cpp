// The concrete 2D joint types: their stored fields and clamps, the solver joint each makes,
// the state two of them keep across re-creation and the animated values each pushes into
// a live solver joint.

#include <cfloat>
#include <cmath>

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_friction_joint.h>
#include <box2d/b2_motor_joint.h>
#include <box2d/b2_mouse_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

// Turns the stored fields of nine joint components into Box2D joints and keeps the live joint in
// step with them. Create asks MayCreate first, fills a Box2D definition and hands it to
// CreateSolverJoint; the types with a spring call UpdateSoftness afterwards, because it reads the
// bodies of the finished joint. m_SolverJoint is the link the methods share: setters and OnLoaded
// test it for null and cast it to the Box2D type that Create made, so those two must change
// together. OnLoaded goes beyond its base call only for animated loads. The fixed, hinge and
// slider joints also carry a reference angle from DestroySolverJoint to the next Create.
TypeRecord DistanceJoint2D::s_Type;
TypeRecord SpringJoint2D::s_Type;
TypeRecord FixedJoint2D::s_Type;
TypeRecord FrictionJoint2D::s_Type;
TypeRecord HingeJoint2D::s_Type;
TypeRecord SliderJoint2D::s_Type;
TypeRecord WheelJoint2D::s_Type;
TypeRecord RelativeJoint2D::s_Type;
TypeRecord TargetJoint2D::s_Type;

namespace
{
// Largest magnitude the clamps let through, for distances, forces, speeds, angles and frequencies
// alike.
constexpr float kJointLimit = 1000000.0f;
// Lower bound for joint lengths. It equals Box2D's linear slop at the default length scale, so a
// rope's maximum length does not fall below the minimum it is given.
constexpr float kShortestJointDistance = 0.005f;
constexpr float kJointPi = 3.14159265f;
// Bit of the load mode that marks an animated load; each OnLoaded here returns right after its
// base call when it is clear.
constexpr int kAnimatedLoadBit = 0x10;

// Clamps with NaN left as it is.
float ClampJointValue(float value, float low, float high)
{
    // Both comparisons are false for NaN, so it falls through to the last return. Infinities do
    // compare and land on a bound: with a range of 0 to 1000000, positive infinity becomes 1000000
    // and negative infinity becomes 0.
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// One bad component discards the whole vector: (3, NaN) becomes (0, 0), not (3, 0). Finite values
// pass at any size, since there is no range clamp here.
void ZeroUnlessFiniteJointVector(Vector2f& vector)
{
    if (!std::isfinite(vector.x) || !std::isfinite(vector.y))
        vector = Vector2f(0, 0);
}

b2Vec2 ToB2(const Vector2f& vector) { return b2Vec2(vector.x, vector.y); }

// The mass a linear spring between two bodies moves; a static or kinematic side counts as
// immovable.
float LinearSpringMass(const b2Body& a, const b2Body& b)
{
    // Box2D reports mass 0 for static and kinematic bodies, which is what the tests below rely on.
    // Masses 2 and 6 give 12 / 8 = 1.5; masses 0 and 6 give 6; two zeros give 0, and with that a
    // stiffness of 0.
    const float massA = a.GetMass();
    const float massB = b.GetMass();
    if (massA > 0 && massB > 0)
        return massA * massB / (massA + massB);
    return massA > 0 ? massA : massB;
}

// The rotational counterpart of LinearSpringMass, for springs that resist turning. Inertias 3 and
// 6 give 18 / 9 = 2, and a side with inertia 0 leaves the other side's value.
float AngularSpringInertia(const b2Body& a, const b2Body& b)
{
    const float inertiaA = a.GetInertia();
    const float inertiaB = b.GetInertia();
    if (inertiaA > 0 && inertiaB > 0)
        return inertiaA * inertiaB / (inertiaA + inertiaB);
    return inertiaA > 0 ? inertiaA : inertiaB;
}

// A frequency in Hz and a damping ratio as the solver's stiffness and damping for the mass
// given: stiffness m·ω², damping 2·m·ζ·ω with ω = 2π·f.
void SoftnessOf(float mass, float frequency, float dampingRatio, float& stiffness, float& damping)
{
    // Mass 2, frequency 1 and ratio 0.5 give omega 6.283, stiffness 2 * 39.48 = 78.96 and damping
    // 2 * 2 * 0.5 * 6.283 = 12.57. A frequency of 0 makes both results 0, whatever the mass.
    const float omega = 2.0f * kJointPi * frequency;
    stiffness = mass * omega * omega;
    damping = 2.0f * mass * dampingRatio * omega;
}

// The hinge, slider and wheel joints share this, so a change to the names or order here changes
// the stored layout of all three.
template<typename Fields>
void TransferMotor(Fields& fields, JointMotor2D& motor)
{
    fields.Record("m_Motor", "JointMotor2D", &motor, [&] {
        fields.Basic("m_MotorSpeed", motor.m_MotorSpeed);
        fields.Basic("m_MaximumMotorForce", motor.m_MaximumMotorForce);
    });
}

void ClampMotor(JointMotor2D& motor)
{
    // The speed keeps its sign, which gives the direction of the motor. The force is a magnitude,
    // so negative values become 0.
    motor.m_MotorSpeed = ClampJointValue(motor.m_MotorSpeed, -kJointLimit, kJointLimit);
    motor.m_MaximumMotorForce = ClampJointValue(motor.m_MaximumMotorForce, 0, kJointLimit);
}

// Guarantees an ordered pair for finite input by raising the upper limit to the lower one instead
// of swapping them: 5 and 2 become 5 and 5. The comparison comes after both clamps, so it sees the
// values that will really be kept.
void ClampTranslationLimits(JointTranslationLimits2D& limits)
{
    limits.m_LowerTranslation = ClampJointValue(limits.m_LowerTranslation, -kJointLimit, kJointLimit);
    limits.m_UpperTranslation = ClampJointValue(limits.m_UpperTranslation, -kJointLimit, kJointLimit);
    if (limits.m_UpperTranslation < limits.m_LowerTranslation)
        limits.m_UpperTranslation = limits.m_LowerTranslation;
}

// Anchors that coincide measure 0, which comes out as 0.005, so an automatic distance obeys the
// same range as one typed in.
float AutoDistance(float measured) { return ClampJointValue(measured, kShortestJointDistance, kJointLimit); }

// The relative angle the two bodies have now: connected (or ground) minus own.
float CurrentReferenceAngle(const Joint2D& joint)
{
    // Box2D angles are in radians and count full turns. The own body is body A of the joint, so
    // connected minus own matches Box2D's sense of a reference angle: own at 0.5 and connected at
    // 0.8 give 0.3. A missing body gives 0.
    const b2Body* own = joint.GetSolverBody();
    const b2Body* connected = joint.GetConnectedSolverBody();
    if (own == nullptr || connected == nullptr)
        return 0;
    return connected->GetAngle() - own->GetAngle();
}

// Box2D bodies carry no scale, so anchors in a component's local space have to be multiplied by
// this before the solver gets them. Without a game object or transform the result is (1, 1), which
// leaves the anchor as it is.
Vector2f TransformScale(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return Vector2f(1, 1);
    const Vector3f scale = transform->GetLossyScale();
    return Vector2f(scale.x, scale.y);
}
// An animated load writes the motor and the limits again through their setters, which
// switch both on; the switches as stored then stand again, in the component and in its
// solver joint.
template<typename SolverJoint, typename Joint, typename Limits>
void ReapplyAnimatedMotorAndLimits(Joint& component, b2Joint* solverJoint, bool& useMotor, bool& useLimits, const JointMotor2D& motor, const Limits& limits)
{
    // useMotor and useLimits refer to the component's own fields, which the setters below
    // overwrite with true. They must therefore be copied before the first setter runs.
    const bool storedMotor = useMotor;
    const bool storedLimits = useLimits;
    // The motor and limits passed in are also references to the component's own fields. Handing
    // over temporary copies keeps a setter from reading its argument out of the field it is
    // writing.
    component.SetMotor(JointMotor2D(motor));
    component.SetLimits(Limits(limits));
    useMotor = storedMotor;
    useLimits = storedLimits;
    // The cast is unchecked, so SolverJoint has to be the Box2D type that the component's Create
    // made. With no live joint only the component's switches are restored.
    if (SolverJoint* joint = static_cast<SolverJoint*>(solverJoint))
    {
        joint->EnableMotor(storedMotor);
        joint->EnableLimit(storedLimits);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------
// DistanceJoint2D: a rigid rod, or with m_MaxDistanceOnly a rope that only keeps the bodies
// from parting further than the distance.

template<typename Fields>
void DistanceJoint2D::TransferFields(Fields& fields)
{
    // The order of the calls and the Align after a flag are the stored layout; moving one changes
    // how existing data is read.
    fields.Version(kVersion);
    fields.Basic("m_AutoConfigureDistance", m_AutoConfigureDistance);
    fields.Align();
    fields.Basic("m_Distance", m_Distance);
    fields.Basic("m_MaxDistanceOnly", m_MaxDistanceOnly);
    fields.Align();
    // The version test is compiled only for transfers with kChecked; the others need not offer
    // GetTransfer. It comes after the fields have been read, as reading would otherwise overwrite
    // the result. Data of version 3 or older gets automatic distance switched off, so Create uses
    // the stored distance and does not replace it with a measured one.
    if constexpr (Fields::kChecked)
        if (fields.GetTransfer().IsStoredVersionAtMost(3))
            m_AutoConfigureDistance = false;
}

NUVRO_DEFINE_FIELD_TRANSFERS(DistanceJoint2D)

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJointValue(m_Distance, kShortestJointDistance, kJointLimit);
}

void DistanceJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    // Set after the base defaults so that this type's value is the one that stands.
    m_AutoConfigureConnectedAnchor = false;
    m_AutoConfigureDistance = true;
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2DistanceJointDef definition;
    Vector2f anchorA, anchorB;
    // The anchors must be settled first, because the automatic distance is measured between them.
    ConfigureAnchors(anchorA, anchorB);
    definition.localAnchorA = ToB2(anchorA);
    definition.localAnchorB = ToB2(anchorB);
    // The measured length is written back to the field, so the component shows what the solver
    // got. A joint created in play mode keeps the m_Distance it has, even with the automatic
    // setting on.
    if (m_AutoConfigureDistance && !m_CreatedInPlayMode)
        m_Distance = AutoDistance(GetAnchorDistance(anchorA, anchorB));
    definition.length = m_Distance;
    // Zero stiffness leaves the spring out altogether; the minimum and maximum lengths below do
    // all the work.
    definition.stiffness = 0;
    definition.damping = 0;
    if (m_MaxDistanceOnly)
    {
        // A rope: free up to its length, taut there.
        definition.minLength = b2_linearSlop;
        definition.maxLength = m_Distance;
    }
    else
    {
        // A rod: the solver holds a length only when its minimum and maximum meet.
        definition.minLength = m_Distance;
        definition.maxLength = m_Distance;
    }
    // Records what kind of joint the solver now holds. OnLoaded goes by this and not by
    // m_MaxDistanceOnly, which may have changed since the joint was made.
    m_MadeRope = m_MaxDistanceOnly;
    CreateSolverJoint(definition);
}

void DistanceJoint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAnimatedLoadBit) == 0)
        return;
    // The clamp comes before the push, so the component and the solver end up with the same
    // length. It happens even when there is no live joint, leaving a valid value for the next
    // Create.
    m_Distance = ClampJointValue(m_Distance, kShortestJointDistance, kJointLimit);
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_SolverJoint);
    if (joint == nullptr)
        return;
    // A rope's minimum stays at the linear slop from creation, so moving the maximum is enough.
    if (m_MadeRope)
    {
        joint->SetMaxLength(m_Distance);
        return;
    }
    joint->SetLength(m_Distance);
    // Box2D holds the minimum at or below the current maximum and the maximum at or above the
    // current minimum. Opening the maximum first lets the rod move either way. Going from 2 to 5
    // without this step, the minimum would stick at 2 and the maximum go to 5, leaving a slack
    // range where a rigid length was wanted.
    joint->SetMaxLength(FLT_MAX);
    joint->SetMinLength(m_Distance);
    joint->SetMaxLength(m_Distance);
}

// ---------------------------------------------------------------------------------------
// SpringJoint2D

template<typename Fields>
void SpringJoint2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_AutoConfigureDistance", m_AutoConfigureDistance);
    fields.Align();
    fields.Basic("m_Distance", m_Distance);
    fields.Basic("m_DampingRatio", m_DampingRatio);
    fields.Basic("m_Frequency", m_Frequency);
    // As in the distance joint, data of version 3 or older keeps its stored distance instead of
    // having it measured again.
    if constexpr (Fields::kChecked)
        if (fields.GetTransfer().IsStoredVersionAtMost(3))
            m_AutoConfigureDistance = false;
}

NUVRO_DEFINE_FIELD_TRANSFERS(SpringJoint2D)

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJointValue(m_Distance, kShortestJointDistance, kJointLimit);
    // 0 lets the spring swing undamped and 1 is critical damping, so the ratio has a range of its
    // own in place of the general limit.
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0, 1);
    m_Frequency = ClampJointValue(m_Frequency, 0, kJointLimit);
}

void SpringJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_AutoConfigureConnectedAnchor = false;
    m_AutoConfigureDistance = true;
    m_Distance = 1.0f;
    m_DampingRatio = 0;
    m_Frequency = 1.0f;
}

void SpringJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2DistanceJointDef definition;
    Vector2f anchorA, anchorB;
    ConfigureAnchors(anchorA, anchorB);
    definition.localAnchorA = ToB2(anchorA);
    definition.localAnchorB = ToB2(anchorB);
    // Same rule as in the distance joint: measured and written back unless the joint was created
    // in play mode. For a spring this is the rest length, so it starts without tension.
    if (m_AutoConfigureDistance && !m_CreatedInPlayMode)
        m_Distance = AutoDistance(GetAnchorDistance(anchorA, anchorB));
    // With a frequency above 0 the definition keeps Box2D's own minimum of 0 and maximum of
    // FLT_MAX, so the spring may stretch and shrink freely around this length.
    definition.length = m_Distance;
    // Frequency 0 is a rigid rod; the solver's spring needs room between min and max.
    if (!(m_Frequency > 0))
    {
        definition.minLength = m_Distance;
        definition.maxLength = m_Distance;
    }
    CreateSolverJoint(definition);
    // Has to follow creation, since stiffness and damping depend on the masses of the two bodies
    // the joint was given.
    UpdateSoftness();
}

// Turns frequency and ratio into Box2D's stiffness and damping using the masses as they are at
// this moment. The solver keeps the resulting numbers, so a later change of mass takes effect only
// when this runs again.
void SpringJoint2D::UpdateSoftness()
{
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_SolverJoint);
    if (joint == nullptr)
        return;
    float stiffness = 0, damping = 0;
    if (m_Frequency > 0)
        SoftnessOf(LinearSpringMass(*joint->GetBodyA(), *joint->GetBodyB()), m_Frequency, m_DampingRatio, stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void SpringJoint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAnimatedLoadBit) == 0)
        return;
    m_Distance = ClampJointValue(m_Distance, kShortestJointDistance, kJointLimit);
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0, 1);
    m_Frequency = ClampJointValue(m_Frequency, 0, kJointLimit);
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_SolverJoint);
    if (joint == nullptr)
        return;
    joint->SetLength(m_Distance);
    // The maximum is opened first so that the new minimum is not held down by the old one. A
    // change of frequency from 0 to 2 turns the fixed range 3 to 3 into a free one; a change back
    // to 0 closes both ends on m_Distance. Box2D raises a minimum of 0 to its linear slop.
    joint->SetMaxLength(FLT_MAX);
    joint->SetMinLength(m_Frequency > 0 ? 0.0f : m_Distance);
    if (!(m_Frequency > 0))
        joint->SetMaxLength(m_Distance);
    // Comes last because it needs the clamped frequency and ratio.
    UpdateSoftness();
}

// ---------------------------------------------------------------------------------------
// FixedJoint2D

template<typename Fields>
void FixedJoint2D::TransferFields(Fields& fields)
{
    // There are no version steps here: older data is taken as it was stored.
    fields.Version(kVersion);
    fields.Basic("m_DampingRatio", m_DampingRatio);
    fields.Basic("m_Frequency", m_Frequency);
}

NUVRO_DEFINE_FIELD_TRANSFERS(FixedJoint2D)

void FixedJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0, 1);
    m_Frequency = ClampJointValue(m_Frequency, 0, kJointLimit);
}

void FixedJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_DampingRatio = 0;
    // 0 means a rigid weld, so softness has to be asked for.
    m_Frequency = 0;
}

void FixedJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2WeldJointDef definition;
    // The saved angle wins when there is one, so a rebuilt weld holds the bodies to their first
    // relation. If they were joined at 0 and have been forced to 0.1 by the time of a rebuild,
    // measuring again would make 0.1 the new rest angle. The angle is measured only on first
    // creation or after a destroy with reset.
    definition.referenceAngle = m_SavedReferenceAngleValid ? m_SavedReferenceAngle : CurrentReferenceAngle(*this);
    Vector2f anchorA, anchorB;
    ConfigureAnchors(anchorA, anchorB);
    definition.localAnchorA = ToB2(anchorA);
    definition.localAnchorB = ToB2(anchorB);
    CreateSolverJoint(definition);
    UpdateSoftness();
}

void FixedJoint2D::DestroySolverJoint(bool reset)
{
    // A reset forgets the angle, and the next Create measures it again. Otherwise the angle is
    // read from the live joint before the base method gets to destroy it. When there is no joint
    // to read, an angle saved earlier stays valid.
    if (reset)
        m_SavedReferenceAngleValid = false;
    else if (m_SolverJoint != nullptr)
    {
        m_SavedReferenceAngle = static_cast<b2WeldJoint*>(m_SolverJoint)->GetReferenceAngle();
        m_SavedReferenceAngleValid = true;
    }
    Super::DestroySolverJoint(reset);
}

// A Box2D weld is softened only in its rotation, so the frequency is applied to the bodies'
// inertia and not to their mass. At frequency 0 both values are 0, which Box2D takes as fully
// rigid.
void FixedJoint2D::UpdateSoftness()
{
    b2WeldJoint* joint = static_cast<b2WeldJoint*>(m_SolverJoint);
    if (joint == nullptr)
        return;
    float stiffness = 0, damping = 0;
    if (m_Frequency > 0)
        SoftnessOf(AngularSpringInertia(*joint->GetBodyA(), *joint->GetBodyB()), m_Frequency, m_DampingRatio, stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void FixedJoint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAnimatedLoadBit) == 0)
        return;
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0, 1);
    m_Frequency = ClampJointValue(m_Frequency, 0, kJointLimit);
    UpdateSoftness();
}

// ---------------------------------------------------------------------------------------
// FrictionJoint2D

template<typename Fields>
void FrictionJoint2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_MaxForce", m_MaxForce);
    fields.Basic("m_MaxTorque", m_MaxTorque);
}

NUVRO_DEFINE_FIELD_TRANSFERS(FrictionJoint2D)

void FrictionJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxForce = ClampJointValue(m_MaxForce, 0, kJointLimit);
    m_MaxTorque = ClampJointValue(m_MaxTorque, 0, kJointLimit);
}

void FrictionJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_MaxForce = 1.0f;
    m_MaxTorque = 1.0f;
}

void FrictionJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2FrictionJointDef definition;
    // Upper bounds on what the solver may apply to slow relative motion; the joint has no target
    // position or angle to return to.
    definition.maxForce = m_MaxForce;
    definition.maxTorque = m_MaxTorque;
    Vector2f anchorA, anchorB;
    ConfigureAnchors(anchorA, anchorB);
    definition.localAnchorA = ToB2(anchorA);
    definition.localAnchorB = ToB2(anchorB);
    CreateSolverJoint(definition);
}

void FrictionJoint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAnimatedLoadBit) == 0)
        return;
    // Box2D asserts that these limits are not negative, so the clamp has to come before the
    // setters.
    m_MaxForce = ClampJointValue(m_MaxForce, 0, kJointLimit);
    m_MaxTorque = ClampJointValue(m_MaxTorque, 0, kJointLimit);
    if (b2FrictionJoint* joint = static_cast<b2FrictionJoint*>(m_SolverJoint))
    {
        joint->SetMaxForce(m_MaxForce);
        joint->SetMaxTorque(m_MaxTorque);
    }
}

// ---------------------------------------------------------------------------------------
// HingeJoint2D

template<typename Fields>
void HingeJoint2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_UseMotor", m_UseMotor);
    fields.Align();
    // The flags before and after the motor record are each followed by an Align; keep flag and
    // Align together when adding fields.
    TransferMotor(fields, m_Motor);
    fields.Basic("m_UseLimits", m_UseLimits);
    fields.Align();
    fields.Record("m_AngleLimits", "JointAngleLimits2D", &m_AngleLimits, [&] {
        fields.Basic("m_LowerAngle", m_AngleLimits.m_LowerAngle);
        fields.Basic("m_UpperAngle", m_AngleLimits.m_UpperAngle);
    });
}

NUVRO_DEFINE_FIELD_TRANSFERS(HingeJoint2D)

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor(m_Motor);
    // The two angles are clamped separately and may stay in reverse order in the component. Create
    // and SetLimits sort them when handing them to the solver, unlike the slider, which orders its
    // stored pair.
    m_AngleLimits.m_LowerAngle = ClampJointValue(m_AngleLimits.m_LowerAngle, -kJointLimit, kJointLimit);
    m_AngleLimits.m_UpperAngle = ClampJointValue(m_AngleLimits.m_UpperAngle, -kJointLimit, kJointLimit);
}

void HingeJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimits2D();
}

void HingeJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2RevoluteJointDef definition;
    // DestroySolverJoint saves this from the previous solver joint, so after a rebuild the limits
    // are still counted from the same zero angle.
    definition.referenceAngle = m_SavedReferenceAngle;
    definition.enableLimit = m_UseLimits;
    // Degrees in the component, radians in the solver. Box2D needs lower not above upper, hence
    // the sorting: a stored pair of 30 and -30 is handed over as -0.524 and 0.524.
    definition.lowerAngle = std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kPhysics2DDegreesToRadians;
    definition.upperAngle = std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kPhysics2DDegreesToRadians;
    definition.enableMotor = m_UseMotor;
    // Degrees per second become radians per second, so 90 becomes 1.571. The torque below needs no
    // conversion.
    definition.motorSpeed = m_Motor.m_MotorSpeed * kPhysics2DDegreesToRadians;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    Vector2f anchorA, anchorB;
    ConfigureAnchors(anchorA, anchorB);
    definition.localAnchorA = ToB2(anchorA);
    definition.localAnchorB = ToB2(anchorB);
    CreateSolverJoint(definition);
}

void HingeJoint2D::DestroySolverJoint(bool reset)
{
    // The angle has to be read while the solver joint still exists, before the base call.
    if (!reset && m_SolverJoint != nullptr)
        m_SavedReferenceAngle = static_cast<b2RevoluteJoint*>(m_SolverJoint)->GetReferenceAngle();
    Super::DestroySolverJoint(reset);
}

// Setting a motor also switches it on, in the component and in the live joint. Callers that want
// the switch left alone must restore it afterwards, as the animated load does.
void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    ClampMotor(m_Motor);
    m_UseMotor = true;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(m_SolverJoint))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kPhysics2DDegreesToRadians);
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

// Switches the limits on as a side effect. The component keeps the clamped angles in the order
// given; only the solver gets them sorted.
void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    m_AngleLimits.m_LowerAngle = ClampJointValue(limits.m_LowerAngle, -kJointLimit, kJointLimit);
    m_AngleLimits.m_UpperAngle = ClampJointValue(limits.m_UpperAngle, -kJointLimit, kJointLimit);
    m_UseLimits = true;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(m_SolverJoint))
    {
        joint->EnableLimit(true);
        joint->SetLimits(std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kPhysics2DDegreesToRadians,
                         std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kPhysics2DDegreesToRadians);
    }
}

void HingeJoint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAnimatedLoadBit) == 0)
        return;
    // The template argument must name the joint type that Create makes, because the helper casts
    // to it without a check.
    ReapplyAnimatedMotorAndLimits<b2RevoluteJoint>(*this, m_SolverJoint, m_UseMotor, m_UseLimits, m_Motor, m_AngleLimits);
}

// ---------------------------------------------------------------------------------------
// SliderJoint2D

template<typename Fields>
void SliderJoint2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_AutoConfigureAngle", m_AutoConfigureAngle);
    fields.Align();
    fields.Basic("m_Angle", m_Angle);
    fields.Basic("m_UseMotor", m_UseMotor);
    fields.Align();
    TransferMotor(fields, m_Motor);
    fields.Basic("m_UseLimits", m_UseLimits);
    fields.Align();
    fields.Record("m_TranslationLimits", "JointTranslationLimits2D", &m_TranslationLimits, [&] {
        fields.Basic("m_LowerTranslation", m_TranslationLimits.m_LowerTranslation);
        fields.Basic("m_UpperTranslation", m_TranslationLimits.m_UpperTranslation);
    });
    if constexpr (Fields::kChecked)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        // Version 1 data has its angle turned back by a quarter turn, so a stored 90 is read as 0.
        if (transfer.IsStoredVersionAtMost(1))
            m_Angle -= 90.0f;
        else if (transfer.IsStoredVersionAtMost(3))
        {
            // Data of versions 2 and 3 keeps its stored angle, since Create will not derive a new
            // one. Its motor speed is scaled by pi / 180, so a stored 90 becomes 1.571.
            m_AutoConfigureAngle = false;
            m_Motor.m_MotorSpeed *= kPhysics2DDegreesToRadians;
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(SliderJoint2D)

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Angle = ClampJointValue(m_Angle, -kJointLimit, kJointLimit);
    ClampMotor(m_Motor);
    ClampTranslationLimits(m_TranslationLimits);
}

void SliderJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_AutoConfigureConnectedAnchor = false;
    m_AutoConfigureAngle = true;
    m_Angle = 0;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2PrismaticJointDef definition;
    // Same rule as for the fixed joint: a rebuild reuses the saved angle, so the slider does not
    // adopt a rotation the bodies have drifted into.
    definition.referenceAngle = m_SavedReferenceAngleValid ? m_SavedReferenceAngle : CurrentReferenceAngle(*this);
    Vector2f anchorA, anchorB;
    ConfigureAnchors(anchorA, anchorB);
    definition.localAnchorA = ToB2(anchorA);
    definition.localAnchorB = ToB2(anchorB);
    if (m_AutoConfigureAngle && !m_CreatedInPlayMode)
    {
        const b2Body* own = GetSolverBody();
        const b2Body* connected = GetConnectedSolverBody();
        if (own != nullptr && connected != nullptr)
        {
            // Both points are world positions, so the anchors must already be in the definition.
            // The slide direction runs from the own anchor to the connected one: (1, 1) to (1, 4)
            // gives atan2(3, 0), which is 90 degrees. Anchors that coincide give 0.
            const b2Vec2 a = own->GetWorldPoint(definition.localAnchorA);
            const b2Vec2 b = connected->GetWorldPoint(definition.localAnchorB);
            m_Angle = ClampJointValue(std::atan2(b.y - a.y, b.x - a.x) * kPhysics2DRadiansToDegrees, -kJointLimit, kJointLimit);
        }
    }
    // Cosine and sine of one angle make an axis of length 1; 90 degrees gives (0, 1).
    const float angle = m_Angle * kPhysics2DDegreesToRadians;
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.enableLimit = m_UseLimits;
    // Sorting here means the solver gets an ordered pair even if the fields have not been through
    // the clamp.
    definition.lowerTranslation = std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    definition.upperTranslation = std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    // A speed along the axis and not a rotation, so it goes over without the conversion to radians
    // the hinge needs.
    definition.motorSpeed = m_Motor.m_MotorSpeed;
    CreateSolverJoint(definition);
}

void SliderJoint2D::DestroySolverJoint(bool reset)
{
    // Works as in the fixed joint: a reset drops the saved angle, any other destroy reads it from
    // the live joint before the base call.
    if (reset)
        m_SavedReferenceAngleValid = false;
    else if (m_SolverJoint != nullptr)
    {
        m_SavedReferenceAngle = static_cast<b2PrismaticJoint*>(m_SolverJoint)->GetReferenceAngle();
        m_SavedReferenceAngleValid = true;
    }
    Super::DestroySolverJoint(reset);
}

// Also switches the motor on. The solver gets the clamped values, not the ones passed in.
void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    ClampMotor(m_Motor);
    m_UseMotor = true;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(m_SolverJoint))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed);
        joint->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
    }
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits = limits;
    // The clamp leaves lower not above upper, which Box2D asserts, so no sorting is needed below.
    // Limits of 5 and 2 become 5 and 5, which pins the slider at 5.
    ClampTranslationLimits(m_TranslationLimits);
    m_UseLimits = true;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(m_SolverJoint))
    {
        joint->EnableLimit(true);
        joint->SetLimits(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    }
}

void SliderJoint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAnimatedLoadBit) == 0)
        return;
    // Only motor and limits reach the live joint. The axis is set at creation, as Box2D has no
    // setter for it.
    ReapplyAnimatedMotorAndLimits<b2PrismaticJoint>(*this, m_SolverJoint, m_UseMotor, m_UseLimits, m_Motor, m_TranslationLimits);
}

// ---------------------------------------------------------------------------------------
// WheelJoint2D

template<typename Fields>
void WheelJoint2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Record("m_Suspension", "JointSuspension2D", &m_Suspension, [&] {
        fields.Basic("m_DampingRatio", m_Suspension.m_DampingRatio);
        fields.Basic("m_Frequency", m_Suspension.m_Frequency);
        fields.Basic("m_Angle", m_Suspension.m_Angle);
    });
    fields.Basic("m_UseMotor", m_UseMotor);
    fields.Align();
    TransferMotor(fields, m_Motor);
}

NUVRO_DEFINE_FIELD_TRANSFERS(WheelJoint2D)

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Suspension.m_DampingRatio = ClampJointValue(m_Suspension.m_DampingRatio, 0, 1);
    m_Suspension.m_Frequency = ClampJointValue(m_Suspension.m_Frequency, 0, kJointLimit);
    m_Suspension.m_Angle = ClampJointValue(m_Suspension.m_Angle, -kJointLimit, kJointLimit);
    ClampMotor(m_Motor);
}

void WheelJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

void WheelJoint2D::Create()
{
    // A wheel needs a body to turn on: without a connected one nothing is made.
    Rigidbody2D* connected = GetConnectedRigidbody();
    // The missing body is tested before MayCreate, so in that case MayCreate is not called at all.
    if (connected == nullptr || !MayCreate())
        return;
    b2WheelJointDef definition;
    // Degrees to radians written out: 90 / 360 * 2 * pi = 1.571, which gives the suspension the
    // upright axis (0, 1).
    const float angle = m_Suspension.m_Angle / 360.0f * 2.0f * kJointPi;
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.enableMotor = m_UseMotor;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kPhysics2DDegreesToRadians;
    // Each anchor is scaled by the transform of the body it sits on. An anchor of (1, 0.5) under a
    // scale of (2, 2) becomes (2, 1).
    const Vector2f scaleA = TransformScale(*this);
    const Vector2f scaleB = TransformScale(*connected);
    definition.localAnchorA.Set(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    definition.localAnchorB.Set(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
    CreateSolverJoint(definition);
    UpdateSoftness();
}

// The suspension is a linear spring along the axis, so it uses the combined mass of the two
// bodies. It needs a finished solver joint and does nothing without one.
void WheelJoint2D::UpdateSoftness()
{
    b2WheelJoint* joint = static_cast<b2WheelJoint*>(m_SolverJoint);
    if (joint == nullptr)
        return;
    float stiffness = 0, damping = 0;
    if (m_Suspension.m_Frequency > 0)
        SoftnessOf(LinearSpringMass(*joint->GetBodyA(), *joint->GetBodyB()), m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, stiffness,
                   damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_UseMotor = true;
    if (b2WheelJoint* joint = static_cast<b2WheelJoint*>(m_SolverJoint))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kPhysics2DDegreesToRadians);
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

void WheelJoint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAnimatedLoadBit) == 0)
        return;
    // SetMotor switches the motor on, so the stored switch is kept aside and put back in both
    // places. The helper that the hinge and slider use does not fit here, since the wheel has no
    // limits.
    const bool useMotor = m_UseMotor;
    SetMotor(m_Motor);
    m_UseMotor = useMotor;
    if (b2WheelJoint* joint = static_cast<b2WheelJoint*>(m_SolverJoint))
        joint->EnableMotor(useMotor);
}

// ---------------------------------------------------------------------------------------
// RelativeJoint2D

template<typename Fields>
void RelativeJoint2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_MaxForce", m_MaxForce);
    fields.Basic("m_MaxTorque", m_MaxTorque);
    fields.Basic("m_CorrectionScale", m_CorrectionScale);
    fields.Basic("m_AutoConfigureOffset", m_AutoConfigureOffset);
    fields.Align();
    fields.Value("m_LinearOffset", m_LinearOffset, 0x200000);
    fields.Basic("m_AngularOffset", m_AngularOffset);
}

NUVRO_DEFINE_FIELD_TRANSFERS(RelativeJoint2D)

void RelativeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxForce = ClampJointValue(m_MaxForce, 0, kJointLimit);
    m_MaxTorque = ClampJointValue(m_MaxTorque, 0, kJointLimit);
    // The share of the position error corrected in a step. Box2D asserts that it lies between 0
    // and 1.
    m_CorrectionScale = ClampJointValue(m_CorrectionScale, 0, 1);
    // Offsets are checked only for being finite; a large one is kept as it is.
    ZeroUnlessFiniteJointVector(m_LinearOffset);
    if (!std::isfinite(m_AngularOffset))
        m_AngularOffset = 0;
}

void RelativeJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_MaxForce = 10000.0f;
    m_MaxTorque = 10000.0f;
    m_CorrectionScale = 0.3f;
    m_AutoConfigureOffset = true;
    m_LinearOffset = Vector2f(0, 0);
    m_AngularOffset = 0;
}

void RelativeJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2MotorJointDef definition;
    definition.maxForce = m_MaxForce;
    definition.maxTorque = m_MaxTorque;
    definition.correctionFactor = m_CorrectionScale;
    const b2Body* own = GetSolverBody();
    const b2Body* connected = GetConnectedSolverBody();
    // Without its own body the joint cannot be made; creation logs why.
    if (m_AutoConfigureOffset && !m_CreatedInPlayMode && own != nullptr && connected != nullptr)
    {
        // The world difference is turned into the own body's frame, which is where Box2D expects
        // the offset. With the own body at (1, 1) turned by 90 degrees and the connected one at
        // (1, 3), d is (0, 2), c is 0 and s is 1, so the offset is (2, 0).
        const b2Vec2 d = connected->GetPosition() - own->GetPosition();
        const float angle = own->GetAngle();
        const float c = std::cos(angle), s = std::sin(angle);
        m_LinearOffset = Vector2f(d.x * c + d.y * s, d.y * c - d.x * s);
        // Radians, and the field stays in radians. The present pose becomes the goal, so the joint
        // starts with no error to correct.
        m_AngularOffset = connected->GetAngle() - angle;
    }
    // No anchors are set: a Box2D motor joint works between the body origins.
    definition.linearOffset = ToB2(m_LinearOffset);
    definition.angularOffset = m_AngularOffset;
    CreateSolverJoint(definition);
}

void RelativeJoint2D::SetLinearOffset(const Vector2f& offset)
{
    m_LinearOffset = offset;
    if (b2MotorJoint* joint = static_cast<b2MotorJoint*>(m_SolverJoint))
        joint->SetLinearOffset(ToB2(offset));
}

void RelativeJoint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAnimatedLoadBit) == 0)
        return;
    // The same ranges as in CheckConsistency, applied before the Box2D setters, which assert them.
    m_MaxForce = ClampJointValue(m_MaxForce, 0, kJointLimit);
    m_MaxTorque = ClampJointValue(m_MaxTorque, 0, kJointLimit);
    m_CorrectionScale = ClampJointValue(m_CorrectionScale, 0, 1);
    b2MotorJoint* joint = static_cast<b2MotorJoint*>(m_SolverJoint);
    if (joint != nullptr)
    {
        joint->SetMaxForce(m_MaxForce);
        joint->SetMaxTorque(m_MaxTorque);
        joint->SetCorrectionFactor(m_CorrectionScale);
    }
    // Outside the null test because the setter checks for a live joint itself.
    SetLinearOffset(m_LinearOffset);
    // The offset is held in radians, as creation hands it over.
    if (joint != nullptr)
        joint->SetAngularOffset(m_AngularOffset);
}

// ---------------------------------------------------------------------------------------
// TargetJoint2D: pulls a point of its body towards a world target; the other body is
// always the ground body.

template<typename Fields>
void TargetJoint2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Value("m_Anchor", m_Anchor, 0x200000);
    fields.Value("m_Target", m_Target, 0x200000);
    fields.Basic("m_AutoConfigureTarget", m_AutoConfigureTarget);
    fields.Align();
    fields.Basic("m_MaxForce", m_MaxForce);
    fields.Basic("m_DampingRatio", m_DampingRatio);
    fields.Basic("m_Frequency", m_Frequency);
}

NUVRO_DEFINE_FIELD_TRANSFERS(TargetJoint2D)

void TargetJoint2D::CheckConsistency()
{
    // The last two assignments come after the base call, so they override a connected body or
    // collision flag it left. The joint acts against the ground body, so a connected body would
    // have no meaning.
    Super::CheckConsistency();
    ZeroUnlessFiniteJointVector(m_Anchor);
    ZeroUnlessFiniteJointVector(m_Target);
    m_MaxForce = ClampJointValue(m_MaxForce, 0, kJointLimit);
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0, 1);
    m_Frequency = ClampJointValue(m_Frequency, 0, kJointLimit);
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_EnableCollision = true;
}

void TargetJoint2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Anchor = Vector2f(0, 0);
    m_Target = Vector2f(0, 0);
    m_AutoConfigureTarget = true;
    m_MaxForce = 10000.0f;
    m_DampingRatio = 1.0f;
    m_Frequency = 5.0f;
}

// Puts the target at the object's present position, so a freshly reset joint does not drag the
// body to the world origin. Without a transform the target is left alone.
void TargetJoint2D::Reset()
{
    Super::Reset();
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_Target = Vector2f(position.x, position.y);
}

void TargetJoint2D::Create()
{
    if (!MayCreate())
        return;
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject->QueryComponent<Transform>();
    // The automatic target is the transform's position and does not take m_Anchor into account. A
    // joint created in play mode keeps the target it has.
    if (m_AutoConfigureTarget && !m_CreatedInPlayMode && transform != nullptr)
    {
        const Vector3f position = transform->GetPosition();
        m_Target = Vector2f(position.x, position.y);
    }
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_EnableCollision = true;
    b2Body* own = GetSolverBody();
    const Rigidbody2D* rigidbody = gameObject->QueryComponent<Rigidbody2D>();
    // Has to be read before the joint is made, as later steps wake the body. It is true only when
    // there is a body, which is what lets the last step use own without another test.
    const bool startedAsleep = own != nullptr && !own->IsAwake();
    b2MouseJointDef definition;
    definition.maxForce = m_MaxForce;
    // The solver takes the body's local anchor from the definition's target, the anchor's
    // world point at creation; the joint then pulls that point towards m_Target.
    const Vector2f scale = TransformScale(*this);
    const b2Vec2 localAnchor(m_Anchor.x * scale.x, m_Anchor.y * scale.y);
    definition.target = own != nullptr ? own->GetWorldPoint(localAnchor) : ToB2(m_Target);
    CreateSolverJoint(definition);
    b2MouseJoint* joint = static_cast<b2MouseJoint*>(m_SolverJoint);
    if (joint == nullptr)
        return;
    // Must follow creation. Given in the definition, m_Target would itself have become the grabbed
    // point, and the body would not be pulled at all.
    joint->SetTarget(ToB2(m_Target));
    UpdateSoftness();
    // SetTarget wakes the body; one that starts asleep by its own choice goes back to sleep.
    if (startedAsleep && rigidbody != nullptr && rigidbody->m_SleepingMode == kSleepStartAsleep)
        own->SetAwake(false);
}

// The moved body is body B of a Box2D mouse joint and body A is the ground, so one mass is enough.
// With mass 1, frequency 5 and ratio 1 the stiffness is about 987 and the damping about 62.8.
// Frequency 0 needs no branch, as both results come out as 0.
void TargetJoint2D::UpdateSoftness()
{
    b2MouseJoint* joint = static_cast<b2MouseJoint*>(m_SolverJoint);
    if (joint == nullptr)
        return;
    float stiffness = 0, damping = 0;
    SoftnessOf(joint->GetBodyB()->GetMass(), m_Frequency, m_DampingRatio, stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

// Moves the goal only; the point of the body that is being pulled stays the one fixed at creation.
// Box2D wakes the body when the target differs from the one it had.
void TargetJoint2D::SetTarget(const Vector2f& target)
{
    m_Target = target;
    if (b2MouseJoint* joint = static_cast<b2MouseJoint*>(m_SolverJoint))
        joint->SetTarget(ToB2(target));
}

void TargetJoint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & kAnimatedLoadBit) == 0)
        return;
    SetTarget(m_Target);
    m_MaxForce = ClampJointValue(m_MaxForce, 0, kJointLimit);
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0, 1);
    m_Frequency = ClampJointValue(m_Frequency, 0, kJointLimit);
    if (b2MouseJoint* joint = static_cast<b2MouseJoint*>(m_SolverJoint))
        joint->SetMaxForce(m_MaxForce);
    // Runs after the clamps so that the solver gets stiffness and damping from the values the
    // component keeps.
    UpdateSoftness();
}
