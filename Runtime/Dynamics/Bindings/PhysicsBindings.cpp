/*
 * Carries script calls for rigidbodies, colliders and scene queries to the native physics objects.
 * Calls on an object first resolve it through PhysicsReceiver, while queries and global settings
 * go to the PhysicsManager. Several rigidbody setters test their input for finite values before
 * the body sees it. Query results return as a flag with a record, as a new script array, or inside
 * an array the caller owns. A static registrar queues RegisterPhysicsInternalCalls, which binds
 * the call lists and also installs the collision maker.
 */
#include "Runtime/Dynamics/Bindings/PhysicsBindings.h"

#include "Runtime/Dynamics/Bindings/CollisionBindings.h"
#include "ScriptApi/Calls/PhysicsModule/BoxColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/CapsuleColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/ColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/MeshColliderCalls.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsCalls.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsSceneCalls.h"
#include "ScriptApi/Calls/PhysicsModule/RigidbodyCalls.h"
#include "ScriptApi/Calls/PhysicsModule/SphereColliderCalls.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Raised by both array builders when the script class of the elements cannot be found.
constexpr const char* kNoElementClassError = "Cannot unmarshal. No scripting class type for element!";
constexpr const char* kNotFiniteError = "A velocity, force or rotation that is not finite was given to a Rigidbody; it is ignored.";

// Resolves the script object to the native type T. Callers use the reference at once without a
// test, so a failed lookup must not return from RequireNativeObject.
template<typename T>
T& PhysicsReceiver(ScriptingObjectPtr self)
{
    return Scripting::RequireNativeObject<T>(self);
}

// Values from script that would poison the kit's solver are refused here, before it.
bool IsFiniteVector(const Vector3f& value)
{
    // False for NaN and for either infinity in any component.
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}
// Returns whether the caller may go on. A refused value is logged against the body's instance ID
// and raises no script exception, so the script continues and the body keeps its state.
bool AcceptedFromScript(Rigidbody& body, const Vector3f& value)
{
    if (IsFiniteVector(value))
        return true;
    ErrorStringObject(kNotFiniteError, body.GetInstanceID());
    return false;
}
// Stops at the first bad component, so one call logs one error at most. Only finiteness is tested,
// not the length of the quaternion.
bool AcceptedFromScript(Rigidbody& body, const Quaternionf& value)
{
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(value[i]))
        {
            ErrorStringObject(kNotFiniteError, body.GetInstanceID());
            return false;
        }
    return true;
}

// ---- Rigidbody ----

void Rigidbody_get_velocity_Injected(ScriptingObjectPtr self, Vector3f* out)
{
    *out = PhysicsReceiver<Rigidbody>(self).GetVelocity();
}
void Rigidbody_set_velocity_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Rigidbody& body = PhysicsReceiver<Rigidbody>(self);
    // The body is woken after the new velocity is in place. A refused value neither changes the
    // velocity nor wakes the body.
    if (AcceptedFromScript(body, *value))
    {
        body.SetVelocity(*value);
        body.WakeUp();
    }
}
void Rigidbody_get_angularVelocity_Injected(ScriptingObjectPtr self, Vector3f* out)
{
    *out = PhysicsReceiver<Rigidbody>(self).GetAngularVelocity();
}
void Rigidbody_set_angularVelocity_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Rigidbody& body = PhysicsReceiver<Rigidbody>(self);
    if (AcceptedFromScript(body, *value))
        body.SetAngularVelocity(*value);
}
float Rigidbody_get_drag(ScriptingObjectPtr self) { return PhysicsReceiver<Rigidbody>(self).GetDrag(); }
void Rigidbody_set_drag(ScriptingObjectPtr self, float value) { PhysicsReceiver<Rigidbody>(self).SetDrag(value); }
float Rigidbody_get_angularDrag(ScriptingObjectPtr self) { return PhysicsReceiver<Rigidbody>(self).GetAngularDrag(); }
void Rigidbody_set_angularDrag(ScriptingObjectPtr self, float value) { PhysicsReceiver<Rigidbody>(self).SetAngularDrag(value); }
float Rigidbody_get_mass(ScriptingObjectPtr self) { return PhysicsReceiver<Rigidbody>(self).GetMass(); }
void Rigidbody_set_useGravity(ScriptingObjectPtr self, bool value) { PhysicsReceiver<Rigidbody>(self).SetUseGravity(value); }
void Rigidbody_set_freezeRotation(ScriptingObjectPtr self, bool value) { PhysicsReceiver<Rigidbody>(self).SetFreezeRotation(value); }
bool Rigidbody_get_isKinematic(ScriptingObjectPtr self) { return PhysicsReceiver<Rigidbody>(self).GetIsKinematic(); }
void Rigidbody_set_isKinematic(ScriptingObjectPtr self, bool value) { PhysicsReceiver<Rigidbody>(self).SetIsKinematic(value); }
void Rigidbody_set_centerOfMass_Injected(ScriptingObjectPtr self, const Vector3f* value) { PhysicsReceiver<Rigidbody>(self).SetCenterOfMass(*value); }
void Rigidbody_get_position_Injected(ScriptingObjectPtr self, Vector3f* out) { *out = PhysicsReceiver<Rigidbody>(self).GetPosition(); }
void Rigidbody_set_position_Injected(ScriptingObjectPtr self, const Vector3f* value) { PhysicsReceiver<Rigidbody>(self).SetPosition(*value); }
void Rigidbody_get_rotation_Injected(ScriptingObjectPtr self, Quaternionf* out) { *out = PhysicsReceiver<Rigidbody>(self).GetRotation(); }
void Rigidbody_set_rotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    Rigidbody& body = PhysicsReceiver<Rigidbody>(self);
    // A refused rotation leaves the body's present one in place.
    if (AcceptedFromScript(body, *value))
        body.SetRotation(*value);
}
void Rigidbody_MovePosition_Injected(ScriptingObjectPtr self, const Vector3f* value) { PhysicsReceiver<Rigidbody>(self).MovePosition(*value); }
void Rigidbody_MoveRotation_Injected(ScriptingObjectPtr self, const Quaternionf* value) { PhysicsReceiver<Rigidbody>(self).MoveRotation(*value); }
bool Rigidbody_IsSleeping(ScriptingObjectPtr self) { return PhysicsReceiver<Rigidbody>(self).IsSleeping(); }
void Rigidbody_WakeUp(ScriptingObjectPtr self) { PhysicsReceiver<Rigidbody>(self).WakeUp(); }
// The mode is passed on as the integer the script gave; only the force is tested here.
void Rigidbody_AddForce_Injected(ScriptingObjectPtr self, const Vector3f* force, int32_t mode)
{
    Rigidbody& body = PhysicsReceiver<Rigidbody>(self);
    if (AcceptedFromScript(body, *force))
        body.AddForce(*force, mode);
}
void Rigidbody_AddTorque_Injected(ScriptingObjectPtr self, const Vector3f* torque, int32_t mode)
{
    Rigidbody& body = PhysicsReceiver<Rigidbody>(self);
    if (AcceptedFromScript(body, *torque))
        body.AddTorque(*torque, mode);
}
void Rigidbody_AddForceAtPosition_Injected(ScriptingObjectPtr self, const Vector3f* force, const Vector3f* position, int32_t mode)
{
    Rigidbody& body = PhysicsReceiver<Rigidbody>(self);
    // Both vectors must be finite, or nothing is applied. The test stops at the first failure, so
    // a call with a bad force and a bad position logs one error, not two.
    if (AcceptedFromScript(body, *force) && AcceptedFromScript(body, *position))
        body.AddForceAtPosition(*force, *position, mode);
}

// ---- Colliders ----

bool Collider_get_enabled(ScriptingObjectPtr self) { return PhysicsReceiver<Collider>(self).GetEnabled(); }
void Collider_set_enabled(ScriptingObjectPtr self, bool value) { PhysicsReceiver<Collider>(self).SetEnabled(value); }
bool Collider_get_isTrigger(ScriptingObjectPtr self) { return PhysicsReceiver<Collider>(self).GetIsTrigger(); }
// Hands back the script object of the attached body, not a native pointer.
ScriptingObjectPtr Collider_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return Scripting::GetScriptingWrapper(PhysicsReceiver<Collider>(self).GetAttachedRigidbody());
}
void Collider_get_bounds_Injected(ScriptingObjectPtr self, AABB* out)
{
    // The collider's own bounds type is rebuilt as an AABB, the form the caller's memory expects.
    const ColliderBounds bounds = PhysicsReceiver<Collider>(self).GetBounds();
    *out = AABB(bounds.center, bounds.extents);
}
void Collider_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Collider& collider = PhysicsReceiver<Collider>(self);
    // The material travels as a PPtr built from its instance ID, so the collider refers to it by
    // identity and not by address.
    collider.SetMaterial(PPtr<PhysicMaterial>(Scripting::GetInstanceIDFromScriptingWrapper(material)));
}
// Casts against this one collider. hasHit is written on every call, but out only on a hit, so the
// caller must read hasHit first.
void Collider_Raycast_Injected(ScriptingObjectPtr self, const Ray* ray, float maxDistance, bool* hasHit, PhysicsQueryHit* out)
{
    Collider& collider = PhysicsReceiver<Collider>(self);
    ColliderRaycastHit hit;
    *hasHit = collider.Raycast(ray->origin, ray->direction, hit, maxDistance);
    if (!*hasHit)
        return;
    // The collider's own cast reports a different hit type, so its values are moved into the
    // record the scene queries also use.
    PhysicsQueryHit record;
    record.point = hit.point;
    record.normal = hit.normal;
    record.distance = hit.distance;
    // Only the receiver was tested, so the collider that was hit is the receiver itself.
    record.colliderInstanceID = collider.GetInstanceID();
    *out = record;
}

void BoxCollider_get_center_Injected(ScriptingObjectPtr self, Vector3f* out) { *out = PhysicsReceiver<BoxCollider>(self).GetCenter(); }
void BoxCollider_set_center_Injected(ScriptingObjectPtr self, const Vector3f* value) { PhysicsReceiver<BoxCollider>(self).SetCenter(*value); }
void BoxCollider_get_size_Injected(ScriptingObjectPtr self, Vector3f* out) { *out = PhysicsReceiver<BoxCollider>(self).GetSize(); }
// Sizes, centers and radii are passed on as given; any limit on them is up to the native collider.
void BoxCollider_set_size_Injected(ScriptingObjectPtr self, const Vector3f* value) { PhysicsReceiver<BoxCollider>(self).SetSize(*value); }
void SphereCollider_set_center_Injected(ScriptingObjectPtr self, const Vector3f* value) { PhysicsReceiver<SphereCollider>(self).SetCenter(*value); }
void SphereCollider_set_radius(ScriptingObjectPtr self, float value) { PhysicsReceiver<SphereCollider>(self).SetRadius(value); }
void CapsuleCollider_set_center_Injected(ScriptingObjectPtr self, const Vector3f* value) { PhysicsReceiver<CapsuleCollider>(self).SetCenter(*value); }
void CapsuleCollider_set_radius(ScriptingObjectPtr self, float value) { PhysicsReceiver<CapsuleCollider>(self).SetRadius(value); }
void CapsuleCollider_set_height(ScriptingObjectPtr self, float value) { PhysicsReceiver<CapsuleCollider>(self).SetHeight(value); }
ScriptingObjectPtr MeshCollider_get_sharedMesh(ScriptingObjectPtr self)
{
    // The collider holds its mesh as a PPtr, which Get resolves to the object before its wrapper
    // is fetched.
    const PPtr<Mesh>& mesh = PhysicsReceiver<MeshCollider>(self).GetSharedMesh();
    return Scripting::GetScriptingWrapper(mesh.Get());
}
// The reverse of the getter: the script mesh is reduced to its instance ID and stored as a PPtr.
void MeshCollider_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshCollider& collider = PhysicsReceiver<MeshCollider>(self);
    collider.SetSharedMesh(PPtr<Mesh>(Scripting::GetInstanceIDFromScriptingWrapper(mesh)));
}
void MeshCollider_set_convex(ScriptingObjectPtr self, bool value) { PhysicsReceiver<MeshCollider>(self).SetConvex(value); }

// ---- Queries ----

// A new array of script hit records, one per hit; the hit list is left empty.
ScriptingArrayPtr RaycastHitArrayToScripting(dynamic_array<PhysicsQueryHit>& hits)
{
    ScriptingClassPtr klass = Scripting::FindClass("NuvroEngine.PhysicsModule.dll", "NuvroEngine", "RaycastHit");
    // The raise has to leave this function, because the code below uses klass without another
    // test.
    if (klass == nullptr)
        Scripting::RaiseArgumentException("%s", kNoElementClassError);
    // The element size is that of the native record, so the script's RaycastHit must match
    // PhysicsQueryHit field for field. Change the two together.
    ScriptingArrayPtr array = Scripting::NewArray(klass, int(sizeof(PhysicsQueryHit)), int(hits.size()));
    // Without hits there is no element 0 to take the address of, so the copy is skipped and the
    // script gets an array of length zero, not null.
    if (!hits.empty())
        std::memcpy(Scripting::GetArrayElementAddress(array, 0, int(sizeof(PhysicsQueryHit))), hits.data(), hits.size() * sizeof(PhysicsQueryHit));
    // Frees the list's storage now instead of waiting for the caller's destructor.
    hits.clear_dealloc();
    return array;
}

// A new array of the module's collider class holding each collider's wrapper.
ScriptingArrayPtr ColliderArrayToScripting(dynamic_array<Collider*>& colliders)
{
    const NovaManager* scripts = GetNovaManagerPtr();
    // Here the class comes from the manager's table of native types and not from a lookup by name.
    // A missing manager ends in the same error as a missing class.
    ScriptingClassPtr klass = scripts != nullptr ? scripts->GetClassForNativeType(Collider::GetTypeStatic()) : nullptr;
    if (klass == nullptr)
        Scripting::RaiseArgumentException("%s", kNoElementClassError);
    // Elements are references, hence the pointer size, and they are stored one at a time through
    // the runtime instead of in one byte copy.
    ScriptingArrayPtr array = Scripting::NewArray(klass, int(sizeof(void*)), int(colliders.size()));
    for (size_t i = 0; i < colliders.size(); ++i)
        Scripting::SetArrayElementPointer(array, int(i), Scripting::GetScriptingWrapper(colliders[i]));
    colliders.clear_dealloc();
    return array;
}

// Answers only whether something was hit. The scene arrives as a pointer to its integer handle, as
// in the other queries.
bool PhysicsScene_Internal_RaycastTest_Injected(const int32_t* scene, const Ray* ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    return GetPhysicsManager().GetPhysicsQuery().RaycastTest(*scene, *ray, maxDistance, layerMask, triggerInteraction);
}

bool PhysicsScene_Internal_Raycast_Injected(const int32_t* scene, const Ray* ray, float maxDistance, PhysicsQueryHit* out, int32_t layerMask,
                                            int32_t triggerInteraction)
{
    // The query fills a local record that is copied out only on a hit, so after a miss the
    // caller's record is unchanged and the false result is the only answer.
    PhysicsQueryHit hit;
    if (!GetPhysicsManager().GetPhysicsQuery().Raycast(*scene, *ray, maxDistance, hit, layerMask, triggerInteraction))
        return false;
    *out = hit;
    return true;
}

// Writes into the caller's array from index 0, never past its length; the rest is kept.
int32_t PhysicsScene_Internal_RaycastNonAlloc_Injected(const int32_t* scene, const Ray* ray, ScriptingArrayPtr results, float maxDistance,
                                                       int32_t layerMask, int32_t triggerInteraction)
{
    // An array of length zero has no first element, so the call returns before asking for its
    // address.
    const int32_t capacity = Scripting::GetArrayLength(results);
    if (capacity == 0)
        return 0;
    // The query writes straight into the script array with no copy in between. This works only
    // while the script's hit struct has the layout of PhysicsQueryHit.
    PhysicsQueryHit* hits = static_cast<PhysicsQueryHit*>(Scripting::GetArrayElementAddress(results, 0, int(sizeof(PhysicsQueryHit))));
    return GetPhysicsManager().GetPhysicsQuery().RaycastNonAlloc(*scene, *ray, hits, capacity, maxDistance, layerMask, triggerInteraction);
}

ScriptingArrayPtr Physics_Internal_RaycastAll_Injected(const int32_t* scene, const Ray* ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    // The list is temporary memory that lives within this call; the builder copies the hits into
    // script memory and empties it before returning.
    dynamic_array<PhysicsQueryHit> hits(kMemTempAlloc);
    GetPhysicsManager().GetPhysicsQuery().RaycastAll(*scene, *ray, maxDistance, layerMask, triggerInteraction, hits);
    return RaycastHitArrayToScripting(hits);
}

// Follows the same path as the ray version, with a radius added, and returns its hits through the
// same builder.
ScriptingArrayPtr Physics_Query_SphereCastAll_Injected(const int32_t* scene, const Vector3f* origin, float radius, const Vector3f* direction, float maxDistance,
                                                       int32_t layerMask, int32_t triggerInteraction)
{
    dynamic_array<PhysicsQueryHit> hits(kMemTempAlloc);
    GetPhysicsManager().GetPhysicsQuery().SphereCastAll(*scene, *origin, radius, *direction, maxDistance, layerMask, triggerInteraction, hits);
    return RaycastHitArrayToScripting(hits);
}

ScriptingArrayPtr Physics_OverlapSphere_Internal_Injected(const int32_t* scene, const Vector3f* position, float radius, int32_t layerMask,
                                                          int32_t triggerInteraction)
{
    // This query yields colliders instead of hit records, so its result goes through the builder
    // that stores wrappers.
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    GetPhysicsManager().GetPhysicsQuery().OverlapSphere(*scene, *position, radius, layerMask, triggerInteraction, colliders);
    return ColliderArrayToScripting(colliders);
}

// Stores wrappers into the caller's array from index 0, never past its length.
int32_t Physics_OverlapBoxNonAlloc_Internal_Injected(const int32_t* scene, const Vector3f* center, const Vector3f* halfExtents, ScriptingArrayPtr results,
                                                     const Quaternionf* orientation, int32_t layerMask, int32_t triggerInteraction)
{
    // The caller's array sets the limit on results; with no room the query is not run at all.
    const int32_t capacity = Scripting::GetArrayLength(results);
    if (capacity == 0)
        return 0;
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    // The query produces native pointers while the script array needs wrappers, so a scratch list
    // of the same capacity stands between them. It starts out as nulls.
    colliders.resize_initialized(size_t(capacity), nullptr);
    const int32_t count = GetPhysicsManager().GetPhysicsQuery().OverlapBoxNonAlloc(*scene, *center, *halfExtents, colliders.data(), capacity, *orientation,
                                                                                   layerMask, triggerInteraction);
    // Only the entries found are stored. With room for 8 and 3 colliders found, indices 0 to 2 are
    // written, 3 to 7 keep what they held, and 3 is returned, so the script must go by the count
    // and not by the array length.
    for (int32_t i = 0; i < count; ++i)
        Scripting::SetArrayElementPointer(results, i, Scripting::GetScriptingWrapper(colliders[size_t(i)]));
    return count;
}

// Gravity belongs to the manager and not to an object, so there is no receiver to resolve.
void Physics_get_gravity_Injected(Vector3f* out)
{
    *out = GetPhysicsManager().m_Gravity;
}

// Writes the integer handle of the default scene, the same form in which the queries above take
// their scene.
void Physics_get_defaultPhysicsScene_Injected(int32_t* out)
{
    *out = GetPhysicsManager().GetDefaultPhysicsScene();
}

// Both layers are passed on as given, without a range test here.
void Physics_IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore)
{
    GetPhysicsManager().IgnoreLayerCollision(layer1, layer2, ignore);
}

// Its single static instance submits the registration function while the program or module is
// being initialized; the bindings themselves are made when that function runs.
struct PhysicsCallsRegistrar
{
    PhysicsCallsRegistrar() { AddInternalCallRegistrar(&RegisterPhysicsInternalCalls); }
} s_PhysicsCallsRegistrar;
} // namespace

// Binds one list per script class. A function above that is left out of its list cannot be called
// from script through this registration.
void RegisterPhysicsInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(RigidbodyCalls, NUVRO_RIGIDBODY_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ColliderCalls, NUVRO_COLLIDER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(BoxColliderCalls, NUVRO_BOX_COLLIDER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(SphereColliderCalls, NUVRO_SPHERE_COLLIDER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(CapsuleColliderCalls, NUVRO_CAPSULE_COLLIDER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(MeshColliderCalls, NUVRO_MESH_COLLIDER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(PhysicsSceneCalls, NUVRO_PHYSICS_SCENE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(PhysicsCalls, NUVRO_PHYSICS_CALLS);
    // Collision messages need script objects too, so their maker is installed together with the
    // physics calls. CollisionBindings.cpp submits the same function through its own registrar.
    RegisterCollisionScriptObjects();
}
