#pragma once
// One analytics event queued for sending: its name, its text as one line of JSON, the
// URL a raw event goes to, its flags and its version marker. Shared by reference
// count between the thread that queues it and the worker that adds it to a container.

#include <atomic>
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

    // Count 1, held by the creator.
    AnalyticsEventRecord(std::string typeName, std::string json, int32_t flags = 0, int32_t versionMarker = 0, std::string dispatcherText = std::string())
        : m_TypeName(std::move(typeName)), m_Json(std::move(json)), m_DispatcherText(std::move(dispatcherText)), m_Flags(flags), m_VersionMarker(versionMarker)
    {
    }
    AnalyticsEventRecord(const AnalyticsEventRecord&) = delete;
    AnalyticsEventRecord& operator=(const AnalyticsEventRecord&) = delete;

    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    const std::string& GetTypeName() const { return m_TypeName; }
    const std::string& GetJson() const { return m_Json; }
    const std::string& GetDispatcherText() const { return m_DispatcherText; }
    int32_t GetFlags() const { return m_Flags; }
    int32_t GetVersionMarker() const { return m_VersionMarker; }
    void* GetOwner() const { return m_Owner; }
    void SetOwner(void* owner) { m_Owner = owner; }

private:
    ~AnalyticsEventRecord() = default;

    std::string m_TypeName;
    std::string m_Json;
    std::string m_DispatcherText;
    int32_t m_Flags;
    int32_t m_VersionMarker;
    void* m_Owner = nullptr;
    std::atomic<int32_t> m_ReferenceCount{1};
};
} // namespace NuvroEngine::Analytics
