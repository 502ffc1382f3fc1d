#pragma once
// A single-producer single-consumer linked queue of pointers with a node cache: consumed
// nodes return to the producer's cache, so steady traffic allocates nothing; nodes are
// freed only with the queue. One thread pushes, one thread pops.

#include <atomic>
#include <cstdint>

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

    uint32_t Count() const { return m_Count.load(std::memory_order_relaxed); }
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
    std::atomic<uint32_t> m_Count{0};
    uint32_t m_Capacity = 0;
    uint32_t m_ExtraNodes = 0;
    // Consumer side, on its own cache line.
    alignas(64) std::atomic<Node*> m_Divider{nullptr};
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
