/*
 * Answers material lookups from a map, so tests can run code that draws with materials without
 * making any. AcquireSharedData acts as the loading path: it marks the entry loaded and its record
 * ready. The Try and IsReady queries only report the state that a test set through Get or the
 * record from Add.
 */
#pragma once
// A table of materials by instance ID for tests: each entry owns one reference to its
// shared data, a custom render queue and a loaded flag; the default material is one more
// record. Install it with SetMaterialAccess.

#include <cstdint>
#include <map>

#include "Runtime/Shaders/MaterialAccess.h"

class TestMaterialAccess : public MaterialAccess
{
public:
    struct Entry
    {
        SharedMaterialData* data = nullptr;
        int32_t customRenderQueue = -1;
        bool loaded = true;
    };

    TestMaterialAccess() : m_Default(new SharedMaterialData()) { m_Default->SetReady(true); }
    ~TestMaterialAccess() override
    {
        // Drops only the table's own references; a record that a draw still holds lives until that
        // draw releases it.
        for (auto& entry : m_Entries)
            ReleaseSharedMaterialData(entry.second.data);
        ReleaseSharedMaterialData(m_Default);
    }

    // A new record with the two keys; the table keeps one reference.
    SharedMaterialData* Add(int32_t materialID, uint32_t stateKey, uint32_t shadowCasterKey, int32_t customRenderQueue = -1)
    {
        // The constructor's count of 1 becomes the table's reference, so no AddRef follows. The
        // caller gets a borrowed pointer, which adding the same ID again may leave dangling.
        SharedMaterialData* data = new SharedMaterialData();
        data->stateKey = stateKey;
        data->shadowCasterKey = shadowCasterKey;
        data->SetReady(true);
        Entry& entry = m_Entries[materialID];
        ReleaseSharedMaterialData(entry.data);
        entry = Entry{data, customRenderQueue, true};
        return data;
    }
    // An unknown ID gets a new entry with null data, which the lookups below still treat as not
    // loaded.
    Entry& Get(int32_t materialID) { return m_Entries[materialID]; }
    SharedMaterialData* GetDefault() const { return m_Default; }
    int GetAcquireCount() const { return m_AcquireCount; }

    SharedMaterialData* AcquireSharedData(int32_t materialID, int32_t& customRenderQueue) override
    {
        // Misses count too, while the Try path and the default record do not.
        ++m_AcquireCount;
        auto found = m_Entries.find(materialID);
        if (found == m_Entries.end() || found->second.data == nullptr)
            return nullptr;
        found->second.loaded = true;
        found->second.data->SetReady(true);
        customRenderQueue = found->second.customRenderQueue;
        return AcquireSharedMaterialData(found->second.data);
    }
    SharedMaterialData* TryAcquireSharedData(int32_t materialID, int32_t& customRenderQueue, bool& loaded) override
    {
        auto found = m_Entries.find(materialID);
        loaded = found != m_Entries.end() && found->second.loaded && found->second.data != nullptr;
        if (!loaded)
            return nullptr;
        // The queue is written before the readiness check, so a loaded entry whose record is not
        // ready gives its queue, loaded = true and a null record.
        customRenderQueue = found->second.customRenderQueue;
        return found->second.data->IsReady() ? AcquireSharedMaterialData(found->second.data) : nullptr;
    }
    bool IsSharedDataReady(int32_t materialID, bool& loaded) override
    {
        auto found = m_Entries.find(materialID);
        loaded = found != m_Entries.end() && found->second.loaded && found->second.data != nullptr;
        return loaded && found->second.data->IsReady();
    }
    SharedMaterialData* AcquireDefaultSharedData() override { return AcquireSharedMaterialData(m_Default); }

private:
    std::map<int32_t, Entry> m_Entries;
    SharedMaterialData* m_Default;
    int m_AcquireCount = 0;
};
