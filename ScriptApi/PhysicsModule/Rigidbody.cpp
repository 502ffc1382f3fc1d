/*
 * Carries the script-side physics components over to the engine: each property or method passes
 * its script object and arguments to an internal call, and results come back by return value or
 * through a pointer to a local. Vectors, quaternions, bounds, rays and hit records cross as
 * pointers to script structs viewed as engine types, so both layouts have to agree. Contact points
 * and collisions work differently, reading fields already stored in them and looking objects up
 * when asked. The blocks at the end register the types, with their assembly, namespace, base and
 * listed members, for the script runtime.
 */
#include "ScriptApi/PhysicsModule/Rigidbody.h"

#include <cstring>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/PhysicsModule/CapsuleColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/ColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/MeshColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/RigidbodyCalls.h"
#include "ScriptApi/Calls/PhysicsModule/SphereColliderCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/PhysicsModule/Physics.h"

// These are engine types from the global namespace. Declared inside NuvroEngine they would become
// new, unrelated types and the call signatures below would no longer name the engine's. Only
// pointers to them are used here, so the declarations are enough.
struct AABB;
struct PhysicsQueryHit;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::ScriptCall;
using Self = ScriptRuntime::Object*;
// The value comes back through the pointer and not as a return value, so the caller must supply
// storage that is ready to be written.
template<typename Value>
using VectorGetter = InternalCall<void(Self, Value*)>;
// The same shape with a const pointer: the engine reads the value and returns nothing. It also
// serves methods that are not properties but take a single struct, such as MovePosition.
template<typename Value>
using VectorSetter = InternalCall<void(Self, const Value*)>;

// Entries with text are found by the script signature written out, so the C++ value type has to be
// matched to it by hand: Vector3f to Vector3&, Quaternionf to Quaternion&, AABB to Bounds&.
VectorGetter<Vector3f> s_BodyGetVelocity("NuvroEngine.Rigidbody::get_velocity_Injected(NuvroEngine.Vector3&)");
VectorSetter<Vector3f> s_BodySetVelocity("NuvroEngine.Rigidbody::set_velocity_Injected(NuvroEngine.Vector3&)");
VectorGetter<Vector3f> s_BodyGetAngularVelocity("NuvroEngine.Rigidbody::get_angularVelocity_Injected(NuvroEngine.Vector3&)");
VectorSetter<Vector3f> s_BodySetAngularVelocity("NuvroEngine.Rigidbody::set_angularVelocity_Injected(NuvroEngine.Vector3&)");
// Entries of this kind take a declared call as their template argument, so no signature text has
// to be kept in step here.
ScriptCall<RigidbodyCalls::get_drag> s_BodyGetDrag;
ScriptCall<RigidbodyCalls::set_drag> s_BodySetDrag;
ScriptCall<RigidbodyCalls::get_angularDrag> s_BodyGetAngularDrag;
ScriptCall<RigidbodyCalls::set_angularDrag> s_BodySetAngularDrag;
ScriptCall<RigidbodyCalls::get_mass> s_BodyGetMass;
ScriptCall<RigidbodyCalls::set_useGravity> s_BodySetUseGravity;
ScriptCall<RigidbodyCalls::get_isKinematic> s_BodyGetIsKinematic;
ScriptCall<RigidbodyCalls::set_isKinematic> s_BodySetIsKinematic;
ScriptCall<RigidbodyCalls::set_freezeRotation> s_BodySetFreezeRotation;
VectorSetter<Vector3f> s_BodySetCenterOfMass("NuvroEngine.Rigidbody::set_centerOfMass_Injected(NuvroEngine.Vector3&)");
VectorGetter<Vector3f> s_BodyGetPosition("NuvroEngine.Rigidbody::get_position_Injected(NuvroEngine.Vector3&)");
VectorSetter<Vector3f> s_BodySetPosition("NuvroEngine.Rigidbody::set_position_Injected(NuvroEngine.Vector3&)");
VectorGetter<Quaternionf> s_BodyGetRotation("NuvroEngine.Rigidbody::get_rotation_Injected(NuvroEngine.Quaternion&)");
VectorSetter<Quaternionf> s_BodySetRotation("NuvroEngine.Rigidbody::set_rotation_Injected(NuvroEngine.Quaternion&)");
// Moving has entries of its own, separate from set_position and set_rotation, although the
// arguments have the same shape. Swapping the two would compile without a word.
VectorSetter<Vector3f> s_BodyMovePosition("NuvroEngine.Rigidbody::MovePosition_Injected(NuvroEngine.Vector3&)");
VectorSetter<Quaternionf> s_BodyMoveRotation("NuvroEngine.Rigidbody::MoveRotation_Injected(NuvroEngine.Quaternion&)");
ScriptCall<RigidbodyCalls::IsSleeping> s_BodyIsSleeping;
ScriptCall<RigidbodyCalls::WakeUp> s_BodyWakeUp;
ScriptCall<RigidbodyCalls::AddForce_Injected> s_BodyAddForce;
ScriptCall<RigidbodyCalls::AddTorque_Injected> s_BodyAddTorque;
ScriptCall<RigidbodyCalls::AddForceAtPosition_Injected> s_BodyAddForceAtPosition;

ScriptCall<ColliderCalls::get_enabled> s_ColliderGetEnabled;
ScriptCall<ColliderCalls::set_enabled> s_ColliderSetEnabled;
ScriptCall<ColliderCalls::get_attachedRigidbody> s_ColliderGetAttachedRigidbody;
ScriptCall<ColliderCalls::get_isTrigger> s_ColliderGetIsTrigger;
// The engine's box type is AABB and the script's is Bounds; the engine writes the one straight
// into the memory of the other.
VectorGetter<AABB> s_ColliderGetBounds("NuvroEngine.Collider::get_bounds_Injected(NuvroEngine.Bounds&)");
ScriptCall<ColliderCalls::set_sharedMaterial> s_ColliderSetSharedMaterial;
ScriptCall<ColliderCalls::Raycast_Injected> s_ColliderRaycast;

VectorGetter<Vector3f> s_BoxGetCenter("NuvroEngine.BoxCollider::get_center_Injected(NuvroEngine.Vector3&)");
VectorSetter<Vector3f> s_BoxSetCenter("NuvroEngine.BoxCollider::set_center_Injected(NuvroEngine.Vector3&)");
VectorGetter<Vector3f> s_BoxGetSize("NuvroEngine.BoxCollider::get_size_Injected(NuvroEngine.Vector3&)");
VectorSetter<Vector3f> s_BoxSetSize("NuvroEngine.BoxCollider::set_size_Injected(NuvroEngine.Vector3&)");
VectorSetter<Vector3f> s_SphereSetCenter("NuvroEngine.SphereCollider::set_center_Injected(NuvroEngine.Vector3&)");
ScriptCall<SphereColliderCalls::set_radius> s_SphereSetRadius;
VectorSetter<Vector3f> s_CapsuleSetCenter("NuvroEngine.CapsuleCollider::set_center_Injected(NuvroEngine.Vector3&)");
ScriptCall<CapsuleColliderCalls::set_radius> s_CapsuleSetRadius;
ScriptCall<CapsuleColliderCalls::set_height> s_CapsuleSetHeight;
ScriptCall<MeshColliderCalls::get_sharedMesh> s_MeshColliderGetSharedMesh;
ScriptCall<MeshColliderCalls::set_sharedMesh> s_MeshColliderSetSharedMesh;
ScriptCall<MeshColliderCalls::set_convex> s_MeshColliderSetConvex;

// A getter hands the engine a zeroed local value; a setter a copy of its argument.
template<typename Engine, typename Script>
Script GetInjected(VectorGetter<Engine>& call, Self self)
{
    // Zeroed so that the result is defined even if the call writes nothing: a Vector3 would then
    // read (0, 0, 0).
    Script value{};
    call(self, AsEngine<Engine>(&value));
    return value;
}
// Both types can be deduced from the arguments, so callers name neither. GetInjected has its
// script type only in the return value, which is why its callers must spell out both.
template<typename Engine, typename Script>
void SetInjected(VectorSetter<Engine>& call, Self self, Script value)
{
    // The pointer leads to this function's own parameter and is good only until the call returns.
    call(self, AsEngine<Engine>(&value));
}
} // namespace

// The getters and setters below follow one pattern: structs go through GetInjected or SetInjected,
// while plain floats and bools are passed to the call directly.
Vector3 Rigidbody::velocity() { return GetInjected<Vector3f, Vector3>(s_BodyGetVelocity, this); }
void Rigidbody::set_velocity(Vector3 value) { SetInjected(s_BodySetVelocity, this, value); }
Vector3 Rigidbody::angularVelocity() { return GetInjected<Vector3f, Vector3>(s_BodyGetAngularVelocity, this); }
void Rigidbody::set_angularVelocity(Vector3 value) { SetInjected(s_BodySetAngularVelocity, this, value); }
float Rigidbody::drag() { return s_BodyGetDrag(this); }
void Rigidbody::set_drag(float value) { s_BodySetDrag(this, value); }
float Rigidbody::angularDrag() { return s_BodyGetAngularDrag(this); }
void Rigidbody::set_angularDrag(float value) { s_BodySetAngularDrag(this, value); }
float Rigidbody::mass() { return s_BodyGetMass(this); }
void Rigidbody::set_useGravity(bool value) { s_BodySetUseGravity(this, value); }
bool Rigidbody::isKinematic() { return s_BodyGetIsKinematic(this); }
void Rigidbody::set_isKinematic(bool value) { s_BodySetIsKinematic(this, value); }
void Rigidbody::set_freezeRotation(bool value) { s_BodySetFreezeRotation(this, value); }
void Rigidbody::set_centerOfMass(Vector3 value) { SetInjected(s_BodySetCenterOfMass, this, value); }
Vector3 Rigidbody::position() { return GetInjected<Vector3f, Vector3>(s_BodyGetPosition, this); }
void Rigidbody::set_position(Vector3 value) { SetInjected(s_BodySetPosition, this, value); }
// Rotations take the same route with Quaternionf and Quaternion; all four components start at
// zero, not as the identity.
Quaternion Rigidbody::rotation() { return GetInjected<Quaternionf, Quaternion>(s_BodyGetRotation, this); }
void Rigidbody::set_rotation(Quaternion value) { SetInjected(s_BodySetRotation, this, value); }
void Rigidbody::MovePosition(Vector3 position) { SetInjected(s_BodyMovePosition, this, position); }
void Rigidbody::MoveRotation(Quaternion rotation) { SetInjected(s_BodyMoveRotation, this, rotation); }
bool Rigidbody::IsSleeping() { return s_BodyIsSleeping(this); }
void Rigidbody::WakeUp() { s_BodyWakeUp(this); }

// The force is a parameter taken by value, so its address can be handed on without exposing the
// caller's variable. The mode crosses as a 32-bit integer, so the numbers of ForceMode must be
// those the engine uses.
void Rigidbody::AddForce(Vector3 force, ForceMode mode)
{
    s_BodyAddForce(this, AsEngine<Vector3f>(&force), int32_t(mode));
}
// Packs the components and goes through the vector form, so AddForce(0, 5, 0, mode) and
// AddForce(Vector3{0, 5, 0}, mode) make the same engine call.
void Rigidbody::AddForce(float x, float y, float z, ForceMode mode)
{
    AddForce(Vector3{x, y, z}, mode);
}
void Rigidbody::AddTorque(Vector3 torque, ForceMode mode)
{
    s_BodyAddTorque(this, AsEngine<Vector3f>(&torque), int32_t(mode));
}
void Rigidbody::AddTorque(float x, float y, float z, ForceMode mode)
{
    AddTorque(Vector3{x, y, z}, mode);
}
// Force first, then position: both are Vector3, so the compiler would not notice an exchange.
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode)
{
    s_BodyAddForceAtPosition(this, AsEngine<Vector3f>(&force), AsEngine<Vector3f>(&position), int32_t(mode));
}

bool Collider::enabled() { return s_ColliderGetEnabled(this); }
void Collider::set_enabled(bool value) { s_ColliderSetEnabled(this, value); }
Ref<Rigidbody> Collider::attachedRigidbody()
{
    // The cast is not checked at run time, so it relies on the engine call giving a Rigidbody or
    // null.
    return Ref<Rigidbody>(static_cast<Rigidbody*>(s_ColliderGetAttachedRigidbody(this)));
}
bool Collider::isTrigger() { return s_ColliderGetIsTrigger(this); }
Bounds Collider::bounds() { return GetInjected<AABB, Bounds>(s_ColliderGetBounds, this); }
void Collider::set_sharedMaterial(PhysicMaterial* value) { s_ColliderSetSharedMaterial(this, value); }

// The hit starts zeroed and the engine writes into it in place. Whether there was a hit is told
// only by hasHit, which is not set here beforehand; the caller has to give it a starting value.
RaycastHit Collider::Raycast(Ray ray, float maxDistance, bool& hasHit)
{
    RaycastHit hit{};
    // Inside this namespace plain Ray is the script's struct, so the engine's needs the leading
    // colons. The hit record is passed as a PhysicsQueryHit, so a change to the fields of either
    // must be made in both.
    s_ColliderRaycast(this, AsEngine<::Ray>(&ray), maxDistance, &hasHit, reinterpret_cast<PhysicsQueryHit*>(&hit));
    return hit;
}

// The form with the hit as an out argument, built on the one above; the order of the arguments
// after the ray picks the overload.
bool Collider::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    bool hasHit = false;
    // Assigned whether or not there was a hit, so nothing from an earlier query survives in
    // hitInfo. If the call raises, the assignment is not reached and hitInfo keeps its old value.
    hitInfo = Raycast(ray, maxDistance, hasHit);
    return hasHit;
}

Vector3 BoxCollider::center() { return GetInjected<Vector3f, Vector3>(s_BoxGetCenter, this); }
void BoxCollider::set_center(Vector3 value) { SetInjected(s_BoxSetCenter, this, value); }
Vector3 BoxCollider::size() { return GetInjected<Vector3f, Vector3>(s_BoxGetSize, this); }
void BoxCollider::set_size(Vector3 value) { SetInjected(s_BoxSetSize, this, value); }
void SphereCollider::set_center(Vector3 value) { SetInjected(s_SphereSetCenter, this, value); }
void SphereCollider::set_radius(float value) { s_SphereSetRadius(this, value); }
void CapsuleCollider::set_center(Vector3 value) { SetInjected(s_CapsuleSetCenter, this, value); }
void CapsuleCollider::set_radius(float value) { s_CapsuleSetRadius(this, value); }
void CapsuleCollider::set_height(float value) { s_CapsuleSetHeight(this, value); }
Ref<Mesh> MeshCollider::sharedMesh()
{
    // As with attachedRigidbody, the class of the returned object is taken on trust from the call.
    return Ref<Mesh>(static_cast<Mesh*>(s_MeshColliderGetSharedMesh(this)));
}
// A contact point stores instance ids, not references. The lookup is made anew on each call, so
// the answer depends on which objects exist at that moment and not on those that existed at the
// contact.
Ref<Collider> ContactPoint::thisCollider() const
{
    return AsCast<Collider>(NuvroEngine::Object::FindObjectFromInstanceID(m_ThisColliderInstanceID).Get());
}
Ref<Collider> ContactPoint::otherCollider() const
{
    return AsCast<Collider>(NuvroEngine::Object::FindObjectFromInstanceID(m_OtherColliderInstanceID).Get());
}
// Returns one contact by value, so changing the result leaves the stored contact alone.
ContactPoint Collision::GetContact(int32_t index) const
{
    // The legacy array wins when it is set, the same preference as in contacts(), so both methods
    // read from one source.
    const ScriptRuntime::Array<ContactPoint>* array = m_LegacyContacts != nullptr ? m_LegacyContacts.Get() : m_ReusedContacts.Get();
    // The bound is m_ContactCount and not the array's length: with a count of 2 and an array of 8,
    // index 2 already raises. The read below relies on the raise not returning, since the array
    // may be null.
    if (array == nullptr || index < 0 || index >= m_ContactCount)
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return (*array)[index];
}
// The two sources differ in ownership: the legacy array is handed out itself, so the caller shares
// it, while the reused one is copied on every call and the caller may change the copy freely.
Ref<ScriptRuntime::Array<ContactPoint>> Collision::contacts() const
{
    if (m_LegacyContacts != nullptr)
        return m_LegacyContacts;
    // Sized by the count, so places of the reused array beyond it do not show. A count of 0 gives
    // an empty array without touching m_ReusedContacts; above 0 that array must be set and at
    // least as long.
    Ref<ScriptRuntime::Array<ContactPoint>> copy = ScriptRuntime::NewArray<ContactPoint>(m_ContactCount);
    for (int32_t i = 0; i < m_ContactCount; ++i)
        (*copy)[i] = (*m_ReusedContacts)[i];
    return copy;
}
// The body's object is preferred to the collider's. For a box on a child object under a body, this
// gives the body's object and not the child's.
Ref<GameObject> Collision::gameObject() const
{
    // The body is compared with null through the engine object's own operator, whereas the
    // collider below is tested by its bare pointer.
    if (NuvroEngine::Object::op_Inequality(m_Rigidbody.Get(), nullptr))
        return m_Rigidbody->gameObject();
    // Raised explicitly so that a collision with neither body nor collider ends in a script
    // exception and not in a C++ null dereference.
    if (m_Collider.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return m_Collider->gameObject();
}

void MeshCollider::set_sharedMesh(Mesh* value) { s_MeshColliderSetSharedMesh(this, value); }
void MeshCollider::set_convex(bool value) { s_MeshColliderSetConvex(this, value); }
} // namespace NuvroEngine

using NuvroEngine::ForceMode;
// The empty block registers the type under its script name and lists no members.
NUVRO_SCRIPT_STRUCT(ForceMode, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "ForceMode") {}
// Only the members listed are registered by this block; AddForce or mass, for example, can be
// called from C++ but have no entry here. The names are the script's accessor names, so velocity()
// is listed as get_velocity.
NUVRO_SCRIPT_CLASS(NuvroEngine::Rigidbody, NuvroEngine::Component, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "Rigidbody")
{
    c.Method("get_velocity", &NuvroEngine::Rigidbody::velocity);
    c.Method("set_velocity", &NuvroEngine::Rigidbody::set_velocity);
    c.Method("get_isKinematic", &NuvroEngine::Rigidbody::isKinematic);
    c.Method("set_isKinematic", &NuvroEngine::Rigidbody::set_isKinematic);
    c.Method("MovePosition", &NuvroEngine::Rigidbody::MovePosition);
    c.Method("MoveRotation", &NuvroEngine::Rigidbody::MoveRotation);
}
// The base is the engine's Object and not Component, unlike the body and the colliders.
NUVRO_SCRIPT_CLASS(NuvroEngine::PhysicMaterial, NuvroEngine::Object, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "PhysicMaterial") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Collider, NuvroEngine::Component, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "Collider")
{
    c.Method("get_enabled", &NuvroEngine::Collider::enabled);
    c.Method("set_enabled", &NuvroEngine::Collider::set_enabled);
}
// Each field's script name is plain text beside the member pointer, so renaming a member in C++
// does not change the name scripts see.
NUVRO_SCRIPT_STRUCT(NuvroEngine::ContactPoint, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "ContactPoint")
{
    c.Field("m_Point", &NuvroEngine::ContactPoint::m_Point);
    c.Field("m_Normal", &NuvroEngine::ContactPoint::m_Normal);
    c.Field("m_ThisColliderInstanceID", &NuvroEngine::ContactPoint::m_ThisColliderInstanceID);
    c.Field("m_OtherColliderInstanceID", &NuvroEngine::ContactPoint::m_OtherColliderInstanceID);
    c.Field("m_Separation", &NuvroEngine::ContactPoint::m_Separation);
}
// The base is the runtime's plain Object, not NuvroEngine::Object: a collision is ordinary script
// data. Both contact arrays are listed as well as the count, the three fields that GetContact and
// contacts() read together.
NUVRO_SCRIPT_CLASS(NuvroEngine::Collision, ScriptRuntime::Object, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "Collision")
{
    c.Field("m_Impulse", &NuvroEngine::Collision::m_Impulse);
    c.Field("m_RelativeVelocity", &NuvroEngine::Collision::m_RelativeVelocity);
    c.Field("m_Rigidbody", &NuvroEngine::Collision::m_Rigidbody);
    c.Field("m_Collider", &NuvroEngine::Collision::m_Collider);
    c.Field("m_ContactCount", &NuvroEngine::Collision::m_ContactCount);
    c.Field("m_ReusedContacts", &NuvroEngine::Collision::m_ReusedContacts);
    c.Field("m_LegacyContacts", &NuvroEngine::Collision::m_LegacyContacts);
    c.Method("get_contactCount", &NuvroEngine::Collision::contactCount);
    c.Method("GetContact", &NuvroEngine::Collision::GetContact);
}
// The four shapes add no members of their own here. Naming Collider as the base is what makes them
// colliders to the script runtime, so that one can be handed out where a Collider is expected.
NUVRO_SCRIPT_CLASS(NuvroEngine::BoxCollider, NuvroEngine::Collider, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "BoxCollider") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::SphereCollider, NuvroEngine::Collider, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "SphereCollider") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::CapsuleCollider, NuvroEngine::Collider, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "CapsuleCollider") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::MeshCollider, NuvroEngine::Collider, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "MeshCollider") {}
