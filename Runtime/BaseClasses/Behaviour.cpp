#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/StructureChangeCount.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/ManagedTempMemScope.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

TypeRecord Behaviour::s_Type;

void Behaviour::SyncRegistration(bool activeInHierarchy)
{
    const bool shouldBeRegistered = m_Enabled != 0 && activeInHierarchy;
    if (shouldBeRegistered && !m_Registered)
    {
        m_Registered = true;
        RegisterWithManager();
    }
    else if (!shouldBeRegistered && m_Registered)
    {
        m_Registered = false;
        UnregisterFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    const uint8_t value = enabled ? 1 : 0;
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    NoteStructureChange();
    GameObject* gameObject = GetGameObject();
    SyncRegistration(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

void Behaviour::OnLoaded(int loadMode)
{
    Nuvro::Component::OnLoaded(loadMode);
    GameObject* gameObject = GetGameObject();
    SyncRegistration(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

void Behaviour::WriteToStream(StreamWriteTransfer& transfer)
{
    Nuvro::Component::WriteToStream(transfer);
    transfer.Write<uint8_t>(m_Enabled);
    transfer.Align();
}

void Behaviour::ReadFromStream(StreamReadTransfer& transfer)
{
    Nuvro::Component::ReadFromStream(transfer);
    m_Enabled = transfer.Read<uint8_t>();
    transfer.Align();
}

// The switch is a boolean byte that the editor does not show as a number.
constexpr uint32_t kEnabledFieldFlags = 0x101;

void Behaviour::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Nuvro::Component::BuildTypeTree(transfer);
    transfer.TransferBasic("m_Enabled", "UInt8", &m_Enabled, 1, kEnabledFieldFlags);
    transfer.Align();
}

// Sets the switch as loading does, without registering (OnLoaded does that); an absent
// field keeps it.
void Behaviour::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Nuvro::Component::ReadWithTypeTree(transfer);
    uint8_t enabled = m_Enabled;
    transfer.TransferBasic(enabled, "m_Enabled", "UInt8");
    m_Enabled = enabled;
}

void Behaviour::OnDeactivate(int deactivateOperation)
{
    (void)deactivateOperation;
    if (!m_Registered)
        return;
    m_Registered = false;
    UnregisterFromManager();
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // Nodes belong to their behaviours; the manager only lets go of them.
    for (auto& entry : m_Lists)
    {
        for (BehaviourCallList* list : {&entry.second->active, &entry.second->pending})
            for (const BehaviourListing& listing : list->listings)
                if (listing.node != nullptr)
                    listing.node->m_List = nullptr;
        NuvroDelete(entry.second, kMemBaseObject);
    }
}

void BaseBehaviourManager::Link(BehaviourCallList& list, const BehaviourCallEntry& entry, const BehaviourListing& listing)
{
    listing.node->m_List = &list;
    listing.node->m_Index = list.entries.size();
    list.entries.push_back(entry);
    list.listings.push_back(listing);
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    node.RemoveFromList();
    auto found = m_Lists.find(executionOrder);
    if (found == m_Lists.end())
        found = m_Lists.emplace(executionOrder, NuvroNew<Lists>(kMemBaseObject)).first;
    BehaviourCallEntry entry;
    entry.instanceID = node.m_Data != nullptr ? node.m_Data->GetInstanceID() : 0;
    Link(found->second->pending, entry, BehaviourListing{node.m_Data, &node});
}

void BaseBehaviourManager::ForgetEntryRuns()
{
    for (auto& entry : m_Lists)
        for (BehaviourCallList* list : {&entry.second->active, &entry.second->pending})
            for (BehaviourCallEntry& listed : list->entries)
                listed.SetRun(nullptr, nullptr, nullptr);
}

bool BaseBehaviourManager::IsEmpty()
{
    for (auto& entry : m_Lists)
        if (entry.second->active.entries.size() != entry.second->active.gaps || entry.second->pending.entries.size() != entry.second->pending.gaps)
            return false;
    return true;
}

void BaseBehaviourManager::Integrate(Lists& lists)
{
    BehaviourCallList& active = lists.active;
    if (m_PassDepth == 0 && active.gaps != 0)
    {
        size_t kept = 0;
        for (size_t i = 0; i < active.entries.size(); ++i)
        {
            const BehaviourListing listing = active.listings[i];
            if (listing.node == nullptr)
                continue;
            if (kept != i)
            {
                listing.node->m_Index = kept;
                active.entries[kept] = active.entries[i];
                active.listings[kept] = listing;
            }
            ++kept;
        }
        active.entries.resize(kept);
        active.listings.resize(kept);
        active.gaps = 0;
    }
    BehaviourCallList& pending = lists.pending;
    for (size_t i = 0; i < pending.entries.size(); ++i)
        if (pending.listings[i].node != nullptr)
            Link(active, pending.entries[i], pending.listings[i]);
    pending.entries.clear();
    pending.listings.clear();
    lists.pending.gaps = 0;
}

namespace
{
// How far ahead of its call the pass loads a behaviour's first bytes (the object's,
// the component's and the fields that behaviours keep first for their update), and how
// far ahead it loads what the behaviour leads to: its game object's active state and
// its script instance. By the second load the behaviour is at hand, so reading its
// fields does not wait.
constexpr size_t kBehaviourLoadDistance = 16;
constexpr size_t kReachedLoadDistance = 8;
constexpr size_t kBehaviourLoadBytes = 120;

static_assert(kReachedLoadDistance < kBehaviourLoadDistance, "the behaviour is loaded before what it leads to");

inline void LoadBehaviourAhead(const Behaviour* behaviour)
{
    if (behaviour == nullptr)
        return;
    const char* bytes = reinterpret_cast<const char*>(behaviour);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + kBehaviourLoadBytes - 1);
}

inline void LoadReachedAhead(const Behaviour* behaviour)
{
    if (behaviour == nullptr)
        return;
    if (const GameObject* gameObject = behaviour->GetGameObject())
        __builtin_prefetch(gameObject->GetActiveStateAddress());
    if (const void* instance = behaviour->GetScriptObjectHandle().object)
        __builtin_prefetch(instance);
}

// The pass's call of an entry without a run of its own, for a behaviour still listed.
template<typename Call>
inline void CallListed(const BehaviourListing& listing, Call call)
{
    if (Behaviour* behaviour = listing.behaviour)
        call(*behaviour);
}

struct PassDepthScope
{
    explicit PassDepthScope(int& depth) : m_Depth(depth) { ++m_Depth; }
    ~PassDepthScope() { --m_Depth; }
    PassDepthScope(const PassDepthScope&) = delete;
    PassDepthScope& operator=(const PassDepthScope&) = delete;
    int& m_Depth;
};
} // namespace

template<typename Call>
void BaseBehaviourManager::CommonUpdate(Call call)
{
    ManagedTempMemScope scriptMemory;
    for (auto& entry : m_Lists)
        Integrate(*entry.second);

    PassDepthScope pass(m_PassDepth);
    for (auto& entry : m_Lists)
    {
        // The walk covers the behaviours listed when it starts. A behaviour that leaves
        // meanwhile has emptied its entry and is skipped; one added meanwhile waits in
        // the pending list for the next pass. The entries are read afresh at every step,
        // since a call may add to the array (a nested pass integrates its pending list).
        BehaviourCallList& list = entry.second->active;
        const size_t count = list.entries.size();
        DebugAssertMsg(list.listings.size() == count, "behaviour entries and listings out of step");
        // An entry with a run of its own hands the walk to the run, which goes on as far
        // as its entries go. The other entries are called here; up to the last entries,
        // whose loads ahead would pass the end, every step loads both ways without a check
        // of the count. A run loads ahead what its own calls need.
        const size_t loadingEnd = count > kBehaviourLoadDistance ? count - kBehaviourLoadDistance : 0;
        size_t i = 0;
        while (i < count)
        {
            const BehaviourCallEntry* entries = list.entries.data();
            const BehaviourListing* listings = list.listings.data();
            if (BehaviourEntryRun run = entries[i].run)
            {
                const size_t next = run(list, i, count);
                DebugAssertMsg(next > i && next <= count, "a run that took no entry or went past the end");
                i = next;
                continue;
            }
            if (i < loadingEnd)
            {
                LoadBehaviourAhead(listings[i + kBehaviourLoadDistance].behaviour);
                LoadReachedAhead(listings[i + kReachedLoadDistance].behaviour);
            }
            else if (i + kReachedLoadDistance < count)
                LoadReachedAhead(listings[i + kReachedLoadDistance].behaviour);
            CallListed(listings[i], call);
            ++i;
        }
    }
}

void BaseBehaviourManager::IntegrateAndCollect(std::vector<Behaviour*>& behaviours)
{
    for (auto& entry : m_Lists)
    {
        Integrate(*entry.second);
        for (const BehaviourListing& listing : entry.second->active.listings)
            if (listing.behaviour != nullptr)
                behaviours.push_back(listing.behaviour);
    }
}

void BehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}

void FixedBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.LateUpdate(); });
}

void UpdateManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}

namespace
{
using behaviour_manager_detail::s_BehaviourManager;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;
} // namespace

BehaviourManager& GetBehaviourManager() { return *s_BehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *s_FixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *s_LateBehaviourManager; }
UpdateManager& GetUpdateManager() { return *s_UpdateManager; }

void CreateBehaviourManagers()
{
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager = NuvroNew<BehaviourManager>(kMemBaseObject);
    s_FixedBehaviourManager = NuvroNew<FixedBehaviourManager>(kMemBaseObject);
    s_LateBehaviourManager = NuvroNew<LateBehaviourManager>(kMemBaseObject);
    s_UpdateManager = NuvroNew<UpdateManager>(kMemBaseObject);
}

void ForgetBehaviourEntryRuns()
{
    if (s_BehaviourManager == nullptr)
        return;
    s_BehaviourManager->ForgetEntryRuns();
    s_FixedBehaviourManager->ForgetEntryRuns();
    s_LateBehaviourManager->ForgetEntryRuns();
    s_UpdateManager->ForgetEntryRuns();
}

void DestroyBehaviourManagers()
{
    NuvroDelete(s_BehaviourManager, kMemBaseObject);
    NuvroDelete(s_FixedBehaviourManager, kMemBaseObject);
    NuvroDelete(s_LateBehaviourManager, kMemBaseObject);
    NuvroDelete(s_UpdateManager, kMemBaseObject);
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
    s_UpdateManager = nullptr;
}
