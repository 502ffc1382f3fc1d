/*
 * Each query looks up its scene first and gives no hits when there is none, so the engine is asked
 * only about a scene that exists. Filter and distance are worked out anew on every call, so a
 * change to the manager's trigger setting counts from the next query on. The open-ended forms let
 * the engine write straight into the caller's array, while the NonAlloc forms gather in a
 * temporary array and copy out what fits. The engine pointer is never null, which is why it is
 * used unchecked.
 */
#include "Runtime/Dynamics/PhysicsQuery.h"

#include <algorithm>
#include <limits>

#include "Runtime/Dynamics/KitPhysicsQueryEngine.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScene.h"

namespace
{
// One instance of each engine serves every PhysicsQuery, so state kept in them would be shared
// between query objects.
NullPhysicsQueryEngine s_NullPhysicsQueryEngine;
KitPhysicsQueryEngine s_KitPhysicsQueryEngine;
}

PhysicsQuery::PhysicsQuery() : m_Engine(&s_KitPhysicsQueryEngine) {}

// Only the pointer is kept, so an engine passed in must outlive its use here or be replaced before
// it goes.
void PhysicsQuery::SetEngine(PhysicsQueryEngine* engine)
{
    m_Engine = engine != nullptr ? engine : &s_NullPhysicsQueryEngine;
}

PhysicsQueryFilter PhysicsQuery::MakeFilter(int32_t layerMask, int32_t triggerInteraction)
{
    PhysicsQueryFilter filter;
    // The bits are kept as they are: a mask of -1 becomes 0xFFFFFFFF, which is every layer.
    filter.layerMask = uint32_t(layerMask);
    switch (triggerInteraction)
    {
        case kQueryTriggerIgnore:
            filter.hitTriggers = false;
            break;
        case kQueryTriggerCollide:
            filter.hitTriggers = true;
            break;
        // Takes kQueryTriggerUseGlobal and also values outside the enum. Without a manager,
        // triggers are hit.
        default:
        {
            const PhysicsManager* manager = GetPhysicsManagerPtr();
            filter.hitTriggers = manager == nullptr || manager->m_QueriesHitTriggers;
            break;
        }
    }
    return filter;
}

float PhysicsQuery::FiniteDistance(float maxDistance)
{
    // Only positive infinity is equal here; negative infinity and NaN pass through unchanged.
    return maxDistance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : maxDistance;
}

bool PhysicsQuery::RaycastTest(int32_t sceneHandle, const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction) const
{
    PhysicsScene* scene = GetPhysicsScene(sceneHandle);
    return scene != nullptr && m_Engine->RaycastAny(*scene, ray, FiniteDistance(maxDistance), MakeFilter(layerMask, triggerInteraction));
}

// Without a scene the hit is left unwritten, so callers should read it only after a true answer.
bool PhysicsQuery::Raycast(int32_t sceneHandle, const Ray& ray, float maxDistance, PhysicsQueryHit& hit, int32_t layerMask, int32_t triggerInteraction) const
{
    PhysicsScene* scene = GetPhysicsScene(sceneHandle);
    return scene != nullptr && m_Engine->RaycastClosest(*scene, ray, FiniteDistance(maxDistance), MakeFilter(layerMask, triggerInteraction), hit);
}

int32_t PhysicsQuery::RaycastNonAlloc(int32_t sceneHandle, const Ray& ray, PhysicsQueryHit* hits, int32_t capacity, float maxDistance, int32_t layerMask,
                                      int32_t triggerInteraction) const
{
    if (capacity <= 0 || hits == nullptr)
        return 0;
    // The hits are gathered on the stack; only a ray through more shapes than that
    // takes storage of its own.
    constexpr size_t kStackHits = 16;
    // Declared before the array that borrows it, so it is still there when the array is destroyed.
    PhysicsQueryHit stackHits[kStackHits];
    dynamic_array<PhysicsQueryHit> found(kMemTempAlloc);
    found.assign_external(stackHits, stackHits + kStackHits);
    // The borrowed slots count as 16 elements until cleared. Under the null engine, which adds
    // nothing, they would otherwise be reported as hits.
    found.clear();
    RaycastAll(sceneHandle, ray, maxDistance, layerMask, triggerInteraction, found);
    // The capacity is positive by now, so the cast to size_t cannot wrap. Hits come unordered, so
    // those kept are not necessarily the nearest: 40 found with room for 5 gives some five of
    // them.
    const int32_t count = int32_t(std::min<size_t>(found.size(), size_t(capacity)));
    std::copy(found.begin(), found.begin() + count, hits);
    return count;
}

// Without a scene the array is left as it was, not cleared; SphereCastAll and OverlapSphere do the
// same.
void PhysicsQuery::RaycastAll(int32_t sceneHandle, const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction,
                              dynamic_array<PhysicsQueryHit>& hits) const
{
    if (PhysicsScene* scene = GetPhysicsScene(sceneHandle))
        m_Engine->RaycastAll(*scene, ray, FiniteDistance(maxDistance), MakeFilter(layerMask, triggerInteraction), hits);
}

void PhysicsQuery::SphereCastAll(int32_t sceneHandle, const Vector3f& origin, float radius, const Vector3f& direction, float maxDistance,
                                 int32_t layerMask, int32_t triggerInteraction, dynamic_array<PhysicsQueryHit>& hits) const
{
    if (PhysicsScene* scene = GetPhysicsScene(sceneHandle))
        m_Engine->SphereCastAll(*scene, origin, radius, direction, FiniteDistance(maxDistance), MakeFilter(layerMask, triggerInteraction), hits);
}

void PhysicsQuery::OverlapSphere(int32_t sceneHandle, const Vector3f& position, float radius, int32_t layerMask, int32_t triggerInteraction,
                                 dynamic_array<Collider*>& colliders) const
{
    if (PhysicsScene* scene = GetPhysicsScene(sceneHandle))
        m_Engine->OverlapSphere(*scene, position, radius, MakeFilter(layerMask, triggerInteraction), colliders);
}

int32_t PhysicsQuery::OverlapBoxNonAlloc(int32_t sceneHandle, const Vector3f& center, const Vector3f& halfExtents, Collider** colliders,
                                         int32_t capacity, const Quaternionf& orientation, int32_t layerMask, int32_t triggerInteraction) const
{
    PhysicsScene* scene = GetPhysicsScene(sceneHandle);
    // This form calls the engine directly, so it has to check the scene itself, which
    // RaycastNonAlloc leaves to RaycastAll.
    if (scene == nullptr || capacity <= 0 || colliders == nullptr)
        return 0;
    dynamic_array<Collider*> found(kMemTempAlloc);
    m_Engine->OverlapBox(*scene, center, halfExtents, orientation, MakeFilter(layerMask, triggerInteraction), found);
    const int32_t count = int32_t(std::min<size_t>(found.size(), size_t(capacity)));
    std::copy(found.begin(), found.begin() + count, colliders);
    return count;
}
