#pragma once
// ConstantForce: pushes its game object's Rigidbody with four fixed vectors every fixed
// update (a world force, a body-space force, a world torque and a body-space torque). The
// fixed-update behaviour manager runs it before the physics step of the same fixed update.
//
// Stored form, after the Behaviour part: m_Force, m_RelativeForce, m_Torque,
// m_RelativeTorque (Vector3f each).

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce : public Behaviour
{
public:
    typedef Behaviour Super;

    ConstantForce(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_UpdateNode(this) {}
    ~ConstantForce() override { m_UpdateNode.RemoveFromList(); }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void FixedUpdate() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override { m_UpdateNode.RemoveFromList(); }
    bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }

    Vector3f m_Force{0, 0, 0};
    Vector3f m_RelativeForce{0, 0, 0};
    Vector3f m_Torque{0, 0, 0};
    Vector3f m_RelativeTorque{0, 0, 0};

private:
    BehaviourListNode m_UpdateNode;
};
