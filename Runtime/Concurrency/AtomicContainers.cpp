/*
 * Moves caller-owned nodes through a stack and a queue by atomic swaps instead of locks. Each
 * successful swap of a head raises its tag by one, so a thread that still holds an old head fails
 * even when the same node address is back on top. Queue producers exchange the tail and link their
 * nodes afterwards, while consumers move the head alone, so the two ends meet just at the dummy
 * node.
 */
#include "Runtime/Concurrency/AtomicContainers.h"

#include <new>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/MemoryManager.h"

AtomicStack* AtomicStack::Create(MemLabelId label)
{
    void* memory = AllocateLabeled(sizeof(AtomicStack), label, alignof(AtomicStack), __FILE__, __LINE__);
    AtomicStack* stack = new (memory) AtomicStack();
    stack->m_Label = label;
    return stack;
}

void AtomicStack::Destroy(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    // The label is copied out first because the destructor ends the stack's lifetime. Nodes still
    // on the stack are not freed.
    MemLabelId label = stack->m_Label;
    stack->~AtomicStack();
    FreeLabeled(stack, label);
}

void AtomicStack::Push(AtomicNode* node)
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    DebugAssertMsg(first != nullptr && last != nullptr, "AtomicStack push of a null node");
    AtomicTaggedPointerValue head = m_Head.LoadHalves();
    for (;;)
    {
        // A node already on the stack pushed again would link the stack into a cycle.
        DebugAssertMsg(head.pointer != first && head.pointer != last, "AtomicStack push of the node that is its head");
        // Linked anew on each retry, since a failed swap means that the head to point at has
        // changed.
        last->SetNext(static_cast<AtomicNode*>(head.pointer));
        if (m_Head.CompareExchange(head, AtomicTaggedPointerValue{first, head.tag + 1}))
            return;
    }
}

AtomicNode* AtomicStack::Pop()
{
    uint32_t count = 0;
    return PopRun(
        [](AtomicNode* node, uint32_t& taken) {
            taken = 1;
            return node->Next();
        },
        count);
}

AtomicNode* AtomicStack::PopAll()
{
    AtomicTaggedPointerValue head = m_Head.LoadHalves();
    for (;;)
    {
        if (head.pointer == nullptr)
            return nullptr;
        if (m_Head.CompareExchange(head, AtomicTaggedPointerValue{nullptr, head.tag + 1}))
            return static_cast<AtomicNode*>(head.pointer);
    }
}

bool AtomicStack::IsEmpty() const
{
    return m_Head.LoadPointer() == nullptr;
}

AtomicNode* AtomicQueue::AllocateNode(MemLabelId label)
{
    AtomicNode* node = static_cast<AtomicNode*>(AllocateLabeled(sizeof(AtomicNode), label, 16, __FILE__, __LINE__));
    // The memory comes raw and no constructor runs, so each field is set by hand.
    node->m_Next = nullptr;
    node->m_Data[0] = node->m_Data[1] = node->m_Data[2] = nullptr;
    return node;
}

void AtomicQueue::FreeNode(AtomicNode* node, MemLabelId label)
{
    FreeLabeled(node, label);
}

AtomicQueue* AtomicQueue::Create(MemLabelId label)
{
    void* memory = AllocateLabeled(sizeof(AtomicQueue), label, alignof(AtomicQueue), __FILE__, __LINE__);
    AtomicQueue* queue = new (memory) AtomicQueue();
    queue->m_Label = label;
    AtomicNode* dummy = AllocateNode(label);
    queue->m_Head.Store(AtomicTaggedPointerValue{dummy, 0});
    __atomic_store_n(&queue->m_Tail, dummy, __ATOMIC_RELEASE);
    return queue;
}

void AtomicQueue::Destroy(AtomicQueue* queue, MemLabelId label)
{
    if (queue == nullptr)
        return;
    // Frees the dummy alone. Entries still queued have to be dequeued and released by the caller
    // beforehand.
    FreeNode(static_cast<AtomicNode*>(queue->m_Head.Load().pointer), label);
    queue->~AtomicQueue();
    FreeLabeled(queue, label);
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    DebugAssertMsg(first != nullptr && last != nullptr, "AtomicQueue enqueue of a null node");
    // Must precede the exchange: once `last` is the tail, another producer may link its own node
    // there, and a later null would cut that node off.
    last->SetNext(nullptr);
    // Until `previous` is linked below, Dequeue can return null although IsEmpty already answers
    // false.
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_SEQ_CST);
    DebugAssertMsg(previous != first && previous != last, "AtomicQueue enqueue of the node that is its tail");
    previous->SetNext(first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    // As for the stack: an empty queue is seen without a swap on its head.
    if (static_cast<AtomicNode*>(m_Head.LoadPointer())->Next() == nullptr)
        return nullptr;
    AtomicTaggedPointerValue head = m_Head.LoadHalves();
    void* data[3];
    for (;;)
    {
        AtomicNode* dummy = static_cast<AtomicNode*>(head.pointer);
        AtomicNode* next = dummy->Next();
        if (next == nullptr)
            return nullptr;
        // Read before the swap: once `next` is the dummy, another consumer may reuse it.
        data[0] = next->GetData(0);
        data[1] = next->GetData(1);
        data[2] = next->GetData(2);
        if (m_Head.CompareExchange(head, AtomicTaggedPointerValue{next, head.tag + 1}))
            break;
    }
    // After the successful swap `head` still holds the old dummy, which now belongs to this caller
    // and can take the payload.
    AtomicNode* former = static_cast<AtomicNode*>(head.pointer);
    former->SetData(0, data[0]);
    former->SetData(1, data[1]);
    former->SetData(2, data[2]);
    return former;
}
