#pragma once
// The runtime form of a material: the property sheet built from the shader and the saved
// values, the keyword bits, the two render-state keys, the tag overrides and the disabled
// passes. Reference counted, so a draw can keep the form it was given while the main
// thread goes on changing the material: the material holds one reference, every draw
// that acquires the record another. The material copies a record someone else holds
// before it writes (copy-on-write), so a held record never changes under its holder.
// Acquire and release are one atomic operation each; the holder that releases the last
// reference destroys the record, on whatever thread it runs.
//
// The copies a material makes before a write come from CreateCopy: their last release
// hands them to a small pool instead of freeing them, and the next copy takes one from
// there and copies into the storage it already has, so writing a material while draws
// hold its record costs no allocation once the pool has a record of the right size.

#include <atomic>
#include <cstdint>
#include <utility>

#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;

class SharedMaterialData final
{
public:
    enum Flags : uint8_t
    {
        kPropertiesBuilt = 1 << 0,
        kInstancingEnabled = 1 << 1,
        kStateRefreshPending = 1 << 2,
    };
    // (tag id, value tag id), sorted by tag id, one pair per tag.
    typedef std::pair<int32_t, int32_t> TagOverride;

    explicit SharedMaterialData(MemLabelId label = kMemMaterial);
    // A record the last release hands to destroy instead of deleting it.
    SharedMaterialData(MemLabelId label, void (*destroy)(SharedMaterialData*));
    // A copy with its own reference count of 1.
    SharedMaterialData(const SharedMaterialData& other);
    SharedMaterialData& operator=(const SharedMaterialData&) = delete;
    ~SharedMaterialData();

    // A copy of other with a reference count of 1, in a record from the pool when one waits
    // there under other's memory label; the copy goes back to the pool when released.
    static SharedMaterialData* CreateCopy(const SharedMaterialData& other);
    // Frees the records waiting in the pool (when the engine cleans up its objects); those
    // the main thread released only when called on the main thread.
    static void FreePooledRecords();
    // Records waiting in the pool, for tests; those the main thread released count only
    // when called on the main thread.
    static int GetPooledRecordCount();

    // Records live in the materials' memory, whoever creates them.
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // `count` references in one change, for a holder that hands one record to many draws.
    void AddRefs(int32_t count) { m_RefCount.fetch_add(count, std::memory_order_relaxed); }
    // One read-modify-write with acquire and release ordering: every holder's reads of the
    // record happen before the last holder destroys it (the same guarantee as a release
    // decrement followed by an acquire fence, in a form the thread sanitizer follows).
    // The last release destroys the record through the function its constructor stored,
    // so code that only holds and releases records (the device layer's render nodes) needs
    // nothing of the library that makes them.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            m_Destroy(this);
    }
    // `count` references released in one change, with the same ordering as Release.
    void ReleaseRefs(int32_t count)
    {
        if (m_RefCount.fetch_sub(count, std::memory_order_acq_rel) == count)
            m_Destroy(this);
    }
    // Acquire ordering: a count of 1 seen here means every other holder's reads of the
    // record happened before, so the owner may write it in place.
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    bool HasFlag(uint8_t flag) const { return (flags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on) { flags = on ? uint8_t(flags | flag) : uint8_t(flags & ~flag); }
    bool ArePropertiesBuilt() const { return HasFlag(kPropertiesBuilt); }
    // Built and with current render-state keys: what a draw off the main thread may take.
    bool IsReady() const { return (flags & (kPropertiesBuilt | kStateRefreshPending)) == kPropertiesBuilt; }
    void SetReady(bool ready)
    {
        SetFlag(kPropertiesBuilt, ready);
        SetFlag(kStateRefreshPending, false);
    }

    // A value of 0 or less removes the tag's pair; any other inserts or replaces it.
    void SetTagOverride(int32_t tag, int32_t value);
    // The overriding value's id, 0 when the tag has none.
    int32_t GetTagOverride(int32_t tag) const;

    Shader* shader = nullptr; // the shader the sheet was built from; not owned
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    // The shadow-caster key groups shadow casters; the state key picks a pass's render state.
    uint32_t shadowCasterKey = 0;
    uint32_t stateKey = 0;
    uint8_t flags = 0;
    int32_t ownerMaterial = 0; // the material whose properties were last built into it
    dynamic_array<int32_t> disabledPasses;
    dynamic_array<TagOverride> tagOverrides;

private:
    static void Destroy(SharedMaterialData* data);
    static void ReturnToPool(SharedMaterialData* data);
    // Every value of other except its label, reference count and destroy function.
    void AssignContents(const SharedMaterialData& other);

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    void (*m_Destroy)(SharedMaterialData*) = &Destroy;
};

// A counted reference taken on a possibly null record.
inline SharedMaterialData* AcquireSharedMaterialData(SharedMaterialData* data)
{
    if (data != nullptr)
        data->AddRef();
    return data;
}

inline void ReleaseSharedMaterialData(SharedMaterialData* data)
{
    if (data != nullptr)
        data->Release();
}
