/*
 * Tests the start-up lists and the lazy statics that register into them. The record callbacks
 * append the name they get as user data to g_Calls, and the list tests compare that log with the
 * expected sequence after clearing it. The lazy-static tests count constructions and destructions
 * through Tracked instead. Where a test builds its own list, it declares the list before the
 * nodes, so the nodes are destroyed first and unlink themselves from a list that still exists.
 */
#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/StaticInit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Each test uses its own list, so the engine's own nodes never run here.
std::vector<std::string> g_Calls;

// The names are string literals whose const was cast away to fit the void* user data, so the
// callbacks must only read them.
void RecordInit(void* name)
{
    g_Calls.push_back(std::string("init ") + static_cast<const char*>(name));
}
void RecordCleanup(void* name)
{
    g_Calls.push_back(std::string("cleanup ") + static_cast<const char*>(name));
}

TEST(StaticInitTests, InitRunsByOrderThenAddressAndCleanupExactlyReversed)
{
    g_Calls.clear();
    StaticInitList list;
    // An array makes the address order known: nodes[2] lies below nodes[4], so the two nodes of
    // order 0 must run as "zero low", then "zero high", although they are registered the other way
    // round.
    StaticInitNode nodes[5];
    // Registration order differs from both the orders and the addresses.
    list.Register(&nodes[4], RecordInit, RecordCleanup, 0, const_cast<char*>("zero high"));
    list.Register(&nodes[1], RecordInit, RecordCleanup, -1, const_cast<char*>("crc"));
    list.Register(&nodes[2], RecordInit, RecordCleanup, 0, const_cast<char*>("zero low"));
    list.Register(&nodes[0], RecordInit, RecordCleanup, 7, const_cast<char*>("late"));
    list.Register(&nodes[3], RecordInit, RecordCleanup, -1000000, const_cast<char*>("keys"));

    list.RunInitializers();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"init keys", "init crc", "init zero low", "init zero high", "init late"}));
    for (const StaticInitNode& node : nodes)
        EXPECT_TRUE(node.ran);

    g_Calls.clear();
    list.RunCleanups();
    EXPECT_EQ(g_Calls,
        (std::vector<std::string>{"cleanup late", "cleanup zero high", "cleanup zero low", "cleanup crc", "cleanup keys"}));
    // A cleaned-up node counts as not run, so another initializer run would call it again.
    for (const StaticInitNode& node : nodes)
        EXPECT_FALSE(node.ran);
}

TEST(StaticInitTests, RunsSkipWhatRanOrNeverRan)
{
    g_Calls.clear();
    StaticInitList list;
    StaticInitNode withoutInit;
    StaticInitNode first;
    StaticInitNode added;
    list.Register(&withoutInit, nullptr, RecordCleanup, 0, const_cast<char*>("no init"));
    list.Register(&first, RecordInit, RecordCleanup, 0, const_cast<char*>("first"));
    list.RunInitializers();
    // A null init still marks the node as run, which is what lets its cleanup be called below.
    EXPECT_TRUE(withoutInit.ran);

    // A second run after more registrations runs only the new node.
    list.Register(&added, RecordInit, RecordCleanup, -5, const_cast<char*>("added"));
    list.RunInitializers();
    StaticInitNode neverRan;
    list.Register(&neverRan, RecordInit, RecordCleanup, 0, const_cast<char*>("never"));
    list.RunCleanups();

    // Order sorts only within one run: "added" has order -5 but comes second, because "first"
    // already ran in the earlier call. The node without an init leaves no entry.
    std::vector<std::string> expected{"init first", "init added"};
    // Cleanups are by order then address, last first; "never" has not run.
    std::vector<std::pair<StaticInitNode*, std::string>> zeroOrder{{&withoutInit, "cleanup no init"}, {&first, "cleanup first"}};
    // Separate locals have no fixed address order, so the expected pair is swapped when needed to
    // put the higher address first, as cleanups run backwards.
    if (&first > &withoutInit)
        std::swap(zeroOrder[0], zeroOrder[1]);
    expected.push_back(zeroOrder[0].second);
    expected.push_back(zeroOrder[1].second);
    expected.push_back("cleanup added");
    EXPECT_EQ(g_Calls, expected);
}

// Registered by this unit's static constructor, like every engine unit's nodes.
int g_RegisteredMarker = 0;
// The null callbacks leave a run of the engine's list nothing to call for this node; the unusual
// order and the marker's address let the test recognise it.
StaticInitRegistration s_Registration(nullptr, nullptr, 424242, &g_RegisteredMarker);

TEST(StaticInitTests, StaticConstructorsOnlyLinkIntoTheEngineList)
{
    const StaticInitNode* found = nullptr;
    // Other units may have registered nodes too, so the test searches for its own node's address
    // instead of expecting it at the head.
    for (const StaticInitNode* node = GetStaticInitList().Head(); node != nullptr; node = node->next)
        if (node == &s_Registration.Node())
            found = node;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->order, 424242);
    EXPECT_EQ(found->userData, &g_RegisteredMarker);
    EXPECT_EQ(found->list, &GetStaticInitList());
}

TEST(StaticInitTests, NodesLeaveTheirListWhenUnregisteredOrDestroyed)
{
    g_Calls.clear();
    StaticInitList list;
    StaticInitNode kept;
    StaticInitNode removed;
    list.Register(&kept, RecordInit, nullptr, 0, const_cast<char*>("kept"));
    list.Register(&removed, RecordInit, nullptr, 0, const_cast<char*>("removed"));
    {
        // The last registered node is the head, so the list is scoped, removed, kept. The end of
        // this scope unlinks scoped and the call below unlinks removed, both from the head, which
        // must leave kept without neighbours.
        StaticInitNode scoped;
        list.Register(&scoped, RecordInit, nullptr, 0, const_cast<char*>("scoped"));
    }
    StaticInitNode::Unregister(&removed);
    EXPECT_EQ(removed.list, nullptr);
    list.RunInitializers();
    EXPECT_EQ(g_Calls, std::vector<std::string>{"init kept"});
    EXPECT_EQ(list.Head(), &kept);
    EXPECT_EQ(kept.next, nullptr);
    EXPECT_EQ(kept.previous, nullptr);
}

// Counts constructions and destructions over all instances. The counters are static and outlast a
// test, so each test that reads them resets them first; they are atomic because one test calls Get
// from several threads.
struct Tracked
{
    static std::atomic<int> constructed;
    static std::atomic<int> destroyed;
    int value = 17;
    Tracked() { ++constructed; }
    ~Tracked() { ++destroyed; }
};
std::atomic<int> Tracked::constructed{0};
std::atomic<int> Tracked::destroyed{0};

TEST(LazyStaticTests, CreatedOnceOnFirstUseOrByTheInitRun)
{
    Tracked::constructed = 0;
    Tracked::destroyed = 0;
    StaticInitList list;
    LazyStaticObject<Tracked> usedEarly(kMemManager, "Managers", "Early", list);
    LazyStaticObject<Tracked> createdByRun(kMemManager, "Managers", "ByRun", list);
    EXPECT_FALSE(usedEarly.IsCreated());

    // Get creates the object ahead of the run, and a second Get must return the same pointer
    // without constructing again.
    Tracked* early = usedEarly.Get();
    EXPECT_EQ(early->value, 17);
    EXPECT_EQ(usedEarly.Get(), early);
    EXPECT_EQ(Tracked::constructed, 1);

    list.RunInitializers();
    EXPECT_TRUE(createdByRun.IsCreated());
    EXPECT_EQ(usedEarly.Get(), early) << "the run only marks an already created static";
    // One construction came from the early Get and one from the run.
    EXPECT_EQ(Tracked::constructed, 2);

    list.RunCleanups();
    EXPECT_EQ(Tracked::destroyed, 2);
    EXPECT_FALSE(usedEarly.IsCreated());
    EXPECT_FALSE(createdByRun.IsCreated());
}

TEST(LazyStaticTests, NamesAndLabel)
{
    StaticInitList list;
    const char* forty = "0123456789012345678901234567890123456789";
    LazyStaticObject<dynamic_array<int>> array(kMemManager, forty, nullptr, list);
    // Of the 40 characters given, the first 31 are expected back, and a null object name reads
    // back as empty text.
    EXPECT_EQ(std::string(array.AreaName()), std::string(forty, 31));
    EXPECT_EQ(std::string(array.ObjectName()), "");
    // An object that takes a label is built with the record's label.
    EXPECT_EQ(array->get_memory_label(), kMemManager);
    array->push_back(3);
    list.RunInitializers();
    list.RunCleanups();
    EXPECT_FALSE(array.IsCreated());

    LazyStatic record(kMemLog, 16);
    LazyStatic::SetNames(&record, "Log System", "LogMessages");
    EXPECT_STREQ(record.areaName, "Log System");
    EXPECT_STREQ(record.objectName, "LogMessages");
}

TEST(LazyStaticTests, RacingThreadsShareOneInstance)
{
    Tracked::constructed = 0;
    Tracked::destroyed = 0;
    StaticInitList list;
    LazyStaticObject<Tracked> shared(kMemManager, "Managers", "Shared", list);
    // The threads spin on this flag so that their first calls to Get fall close together.
    std::atomic<bool> go{false};
    std::vector<Tracked*> seen(4, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. Each thread writes only
    // its own element of seen, which already has its full size, so the writes need no lock.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = shared.Get();
        });
    go = true;
    // Joining orders the threads' writes to seen before the comparisons below.
    for (std::thread& thread : threads)
        thread.join();
    for (Tracked* pointer : seen)
        EXPECT_EQ(pointer, seen[0]);
    EXPECT_EQ(Tracked::constructed, 1);
    // RunCleanups skips nodes that no initializer run has marked, so this run comes first although
    // Get has already created the object.
    list.RunInitializers();
    list.RunCleanups();
    EXPECT_EQ(Tracked::destroyed, 1);
}
}
