/*
 * Carries 2D physics calls from the script types to the engine and registers those types with the
 * script runtime. A static query fetches the default scene's handle, packs layers and depths into
 * a contact filter where the engine call takes one, and passes the addresses of local copies; the
 * engine writes the result back or returns a pointer that is wrapped in a Ref. Body and collider
 * members pass themselves instead of a scene handle. Collision and hit records hold instance IDs,
 * which are looked up when an object is asked for. The registrations at the end name the types,
 * and some methods and fields, for the runtime.
 */
#include "ScriptApi/Physics2DModule/Physics2D.h"

#include <cmath>
#include <limits>
#include <utility>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/Physics2DModule/BoxCollider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/Collider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/EdgeCollider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/Physics2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/PhysicsScene2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/PolygonCollider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/Rigidbody2DCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Mathf.h"

// The engine's forms of the filter and the hit record; the script side names them only.
struct ContactFilter2D;
struct RaycastHit2D;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::ScriptCall;
using Self = ScriptRuntime::Object*;
using ArrayPointer = ScriptRuntime::Object*;
using EngineFilter = ::ContactFilter2D;
using EngineHit = ::RaycastHit2D;

// Calls ending in _Injected take structs by address, for input and for results, so their callers
// need a local variable to point at. The other calls exchange plain numbers, flags, objects and
// arrays.
ScriptCall<PhysicsScene2DCalls::Raycast_Internal_Injected> s_SceneRaycast;
ScriptCall<PhysicsScene2DCalls::RaycastNonAlloc_Internal_Injected> s_SceneRaycastNonAlloc;
ScriptCall<PhysicsScene2DCalls::GetRayIntersectionNonAlloc_Internal_Injected> s_SceneGetRayIntersectionNonAlloc;
ScriptCall<PhysicsScene2DCalls::OverlapPoint_Internal_Injected> s_SceneOverlapPoint;
ScriptCall<Physics2DCalls::get_defaultPhysicsScene_Injected> s_GetDefaultScene;
ScriptCall<Physics2DCalls::get_queriesHitTriggers> s_GetQueriesHitTriggers;
ScriptCall<Physics2DCalls::GetRayIntersectionAll_Internal_Injected> s_GetRayIntersectionAll;
ScriptCall<Physics2DCalls::OverlapPointAll_Internal_Injected> s_OverlapPointAll;
ScriptCall<Physics2DCalls::OverlapCircleAll_Internal_Injected> s_OverlapCircleAll;

ScriptCall<Rigidbody2DCalls::get_position_Injected> s_BodyGetPosition;
ScriptCall<Rigidbody2DCalls::set_position_Injected> s_BodySetPosition;
ScriptCall<Rigidbody2DCalls::get_rotation> s_BodyGetRotation;
ScriptCall<Rigidbody2DCalls::set_rotation> s_BodySetRotation;
ScriptCall<Rigidbody2DCalls::MoveRotation> s_BodyMoveRotation;
ScriptCall<Rigidbody2DCalls::get_velocity_Injected> s_BodyGetVelocity;
ScriptCall<Rigidbody2DCalls::set_velocity_Injected> s_BodySetVelocity;
ScriptCall<Rigidbody2DCalls::get_angularVelocity> s_BodyGetAngularVelocity;
ScriptCall<Rigidbody2DCalls::set_angularVelocity> s_BodySetAngularVelocity;
ScriptCall<Rigidbody2DCalls::get_mass> s_BodyGetMass;
ScriptCall<Rigidbody2DCalls::set_mass> s_BodySetMass;
ScriptCall<Rigidbody2DCalls::set_gravityScale> s_BodySetGravityScale;
ScriptCall<Rigidbody2DCalls::set_bodyType> s_BodySetBodyType;
ScriptCall<Rigidbody2DCalls::AddForce_Injected> s_BodyAddForce;

ScriptCall<Collider2DCalls::set_offset_Injected> s_ColliderSetOffset;
ScriptCall<Collider2DCalls::get_attachedRigidbody> s_ColliderGetAttachedRigidbody;
ScriptCall<Collider2DCalls::get_bounds_Injected> s_ColliderGetBounds;
ScriptCall<Collider2DCalls::set_sharedMaterial> s_ColliderSetSharedMaterial;
ScriptCall<Collider2DCalls::OverlapPoint_Injected> s_ColliderOverlapPoint;
ScriptCall<EdgeCollider2DCalls::set_points> s_EdgeSetPoints;
ScriptCall<BoxCollider2DCalls::get_size_Injected> s_BoxGetSize;
ScriptCall<BoxCollider2DCalls::set_size_Injected> s_BoxSetSize;
ScriptCall<PolygonCollider2DCalls::set_points> s_PolygonSetPoints;

// Value cannot be deduced from the arguments, so callers name it, as in
// Get2D<Vector2>(s_BodyGetPosition, this). The engine writes a Vector2f through the address, so
// Value must have that layout. It starts zeroed, which is what the caller gets if the call writes
// nothing.
template<typename Value>
Value Get2D(InternalCall<void(Self, Vector2f*)>& call, Self self)
{
    Value value{};
    call(self, AsEngine<Vector2f>(&value));
    return value;
}

// The cast is unchecked: it relies on the engine call having returned an array of Collider2D. A
// null pointer stays null through the cast, so callers must tell a null array from an empty one.
Ref<ScriptRuntime::Array<Ref<Collider2D>>> AdoptColliders(ArrayPointer colliders)
{
    return Ref<ScriptRuntime::Array<Ref<Collider2D>>>(static_cast<ScriptRuntime::Array<Ref<Collider2D>>*>(colliders));
}
} // namespace

// The use flags apart from useTriggers stay false, so the mask, depths and angles set here are
// only wide-open values: a caller that turns a flag on later starts from the full range. The
// depths remain infinite because CheckConsistency is not run.
ContactFilter2D ContactFilter2D::NoFilter()
{
    ContactFilter2D filter{};
    filter.useTriggers = Physics2D::queriesHitTriggers();
    // -1 has all 32 bits set, one for each layer.
    filter.layerMask = -1;
    filter.minDepth = -kInfiniteDistance2D;
    filter.maxDepth = kInfiniteDistance2D;
    filter.maxNormalAngle = 359.9999f;
    return filter;
}

// Backs the static queries that take a layer mask and depths. Depth filtering is switched on even
// for the default infinite depths, which CheckConsistency turns into the lowest and highest finite
// floats. Both angles stay 0, with useNormalAngle off.
ContactFilter2D ContactFilter2D::CreateLegacyFilter(int32_t layerMask, float minDepth, float maxDepth)
{
    ContactFilter2D filter{};
    // The trigger setting is read while the filter is built, so a filter that is kept does not
    // follow later changes to it.
    filter.useTriggers = Physics2D::queriesHitTriggers();
    filter.useLayerMask = true;
    filter.layerMask = layerMask;
    filter.useDepth = true;
    filter.minDepth = minDepth;
    filter.maxDepth = maxDepth;
    // Must come after the depths are stored, since it rewrites them in place: depths 5 and 2 leave
    // here as 2 and 5.
    filter.CheckConsistency();
    return filter;
}

// Sets the flag together with the mask; writing layerMask alone leaves useLayerMask as it was.
void ContactFilter2D::SetLayerMask(int32_t mask)
{
    layerMask = mask;
    useLayerMask = true;
}

// The bounds may come in either order, since CheckConsistency swaps them. useOutsideDepth is not
// touched, so a filter that already had it set keeps it.
void ContactFilter2D::SetDepth(float lower, float upper)
{
    minDepth = lower;
    maxDepth = upper;
    useDepth = true;
    CheckConsistency();
}

// Works on the values alone and leaves the use flags as they are. Non-finite values are replaced
// before the bounds are compared, because a comparison with NaN is false and would skip the swap.
void ContactFilter2D::CheckConsistency()
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kLargestAngle = 359.9999f;
    // The sign of an infinity does not matter: a lower depth of plus infinity also becomes the
    // lowest finite float. SetDepth(infinity, 3) therefore gives everything up to 3.
    if (!std::isfinite(minDepth))
        minDepth = -kLargest;
    if (!std::isfinite(maxDepth))
        maxDepth = kLargest;
    if (minDepth > maxDepth)
        std::swap(minDepth, maxDepth);
    // NaN is tested for first because clamping relies on comparisons, which NaN fails. An infinite
    // angle needs no such test, as the clamp brings it to one end of the range.
    minNormalAngle = std::isnan(minNormalAngle) ? 0.0f : Mathf::Clamp(minNormalAngle, 0.0f, kLargestAngle);
    maxNormalAngle = std::isnan(maxNormalAngle) ? kLargestAngle : Mathf::Clamp(maxNormalAngle, 0.0f, kLargestAngle);
    // Runs on the clamped values: angles 400 and 90 become 359.9999 and 90, then swap to 90 and
    // 359.9999.
    if (minNormalAngle > maxNormalAngle)
        std::swap(minNormalAngle, maxNormalAngle);
}

// The record stores an instance ID rather than a reference, so each call repeats the lookup; keep
// the result when it is needed more than once. The temporary returned by the lookup lives until
// the end of the full expression, so Get is still valid while AsCast runs.
Ref<Collider2D> Collision2D::collider() const
{
    return AsCast<Collider2D>(NuvroEngine::Object::FindObjectFromInstanceID(m_Collider).Get());
}
Ref<Collider2D> Collision2D::otherCollider() const
{
    return AsCast<Collider2D>(NuvroEngine::Object::FindObjectFromInstanceID(m_OtherCollider).Get());
}
// Resolves its own ID instead of going through the collider's attachedRigidbody, so the answer is
// the body recorded with the collision.
Ref<Rigidbody2D> Collision2D::rigidbody() const
{
    return AsCast<Rigidbody2D>(NuvroEngine::Object::FindObjectFromInstanceID(m_Rigidbody).Get());
}
Ref<Rigidbody2D> Collision2D::otherRigidbody() const
{
    return AsCast<Rigidbody2D>(NuvroEngine::Object::FindObjectFromInstanceID(m_OtherRigidbody).Get());
}
// Reads the reused array when there is one and the legacy array otherwise. With neither present it
// raises a null reference exception, whatever the index.
ContactPoint2D Collision2D::GetContact(int32_t index) const
{
    const ScriptRuntime::Array<ContactPoint2D>* contacts = m_ReusedContacts.Get() != nullptr ? m_ReusedContacts.Get() : m_LegacyContacts.Get();
    if (contacts == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // A reused array is longer than the count: an index past the count is out of range too.
    return (*contacts)[index < m_ContactCount ? index : -1];
}

// Uses the same lookup as the collision record. A hit that the engine left zeroed carries ID 0.
Ref<Collider2D> RaycastHit2D::collider() const
{
    return AsCast<Collider2D>(NuvroEngine::Object::FindObjectFromInstanceID(m_Collider).Get());
}

// The parameters are taken by value, so the addresses given to the engine point at copies and the
// caller's vectors and filter cannot change.
RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter)
{
    // Zeroed first, so a cast that writes nothing still returns a defined record with distance 0
    // and collider ID 0.
    RaycastHit2D hit{};
    s_SceneRaycast(&m_Handle, AsEngine<Vector2f>(&origin), AsEngine<Vector2f>(&direction), distance, AsEngine<EngineFilter>(&contactFilter),
                   AsEngine<EngineHit>(&hit));
    return hit;
}

// Fills the caller's array instead of creating one and hands back the engine's count. Read only
// that many entries: this method does not clear the rest, which may hold hits from an earlier
// query.
int32_t PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter, ScriptRuntime::Array<RaycastHit2D>* results)
{
    return s_SceneRaycastNonAlloc(&m_Handle, AsEngine<Vector2f>(&origin), AsEngine<Vector2f>(&direction), distance, AsEngine<EngineFilter>(&contactFilter),
                                  results);
}

// Takes a 3D ray and a bare layer mask, with no contact filter, so depths and the trigger setting
// are not passed along from here.
int32_t PhysicsScene2D::GetRayIntersection(Ray ray, float distance, ScriptRuntime::Array<RaycastHit2D>* results, int32_t layerMask)
{
    return s_SceneGetRayIntersectionNonAlloc(&m_Handle, AsEngine<Vector3f>(&ray.m_Origin), AsEngine<Vector3f>(&ray.m_Direction), distance, layerMask,
                                             results);
}

Ref<Collider2D> PhysicsScene2D::OverlapPoint(Vector2 point, ContactFilter2D contactFilter)
{
    // The engine call returns an untyped object pointer; the static cast is unchecked and keeps
    // null as null.
    return Ref<Collider2D>(static_cast<Collider2D*>(s_SceneOverlapPoint(&m_Handle, AsEngine<Vector2f>(&point), AsEngine<EngineFilter>(&contactFilter))));
}

// The engine writes the handle straight into the struct's field, which is zero until then. Nothing
// is cached, so each query pays for this call.
PhysicsScene2D Physics2D::defaultPhysicsScene()
{
    PhysicsScene2D scene{};
    s_GetDefaultScene(&scene.m_Handle);
    return scene;
}

bool Physics2D::queriesHitTriggers()
{
    return s_GetQueriesHitTriggers();
}

// Costs three engine calls: one for the scene handle, one for the trigger setting read by the
// filter, and the cast itself. Code that casts often can keep a scene and a filter and call the
// scene's Raycast directly.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth)
{
    return defaultPhysicsScene().Raycast(origin, direction, distance, ContactFilter2D::CreateLegacyFilter(layerMask, minDepth, maxDepth));
}

Ref<ScriptRuntime::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
{
    // The scene needs a name because the call takes the address of its handle, and C++ does not
    // allow taking the address of a temporary's member.
    PhysicsScene2D scene = defaultPhysicsScene();
    ArrayPointer hits = s_GetRayIntersectionAll(&scene.m_Handle, AsEngine<Vector3f>(&ray.m_Origin), AsEngine<Vector3f>(&ray.m_Direction), distance, layerMask);
    return Ref<ScriptRuntime::Array<RaycastHit2D>>(static_cast<ScriptRuntime::Array<RaycastHit2D>*>(hits));
}

Ref<Collider2D> Physics2D::OverlapPoint(Vector2 point, int32_t layerMask, float minDepth, float maxDepth)
{
    return defaultPhysicsScene().OverlapPoint(point, ContactFilter2D::CreateLegacyFilter(layerMask, minDepth, maxDepth));
}

Ref<ScriptRuntime::Array<Ref<Collider2D>>> Physics2D::OverlapPointAll(Vector2 point, int32_t layerMask, float minDepth, float maxDepth)
{
    PhysicsScene2D scene = defaultPhysicsScene();
    // The filter is a named local for the same reason as the scene: its address is passed.
    ContactFilter2D filter = ContactFilter2D::CreateLegacyFilter(layerMask, minDepth, maxDepth);
    return AdoptColliders(s_OverlapPointAll(&scene.m_Handle, AsEngine<Vector2f>(&point), AsEngine<EngineFilter>(&filter)));
}

// Differs from OverlapPointAll only in the radius, which is passed on unchecked.
Ref<ScriptRuntime::Array<Ref<Collider2D>>> Physics2D::OverlapCircleAll(Vector2 point, float radius, int32_t layerMask, float minDepth, float maxDepth)
{
    PhysicsScene2D scene = defaultPhysicsScene();
    ContactFilter2D filter = ContactFilter2D::CreateLegacyFilter(layerMask, minDepth, maxDepth);
    return AdoptColliders(s_OverlapCircleAll(&scene.m_Handle, AsEngine<Vector2f>(&point), radius, AsEngine<EngineFilter>(&filter)));
}

// Body getters and setters go to the engine each time and keep no copy on the script side.
// Changing one component thus takes a read, a change and a write: altering the returned vector
// does not move the body.
Vector2 Rigidbody2D::position() { return Get2D<Vector2>(s_BodyGetPosition, this); }
void Rigidbody2D::set_position(Vector2 value) { s_BodySetPosition(this, AsEngine<Vector2f>(&value)); }
float Rigidbody2D::rotation() { return s_BodyGetRotation(this); }
void Rigidbody2D::set_rotation(float value) { s_BodySetRotation(this, value); }
void Rigidbody2D::MoveRotation(float angle) { s_BodyMoveRotation(this, angle); }
Vector2 Rigidbody2D::velocity() { return Get2D<Vector2>(s_BodyGetVelocity, this); }
void Rigidbody2D::set_velocity(Vector2 value) { s_BodySetVelocity(this, AsEngine<Vector2f>(&value)); }
float Rigidbody2D::angularVelocity() { return s_BodyGetAngularVelocity(this); }
void Rigidbody2D::set_angularVelocity(float value) { s_BodySetAngularVelocity(this, value); }
float Rigidbody2D::mass() { return s_BodyGetMass(this); }
void Rigidbody2D::set_mass(float value) { s_BodySetMass(this, value); }
void Rigidbody2D::set_gravityScale(float value) { s_BodySetGravityScale(this, value); }
// The engine call takes a plain integer, so the enumerator values are part of the interface:
// Static is passed as 2 and must not be renumbered.
void Rigidbody2D::set_bodyType(RigidbodyType2D value) { s_BodySetBodyType(this, int32_t(value)); }
// The mode travels as its number too: 0 for Force, 1 for Impulse.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) { s_BodyAddForce(this, AsEngine<Vector2f>(&force), int32_t(mode)); }

void Collider2D::set_offset(Vector2 value) { s_ColliderSetOffset(this, AsEngine<Vector2f>(&value)); }
// A null result from the engine becomes a null Ref, so check it before use.
Ref<Rigidbody2D> Collider2D::attachedRigidbody() { return Ref<Rigidbody2D>(static_cast<Rigidbody2D*>(s_ColliderGetAttachedRigidbody(this))); }
Bounds Collider2D::bounds()
{
    // The engine writes an AABB into this variable, so Bounds must keep the same layout as that
    // type.
    Bounds value{};
    s_ColliderGetBounds(this, AsEngine<AABB>(&value));
    return value;
}
void Collider2D::set_sharedMaterial(PhysicsMaterial2D* value) { s_ColliderSetSharedMaterial(this, value); }
bool Collider2D::OverlapPoint(Vector2 point) { return s_ColliderOverlapPoint(this, AsEngine<Vector2f>(&point)); }
Vector2 BoxCollider2D::size() { return Get2D<Vector2>(s_BoxGetSize, this); }
void BoxCollider2D::set_size(Vector2 value) { s_BoxSetSize(this, AsEngine<Vector2f>(&value)); }
// The array object itself is passed, not the address of its elements, and null is not checked for
// here.
void EdgeCollider2D::set_points(ScriptRuntime::Array<Vector2>* value) { s_EdgeSetPoints(this, value); }
void PolygonCollider2D::set_points(ScriptRuntime::Array<Vector2>* value) { s_PolygonSetPoints(this, value); }
} // namespace NuvroEngine

using NuvroEngine::ForceMode2D;
using NuvroEngine::RigidbodyType2D;
// An empty body registers the type with no methods or fields of its own.
NUVRO_SCRIPT_STRUCT(ForceMode2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "ForceMode2D") {}
NUVRO_SCRIPT_STRUCT(RigidbodyType2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "RigidbodyType2D") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::ContactFilter2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "ContactFilter2D")
{
    // These names are what lookups use, so renaming the C++ method must leave the string alone.
    // NoFilter is not registered.
    c.Method("SetLayerMask", &NuvroEngine::ContactFilter2D::SetLayerMask);
    c.Method("SetDepth", &NuvroEngine::ContactFilter2D::SetDepth);
    c.Method("CheckConsistency", &NuvroEngine::ContactFilter2D::CheckConsistency);
    c.Method("CreateLegacyFilter", &NuvroEngine::ContactFilter2D::CreateLegacyFilter);
}
NUVRO_SCRIPT_STRUCT(NuvroEngine::RaycastHit2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "RaycastHit2D") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::PhysicsScene2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "PhysicsScene2D") {}
namespace
{
// The ray queries in the forms that packages which do not link this module find by name
// and parameter types.
NuvroEngine::RaycastHit2D Physics2DRaycastLayers(NuvroEngine::Vector2 origin, NuvroEngine::Vector2 direction, float distance, int32_t layerMask)
{
    // Default arguments are not part of a function's type, so a pointer to Physics2D::Raycast
    // would have six parameters. This wrapper has exactly four and lets the depths default to the
    // whole range.
    return NuvroEngine::Physics2D::Raycast(origin, direction, distance, layerMask);
}
ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit2D>> Physics2DRayIntersectionAll(NuvroEngine::Ray ray, float distance, int32_t layerMask)
{
    return NuvroEngine::Physics2D::GetRayIntersectionAll(ray, distance, layerMask);
}
// Here the results array comes second, while the scene's method takes it after the distance, so
// the arguments are reordered. The return value is the engine's count.
int32_t Physics2DRayIntersectionNonAlloc(NuvroEngine::Ray ray, ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit2D>> results, float distance, int32_t layerMask)
{
    return NuvroEngine::Physics2D::defaultPhysicsScene().GetRayIntersection(ray, distance, results.Get(), layerMask);
}
} // namespace

NUVRO_SCRIPT_CLASS(NuvroEngine::Physics2D, ScriptRuntime::Object, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "Physics2D")
{
    c.Method("Raycast", &Physics2DRaycastLayers);
    c.Method("GetRayIntersectionAll", &Physics2DRayIntersectionAll);
    c.Method("GetRayIntersectionNonAlloc", &Physics2DRayIntersectionNonAlloc);
}
NUVRO_SCRIPT_STRUCT(NuvroEngine::ContactPoint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "ContactPoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Collision2D, ScriptRuntime::Object, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "Collision2D")
{
    using NuvroEngine::Collision2D;
    // The strings repeat the C++ member names, and the fields are marked private for the runtime
    // although they are public in C++. The object fields are ID numbers, not references.
    c.Field("m_Collider", &Collision2D::m_Collider, ScriptRuntime::kFieldPrivate);
    c.Field("m_OtherCollider", &Collision2D::m_OtherCollider, ScriptRuntime::kFieldPrivate);
    c.Field("m_Rigidbody", &Collision2D::m_Rigidbody, ScriptRuntime::kFieldPrivate);
    c.Field("m_OtherRigidbody", &Collision2D::m_OtherRigidbody, ScriptRuntime::kFieldPrivate);
    c.Field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity, ScriptRuntime::kFieldPrivate);
    c.Field("m_Enabled", &Collision2D::m_Enabled, ScriptRuntime::kFieldPrivate);
    c.Field("m_ContactCount", &Collision2D::m_ContactCount, ScriptRuntime::kFieldPrivate);
    // Both arrays are registered because GetContact may read either one, depending on which is
    // set.
    c.Field("m_ReusedContacts", &Collision2D::m_ReusedContacts, ScriptRuntime::kFieldPrivate);
    c.Field("m_LegacyContacts", &Collision2D::m_LegacyContacts, ScriptRuntime::kFieldPrivate);
}
// The second argument names the base class and has to agree with the C++ declaration. Bases are
// listed before the classes derived from them.
NUVRO_SCRIPT_CLASS(NuvroEngine::PhysicsMaterial2D, NuvroEngine::Object, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "PhysicsMaterial2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Rigidbody2D, NuvroEngine::Component, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "Rigidbody2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Collider2D, NuvroEngine::Behaviour, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "Collider2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::BoxCollider2D, NuvroEngine::Collider2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "BoxCollider2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::CircleCollider2D, NuvroEngine::Collider2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "CircleCollider2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::CapsuleCollider2D, NuvroEngine::Collider2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "CapsuleCollider2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::CompositeCollider2D, NuvroEngine::Collider2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "CompositeCollider2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::EdgeCollider2D, NuvroEngine::Collider2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "EdgeCollider2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::PolygonCollider2D, NuvroEngine::Collider2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "PolygonCollider2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Joint2D, NuvroEngine::Behaviour, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "Joint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::AnchoredJoint2D, NuvroEngine::Joint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "AnchoredJoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::DistanceJoint2D, NuvroEngine::AnchoredJoint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "DistanceJoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::FixedJoint2D, NuvroEngine::AnchoredJoint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "FixedJoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::FrictionJoint2D, NuvroEngine::AnchoredJoint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "FrictionJoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::HingeJoint2D, NuvroEngine::AnchoredJoint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "HingeJoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::SliderJoint2D, NuvroEngine::AnchoredJoint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "SliderJoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::SpringJoint2D, NuvroEngine::AnchoredJoint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "SpringJoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::WheelJoint2D, NuvroEngine::AnchoredJoint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "WheelJoint2D") {}
// Unlike the joints above, this one and TargetJoint2D derive straight from Joint2D, with no
// AnchoredJoint2D between.
NUVRO_SCRIPT_CLASS(NuvroEngine::RelativeJoint2D, NuvroEngine::Joint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "RelativeJoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::TargetJoint2D, NuvroEngine::Joint2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "TargetJoint2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Effector2D, NuvroEngine::Behaviour, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "Effector2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::AreaEffector2D, NuvroEngine::Effector2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "AreaEffector2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::BuoyancyEffector2D, NuvroEngine::Effector2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "BuoyancyEffector2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::PointEffector2D, NuvroEngine::Effector2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "PointEffector2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::PlatformEffector2D, NuvroEngine::Effector2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "PlatformEffector2D") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::SurfaceEffector2D, NuvroEngine::Effector2D, "NuvroEngine.Physics2DModule.dll", "NuvroEngine", "SurfaceEffector2D") {}
