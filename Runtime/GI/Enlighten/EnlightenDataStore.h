#pragma once
// The realtime GI data of the loaded scenes. A scene's system and probe-set records are
// read on the loading thread into the scene's pending lists (under the lock); when the
// scene has been merged into the active lighting settings the main thread activates
// them: each record moves into the map under its data hash, and a hash already loaded
// by another scene keeps its first record (the duplicate is released). The maps and
// loaded sets are main-thread only.

#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Runtime/GI/Enlighten/GIDataRecords.h"
#include "Runtime/GI/Enlighten/GuidCollections.h"
#include "Runtime/Utilities/Hash128.h"

struct Hash128Order
{
    bool operator()(const Hash128& a, const Hash128& b) const { return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1]; }
};

class EnlightenDataStore
{
public:
    EnlightenDataStore() = default;
    ~EnlightenDataStore();
    EnlightenDataStore(const EnlightenDataStore&) = delete;
    EnlightenDataStore& operator=(const EnlightenDataStore&) = delete;

    // Any thread: the record is kept by value for the scene's activation.
    void AddPendingSystem(int32_t sceneHandle, const RadiosityData& record);
    void AddPendingProbeSet(int32_t sceneHandle, const ProbeSetData& record);
    // Main thread: the scene's pending records join the maps.
    void ActivateScene(int32_t sceneHandle);
    bool HasPendingScene(int32_t sceneHandle);

    RadiosityData* FindSystem(const Hash128& hash);
    ProbeSetData* FindProbeSet(const Hash128& hash);
    void DropSystem(const Hash128& hash);
    void DropProbeSet(const Hash128& hash);
    void DropSystemsNotWanted(GuidSet& wanted);
    void DropProbeSetsNotWanted(GuidSet& wanted);

    GuidSet& GetLoadedSystems() { return m_LoadedSystems; }
    GuidSet& GetLoadedProbeSets() { return m_LoadedProbeSets; }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }

    // Taking the lock once waits for a load still appending on another thread.
    void WaitForPendingAppends() { std::lock_guard<std::mutex> lock(m_Lock); }

private:
    std::mutex m_Lock;
    std::unordered_map<int32_t, std::vector<RadiosityData>> m_PendingSystems;
    std::unordered_map<int32_t, std::vector<ProbeSetData>> m_PendingProbeSets;
    GuidSet m_LoadedSystems;
    std::map<Hash128, RadiosityData, Hash128Order> m_Systems;
    GuidSet m_LoadedProbeSets;
    std::map<Hash128, ProbeSetData, Hash128Order> m_ProbeSets;
};
