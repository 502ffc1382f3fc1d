#pragma once
// A single-producer single-consumer linked queue of pointers with a node cache: consumed
// nodes return to the producer's cache, so steady traffic allocates nothing; nodes are
// freed only with the queue. One thread pushes, one thread pops.

#include <atomic>
#include <cstdint>

#include "Runtime/Networking/SingleWriterCounter.h"

namespace NNET
{
class SpscQueueBase
{
public:
    // Allocates capacity + 1 nodes: capacity free nodes and the divider.
    explicit SpscQueueBase(uint32_t capacity);
    ~SpscQueueBase();
    SpscQueueBase(const SpscQueueBase&) = delete;
    SpscQueueBase& operator=(const SpscQueueBase&) = delete;

    // Producer: false when no node could be had (the item is not queued).
    bool PushItem(void* item);
    // Consumer: null when empty.
    void* PopItem();
    // Consumer: whether an item waits. Seeing one, with acquire, sees what its producer did
    // before pushing it.
    bool HasItem() const
    {
        const Node* divider = m_Divider.load(std::memory_order_relaxed);
        return divider != nullptr && divider->next.load(std::memory_order_acquire) != nullptr;
    }

    // Items queued: pushed less popped. Each side writes only its own count, with a plain
    // load and store instead of a locked read-modify-write. The popped count is read first,
    // with acquire: every item it counts was pushed, and counted, before, so the pushed
    // count read after it is never the smaller on any thread.
    uint32_t Count() const
    {
        const uint32_t popped = m_Popped.load(std::memory_order_acquire);
        return m_Pushed.load(std::memory_order_relaxed) - popped;
    }
    uint32_t InitialCapacity() const { return m_Capacity; }
    uint32_t NodesAllocatedBeyondCapacity() const { return m_ExtraNodes; }

private:
    struct Node
    {
        std::atomic<Node*> next;
        void* item;
    };
    static Node* AllocateNode();
    Node* TakeNode();

    // Producer side.
    Node* m_Tail = nullptr;
    Node* m_ConsumerCopy = nullptr;
    Node* m_FirstCached = nullptr;
    std::atomic<uint32_t> m_Pushed{0};
    uint32_t m_Capacity = 0;
    uint32_t m_ExtraNodes = 0;
    // Consumer side, on its own cache line.
    alignas(64) std::atomic<Node*> m_Divider{nullptr};
    std::atomic<uint32_t> m_Popped{0};
};

template <typename T>
class SpscQueue : public SpscQueueBase
{
public:
    explicit SpscQueue(uint32_t capacity) : SpscQueueBase(capacity) {}
    bool Push(T* item) { return PushItem(item); }
    T* Pop() { return static_cast<T*>(PopItem()); }
};
} // namespace NNET
