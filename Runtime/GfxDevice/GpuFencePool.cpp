#include "Runtime/GfxDevice/GpuFencePool.h"

#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
GpuFencePool* s_GpuFencePool = nullptr;

GpuFenceNode* NodeOf(AtomicNode* link)
{
    // The link is the record's first member.
    return reinterpret_cast<GpuFenceNode*>(link);
}
} // namespace

void GpuFencePool::Create()
{
    if (s_GpuFencePool == nullptr)
        s_GpuFencePool = NuvroNew<GpuFencePool>(kMemGfxDevice);
}

void GpuFencePool::Destroy()
{
    if (s_GpuFencePool == nullptr)
        return;
    NuvroDelete(s_GpuFencePool, kMemGfxDevice);
    s_GpuFencePool = nullptr;
}

GpuFencePool* GpuFencePool::Get()
{
    return s_GpuFencePool;
}

GpuFencePool::GpuFencePool()
    : m_Free(AtomicStack::Create(kMemGfxDevice)), m_Pending{AtomicStack::Create(kMemGfxDevice), AtomicStack::Create(kMemGfxDevice)}
{
    for (int i = 0; i < kInitialRecordCount; ++i)
        m_Free->Push(&AllocateRecord()->link);
}

GpuFencePool::~GpuFencePool()
{
    // The pending lists give up their references; a record someone else still holds is
    // that user's to release and is not freed here.
    for (AtomicStack* pending : m_Pending)
        while (AtomicNode* link = pending->Pop())
            Release(NodeOf(link));
    while (AtomicNode* link = m_Free->Pop())
    {
        GpuFenceNode* node = NodeOf(link);
        node->~GpuFenceNode();
        FreeLabeled(node, kMemGfxDevice);
    }
    AtomicStack::Destroy(m_Free);
    AtomicStack::Destroy(m_Pending[0]);
    AtomicStack::Destroy(m_Pending[1]);
}

GpuFenceNode* GpuFencePool::AllocateRecord()
{
    void* memory = AllocateLabeled(sizeof(GpuFenceNode), kMemGfxDevice, alignof(GpuFenceNode), __FILE__, __LINE__);
    m_Allocated.fetch_add(1, std::memory_order_relaxed);
    return new (memory) GpuFenceNode();
}

GpuFenceNode* GpuFencePool::Acquire()
{
    AtomicNode* link = m_Free->Pop();
    GpuFenceNode* node = link != nullptr ? NodeOf(link) : AllocateRecord();
    node->referenceCount.fetch_add(1, std::memory_order_relaxed);
    m_Pending[m_CurrentPending.load(std::memory_order_acquire)]->Push(&node->link);
    return node;
}

void GpuFencePool::Release(GpuFenceNode* fence)
{
    if (fence == nullptr)
        return;
    if (fence->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The last user: only this release touches the handle.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->ReleaseGpuFence(fence);
    fence->fenceHandle = nullptr;
    m_Free->Push(&fence->link);
}

void GpuFencePool::Poll()
{
    const int current = m_CurrentPending.load(std::memory_order_relaxed);
    AtomicStack* pending = m_Pending[current];
    AtomicStack* waiting = m_Pending[1 - current];
    // The main thread's device answers: a threaded client asks the real device with
    // ownership borrowed, never while the render thread runs it.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        device = GetUncheckedRealGfxDevice();
    while (AtomicNode* link = pending->Pop())
    {
        GpuFenceNode* node = NodeOf(link);
        if (device == nullptr || device->HasGpuFencePassed(node))
        {
            node->passCounter.fetch_add(1, std::memory_order_relaxed);
            Release(node);
        }
        else
            waiting->Push(link);
    }
    m_CurrentPending.store(1 - current, std::memory_order_release);
}
