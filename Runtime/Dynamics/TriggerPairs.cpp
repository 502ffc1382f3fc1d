#include "Runtime/Dynamics/TriggerPairs.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace
{
// Calls `visit` for the collider of every shape on the body's actor.
template<typename Visit>
void ForEachColliderOnActor(const Rigidbody& body, Visit&& visit)
{
    const PhysicsKit::RigidDynamic* actor = body.GetActor();
    if (actor == nullptr)
        return;
    PhysicsKit::Shape* shapes[8];
    for (uint32_t start = 0;; start += 8)
    {
        const uint32_t count = actor->getShapes(shapes, 8, start);
        for (uint32_t i = 0; i < count; ++i)
            if (shapes[i]->userData != nullptr)
                visit(*static_cast<const Collider*>(shapes[i]->userData));
        if (count < 8)
            return;
    }
}
} // namespace

void TriggerPairSet::Insert(const TriggerPairKey& key, Collider& trigger, Collider& other)
{
    if (!pairs.emplace(key, TriggerPair{false, &trigger, &other}).second)
        return;
    byCollider[&trigger].push_back(key);
    byCollider[&other].push_back(key);
}

void TriggerPairSet::Forget(const Collider& collider)
{
    const auto entry = byCollider.find(&collider);
    if (entry == byCollider.end())
        return;
    for (const TriggerPairKey& key : entry->second)
    {
        const auto pair = pairs.find(key);
        if (pair == pairs.end() || pair->second.lost)
            continue;
        pair->second.lost = true;
        pendingRemoval.push_back(key);
    }
    byCollider.erase(entry);
}

void TriggerPairSet::Clear()
{
    pairs.clear();
    pendingRemoval.clear();
    byCollider.clear();
}

void AdoptStayPairs(PhysicsScene& scene, const Collider& collider)
{
    const auto entry = scene.otherPairs.byCollider.find(&collider);
    if (entry == scene.otherPairs.byCollider.end())
        return;
    for (const TriggerPairKey& key : entry->second)
    {
        const auto pair = scene.otherPairs.pairs.find(key);
        if (pair != scene.otherPairs.pairs.end() && !pair->second.lost)
            scene.stayPairs.Insert(key, *pair->second.trigger, *pair->second.other);
    }
}

void AdoptStayPairs(PhysicsScene& scene, const Rigidbody& body)
{
    ForEachColliderOnActor(body, [&scene](const Collider& collider) { AdoptStayPairs(scene, collider); });
}

void ForgetColliderPairs(PhysicsScene& scene, const Collider& collider)
{
    scene.otherPairs.Forget(collider);
    scene.stayPairs.Forget(collider);
}

void ForgetBodyPairs(PhysicsScene& scene, const Rigidbody& body)
{
    ForEachColliderOnActor(body, [&scene](const Collider& collider) { ForgetColliderPairs(scene, collider); });
}
