#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"

#include <mutex>

namespace NuvroEngine::Analytics
{
namespace
{
// Released records, linked through their own pointer so that pooling allocates nothing.
// Never destroyed, so that a record released while the process ends still finds it.
struct RecordPool
{
    std::mutex mutex;
    AnalyticsEventRecord* head = nullptr;
    size_t count = 0;
};

RecordPool& Pool()
{
    static RecordPool* pool = new RecordPool();
    return *pool;
}

void ClearText(std::string& text)
{
    if (text.capacity() > AnalyticsEventRecord::kPooledTextCapacity)
        std::string().swap(text);
    else
        text.clear();
}
} // namespace

AnalyticsEventRecord* AnalyticsEventRecord::Create()
{
    RecordPool& pool = Pool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (AnalyticsEventRecord* record = pool.head)
        {
            pool.head = record->m_NextPooled;
            --pool.count;
            record->m_NextPooled = nullptr;
            record->m_ReferenceCount.store(1, std::memory_order_relaxed);
            return record;
        }
    }
    return new AnalyticsEventRecord(std::string(), std::string());
}

void AnalyticsEventRecord::Recycle(AnalyticsEventRecord* record)
{
    ClearText(record->m_TypeName);
    ClearText(record->m_Json);
    ClearText(record->m_DispatcherText);
    record->m_Flags = 0;
    record->m_VersionMarker = 0;
    record->m_Owner = nullptr;
    RecordPool& pool = Pool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.count < kPoolCapacity)
        {
            record->m_NextPooled = pool.head;
            pool.head = record;
            ++pool.count;
            return;
        }
    }
    delete record;
}

void AnalyticsEventRecord::TrimPool()
{
    RecordPool& pool = Pool();
    AnalyticsEventRecord* records;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        records = pool.head;
        pool.head = nullptr;
        pool.count = 0;
    }
    while (records != nullptr)
    {
        AnalyticsEventRecord* next = records->m_NextPooled;
        delete records;
        records = next;
    }
}

size_t AnalyticsEventRecord::CountPooled()
{
    RecordPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.count;
}
} // namespace NuvroEngine::Analytics
