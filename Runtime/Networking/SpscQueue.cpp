/*
 * Moves pointers from one producer thread to one consumer thread through a single linked chain:
 * free nodes, then the divider, then the queued nodes up to the tail. The producer appends at the
 * tail and takes free nodes from the front, while the consumer only advances the divider, which
 * hands the passed node back.
 */
#include "Runtime/Networking/SpscQueue.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace NNET
{
SpscQueueBase::Node* SpscQueueBase::AllocateNode()
{
    // An allocation failure comes back as null instead of ending the program, and PushItem turns
    // it into false.
    void* memory = AllocateLabeledWithOptions(sizeof(Node), 16, kMemNnet, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) Node{{nullptr}, nullptr} : nullptr;
}

SpscQueueBase::SpscQueueBase(uint32_t capacity) : m_Capacity(capacity)
{
    // The chain runs from the oldest cached node to the divider, which is also the tail.
    Node* divider = AllocateNode();
    // If even this node is missing, the tail stays null and every push is refused.
    m_Tail = divider;
    m_ConsumerCopy = divider;
    m_FirstCached = divider;
    m_Divider.store(divider, std::memory_order_relaxed);
    for (uint32_t i = 0; i < capacity && divider != nullptr; ++i)
    {
        Node* node = AllocateNode();
        if (node == nullptr)
            break;
        node->next.store(m_FirstCached, std::memory_order_relaxed);
        m_FirstCached = node;
    }
}

SpscQueueBase::~SpscQueueBase()
{
    for (Node* node = m_FirstCached; node != nullptr;)
    {
        Node* next = node->next.load(std::memory_order_relaxed);
        FreeLabeled(node, kMemNnet);
        node = next;
    }
}

SpscQueueBase::Node* SpscQueueBase::TakeNode()
{
    // The producer's possibly outdated copy of the divider is tried first, which spares reading
    // the consumer's cache line on most pushes.
    if (m_FirstCached != m_ConsumerCopy)
    {
        Node* node = m_FirstCached;
        m_FirstCached = node->next.load(std::memory_order_relaxed);
        return node;
    }
    // The cached range is used up: see how far the consumer has come.
    m_ConsumerCopy = m_Divider.load(std::memory_order_acquire);
    if (m_FirstCached != m_ConsumerCopy)
    {
        Node* node = m_FirstCached;
        m_FirstCached = node->next.load(std::memory_order_relaxed);
        return node;
    }
    Node* node = AllocateNode();
    if (node != nullptr)
        ++m_ExtraNodes;
    return node;
}

bool SpscQueueBase::PushItem(void* item)
{
    if (m_Tail == nullptr)
        return false;
    Node* node = TakeNode();
    if (node == nullptr)
        return false;
    node->next.store(nullptr, std::memory_order_relaxed);
    node->item = item;
    AddAsOnlyWriter(m_Pushed, 1);
    // The release store publishes the node: its item and null link must be written before, as the
    // consumer may read them at once.
    m_Tail->next.store(node, std::memory_order_release);
    m_Tail = node;
    return true;
}

void* SpscQueueBase::PopItem()
{
    Node* divider = m_Divider.load(std::memory_order_relaxed);
    if (divider == nullptr)
        return nullptr;
    Node* next = divider->next.load(std::memory_order_acquire);
    if (next == nullptr)
        return nullptr;
    void* item = next->item;
    // From here on the producer may reuse the old divider, so the item has to be read first.
    m_Divider.store(next, std::memory_order_release);
    AddAsOnlyWriter(m_Popped, 1, std::memory_order_release);
    return item;
}
} // namespace NNET
