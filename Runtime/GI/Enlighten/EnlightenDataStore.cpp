/*
 * Keeps the precomputed GI records, first as pending lists per scene and, after ActivateScene, in
 * maps keyed by the hash of their GUID. The store owns the records' memory and frees it by
 * explicit Release calls, so each record must be released once, by whichever container holds it
 * last. The lock covers adding, HasPendingScene and ActivateScene. The Find and Drop methods take
 * no lock and must not run alongside an activation.
 */
#include "Runtime/GI/Enlighten/EnlightenDataStore.h"

EnlightenDataStore::~EnlightenDataStore()
{
    // Records still held (loaded or pending) own kit memory: release them all.
    for (auto& [hash, record] : m_Systems)
        record.Release();
    for (auto& [hash, record] : m_ProbeSets)
        record.Release();
    for (auto& [scene, list] : m_PendingSystems)
        for (RadiosityData& record : list)
            record.Release();
    for (auto& [scene, list] : m_PendingProbeSets)
        for (ProbeSetData& record : list)
            record.Release();
}

void EnlightenDataStore::AddPendingSystem(int32_t sceneHandle, const RadiosityData& record)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_PendingSystems[sceneHandle].push_back(record);
}

void EnlightenDataStore::AddPendingProbeSet(int32_t sceneHandle, const ProbeSetData& record)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_PendingProbeSets[sceneHandle].push_back(record);
}

bool EnlightenDataStore::HasPendingScene(int32_t sceneHandle)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_PendingSystems.count(sceneHandle) != 0 || m_PendingProbeSets.count(sceneHandle) != 0;
}

// Moves a scene's pending records into the loaded maps. A scene with nothing pending is left
// alone, and a second call finds nothing because the lists are erased.
void EnlightenDataStore::ActivateScene(int32_t sceneHandle)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto systems = m_PendingSystems.find(sceneHandle);
    if (systems != m_PendingSystems.end())
    {
        for (RadiosityData& record : systems->second)
        {
            const Hash128 hash = GuidToHash(record.m_SystemGuid);
            // The first record with a given GUID wins. If scenes 1 and 2 both bring the same
            // system, scene 2's copy is released and the GUID is not added again, which keeps
            // m_LoadedSystems in step with the map.
            if (m_Systems.emplace(hash, record).second)
                m_LoadedSystems.Add(record.m_SystemGuid);
            else
                record.Release();
        }
        // The list is erased without Release, because the memory of its records now belongs to the
        // map or has just been freed.
        m_PendingSystems.erase(systems);
    }
    auto probeSets = m_PendingProbeSets.find(sceneHandle);
    if (probeSets != m_PendingProbeSets.end())
    {
        for (ProbeSetData& record : probeSets->second)
        {
            const Hash128 hash = GuidToHash(record.m_ProbeSetGuid);
            if (m_ProbeSets.emplace(hash, record).second)
                m_LoadedProbeSets.Add(record.m_ProbeSetGuid);
            else
                record.Release();
        }
        m_PendingProbeSets.erase(probeSets);
    }
}

// The pointer leads to the map's own record, so it is dead once that system is dropped. Null means
// not loaded, even if the record is still pending.
RadiosityData* EnlightenDataStore::FindSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    return found != m_Systems.end() ? &found->second : nullptr;
}

ProbeSetData* EnlightenDataStore::FindProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    return found != m_ProbeSets.end() ? &found->second : nullptr;
}

void EnlightenDataStore::DropSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    if (found != m_Systems.end())
    {
        // Erasing the entry does not free the record's memory, so Release has to come first.
        found->second.Release();
        m_Systems.erase(found);
    }
    m_LoadedSystems.EraseKey(hash);
}

void EnlightenDataStore::DropProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    if (found != m_ProbeSets.end())
    {
        found->second.Release();
        m_ProbeSets.erase(found);
    }
    m_LoadedProbeSets.EraseKey(hash);
}

void EnlightenDataStore::DropSystemsNotWanted(GuidSet& wanted)
{
    // Hashes are gathered first because DropSystem erases from m_Systems, which would break the
    // loop running over it. With A, B and C loaded and only B wanted, A and C are dropped; an
    // empty wanted set drops everything.
    std::vector<Hash128> drop;
    for (const auto& [hash, record] : m_Systems)
        if (!wanted.Contains(hash))
            drop.push_back(hash);
    for (const Hash128& hash : drop)
        DropSystem(hash);
}

void EnlightenDataStore::DropProbeSetsNotWanted(GuidSet& wanted)
{
    // Gathered first for the same reason as in DropSystemsNotWanted; pending probe sets are not
    // touched.
    std::vector<Hash128> drop;
    for (const auto& [hash, record] : m_ProbeSets)
        if (!wanted.Contains(hash))
            drop.push_back(hash);
    for (const Hash128& hash : drop)
        DropProbeSet(hash);
}
