/*
 * Declares value types that double as the engine's own memory: hit records and scene handles are
 * passed by address, so their fields are part of the contract with the engine. The public queries
 * take defaults and lead to the Internal_ and Query_ functions, which take every argument
 * explicitly and expect a direction that is already checked and of unit length. Results come back
 * in three ways: as a bool with an optional hit record, as a new array, or as a count of elements
 * written into the caller's array.
 */
#pragma once
// The script side of the 3D scene queries: the hit record, the physics-scene handle every
// query runs through, and the static Physics class with its overloads. A direction of no
// length stops a ray or sphere cast before the engine is asked; every Physics query runs
// in the default physics scene, fetched anew each time.

#include <cstdint>
#include <limits>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
// Declared only, since here they appear just inside Ref and array types. Code that uses a returned
// collider or body needs the full types from Rigidbody.h.
class Collider;
class Rigidbody;

// The values go to the engine as plain int32_t, so the numbers must not be changed. UseGlobal is
// zero and the default of the queries that have one.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

// One hit as the engine writes it. The order and types of the fields must stay as they are, and a
// new field cannot be added on the script side alone.
struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    // An instance ID and not a reference, so keeping a hit does not keep its collider alive. The
    // accessors below may return null later for a hit that had a collider at first.
    int32_t m_Collider;

    Vector3 point() const { return m_Point; }
    Vector3 normal() const { return m_Normal; }
    float distance() const { return m_Distance; }
    // The collider of the instance ID, null when it names none (or no collider).
    Ref<Collider> collider() const;
    // The body the collider is attached to; null when there is no collider or it has no body.
    Ref<Rigidbody> rigidbody() const;
    Ref<Transform> transform() const;
};
// The sum is 12 + 12 for the two vectors, 4 + 4 for face and distance, 8 for the UV and 4 for the
// collider ID. It catches a changed size, but not two fields of the same size that were swapped.
static_assert(sizeof(RaycastHit) == 44, "the engine's hit record has this layout");

constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();
// All layers but layer 2, which the ray and sphere casts leave out unless asked.
constexpr int32_t kDefaultRaycastLayers = -5;
// All 32 bits set. The mask above is this one with bit 2, worth 4, cleared: -1 - 4 = -5.
constexpr int32_t kAllLayers = -1;

// Just a number that names a scene, cheap to copy and owning nothing. Copies with the same handle
// mean the same scene.
struct PhysicsScene
{
    int32_t m_Handle;

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfiniteDistance, int32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // hitInfo is overwritten whether or not something is hit, so do not pass a record whose old
    // content is still needed.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = kInfiniteDistance, int32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // Returns how many hits were written; elements past that count are not results of this cast.
    int32_t Raycast(Vector3 origin, Vector3 direction, ScriptRuntime::Array<RaycastHit>* raycastHits, float maxDistance = kInfiniteDistance,
                    int32_t layerMask = kDefaultRaycastLayers, QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // Static and given the scene as a value, unlike the members above. Calling these directly
    // skips the direction check and the division by its length.
    static bool Internal_RaycastTest(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Internal_Raycast(PhysicsScene physicsScene, Ray ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                                 QueryTriggerInteraction queryTriggerInteraction);
    static int32_t Internal_RaycastNonAlloc(PhysicsScene physicsScene, Ray ray, ScriptRuntime::Array<RaycastHit>* raycastHits, float maxDistance,
                                            int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);

    // The handle is its own hash, which agrees with Equals: equal scenes have equal handles and so
    // equal hashes.
    int32_t GetHashCode() const { return m_Handle; }
    bool Equals(PhysicsScene other) const { return m_Handle == other.m_Handle; }
    // False for null and for anything that is not exactly a boxed PhysicsScene.
    bool Equals(ScriptRuntime::Object* other) const;
    Ref<System::String> ToString() const;
};

// Holds static functions only and no state of its own, so no object of it is needed to run a
// query.
class Physics : public ScriptRuntime::Object
{
public:
    static Vector3 gravity();
    static PhysicsScene defaultPhysicsScene();
    static void IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore);

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfiniteDistance, int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = kInfiniteDistance,
                        int32_t layerMask = kDefaultRaycastLayers, QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Ray ray, float maxDistance = kInfiniteDistance, int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance = kInfiniteDistance, int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // Makes a new array for each call, empty when the direction has no length. For queries
    // repeated often, RaycastNonAlloc reuses one array of the caller's.
    static Ref<ScriptRuntime::Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfiniteDistance,
                                                            int32_t layerMask = kDefaultRaycastLayers,
                                                            QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static Ref<ScriptRuntime::Array<RaycastHit>> RaycastAll(Ray ray, float maxDistance = kInfiniteDistance, int32_t layerMask = kDefaultRaycastLayers,
                                                            QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static Ref<ScriptRuntime::Array<RaycastHit>> Internal_RaycastAll(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask,
                                                                     QueryTriggerInteraction queryTriggerInteraction);

    static int32_t RaycastNonAlloc(Ray ray, ScriptRuntime::Array<RaycastHit>* results, float maxDistance = kInfiniteDistance,
                                   int32_t layerMask = kDefaultRaycastLayers, QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, ScriptRuntime::Array<RaycastHit>* results, float maxDistance = kInfiniteDistance,
                                   int32_t layerMask = kDefaultRaycastLayers, QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    static Ref<ScriptRuntime::Array<RaycastHit>> SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance, int32_t layerMask,
                                                               QueryTriggerInteraction queryTriggerInteraction);
    static Ref<ScriptRuntime::Array<RaycastHit>> SphereCastAll(Ray ray, float radius, float maxDistance, int32_t layerMask,
                                                               QueryTriggerInteraction queryTriggerInteraction);
    // A separate overload and not default arguments on the form above: with both, a call with a
    // ray, a radius and a distance would be ambiguous.
    static Ref<ScriptRuntime::Array<RaycastHit>> SphereCastAll(Ray ray, float radius, float maxDistance);
    static Ref<ScriptRuntime::Array<RaycastHit>> Query_SphereCastAll(PhysicsScene physicsScene, Vector3 origin, float radius, Vector3 direction,
                                                                     float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);

    // The default here is all layers, so unlike the ray casts an overlap also finds colliders on
    // layer 2 unless a mask is given.
    static Ref<ScriptRuntime::Array<Ref<Collider>>> OverlapSphere(Vector3 position, float radius, int32_t layerMask = kAllLayers,
                                                                  QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static Ref<ScriptRuntime::Array<Ref<Collider>>> OverlapSphere_Internal(PhysicsScene physicsScene, Vector3 position, float radius, int32_t layerMask,
                                                                           QueryTriggerInteraction queryTriggerInteraction);
    // No argument has a default, and the result array stands between the half extents and the
    // orientation.
    static int32_t OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, ScriptRuntime::Array<Ref<Collider>>* results, Quaternion orientation,
                                      int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static int32_t OverlapBoxNonAlloc_Internal(PhysicsScene physicsScene, Vector3 center, Vector3 halfExtents, ScriptRuntime::Array<Ref<Collider>>* results,
                                               Quaternion orientation, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
};
} // namespace NuvroEngine
