#pragma once
// Behaviour: a component that can be switched on and off and receives per-frame
// updates while it is enabled and its game object is active in hierarchy. The
// updates come from the behaviour managers: per execution order an active list and
// a pending list, built so that behaviours may be added and removed during a pass.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ListNode.h"

class Behaviour;
class BehaviourListNode;
struct BehaviourCallList;

// A listed behaviour's own run of calls, which the pass makes instead of the manager's
// virtual call while the behaviour keeps it set. The pass hands it the list and the index
// of an entry that carries it, below `end`; the run calls that entry, may go on with the
// entries after it that carry the same run, and answers the index after the last entry it
// took. What a call needs comes with its entry, so that a run of calls reads the dense
// array and not the behaviours. A run reads every entry afresh before its call: an earlier
// call may have emptied it, or grown the array.
typedef size_t (*BehaviourEntryRun)(const BehaviourCallList& list, size_t index, size_t end);

// What the pass reads of one listed behaviour before its call: the behaviour's own run
// with its two words when it set one, and the behaviour's instance ID. The entries are
// what a run of calls walks, so they hold nothing else (32 bytes each); an entry whose
// node left is empty (all null).
struct BehaviourCallEntry
{
    BehaviourEntryRun run = nullptr;
    const void* word = nullptr;
    void* target = nullptr;
    int32_t instanceID = 0;

    // Makes `run` with its words the entry's run (a null run: the manager's own call).
    void SetRun(BehaviourEntryRun entryRun, const void* entryWord, void* entryTarget)
    {
        run = entryRun;
        word = entryWord;
        target = entryTarget;
    }
};
static_assert(sizeof(BehaviourCallEntry) <= 32, "two entries a cache line");

// Who listed an entry: the behaviour the manager's own call reaches and the node that
// keeps the entry's index. Null in both once the node left.
struct BehaviourListing
{
    Behaviour* behaviour = nullptr;
    BehaviourListNode* node = nullptr;
};

// The behaviours of one manager's execution order in the order of their calls: dense
// arrays, so that a pass reads its next entries without following links and can load
// the behaviours it calls ahead of their turn. Entry i and listing i belong to one
// behaviour. A node that leaves empties both; the next pass closes the gaps before it
// starts.
struct BehaviourCallList
{
    std::vector<BehaviourCallEntry> entries;
    std::vector<BehaviourListing> listings;
    size_t gaps = 0;
};

// A behaviour's place in one behaviour manager, kept by the behaviour. The manager calls
// the behaviour while the node is listed; unlinking or destroying the node takes it out
// at once, in the middle of a pass too, without a reference to the manager.
class BehaviourListNode
{
public:
    explicit BehaviourListNode(Behaviour* data = nullptr) : m_Data(data) {}
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return m_List != nullptr; }
    void RemoveFromList()
    {
        if (m_List == nullptr)
            return;
        m_List->entries[m_Index] = BehaviourCallEntry{};
        m_List->listings[m_Index] = BehaviourListing{};
        ++m_List->gaps;
        m_List = nullptr;
    }
    Behaviour* GetData() const { return m_Data; }
    // The run the pass makes for the node's entry from now on, with its words (a null
    // run: the manager's own call). It lasts while the node stays listed: a node listed
    // anew starts with the manager's call. Nothing happens to a node that is not listed.
    void SetEntryRun(BehaviourEntryRun run, const void* word, void* target)
    {
        if (m_List == nullptr)
            return;
        m_List->entries[m_Index].SetRun(run, word, target);
    }

private:
    friend class BaseBehaviourManager;
    BehaviourCallList* m_List = nullptr;
    size_t m_Index = 0;
    Behaviour* m_Data;
};

class Behaviour : public Nuvro::Component
{
public:
    Behaviour(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void OnLoaded(int loadMode) override;
    void OnDeactivate(int deactivateOperation) override;
    bool HasEnabledProperty() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;
    // After the Component part: "m_Enabled" ("UInt8"), then alignment to 4.
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void RegisterWithManager() {}
    virtual void UnregisterFromManager() {}

    void SyncRegistration(bool activeInHierarchy);
    bool IsRegistered() const { return m_Registered; }
    // Sets the switch as loading does, without registering (OnLoaded does that).
    void SetEnabledInternal(bool enabled) { m_Enabled = enabled ? 1 : 0; }

private:
    uint8_t m_Enabled = 1;
    bool m_Registered = false;
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Links the node at the end of the order's pending list; it is first called in
    // the next pass.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    bool IsEmpty();
    // Every listed entry goes back to the manager's own call (the words its run kept may
    // be gone).
    void ForgetEntryRuns();

protected:
    // Integrates the pending lists, then calls `call` on every listed behaviour in
    // ascending execution order. A template, so that each manager's pass makes its
    // virtual call directly instead of through a function pointer as well.
    template<typename Call>
    void CommonUpdate(Call call);
    // Integrates the pending lists, then appends every listed behaviour in ascending
    // execution order, for managers that work on all of them together.
    void IntegrateAndCollect(std::vector<Behaviour*>& behaviours);

private:
    struct Lists
    {
        BehaviourCallList active;
        BehaviourCallList pending;
    };
    // Appends the entry with its listing (the listing node's place becomes the new one).
    static void Link(BehaviourCallList& list, const BehaviourCallEntry& entry, const BehaviourListing& listing);
    // Closes the active list's gaps (only outside a pass, whose walk reads it by index),
    // then moves the pending behaviours to its end in the order they were added.
    void Integrate(Lists& lists);
    std::map<int, Lists*> m_Lists;
    // Passes under way: a behaviour's call may run another pass of the same manager.
    int m_PassDepth = 0;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The managers live from the Behaviour class's initialisation to its cleanup.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
// ForgetEntryRuns on every manager there is.
void ForgetBehaviourEntryRuns();
// Read in place: the frame's update callbacks ask first.
namespace behaviour_manager_detail
{
inline constinit BehaviourManager* s_BehaviourManager = nullptr;
}
inline bool AreBehaviourManagersCreated() { return behaviour_manager_detail::s_BehaviourManager != nullptr; }

// Execution order of the engine's own behaviour classes.
inline constexpr int kEngineBehaviourExecutionOrder = -1;
