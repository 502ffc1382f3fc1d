#pragma once
// ConfigurableJoint: the general joint on a kit D6 joint. Each of the frame's three linear
// and three angular axes is locked, limited or free, with soft or hard limits, and drives
// pull the bodies towards a target position, rotation and velocities. The frame's X axis is
// m_Axis and its Y axis m_SecondaryAxis, in the own body's space or in world space; with
// m_SwapBodies the own body takes the kit joint's second actor slot. Angles are degrees and
// reach the kit in radians, unsigned.
//
// CharacterJoint: the ball-and-socket joint of ragdoll limbs on a kit D6 joint: linear axes
// locked, a twist about m_Axis between a low and a high angle, and a swing cone of two
// angles about m_SwingAxis and the third axis.
//
// Stored form (version 2) of the configurable joint after the anchored part: m_SecondaryAxis,
// the six motions, the limit springs and limits, m_TargetPosition, m_TargetVelocity, the
// three linear drives, m_TargetRotation, m_TargetAngularVelocity, m_RotationDriveMode, the
// angular X, YZ and slerp drives, the projection mode, distance and angle,
// m_ConfiguredInWorldSpace, m_SwapBodies, align; then the common tail. The character joint
// (version 2): m_SwingAxis, m_TwistLimitSpring, m_LowTwistLimit, m_HighTwistLimit,
// m_SwingLimitSpring, m_Swing1Limit, m_Swing2Limit, m_EnableProjection (align),
// m_ProjectionDistance, m_ProjectionAngle.

#include <cstdint>

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Math/Quaternion.h"

struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;
};

struct SoftJointLimitSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
};

struct JointDrive
{
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.4028235e38f;
};

// Bounciness in [0, 1], contact distance in [0, 3.4028233e38]; the limit 0 stays 0, below
// 0.001 becomes 0.001.
SoftJointLimit ClampLinearLimit(const SoftJointLimit& limit);
// As the linear one with the angle 0 kept, below 3 raised to 3 and above 177 cut to 177.
SoftJointLimit ClampSwingLimit(const SoftJointLimit& limit);
// Both angles within ±177; which 0 gives the smaller with the low limit's other fields,
// 1 the larger with the high limit's.
SoftJointLimit ClampAngularLimitPair(const SoftJointLimit& low, const SoftJointLimit& high, int which);
float LimitContactDistance(float contactDistance, float kitContactDistance, float bounciness, float span);

class ConfigurableJoint : public Joint
{
public:
    typedef Joint Super;
    static constexpr int kVersion = 2;

    ConfigurableJoint(MemLabelId label, int creationMode) : Joint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void CreateKitJoint() override;
    void ApplyD6Settings();

    int32_t m_XMotion = 2, m_YMotion = 2, m_ZMotion = 2;
    int32_t m_AngularXMotion = 2, m_AngularYMotion = 2, m_AngularZMotion = 2;
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive;
    JointDrive m_AngularXDrive;
    JointDrive m_SlerpDrive;
    int32_t m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 180.0f;
    int32_t m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition{0, 0, 0};
    Quaternionf m_TargetRotation{0, 0, 0, 1};
    Vector3f m_TargetVelocity{0, 0, 0};
    Vector3f m_TargetAngularVelocity{0, 0, 0};
    Vector3f m_SecondaryAxis{0, 1, 0};

protected:
    int OwnActorIndex() const override { return m_SwapBodies ? 1 : 0; }
};

class CharacterJoint : public Joint
{
public:
    typedef Joint Super;
    static constexpr int kVersion = 2;

    CharacterJoint(MemLabelId label, int creationMode) : Joint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void CreateKitJoint() override;
    virtual void SetSwingAxis(const Vector3f& axis);

    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);

    Vector3f m_SwingAxis{0, 1, 0};
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection = false;
    float m_ProjectionDistance = 0.0f;
    float m_ProjectionAngle = 0.0f;

private:
    void SetSwingLimit(const SoftJointLimit& limit, bool first);
};
