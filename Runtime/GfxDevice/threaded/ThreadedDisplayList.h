#pragma once
// A display list: device commands recorded once by the client and replayed many times,
// each time with shader values taken afresh from a property source. The list keeps the
// recorded bytes and the patch records that say where each refreshed value goes.
// Lists are shared between the main thread and the render thread: a call in transit
// holds a reference, so the caller may release its own at once.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParamSet.h"

class GfxDeviceClient;
struct GfxRecordingContext;

class GfxDisplayList
{
public:
    virtual ~GfxDisplayList() = default;
    virtual void Call(const GpuPropertyValues* properties) = 0;

    void AddReference() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys the list on whichever thread drops it.
    void Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_References{1};
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    ThreadedDisplayList(GfxDeviceClient& client, const GfxRecordingContext& context);
    void Call(const GpuPropertyValues* properties) override;

    const std::vector<uint8_t>& GetRecordedBytes() const { return m_Bytes; }
    // Writes the values of every patch record into `destination`, kind after kind (the
    // layout a call carries through the stream).
    void FillPatchValues(const GpuPropertyValues* properties, const BuiltinShaderParams& builtins, int kind, uint8_t* destination) const;
    uint32_t GetPatchBlockSize(int kind) const;
    // Copies a call's patch block of one kind into the recorded bytes.
    void ApplyPatchBlock(int kind, const uint8_t* block);

private:
    GfxDeviceClient& m_Client;
    std::vector<uint8_t> m_Bytes;
    GpuPatchList m_Patches;
    bool m_StageFlagsRecorded = false;
    bool m_StageFlags[6] = {};
    uint32_t m_StencilRefBits = 0;
};
