/*
 * Pushes the Rigidbody2D of its own GameObject at each FixedUpdate with a stored force, a force in
 * body space and a torque. Registration links the component into the fixed behaviour manager's
 * list, from which it is updated. CheckConsistency turns non-finite stored values into zero.
 */
#include "Modules/Physics2D/Public/ConstantForce2D.h"

#include <cmath>

#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord PhysicsUpdateBehaviour2D::s_Type;
TypeRecord ConstantForce2D::s_Type;

namespace
{
// A vector with one unusable component is dropped whole.
void ZeroUnlessFinite(Vector2f& vector)
{
    if (!std::isfinite(vector.x) || !std::isfinite(vector.y))
        vector = Vector2f(0, 0);
}
} // namespace

void PhysicsUpdateBehaviour2D::RegisterWithManager()
{
    // Unlinking first keeps the node in one list only, even when registration is repeated.
    m_UpdateNode.RemoveFromList();
    GetFixedBehaviourManager().AddBehaviour(m_UpdateNode, kEngineBehaviourExecutionOrder);
}

template<typename Fields>
void ConstantForce2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Value("m_Force", m_Force);
    fields.Value("m_RelativeForce", m_RelativeForce);
    fields.Basic("m_Torque", m_Torque);
}

NUVRO_DEFINE_FIELD_TRANSFERS(ConstantForce2D)

void ConstantForce2D::CheckConsistency()
{
    Super::CheckConsistency();
    ZeroUnlessFinite(m_Force);
    ZeroUnlessFinite(m_RelativeForce);
    if (!std::isfinite(m_Torque))
        m_Torque = 0;
}

void ConstantForce2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Force = Vector2f(0, 0);
    m_RelativeForce = Vector2f(0, 0);
    m_Torque = 0;
}

void ConstantForce2D::FixedUpdate()
{
    GameObject* gameObject = GetGameObject();
    Rigidbody2D* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody2D>() : nullptr;
    if (body == nullptr)
        return;
    // Zero values are passed on as well, and even these wake a sleeping body.
    body->AddForce(m_Force, kForceMode2DForce);
    body->AddRelativeForce(m_RelativeForce, kForceMode2DForce);
    // The stored torque is in degree units: 90 is applied as about 1.5708.
    body->AddTorque(m_Torque * kPhysics2DDegreesToRadians, kForceMode2DForce);
}
