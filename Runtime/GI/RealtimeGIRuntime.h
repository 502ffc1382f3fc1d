#pragma once
// The real-time GI runtime as the lights see it: the light falloff table the runtime
// lights point and spot lights with. Every light's GI record holds a counted reference to
// the table it took, so a runtime may replace its table while records (and the jobs that
// hold light records) still read the old one. Until a runtime is installed the null
// runtime answers: no table, and GI records hold none.

#include <atomic>
#include <cstdint>

// 16 falloff values shared by every light; counted, freed with the last reference.
class LightFalloffTable
{
public:
    // A table with one reference, the caller's.
    static LightFalloffTable* Create(const float values[16]);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    float values[16] = {};

private:
    LightFalloffTable() = default;
    std::atomic<int32_t> m_RefCount{1};
};

class RealtimeGIRuntime
{
public:
    virtual ~RealtimeGIRuntime() = default;
    // The runtime's current table (no reference is handed over), null for none.
    virtual LightFalloffTable* GetLightFalloffTable() = 0;
};

// The runtime without GI: no falloff table.
class NullRealtimeGIRuntime final : public RealtimeGIRuntime
{
public:
    LightFalloffTable* GetLightFalloffTable() override { return nullptr; }
};

// The installed runtime; the null runtime until one is set (null sets it back).
RealtimeGIRuntime& GetRealtimeGIRuntime();
void SetRealtimeGIRuntime(RealtimeGIRuntime* runtime);

// A light's record for the real-time GI front end: a counted reference to the falloff
// table. A copy takes its own reference; the record releases its reference when it goes.
class GILightRecord
{
public:
    GILightRecord() = default;
    GILightRecord(const GILightRecord& other);
    GILightRecord& operator=(const GILightRecord& other);
    ~GILightRecord();

    // Takes the installed runtime's current table in place of the one held.
    void RefreshFalloffTable();
    const LightFalloffTable* GetFalloffTable() const { return m_Falloff; }

private:
    void Hold(LightFalloffTable* table);

    LightFalloffTable* m_Falloff = nullptr;
};
