#pragma once
// Joint: the component that ties the Rigidbody on its game object (the own body) to a
// connected Rigidbody, or to a point in the world when there is none. It owns at most one
// kit joint, creates and releases it with the component's life, and places it on the two
// bodies by two local frames whose X axis is the joint's axis and Y axis its normal. The
// concrete joints choose the kit joint's kind and map their own settings onto it.
//
// Stored form, after the Component part: m_ConnectedBody (PPtr<Rigidbody>); for anchored
// joints m_Anchor, m_Axis (Vector3f, the spring joint without the axis),
// m_AutoConfigureConnectedAnchor (bool, align), m_ConnectedAnchor (Vector3f); the class's
// own fields; then m_BreakForce, m_BreakTorque (float), m_EnableCollision,
// m_EnablePreprocessing (bool, align), m_MassScale, m_ConnectedMassScale (float). The
// fixed joint stores neither anchors nor axis.

#include "Platform/PhysicsKit/PhysicsKitJoints.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class Rigidbody;
class Transform;
struct PhysicsScene;

// Sent to a joint's game object when the joint broke in a step, with the force that broke it.
inline EngineMessage g_JointBreakMessage{"OnJointBreak", EngineMessage::kSendToScripts, GetCoreValueType("float")};

// After a step of the scene: each joint that broke in it tells its game object (when
// active), with immediate destruction forbidden for the message only, and is destroyed
// once the restriction is lifted.
void HandleBrokenJoints(PhysicsScene& scene);

namespace JointLimitsMath
{
// The float one step below the largest, the open end of the joints' clamped ranges.
constexpr float kBelowMaxFloat = 3.4028233e38f;
constexpr float kMaxFloat = 3.4028235e38f;
// Clamps to [low, high]; NaN stays NaN.
inline float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}
constexpr float kDegreesToRadians = 2.0f * 3.14159265358979323846f / 360.0f;
} // namespace JointLimitsMath

class Joint : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;
    enum FrameFlags : int
    {
        kFrameRotations = 1,
        kFramePositions = 2,
        kFrameBoth = 3,
    };

    Joint(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivateOperation) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool automatic);
    virtual void SetEnableCollision(bool enable);
    virtual void GetWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    virtual void CreateKitJoint() = 0;
    virtual void RefreshLocalFrames(int flags);

    // Script-facing operations.
    Rigidbody* GetConnectedBody() const;
    void SetConnectedBody(PPtr<Rigidbody> body);
    Vector3f GetAxis() const { return m_Axis; }
    Vector3f GetAnchor() const { return m_Anchor; }
    Vector3f GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);
    bool GetEnableCollision() const { return m_EnableCollision; }
    bool GetEnablePreprocessing() const { return m_EnablePreprocessing; }
    void SetEnablePreprocessing(bool enable);
    float GetMassScale() const { return m_MassScale; }
    void SetMassScale(float scale);
    float GetConnectedMassScale() const { return m_ConnectedMassScale; }
    void SetConnectedMassScale(float scale);

    bool IsKitJointIntact() const;
    void ReleaseKitJoint();
    void ApplyBreakForce();
    void FinishKitJointSetup(int ownActorIndex);
    void UpdateLocalFrames(int flags);
    Vector3f GetConnectedAnchorWorld(bool automatic);
    void GetConstraintForce(Vector3f& linear, Vector3f& angular) const;
    void WakeJointBodies();
    PhysicsKit::Joint* GetKitJoint() const { return m_KitJoint; }

protected:
    template<typename Fields>
    void TransferConnectedBody(Fields& fields);
    template<typename Fields>
    void TransferAnchors(Fields& fields, bool withAxis);
    template<typename Fields>
    void TransferCommonTail(Fields& fields);

    // The own game object's Rigidbody; without one the joint makes no kit joint and says
    // so once.
    Rigidbody* GetOwnBody();
    Rigidbody* ResolveConnectedBody() const;
    Transform* GetOwnTransform() const;
    bool IsActiveJoint() const;
    // Creates a kit joint of the kind between the own body's actor and the connected
    // body's (none for the world) with identity frames; false when there is no own body.
    bool CreateKitJointOfKind(PhysicsKit::JointKind kind);
    // The own actor index the frames are computed for (1 when the bodies are swapped).
    virtual int OwnActorIndex() const { return 0; }

    PhysicsKit::Joint* m_KitJoint = nullptr;

public:
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor{0, 0, 0};
    Vector3f m_ConnectedAnchor{0, 0, 0};
    Vector3f m_Axis{1, 0, 0};
    bool m_FramesDirty = true;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;
    float m_MassScale = 0.0f;
    float m_ConnectedMassScale = 0.0f;
    PPtr<Rigidbody> m_ConnectedBody;

private:
    bool m_SaidNoBody = false;
};

// Keeps the two bodies in the relative pose they had when the joint was made.
class FixedJoint : public Joint
{
public:
    typedef Joint Super;
    FixedJoint(MemLabelId label, int creationMode) : Joint(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void CreateKitJoint() override;
};
