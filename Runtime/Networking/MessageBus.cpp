#include "Runtime/Networking/MessageBus.h"

#include <new>

namespace NNET
{
namespace
{
// A buffer's header and payload, rounded up so that every element of a block starts on the
// header's alignment, whatever packet size the library is configured with.
uint32_t ElementSize(uint32_t payloadSize)
{
    constexpr uint32_t kAlignment = alignof(PacketBuffer);
    return (uint32_t(sizeof(PacketBuffer)) + payloadSize + kAlignment - 1) / kAlignment * kAlignment;
}

// 1,024 elements a block, in whole 4 KB pages, and one page more.
uint32_t BlockSizeOf(uint32_t elementSize)
{
    const uint64_t bytes = uint64_t(elementSize) * 1024;
    return uint32_t(bytes - bytes % FixedSizePool::kBlockGranularity) + FixedSizePool::kBlockGranularity;
}
} // namespace

MessageBus::MessageBus(const char* name, uint32_t payloadSize, uint32_t limit)
    : m_Name(name), m_Pool(kMemNnet, name, ElementSize(payloadSize), BlockSizeOf(ElementSize(payloadSize)), alignof(PacketBuffer)), m_PayloadSize(payloadSize), m_Delivery(1),
      m_Recycle(1), m_Limit(limit == 0 ? 0xFFFFFFFFu : limit)
{
}

MessageBus::~MessageBus()
{
    // Buffers still queued belong to the pool's blocks, which go with it.
}

PacketBuffer* MessageBus::Take()
{
    if (PacketBuffer* kept = m_Kept)
    {
        m_Kept = kept->links[0];
        kept->links[0] = nullptr;
        return Clear(kept);
    }
    PacketBuffer* buffer = m_Recycle.Pop();
    if (buffer == nullptr)
    {
        void* memory = m_Pool.Allocate();
        if (memory == nullptr)
            return nullptr;
        // Every field but the address area, which a read fills and a send never looks at
        // (as in a buffer from the recycle queue).
        buffer = new (memory) PacketBuffer;
        buffer->links[0] = buffer->links[1] = nullptr;
        buffer->hostId = 0;
        buffer->worker = 0;
        buffer->owner = kPacketOwnerPool;
        buffer->receiveTime = 0;
    }
    return Clear(buffer);
}

PacketBuffer* MessageBus::Clear(PacketBuffer* buffer)
{
    buffer->capacity = uint16_t(m_PayloadSize);
    buffer->length = 0;
    buffer->addressLength = kPacketAddressAreaSize;
    // Out of the pool, the recycle queue or an event that carried it back, the buffer has
    // no other holder.
    buffer->referenceCount.store(1, std::memory_order_relaxed);
    return buffer;
}

PacketBuffer* MessageBus::TakeLimited()
{
    if (InUse() > m_Limit)
        return nullptr;
    return Take();
}

void MessageBus::ReturnUnused(PacketBuffer* buffer)
{
    buffer->referenceCount.store(0, std::memory_order_relaxed);
    m_Pool.Deallocate(buffer);
}

void MessageBus::AddReference(PacketBuffer* buffer)
{
    m_InUse.AddOnProducer();
    buffer->referenceCount.fetch_add(1, std::memory_order_acq_rel);
}

void MessageBus::GiveBack(PacketBuffer* buffer, bool onConsumingThread)
{
    m_InUse.Drop(onConsumingThread);
    // The only holder needs no locked decrement: no one else can add a reference, and the
    // acquire load sees what the holders before it did. The next take sets the count anew.
    if (buffer->referenceCount.load(std::memory_order_acquire) != 1 && buffer->referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0)
        return;
    if (onConsumingThread)
    {
        // Only the producing thread touches the pool. Without a queue node the buffer
        // stays unused until the pool goes.
        m_Recycle.Push(buffer);
        return;
    }
    m_Pool.Deallocate(buffer);
}

EventBus::EventBus(const char* name, uint32_t limit, MessageBus* carriedBuffers, GoesOn goesOn)
    : m_Pool(kMemNnet, name, uint32_t(sizeof(MessageEvent)), BlockSizeOf(uint32_t(sizeof(MessageEvent))), 16), m_Recycle(1),
      m_Limit(limit == 0 ? 0xFFFFFFFFu : limit), m_CarriedBuffers(carriedBuffers), m_GoesOn(goesOn)
{
}

EventBus::~EventBus()
{
    // The buffers that events still carry go back to their bus, which outlives this one:
    // through its recycle queue when this bus goes on the thread that gave the events back,
    // kept for the next take when it goes on the thread that takes them.
    if (m_CarriedBuffers == nullptr)
        return;
    while (MessageEvent* event = m_Recycle.Pop())
    {
        if (event->buffer == nullptr)
            continue;
        if (m_GoesOn == GoesOn::kProducer)
            m_CarriedBuffers->KeepCarried(event->buffer);
        else
            m_CarriedBuffers->GiveBackCarried(event->buffer);
    }
}

MessageEvent* EventBus::Take(PacketBuffer** carried)
{
    MessageEvent* event = m_Recycle.Pop();
    PacketBuffer* buffer = nullptr;
    if (event == nullptr)
    {
        void* memory = m_Pool.Allocate();
        if (memory == nullptr)
        {
            if (carried != nullptr)
                *carried = nullptr;
            return nullptr;
        }
        event = static_cast<MessageEvent*>(memory);
    }
    else if (m_CarriedBuffers != nullptr)
        buffer = event->buffer;
    new (event) MessageEvent();
    event->owner = kEventOwnerPool;
    m_InUse.AddOnProducer();
    if (carried != nullptr)
        *carried = buffer;
    else if (buffer != nullptr)
        m_CarriedBuffers->KeepCarried(buffer);
    return event;
}

MessageEvent* EventBus::TakeLimited(PacketBuffer** carried)
{
    if (IsFull())
    {
        if (carried != nullptr)
            *carried = nullptr;
        return nullptr;
    }
    return Take(carried);
}

void EventBus::GiveBackCarrying(MessageEvent* event)
{
    m_InUse.DropOnConsumer();
    if (m_Recycle.Push(event))
        return;
    // Without a queue node the event stays unused until the pool goes; its buffer goes
    // back on its own.
    m_CarriedBuffers->GiveBackCarried(event->buffer);
}

void EventBus::GiveBack(MessageEvent* event, bool onConsumingThread)
{
    m_InUse.Drop(onConsumingThread);
    if (onConsumingThread && m_Recycle.Push(event))
        return;
    if (!onConsumingThread)
        m_Pool.Deallocate(event);
    // Without a queue node the event stays unused until the pool goes.
}
} // namespace NNET
