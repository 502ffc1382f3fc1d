#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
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
    for (auto& entry : m_Lists)
    {
        entry.second->active.clear();
        entry.second->pending.clear();
        NuvroDelete(entry.second, kMemBaseObject);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    auto found = m_Lists.find(executionOrder);
    if (found == m_Lists.end())
        found = m_Lists.emplace(executionOrder, NuvroNew<Lists>(kMemBaseObject)).first;
    found->second->pending.push_back(node);
}

bool BaseBehaviourManager::IsEmpty()
{
    for (auto& entry : m_Lists)
        if (!entry.second->active.empty() || !entry.second->pending.empty())
            return false;
    return true;
}

template<typename Call>
void BaseBehaviourManager::CommonUpdate(Call call)
{
    ManagedTempMemScope scriptMemory;
    for (auto& entry : m_Lists)
        entry.second->active.append(entry.second->pending);

    for (auto& entry : m_Lists)
    {
        // Each node goes back to the active list before its call, so a behaviour that
        // unlinks itself or another one leaves both lists consistent; a behaviour added
        // meanwhile waits in the pending list for the next pass.
        List<Behaviour> iterating;
        iterating.append(entry.second->active);
        while (BehaviourListNode* node = iterating.first())
        {
            // Moving a node writes the link back of the one after it, and the call that
            // follows waits for that write: the node two ahead is loaded for writing now,
            // so that it is at hand when its turn to be written comes.
            if (BehaviourListNode* next = node->GetNext(); next != iterating.end())
            {
                __builtin_prefetch(next->GetNext(), 1);
                __builtin_prefetch(next->GetData());
            }
            entry.second->active.push_back(*node);
            call(*node->GetData());
        }
    }
}

void BaseBehaviourManager::IntegrateAndCollect(std::vector<Behaviour*>& behaviours)
{
    for (auto& entry : m_Lists)
    {
        entry.second->active.append(entry.second->pending);
        for (BehaviourListNode* node = entry.second->active.first(); node != nullptr && node != entry.second->active.end(); node = node->GetNext())
            behaviours.push_back(node->GetData());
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
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;
} // namespace

BehaviourManager& GetBehaviourManager() { return *s_BehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *s_FixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *s_LateBehaviourManager; }
UpdateManager& GetUpdateManager() { return *s_UpdateManager; }
bool AreBehaviourManagersCreated() { return s_BehaviourManager != nullptr; }

void CreateBehaviourManagers()
{
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager = NuvroNew<BehaviourManager>(kMemBaseObject);
    s_FixedBehaviourManager = NuvroNew<FixedBehaviourManager>(kMemBaseObject);
    s_LateBehaviourManager = NuvroNew<LateBehaviourManager>(kMemBaseObject);
    s_UpdateManager = NuvroNew<UpdateManager>(kMemBaseObject);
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
