/*
 * Keeps the list of active particle systems and the fences the main thread has to wait for. Each
 * listed system stores its own slot, which makes adding and removing constant time but requires
 * slot and list to change together. Pending fences form a lock-free stack: any thread pushes a
 * node, and SyncAllFences takes the whole stack at once, waits and frees the nodes.
 */
#include "Runtime/ParticleSystem/ParticleSystemManager.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace
{
ParticleSystemManager* s_ParticleSystemManager = nullptr;
}

ParticleSystemManager::ParticleSystemManager() : m_Active(kMemParticles), m_Random(0)
{
    m_Active.reserve(32);
}

ParticleSystemManager::~ParticleSystemManager()
{
    SyncAllFences();
    // Systems may outlive the manager, so none may keep a slot in a list that is gone.
    for (ParticleSystem* system : m_Active)
        system->SetActiveIndex(-1);
}

void ParticleSystemManager::AddActive(ParticleSystem& system)
{
    if (system.GetActiveIndex() >= 0)
        return;
    system.SetActiveIndex(static_cast<int32_t>(m_Active.size()));
    m_Active.push_back(&system);
}

void ParticleSystemManager::RemoveActive(ParticleSystem& system)
{
    const int32_t index = system.GetActiveIndex();
    if (index < 0)
        return;
    Assert(static_cast<size_t>(index) < m_Active.size() && m_Active[index] == &system);
    ParticleSystem* last = m_Active.back();
    m_Active[index] = last;
    // When the removed system is itself the last, this writes its old slot back; the -1 below must
    // therefore come afterwards.
    last->SetActiveIndex(index);
    m_Active.pop_back();
    system.SetActiveIndex(-1);
}

void ParticleSystemManager::CompleteAllPendingUpdates()
{
    for (size_t i = 0; i < m_Active.size(); ++i)
        ParticleSystem::CompletePendingUpdate(m_Active[i], false);
}

void ParticleSystemManager::PushPendingFence(const JobFence& fence)
{
    FenceNode* node = NuvroNew<FenceNode>(kMemParticles, FenceNode{fence, nullptr});
    node->next = m_PendingFences.load(std::memory_order_relaxed);
    // A failed exchange stores the current head in node->next, so the retry is already linked
    // correctly. The release order publishes the node's contents to the thread that takes the
    // stack.
    while (!m_PendingFences.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

void ParticleSystemManager::SyncAllFences()
{
    if (!m_RenderFence.IsEmpty())
        m_RenderFence.Sync();
    // Sync-all writes come often and mostly find the list empty: a load spares them the
    // exchange's locked bus cycle, and a fence pushed after it is one the exchange could
    // have missed all the same.
    if (m_PendingFences.load(std::memory_order_relaxed) == nullptr)
        return;
    // Once the list is detached its nodes belong to this thread alone; a push from now on starts a
    // new list.
    FenceNode* node = m_PendingFences.exchange(nullptr, std::memory_order_acquire);
    while (node != nullptr)
    {
        FenceNode* next = node->next;
        node->fence.Sync();
        NuvroDelete(node, kMemParticles);
        node = next;
    }
}

ParticleSystemManager* GetParticleSystemManager()
{
    return s_ParticleSystemManager;
}

void InitializeParticleSystemManager()
{
    if (s_ParticleSystemManager == nullptr)
        s_ParticleSystemManager = NuvroNew<ParticleSystemManager>(kMemParticles);
}

void CleanupParticleSystemManager()
{
    NuvroDelete(s_ParticleSystemManager, kMemParticles);
    s_ParticleSystemManager = nullptr;
}
