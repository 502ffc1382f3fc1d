#include "ScriptApi/PhysicsModule/Physics.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

struct PhysicsQueryHit;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ArrayPointer = ScriptRuntime::Object*;

InternalCall<void(Vector3f*)> s_PhysicsGetGravity("NuvroEngine.Physics::get_gravity_Injected(NuvroEngine.Vector3&)");
InternalCall<void(int32_t*)> s_PhysicsGetDefaultScene("NuvroEngine.Physics::get_defaultPhysicsScene_Injected(NuvroEngine.PhysicsScene&)");
InternalCall<void(int32_t, int32_t, bool)> s_PhysicsIgnoreLayerCollision(
    "NuvroEngine.Physics::IgnoreLayerCollision(System.Int32,System.Int32,System.Boolean)");
InternalCall<bool(const int32_t*, const ::Ray*, float, int32_t, int32_t)> s_SceneRaycastTest(
    "NuvroEngine.PhysicsScene::Internal_RaycastTest_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,System.Int32,"
    "NuvroEngine.QueryTriggerInteraction)");
InternalCall<bool(const int32_t*, const ::Ray*, float, PhysicsQueryHit*, int32_t, int32_t)> s_SceneRaycast(
    "NuvroEngine.PhysicsScene::Internal_Raycast_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,NuvroEngine.RaycastHit&,"
    "System.Int32,NuvroEngine.QueryTriggerInteraction)");
InternalCall<int32_t(const int32_t*, const ::Ray*, ArrayPointer, float, int32_t, int32_t)> s_SceneRaycastNonAlloc(
    "NuvroEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,NuvroEngine.RaycastHit[],"
    "System.Single,System.Int32,NuvroEngine.QueryTriggerInteraction)");
InternalCall<ArrayPointer(const int32_t*, const ::Ray*, float, int32_t, int32_t)> s_PhysicsRaycastAll(
    "NuvroEngine.Physics::Internal_RaycastAll_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,System.Int32,"
    "NuvroEngine.QueryTriggerInteraction)");
InternalCall<ArrayPointer(const int32_t*, const Vector3f*, float, const Vector3f*, float, int32_t, int32_t)> s_PhysicsSphereCastAll(
    "NuvroEngine.Physics::Query_SphereCastAll_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Vector3&,System.Single,NuvroEngine.Vector3&,"
    "System.Single,System.Int32,NuvroEngine.QueryTriggerInteraction)");
InternalCall<ArrayPointer(const int32_t*, const Vector3f*, float, int32_t, int32_t)> s_PhysicsOverlapSphere(
    "NuvroEngine.Physics::OverlapSphere_Internal_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Vector3&,System.Single,System.Int32,"
    "NuvroEngine.QueryTriggerInteraction)");
InternalCall<int32_t(const int32_t*, const Vector3f*, const Vector3f*, ArrayPointer, const Quaternionf*, int32_t, int32_t)> s_PhysicsOverlapBoxNonAlloc(
    "NuvroEngine.Physics::OverlapBoxNonAlloc_Internal_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Vector3&,NuvroEngine.Vector3&,"
    "NuvroEngine.Collider[],NuvroEngine.Quaternion&,System.Int32,NuvroEngine.QueryTriggerInteraction)");

// The smallest positive float: directions no longer than it are no direction at all.
constexpr float kSmallestPositiveFloat = 1.40129846e-45f;

Ref<ScriptRuntime::Array<RaycastHit>> NoHits()
{
    return ScriptRuntime::NewArray<RaycastHit>(0);
}
Ref<ScriptRuntime::Array<RaycastHit>> AdoptHits(ArrayPointer hits)
{
    return Ref<ScriptRuntime::Array<RaycastHit>>(static_cast<ScriptRuntime::Array<RaycastHit>*>(hits));
}
} // namespace

Ref<Collider> RaycastHit::collider() const
{
    return AsCast<Collider>(Object::FindObjectFromInstanceID(m_Collider).Get());
}

Ref<Rigidbody> RaycastHit::rigidbody() const
{
    Ref<Collider> hit = collider();
    return Object::op_Inequality(hit.Get(), nullptr) ? hit->attachedRigidbody() : nullptr;
}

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

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    const float length = direction.magnitude();
    if (!(length > kSmallestPositiveFloat))
        return false;
    return Internal_RaycastTest(*this, Ray::New(origin, direction / length), maxDistance, layerMask, queryTriggerInteraction);
}

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction queryTriggerInteraction)
{
    hitInfo = RaycastHit{};
    const float length = direction.magnitude();
    if (!(length > kSmallestPositiveFloat))
        return false;
    return Internal_Raycast(*this, Ray::New(origin, direction / length), maxDistance, hitInfo, layerMask, queryTriggerInteraction);
}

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

bool PhysicsScene::Internal_RaycastTest(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return s_SceneRaycastTest(&physicsScene.m_Handle, AsEngine<::Ray>(&ray), maxDistance, layerMask, int32_t(queryTriggerInteraction));
}

bool PhysicsScene::Internal_Raycast(PhysicsScene physicsScene, Ray ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                                    QueryTriggerInteraction queryTriggerInteraction)
{
    return s_SceneRaycast(&physicsScene.m_Handle, AsEngine<::Ray>(&ray), maxDistance, reinterpret_cast<PhysicsQueryHit*>(&hit), layerMask,
                          int32_t(queryTriggerInteraction));
}

int32_t PhysicsScene::Internal_RaycastNonAlloc(PhysicsScene physicsScene, Ray ray, ScriptRuntime::Array<RaycastHit>* raycastHits, float maxDistance,
                                               int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return s_SceneRaycastNonAlloc(&physicsScene.m_Handle, AsEngine<::Ray>(&ray), raycastHits, maxDistance, layerMask, int32_t(queryTriggerInteraction));
}

bool PhysicsScene::Equals(ScriptRuntime::Object* other) const
{
    if (other == nullptr || ScriptRuntime::GetObjectClass(other) != ScriptRuntime::ClassOf<PhysicsScene>())
        return false;
    return Equals(*static_cast<const PhysicsScene*>(ScriptRuntime::Unbox(other)));
}

Ref<System::String> PhysicsScene::ToString() const
{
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
    s_PhysicsGetDefaultScene(&scene.m_Handle);
    return scene;
}

void Physics::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore)
{
    s_PhysicsIgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return defaultPhysicsScene().Raycast(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return defaultPhysicsScene().Raycast(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return Raycast(ray.origin(), ray.direction(), maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return Raycast(ray.origin(), ray.direction(), hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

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
    return AdoptHits(s_PhysicsRaycastAll(&physicsScene.m_Handle, AsEngine<::Ray>(&ray), maxDistance, layerMask, int32_t(queryTriggerInteraction)));
}

int32_t Physics::RaycastNonAlloc(Ray ray, ScriptRuntime::Array<RaycastHit>* results, float maxDistance, int32_t layerMask,
                                 QueryTriggerInteraction queryTriggerInteraction)
{
    return defaultPhysicsScene().Raycast(ray.origin(), ray.direction(), results, maxDistance, layerMask, queryTriggerInteraction);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, ScriptRuntime::Array<RaycastHit>* results, float maxDistance, int32_t layerMask,
                                 QueryTriggerInteraction queryTriggerInteraction)
{
    return defaultPhysicsScene().Raycast(origin, direction, results, maxDistance, layerMask, queryTriggerInteraction);
}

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
    return SphereCastAll(ray.origin(), radius, ray.direction(), maxDistance, layerMask, queryTriggerInteraction);
}

Ref<ScriptRuntime::Array<RaycastHit>> Physics::SphereCastAll(Ray ray, float radius, float maxDistance)
{
    return SphereCastAll(ray, radius, maxDistance, kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal);
}

Ref<ScriptRuntime::Array<RaycastHit>> Physics::Query_SphereCastAll(PhysicsScene physicsScene, Vector3 origin, float radius, Vector3 direction,
                                                                   float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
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
    return Ref<ScriptRuntime::Array<Ref<Collider>>>(static_cast<ScriptRuntime::Array<Ref<Collider>>*>(
        s_PhysicsOverlapSphere(&physicsScene.m_Handle, AsEngine<Vector3f>(&position), radius, layerMask, int32_t(queryTriggerInteraction))));
}

int32_t Physics::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, ScriptRuntime::Array<Ref<Collider>>* results, Quaternion orientation,
                                    int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return OverlapBoxNonAlloc_Internal(defaultPhysicsScene(), center, halfExtents, results, orientation, layerMask, queryTriggerInteraction);
}

int32_t Physics::OverlapBoxNonAlloc_Internal(PhysicsScene physicsScene, Vector3 center, Vector3 halfExtents, ScriptRuntime::Array<Ref<Collider>>* results,
                                             Quaternion orientation, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return s_PhysicsOverlapBoxNonAlloc(&physicsScene.m_Handle, AsEngine<Vector3f>(&center), AsEngine<Vector3f>(&halfExtents), results,
                                       AsEngine<Quaternionf>(&orientation), layerMask, int32_t(queryTriggerInteraction));
}
} // namespace NuvroEngine

using NuvroEngine::QueryTriggerInteraction;
NUVRO_SCRIPT_STRUCT(QueryTriggerInteraction, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "QueryTriggerInteraction") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::RaycastHit, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "RaycastHit") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::PhysicsScene, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "PhysicsScene") {}
namespace
{
// The ray queries in the forms that packages which do not link this module find by name
// and parameter types: a ray, the hit record or records, a distance and a layer mask.
bool PhysicsRaycastRayHit(NuvroEngine::Ray ray, NuvroEngine::RaycastHit* hitInfo, float maxDistance, int32_t layerMask)
{
    return NuvroEngine::Physics::Raycast(ray, *hitInfo, maxDistance, layerMask);
}
ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> PhysicsRaycastAllRay(NuvroEngine::Ray ray, float maxDistance, int32_t layerMask)
{
    return NuvroEngine::Physics::RaycastAll(ray, maxDistance, layerMask);
}
int32_t PhysicsRaycastNonAllocRay(NuvroEngine::Ray ray, ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> results, float maxDistance, int32_t layerMask)
{
    return NuvroEngine::Physics::RaycastNonAlloc(ray, results.Get(), maxDistance, layerMask);
}
} // namespace

NUVRO_SCRIPT_CLASS(NuvroEngine::Physics, ScriptRuntime::Object, "NuvroEngine.PhysicsModule.dll", "NuvroEngine", "Physics")
{
    c.Method("Raycast", &PhysicsRaycastRayHit).ParameterAttributes(1, ScriptRuntime::kParamOut);
    c.Method("RaycastAll", &PhysicsRaycastAllRay);
    c.Method("RaycastNonAlloc", &PhysicsRaycastNonAllocRay);
}
