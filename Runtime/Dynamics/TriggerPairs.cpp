#include "Runtime/Dynamics/TriggerPairs.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"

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
    for (const Collider* collider : body.GetActorColliders())
        AdoptStayPairs(scene, *collider);
}

void ForgetColliderPairs(PhysicsScene& scene, const Collider& collider)
{
    scene.otherPairs.Forget(collider);
    scene.stayPairs.Forget(collider);
}

void ForgetBodyPairs(PhysicsScene& scene, const Rigidbody& body)
{
    for (const Collider* collider : body.GetActorColliders())
        ForgetColliderPairs(scene, *collider);
}
