/*
 * Keeps the trigger pairs of a scene findable both by shape key and by collider. Pairs are entered
 * under both colliders; forgetting a collider only marks its pairs lost and queues their keys, so
 * the pair entries outlive the call. The free functions apply this to a scene's two sets, for one
 * collider or for those on a body's actor.
 */
#include "Runtime/Dynamics/TriggerPairs.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"

void TriggerPairSet::Insert(const TriggerPairKey& key, Collider& trigger, Collider& other)
{
    const auto [pair, entered] = pairs.emplace(key, TriggerPair{false, &trigger, &other});
    if (!entered)
    {
        if (!pair->second.lost)
            return;
        // Its queued removal skips it now that it is live again.
        Unlist(key, pair->second);
        // Unlisting came first because it needs the old pair's colliders; a collider still listing
        // the key would otherwise get it twice.
        pair->second = TriggerPair{false, &trigger, &other};
    }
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
        // A pair already lost through its other collider is passed over, so its key is not queued
        // a second time.
        if (pair == pairs.end() || pair->second.lost)
            continue;
        pair->second.lost = true;
        pendingRemoval.push_back(key);
    }
    byCollider.erase(entry);
}

void TriggerPairSet::Unlist(const TriggerPairKey& key, const TriggerPair& pair)
{
    // A collider that has gone is only looked up here, never reached.
    for (const Collider* collider : {pair.trigger, pair.other})
    {
        const auto entry = byCollider.find(collider);
        if (entry == byCollider.end())
            continue;
        std::erase(entry->second, key);
        if (entry->second.empty())
            byCollider.erase(entry);
    }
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
    // Insert changes only the stay set, so the list walked here stays valid; pairs already live
    // there are left alone.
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
