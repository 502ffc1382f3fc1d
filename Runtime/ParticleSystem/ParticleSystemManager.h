#pragma once
// The registry of playing particle systems: the unordered list of active systems (each
// system knows its index, so removal swaps the last one in), the global random source that
// seeds systems with autoRandomSeed, and the fences that the renderer and the update jobs
// hand to the main thread.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystem;

class alignas(64) ParticleSystemManager
{
public:
    ParticleSystemManager();
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // A listed system is left where it is.
    void AddActive(ParticleSystem& system);
    // The last system takes the removed one's place; an unlisted system is ignored.
    void RemoveActive(ParticleSystem& system);
    const dynamic_array<ParticleSystem*>& GetActive() const { return m_Active; }

    // CompletePendingUpdate(system, false) for every active system in list order.
    void CompleteAllPendingUpdates();

    RandomGenerator& GetRandom() { return m_Random; }

    void SetRenderFence(const JobFence& fence) { m_RenderFence = fence; }
    // Safe from any thread.
    void PushPendingFence(const JobFence& fence);
    // Waits for the renderer's fence and every pending fence, and forgets them.
    void SyncAllFences();

private:
    struct FenceNode
    {
        JobFence fence;
        FenceNode* next;
    };

    dynamic_array<ParticleSystem*> m_Active;
    JobFence m_RenderFence;
    std::atomic<FenceNode*> m_PendingFences{nullptr};
    RandomGenerator m_Random;
};

// The manager of the running particle module; null before start-up and after shut-down.
ParticleSystemManager* GetParticleSystemManager();
void InitializeParticleSystemManager();
void CleanupParticleSystemManager();
