#pragma once
// WheelCollider: one wheel with a suspension and a friction-curve tire. It has no shape of
// its own; the wheel colliders that find the same Rigidbody (on their game object or the
// nearest ancestor with one) are the wheels of one kit vehicle over that body's actor, at
// most 20. A vehicle grows by being replaced with one a wheel larger, and reuses the slot of
// a disabled wheel before it grows.
//
// Stored form, after the Component part: m_Center, m_Radius, m_SuspensionSpring (JointSpring),
// m_SuspensionDistance, m_ForceAppPointDistance, m_Mass, m_WheelDampingRate,
// m_ForwardFriction, m_SidewaysFriction (WheelFrictionCurve), m_Enabled; aligned to 4 bytes.

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKitVehicle.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Math/Vector3.h"

struct WheelFrictionCurve
{
    float extremumSlip = 0.0f;
    float extremumValue = 0.0f;
    float asymptoteSlip = 0.0f;
    float asymptoteValue = 0.0f;
    float stiffness = 0.0f;
};

bool operator==(const WheelFrictionCurve& a, const WheelFrictionCurve& b);

// The tire curve's value at a slip (its magnitude).
float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip);
// The vehicle's tire function: the shader data is the wheel's forward and sideways curves.
void WheelTireForceShader(const PhysicsKit::TireForceInput& input, PhysicsKit::TireForceOutput& output);
// Shares the total mass among the enabled wheels of the vehicle (from their colliders'
// positions) and writes each wheel's sprung mass.
void UpdateSprungMassesOfVehicle(PhysicsKit::Vehicle& vehicle, float totalMass);

class WheelCollider : public Collider
{
public:
    typedef Collider Super;
    static constexpr uint32_t kMaxWheels = PhysicsKit::kMaxVehicleWheels;

    WheelCollider(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void Reset() override;
    void CheckConsistency() override;
    void OnLoaded(int loadMode) override;
    void OnDeactivate(int deactivateOperation) override;
    void CleanupBeforeDestroy() override;
    bool SupportsMaterial() const override { return false; }
    bool SupportsTrigger() const override { return false; }

    void Create(const Rigidbody* ignoreRigidbody) override;
    void Cleanup() override;
    bool ReattachIfRigidbodyChanged() override;
    void ScaleChanged() override {}
    void TransformChanged(bool bodyToo) override;
    // Creates the wheel when it has none, its game object is active and it is enabled;
    // returns the wheel index.
    int32_t CreateWheelIfActive();
    void UpdateLayerFilterData();
    // Positions of the wheel on the vehicle from the centre, the body's centre of mass and
    // the suspension settings.
    void UpdateWheelPositions();

    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetSuspensionSpring(const JointSpring& spring);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionDistance(float distance);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetForceAppPointDistance(float distance);
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetWheelDampingRate(float rate);
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetForwardFriction() const { return m_Friction[0]; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_Friction[1]; }

    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;
    float GetScaledForceAppPointDistance() const;

    int32_t GetWheelIndex() const { return m_WheelIndex; }
    Rigidbody* GetWheelRigidbody() const { return m_AttachedRigidbody; }
    // The wheel's record in the vehicle; null without a wheel.
    PhysicsKit::VehicleWheel* GetKitWheel() const;
    // The forward and sideways curves, side by side, as the tire function reads them.
    const WheelFrictionCurve* GetFrictionCurves() const { return m_Friction; }

private:
    void CreateWheel();
    void AddToNewVehicle(Rigidbody& body);
    void SetupWheel(Rigidbody& body, PhysicsKit::Vehicle& vehicle, int32_t wheelIndex);
    // The vehicle when the wheel is live and its body has an actor.
    PhysicsKit::Vehicle* LiveVehicle() const;
    void WakeBody() const;
    void PushForcePoints();
    void PushSuspension();

    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    float m_Radius = 0.0f;
    JointSpring m_SuspensionSpring;
    float m_SuspensionDistance = 0.0f;
    float m_ForceAppPointDistance = 0.0f;
    float m_Mass = 0.0f;
    float m_WheelDampingRate = 0.0f;
    // Forward, then sideways: the pair is the wheel's tire shader data.
    WheelFrictionCurve m_Friction[2];
    Rigidbody* m_AttachedRigidbody = nullptr;
    int32_t m_WheelIndex = -1;
    int32_t m_SceneHandle = -1;
};
