/*
 * Runs the script's scene queries by turning their arguments into engine calls and the answers
 * into script values. The ray overloads unpack into the origin and direction ones, which refuse a
 * direction of no length, divide it by its length and pass it to an Internal_ or Query_ function.
 * Those last functions hold the conversions: the scene as a pointer to its handle, vectors and
 * rays viewed as engine types, the trigger setting as an int32_t. Overlap queries have no
 * direction and go straight to that last step. A hit record stores only a collider's instance ID,
 * which its accessors look up when called.
 */
#include "ScriptApi/PhysicsModule/Physics.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsCalls.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsSceneCalls.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

// The engine's hit record, needed here only as a pointer type: a script RaycastHit is handed over
// under this name for the engine to fill.
struct PhysicsQueryHit;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ArrayPointer = ScriptRuntime::Object*;

// The call slots, shared by all queries. Single rays and the ray form that fills an array go
// through the physics-scene calls; the forms that return an array and the overlaps go through the
// physics calls.
ScriptCall<PhysicsCalls::get_gravity_Injected> s_PhysicsGetGravity;
ScriptCall<PhysicsCalls::get_defaultPhysicsScene_Injected> s_PhysicsGetDefaultScene;
ScriptCall<PhysicsCalls::IgnoreLayerCollision> s_PhysicsIgnoreLayerCollision;
ScriptCall<PhysicsSceneCalls::Internal_RaycastTest_Injected> s_SceneRaycastTest;
ScriptCall<PhysicsSceneCalls::Internal_Raycast_Injected> s_SceneRaycast;
ScriptCall<PhysicsSceneCalls::Internal_RaycastNonAlloc_Injected> s_SceneRaycastNonAlloc;
ScriptCall<PhysicsCalls::Internal_RaycastAll_Injected> s_PhysicsRaycastAll;
ScriptCall<PhysicsCalls::Query_SphereCastAll_Injected> s_PhysicsSphereCastAll;
ScriptCall<PhysicsCalls::OverlapSphere_Internal_Injected> s_PhysicsOverlapSphere;
ScriptCall<PhysicsCalls::OverlapBoxNonAlloc_Internal_Injected> s_PhysicsOverlapBoxNonAlloc;

// The smallest positive float: directions no longer than it are no direction at all.
constexpr float kSmallestPositiveFloat = 1.40129846e-45f;

// A refused cast answers with an empty array, not null, so a script can loop over the result
// without a check.
Ref<ScriptRuntime::Array<RaycastHit>> NoHits()
{
    return ScriptRuntime::NewArray<RaycastHit>(0);
}
// Wraps the array an engine call returned. The cast is not checked, so use it only for calls whose
// elements are hit records.
Ref<ScriptRuntime::Array<RaycastHit>> AdoptHits(ArrayPointer hits)
{
    return Ref<ScriptRuntime::Array<RaycastHit>>(static_cast<ScriptRuntime::Array<RaycastHit>*>(hits));
}
} // namespace

// The lookup is made anew on each call, so the answer follows the state of the objects now, not at
// the time of the cast.
Ref<Collider> RaycastHit::collider() const
{
    return AsCast<Collider>(Object::FindObjectFromInstanceID(m_Collider).Get());
}

Ref<Rigidbody> RaycastHit::rigidbody() const
{
    // The collider is kept in a local so that it is looked up once and the object tested is the
    // one used. The test goes through the objects' own inequality operator, which decides what
    // counts as null, not through the bare pointer.
    Ref<Collider> hit = collider();
    return Object::op_Inequality(hit.Get(), nullptr) ? hit->attachedRigidbody() : nullptr;
}

// Prefers the body's transform to the collider's. For a collider on a child object of a rigidbody
// this gives the body's transform, not the child's. A collider without a body gives its own, and a
// hit on nothing gives null.
Ref<Transform> RaycastHit::transform() const
{
    Ref<Rigidbody> body = rigidbody();
    if (Object::op_Inequality(body.Get(), nullptr))
        return body->transform();
    Ref<Collider> hit = collider();
    if (Object::op_Inequality(hit.Get(), nullptr))
        return hit->transform();
    return nullptr;
}

// Answers only whether something was hit. The direction may have any usable length: (0, 0, 5) is
// divided by 5 and cast as (0, 0, 1), so its length does not stretch maxDistance.
bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    const float length = direction.magnitude();
    // Written as a negated "greater than" so that a NaN length is refused too: a comparison with
    // NaN is false and the negation turns it into a return. A plain "less or equal" would let NaN
    // through to the engine.
    if (!(length > kSmallestPositiveFloat))
        return false;
    return Internal_RaycastTest(*this, Ray::New(origin, direction / length), maxDistance, layerMask, queryTriggerInteraction);
}

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction queryTriggerInteraction)
{
    // Cleared before the direction is checked, so a refused cast leaves a zeroed record and not
    // the caller's previous hit.
    hitInfo = RaycastHit{};
    const float length = direction.magnitude();
    if (!(length > kSmallestPositiveFloat))
        return false;
    return Internal_Raycast(*this, Ray::New(origin, direction / length), maxDistance, hitInfo, layerMask, queryTriggerInteraction);
}

// Writes into the caller's array and returns a count instead of making an array. A refused
// direction returns 0 and leaves the array's old elements as they were, so a caller must read only
// as many as the count says.
int32_t PhysicsScene::Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Array<RaycastHit>* raycastHits, float maxDistance, int32_t layerMask,
                              QueryTriggerInteraction queryTriggerInteraction)
{
    const float length = direction.magnitude();
    if (!(length > kSmallestPositiveFloat))
        return 0;
    // Divided by its own length as the other forms do: the vector's normalisation turns a
    // direction up to 1e-5 long into zero, which the engine would be asked to cast along.
    return Internal_RaycastNonAlloc(*this, Ray::New(origin, direction / length), raycastHits, maxDistance, layerMask, queryTriggerInteraction);
}

// Expects a ray whose direction was already checked and divided by its length. The scene and the
// ray are by-value copies, so the pointers handed over are to this function's own parameters and
// are good only during the call.
bool PhysicsScene::Internal_RaycastTest(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return s_SceneRaycastTest(&physicsScene.m_Handle, AsEngine<::Ray>(&ray), maxDistance, layerMask, int32_t(queryTriggerInteraction));
}

bool PhysicsScene::Internal_Raycast(PhysicsScene physicsScene, Ray ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                                    QueryTriggerInteraction queryTriggerInteraction)
{
    // The engine writes straight into the caller's record, with no copy or conversion between.
    // This works only while RaycastHit matches the engine's record field by field.
    return s_SceneRaycast(&physicsScene.m_Handle, AsEngine<::Ray>(&ray), maxDistance, reinterpret_cast<PhysicsQueryHit*>(&hit), layerMask,
                          int32_t(queryTriggerInteraction));
}

int32_t PhysicsScene::Internal_RaycastNonAlloc(PhysicsScene physicsScene, Ray ray, ScriptRuntime::Array<RaycastHit>* raycastHits, float maxDistance,
                                               int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // The array goes to the engine call as it came; neither null nor an empty array is filtered
    // out on this side.
    return s_SceneRaycastNonAlloc(&physicsScene.m_Handle, AsEngine<::Ray>(&ray), raycastHits, maxDistance, layerMask, int32_t(queryTriggerInteraction));
}

bool PhysicsScene::Equals(ScriptRuntime::Object* other) const
{
    // Null has to be tested first, since the class is read from the object. The class must match
    // exactly before unboxing, because the cast on the next step would read some other value
    // type's bytes as a handle.
    if (other == nullptr || ScriptRuntime::GetObjectClass(other) != ScriptRuntime::ClassOf<PhysicsScene>())
        return false;
    return Equals(*static_cast<const PhysicsScene*>(ScriptRuntime::Unbox(other)));
}

Ref<System::String> PhysicsScene::ToString() const
{
    // The formatter takes its arguments as an array of objects, so the handle is boxed as an
    // int32_t first. A scene with handle 3 gives "PhysicsScene 3".
    auto arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(1);
    (*arguments)[0] = Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &m_Handle));
    return NuvroString::Format(System::String::New("PhysicsScene {0}"), arguments);
}

Vector3 Physics::gravity()
{
    Vector3 value{};
    s_PhysicsGetGravity(AsEngine<Vector3f>(&value));
    return value;
}

PhysicsScene Physics::defaultPhysicsScene()
{
    PhysicsScene scene{};
    // The call fills the handle in place. It is the scene's only field, so the scene is complete
    // afterwards.
    s_PhysicsGetDefaultScene(&scene.m_Handle);
    return scene;
}

void Physics::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore)
{
    // The layer numbers are passed on without a range check on this side.
    s_PhysicsIgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // The direction check and the division by the length happen in the scene's own Raycast, so
    // they are not repeated here.
    return defaultPhysicsScene().Raycast(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return defaultPhysicsScene().Raycast(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Taking the ray apart sends it through the same direction check as the vector form. A ray
    // with a zero direction therefore answers false and never reaches the engine.
    return Raycast(ray.origin(), ray.direction(), maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return Raycast(ray.origin(), ray.direction(), hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

// Unlike the single ray, this does not go through PhysicsScene::Raycast, so it has to check and
// divide the direction itself.
Ref<ScriptRuntime::Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                                          QueryTriggerInteraction queryTriggerInteraction)
{
    const float length = direction.magnitude();
    if (!(length > kSmallestPositiveFloat))
        return NoHits();
    return Internal_RaycastAll(defaultPhysicsScene(), Ray::New(origin, direction / length), maxDistance, layerMask, queryTriggerInteraction);
}

Ref<ScriptRuntime::Array<RaycastHit>> Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastAll(ray.origin(), ray.direction(), maxDistance, layerMask, queryTriggerInteraction);
}

Ref<ScriptRuntime::Array<RaycastHit>> Physics::Internal_RaycastAll(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask,
                                                                   QueryTriggerInteraction queryTriggerInteraction)
{
    // The array the engine returns is taken as the result itself; the hits are not copied or
    // sorted here.
    return AdoptHits(s_PhysicsRaycastAll(&physicsScene.m_Handle, AsEngine<::Ray>(&ray), maxDistance, layerMask, int32_t(queryTriggerInteraction)));
}

int32_t Physics::RaycastNonAlloc(Ray ray, ScriptRuntime::Array<RaycastHit>* results, float maxDistance, int32_t layerMask,
                                 QueryTriggerInteraction queryTriggerInteraction)
{
    // The array argument picks the scene's overload that returns a count; passing a RaycastHit in
    // its place would pick the one that returns a bool.
    return defaultPhysicsScene().Raycast(ray.origin(), ray.direction(), results, maxDistance, layerMask, queryTriggerInteraction);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, ScriptRuntime::Array<RaycastHit>* results, float maxDistance, int32_t layerMask,
                                 QueryTriggerInteraction queryTriggerInteraction)
{
    return defaultPhysicsScene().Raycast(origin, direction, results, maxDistance, layerMask, queryTriggerInteraction);
}

// The direction is handled as for a ray, so a sphere with no direction to move along finds
// nothing, even if it overlaps something where it stands. OverlapSphere is the query for that
// case. The radius is passed on unchecked.
Ref<ScriptRuntime::Array<RaycastHit>> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance, int32_t layerMask,
                                                             QueryTriggerInteraction queryTriggerInteraction)
{
    const float length = direction.magnitude();
    if (!(length > kSmallestPositiveFloat))
        return NoHits();
    return Query_SphereCastAll(defaultPhysicsScene(), origin, radius, direction / length, maxDistance, layerMask, queryTriggerInteraction);
}

Ref<ScriptRuntime::Array<RaycastHit>> Physics::SphereCastAll(Ray ray, float radius, float maxDistance, int32_t layerMask,
                                                             QueryTriggerInteraction queryTriggerInteraction)
{
    // The order changes here: the ray form takes the radius after the ray, while the vector form
    // takes it between origin and direction.
    return SphereCastAll(ray.origin(), radius, ray.direction(), maxDistance, layerMask, queryTriggerInteraction);
}

Ref<ScriptRuntime::Array<RaycastHit>> Physics::SphereCastAll(Ray ray, float radius, float maxDistance)
{
    // Fills in what the longer forms have no default for: the default raycast layers and the
    // global trigger setting.
    return SphereCastAll(ray, radius, maxDistance, kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal);
}

Ref<ScriptRuntime::Array<RaycastHit>> Physics::Query_SphereCastAll(PhysicsScene physicsScene, Vector3 origin, float radius, Vector3 direction,
                                                                   float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Unlike the ray queries, this call takes the origin and the direction as two vectors, not as
    // one ray.
    return AdoptHits(s_PhysicsSphereCastAll(&physicsScene.m_Handle, AsEngine<Vector3f>(&origin), radius, AsEngine<Vector3f>(&direction), maxDistance,
                                            layerMask, int32_t(queryTriggerInteraction)));
}

Ref<ScriptRuntime::Array<Ref<Collider>>> Physics::OverlapSphere(Vector3 position, float radius, int32_t layerMask,
                                                                QueryTriggerInteraction queryTriggerInteraction)
{
    return OverlapSphere_Internal(defaultPhysicsScene(), position, radius, layerMask, queryTriggerInteraction);
}

Ref<ScriptRuntime::Array<Ref<Collider>>> Physics::OverlapSphere_Internal(PhysicsScene physicsScene, Vector3 position, float radius, int32_t layerMask,
                                                                         QueryTriggerInteraction queryTriggerInteraction)
{
    // AdoptHits is typed for hit records, so the cast is spelled out here for an array of collider
    // references. It is just as unchecked and relies on the call returning such an array.
    return Ref<ScriptRuntime::Array<Ref<Collider>>>(static_cast<ScriptRuntime::Array<Ref<Collider>>*>(
        s_PhysicsOverlapSphere(&physicsScene.m_Handle, AsEngine<Vector3f>(&position), radius, layerMask, int32_t(queryTriggerInteraction))));
}

int32_t Physics::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, ScriptRuntime::Array<Ref<Collider>>* results, Quaternion orientation,
                                    int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return OverlapBoxNonAlloc_Internal(defaultPhysicsScene(), center, halfExtents, results, orientation, layerMask, queryTriggerInteraction);
}

// The colliders are written into the caller's array and the call's count is returned. The box is
// given by its half extents, so a box 2 wide has 1 on that axis.
int32_t Physics::OverlapBoxNonAlloc_Internal(PhysicsScene physicsScene, Vector3 center, Vector3 halfExtents, ScriptRuntime::Array<Ref<Collider>>* results,
                                             Quaternion orientation, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return s_PhysicsOverlapBoxNonAlloc(&physicsScene.m_Handle, AsEngine<Vector3f>(&center), AsEngine<Vector3f>(&halfExtents), results,
                                       AsEngine<Quaternionf>(&orientation), layerMask, int32_t(queryTriggerInteraction));
}
} // namespace NuvroEngine

using NuvroEngine::QueryTriggerInteraction;
// The trigger setting is registered with the struct macro like the two records; all three have
// empty bodies and so offer no methods by name.
NUVRO_SCRIPT_STRUCT(QueryTriggerInteraction, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "QueryTriggerInteraction") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::RaycastHit, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "RaycastHit") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::PhysicsScene, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "PhysicsScene") {}
namespace
{
// The ray queries in the forms that packages which do not link this module find by name
// and parameter types: a ray, the hit record or records, a distance and a layer mask.
bool PhysicsRaycastRayHit(NuvroEngine::Ray ray, NuvroEngine::RaycastHit* hitInfo, float maxDistance, int32_t layerMask)
{
    // The record comes as a pointer and is dereferenced at once, so it must not be null. The
    // trigger setting is left to its default, UseGlobal, as in the two functions below.
    return NuvroEngine::Physics::Raycast(ray, *hitInfo, maxDistance, layerMask);
}
ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> PhysicsRaycastAllRay(NuvroEngine::Ray ray, float maxDistance, int32_t layerMask)
{
    return NuvroEngine::Physics::RaycastAll(ray, maxDistance, layerMask);
}
// The array comes as a reference held by value, which keeps it alive while the raw pointer taken
// from it is in use.
int32_t PhysicsRaycastNonAllocRay(NuvroEngine::Ray ray, ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> results, float maxDistance, int32_t layerMask)
{
    return NuvroEngine::Physics::RaycastNonAlloc(ray, results.Get(), maxDistance, layerMask);
}
} // namespace

// Only these three forms can be found by name; the other overloads are reached by linking to the
// C++ class.
NUVRO_SCRIPT_CLASS(NuvroEngine::Physics, ScriptRuntime::Object, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "Physics")
{
    // Parameter 1, counted from 0, is hitInfo. The out mark makes its signature that of an out
    // parameter, which a lookup by parameter types can tell from a plain one.
    c.Method("Raycast", &PhysicsRaycastRayHit).ParameterAttributes(1, ScriptRuntime::kParamOut);
    c.Method("RaycastAll", &PhysicsRaycastAllRay);
    c.Method("RaycastNonAlloc", &PhysicsRaycastNonAllocRay);
}
