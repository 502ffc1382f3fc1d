/*
 * Implements the native side of the script calls into 2D physics and registers them with the
 * script runtime. A static registrar hands the registration function to the runtime's list, and
 * that function later binds the seven call lists and the collision message argument. Scene queries
 * take a scene handle and pass straight on to PhysicsQuery2D, while calls on a body or collider
 * first resolve the script object to its native one. Results go back as plain values, through out
 * pointers, in the caller's own array, or as newly made script arrays and wrappers. In the calls
 * ending in _Injected, vectors, filters and other structs travel by pointer, and those pointers
 * must be valid for the length of the call.
 */
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"

#include <cstdint>
#include <cstring>

#include "Modules/Physics2D/Bindings/Collision2DObjects.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/Physics2DModule/BoxCollider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/Collider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/EdgeCollider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/Physics2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/PhysicsScene2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/PolygonCollider2DCalls.h"
#include "ScriptApi/Calls/Physics2DModule/Rigidbody2DCalls.h"

namespace
{
// Raised both when the hit class is missing and when no script class is known for colliders.
constexpr const char* kNoElementClassError = "Cannot unmarshal. No scripting class type for element!";

// Resolves the script object to its native T. It yields a reference, so the calls below use the
// result without a null test of their own.
template<typename T>
T& Receiver2D(ScriptingObjectPtr self)
{
    return Scripting::RequireNativeObject<T>(self);
}

// The hit class of the module; raises when the module does not define it.
ScriptingClassPtr RequireRaycastHit2DClass()
{
    ScriptingClassPtr klass = Scripting::FindClass("NuvroEngine.Physics2DModule.dll", "NuvroEngine", "RaycastHit2D");
    if (klass == nullptr)
        Scripting::RaiseArgumentException("%s", kNoElementClassError);
    return klass;
}

// The caller's hit array as an output buffer: its element storage and its length.
RaycastHit2D* HitBuffer(ScriptingArrayPtr results, int32_t& capacity)
{
    // A null or empty array gives capacity 0 and a null buffer, and the query is still made with
    // that pair.
    capacity = results != nullptr ? Scripting::GetArrayLength(results) : 0;
    if (capacity <= 0)
        return nullptr;
    // Called only for its check: a missing hit class raises here, before any hit is written.
    RequireRaycastHit2DClass();
    // The query writes its hits directly into the caller's array, with no copy in between, so the
    // script struct must have the same layout as RaycastHit2D.
    return static_cast<RaycastHit2D*>(Scripting::GetArrayElementAddress(results, 0, int(sizeof(RaycastHit2D))));
}

// Makes a script array as long as the list, holding the wrapper of each collider in the same
// order. A missing script manager counts as a missing class and raises.
ScriptingArrayPtr ColliderArrayToScripting(const dynamic_array<Collider2D*>& colliders)
{
    const NovaManager* scripts = GetNovaManagerPtr();
    ScriptingClassPtr klass = scripts != nullptr ? scripts->GetClassForNativeType(Collider2D::GetTypeStatic()) : nullptr;
    if (klass == nullptr)
        Scripting::RaiseArgumentException("%s", kNoElementClassError);
    // Elements are references, hence the pointer size. They are set one by one through the
    // scripting layer instead of being copied as a block like the hit structs.
    ScriptingArrayPtr array = Scripting::NewArray(klass, int(sizeof(void*)), int(colliders.size()));
    for (size_t i = 0; i < colliders.size(); ++i)
        Scripting::SetArrayElementPointer(array, int(i), Scripting::GetScriptingWrapper(colliders[i]));
    return array;
}

// ---- Queries and the scene ----

void PhysicsScene2D_Raycast_Internal_Injected(const int32_t* scene, const Vector2f* origin, const Vector2f* direction, float distance,
                                              const ContactFilter2D* filter, RaycastHit2D* out)
{
    *out = PhysicsQuery2D::Raycast_Binding(*scene, *origin, *direction, distance, *filter);
}
// The array's length is the most hits the query may write; the returned number comes from the
// query unchanged.
int32_t PhysicsScene2D_RaycastNonAlloc_Internal_Injected(const int32_t* scene, const Vector2f* origin, const Vector2f* direction, float distance,
                                                         const ContactFilter2D* filter, ScriptingArrayPtr results)
{
    int32_t capacity = 0;
    RaycastHit2D* hits = HitBuffer(results, capacity);
    return PhysicsQuery2D::RaycastNonAlloc_Binding(*scene, *origin, *direction, distance, *filter, hits, capacity);
}
// Takes a 3D ray and a bare layer mask where the 2D raycasts take a contact filter.
int32_t PhysicsScene2D_GetRayIntersectionNonAlloc_Internal_Injected(const int32_t* scene, const Vector3f* origin, const Vector3f* direction, float distance,
                                                                    int32_t layerMask, ScriptingArrayPtr results)
{
    int32_t capacity = 0;
    RaycastHit2D* hits = HitBuffer(results, capacity);
    return PhysicsQuery2D::GetRayIntersectionNonAlloc_Binding(*scene, *origin, *direction, distance, layerMask, hits, capacity);
}
ScriptingObjectPtr PhysicsScene2D_OverlapPoint_Internal_Injected(const int32_t* scene, const Vector2f* point, const ContactFilter2D* filter)
{
    return Scripting::GetScriptingWrapper(PhysicsQuery2D::OverlapPoint_Binding(*scene, *point, *filter));
}
// Gives -1 as the handle when there is no 2D physics manager.
void Physics2D_get_defaultPhysicsScene_Injected(int32_t* out)
{
    IPhysics2D* physics = GetPhysicsManager2D();
    *out = physics != nullptr ? physics->GetDefaultPhysicsSceneHandle() : -1;
}
// Reads as false while the settings are not available.
bool Physics2D_get_queriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr && settings->m_QueriesHitTriggers;
}
ScriptingArrayPtr Physics2D_GetRayIntersectionAll_Internal_Injected(const int32_t* scene, const Vector3f* origin, const Vector3f* direction, float distance,
                                                                    int32_t layerMask)
{
    // Looked up before the query, so a missing class raises before any work is done or temporary
    // memory is taken.
    ScriptingClassPtr klass = RequireRaycastHit2DClass();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    PhysicsQuery2D::GetRayIntersectionAll_Binding(*scene, *origin, *direction, distance, layerMask, hits);
    // Sized to the exact number of hits, so no hits give an empty array, not null.
    ScriptingArrayPtr array = Scripting::NewArray(klass, int(sizeof(RaycastHit2D)), int(hits.size()));
    // The hits are plain structs and go over in one block. An empty array has no first element to
    // address, so the copy is skipped.
    if (!hits.empty())
        std::memcpy(Scripting::GetArrayElementAddress(array, 0, int(sizeof(RaycastHit2D))), hits.data(), hits.size() * sizeof(RaycastHit2D));
    return array;
}
ScriptingArrayPtr Physics2D_OverlapPointAll_Internal_Injected(const int32_t* scene, const Vector2f* point, const ContactFilter2D* filter)
{
    // The colliders are gathered in temporary memory first, because the script array needs its
    // final length when it is made.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    PhysicsQuery2D::OverlapPointAll_Binding(*scene, *point, *filter, colliders);
    return ColliderArrayToScripting(colliders);
}
ScriptingArrayPtr Physics2D_OverlapCircleAll_Internal_Injected(const int32_t* scene, const Vector2f* centre, float radius, const ContactFilter2D* filter)
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    PhysicsQuery2D::OverlapCircleAll_Binding(*scene, *centre, radius, *filter, colliders);
    return ColliderArrayToScripting(colliders);
}

// ---- Rigidbody2D ----

void Rigidbody2D_get_position_Injected(ScriptingObjectPtr self, Vector2f* out) { *out = Receiver2D<Rigidbody2D>(self).GetPosition(); }
void Rigidbody2D_set_position_Injected(ScriptingObjectPtr self, const Vector2f* value) { Receiver2D<Rigidbody2D>(self).SetPosition(*value); }
// The rotation passes through as the body reports it; no unit conversion happens at this boundary,
// here or in the setter.
float Rigidbody2D_get_rotation(ScriptingObjectPtr self) { return Receiver2D<Rigidbody2D>(self).GetRotation(); }
void Rigidbody2D_set_rotation(ScriptingObjectPtr self, float value) { Receiver2D<Rigidbody2D>(self).SetRotation(value); }
void Rigidbody2D_MoveRotation(ScriptingObjectPtr self, float value) { Receiver2D<Rigidbody2D>(self).MoveRotation(value); }
void Rigidbody2D_get_velocity_Injected(ScriptingObjectPtr self, Vector2f* out) { *out = Receiver2D<Rigidbody2D>(self).GetVelocity(); }
void Rigidbody2D_set_velocity_Injected(ScriptingObjectPtr self, const Vector2f* value) { Receiver2D<Rigidbody2D>(self).SetVelocity(*value); }
float Rigidbody2D_get_angularVelocity(ScriptingObjectPtr self) { return Receiver2D<Rigidbody2D>(self).GetAngularVelocity(); }
void Rigidbody2D_set_angularVelocity(ScriptingObjectPtr self, float value) { Receiver2D<Rigidbody2D>(self).SetAngularVelocity(value); }
// Reads the stored field directly, whereas the setter goes through SetMass so that the body can
// act on the change.
float Rigidbody2D_get_mass(ScriptingObjectPtr self) { return Receiver2D<Rigidbody2D>(self).m_Mass; }
void Rigidbody2D_set_mass(ScriptingObjectPtr self, float value) { Receiver2D<Rigidbody2D>(self).SetMass(value); }
void Rigidbody2D_set_gravityScale(ScriptingObjectPtr self, float value) { Receiver2D<Rigidbody2D>(self).SetGravityScale(value); }
void Rigidbody2D_set_bodyType(ScriptingObjectPtr self, int32_t value) { Receiver2D<Rigidbody2D>(self).SetBodyType(value, false); }
// The force mode arrives as a plain integer and is handed on without a check here.
void Rigidbody2D_AddForce_Injected(ScriptingObjectPtr self, const Vector2f* force, int32_t mode) { Receiver2D<Rigidbody2D>(self).AddForce(*force, mode); }

// ---- Colliders ----

void Collider2D_set_offset_Injected(ScriptingObjectPtr self, const Vector2f* value) { Receiver2D<Collider2D>(self).SetOffset(*value); }
ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return Scripting::GetScriptingWrapper(Receiver2D<Collider2D>(self).GetAttachedRigidbody(true));
}
// Widens the collider's 2D bounds to the AABB type that scripts receive, built from centre and
// extents, not from minimum and maximum corners.
void Collider2D_get_bounds_Injected(ScriptingObjectPtr self, AABB* out)
{
    const Bounds2D bounds = Receiver2D<Collider2D>(self).GetBounds();
    *out = AABB(bounds.center, bounds.extents);
}
void Collider2D_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Collider2D& collider = Receiver2D<Collider2D>(self);
    // The material is passed on by instance ID, so its native object is not looked up here. A null
    // material becomes ID 0.
    collider.SetSharedMaterial(PPtr<PhysicsMaterial2D>(material != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(material) : 0));
}
bool Collider2D_OverlapPoint_Injected(ScriptingObjectPtr self, const Vector2f* point) { return Receiver2D<Collider2D>(self).OverlapPoint(*point); }

// A script array of Vector2 as a point list; a null array is an empty list.
dynamic_array<Vector2f> PointsOf(ScriptingArrayPtr points)
{
    // The points are copied out of the script array, so the returned list does not depend on that
    // array afterwards.
    dynamic_array<Vector2f> list(kMemTempAlloc);
    const int count = points != nullptr ? Scripting::GetArrayLength(points) : 0;
    // Skips the element lookup for null and empty arrays; both give the same empty list.
    if (count > 0)
    {
        const Vector2f* first = static_cast<const Vector2f*>(Scripting::GetArrayElementAddress(points, 0, int(sizeof(Vector2f))));
        list.assign(first, first + count);
    }
    return list;
}
// Replaces the collider's points with the whole list; null and empty arrays both reach SetPoints
// with a size of 0.
void EdgeCollider2D_set_points(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    EdgeCollider2D& collider = Receiver2D<EdgeCollider2D>(self);
    // Held in a local so that the pointer given to SetPoints stays valid until that call returns.
    const dynamic_array<Vector2f> list = PointsOf(points);
    collider.SetPoints(list.data(), list.size());
}
// Read straight from the field, while the setter goes through SetSize.
void BoxCollider2D_get_size_Injected(ScriptingObjectPtr self, Vector2f* out) { *out = Receiver2D<BoxCollider2D>(self).m_Size; }
void BoxCollider2D_set_size_Injected(ScriptingObjectPtr self, const Vector2f* value) { Receiver2D<BoxCollider2D>(self).SetSize(*value); }
// Works as the edge collider's setter does: the receiver is resolved first, then the points are
// copied and handed over with their count.
void PolygonCollider2D_set_points(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    PolygonCollider2D& collider = Receiver2D<PolygonCollider2D>(self);
    const dynamic_array<Vector2f> list = PointsOf(points);
    collider.SetPoints(list.data(), list.size());
}

// Stops the build when a call list changes length without this number being updated. The functions
// above add up as 4 scene, 5 general, 14 body, 5 collider, 1 edge, 2 box and 1 polygon calls,
// which is 32.
static_assert(PhysicsScene2DCalls::kList.count + Physics2DCalls::kList.count + Rigidbody2DCalls::kList.count + Collider2DCalls::kList.count + EdgeCollider2DCalls::kList.count + BoxCollider2DCalls::kList.count + PolygonCollider2DCalls::kList.count == 32, "the module registers exactly its 32 calls");

// Its constructor runs during static initialisation and only adds the function to the registrar
// list; no call is bound at that point.
struct Physics2DCallsRegistrar
{
    Physics2DCallsRegistrar() { AddInternalCallRegistrar(&RegisterPhysics2DInternalCalls); }
} s_Physics2DCallsRegistrar;
} // namespace

// Binds the lists class by class. A new script class needs a line here as well as its count in the
// assertion above.
void RegisterPhysics2DInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(PhysicsScene2DCalls, NUVRO_PHYSICS_SCENE2_D_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(Physics2DCalls, NUVRO_PHYSICS2_D_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(Rigidbody2DCalls, NUVRO_RIGIDBODY2_D_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(Collider2DCalls, NUVRO_COLLIDER2_D_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(EdgeCollider2DCalls, NUVRO_EDGE_COLLIDER2_D_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(BoxCollider2DCalls, NUVRO_BOX_COLLIDER2_D_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(PolygonCollider2DCalls, NUVRO_POLYGON_COLLIDER2_D_CALLS);
    // The collision messages' argument becomes the script's collision object.
    RegisterCollision2DMessageArgument();
}
