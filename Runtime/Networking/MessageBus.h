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

    SpscQueue<PacketBuffer>& Delivery() { return m_Delivery; }
    uint32_t PayloadSize() const { return m_PayloadSize; }
    uint32_t Limit() const { return m_Limit; }
    uint32_t InUse() const { return m_InUse.Value(); }
    const char* Name() const { return m_Name; }

private:
    const char* m_Name;
    FixedSizePool m_Pool;
    uint32_t m_PayloadSize;
    SpscQueue<PacketBuffer> m_Delivery;
    SpscQueue<PacketBuffer> m_Recycle;
    uint32_t m_Limit;
    InUseCount m_InUse;
};

// The same shape for event records: a host's "ReceivedEventBus" (the reactor takes, the
// user gives back) and "SentEventBus" (the user takes, the reactor gives back).
class EventBus
{
public:
    EventBus(const char* name, uint32_t limit);
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Producer: a cleared event counted in use, or null when none could be had.
    MessageEvent* Take();
    // As Take, but null when the in-use count already reached the limit.
    MessageEvent* TakeLimited();
    void GiveBack(MessageEvent* event, bool onConsumingThread);
    bool IsFull() const { return InUse() >= m_Limit; }
    uint32_t InUse() const { return m_InUse.Value(); }
    uint32_t Limit() const { return m_Limit; }

private:
    FixedSizePool m_Pool;
    SpscQueue<MessageEvent> m_Recycle;
    uint32_t m_Limit;
    InUseCount m_InUse;
};
} // namespace NNET
