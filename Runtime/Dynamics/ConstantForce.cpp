/*
 * Stores the four vectors and applies them to the Rigidbody on the same game object. Registration
 * links the update node into the fixed-update list, and each FixedUpdate looks the body up again,
 * so a body added or removed later is noticed.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord ConstantForce::s_Type;

template<typename Fields>
void ConstantForce::TransferFields(Fields& fields)
{
    fields.Value("m_Force", m_Force);
    fields.Value("m_RelativeForce", m_RelativeForce);
    fields.Value("m_Torque", m_Torque);
    fields.Value("m_RelativeTorque", m_RelativeTorque);
}

NUVRO_DEFINE_FIELD_TRANSFERS(ConstantForce)

void ConstantForce::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0, 0, 0);
}

void ConstantForce::RegisterWithManager()
{
    // Unlinks first, so registering twice still leaves the node in the list once.
    m_UpdateNode.RemoveFromList();
    GetFixedBehaviourManager().AddBehaviour(m_UpdateNode, kEngineBehaviourExecutionOrder);
}

void ConstantForce::FixedUpdate()
{
    GameObject* gameObject = GetGameObject();
    Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    // The component stays registered without a body, so the error is logged again at every fixed
    // update.
    if (body == nullptr)
        return ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}
