#pragma once
// The material records a render node job hands to the nodes it fills. Renderers filled
// one after another mostly share their materials, so while a cache is current on a
// thread, the job fills there into the job's scratch look each material up once and
// count the references of all the nodes that take its record as one change, made when
// the cache goes (or drops the entry for another material).
//
// Lifetime: the first lookup of a material takes one counted reference, which the cache
// keeps while it lists the record; when the entry goes, the references of the nodes are
// counted, that first one among them. The nodes filled through a cache must therefore
// not be released before it goes: they are the job's own (fills into any other scratch,
// such as those of jobs a renderer's fill runs while it waits, count at once), and a
// render node queue releases its nodes in its clean-up, after the jobs that filled them.
//
// With a ledger, every reference the cache hands out is also written there when its entry
// goes (the record and the number handed out, which were counted on the record), and an
// unlisted record's reference as it is counted: the ledger then holds exactly the
// references of the nodes filled through the cache, for a clean-up by record.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class PagedScratchBuffer;
class SharedMaterialData;
struct RenderNodeRecordReferences;

class RenderNodeMaterialCache
{
public:
    // Becomes the current thread's cache, for fills into `scratch`, until it goes; the one
    // it replaces is current again then.
    explicit RenderNodeMaterialCache(const PagedScratchBuffer& scratch, dynamic_array<RenderNodeRecordReferences>* ledger = nullptr);
    ~RenderNodeMaterialCache();
    RenderNodeMaterialCache(const RenderNodeMaterialCache&) = delete;
    RenderNodeMaterialCache& operator=(const RenderNodeMaterialCache&) = delete;

    // The current thread's cache when it serves fills into `scratch`, else null.
    static RenderNodeMaterialCache* GetCurrent(const PagedScratchBuffer& scratch);

    // The record and custom render queue listed for the material ID, with one more node
    // reference on the record; false when the ID is not listed.
    bool Take(int32_t materialID, SharedMaterialData*& data, int32_t& customRenderQueue)
    {
        for (Entry& entry : m_Entries)
            if (entry.listed && entry.materialID == materialID)
            {
                data = entry.data;
                customRenderQueue = entry.customRenderQueue;
                entry.handedOut += data != nullptr ? 1 : 0;
                return true;
            }
        return false;
    }
    // Lists what the lookup of the material ID gave: the record (null for none) carries
    // one counted reference, which the cache keeps; the node that asked is handed one.
    void List(int32_t materialID, SharedMaterialData* data, int32_t customRenderQueue);
    // One more reference on a record: uncounted when the cache lists it, else counted now.
    SharedMaterialData* Acquire(SharedMaterialData* data);
    // With a ledger: how many references the cache has handed to nodes since it came
    // (those the ledger lists and those its entries hold), for checks.
    int64_t GetHandedOutTotal() const;

private:
    struct Entry
    {
        SharedMaterialData* data = nullptr;
        int32_t materialID = 0;
        int32_t customRenderQueue = -1;
        // References handed to nodes, the first of which is the cache's own counted one.
        int32_t handedOut = 0;
        bool listed = false;
    };
    static constexpr int kEntryCount = 4;

    void Drop(Entry& entry);

    Entry m_Entries[kEntryCount];
    int m_NextReplaced = 0;
    const PagedScratchBuffer* m_Scratch = nullptr;
    dynamic_array<RenderNodeRecordReferences>* m_Ledger = nullptr;
    RenderNodeMaterialCache* m_Previous = nullptr;
};
