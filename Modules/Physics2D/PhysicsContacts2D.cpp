/*
 * Turns the physics library's contact callbacks into one record per collider pair, and sends
 * enter, stay and exit messages from those records. BeginContact and EndContact move a record
 * between states, while PreSolve and PostSolve fill in its points and impulses. UpdateRecords
 * later queues messages holding copies of the record data, advances the states, drops ended
 * records and calls the handlers last, so that a handler may change the records. The contact marks
 * tie a library contact to its record and shape slot, and must be corrected whenever either one
 * moves or goes.
 */
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"

#include <cassert>
#include <cstdint>
#include <new>

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Effector2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kRecordsPerBlock = 255;

Collider2D* ColliderOfFixture(const b2Fixture& fixture)
{
    return reinterpret_cast<Collider2D*>(FixtureUserPointer(fixture));
}

// Null for a body that no Rigidbody2D owns. BeginContact stores such a body as instance ID 0,
// which the look-ups below take as "no object".
Rigidbody2D* RigidbodyOfContactBody(const b2Body& body)
{
    return reinterpret_cast<Rigidbody2D*>(BodyUserPointer(body));
}

// Packs two instance IDs into one key. The inner casts to uint32_t stop a negative ID from
// spreading its sign over the upper half: -2 and 5 give 0xFFFFFFFE00000005. Callers pass the
// smaller ID first, since swapped arguments would give a second key for the same pair.
uint64_t OrderedPairKey(int32_t lower, int32_t higher)
{
    return (uint64_t(uint32_t(lower)) << 32) | uint32_t(higher);
}

// Gives null for ID 0, for an ID that names nothing and for one that names an object of another
// type, so the static_cast is reached only after the type check.
template<typename T>
T* LiveObject(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// A rigid body that is sent a message, unless it sits on its collider's own GameObject
// (that GameObject is sent the message once, through the collider).
Rigidbody2D* MessageRigidbody(Rigidbody2D* rigidbody, const Collider2D* collider)
{
    if (rigidbody == nullptr || (collider != nullptr && rigidbody->GetGameObject() == collider->GetGameObject()))
        return nullptr;
    return rigidbody;
}

// A missing rigid body counts as not awake, so a sleeping body resting on a collider without one
// makes the pair silent. A Rigidbody2D that has no library body at the moment counts as awake, and
// its pair keeps sending stay messages.
bool BodyIsAwakeOrMissing(const Rigidbody2D* rigidbody)
{
    return rigidbody != nullptr && (rigidbody->GetBody() == nullptr || rigidbody->GetBody()->IsAwake());
}

// The object under an instance ID, taken from what a look-up found before while no object
// has left the registry since: an object found registered then is still alive, and an ID
// that named nothing is looked up again (an object may have been registered under it).
template<typename T>
T* ReceiverObject(int32_t instanceID, T* found, uint32_t removals)
{
    if (found != nullptr && removals == Object::GetRegistryRemovalCount())
        return found;
    return LiveObject<T>(instanceID);
}

// The argument may be null, for instance when the other collider was destroyed by an earlier
// handler. The message is still sent then; only a missing receiver or GameObject stops it.
void SendTo(Nuvro::Component* component, const EngineMessage& message, const void* argument)
{
    if (component != nullptr)
        if (GameObject* gameObject = component->GetGameObject())
            gameObject->SendMessageToComponents(message, argument);
}
} // namespace

// A fixed pool of record slots with a free list threaded through nextFree. Records keep their
// address for as long as they live, which the pointers in m_Records and in the contact marks
// depend on; a growing array of records would break both.
struct PhysicsContacts2D::RecordBlock
{
    // Raw bytes, so no record is constructed until AllocateRecord places one here. Deleting a
    // block therefore runs no record destructors, and the records must be freed first.
    alignas(ContactPairRecord2D) unsigned char storage[kRecordsPerBlock][sizeof(ContactPairRecord2D)];
    int32_t nextFree[kRecordsPerBlock];
    int32_t firstFree = 0;
    int32_t used = 0;

    RecordBlock()
    {
        // Chains the slots in order: 0 leads to 1, 1 to 2, and slot 254 holds -1, which marks the
        // end of the list and, in firstFree, a full block.
        for (int i = 0; i < kRecordsPerBlock; ++i)
            nextFree[i] = i + 1 < kRecordsPerBlock ? i + 1 : -1;
    }
    ContactPairRecord2D* At(int32_t index) { return reinterpret_cast<ContactPairRecord2D*>(storage[index]); }
    bool Holds(const ContactPairRecord2D* record) const
    {
        // Compared as addresses: the record may belong to another block entirely.
        const uintptr_t address = reinterpret_cast<uintptr_t>(record);
        const uintptr_t first = reinterpret_cast<uintptr_t>(&storage);
        return address >= first && address < first + sizeof(storage);
    }
};

// Both halves are hashed separately, and the multiplication weights the upper one, so that
// exchanging the two IDs does not simply give the same hash.
uint32_t PhysicsContacts2D::PairHash::operator()(uint64_t key) const
{
    const core::IntHash hash;
    return hash(uint32_t(key >> 32)) * 31u ^ hash(uint32_t(key));
}

PhysicsContacts2D::PhysicsContacts2D(PhysicsScene2DData& scene)
    : m_Scene(scene), m_RecordIndices(kMemPhysics2D), m_Records(kMemPhysics2D), m_ContactMarks(kMemPhysics2D), m_Blocks(kMemPhysics2D)
{
}

// The records live inside the blocks, so they are destroyed through Clear before the memory under
// them is deleted.
PhysicsContacts2D::~PhysicsContacts2D()
{
    Clear();
    for (RecordBlock* block : m_Blocks)
        delete block;
}

// Taking records from the back means that no other record has to be moved into a hole. The marks
// are cleared afterwards because some may have no record, such as one that holds only a persistent
// disable. The blocks stay allocated for reuse.
void PhysicsContacts2D::Clear()
{
    while (!m_Records.empty())
        RemoveRecord(*m_Records.back());
    m_ContactMarks.clear();
}

// Tries the block used last, then any block with a free slot, and allocates a new block only when
// all are full. The record returned is freshly constructed but not yet in m_Records or the key
// map; BeginContact enters it in both.
ContactPairRecord2D* PhysicsContacts2D::AllocateRecord()
{
    RecordBlock* block = m_CurrentBlock != nullptr && m_CurrentBlock->firstFree >= 0 ? m_CurrentBlock : nullptr;
    for (size_t i = 0; block == nullptr && i < m_Blocks.size(); ++i)
        if (m_Blocks[i]->firstFree >= 0)
            block = m_Blocks[i];
    if (block == nullptr)
    {
        block = new RecordBlock();
        m_Blocks.push_back(block);
    }
    m_CurrentBlock = block;
    // Pops the head of the free list. In a new block this takes slot 0 and leaves firstFree at 1;
    // taking the last slot leaves -1.
    const int32_t slot = block->firstFree;
    block->firstFree = block->nextFree[slot];
    ++block->used;
    return new (block->At(slot)) ContactPairRecord2D();
}

// Finds the owning block by address and puts the slot at the head of its free list, so it is the
// next one handed out from that block. The record must come from AllocateRecord, and its memory
// must not be read after this call.
void PhysicsContacts2D::FreeRecord(ContactPairRecord2D* record)
{
    RecordBlock* block = m_CurrentBlock != nullptr && m_CurrentBlock->Holds(record) ? m_CurrentBlock : nullptr;
    for (size_t i = 0; block == nullptr && i < m_Blocks.size(); ++i)
        if (m_Blocks[i]->Holds(record))
            block = m_Blocks[i];
    assert(block != nullptr);
    // The distance from the start of the storage divided by the record size gives the slot: an
    // address two record sizes in is slot 2.
    const int32_t slot = int32_t((reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(&block->storage)) / sizeof(ContactPairRecord2D));
    record->~ContactPairRecord2D();
    block->nextFree[slot] = block->firstFree;
    block->firstFree = slot;
    --block->used;
}

// Takes a record out of every structure that names it and frees it. The last record moves into the
// hole, so removal is cheap but changes the order of m_Records, and loops over that array have to
// allow for it.
void PhysicsContacts2D::RemoveRecord(ContactPairRecord2D& record)
{
    assert(record.index >= 0 && size_t(record.index) < m_Records.size() && m_Records[record.index] == &record);
    // Contacts that still name the record forget it: a later end finds nothing to change.
    for (int32_t i = 0; i < record.shapeContactCount; ++i)
        if (b2Contact* contact = record.shapeContacts[i].contact)
            if (auto it = m_ContactMarks.find(contact); it != m_ContactMarks.end())
                it->second.record = nullptr, it->second.shapeIndex = -1;
    // Trigger contacts and untracked contacts have no entry in shapeContacts, so the loop above
    // cannot reach their marks. The full scan finds them, and is skipped when the counts say that
    // no contact is left.
    if (record.touchingCount > 0 || record.untrackedCount > 0)
        for (auto& entry : m_ContactMarks)
            if (entry.second.record == &record)
                entry.second.record = nullptr, entry.second.shapeIndex = -1;
    m_RecordIndices.erase(record.key);
    const int32_t index = record.index;
    ContactPairRecord2D* last = m_Records.back();
    m_Records[index] = last;
    last->index = index;
    m_Records.pop_back();
    // When the removed record is itself the last one, its key was erased just above, and writing
    // the index here would bring back an entry for a record that is gone.
    if (last != &record)
        m_RecordIndices[last->key] = index;
    // Freeing comes last because the key and index are read from the record until here.
    FreeRecord(&record);
}

// The arguments may come in either order, since the IDs are sorted as they are in BeginContact.
// The result is null for a pair without a record. The pointer holds until that record is removed,
// even if its index changes in between.
const ContactPairRecord2D* PhysicsContacts2D::FindRecord(const Collider2D& a, const Collider2D& b) const
{
    const int32_t idA = a.GetInstanceID(), idB = b.GetInstanceID();
    auto it = m_RecordIndices.find(idA < idB ? OrderedPairKey(idA, idB) : OrderedPairKey(idB, idA));
    return it != m_RecordIndices.end() ? m_Records[it->second] : nullptr;
}

// The library enables a contact again each time it updates it, so a plain SetEnabled(false) lasts
// for one step. The mark kept here lets PreSolve repeat the disabling. Passing false only drops
// the mark and leaves the contact's present flag alone.
void PhysicsContacts2D::SetPersistentDisable(b2Contact& contact, bool disabled)
{
    // Only touching contacts carry marks: the library ends every touching contact before
    // it destroys it, which is where the marks go. A contact disabled as it begins (by an
    // effector, before its own begin is recorded) gets its mark here.
    if (disabled && contact.IsTouching())
    {
        m_ContactMarks[&contact].persistentDisable = true;
        contact.SetEnabled(false);
        return;
    }
    auto it = m_ContactMarks.find(&contact);
    if (it != m_ContactMarks.end())
        it->second.persistentDisable = disabled;
    if (disabled)
        contact.SetEnabled(false);
}

bool PhysicsContacts2D::HasPersistentDisable(b2Contact& contact) const
{
    auto it = m_ContactMarks.find(&contact);
    return it != m_ContactMarks.end() && it->second.persistentDisable;
}

// Decides whether the library may create a contact for two fixtures. The tests run in this order:
// both colliders present and enabled, body types, effector or layer matrix, and last the ignored
// pairs. The first refusal ends the check.
bool PhysicsContacts2D::ShouldCollide(b2Fixture& fixtureA, b2Fixture& fixtureB) const
{
    Collider2D* colliderA = ColliderOfFixture(fixtureA);
    Collider2D* colliderB = ColliderOfFixture(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr || !colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    b2Body* bodyA = fixtureA.GetBody();
    b2Body* bodyB = fixtureB.GetBody();
    // Without a dynamic body the pair is accepted only if a kinematic body asks for full contacts
    // or one of the fixtures is a sensor. A plain kinematic body against a static one is refused,
    // while the same pair with a sensor goes on to the later tests.
    if (bodyA->GetType() != b2_dynamicBody && bodyB->GetType() != b2_dynamicBody)
    {
        auto fullKinematic = [](const b2Body& body) {
            const Rigidbody2D* rigidbody = body.GetType() == b2_kinematicBody ? RigidbodyOfContactBody(body) : nullptr;
            return rigidbody != nullptr && rigidbody->m_UseFullKinematicContacts;
        };
        if (!fullKinematic(*bodyA) && !fullKinematic(*bodyB) && !fixtureA.IsSensor() && !fixtureB.IsSensor())
            return false;
    }
    // Colliders used by an effector with its collider mask on are decided by the effector,
    // the others by the layer matrix.
    if (Effector2D::DecidesContactsOf(*colliderA) || Effector2D::DecidesContactsOf(*colliderB))
    {
        if (!Effector2D::AcceptsContact(*colliderA, *colliderB))
            return false;
    }
    else if (const Physics2DSettings* settings = GetPhysics2DSettings())
    {
        const int layerA = int(colliderA->GetGameObject()->GetLayer());
        const int layerB = int(colliderB->GetGameObject()->GetLayer());
        if (settings->GetIgnoreLayerCollision(layerA, layerB))
            return false;
    }
    const int32_t idA = colliderA->GetInstanceID(), idB = colliderB->GetInstanceID();
    // The set is searched with the smaller instance ID first, so an entry stored in the other
    // order would not be found.
    return m_Scene.ignoredColliderPairs.count(idA < idB ? std::make_pair(idA, idB) : std::make_pair(idB, idA)) == 0;
}

// The caller has to make sure that a slot is free. The slot number is written to the contact's
// mark, which is how PreSolve, PostSolve and EndContact find their way back to this shape.
void PhysicsContacts2D::AppendShapeContact(ContactPairRecord2D& record, b2Contact& contact, ContactMarks& marks)
{
    assert(record.shapeContactCount < kMaxShapeContactsPerPair2D);
    ShapeContactRecord2D& shape = record.shapeContacts[record.shapeContactCount];
    // Slots are reused within a record, so points, impulses and the step stamp of an earlier
    // contact are wiped first.
    shape = ShapeContactRecord2D();
    shape.enabled = true;
    shape.contact = &contact;
    // The record keeps the collider with the smaller ID first, whatever order the library chose.
    // When that collider is on fixture B, fixtures and child indices are exchanged together so
    // that each index stays with its own shape.
    const bool swapped = record.swapped;
    shape.fixture = swapped ? contact.GetFixtureB() : contact.GetFixtureA();
    shape.otherFixture = swapped ? contact.GetFixtureA() : contact.GetFixtureB();
    shape.childIndex = swapped ? contact.GetChildIndexB() : contact.GetChildIndexA();
    shape.otherChildIndex = swapped ? contact.GetChildIndexA() : contact.GetChildIndexB();
    marks.shapeIndex = record.shapeContactCount++;
}

// Adds a touching contact to the record of its collider pair, or creates the record for the first
// contact. Colliders made of several shapes give several contacts for one pair, and touchingCount
// keeps the pair alive until the last of them ends.
void PhysicsContacts2D::BeginContact(b2Contact& contact)
{
    Effector2D::NotifyContactBegin(contact);
    // The effector is told first because it may disable the contact, which already creates the
    // mark. This line then finds that mark instead of making a new one, and the disabling takes
    // effect below.
    ContactMarks& marks = m_ContactMarks[&contact];
    if (marks.persistentDisable)
        contact.SetEnabled(false);
    Collider2D* colliderA = ColliderOfFixture(*contact.GetFixtureA());
    Collider2D* colliderB = ColliderOfFixture(*contact.GetFixtureB());
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    const int32_t idA = colliderA->GetInstanceID(), idB = colliderB->GetInstanceID();
    // With collider A at ID 20 and collider B at ID 10, swapped is true, the key is built from 10
    // and 20, and B becomes the first collider of the record.
    const bool swapped = idB < idA;
    const bool trigger = contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor();
    const uint64_t key = swapped ? OrderedPairKey(idB, idA) : OrderedPairKey(idA, idB);

    auto found = m_RecordIndices.find(key);
    if (found != m_RecordIndices.end())
    {
        ContactPairRecord2D& record = *m_Records[found->second];
        if (trigger)
        {
            record.trigger = true;
            ++record.touchingCount;
        }
        else if (record.shapeContactCount == kMaxShapeContactsPerPair2D)
        {
            // Shape pairs past the tracked ones change nothing, but are counted, and the
            // pair is logged once so that the loss is never silent.
            marks.untracked = true;
            marks.record = &record;
            if (record.untrackedCount++ == 0)
                WarningString(FormatString("2D physics: the collider pair %d and %d touches with more than %d shape pairs; the others are not reported.",
                                           record.firstColliderID, record.secondColliderID, kMaxShapeContactsPerPair2D)
                                  .c_str());
            return;
        }
        else
        {
            record.trigger = false;
            ++record.touchingCount;
            AppendShapeContact(record, contact, marks);
        }
        marks.record = &record;
        // The pair is waiting for the update after MarkColliderRecords, so its state is left as
        // staying. A pair that was disabled passes this on to the new contact, which would
        // otherwise start out enabled.
        if (record.reevaluationPending)
        {
            if (!record.enabled)
            {
                marks.persistentDisable = true;
                contact.SetEnabled(false);
            }
        }
        else
        {
            record.enabled = contact.IsEnabled();
            // The pair parted and met again before an update reported it. Exited goes back to
            // staying, so neither an exit nor an enter is sent, and entered-and-exited goes back
            // to entered, so only the enter remains.
            if (record.state == kContactPairExited)
                record.state = kContactPairStaying;
            else if (record.state == kContactPairEnteredAndExited)
                record.state = kContactPairEntered;
        }
        return;
    }

    ContactPairRecord2D& record = *AllocateRecord();
    record.trigger = trigger;
    record.enabled = contact.IsEnabled();
    record.swapped = swapped;
    record.firstCollider = swapped ? colliderB : colliderA;
    record.secondCollider = swapped ? colliderA : colliderB;
    record.firstColliderID = record.firstCollider->GetInstanceID();
    record.secondColliderID = record.secondCollider->GetInstanceID();
    const b2Body* firstBody = (swapped ? contact.GetFixtureB() : contact.GetFixtureA())->GetBody();
    const b2Body* secondBody = (swapped ? contact.GetFixtureA() : contact.GetFixtureB())->GetBody();
    const Rigidbody2D* firstRigidbody = RigidbodyOfContactBody(*firstBody);
    const Rigidbody2D* secondRigidbody = RigidbodyOfContactBody(*secondBody);
    record.firstRigidbodyID = firstRigidbody != nullptr ? firstRigidbody->GetInstanceID() : 0;
    record.secondRigidbodyID = secondRigidbody != nullptr ? secondRigidbody->GetInstanceID() : 0;
    record.key = key;
    record.state = kContactPairEntered;
    record.touchingCount = 1;
    // The index is the position that push_back is about to fill, and the key map stores the same
    // number. RemoveRecord relies on the two agreeing.
    record.index = int32_t(m_Records.size());
    m_Records.push_back(&record);
    m_RecordIndices.insert(key, record.index);
    if (!trigger)
        AppendShapeContact(record, contact, marks);
    marks.record = &record;
}

// Undoes one BeginContact: the mark goes, the count drops, and the pair changes state when its
// last tracked contact ends. The record itself stays until the next update, which still has to
// send the exit.
void PhysicsContacts2D::EndContact(b2Contact& contact)
{
    Effector2D::NotifyContactEnd(contact);
    auto it = m_ContactMarks.find(&contact);
    contact.SetEnabled(true);
    if (it == m_ContactMarks.end())
        return;
    // Copied, since erasing the map entry destroys the original.
    const ContactMarks marks = it->second;
    m_ContactMarks.erase(it);
    ContactPairRecord2D* record = marks.record;
    if (marks.untracked)
    {
        // Untracked contacts were never added to touchingCount, so only their own count drops. The
        // record is null if it was removed while the contact was still touching.
        if (record != nullptr)
            --record->untrackedCount;
        return;
    }
    if (record == nullptr)
        return;
    --record->touchingCount;
    // A pair whose enter is not yet reported keeps the slot, with its points, so that the enter
    // message can still show them. Only the contact pointer is cleared, because the library may
    // destroy the contact, and the update compacts such slots later. In the other states the slot
    // goes at once.
    if (!record->trigger && marks.shapeIndex >= 0)
    {
        if (record->state == kContactPairEntered || record->state == kContactPairEnteredAndExited)
            record->shapeContacts[marks.shapeIndex].contact = nullptr;
        else
            RemoveShapeContact(*record, marks.shapeIndex);
    }
    // While a re-evaluation is pending, a count of zero may be temporary, because the collider's
    // shapes can be created again before the update. The state is then left for
    // QueueRecordMessages to settle.
    if (record->touchingCount <= 0 && !record->reevaluationPending)
    {
        record->touchingCount = 0;
        if (record->state == kContactPairStaying)
            record->state = kContactPairExited;
        else if (record->state == kContactPairEntered)
            record->state = kContactPairEnteredAndExited;
    }
}

// Fills the hole with the last shape contact and corrects that contact's mark. Removing index 1 of
// 4 copies entry 3 into place 1 and leaves a count of 3. Without the correction, later solver data
// for the moved contact would go to the wrong slot.
void PhysicsContacts2D::RemoveShapeContact(ContactPairRecord2D& record, int32_t index)
{
    assert(index >= 0 && index < record.shapeContactCount);
    const int32_t last = record.shapeContactCount - 1;
    if (index != last)
    {
        record.shapeContacts[index] = record.shapeContacts[last];
        if (b2Contact* moved = record.shapeContacts[index].contact)
            if (auto it = m_ContactMarks.find(moved); it != m_ContactMarks.end())
                it->second.shapeIndex = index;
    }
    record.shapeContactCount = last;
}

// Runs from the end so that the entry moved into a hole has already been checked. With contacts x,
// null, y, null, entry 3 is dropped, y is kept, then y moves into place 1 and two entries remain.
void PhysicsContacts2D::CompactShapeContacts(ContactPairRecord2D& record)
{
    for (int32_t i = record.shapeContactCount; i-- > 0;)
        if (record.shapeContacts[i].contact == nullptr)
            RemoveShapeContact(record, i);
}

void PhysicsContacts2D::StoreManifold(ContactPairRecord2D& record, ShapeContactRecord2D& shape, b2Contact& contact, bool stampVelocities)
{
    // The solver calls come only for touching contacts, which have points; a manifold
    // without them would leave the normal unset.
    b2WorldManifold manifold;
    manifold.normal.SetZero();
    contact.GetWorldManifold(&manifold);
    // The library's normal points from fixture A to fixture B. With this sign the stored normal
    // points from the second collider towards the first, whichever way the fixtures were given.
    const float sign = record.swapped ? 1.0f : -1.0f;
    shape.normal = Vector2f(manifold.normal.x * sign, manifold.normal.y * sign);
    const int32_t pointCount = contact.GetManifold()->pointCount;
    assert(pointCount >= 0 && pointCount <= b2_maxManifoldPoints);
    shape.pointCount = pointCount;
    // The loops run over the two possible points and skip the absent ones, so that a copy
    // of one or two values stays a pair of moves instead of becoming a library copy call.
    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
        if (i < pointCount)
        {
            shape.points[i] = Vector2f(manifold.points[i].x, manifold.points[i].y);
            shape.separations[i] = manifold.separations[i];
        }
    // Only the first call of a step records velocities and clears impulses. A further pre-solve in
    // the same step refreshes the points but keeps the velocities from before the first solve and
    // the impulses gathered so far.
    if (stampVelocities && shape.stepStamp != m_StepCount)
        StartShapeStep(shape, &manifold);
}

// Needs pointCount to be set already, since only the present points are initialised. The relative
// velocity is that of the second collider's body minus that of the first at the contact point.
// Without a manifold it is zero.
void PhysicsContacts2D::StartShapeStep(ShapeContactRecord2D& shape, const b2WorldManifold* manifold)
{
    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
        if (i < shape.pointCount)
        {
            Vector2f relative(0, 0);
            if (manifold != nullptr)
            {
                const b2Vec2 point = manifold->points[i];
                const b2Vec2 velocity = shape.otherFixture->GetBody()->GetLinearVelocityFromWorldPoint(point) -
                                        shape.fixture->GetBody()->GetLinearVelocityFromWorldPoint(point);
                relative = Vector2f(velocity.x, velocity.y);
            }
            shape.relativeVelocities[i] = relative;
            shape.normalImpulses[i] = 0;
            shape.tangentImpulses[i] = 0;
        }
    shape.stepStamp = m_StepCount;
}

// Called by the library before it solves a touching, non-sensor contact. The persistent disable is
// applied before the flag is copied to the record, so the messages report the pair as disabled
// too.
void PhysicsContacts2D::PreSolve(b2Contact& contact)
{
    auto it = m_ContactMarks.find(&contact);
    if (it == m_ContactMarks.end() || it->second.untracked || it->second.record == nullptr)
        return;
    if (it->second.persistentDisable)
        contact.SetEnabled(false);
    ContactPairRecord2D& record = *it->second.record;
    record.enabled = contact.IsEnabled();
    if (m_StoreContactPoints && it->second.shapeIndex >= 0)
        StoreManifold(record, record.shapeContacts[it->second.shapeIndex], contact, true);
}

// Takes the impulses the solver applied. It does nothing when no class handles collision messages,
// because the stored points would have no reader among them.
void PhysicsContacts2D::PostSolve(b2Contact& contact, const b2ContactImpulse& impulses)
{
    if (!m_StoreContactPoints)
        return;
    auto it = m_ContactMarks.find(&contact);
    if (it == m_ContactMarks.end() || it->second.untracked || it->second.record == nullptr || it->second.shapeIndex < 0)
        return;
    ContactPairRecord2D& record = *it->second.record;
    ShapeContactRecord2D& shape = record.shapeContacts[it->second.shapeIndex];
    StoreManifold(record, shape, contact, false);
    // No pre-solve came this step when the stamp is an older step's: both bodies slept when
    // the step brought its contacts up to date, and the solve reached them through an awake
    // body's island. The step's impulses start from nothing, and the velocity the bodies had
    // as it began is none, since the library zeroes a body's velocities when it puts it to
    // sleep.
    if (shape.stepStamp != m_StepCount)
        StartShapeStep(shape, nullptr);
    for (int32_t i = 0; i < shape.pointCount && i < impulses.count; ++i)
    {
        // Added rather than assigned, because one step can solve a contact more than once.
        // Impulses of 2 and then 0.5 are reported as 2.5.
        shape.normalImpulses[i] += impulses.normalImpulses[i];
        shape.tangentImpulses[i] += impulses.tangentImpulses[i];
    }
}

// Prepares the records of a collider whose library contacts may be ended and begun again. Holding
// them at staying keeps that from showing as an exit and an enter; the next update turns the pair
// into an exit only if nothing touches by then.
void PhysicsContacts2D::MarkColliderRecords(const Collider2D& collider)
{
    for (ContactPairRecord2D* record : m_Records)
        if (record->firstCollider == &collider || record->secondCollider == &collider)
        {
            record->reevaluationPending = true;
            record->state = kContactPairStaying;
        }
}

// Walks from the last record down. The record that a removal moves into the hole comes from a
// higher index, so it has already been compared with the collider. No exit message is queued for
// the records removed here.
void PhysicsContacts2D::ForgetColliderRecords(const Collider2D& collider)
{
    for (size_t i = m_Records.size(); i-- > 0;)
    {
        // A removal moves the last record into the hole: index i is visited anew.
        if (i >= m_Records.size())
            continue;
        ContactPairRecord2D& record = *m_Records[i];
        if (record.firstCollider == &collider || record.secondCollider == &collider)
            RemoveRecord(record);
    }
}

// Looks up the objects around a record and caches them in it. The cache holds while the registry's
// removal count is unchanged, since a found object cannot have been destroyed until then. The
// update calls this on the main thread, before any job runs.
PhysicsContacts2D::RecordUpdateInfo PhysicsContacts2D::GatherUpdateInfo(ContactPairRecord2D& record, uint32_t removals)
{
    // An ID that named nothing is looked up again: an object may have been registered
    // under it since.
    const bool foundAll = (record.foundFirstCollider != nullptr || record.firstColliderID == 0) &&
                          (record.foundSecondCollider != nullptr || record.secondColliderID == 0) &&
                          (record.foundFirstRigidbody != nullptr || record.firstRigidbodyID == 0) &&
                          (record.foundSecondRigidbody != nullptr || record.secondRigidbodyID == 0);
    if (!record.found || record.foundAtRemovals != removals || !foundAll)
    {
        record.foundFirstCollider = LiveObject<Collider2D>(record.firstColliderID);
        record.foundSecondCollider = LiveObject<Collider2D>(record.secondColliderID);
        record.foundFirstRigidbody = LiveObject<Rigidbody2D>(record.firstRigidbodyID);
        record.foundSecondRigidbody = LiveObject<Rigidbody2D>(record.secondRigidbodyID);
        record.foundAtRemovals = removals;
        record.found = true;
    }
    RecordUpdateInfo info;
    Collider2D* firstCollider = record.foundFirstCollider;
    Collider2D* secondCollider = record.foundSecondCollider;
    Rigidbody2D* firstRigidbody = record.foundFirstRigidbody;
    Rigidbody2D* secondRigidbody = record.foundSecondRigidbody;
    info.awake = BodyIsAwakeOrMissing(firstRigidbody) || BodyIsAwakeOrMissing(secondRigidbody);
    info.objects.firstCollider = firstCollider;
    info.objects.secondCollider = secondCollider;
    info.objects.firstTargetRigidbody = MessageRigidbody(firstRigidbody, firstCollider);
    info.objects.secondTargetRigidbody = MessageRigidbody(secondRigidbody, secondCollider);
    // The ID follows the target and not the record: a rigid body that shares its collider's
    // GameObject gets ID 0 here. Otherwise Deliver would find it by ID and send the message to
    // that GameObject twice.
    info.firstTargetRigidbodyID = info.objects.firstTargetRigidbody != nullptr ? record.firstRigidbodyID : 0;
    info.secondTargetRigidbodyID = info.objects.secondTargetRigidbody != nullptr ? record.secondRigidbodyID : 0;
    return info;
}

// Per class, by run-time type index, whether it handles a trigger message or a collision
// message; a class's answer is looked up the first time one of its components is met.
struct PhysicsContacts2D::ReceiverClasses
{
    static constexpr uint8_t kTriggerMessages = 1;
    static constexpr uint8_t kCollisionMessages = 2;
    // Real answers use only the two low bits, from 0 to 3, so 0xFF cannot be mistaken for one. A
    // class that handles neither kind is stored as 0 and is not looked up again.
    static constexpr uint8_t kUnknown = 0xFF;
    ReceiverClasses();
    bool Handles(const Nuvro::Component* component, uint8_t kind);
    // Whether any class at all handles one of the messages of the kinds: read from the
    // messages' rows of the table, without the per-class look-ups.
    static bool AnyClassHandles(uint8_t kind = kTriggerMessages | kCollisionMessages);
    uint8_t FindKinds(uint32_t typeIndex);
    const MessageDispatchTable& table;
    dynamic_array<uint8_t> kinds{kMemTempAlloc};

    struct KindMessage
    {
        uint8_t kind;
        const EngineMessage& (*get)();
    };
    // The three trigger messages and the three collision messages, each with its kind.
    static const KindMessage kKindMessages[6];
};

const PhysicsContacts2D::ReceiverClasses::KindMessage PhysicsContacts2D::ReceiverClasses::kKindMessages[6] = {
    {kTriggerMessages, &GetTriggerEnter2DMessage},
    {kTriggerMessages, &GetTriggerStay2DMessage},
    {kTriggerMessages, &GetTriggerExit2DMessage},
    {kCollisionMessages, &GetCollisionEnter2DMessage},
    {kCollisionMessages, &GetCollisionStay2DMessage},
    {kCollisionMessages, &GetCollisionExit2DMessage},
};

PhysicsContacts2D::ReceiverClasses::ReceiverClasses() : table(GetMessageDispatchTable())
{
    kinds.resize_initialized(table.GetClassCount(), kUnknown);
}

// Combines all the message kinds of the class in one pass and stores them. A class that handles
// only the trigger exit gets 1, so a later question about collisions is answered by 1 & 2, which
// is 0.
uint8_t PhysicsContacts2D::ReceiverClasses::FindKinds(uint32_t typeIndex)
{
    uint8_t found = 0;
    for (const KindMessage& entry : kKindMessages)
        if (table.ClassHandlesMessage(typeIndex, entry.get().messageIndex))
            found |= entry.kind;
    kinds[typeIndex] = found;
    return found;
}

bool PhysicsContacts2D::ReceiverClasses::AnyClassHandles(uint8_t kind)
{
    const MessageDispatchTable& table = GetMessageDispatchTable();
    for (const KindMessage& entry : kKindMessages)
        if ((kind & entry.kind) != 0 && table.AnyClassHandlesMessage(entry.get().messageIndex))
            return true;
    return false;
}

// Sets whether the solver callbacks store contact points at all. Trigger messages carry only a
// collider, so their handlers do not count here.
void PhysicsContacts2D::CheckCollisionHandlers()
{
    m_StoreContactPoints = ReceiverClasses::AnyClassHandles(ReceiverClasses::kCollisionMessages);
}

// Asks about the whole GameObject and not just the given component, because SendTo sends the
// message to all components of that object. A null component or one without a GameObject has no
// receiver.
bool PhysicsContacts2D::ReceiverClasses::Handles(const Nuvro::Component* component, uint8_t kind)
{
    const GameObject* gameObject = component != nullptr ? component->GetGameObject() : nullptr;
    if (gameObject == nullptr)
        return false;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // A type index out of the table's range (none for an empty slot) handles nothing.
        const uint32_t typeIndex = uint32_t(gameObject->GetComponentTypeIndexAt(i));
        if (typeIndex >= kinds.size() || gameObject->GetComponentAt(i) == nullptr)
            continue;
        const uint8_t known = kinds[typeIndex];
        if (((known != kUnknown ? known : FindKinds(typeIndex)) & kind) != 0)
            return true;
    }
    return false;
}

// Checks the same four receivers that Deliver sends to. A receiver added there must be added here
// as well, or its messages could be dropped before they are queued.
bool PhysicsContacts2D::RecordHasReceiver(const ContactPairRecord2D& record, const RecordUpdateInfo& info, ReceiverClasses& classes)
{
    const uint8_t kind = record.trigger ? ReceiverClasses::kTriggerMessages : ReceiverClasses::kCollisionMessages;
    const MessageObjects& objects = info.objects;
    return classes.Handles(objects.firstCollider, kind) || classes.Handles(objects.secondCollider, kind) ||
           classes.Handles(objects.firstTargetRigidbody, kind) || classes.Handles(objects.secondTargetRigidbody, kind);
}

bool PhysicsContacts2D::AnyRecordHasReceiver(const Collider2D* collider, uint32_t removals)
{
    // Sending is refused with a warning per message here: the messages are queued so that
    // each warning still comes.
    if (GetExecutionRestrictions() & kDisableSendMessage)
        return true;
    // A cheap first test over the classes, which saves looking up the objects of every record when
    // no script or component class listens.
    if (!ReceiverClasses::AnyClassHandles())
        return false;
    ReceiverClasses classes;
    for (ContactPairRecord2D* record : m_Records)
        if ((collider == nullptr || record->firstCollider == collider || record->secondCollider == collider) &&
            RecordHasReceiver(*record, GatherUpdateInfo(*record, removals), classes))
            return true;
    return false;
}

// Queues the messages of one record, moves its state on and returns what the caller still has to
// do. Jobs run it in parallel, so it may touch only the record and the lists passed in; compacting
// and removal change shared maps and are left to the caller through the returned flags.
uint32_t PhysicsContacts2D::QueueRecordMessages(ContactPairRecord2D& record, const RecordUpdateInfo& info, bool deliver, MessageLists& lists)
{
    // Settles a record held back by MarkColliderRecords. If contacts came back it goes on as
    // staying; with none left it becomes an exit.
    if (record.reevaluationPending)
    {
        record.reevaluationPending = false;
        if (record.touchingCount == 0)
            record.state = kContactPairExited;
    }
    const EngineMessage* message = nullptr;
    const bool entering = record.state == kContactPairEntered || record.state == kContactPairEnteredAndExited;
    // Staying pairs whose rigid bodies all sleep are silent.
    if (deliver && (record.state != kContactPairStaying || info.awake))
    {
        if (record.trigger)
            message = entering ? &GetTriggerEnter2DMessage() : record.state == kContactPairExited ? &GetTriggerExit2DMessage() : &GetTriggerStay2DMessage();
        else
            message = entering ? &GetCollisionEnter2DMessage()
                               : record.state == kContactPairExited ? &GetCollisionExit2DMessage() : &GetCollisionStay2DMessage();
    }
    // The snapshot copies the record's data, because the record may be removed or reused before
    // the handlers run. An exit queued without shapes also gets the exited state and a touching
    // count of 0.
    auto queueCollision = [&](const EngineMessage& queuedMessage, bool withShapes) {
        CollisionMessage& queued = lists.collisions.emplace_back();
        queued.message = &queuedMessage;
        queued.firstTargetRigidbodyID = info.firstTargetRigidbodyID;
        queued.secondTargetRigidbodyID = info.secondTargetRigidbodyID;
        queued.objects = info.objects;
        ContactPairSnapshot2D& snapshot = queued.snapshot;
        snapshot.firstColliderID = record.firstColliderID;
        snapshot.secondColliderID = record.secondColliderID;
        snapshot.firstRigidbodyID = record.firstRigidbodyID;
        snapshot.secondRigidbodyID = record.secondRigidbodyID;
        snapshot.state = withShapes ? record.state : int32_t(kContactPairExited);
        snapshot.touchingCount = withShapes ? record.touchingCount : 0;
        snapshot.enabled = record.enabled;
        if (withShapes)
            snapshot.shapeContacts.assign(record.shapeContacts, record.shapeContacts + record.shapeContactCount);
    };
    auto queueTrigger = [&](const EngineMessage& queuedMessage) {
        lists.triggers.push_back(
            {&queuedMessage, record.firstColliderID, record.secondColliderID, info.firstTargetRigidbodyID, info.secondTargetRigidbodyID, info.objects});
    };
    if (message != nullptr)
    {
        if (record.trigger)
            queueTrigger(*message);
        else
            queueCollision(*message, true);
    }
    // The counts differ when an ended contact left an empty slot behind, for example 1 touching
    // and 2 slots. They also differ for trigger pairs, which have no slots, and compacting then
    // finds nothing to do.
    uint32_t remaining = record.touchingCount != record.shapeContactCount ? kRecordNeedsCompacting : 0u;
    // The state advances even when nothing is delivered. An enter passed over by such an update is
    // therefore not sent later, and the pair goes on as staying.
    switch (record.state)
    {
        case kContactPairEntered:
            record.state = kContactPairStaying;
            break;
        case kContactPairExited:
            remaining |= kRecordEnded;
            break;
        case kContactPairEnteredAndExited:
            // The queued message is the enter; the exit follows it, without shape contacts.
            if (message != nullptr)
            {
                if (record.trigger)
                    queueTrigger(GetTriggerExit2DMessage());
                else
                    queueCollision(GetCollisionExit2DMessage(), false);
            }
            remaining |= kRecordEnded;
            break;
        default:
            break;
    }
    return remaining;
}

// Brings the records up to date, either all of them or only those of one collider. The jobs are
// used just for the full update; the update of a single collider always takes the serial path
// below.
void PhysicsContacts2D::UpdateRecords(const Collider2D* collider, bool deliver)
{
    // A handler that starts another update changes the records but delivers nothing: the
    // messages it would queue are not kept.
    const bool delivering = deliver && !m_Delivering;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (collider == nullptr && settings != nullptr && settings->m_JobOptions.useMultithreading)
    {
        UpdateRecordsInRanges(delivering);
        return;
    }
    const uint32_t removals = Object::GetRegistryRemovalCount();
    // When no record's message would reach a component, none is queued: no handler runs in
    // this update, so none can add a receiver before a later message of it.
    const bool queueing = delivering && AnyRecordHasReceiver(collider, removals);
    MessageLists lists;
    // The index moves on only when the record stays. If the first of records a, b, c ends, c takes
    // place 0 and is handled next, and the loop finishes after b.
    for (size_t i = 0; i < m_Records.size();)
    {
        ContactPairRecord2D& record = *m_Records[i];
        if (collider != nullptr && record.firstCollider != collider && record.secondCollider != collider)
        {
            ++i;
            continue;
        }
        // Without queueing the update reads nothing of the objects around the record, so
        // they are not looked up.
        const uint32_t remaining = QueueRecordMessages(record, queueing ? GatherUpdateInfo(record, removals) : RecordUpdateInfo(), queueing, lists);
        if (remaining & kRecordNeedsCompacting)
            CompactShapeContacts(record);
        // A removed record's place is taken by the last one, which is visited next.
        if (remaining & kRecordEnded)
            RemoveRecord(record);
        else
            ++i;
    }
    // Delivery waits until the loop is done, because handlers may add or remove records and that
    // would upset the iteration.
    if (queueing)
        Deliver(lists, removals);
}

void PhysicsContacts2D::UpdateRecordsInRanges(bool deliver)
{
    const int count = int(m_Records.size());
    if (count == 0)
        return;
    RangePass pass;
    pass.rangeCount = ConfigureBlockRangesWithMinIndicesPerJob(pass.ranges, count, kMinRecordsPerRange);
    assert(pass.rangeCount >= 1 && pass.rangeCount <= kMaxRecordRanges);
    // What the jobs need of the objects around the records is gathered here, on the main
    // thread: a job reads and writes only the records of its range, this array and its
    // own message lists.
    const uint32_t removals = Object::GetRegistryRemovalCount();
    dynamic_array<RecordUpdateInfo> infos(kMemTempJobAlloc);
    infos.reserve(size_t(count));
    // While sending is forbidden the messages are queued without looking for receivers, so that
    // each refused send can give its warning, as AnyRecordHasReceiver does for the serial update.
    bool queueing = deliver && (GetExecutionRestrictions() & kDisableSendMessage) != 0;
    for (ContactPairRecord2D* record : m_Records)
        infos.push_back(GatherUpdateInfo(*record, removals));
    // As in the serial update: without a receiver for any record nothing is queued.
    if (!queueing && deliver && ReceiverClasses::AnyClassHandles())
    {
        ReceiverClasses classes;
        for (size_t i = 0; i < m_Records.size() && !queueing; ++i)
            queueing = RecordHasReceiver(*m_Records[i], infos[i], classes);
    }
    // One entry for each record, at the record's index when the jobs start. The ranges do not
    // overlap, so the jobs write to separate entries and need no lock.
    dynamic_array<uint32_t> remaining(kMemTempJobAlloc);
    remaining.resize_initialized(size_t(count), 0u);
    pass.store = this;
    pass.infos = infos.data();
    pass.remaining = remaining.data();
    pass.deliver = queueing;
    if (JobSystemExists())
    {
        JobFence fence;
        ScheduleJobForEach(fence, &PhysicsContacts2D::UpdateRecordRange, &pass, uint32_t(pass.rangeCount), nullptr);
        // The jobs point into pass, infos and remaining, which are local to this function, so it
        // must wait for them before going on.
        fence.Sync();
    }
    else
        for (int i = 0; i < pass.rangeCount; ++i)
            UpdateRecordRange(&pass, uint32_t(i));

    // Range by range: shape contacts compacted, then the ended records removed (a removal
    // moves another record, so the range's records are taken before any goes).
    dynamic_array<ContactPairRecord2D*> rangeRecords(kMemTempAlloc);
    for (int r = 0; r < pass.rangeCount; ++r)
    {
        const JobRange& range = pass.ranges[r];
        rangeRecords.assign(m_Records.begin() + range.start, m_Records.begin() + range.start + range.count);
        for (int64_t i = 0; i < range.count; ++i)
            if (remaining[size_t(range.start + i)] & kRecordNeedsCompacting)
                CompactShapeContacts(*rangeRecords[size_t(i)]);
        for (int64_t i = 0; i < range.count; ++i)
            if (remaining[size_t(range.start + i)] & kRecordEnded)
                RemoveRecord(*rangeRecords[size_t(i)]);
    }
    if (!queueing)
        return;
    // Range by range, its trigger messages and then its collision messages.
    for (int r = 0; r < pass.rangeCount; ++r)
        Deliver(pass.lists[r], removals);
}

// Runs on a worker thread or, without a job system, on the caller's. The range index also picks
// the message list, so two ranges never append to the same one.
void PhysicsContacts2D::UpdateRecordRange(void* userData, uint32_t rangeIndex)
{
    RangePass& pass = *static_cast<RangePass*>(userData);
    const JobRange& range = pass.ranges[rangeIndex];
    for (int64_t i = range.start; i < range.start + range.count; ++i)
        pass.remaining[i] = QueueRecordMessages(*pass.store->m_Records[size_t(i)], pass.infos[i], pass.deliver, pass.lists[rangeIndex]);
}

// Sends each message to the first collider, its rigid body, the second collider and its rigid
// body, in that order. While m_Delivering is set, an update started by a handler still advances
// the records but sends nothing, which keeps these lists from being delivered in a nested way.
void PhysicsContacts2D::Deliver(MessageLists& lists, uint32_t removals)
{
    const dynamic_array<TriggerMessage>& triggers = lists.triggers;
    dynamic_array<CollisionMessage>& collisions = lists.collisions;
    if (triggers.empty() && collisions.empty())
        return;
    m_Delivering = true;
    // Handlers may destroy colliders and bodies: every receiver and argument is taken as it
    // is reached, by instance ID once anything has left the registry, and the records they
    // leave behind go at once, since the queued messages hold copies.
    for (const TriggerMessage& trigger : triggers)
    {
        const MessageObjects& objects = trigger.objects;
        // The look-up is repeated for every send and not kept in a variable, because the handler
        // called just before may have destroyed the next receiver or the argument.
        auto collider = [&](int32_t id, Collider2D* found) { return ReceiverObject(id, found, removals); };
        auto rigidbody = [&](int32_t id, Rigidbody2D* found) { return ReceiverObject(id, found, removals); };
        SendTo(collider(trigger.firstColliderID, objects.firstCollider), *trigger.message, collider(trigger.secondColliderID, objects.secondCollider));
        SendTo(rigidbody(trigger.firstRigidbodyID, objects.firstTargetRigidbody), *trigger.message,
               collider(trigger.secondColliderID, objects.secondCollider));
        SendTo(collider(trigger.secondColliderID, objects.secondCollider), *trigger.message, collider(trigger.firstColliderID, objects.firstCollider));
        SendTo(rigidbody(trigger.secondRigidbodyID, objects.secondTargetRigidbody), *trigger.message,
               collider(trigger.firstColliderID, objects.firstCollider));
    }
    for (CollisionMessage& collision : collisions)
    {
        const MessageObjects& objects = collision.objects;
        ContactPairSnapshot2D& snapshot = collision.snapshot;
        // Tells BuildCollision2DView which side is being addressed. One snapshot serves both
        // sides, so the ID is changed before the second collider and its rigid body are reached.
        snapshot.receivingColliderID = snapshot.firstColliderID;
        SendTo(ReceiverObject(snapshot.firstColliderID, objects.firstCollider, removals), *collision.message, &snapshot);
        SendTo(ReceiverObject(collision.firstTargetRigidbodyID, objects.firstTargetRigidbody, removals), *collision.message, &snapshot);
        snapshot.receivingColliderID = snapshot.secondColliderID;
        SendTo(ReceiverObject(snapshot.secondColliderID, objects.secondCollider, removals), *collision.message, &snapshot);
        SendTo(ReceiverObject(collision.secondTargetRigidbodyID, objects.secondTargetRigidbody, removals), *collision.message, &snapshot);
    }
    m_Delivering = false;
}

// Turns a snapshot into what the receiver sees. The points are appended to the array without
// clearing it, so entries from earlier calls stay, and contactCount covers only the points added
// here.
void BuildCollision2DView(const ContactPairSnapshot2D& snapshot, Collision2DView& view, dynamic_array<ContactPoint2DView>& points)
{
    // With first ID 10 and second ID 20, a message to 20 is mirrored: collider becomes 10 and
    // otherCollider 20. So collider names the other party and otherCollider the receiver. The
    // second test keeps the view unmirrored if both IDs are equal.
    const bool mirrored = snapshot.receivingColliderID == snapshot.secondColliderID && snapshot.receivingColliderID != snapshot.firstColliderID;
    view.collider = mirrored ? snapshot.firstColliderID : snapshot.secondColliderID;
    view.otherCollider = mirrored ? snapshot.secondColliderID : snapshot.firstColliderID;
    view.rigidbody = mirrored ? snapshot.firstRigidbodyID : snapshot.secondRigidbodyID;
    view.otherRigidbody = mirrored ? snapshot.secondRigidbodyID : snapshot.firstRigidbodyID;
    // The stored normal points towards the first collider, and the stored velocity is the second's
    // minus the first's. Flipping both for the second collider makes the normal point towards the
    // receiver and the velocity that of the other party relative to it.
    const float sign = mirrored ? -1.0f : 1.0f;
    // The velocity of the pair is taken from the first point of the first shape contact. An exit
    // queued for a pair that entered and left between two updates has no shapes and reports zero.
    view.relativeVelocity = snapshot.shapeContacts.empty() ? Vector2f(0, 0) : snapshot.shapeContacts[0].relativeVelocities[0] * sign;
    view.enabled = snapshot.enabled ? 1 : 0;
    view.contactCount = 0;
    for (const ShapeContactRecord2D& shape : snapshot.shapeContacts)
        for (int32_t k = 0; k < shape.pointCount && k < 2; ++k)
        {
            ContactPoint2DView& point = points.emplace_back();
            point.point = shape.points[k];
            point.normal = shape.normal * sign;
            point.relativeVelocity = shape.relativeVelocities[k] * sign;
            point.separation = shape.separations[k];
            point.normalImpulse = shape.normalImpulses[k];
            point.tangentImpulse = shape.tangentImpulses[k];
            point.collider = view.collider;
            point.otherCollider = view.otherCollider;
            point.rigidbody = view.rigidbody;
            point.otherRigidbody = view.otherRigidbody;
            point.enabled = view.enabled;
            ++view.contactCount;
        }
}
