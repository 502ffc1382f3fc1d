#pragma once
// The 2D joints. A joint sits on a GameObject with a Rigidbody2D and ties that body to a
// connected Rigidbody2D or, without one, to its scene's ground body at the origin. It keeps
// at most one solver joint in its scene's world: made on registration, destroyed on
// unregistration, and made anew whole whenever something would invalidate it. Joints with
// a finite break force or torque sit in their scene's breakable list and are tested after
// every step; a broken joint is told "OnJointBreak2D" and destroyed.
//
// Stored form (version 4 for every joint class), after the Behaviour part:
// m_EnableCollision (bool), align, m_ConnectedRigidBody (PPtr), m_BreakForce,
// m_BreakTorque; anchored joints then m_AutoConfigureConnectedAnchor (bool), align,
// m_Anchor, m_ConnectedAnchor; then each type's own fields.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

class b2Body;
class b2Joint;
struct b2JointDef;
class Rigidbody2D;
class Transform;
struct PhysicsScene2DData;

class Joint2D : public Behaviour
{
public:
    typedef Behaviour Super;
    static constexpr int kVersion = 4;

    Joint2D(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_BreakableNode(this) {}
    ~Joint2D() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivateOperation) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    virtual void Create() = 0;
    virtual void DestroySolverJoint(bool reset);
    virtual bool SwapsBodies() const { return false; }
    virtual bool UsesConnectedBody() const { return true; }
    // Soft joints turn their frequency and damping ratio into the solver's stiffness and
    // damping from the bodies' current mass; called before every step.
    virtual void UpdateSoftness() {}

    void ReCreate(bool reset);
    b2Body* GetSolverBody() const;
    b2Body* GetConnectedSolverBody() const;
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;
    void UpdateBreakableRegistration();
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);
    // The body the solver joint hangs on goes away: the solver joint goes first.
    void OnAttachedBodyDestroyed(bool reset) { DestroySolverJoint(reset); }
    // The world goes with every joint in it: the pointer is dropped without a call.
    void ForgetSolverJoint() { m_SolverJoint = nullptr; }

    b2Joint* GetSolverJoint() const { return m_SolverJoint; }
    PhysicsScene2DData* GetScene() const { return m_PhysicsScene; }
    bool IsBreakable() const { return m_BreakableNode.IsInList(); }
    ListNode<Joint2D>& GetBreakableNode() { return m_BreakableNode; }
    // The connected Rigidbody2D when the reference resolves, else null.
    Rigidbody2D* GetConnectedRigidbody() const;

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_EnableCollision = false;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_CreatedInPlayMode = false;
    int32_t m_LastConnectedRigidBody = 0;

protected:
    // The contract's first checks: the own GameObject is active and, for a type that uses a
    // connected body, a resolving connected body's GameObject is active too.
    bool MayCreate() const;
    void CreateSolverJoint(b2JointDef& definition);

    b2Joint* m_SolverJoint = nullptr;

private:
    ListNode<Joint2D> m_BreakableNode;
    PhysicsScene2DData* m_PhysicsScene = nullptr;
};

class AnchoredJoint2D : public Joint2D
{
public:
    typedef Joint2D Super;

    AnchoredJoint2D(MemLabelId label, int creationMode) : Joint2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);
    // The local anchors of both bodies, configuring the connected anchor when asked to.
    void ConfigureAnchors(Vector2f& localAnchorA, Vector2f& localAnchorB);
    float GetAnchorDistance(const Vector2f& localAnchorA, const Vector2f& localAnchorB) const;

    Vector2f m_Anchor{0, 0};
    Vector2f m_ConnectedAnchor{0, 0};
    bool m_AutoConfigureConnectedAnchor = true;

protected:
    Vector2f OwnScale() const;
    Vector2f ConnectedScale() const;
};

struct JointMotor2D
{
    float m_MotorSpeed = 0;
    float m_MaximumMotorForce = 10000.0f;
};

struct JointAngleLimits2D
{
    float m_LowerAngle = 0;
    float m_UpperAngle = 359.0f;
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0;
    float m_UpperTranslation = 0;
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90.0f;
};

#define NUVRO_JOINT2D_CLASS(Class, Base)                                                                                                                 \
public:                                                                                                                                                  \
    typedef Base Super;                                                                                                                                  \
    Class(MemLabelId label, int creationMode) : Base(label, creationMode) {}                                                                            \
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }                                                                           \
    static TypeRecord s_Type;                                                                                                                            \
    static const TypeRecord* GetTypeStatic() { return &s_Type; }                                                                                         \
    NUVRO_DECLARE_FIELD_TRANSFERS;                                                                                                                       \
    void CheckConsistency() override;                                                                                                                    \
    void ResetToDefaults() override;                                                                                                                     \
    void Create() override;

class DistanceJoint2D : public AnchoredJoint2D
{
    NUVRO_JOINT2D_CLASS(DistanceJoint2D, AnchoredJoint2D)
    void OnLoaded(int loadMode) override;

    bool m_AutoConfigureDistance = true;
    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;

private:
    // The kind of solver joint last made: a rope keeps only a maximum length.
    bool m_MadeRope = false;
};

class SpringJoint2D : public AnchoredJoint2D
{
    NUVRO_JOINT2D_CLASS(SpringJoint2D, AnchoredJoint2D)
    void OnLoaded(int loadMode) override;
    void UpdateSoftness() override;

    bool m_AutoConfigureDistance = true;
    float m_Distance = 1.0f;
    float m_DampingRatio = 0;
    float m_Frequency = 1.0f;
};

class FixedJoint2D : public AnchoredJoint2D
{
    NUVRO_JOINT2D_CLASS(FixedJoint2D, AnchoredJoint2D)
    void OnLoaded(int loadMode) override;
    void DestroySolverJoint(bool reset) override;
    void UpdateSoftness() override;

    float m_DampingRatio = 0;
    float m_Frequency = 0;

private:
    float m_SavedReferenceAngle = 0;
    bool m_SavedReferenceAngleValid = false;
};

class FrictionJoint2D : public AnchoredJoint2D
{
    NUVRO_JOINT2D_CLASS(FrictionJoint2D, AnchoredJoint2D)
    void OnLoaded(int loadMode) override;

    float m_MaxForce = 1.0f;
    float m_MaxTorque = 1.0f;
};

class HingeJoint2D : public AnchoredJoint2D
{
    NUVRO_JOINT2D_CLASS(HingeJoint2D, AnchoredJoint2D)
    void OnLoaded(int loadMode) override;
    void DestroySolverJoint(bool reset) override;
    void SetMotor(const JointMotor2D& motor);
    void SetLimits(const JointAngleLimits2D& limits);

    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointAngleLimits2D m_AngleLimits;

private:
    float m_SavedReferenceAngle = 0;
};

class SliderJoint2D : public AnchoredJoint2D
{
    NUVRO_JOINT2D_CLASS(SliderJoint2D, AnchoredJoint2D)
    void OnLoaded(int loadMode) override;
    void DestroySolverJoint(bool reset) override;
    void SetMotor(const JointMotor2D& motor);
    void SetLimits(const JointTranslationLimits2D& limits);

    bool m_AutoConfigureAngle = true;
    float m_Angle = 0;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointTranslationLimits2D m_TranslationLimits;

private:
    float m_SavedReferenceAngle = 0;
    bool m_SavedReferenceAngleValid = false;
};

class WheelJoint2D : public AnchoredJoint2D
{
    NUVRO_JOINT2D_CLASS(WheelJoint2D, AnchoredJoint2D)
    void OnLoaded(int loadMode) override;
    void UpdateSoftness() override;
    void SetMotor(const JointMotor2D& motor);

    JointSuspension2D m_Suspension;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
};

class RelativeJoint2D : public Joint2D
{
    NUVRO_JOINT2D_CLASS(RelativeJoint2D, Joint2D)
    void OnLoaded(int loadMode) override;
    void SetLinearOffset(const Vector2f& offset);

    float m_MaxForce = 10000.0f;
    float m_MaxTorque = 10000.0f;
    float m_CorrectionScale = 0.3f;
    bool m_AutoConfigureOffset = true;
    Vector2f m_LinearOffset{0, 0};
    // Radians, on every path: creation, automatic configuration and the live update.
    float m_AngularOffset = 0;
};

class TargetJoint2D : public Joint2D
{
    NUVRO_JOINT2D_CLASS(TargetJoint2D, Joint2D)
    void OnLoaded(int loadMode) override;
    void Reset() override;
    bool SwapsBodies() const override { return true; }
    bool UsesConnectedBody() const override { return false; }
    void UpdateSoftness() override;
    void SetTarget(const Vector2f& target);

    Vector2f m_Anchor{0, 0};
    Vector2f m_Target{0, 0};
    bool m_AutoConfigureTarget = true;
    float m_MaxForce = 10000.0f;
    float m_DampingRatio = 1.0f;
    float m_Frequency = 5.0f;
};

#undef NUVRO_JOINT2D_CLASS

// The break test of one scene after its step: every breakable joint whose reaction force
// or torque exceeds its threshold is told "OnJointBreak2D" and destroyed.
void BreakJoints2D(PhysicsScene2DData& scene, float timeStep);
// Before a step: the soft joints of the world take stiffness and damping from the current
// masses.
void UpdateJointSoftness2D(PhysicsScene2DData& scene);
// Every joint whose solver joint hangs on the body: re-created (the body was moved from
// outside the simulation) or told its body goes away.
void ReCreateJointsOnBody(b2Body& body, bool reset);
void DestroyJointsOnBody(b2Body& body, bool reset);
// The world is about to go: joints drop their solver joints.
void ForgetJointsOfWorld(PhysicsScene2DData& scene);

const EngineMessage& GetJointBreak2DMessage();
