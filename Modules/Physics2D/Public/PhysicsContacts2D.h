#pragma once
// PhysicsContacts2D: a scene's contact store. The world's contact listener turns the
// solver's begin, end, pre-solve and post-solve calls into one record per pair of colliders
// that touch (up to 32 shape contacts each); after every step the manager asks the store to
// update its records and deliver the six collision and trigger messages to the GameObjects
// of the colliders and of their rigid bodies. The world's contact filter decides which
// fixture pairs may touch at all.
//
// Records live in a pool of blocks, a dense array (for the update walk) and a map from the
// ordered collider pair (lower instance ID first) to the record's index. The solver's
// contacts carry no user data of their own, so a side map keeps, per touching contact, its
// record, its shape-contact index and its untracked and persistent-disable marks.

#include <cstdint>

#include <box2d/b2_world_callbacks.h>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/dynamic_array.h"

class b2Contact;
class b2Fixture;
struct b2WorldManifold;
class Collider2D;
class GameObject;
class Rigidbody2D;
struct PhysicsScene2DData;

enum ContactPairState2D : int32_t
{
    kContactPairEntered = 1,
    kContactPairExited = 2,
    kContactPairEnteredAndExited = 3,
    kContactPairStaying = 4,
};

// One solver contact between a shape of the first collider and one of the second.
struct ShapeContactRecord2D
{
    bool enabled = true;
    // Null once the contact ended while its record was entering (kept for the enter message).
    b2Contact* contact = nullptr;
    b2Fixture* fixture = nullptr;
    b2Fixture* otherFixture = nullptr;
    int32_t childIndex = 0;
    int32_t otherChildIndex = 0;
    int32_t stepStamp = 0;
    int32_t pointCount = 0;
    // World normal, pointing from the second collider into the first.
    Vector2f normal{0, 0};
    Vector2f points[2] = {Vector2f(0, 0), Vector2f(0, 0)};
    // Second body's velocity minus the first body's, at each point.
    Vector2f relativeVelocities[2] = {Vector2f(0, 0), Vector2f(0, 0)};
    float separations[2] = {0, 0};
    float normalImpulses[2] = {0, 0};
    float tangentImpulses[2] = {0, 0};
};

inline constexpr int kMaxShapeContactsPerPair2D = 32;

// The shape contacts come last: a step reads the fields above them and the first few shape
// contacts of every record, which then share a few neighbouring cache lines.
struct ContactPairRecord2D
{
    // Only the first shapeContactCount shape contacts hold anything: a new record leaves the
    // array unwritten (each one is set as it is appended), so that making or reusing a record
    // writes its first lines and not all 32 shape contacts.
    ContactPairRecord2D() {}

    int32_t shapeContactCount = 0;
    int32_t state = kContactPairEntered;
    // Solver contacts of the pair between their begin and their end.
    int32_t touchingCount = 0;
    Collider2D* firstCollider = nullptr;
    Collider2D* secondCollider = nullptr;
    int32_t firstColliderID = 0;
    int32_t secondColliderID = 0;
    // Instance IDs of the colliders' rigid bodies when the record was made; 0 for none.
    int32_t firstRigidbodyID = 0;
    int32_t secondRigidbodyID = 0;
    // What the four instance IDs named at their last look-up (null for none), and the
    // registry's removal count then: while the count is unchanged they need no new look-up.
    Collider2D* foundFirstCollider = nullptr;
    Collider2D* foundSecondCollider = nullptr;
    Rigidbody2D* foundFirstRigidbody = nullptr;
    Rigidbody2D* foundSecondRigidbody = nullptr;
    uint32_t foundAtRemovals = 0;
    bool found = false;
    // The ordered pair, lower instance ID in the high word.
    uint64_t key = 0;
    int32_t index = -1;
    // Shape pairs beyond the tracked 32; each pair that reaches it is logged once.
    int32_t untrackedCount = 0;
    bool enabled = true;
    bool trigger = false;
    bool reevaluationPending = false;
    bool swapped = false;
    union
    {
        ShapeContactRecord2D shapeContacts[kMaxShapeContactsPerPair2D];
    };
};

// What a collision message carries: the record as it was when the message was queued,
// and the collider whose GameObject is being sent it.
struct ContactPairSnapshot2D
{
    int32_t firstColliderID = 0;
    int32_t secondColliderID = 0;
    int32_t firstRigidbodyID = 0;
    int32_t secondRigidbodyID = 0;
    int32_t receivingColliderID = 0;
    int32_t state = kContactPairEntered;
    int32_t touchingCount = 0;
    bool enabled = true;
    dynamic_array<ShapeContactRecord2D> shapeContacts;
};

// One contact point as the receiving collider sees it.
struct ContactPoint2DView
{
    Vector2f point{0, 0};
    Vector2f normal{0, 0};
    Vector2f relativeVelocity{0, 0};
    float separation = 0;
    float normalImpulse = 0;
    float tangentImpulse = 0;
    int32_t collider = 0;
    int32_t otherCollider = 0;
    int32_t rigidbody = 0;
    int32_t otherRigidbody = 0;
    int32_t enabled = 0;
};
static_assert(sizeof(ContactPoint2DView) == 56, "the script side's contact point layout");

// A collision from the receiving collider's point of view: `collider` is the one it
// touched, `otherCollider` the receiver itself; seen from the second collider the sides
// are exchanged and normals and relative velocities negated.
struct Collision2DView
{
    int32_t collider = 0;
    int32_t otherCollider = 0;
    int32_t rigidbody = 0;
    int32_t otherRigidbody = 0;
    Vector2f relativeVelocity{0, 0};
    int32_t enabled = 0;
    int32_t contactCount = 0;
};
// Fills the view and appends its contact points (every point of every shape contact).
void BuildCollision2DView(const ContactPairSnapshot2D& snapshot, Collision2DView& view, dynamic_array<ContactPoint2DView>& points);

// The six script messages, in the order they are registered (the module's registration
// file defines them). Collision messages carry a ContactPairSnapshot2D, trigger messages
// the other Collider2D.
const EngineMessage& GetCollisionEnter2DMessage();
const EngineMessage& GetCollisionExit2DMessage();
const EngineMessage& GetCollisionStay2DMessage();
const EngineMessage& GetTriggerEnter2DMessage();
const EngineMessage& GetTriggerExit2DMessage();
const EngineMessage& GetTriggerStay2DMessage();

class PhysicsContacts2D
{
public:
    explicit PhysicsContacts2D(PhysicsScene2DData& scene);
    virtual ~PhysicsContacts2D();
    PhysicsContacts2D(const PhysicsContacts2D&) = delete;
    PhysicsContacts2D& operator=(const PhysicsContacts2D&) = delete;

    // Listener side.
    void BeginContact(b2Contact& contact);
    void EndContact(b2Contact& contact);
    void PreSolve(b2Contact& contact);
    void PostSolve(b2Contact& contact, const b2ContactImpulse& impulses);
    // Filter side: whether the two fixtures' colliders may touch.
    bool ShouldCollide(b2Fixture& fixtureA, b2Fixture& fixtureB) const;

    // The update and delivery pass over every record, or over one collider's records.
    void UpdateRecords(const Collider2D* collider, bool deliver);
    // Every record of the collider holds through the re-creation of its shapes.
    void MarkColliderRecords(const Collider2D& collider);
    // Every record of the collider goes without a message.
    void ForgetColliderRecords(const Collider2D& collider);
    // The world is going: every record and every contact mark goes with it.
    void Clear();

    void SetStepCount(int32_t step) { m_StepCount = step; }
    int32_t GetStepCount() const { return m_StepCount; }
    // Before a step: whether any class handles a collision message. Only collision
    // messages carry the shape contacts' points, velocities and impulses, so without such
    // a class the solver callbacks leave them unwritten for the step.
    void CheckCollisionHandlers();
    bool IsDelivering() const { return m_Delivering; }
    size_t GetRecordCount() const { return m_Records.size(); }
    const ContactPairRecord2D* GetRecord(size_t index) const { return m_Records[index]; }
    const ContactPairRecord2D* FindRecord(const Collider2D& a, const Collider2D& b) const;

    // Marks a contact so that no solver pass enables it again until it ends.
    void SetPersistentDisable(b2Contact& contact, bool disabled);
    bool HasPersistentDisable(b2Contact& contact) const;

    b2ContactListener& GetListener() { return m_Listener; }
    b2ContactFilter& GetFilter() { return m_Filter; }

    // The objects a message's instance IDs named when its update began (null for none).
    // Delivery trusts them only while no object has left the registry since; after that
    // every receiver is looked up again by its ID.
    struct MessageObjects
    {
        Collider2D* firstCollider = nullptr;
        Collider2D* secondCollider = nullptr;
        Rigidbody2D* firstTargetRigidbody = nullptr;
        Rigidbody2D* secondTargetRigidbody = nullptr;
    };
    struct TriggerMessage
    {
        const EngineMessage* message;
        int32_t firstColliderID, secondColliderID, firstRigidbodyID, secondRigidbodyID;
        MessageObjects objects;
    };
    struct CollisionMessage
    {
        const EngineMessage* message = nullptr;
        // The rigid bodies sent the message besides the colliders; 0 for none.
        int32_t firstTargetRigidbodyID = 0;
        int32_t secondTargetRigidbodyID = 0;
        MessageObjects objects;
        ContactPairSnapshot2D snapshot;
    };

private:
    class Listener : public b2ContactListener
    {
    public:
        explicit Listener(PhysicsContacts2D& store) : m_Store(store) {}
        void BeginContact(b2Contact* contact) override { m_Store.BeginContact(*contact); }
        void EndContact(b2Contact* contact) override { m_Store.EndContact(*contact); }
        void PreSolve(b2Contact* contact, const b2Manifold*) override { m_Store.PreSolve(*contact); }
        void PostSolve(b2Contact* contact, const b2ContactImpulse* impulses) override { m_Store.PostSolve(*contact, *impulses); }

    private:
        PhysicsContacts2D& m_Store;
    };
    class Filter : public b2ContactFilter
    {
    public:
        explicit Filter(PhysicsContacts2D& store) : m_Store(store) {}
        bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override { return m_Store.ShouldCollide(*fixtureA, *fixtureB); }

    private:
        PhysicsContacts2D& m_Store;
    };
    // What the store keeps per solver contact that the contact cannot hold itself.
    struct ContactMarks
    {
        ContactPairRecord2D* record = nullptr;
        int32_t shapeIndex = -1;
        bool untracked = false;
        bool persistentDisable = false;
    };

    ContactPairRecord2D* AllocateRecord();
    void FreeRecord(ContactPairRecord2D* record);
    void RemoveRecord(ContactPairRecord2D& record);
    void RemoveShapeContact(ContactPairRecord2D& record, int32_t index);
    void CompactShapeContacts(ContactPairRecord2D& record);
    void AppendShapeContact(ContactPairRecord2D& record, b2Contact& contact, ContactMarks& marks);
    void StoreManifold(ContactPairRecord2D& record, ShapeContactRecord2D& shape, b2Contact& contact, bool stampVelocities);
    // Begins the step's record of the shape's present points: the bodies' relative velocity
    // at each (none without a manifold), impulses from nothing, and this step's stamp.
    void StartShapeStep(ShapeContactRecord2D& shape, const b2WorldManifold* manifold);
    struct MessageLists
    {
        dynamic_array<TriggerMessage> triggers{kMemTempJobAlloc};
        dynamic_array<CollisionMessage> collisions{kMemTempJobAlloc};
    };
    // What the update of a record needs of the objects around it, gathered on the main
    // thread.
    struct RecordUpdateInfo
    {
        bool awake = false;
        int32_t firstTargetRigidbodyID = 0;
        int32_t secondTargetRigidbodyID = 0;
        MessageObjects objects;
    };
    static constexpr uint32_t kRecordNeedsCompacting = 1;
    static constexpr uint32_t kRecordEnded = 2;
    static constexpr int kMinRecordsPerRange = 100;
    static constexpr int kMaxRecordRanges = 16;
    struct RangePass
    {
        PhysicsContacts2D* store = nullptr;
        JobRange ranges[kMaxRecordRanges];
        int rangeCount = 0;
        const RecordUpdateInfo* infos = nullptr;
        uint32_t* remaining = nullptr;
        bool deliver = false;
        MessageLists lists[kMaxRecordRanges];
    };
    static RecordUpdateInfo GatherUpdateInfo(ContactPairRecord2D& record, uint32_t removals);
    // Whether a GameObject the record's messages go to holds a component whose class
    // handles one of them; and whether any record of the update (of the collider, if given)
    // has one.
    // Which classes handle the trigger or the collision messages, found once an update.
    struct ReceiverClasses;
    static bool RecordHasReceiver(const ContactPairRecord2D& record, const RecordUpdateInfo& info, ReceiverClasses& classes);
    bool AnyRecordHasReceiver(const Collider2D* collider, uint32_t removals);
    // Steps 1, 2 and 4 of the update for one record (touching only the record and the
    // lists); answers whether its shape contacts need compacting and whether it ended.
    static uint32_t QueueRecordMessages(ContactPairRecord2D& record, const RecordUpdateInfo& info, bool deliver, MessageLists& lists);
    // The parallel form: jobs over ranges of at least 100 records (at most 16 ranges).
    void UpdateRecordsInRanges(bool deliver);
    static void UpdateRecordRange(void* userData, uint32_t rangeIndex);
    // `removals` is the registry's removal count taken before the messages' objects were
    // looked up.
    void Deliver(MessageLists& lists, uint32_t removals);

    PhysicsScene2DData& m_Scene;
    Listener m_Listener{*this};
    Filter m_Filter{*this};
    struct PairHash
    {
        uint32_t operator()(uint64_t key) const;
    };
    hash_map<uint64_t, int32_t, PairHash> m_RecordIndices;
    dynamic_array<ContactPairRecord2D*> m_Records;
    hash_map<const b2Contact*, ContactMarks> m_ContactMarks;
    struct RecordBlock;
    dynamic_array<RecordBlock*> m_Blocks;
    RecordBlock* m_CurrentBlock = nullptr;
    int32_t m_StepCount = 0;
    bool m_StoreContactPoints = true;  // the shape contacts' points, velocities and impulses
    bool m_Delivering = false;
};
