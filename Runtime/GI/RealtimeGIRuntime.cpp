/*
 * Holds the installed runtime and the reference counting behind the falloff tables. Every change
 * to a record's table goes through Hold, which keeps the counts balanced.
 */
#include "Runtime/GI/RealtimeGIRuntime.h"

#include <algorithm>

namespace
{
NullRealtimeGIRuntime s_NullRealtimeGIRuntime;
RealtimeGIRuntime* s_RealtimeGIRuntime = &s_NullRealtimeGIRuntime;
} // namespace

LightFalloffTable* LightFalloffTable::Create(const float values[16])
{
    // The count starts at 1, so the caller owes one Release.
    LightFalloffTable* table = new LightFalloffTable();
    std::copy(values, values + 16, table->values);
    return table;
}

void LightFalloffTable::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier use of the table finish before the
    // delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

RealtimeGIRuntime& GetRealtimeGIRuntime()
{
    return *s_RealtimeGIRuntime;
}

void SetRealtimeGIRuntime(RealtimeGIRuntime* runtime)
{
    // Just the pointer is kept, so the runtime must outlive its installation.
    s_RealtimeGIRuntime = runtime != nullptr ? runtime : &s_NullRealtimeGIRuntime;
}

GILightRecord::GILightRecord(const GILightRecord& other)
{
    // m_Falloff is null at this point from its initializer, so Hold releases nothing.
    Hold(other.m_Falloff);
}

GILightRecord& GILightRecord::operator=(const GILightRecord& other)
{
    Hold(other.m_Falloff);
    return *this;
}

GILightRecord::~GILightRecord()
{
    Hold(nullptr);
}

void GILightRecord::RefreshFalloffTable()
{
    Hold(GetRealtimeGIRuntime().GetLightFalloffTable());
}

void GILightRecord::Hold(LightFalloffTable* table)
{
    // The new reference first, so holding the same table again never frees it.
    if (table != nullptr)
        table->AddRef();
    if (m_Falloff != nullptr)
        m_Falloff->Release();
    m_Falloff = table;
}
