/*
 * Carries script calls on a character controller over to the engine and describes the controller
 * and its hit record to the script runtime. Each controller method passes itself and its arguments
 * to one of the static call objects and returns what comes back; no value is cached on the script
 * side, so a getter asks the engine again each time. Vectors cross by address, in for a setter or
 * a move and out for a getter. A hit makes no controller call: it finds the body, game object and
 * transform through its collider. The registrations at the end bind the C++ types and members to
 * their script names.
 */
#include "ScriptApi/PhysicsModule/CharacterController.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/PhysicsModule/CharacterControllerCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ControllerSelf = ScriptRuntime::Object*;

// Each object is tied at compile time to one declaration in CharacterControllerCalls, which fixes
// its parameters and result. The four entries ending in _Injected are those that carry a vector,
// and they take its address.
ScriptCall<CharacterControllerCalls::Move_Injected> s_ControllerMove;
ScriptCall<CharacterControllerCalls::get_velocity_Injected> s_ControllerGetVelocity;
ScriptCall<CharacterControllerCalls::get_isGrounded> s_ControllerIsGrounded;
ScriptCall<CharacterControllerCalls::get_collisionFlags> s_ControllerGetFlags;
ScriptCall<CharacterControllerCalls::get_radius> s_ControllerGetRadius;
ScriptCall<CharacterControllerCalls::set_radius> s_ControllerSetRadius;
ScriptCall<CharacterControllerCalls::get_height> s_ControllerGetHeight;
ScriptCall<CharacterControllerCalls::set_height> s_ControllerSetHeight;
ScriptCall<CharacterControllerCalls::get_center_Injected> s_ControllerGetCenter;
ScriptCall<CharacterControllerCalls::set_center_Injected> s_ControllerSetCenter;
ScriptCall<CharacterControllerCalls::get_slopeLimit> s_ControllerGetSlopeLimit;
ScriptCall<CharacterControllerCalls::set_slopeLimit> s_ControllerSetSlopeLimit;
ScriptCall<CharacterControllerCalls::get_stepOffset> s_ControllerGetStepOffset;
ScriptCall<CharacterControllerCalls::set_stepOffset> s_ControllerSetStepOffset;
ScriptCall<CharacterControllerCalls::get_skinWidth> s_ControllerGetSkinWidth;
ScriptCall<CharacterControllerCalls::set_skinWidth> s_ControllerSetSkinWidth;
ScriptCall<CharacterControllerCalls::get_minMoveDistance> s_ControllerGetMinMoveDistance;
ScriptCall<CharacterControllerCalls::set_minMoveDistance> s_ControllerSetMinMoveDistance;
ScriptCall<CharacterControllerCalls::get_detectCollisions> s_ControllerGetDetectCollisions;
ScriptCall<CharacterControllerCalls::set_detectCollisions> s_ControllerSetDetectCollisions;
} // namespace

// motion is a copy owned by this call, so its address is good only until the call returns. The
// result is a set of bits: touching a side and the ground gives 1 + 4 = 5, which has no name of
// its own in the enum, so test single bits rather than comparing with Below.
CollisionFlags CharacterController::Move(Vector3 motion) { return CollisionFlags(s_ControllerMove(this, AsEngine<Vector3f>(&motion))); }
Vector3 CharacterController::velocity()
{
    Vector3 value{};
    // The engine writes straight into the script vector through this pointer, with no copy back,
    // so Vector3 and Vector3f must keep the same layout.
    s_ControllerGetVelocity(this, AsEngine<Vector3f>(&value));
    return value;
}
bool CharacterController::isGrounded() { return s_ControllerIsGrounded(this); }
// Reads the flags the engine keeps from the move, so a script can ask for them later without
// having saved the result of Move.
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
// The engine rebuilds its underlying controller for a new step offset, so this costs more than
// storing a number.
void CharacterController::set_stepOffset(float value) { s_ControllerSetStepOffset(this, value); }
float CharacterController::skinWidth() { return s_ControllerGetSkinWidth(this); }
void CharacterController::set_skinWidth(float value) { s_ControllerSetSkinWidth(this, value); }
float CharacterController::minMoveDistance() { return s_ControllerGetMinMoveDistance(this); }
void CharacterController::set_minMoveDistance(float value) { s_ControllerSetMinMoveDistance(this, value); }
bool CharacterController::detectCollisions() { return s_ControllerGetDetectCollisions(this); }
void CharacterController::set_detectCollisions(bool value) { s_ControllerSetDetectCollisions(this, value); }

// Null when the collider has no body, as with a plain wall, so callers must check the result. That
// differs from a hit without a collider, where the access itself raises.
Ref<Rigidbody> ControllerColliderHit::rigidbody() const { return m_Collider->attachedRigidbody(); }
Ref<GameObject> ControllerColliderHit::gameObject() const { return m_Collider->gameObject(); }
Ref<Transform> ControllerColliderHit::transform() const { return m_Collider->transform(); }
} // namespace NuvroEngine

using NuvroEngine::CollisionFlags;
// The body is empty because the enum has no fields to describe; the registration only ties the C++
// type to its script name.
NUVRO_SCRIPT_STRUCT(CollisionFlags, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "CollisionFlags") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::CharacterController, NuvroEngine::Collider, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "CharacterController")
{
    c.Method("Move", &NuvroEngine::CharacterController::Move);
    // Scripts know a property by its accessor, so the C++ isGrounded is bound under the "get_"
    // name.
    c.Method("get_isGrounded", &NuvroEngine::CharacterController::isGrounded);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::ControllerColliderHit, ScriptRuntime::Object, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "ControllerColliderHit")
{
    // Every data member of the hit class is bound by name here. Keep the list in step with the
    // class when a member is added or renamed.
    c.Field("m_Controller", &NuvroEngine::ControllerColliderHit::m_Controller);
    c.Field("m_Collider", &NuvroEngine::ControllerColliderHit::m_Collider);
    c.Field("m_Point", &NuvroEngine::ControllerColliderHit::m_Point);
    c.Field("m_Normal", &NuvroEngine::ControllerColliderHit::m_Normal);
    c.Field("m_MoveDirection", &NuvroEngine::ControllerColliderHit::m_MoveDirection);
    c.Field("m_MoveLength", &NuvroEngine::ControllerColliderHit::m_MoveLength);
    c.Field("m_Push", &NuvroEngine::ControllerColliderHit::m_Push);
}
