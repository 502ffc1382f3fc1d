#include "ScriptApi/PhysicsModule/CharacterController.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ControllerSelf = ScriptRuntime::Object*;

InternalCall<int32_t(ControllerSelf, const Vector3f*)> s_ControllerMove("NuvroEngine.CharacterController::Move_Injected(NuvroEngine.Vector3&)");
InternalCall<void(ControllerSelf, Vector3f*)> s_ControllerGetVelocity("NuvroEngine.CharacterController::get_velocity_Injected(NuvroEngine.Vector3&)");
InternalCall<bool(ControllerSelf)> s_ControllerIsGrounded("NuvroEngine.CharacterController::get_isGrounded()");
InternalCall<int32_t(ControllerSelf)> s_ControllerGetFlags("NuvroEngine.CharacterController::get_collisionFlags()");
InternalCall<float(ControllerSelf)> s_ControllerGetRadius("NuvroEngine.CharacterController::get_radius()");
InternalCall<void(ControllerSelf, float)> s_ControllerSetRadius("NuvroEngine.CharacterController::set_radius(System.Single)");
InternalCall<float(ControllerSelf)> s_ControllerGetHeight("NuvroEngine.CharacterController::get_height()");
InternalCall<void(ControllerSelf, float)> s_ControllerSetHeight("NuvroEngine.CharacterController::set_height(System.Single)");
InternalCall<void(ControllerSelf, Vector3f*)> s_ControllerGetCenter("NuvroEngine.CharacterController::get_center_Injected(NuvroEngine.Vector3&)");
InternalCall<void(ControllerSelf, const Vector3f*)> s_ControllerSetCenter("NuvroEngine.CharacterController::set_center_Injected(NuvroEngine.Vector3&)");
InternalCall<float(ControllerSelf)> s_ControllerGetSlopeLimit("NuvroEngine.CharacterController::get_slopeLimit()");
InternalCall<void(ControllerSelf, float)> s_ControllerSetSlopeLimit("NuvroEngine.CharacterController::set_slopeLimit(System.Single)");
InternalCall<float(ControllerSelf)> s_ControllerGetStepOffset("NuvroEngine.CharacterController::get_stepOffset()");
InternalCall<void(ControllerSelf, float)> s_ControllerSetStepOffset("NuvroEngine.CharacterController::set_stepOffset(System.Single)");
InternalCall<float(ControllerSelf)> s_ControllerGetSkinWidth("NuvroEngine.CharacterController::get_skinWidth()");
InternalCall<void(ControllerSelf, float)> s_ControllerSetSkinWidth("NuvroEngine.CharacterController::set_skinWidth(System.Single)");
InternalCall<float(ControllerSelf)> s_ControllerGetMinMoveDistance("NuvroEngine.CharacterController::get_minMoveDistance()");
InternalCall<void(ControllerSelf, float)> s_ControllerSetMinMoveDistance("NuvroEngine.CharacterController::set_minMoveDistance(System.Single)");
InternalCall<bool(ControllerSelf)> s_ControllerGetDetectCollisions("NuvroEngine.CharacterController::get_detectCollisions()");
InternalCall<void(ControllerSelf, bool)> s_ControllerSetDetectCollisions("NuvroEngine.CharacterController::set_detectCollisions(System.Boolean)");
} // namespace

CollisionFlags CharacterController::Move(Vector3 motion) { return CollisionFlags(s_ControllerMove(this, AsEngine<Vector3f>(&motion))); }
Vector3 CharacterController::velocity()
{
    Vector3 value{};
    s_ControllerGetVelocity(this, AsEngine<Vector3f>(&value));
    return value;
}
bool CharacterController::isGrounded() { return s_ControllerIsGrounded(this); }
CollisionFlags CharacterController::collisionFlags() { return CollisionFlags(s_ControllerGetFlags(this)); }
float CharacterController::radius() { return s_ControllerGetRadius(this); }
void CharacterController::set_radius(float value) { s_ControllerSetRadius(this, value); }
float CharacterController::height() { return s_ControllerGetHeight(this); }
void CharacterController::set_height(float value) { s_ControllerSetHeight(this, value); }
Vector3 CharacterController::center()
{
    Vector3 value{};
    s_ControllerGetCenter(this, AsEngine<Vector3f>(&value));
    return value;
}
void CharacterController::set_center(Vector3 value) { s_ControllerSetCenter(this, AsEngine<Vector3f>(&value)); }
float CharacterController::slopeLimit() { return s_ControllerGetSlopeLimit(this); }
void CharacterController::set_slopeLimit(float value) { s_ControllerSetSlopeLimit(this, value); }
float CharacterController::stepOffset() { return s_ControllerGetStepOffset(this); }
void CharacterController::set_stepOffset(float value) { s_ControllerSetStepOffset(this, value); }
float CharacterController::skinWidth() { return s_ControllerGetSkinWidth(this); }
void CharacterController::set_skinWidth(float value) { s_ControllerSetSkinWidth(this, value); }
float CharacterController::minMoveDistance() { return s_ControllerGetMinMoveDistance(this); }
void CharacterController::set_minMoveDistance(float value) { s_ControllerSetMinMoveDistance(this, value); }
bool CharacterController::detectCollisions() { return s_ControllerGetDetectCollisions(this); }
void CharacterController::set_detectCollisions(bool value) { s_ControllerSetDetectCollisions(this, value); }

Ref<Rigidbody> ControllerColliderHit::rigidbody() const { return m_Collider->attachedRigidbody(); }
Ref<GameObject> ControllerColliderHit::gameObject() const { return m_Collider->gameObject(); }
Ref<Transform> ControllerColliderHit::transform() const { return m_Collider->transform(); }
} // namespace NuvroEngine

using NuvroEngine::CollisionFlags;
NUVRO_SCRIPT_STRUCT(CollisionFlags, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "CollisionFlags") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::CharacterController, NuvroEngine::Collider, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "CharacterController")
{
    c.Method("Move", &NuvroEngine::CharacterController::Move);
    c.Method("get_isGrounded", &NuvroEngine::CharacterController::isGrounded);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::ControllerColliderHit, ScriptRuntime::Object, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "ControllerColliderHit")
{
    c.Field("m_Controller", &NuvroEngine::ControllerColliderHit::m_Controller);
    c.Field("m_Collider", &NuvroEngine::ControllerColliderHit::m_Collider);
    c.Field("m_Point", &NuvroEngine::ControllerColliderHit::m_Point);
    c.Field("m_Normal", &NuvroEngine::ControllerColliderHit::m_Normal);
    c.Field("m_MoveDirection", &NuvroEngine::ControllerColliderHit::m_MoveDirection);
    c.Field("m_MoveLength", &NuvroEngine::ControllerColliderHit::m_MoveLength);
    c.Field("m_Push", &NuvroEngine::ControllerColliderHit::m_Push);
}
