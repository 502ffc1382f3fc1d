/*
 * Connects scripts to the native character controller in both directions. Script calls enter
 * through small functions that resolve the script object to its CharacterController and forward
 * one operation; in the other direction, MakeScriptControllerHit turns a native hit record into a
 * script object. A static registrar queues RegisterCharacterControllerInternalCalls at load, and
 * that function binds the call list and then hands over the hit maker. No state is kept here
 * between calls.
 */
#include "Runtime/Dynamics/Bindings/CharacterControllerBindings.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/PhysicsModule/CharacterControllerCalls.h"

namespace
{
// Turns the script object into the native controller for the bindings below. It returns a
// reference, so the bindings do no null check of their own; an object without a native side has to
// be dealt with inside RequireNativeObject.
CharacterController& ControllerReceiver(ScriptingObjectPtr self)
{
    return Scripting::RequireNativeObject<CharacterController>(self);
}

// The motion arrives by pointer, as vectors do in the _Injected bindings, and is read during the
// call only. The flags the move returns cross to script as a plain 32-bit integer.
int32_t CharacterController_Move_Injected(ScriptingObjectPtr self, const Vector3f* motion)
{
    return int32_t(ControllerReceiver(self).Move(*motion));
}
// A vector result is written through out instead of being returned, so the caller has to supply
// storage for it.
void CharacterController_get_velocity_Injected(ScriptingObjectPtr self, Vector3f* out) { *out = ControllerReceiver(self).GetVelocity(); }
bool CharacterController_get_isGrounded(ScriptingObjectPtr self) { return ControllerReceiver(self).IsGrounded(); }
int32_t CharacterController_get_collisionFlags(ScriptingObjectPtr self) { return int32_t(ControllerReceiver(self).GetCollisionFlags()); }
float CharacterController_get_radius(ScriptingObjectPtr self) { return ControllerReceiver(self).GetRadius(); }
void CharacterController_set_radius(ScriptingObjectPtr self, float value) { ControllerReceiver(self).SetRadius(value); }
float CharacterController_get_height(ScriptingObjectPtr self) { return ControllerReceiver(self).GetHeight(); }
void CharacterController_set_height(ScriptingObjectPtr self, float value) { ControllerReceiver(self).SetHeight(value); }
void CharacterController_get_center_Injected(ScriptingObjectPtr self, Vector3f* out) { *out = ControllerReceiver(self).GetCenter(); }
void CharacterController_set_center_Injected(ScriptingObjectPtr self, const Vector3f* value) { ControllerReceiver(self).SetCenter(*value); }
float CharacterController_get_slopeLimit(ScriptingObjectPtr self) { return ControllerReceiver(self).GetSlopeLimit(); }
void CharacterController_set_slopeLimit(ScriptingObjectPtr self, float value) { ControllerReceiver(self).SetSlopeLimit(value); }
float CharacterController_get_stepOffset(ScriptingObjectPtr self) { return ControllerReceiver(self).GetStepOffset(); }
void CharacterController_set_stepOffset(ScriptingObjectPtr self, float value) { ControllerReceiver(self).SetStepOffset(value); }
float CharacterController_get_skinWidth(ScriptingObjectPtr self) { return ControllerReceiver(self).GetSkinWidth(); }
void CharacterController_set_skinWidth(ScriptingObjectPtr self, float value) { ControllerReceiver(self).SetSkinWidth(value); }
float CharacterController_get_minMoveDistance(ScriptingObjectPtr self) { return ControllerReceiver(self).GetMinMoveDistance(); }
void CharacterController_set_minMoveDistance(ScriptingObjectPtr self, float value) { ControllerReceiver(self).SetMinMoveDistance(value); }
bool CharacterController_get_detectCollisions(ScriptingObjectPtr self) { return ControllerReceiver(self).GetDetectCollisions(); }
void CharacterController_set_detectCollisions(ScriptingObjectPtr self, bool value) { ControllerReceiver(self).SetDetectCollisions(value); }

// The script ControllerColliderHit of one hit: the controller's and the collider's script
// objects, the point, normal, direction and length of the move, no push.
ScriptingObjectPtr MakeScriptControllerHit(CharacterController& controller, const ControllerHitRecord& hit)
{
    // The class and its offsets are looked up on each call and never cached, so nothing here can
    // go stale when script classes are loaded anew.
    ScriptingClassPtr klass = Scripting::FindClass("NuvroEngine.PhysicsModule.dll", "NuvroEngine", "ControllerColliderHit");
    if (klass == nullptr)
        return nullptr;
    // The order of this table matters: the stores below pick entries by index, so fields[0] must
    // stay the controller and fields[6] the push. The -1 only marks an offset that is not resolved
    // yet.
    struct Field
    {
        const char* name;
        int offset;
    } fields[] = {{"m_Controller", -1}, {"m_Collider", -1}, {"m_Point", -1}, {"m_Normal", -1}, {"m_MoveDirection", -1}, {"m_MoveLength", -1}, {"m_Push", -1}};
    // All offsets are resolved before the object is created. One missing field ends the call with
    // null, so no half-filled hit reaches a script.
    for (Field& field : fields)
    {
        ScriptingFieldPtr found = Scripting::GetFieldByName(klass, field.name);
        if (found == nullptr)
            return nullptr;
        field.offset = Scripting::GetFieldOffset(found);
    }
    ScriptingObjectPtr object = Scripting::NewObject(klass);
    if (object == nullptr)
        return nullptr;
    // Field offsets count from the start of the script object, so they are added to its address as
    // bytes.
    char* bytes = reinterpret_cast<char*>(object);
    // References go through the runtime's own store instead of a byte copy. A null native object
    // becomes a null script reference.
    auto storeReference = [&](int offset, ::Object* native) {
        ScriptRuntime::StoreReference(reinterpret_cast<ScriptRuntime::Object**>(bytes + offset),
                                      native != nullptr ? Scripting::GetScriptingWrapper(native) : nullptr);
    };
    storeReference(fields[0].offset, &controller);
    storeReference(fields[1].offset, hit.collider);
    // Plain values are copied as bytes to offsets known only at run time; each script field must
    // be as wide as the native type copied into it.
    std::memcpy(bytes + fields[2].offset, &hit.point, sizeof(Vector3f));
    std::memcpy(bytes + fields[3].offset, &hit.normal, sizeof(Vector3f));
    std::memcpy(bytes + fields[4].offset, &hit.moveDirection, sizeof(Vector3f));
    std::memcpy(bytes + fields[5].offset, &hit.moveLength, sizeof(float));
    // Push is written as a four-byte zero, so the script field has to be four bytes wide.
    const int32_t push = 0;
    std::memcpy(bytes + fields[6].offset, &push, sizeof(push));
    return object;
}

// The one static instance runs this constructor during static initialization. It passes on a
// function address and binds nothing itself.
struct CharacterControllerCallsRegistrar
{
    CharacterControllerCallsRegistrar() { AddInternalCallRegistrar(&RegisterCharacterControllerInternalCalls); }
} s_CharacterControllerCallsRegistrar;
} // namespace

void RegisterCharacterControllerInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(CharacterControllerCalls, NUVRO_CHARACTER_CONTROLLER_CALLS);
    // The maker has internal linkage, so native code elsewhere can reach it only through this
    // pointer.
    SetControllerHitMaker(&MakeScriptControllerHit);
}
