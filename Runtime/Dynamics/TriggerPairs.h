#pragma once
// A physics scene's bookkeeping of trigger pairs: the pairs of a trigger shape and another
// shape that touch, in two sets, the pairs whose game objects handle "OnTriggerStay" (they
// are told every step) and all others. Each set indexes its pairs by collider and keeps
// the pairs marked lost for removal at the end of the step's messages.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace PhysicsKit
{
class Shape;
}
class Collider;
class Rigidbody;
struct PhysicsScene;

// The kit shapes of the trigger and of the other collider.
typedef std::pair<const PhysicsKit::Shape*, const PhysicsKit::Shape*> TriggerPairKey;

struct TriggerPair
{
    bool lost = false;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

struct TriggerPairSet
{
    // Enters the pair (not lost) and records it under both colliders. A live pair already
    // in the set stays as it is; a lost one is replaced: its collider went or lost its
    // shape, and the new pair's shape took that shape's address.
    void Insert(const TriggerPairKey& key, Collider& trigger, Collider& other);
    // Marks every pair recorded under the collider lost, queues it for removal and empties
    // the collider's entry.
    void Forget(const Collider& collider);
    // Takes the key out of the entries of the pair's colliders, dropping entries left empty.
    void Unlist(const TriggerPairKey& key, const TriggerPair& pair);
    void Clear();

    std::map<TriggerPairKey, TriggerPair> pairs;
    std::vector<TriggerPairKey> pendingRemoval;
    std::unordered_map<const Collider*, std::vector<TriggerPairKey>> byCollider;
};

// The pairs of the collider (or of the colliders on the body's actor) that are not lost
// join the stay pairs, staying among the others too.
void AdoptStayPairs(PhysicsScene& scene, const Collider& collider);
void AdoptStayPairs(PhysicsScene& scene, const Rigidbody& body);
// The collider's (or the body's colliders') pairs are marked lost in both sets, without
// an exit message, and leave the sets at the end of the next step's messages: the kit
// reports no loss for a shape that leaves its actor or the scene.
void ForgetColliderPairs(PhysicsScene& scene, const Collider& collider);
void ForgetBodyPairs(PhysicsScene& scene, const Rigidbody& body);
