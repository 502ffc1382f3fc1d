#pragma once
// The physics queries the interface package uses, bound at first use by name and
// parameter types among the public static operations of the 3D and 2D physics classes,
// so the package needs neither physics module: a module or query that is missing leaves
// its query empty, and callers then find no physics hits of that kind.
//
//   raycast3D                 Physics.Raycast(Ray, out RaycastHit, float, int) -> bool
//   raycastAll3D              Physics.RaycastAll(Ray, float, int) -> RaycastHit[]
//   raycastNonAlloc3D         Physics.RaycastNonAlloc(Ray, RaycastHit[], float, int) -> int
//   raycast2D                 Physics2D.Raycast(Vector2, Vector2, float, int) -> RaycastHit2D
//   rayIntersectionAll2D      Physics2D.GetRayIntersectionAll(Ray, float, int) -> RaycastHit2D[]
//   rayIntersectionNonAlloc2D Physics2D.GetRayIntersectionNonAlloc(Ray, RaycastHit2D[], float, int) -> int

#include "Platform/ScriptRuntime/ScriptDirectInvoke.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine::UI
{
// The hit records of the 3D and 2D physics modules, read through their layouts so the
// package links neither module; a query is bound only where its module's record has the
// size of these.
struct PhysicsHitRecord
{
    NuvroEngine::Vector3 point;
    NuvroEngine::Vector3 normal;
    int32_t faceID;
    float distance;
    NuvroEngine::Vector2 uv;
    int32_t colliderInstanceID;
};
static_assert(sizeof(PhysicsHitRecord) == 44);

struct PhysicsHitRecord2D
{
    NuvroEngine::Vector2 centroid;
    NuvroEngine::Vector2 point;
    NuvroEngine::Vector2 normal;
    float distance;
    float fraction;
    int32_t colliderInstanceID;
};
static_assert(sizeof(PhysicsHitRecord2D) == 36);

class PhysicsQueryCache : public ScriptRuntime::Object
{
public:
    // Made and bound at the first call.
    static Ref<PhysicsQueryCache> instance();
    // Forgets the instance; tests reset it before the script runtime stops.
    static void ResetForTests();

    // Runs a bound query with the caller's record types; a query that is not bound is
    // refused with the runtime's null-reference error, so callers test for it first.
    template<typename R, typename... A>
    static typename ScriptRuntime::DirectInvokeResult<R>::Type Call(const ScriptRuntime::Method* query, A... arguments)
    {
        if (query == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        ScriptRuntime::Object* exception = nullptr;
        auto result = ScriptRuntime::InvokeThroughInvoker<R, A...>(query, nullptr, &exception, arguments...);
        if (exception != nullptr)
            ScriptRuntime::Raise(exception);
        return result;
    }

    void ctor();

    const ScriptRuntime::Method* raycast3D = nullptr;
    const ScriptRuntime::Method* raycast2D = nullptr;
    const ScriptRuntime::Method* raycastAll3D = nullptr;
    const ScriptRuntime::Method* rayIntersectionAll2D = nullptr;
    const ScriptRuntime::Method* rayIntersectionNonAlloc2D = nullptr;
    const ScriptRuntime::Method* raycastNonAlloc3D = nullptr;
    // The hit record classes the queries use (null where their queries are not bound), for
    // the hit buffers callers hand to the non-allocating queries.
    ScriptRuntime::Class* hitClass3D = nullptr;
    ScriptRuntime::Class* hitClass2D = nullptr;
};
} // namespace NuvroEngine::UI
