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
    void AddInUse() { m_InUse.fetch_add(1, std::memory_order_relaxed); }
    // Producer: returns a buffer from Take that was never counted in use nor shared.
    void ReturnUnused(PacketBuffer* buffer);
    // One more holder of a buffer already taken; each holder gives it back once.
    void AddReference(PacketBuffer* buffer);
    // True when a limited take would be refused.
    bool IsFull() const { return InUse() > m_Limit; }
    // Drops one use and one reference; the last reference returns the buffer to the pool,
    // or, released on the consuming thread, to the recycle queue.
    void GiveBack(PacketBuffer* buffer, bool onConsumingThread);

    SpscQueue<PacketBuffer>& Delivery() { return m_Delivery; }
    uint32_t PayloadSize() const { return m_PayloadSize; }
    uint32_t Limit() const { return m_Limit; }
    uint32_t InUse() const { return m_InUse.load(std::memory_order_relaxed); }
    const char* Name() const { return m_Name; }

private:
    const char* m_Name;
    FixedSizePool m_Pool;
    uint32_t m_PayloadSize;
    SpscQueue<PacketBuffer> m_Delivery;
    SpscQueue<PacketBuffer> m_Recycle;
    uint32_t m_Limit;
    std::atomic<uint32_t> m_InUse{0};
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
    uint32_t InUse() const { return m_InUse.load(std::memory_order_relaxed); }
    uint32_t Limit() const { return m_Limit; }

private:
    FixedSizePool m_Pool;
    SpscQueue<MessageEvent> m_Recycle;
    uint32_t m_Limit;
    std::atomic<uint32_t> m_InUse{0};
};
} // namespace NNET
