#pragma once
// Lock-free containers of caller-provided nodes. They never allocate per element:
// callers own the nodes and usually recycle them through a free-list AtomicStack.
//
// AtomicStack: last in, first out; any number of pushers and poppers.
// AtomicQueue: first in, first out, with a dummy node so that head and tail are never
// null. Dequeue hands back the *former dummy* carrying the dequeued payload, and the
// dequeued node stays behind as the new dummy: identify entries by payload, never by
// node address. Nodes given to a queue are exchanged with its own, so they must be
// allocated under the queue's memory label (see AtomicQueue::AllocateNode).

#include <cstdint>

#include "Runtime/Concurrency/AtomicOps.h"
#include "Runtime/Memory/MemoryLabels.h"

struct AtomicNode
{
    AtomicNode* Next() const { return __atomic_load_n(&m_Next, __ATOMIC_ACQUIRE); }
    void SetNext(AtomicNode* next) { __atomic_store_n(&m_Next, next, __ATOMIC_RELEASE); }
    void* GetData(int index) const { return __atomic_load_n(&m_Data[index], __ATOMIC_RELAXED); }
    void SetData(int index, void* value) { __atomic_store_n(&m_Data[index], value, __ATOMIC_RELAXED); }

    AtomicNode* m_Next;
    void* m_Data[3];
};
static_assert(sizeof(AtomicNode) == 32, "a node is a next pointer and three payload words");

class alignas(64) AtomicStack
{
public:
    static AtomicStack* Create(MemLabelId label = kMemThread);
    static void Destroy(AtomicStack* stack);

    void Push(AtomicNode* node);
    // Pushes the chain first..last (linked through Next) in one step.
    void PushAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Pop();
    // Pops the head and the nodes right below it that `runEnd` picks, in one step:
    // runEnd(head, count) returns the node that becomes the new head (null for none) and
    // sets count to the number of nodes taken, which outCount receives. The run stays
    // linked from the returned node; the last one's Next is not the caller's. runEnd may
    // see nodes popped and reused meanwhile (the swap then fails and it is asked again),
    // so it must read only node memory that outlives the stack, and end.
    template<typename RunEnd>
    AtomicNode* PopRun(RunEnd&& runEnd, uint32_t& outCount)
    {
        // Idle workers poll empty stacks: a plain read answers them without taking the
        // head's cache line away from the threads that push.
        if (m_Head.LoadPointer() == nullptr)
            return nullptr;
        AtomicTaggedPointerValue head = m_Head.LoadHalves();
        for (;;)
        {
            AtomicNode* node = static_cast<AtomicNode*>(head.pointer);
            if (node == nullptr)
                return nullptr;
            // The node may be popped and reused meanwhile; the tag then makes the swap fail.
            uint32_t count = 0;
            AtomicNode* next = runEnd(node, count);
            if (m_Head.CompareExchange(head, AtomicTaggedPointerValue{next, head.tag + 1}))
            {
                outCount = count;
                return node;
            }
        }
    }
    // Takes the whole chain; null when empty.
    AtomicNode* PopAll();
    bool IsEmpty() const;

private:
    AtomicStack() = default;

    AtomicTaggedPointer m_Head;
    MemLabelId m_Label{kMemThreadId};
};
static_assert(sizeof(AtomicStack) == 64, "the head has a cache line of its own");

class alignas(64) AtomicQueue
{
public:
    static AtomicQueue* Create(MemLabelId label = kMemThread);
    // Frees the queue's current dummy node and the queue.
    static void Destroy(AtomicQueue* queue, MemLabelId label = kMemThread);
    // A node suitable for this queue (allocated under `label`), and its release.
    static AtomicNode* AllocateNode(MemLabelId label = kMemThread);
    static void FreeNode(AtomicNode* node, MemLabelId label = kMemThread);

    void Enqueue(AtomicNode* node);
    // Enqueues the chain first..last (linked through Next) in one step.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Dequeue();
    // An append counts from its swap of the tail, before its node is linked: that swap is a
    // sequentially consistent read-modify-write, so it also orders the appender's later
    // reads after it (a watcher of the queue needs no second barrier on either side).
    // Inline, so that a frame asks an empty queue without a call.
    bool IsEmpty() const { return __atomic_load_n(&m_Tail, __ATOMIC_SEQ_CST) == m_Head.LoadPointer(); }

private:
    AtomicQueue() = default;

    AtomicTaggedPointer m_Head;
    AtomicNode* m_Tail = nullptr;
    MemLabelId m_Label{kMemThreadId};
};
static_assert(sizeof(AtomicQueue) == 64, "the queue's pointers share one cache line of their own");
