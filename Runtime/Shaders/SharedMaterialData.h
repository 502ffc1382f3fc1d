#pragma once
// The runtime form of a material that draws hold on to: reference counted, so a render
// node can keep the form it was given while the main thread goes on changing the material.
// The holder that releases the last reference destroys the record. Render jobs acquire
// and release from worker threads; the count is atomic.

#include <atomic>
#include <cstdint>

class SharedMaterialData
{
public:
    SharedMaterialData() = default;
    virtual ~SharedMaterialData() = default;
    SharedMaterialData(const SharedMaterialData&) = delete;
    SharedMaterialData& operator=(const SharedMaterialData&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // The two key words draws sort and batch by: the material state key, then the
    // shadow-caster key.
    uint32_t stateKey = 0;
    uint32_t shadowCasterKey = 0;
    // The properties have been built from the shader; off-main-thread fills take only
    // ready records.
    bool ready = true;

private:
    std::atomic<int32_t> m_RefCount{1};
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
