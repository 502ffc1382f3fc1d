/*
 * Checks the tagged pointer, the stack and the queue, first on one thread for order and payload,
 * then on several for lost or doubled nodes. The threaded tests run their work in a scope with a
 * ThreadGroup, whose destructor waits for the threads, so the tallies after the scope see finished
 * work. Stack tests compare node addresses, while queue tests compare payloads, because a dequeued
 * entry comes back in a different node.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Concurrency/Thread.h"

namespace
{
// The number is carried in the pointer's bits and is not dereferenced. Payload 0 equals a null
// pointer.
void* Payload(uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

uintptr_t PayloadOf(const AtomicNode* node)
{
    return reinterpret_cast<uintptr_t>(node->GetData(0));
}

// Runs callables on threads and joins them on destruction. It keeps just a pointer to each
// callable, so the callable has to be declared before the group and outlive it.
struct ThreadGroup
{
    template<typename Function>
    void Start(Function* function)
    {
        threads.emplace_back(new Thread());
        // The lambda captures nothing, so it converts to a plain function pointer, and the
        // callable travels through the data argument.
        threads.back()->Run([](void* data) -> void* { (*static_cast<Function*>(data))(); return nullptr; }, function);
    }
    ~ThreadGroup()
    {
        for (Thread* thread : threads)
        {
            thread->WaitForExit(false);
            delete thread;
        }
    }
    std::vector<Thread*> threads;
};
}

TEST(AtomicTaggedPointer, HalfReadsGiveTheHalvesOfTheLastSwap)
{
    int target = 0;
    AtomicTaggedPointer pair;
    EXPECT_EQ(pair.LoadPointer(), nullptr);
    EXPECT_EQ(pair.LoadTag(), 0u);
    AtomicTaggedPointerValue expected{nullptr, 0};
    // The tag needs more than 32 bits, so a swap or load that cut it short would be noticed.
    ASSERT_TRUE(pair.CompareExchange(expected, AtomicTaggedPointerValue{&target, 0x123456789abcdefull}));
    EXPECT_EQ(pair.LoadPointer(), &target);
    EXPECT_EQ(pair.LoadTag(), 0x123456789abcdefull);
    const AtomicTaggedPointerValue halves = pair.LoadHalves();
    EXPECT_EQ(halves.pointer, &target);
    EXPECT_EQ(halves.tag, 0x123456789abcdefull);
    // Store replaces both halves without comparing, so the tag may also go down.
    pair.Store(AtomicTaggedPointerValue{nullptr, 7});
    EXPECT_EQ(pair.LoadPointer(), nullptr);
    EXPECT_EQ(pair.LoadTag(), 7u);
}

// Picks a run of at most maxCount nodes that carry the head's payload word 1.
struct SameKeyRun
{
    uint32_t maxCount;
    // The count starts at 1, so the head is taken whatever maxCount says. For keys "aaab" and a
    // maximum of 2, the second node raises the count to 2, the loop stops, and the third node is
    // returned as the new head.
    AtomicNode* operator()(AtomicNode* head, uint32_t& count) const
    {
        count = 1;
        AtomicNode* next = head->Next();
        while (count < maxCount && next != nullptr && next->GetData(1) == head->GetData(1))
        {
            next = next->Next();
            ++count;
        }
        return next;
    }
};

// A run is the head and the nodes right below it that the caller picks; the rest stays
// on the stack in order.
TEST(AtomicStack, RunsTakeTheNodesBelowTheHeadThatTheCallerPicks)
{
    const struct
    {
        const char* keys;  // top first, one letter a node
        uint32_t maxCount;
        uint32_t taken;
    } cases[] = {
        {"aaab", 8, 3}, {"aaab", 2, 2}, {"aaaa", 4, 4}, {"aaaa", 9, 4}, {"abaa", 8, 1}, {"a", 1, 1}, {"aab", 1, 1}, {"baaa", 3, 1},
    };
    for (const auto& c : cases)
    {
        AtomicStack* stack = AtomicStack::Create();
        // The 99 is a marker: PopRun on an empty stack returns null and must leave the caller's
        // count alone.
        uint32_t count = 99;
        EXPECT_EQ(stack->PopRun(SameKeyRun{c.maxCount}, count), nullptr);
        EXPECT_EQ(count, 99u);
        std::vector<AtomicNode> nodes(std::strlen(c.keys));
        // Pushed from the last to the first, so that node 0 ends on top and the key string reads
        // from the top down.
        for (size_t i = nodes.size(); i-- > 0;)
        {
            nodes[i].SetData(0, Payload(i));
            nodes[i].SetData(1, Payload(static_cast<uintptr_t>(c.keys[i])));
            stack->Push(&nodes[i]);
        }
        AtomicNode* run = stack->PopRun(SameKeyRun{c.maxCount}, count);
        ASSERT_EQ(run, &nodes[0]) << c.keys;
        EXPECT_EQ(count, c.taken) << c.keys << " " << c.maxCount;
        // Follows the links for `count` nodes and no further, as the last node's Next still points
        // into the stack.
        for (uint32_t i = 1; i < count; ++i)
        {
            run = run->Next();
            EXPECT_EQ(run, &nodes[i]);
        }
        for (size_t i = count; i < nodes.size(); ++i)
            EXPECT_EQ(stack->Pop(), &nodes[i]) << c.keys << " " << c.maxCount;
        EXPECT_TRUE(stack->IsEmpty());
        AtomicStack::Destroy(stack);
    }
}

TEST(AtomicStack, PopsInReverseOrderAndTakesChainsWhole)
{
    AtomicStack* stack = AtomicStack::Create();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 64, 0u);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->PopAll(), nullptr);

    AtomicNode nodes[4] = {};
    stack->Push(&nodes[0]);
    // A chain 1 -> 2 -> 3 goes on top in one step, keeping its order.
    nodes[1].SetNext(&nodes[2]);
    nodes[2].SetNext(&nodes[3]);
    // The stack now reads 1, 2, 3, 0 from the top, so the two pops below leave 3 linked to 0.
    stack->PushAll(&nodes[1], &nodes[3]);
    EXPECT_FALSE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), &nodes[1]);
    EXPECT_EQ(stack->Pop(), &nodes[2]);

    AtomicNode* rest = stack->PopAll();
    ASSERT_EQ(rest, &nodes[3]);
    EXPECT_EQ(rest->Next(), &nodes[0]);
    EXPECT_EQ(nodes[0].Next(), nullptr);
    EXPECT_TRUE(stack->IsEmpty());
    AtomicStack::Destroy(stack);
}

TEST(AtomicStack, NodesSurviveHeavyRecyclingOnSeveralThreads)
{
    // Every thread pops a node and a run of nodes and pushes them straight back: the
    // pattern where an unprotected head loses or duplicates nodes.
    constexpr int kNodes = 64;
    constexpr int kRounds = 50000;
    AtomicStack* stack = AtomicStack::Create();
    std::vector<AtomicNode> nodes(kNodes);
    for (int i = 0; i < kNodes; ++i)
    {
        // Three keys in rotation mean that no neighbours match at first. Longer runs form once the
        // threads have shuffled the nodes.
        nodes[i].SetData(1, Payload(i % 3));
        stack->Push(&nodes[i]);
    }

    auto work = [&] {
        for (int i = 0; i < kRounds; ++i)
        {
            // A thread holds at most 1 + 4 = 5 nodes at a time, so four threads hold up to 20 of
            // the 64 and the stack does not run dry.
            AtomicNode* a = stack->Pop();
            uint32_t count = 0;
            AtomicNode* run = stack->PopRun(SameKeyRun{4}, count);
            if (a != nullptr)
                stack->Push(a);
            if (run != nullptr)
            {
                AtomicNode* last = run;
                // Takes count - 1 steps to the end of the run. PushAll then overwrites that node's
                // Next.
                for (uint32_t n = 1; n < count; ++n)
                    last = last->Next();
                stack->PushAll(run, last);
            }
        }
    };
    {
        ThreadGroup group;
        group.Start(&work);
        group.Start(&work);
        group.Start(&work);
        // The test's own thread is the fourth worker. The closing brace below joins the other
        // three before the nodes are counted.
        work();
    }
    int count = 0;
    std::vector<bool> seen(kNodes, false);
    for (AtomicNode* node = stack->PopAll(); node != nullptr; node = node->Next())
    {
        ptrdiff_t index = node - nodes.data();
        ASSERT_TRUE(index >= 0 && index < kNodes);
        EXPECT_FALSE(seen[index]) << "node " << index << " twice";
        seen[index] = true;
        // Ends the walk if the chain has become a cycle, since a repeated node alone does not stop
        // it.
        ASSERT_LE(++count, kNodes);
    }
    EXPECT_EQ(count, kNodes);
    AtomicStack::Destroy(stack);
}

TEST(AtomicQueue, DequeueHandsBackPayloadInOrder)
{
    AtomicQueue* queue = AtomicQueue::Create();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(queue) % 64, 0u);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);

    // Allocated from the queue's label and not placed in a local array, because the queue keeps
    // this node as its dummy and frees it later.
    AtomicNode* first = AtomicQueue::AllocateNode();
    first->SetData(0, Payload(11));
    first->SetData(1, Payload(12));
    first->SetData(2, Payload(13));
    queue->Enqueue(first);
    EXPECT_FALSE(queue->IsEmpty());

    AtomicNode* out = queue->Dequeue();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetData(0), Payload(11));
    EXPECT_EQ(out->GetData(1), Payload(12));
    EXPECT_EQ(out->GetData(2), Payload(13));
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);

    // A chain keeps its order.
    AtomicNode* chain[3];
    for (int i = 0; i < 3; ++i)
    {
        // `out` belongs to the test since it was dequeued, so it can go back in as the first link.
        chain[i] = i == 0 ? out : AtomicQueue::AllocateNode();
        chain[i]->SetData(0, Payload(100 + i));
        if (i > 0)
            chain[i - 1]->SetNext(chain[i]);
    }
    queue->EnqueueAll(chain[0], chain[2]);
    for (int i = 0; i < 3; ++i)
    {
        AtomicNode* node = queue->Dequeue();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(PayloadOf(node), uintptr_t(100 + i));
        AtomicQueue::FreeNode(node);
    }
    EXPECT_EQ(queue->Dequeue(), nullptr);
    // Four nodes were allocated in all: the first dummy, `first` and two for the chain. The loop
    // freed three, and this call frees the one left as dummy.
    AtomicQueue::Destroy(queue);
}

TEST(AtomicQueue, EveryPayloadArrivesOnceAcrossThreads)
{
    constexpr int kProducers = 2;
    constexpr int kPerProducer = 20000;
    AtomicQueue* queue = AtomicQueue::Create();
    AtomicStack* freeNodes = AtomicStack::Create();
    // These 256 nodes limit how far the producers can run ahead. With none left they yield until a
    // consumer gives one back.
    for (int i = 0; i < 256; ++i)
        freeNodes->Push(AtomicQueue::AllocateNode());

    std::atomic<int> producerIndex{0};
    auto produce = [&] {
        // The producers get bases 0 and 20000, so their payloads are 1 to 20000 and 20001 to 40000
        // without overlap. Slot 0 of `received` stays unused.
        const uintptr_t base = uintptr_t(producerIndex++) * kPerProducer;
        for (int i = 0; i < kPerProducer; ++i)
        {
            AtomicNode* node;
            while ((node = freeNodes->Pop()) == nullptr)
                Thread::YieldProcessor();
            node->SetData(0, Payload(base + i + 1));
            queue->Enqueue(node);
        }
    };
    std::vector<std::atomic<int>> received(kProducers * kPerProducer + 1);
    std::atomic<int> total{0};
    auto consume = [&] {
        // The shared total decides when to stop, as an empty queue may just mean that the
        // producers are behind.
        while (total.load() < kProducers * kPerProducer)
        {
            AtomicNode* node = queue->Dequeue();
            if (node == nullptr)
            {
                Thread::YieldProcessor();
                continue;
            }
            uintptr_t value = PayloadOf(node);
            // Keeps an unexpected payload from indexing past the vector. The value it displaced
            // then shows up below with a count of 0.
            if (value < received.size())
                ++received[value];
            freeNodes->Push(node);
            ++total;
        }
    };
    {
        ThreadGroup group;
        group.Start(&produce);
        group.Start(&produce);
        group.Start(&consume);
        consume();
    }
    for (size_t value = 1; value < received.size(); ++value)
        ASSERT_EQ(received[value].load(), 1) << "payload " << value;
    AtomicQueue::Destroy(queue);
    // By now the list again holds 256 nodes, though not all the same ones, since the queue swaps
    // its dummy for each node it is given.
    while (AtomicNode* node = freeNodes->Pop())
        AtomicQueue::FreeNode(node);
    AtomicStack::Destroy(freeNodes);
}
