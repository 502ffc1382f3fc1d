#pragma once
// HingeJoint: the two bodies turn against each other about the joint's axis, with an
// optional angular limit, motor and spring. Angles are degrees (speeds degrees per
// second) and reach the kit in radians with the opposite sign. The kit joint is a revolute
// joint, or a D6 joint whose twist drive is the spring while the spring runs without the
// motor ("spring-only").
//
// SpringJoint: keeps the two anchor points within [m_MinDistance, m_MaxDistance] and pulls
// them together with a spring, on a kit distance joint.
//
// Stored form of the hinge between the anchored part and the common tail: m_UseSpring
// (bool, align), m_Spring (spring, damper, targetPosition), m_UseMotor (bool, align),
// m_Motor (targetVelocity, force, freeSpin int), m_UseLimits (bool, align), m_Limits (min,
// max, bounciness, bounceMinVelocity, contactDistance). The spring joint (version 2, no
// axis): m_Spring, m_Damper, m_MinDistance, m_MaxDistance, m_Tolerance.

#include <cstdint>

#include "Runtime/Dynamics/Joint.h"

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};

struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    int32_t freeSpin = 0;
};

struct JointLimits
{
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0.0f;
};

// Each bound clamped to the finite floats and swapped when max < min; the other fields
// clamped to [0, 3.4028233e38].
JointLimits NormalizeJointLimits(const JointLimits& limits);
// A hinge angle in degrees as the kit's angle: the sign turned, beyond ±177 degrees held
// at ∓177.
float HingeAngleToKit(float degrees);

class HingeJoint : public Joint
{
public:
    typedef Joint Super;
    HingeJoint(MemLabelId label, int creationMode) : Joint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void CreateKitJoint() override;

    const JointLimits& GetLimits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);
    const JointMotor& GetMotor() const { return m_Motor; }
    const JointSpring& GetSpring() const { return m_Spring; }
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseSpring(bool use);
    bool IsSpringOnly() const { return m_SpringOnly; }

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;

private:
    bool IsD6() const { return m_KitJoint != nullptr && m_KitJoint->getKind() == PhysicsKit::kJointD6; }
    bool IsRevolute() const { return m_KitJoint != nullptr && m_KitJoint->getKind() == PhysicsKit::kJointRevolute; }
    void ApplyHingeLimits();
    void ApplyHingeTwistMotion();
    void ApplyHingeLimitsEnabled();
    void ApplyHingeMotor();
    void ApplyHingeMotorEnabled();
    void ApplyHingeSpring();
    void RebuildHingeKitJoint();

    bool m_SpringOnly = false;
};

class SpringJoint : public Joint
{
public:
    typedef Joint Super;
    static constexpr int kVersion = 2;
    // The largest distance the kit takes (float bits 0x7C23D708).
    static constexpr float kMaxDistance = 3.4028230e36f;

    SpringJoint(MemLabelId label, int creationMode) : Joint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void CreateKitJoint() override;

    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMaxDistance(float distance);

    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Spring = 0.0f;
    float m_Damper = 0.0f;
    float m_Tolerance = 0.0f;
};
