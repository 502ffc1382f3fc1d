#pragma once
// PhysicsUpdateBehaviour2D: the base of 2D behaviours run by the fixed-update behaviour
// manager, before the 2D simulation step of the same fixed step.
// ConstantForce2D: adds the same force, relative force and torque (degrees) to the
// Rigidbody2D of its GameObject every fixed step.
// Stored form (version 1), after the Behaviour part: m_Force, m_RelativeForce (Vector2f),
// m_Torque (float).

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector2.h"

class PhysicsUpdateBehaviour2D : public Behaviour
{
public:
    typedef Behaviour Super;

    PhysicsUpdateBehaviour2D(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_UpdateNode(this) {}
    ~PhysicsUpdateBehaviour2D() override { m_UpdateNode.RemoveFromList(); }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void RegisterWithManager() override;
    void UnregisterFromManager() override { m_UpdateNode.RemoveFromList(); }
    bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }

private:
    BehaviourListNode m_UpdateNode;
};

class ConstantForce2D : public PhysicsUpdateBehaviour2D
{
public:
    typedef PhysicsUpdateBehaviour2D Super;
    static constexpr int kVersion = 1;

    ConstantForce2D(MemLabelId label, int creationMode) : PhysicsUpdateBehaviour2D(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void FixedUpdate() override;

    Vector2f m_Force{0, 0};
    Vector2f m_RelativeForce{0, 0};
    float m_Torque = 0;
};
