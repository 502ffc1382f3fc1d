/*
 * Hands out material records by raising a plain counter in an entry, and settles the real
 * reference count in one change when the entry is dropped. Caches nest on a thread: each remembers
 * the one it replaced and restores it when it goes.
 */
#include "Runtime/Graphics/RenderScene/RenderNodeMaterialCache.h"

#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
constinit thread_local RenderNodeMaterialCache* t_CurrentCache = nullptr;
}

RenderNodeMaterialCache::RenderNodeMaterialCache(const PagedScratchBuffer& scratch, dynamic_array<RenderNodeRecordReferences>* ledger)
    : m_Scratch(&scratch), m_Ledger(ledger), m_Previous(t_CurrentCache)
{
    t_CurrentCache = this;
}

RenderNodeMaterialCache::~RenderNodeMaterialCache()
{
    // Out of order, restoring m_Previous could make a destroyed cache current.
    DebugAssertMsg(t_CurrentCache == this, "render node material caches go in the reverse order they came");
    for (Entry& entry : m_Entries)
        Drop(entry);
    t_CurrentCache = m_Previous;
}

RenderNodeMaterialCache* RenderNodeMaterialCache::GetCurrent(const PagedScratchBuffer& scratch)
{
    RenderNodeMaterialCache* cache = t_CurrentCache;
    return cache != nullptr && cache->m_Scratch == &scratch ? cache : nullptr;
}

void RenderNodeMaterialCache::Drop(Entry& entry)
{
    // The first reference was counted by the lookup: with 5 handed out, 4 are added here, while
    // the ledger gets all 5.
    if (entry.data != nullptr && entry.handedOut > 1)
        entry.data->AddRefs(entry.handedOut - 1);
    if (m_Ledger != nullptr && entry.data != nullptr && entry.handedOut > 0)
        m_Ledger->push_back(RenderNodeRecordReferences{entry.data, entry.handedOut});
    entry = Entry();
}

void RenderNodeMaterialCache::List(int32_t materialID, SharedMaterialData* data, int32_t customRenderQueue)
{
    Entry* target = nullptr;
    for (Entry& entry : m_Entries)
        if (!entry.listed)
        {
            target = &entry;
            break;
        }
    if (target == nullptr)
    {
        // Entries are replaced in turn: a fifth material takes entry 0, a sixth entry 1.
        target = &m_Entries[m_NextReplaced];
        m_NextReplaced = (m_NextReplaced + 1) % kEntryCount;
        Drop(*target);
    }
    target->data = data;
    target->materialID = materialID;
    target->customRenderQueue = customRenderQueue;
    // A null record is listed as well, so Take can answer for its ID without a new lookup.
    target->handedOut = data != nullptr ? 1 : 0;
    target->listed = true;
}

SharedMaterialData* RenderNodeMaterialCache::Acquire(SharedMaterialData* data)
{
    if (data == nullptr)
        return nullptr;
    // Matches by record, so it does not matter which material ID listed it.
    for (Entry& entry : m_Entries)
        if (entry.data == data)
        {
            ++entry.handedOut;
            return data;
        }
    data->AddRef();
    if (m_Ledger != nullptr)
        m_Ledger->push_back(RenderNodeRecordReferences{data, 1});
    return data;
}

int64_t RenderNodeMaterialCache::GetHandedOutTotal() const
{
    int64_t total = 0;
    // Without a ledger, references of entries already dropped are missing from the total.
    if (m_Ledger != nullptr)
        for (const RenderNodeRecordReferences& references : *m_Ledger)
            total += references.count;
    for (const Entry& entry : m_Entries)
        total += entry.handedOut;
    return total;
}
