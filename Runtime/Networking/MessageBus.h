#pragma once
// A bus carries packet buffers of one payload size from a producing thread to a consuming
// one: buffers come from a pool, travel through the delivery queue and come back through
// the recycle queue when the consumer releases them, so steady traffic allocates nothing.

#include <atomic>
#include <cstdint>

#include "Runtime/Memory/FixedSizePool.h"
#include "Runtime/Networking/NNetTypes.h"
#include "Runtime/Networking/SpscQueue.h"

namespace NNET
{
// How many buffers or events of a bus are in use. The producing thread raises and lowers
// its word and the consuming thread counts what it gives back in another, each with a
// plain load and store instead of a locked read-modify-write. The consumer's word is read
// first, with acquire: every use it counts was taken, and counted, before, so the value is
// never below zero on any thread.
class InUseCount
{
public:
    void AddOnProducer() { AddAsOnlyWriter(m_Producer, 1); }
    void DropOnProducer() { m_Producer.store(m_Producer.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed); }
    void DropOnConsumer() { AddAsOnlyWriter(m_Consumer, 1, std::memory_order_release); }
    void Drop(bool onConsumingThread) { onConsumingThread ? DropOnConsumer() : DropOnProducer(); }
    uint32_t Value() const
    {
        const uint32_t givenBack = m_Consumer.load(std::memory_order_acquire);
        return m_Producer.load(std::memory_order_relaxed) - givenBack;
    }

private:
    std::atomic<uint32_t> m_Producer{0};
    std::atomic<uint32_t> m_Consumer{0};
};

class MessageBus
{
public:
    // A limit of 0 means none.
    MessageBus(const char* name, uint32_t payloadSize, uint32_t limit);
    ~MessageBus();
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    // Producer: a cleared buffer with one reference, or null when none could be had. The
    // caller counts it in use.
    PacketBuffer* Take();
    // As Take, but null when the in-use count already exceeds the limit.
    PacketBuffer* TakeLimited();
    // Producer.
    void AddInUse() { m_InUse.AddOnProducer(); }
    // Producer: returns a buffer from Take that was never counted in use nor shared.
    void ReturnUnused(PacketBuffer* buffer);
    // Producer: one more holder of a buffer already taken; each holder gives it back once.
    void AddReference(PacketBuffer* buffer);
    // True when a limited take would be refused.
    bool IsFull() const { return InUse() > m_Limit; }
    // Drops one use and one reference; the last reference returns the buffer to the pool,
    // or, released on the consuming thread, to the recycle queue.
    void GiveBack(PacketBuffer* buffer, bool onConsumingThread);
    // Consumer: when the caller is the buffer's only holder, drops its use and lets the
    // caller hand the buffer back with its event (true); the event's bus carries it to the
    // producer, which takes it again with TakeCarried, keeps it for its next take with
    // KeepCarried or returns it with ReturnUnused.
    bool ReleaseToCarry(PacketBuffer* buffer)
    {
        if (buffer->referenceCount.load(std::memory_order_acquire) != 1)
            return false;
        m_InUse.DropOnConsumer();
        return true;
    }
    // Producer: a buffer that came back with its event, as Take gives one.
    PacketBuffer* TakeCarried(PacketBuffer* buffer) { return Clear(buffer); }
    // Producer: a buffer that came back with an event that had no use for it; the next Take
    // hands it out before the recycle queue and the pool.
    void KeepCarried(PacketBuffer* buffer)
    {
        buffer->links[0] = m_Kept;
        m_Kept = buffer;
    }
    // Consumer: a buffer let go with ReleaseToCarry that no event carries back after all.
    void GiveBackCarried(PacketBuffer* buffer) { m_Recycle.Push(buffer); }

    SpscQueue<PacketBuffer>& Delivery() { return m_Delivery; }
    uint32_t PayloadSize() const { return m_PayloadSize; }
    uint32_t Limit() const { return m_Limit; }
    uint32_t InUse() const { return m_InUse.Value(); }
    const char* Name() const { return m_Name; }

private:
    // The length, capacity, address length and single reference of a buffer about to be given.
    PacketBuffer* Clear(PacketBuffer* buffer);

    const char* m_Name;
    FixedSizePool m_Pool;
    uint32_t m_PayloadSize;
    SpscQueue<PacketBuffer> m_Delivery;
    SpscQueue<PacketBuffer> m_Recycle;
    // The producer's own list of buffers kept with KeepCarried, through their first link.
    PacketBuffer* m_Kept = nullptr;
    uint32_t m_Limit;
    InUseCount m_InUse;
};

// The same shape for event records: a host's "ReceivedEventBus" (the reactor takes, the
// user gives back) and "SentEventBus" (the user takes, the reactor gives back). An event
// bus made with a message bus carries buffers of that bus back with their events: one
// recycle push for both. The message bus's producer is the event bus's.
class EventBus
{
public:
    // Which thread the bus goes on, so that the buffers its recycled events still carry go
    // back by that thread's side of their message bus.
    enum class GoesOn
    {
        kConsumer,
        kProducer,
    };
    EventBus(const char* name, uint32_t limit, MessageBus* carriedBuffers = nullptr, GoesOn goesOn = GoesOn::kConsumer);
    ~EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Producer: a cleared event counted in use, or null when none could be had. The buffer
    // it carried back goes to carried when asked for (null when none), else is kept for its
    // message bus's next take.
    MessageEvent* Take(PacketBuffer** carried = nullptr);
    // As Take, but null when the in-use count already reached the limit.
    MessageEvent* TakeLimited(PacketBuffer** carried = nullptr);
    void GiveBack(MessageEvent* event, bool onConsumingThread);
    // Consumer: gives back an event with the buffer it points to, which the buffer's bus
    // let go with ReleaseToCarry.
    void GiveBackCarrying(MessageEvent* event);
    bool IsFull() const { return InUse() >= m_Limit; }
    uint32_t InUse() const { return m_InUse.Value(); }
    uint32_t Limit() const { return m_Limit; }

private:
    FixedSizePool m_Pool;
    SpscQueue<MessageEvent> m_Recycle;
    uint32_t m_Limit;
    InUseCount m_InUse;
    MessageBus* m_CarriedBuffers;
    GoesOn m_GoesOn;
};
} // namespace NNET
