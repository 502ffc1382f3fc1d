/*
 * Turns a step's kit reports into engine messages in two phases. onTrigger and onContact only
 * append to arrays on the scene and send nothing; SendStepMessages later drains those arrays and
 * calls the handlers. Trigger touches also feed two pair sets, and stayPairs is walked at each
 * dispatch for the stay messages. A pair that ends is first flagged lost and queued, then erased
 * once the handlers have run.
 */
#include "Runtime/Dynamics/CollisionCallbacks.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsMessages.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace
{
ScriptCollisionMaker s_ScriptCollisionMaker = nullptr;

// Immediate destruction is refused while the bit is set: a handler's Destroy waits, so
// the colliders and bodies of the records stay valid through the dispatch.
constexpr uint32_t kForbidImmediateDestroyRestriction = 1;

// The isDynamic test is what makes the downcast valid; a null or non-dynamic actor counts as
// standing still.
Vector3f LinearVelocityOf(const PhysicsKit::Actor* actor)
{
    if (actor == nullptr || !actor->isDynamic())
        return Vector3f(0, 0, 0);
    return FromKit(static_cast<const PhysicsKit::RigidDynamic*>(actor)->getLinearVelocity());
}

// A collider without a kit shape, such as one disabled since the report, fails here, and its
// record is then dropped without a message.
bool OwnsKitShape(const Collider* collider)
{
    return collider != nullptr && collider->GetShape() != nullptr;
}

bool HandlesStay(const Nuvro::Component& component)
{
    const GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr && HandlesTriggerStay(gameObject->GetSupportedMessagesMask());
}

// The body the collider's shape sits on, or the collider itself.
Nuvro::Component& TargetOf(Collider& collider)
{
    Rigidbody* body = collider.GetAttachedRigidbody();
    return body != nullptr ? static_cast<Nuvro::Component&>(*body) : static_cast<Nuvro::Component&>(collider);
}

// Sends up to four messages. With a trigger Child on Body touching Wall, Child gets Wall, Wall
// gets Child and Body gets Wall; if Wall is the trigger instead, Wall gets Child and Body gets
// Wall, but the solid Child itself is not told.
void SendTriggerMessage(const EngineMessage& message, Collider& trigger, Collider& other)
{
    // Both targets are resolved before the first send, so a handler that changes a collider's body
    // does not change who receives this message.
    Nuvro::Component& otherTarget = TargetOf(other);
    Nuvro::Component& triggerTarget = TargetOf(trigger);
    trigger.SendMessageToGameObject(message, &other);
    otherTarget.SendMessageToGameObject(message, &trigger);
    if (otherTarget.GetGameObject() != other.GetGameObject() && other.GetIsTrigger())
        other.SendMessageToGameObject(message, &trigger);
    // Skipped when trigger and body share a game object, which would otherwise get the message
    // twice.
    if (triggerTarget.GetGameObject() != trigger.GetGameObject())
        triggerTarget.SendMessageToGameObject(message, &other);
}

// Leaves the pair in the map, so iterators and keys held by a caller stay usable; the flag also
// keeps a pair from being queued twice.
void MarkLost(TriggerPairSet& set, const TriggerPairKey& key)
{
    const auto pair = set.pairs.find(key);
    if (pair == set.pairs.end() || pair->second.lost)
        return;
    pair->second.lost = true;
    set.pendingRemoval.push_back(key);
}

void DeliverTriggerEvents(PhysicsScene& scene)
{
    // Handlers may report nothing new meanwhile (the kit is not stepping), so the array
    // is walked by index and emptied afterwards.
    for (size_t i = 0; i < scene.triggerEvents.size(); ++i)
    {
        const TriggerEventRecord record = scene.triggerEvents[i];
        // Runs before the key is built, since the key needs both shapes.
        if (!OwnsKitShape(record.trigger) || !OwnsKitShape(record.other))
            continue;
        const TriggerPairKey key(record.trigger->GetShape(), record.other->GetShape());
        if (record.status == kPairEventTouchLost)
        {
            // The set was chosen when the pair entered and the listeners may have changed since,
            // so both sets are tried; the one without the key ignores the call.
            MarkLost(scene.stayPairs, key);
            MarkLost(scene.otherPairs, key);
            SendTriggerMessage(g_TriggerExitMessage, *record.trigger, *record.other);
        }
        else if (record.status == kPairEventTouchFound)
        {
            // Asks the same objects that SendTriggerMessage can reach. A pair nobody wants stays
            // for goes to otherPairs and costs nothing in the stay walk.
            const bool stays = HandlesStay(*record.trigger) || HandlesStay(*record.other) || HandlesStay(TargetOf(*record.other)) ||
                               HandlesStay(TargetOf(*record.trigger));
            (stays ? scene.stayPairs : scene.otherPairs).Insert(key, *record.trigger, *record.other);
            SendTriggerMessage(g_TriggerEnterMessage, *record.trigger, *record.other);
        }
    }
    scene.triggerEvents.clear();
}

void DeliverTriggerStays(PhysicsScene& scene)
{
    // A handler may add pairs (its game object starts handling stays): walk a copy of the keys.
    std::vector<TriggerPairKey> keys;
    keys.reserve(scene.stayPairs.pairs.size());
    for (const auto& entry : scene.stayPairs.pairs)
        keys.push_back(entry.first);
    for (const TriggerPairKey& key : keys)
    {
        // Looked up again for each key, because an earlier handler may have caused the pair to be
        // lost or removed.
        const auto found = scene.stayPairs.pairs.find(key);
        if (found == scene.stayPairs.pairs.end() || found->second.lost)
            continue;
        Collider* trigger = found->second.trigger;
        Collider* other = found->second.other;
        // The key holds the shapes of the time of entry. If a collider has since lost or replaced
        // its shape, the pair is stale and ends without an exit message.
        if (trigger->GetShape() != key.first || other->GetShape() != key.second)
        {
            MarkLost(scene.stayPairs, key);
            continue;
        }
        SendTriggerMessage(g_TriggerStayMessage, *trigger, *other);
    }
}

void SendCollisionToSide(const EngineMessage& message, CollisionRecord& record, uint8_t side)
{
    // Checked for each send, so a handler on side 0 that disables a collider also stops the
    // message to side 1.
    if (!OwnsKitShape(record.collider0) || !OwnsKitShape(record.collider1))
        return;
    Rigidbody* body = side == 0 ? record.body0 : record.body1;
    Collider* collider = side == 0 ? record.collider0 : record.collider1;
    Nuvro::Component& target = body != nullptr ? static_cast<Nuvro::Component&>(*body) : static_cast<Nuvro::Component&>(*collider);
    // Both sides get the same record, so the side is written right before its send; a receiver
    // that keeps the record must copy it.
    record.flipped = side;
    target.SendMessageToGameObject(message, &record);
}

void DeliverCollisions(PhysicsScene& scene)
{
    for (size_t i = 0; i < scene.collisionRecords.size(); ++i)
    {
        CollisionRecord& record = scene.collisionRecords[i];
        // The array order is the message order: events 20 (4 | 16) sends enter to both sides, then
        // exit to both, and no stay.
        const struct
        {
            uint32_t event;
            const EngineMessage* message;
        } kinds[] = {{kPairEventTouchFound, &g_CollisionEnterMessage},
                     {kPairEventTouchLost, &g_CollisionExitMessage},
                     {kPairEventTouchPersists, &g_CollisionStayMessage}};
        for (const auto& kind : kinds)
            if ((record.events & kind.event) != 0)
            {
                SendCollisionToSide(*kind.message, record, 0);
                SendCollisionToSide(*kind.message, record, 1);
            }
    }
    scene.collisionRecords.clear();
}

void RemoveLostPairs(TriggerPairSet& set)
{
    for (const TriggerPairKey& key : set.pendingRemoval)
    {
        const auto pair = set.pairs.find(key);
        // A queued key may meanwhile belong to a new pair that is not lost; that one is kept.
        if (pair == set.pairs.end() || !pair->second.lost)
            continue;
        // Must come before the erase, which destroys the pair that Unlist reads.
        set.Unlist(key, pair->second);
        set.pairs.erase(pair);
    }
    set.pendingRemoval.clear();
}
} // namespace

void SimulationCallbackReceiver::onTrigger(PhysicsKit::Shape& trigger, PhysicsKit::Shape& other, bool entered)
{
    // Relies on each shape's userData holding its Collider.
    m_Scene.triggerEvents.push_back(TriggerEventRecord{entered ? uint32_t(kPairEventTouchFound) : uint32_t(kPairEventTouchLost),
                                                       static_cast<Collider*>(trigger.userData), static_cast<Collider*>(other.userData)});
}

void SimulationCallbackReceiver::onContact(const PhysicsKit::ContactPairReport& report)
{
    if (report.actor0 == nullptr || report.actor1 == nullptr)
        return;
    CollisionRecord& record = m_Scene.collisionRecords.emplace_back();
    record.events = report.events;
    // The userData is read as a Rigidbody only for a dynamic actor; otherwise the message goes to
    // the collider.
    record.body0 = report.actor0->isDynamic() ? static_cast<Rigidbody*>(report.actor0->userData) : nullptr;
    record.body1 = report.actor1->isDynamic() ? static_cast<Rigidbody*>(report.actor1->userData) : nullptr;
    record.collider0 = report.shape0 != nullptr ? static_cast<Collider*>(report.shape0->userData) : nullptr;
    record.collider1 = report.shape1 != nullptr ? static_cast<Collider*>(report.shape1->userData) : nullptr;
    record.contacts.reserve(report.pointCount);
    for (uint32_t i = 0; i < report.pointCount; ++i)
    {
        const PhysicsKit::ContactPoint& point = report.points[i];
        record.contacts.push_back(ContactRecord{record.collider0, record.collider1, FromKit(point.position), FromKit(point.normal), point.separation});
        // Sums the impulses over all points; it stays zero when the kit supplies none.
        if (report.hasImpulses)
            record.impulse = record.impulse + FromKit(point.impulse);
    }
    // Stored at report time, so handlers that change a body's velocity do not alter the record.
    record.relativeVelocity = LinearVelocityOf(report.actor0) - LinearVelocityOf(report.actor1);
}

void SetScriptCollisionMaker(ScriptCollisionMaker maker)
{
    s_ScriptCollisionMaker = maker;
}

ScriptCollisionMaker GetScriptCollisionMaker()
{
    return s_ScriptCollisionMaker;
}

void SendStepMessages(PhysicsScene& scene)
{
    // The bit is added to whatever restrictions are in force, and the old value is restored
    // afterwards instead of clearing the bit, so a restriction set by the caller survives.
    const uint32_t previous = SetExecutionRestrictions(GetExecutionRestrictions() | kForbidImmediateDestroyRestriction);
    DeliverTriggerEvents(scene);
    // Runs after the trigger events, so a pair entered in this step gets its first stay in the
    // same step.
    DeliverTriggerStays(scene);
    DeliverCollisions(scene);
    SetExecutionRestrictions(previous);
    // Comes after the restore, because broken joints are destroyed here.
    HandleBrokenJoints(scene);
    // Last, so that pairs lost during the handlers above leave in this step too.
    RemoveLostPairs(scene.stayPairs);
    RemoveLostPairs(scene.otherPairs);
}
