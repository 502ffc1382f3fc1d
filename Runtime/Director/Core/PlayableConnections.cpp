/*
 * Recycles the port records of playables through one lock-free stack per size class, so that
 * connecting playables seldom allocates. Take pops a record or makes one and notes that the class
 * ran dry, Give empties a record and pushes it back, and PreGrow turns those notes into spare
 * records. The stacks hold only the link inside each record, which is why popped nodes are cast
 * back to records.
 */
#include "Runtime/Director/Core/PlayableConnections.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

PlayableConnections::PlayableConnections(int sizeClass) : m_Inputs(kMemDynamicArray), m_Outputs(kMemDynamicArray), m_SizeClass(sizeClass)
{
    m_PoolLink.m_Next = nullptr;
    m_Inputs.reserve(PlayableConnectionPools::CapacityOf(sizeClass));
    m_Outputs.reserve(PlayableConnectionPools::CapacityOf(sizeClass));
}

PlayableConnectionPools::PlayableConnectionPools()
{
    for (int k = 0; k < kSizeClassCount; ++k)
    {
        m_Free[k] = AtomicStack::Create(kMemDirector);
        m_Created[k].store(0, std::memory_order_relaxed);
        m_Grew[k].store(false, std::memory_order_relaxed);
    }
}

// Only records lying in the stacks are freed, so those still taken must be given back first.
PlayableConnectionPools::~PlayableConnectionPools()
{
    for (int k = 0; k < kSizeClassCount; ++k)
    {
        while (AtomicNode* node = m_Free[k]->Pop())
            NuvroDelete(reinterpret_cast<PlayableConnections*>(node), kMemDirector);
        AtomicStack::Destroy(m_Free[k]);
    }
}

PlayableConnections* PlayableConnectionPools::Take(int sizeClass)
{
    Assert(0 <= sizeClass && sizeClass < kSizeClassCount);
    if (AtomicNode* node = m_Free[sizeClass]->Pop())
        return reinterpret_cast<PlayableConnections*>(node);
    m_Created[sizeClass].fetch_add(1, std::memory_order_relaxed);
    m_Grew[sizeClass].store(true, std::memory_order_relaxed);
    return NuvroNew<PlayableConnections>(kMemDirector, sizeClass);
}

void PlayableConnectionPools::Give(PlayableConnections* record)
{
    if (record == nullptr)
        return;
    // The arrays are emptied before the push, since another thread may take the record as soon as
    // it is on the stack.
    record->m_Inputs.clear();
    record->m_Outputs.clear();
    // A class-4 record that grew past its class keeps its larger arrays for reuse.
    m_Free[record->m_SizeClass]->Push(&record->m_PoolLink);
}

void PlayableConnectionPools::PreGrow()
{
    for (int k = 0; k < kSizeClassCount; ++k)
    {
        if (!m_Grew[k].load(std::memory_order_relaxed))
            continue;
        // A class that grew but has records again only loses its mark. With 3 records made and an
        // empty stack, 3 more are pushed and the count becomes 6.
        if (m_Free[k]->IsEmpty())
        {
            const int count = m_Created[k].load(std::memory_order_relaxed);
            for (int i = 0; i < count; ++i)
                m_Free[k]->Push(&NuvroNew<PlayableConnections>(kMemDirector, k)->m_PoolLink);
            m_Created[k].fetch_add(count, std::memory_order_relaxed);
        }
        m_Grew[k].store(false, std::memory_order_relaxed);
    }
}
