#pragma once
// One analytics event queued for sending: its name, its text as one line of JSON, the
// URL a raw event goes to, its flags and its version marker. Shared by reference
// count between the thread that queues it and the worker that adds it to a container.
//
// A record whose last reference goes returns to a pool of released records, with the
// capacity of its texts, so that the next event written takes it again instead of
// allocating a record and its texts. The pool is shared by every thread under a lock
// and keeps at most kPoolCapacity records.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace NuvroEngine::Analytics
{
class AnalyticsEventRecord
{
public:
    enum Flags : int32_t
    {
        kFlushAfter = 1,   // the container is flushed after this event
        kSaveAtOnce = 2,   // the container is saved to disk at once
        kAlwaysAccept = 4, // accepted even while the producer is not running
    };
    enum VersionMarker : int32_t
    {
        kLineFormat = 2, // group header "2"
        kRawEvent = 3,   // group header "3|URL": one raw event per request
    };
    static constexpr size_t kPoolCapacity = 64;
    // A pooled record gives back texts that grew past this, so that one large event does
    // not keep its size in the pool for good.
    static constexpr size_t kPooledTextCapacity = 16 * 1024;

    // Count 1, held by the creator.
    AnalyticsEventRecord(std::string typeName, std::string json, int32_t flags = 0, int32_t versionMarker = 0, std::string dispatcherText = std::string())
        : m_TypeName(std::move(typeName)), m_Json(std::move(json)), m_DispatcherText(std::move(dispatcherText)), m_Flags(flags), m_VersionMarker(versionMarker)
    {
    }
    AnalyticsEventRecord(const AnalyticsEventRecord&) = delete;
    AnalyticsEventRecord& operator=(const AnalyticsEventRecord&) = delete;

    // A record with count 1, empty texts, flags and marker 0: a released one from the pool
    // when there is one, else a new one.
    static AnalyticsEventRecord* Create();
    // Deletes the pooled records.
    static void TrimPool();
    static size_t CountPooled();

    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Recycle(this);
    }
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    const std::string& GetTypeName() const { return m_TypeName; }
    const std::string& GetJson() const { return m_Json; }
    const std::string& GetDispatcherText() const { return m_DispatcherText; }
    int32_t GetFlags() const { return m_Flags; }
    int32_t GetVersionMarker() const { return m_VersionMarker; }
    void* GetOwner() const { return m_Owner; }
    void SetOwner(void* owner) { m_Owner = owner; }

    // Written by the creator while it holds the only reference.
    std::string& TypeNameText() { return m_TypeName; }
    std::string& JsonText() { return m_Json; }
    void SetFlags(int32_t flags) { m_Flags = flags; }
    void SetVersionMarker(int32_t marker) { m_VersionMarker = marker; }

private:
    ~AnalyticsEventRecord() = default;
    // Back to the pool, or deleted when the pool is full.
    static void Recycle(AnalyticsEventRecord* record);

    std::string m_TypeName;
    std::string m_Json;
    std::string m_DispatcherText;
    int32_t m_Flags;
    int32_t m_VersionMarker;
    void* m_Owner = nullptr;
    AnalyticsEventRecord* m_NextPooled = nullptr;
    std::atomic<int32_t> m_ReferenceCount{1};
};
} // namespace NuvroEngine::Analytics
