/*
 * Tests that event entries come from the shared pool, that freed entries are reused and that
 * several threads can take and return entries at once. Block counts serve as the measure: they
 * show when the pool grows and whether every entry came back. Objects made with Make() are
 * remembered by the fixture and destroyed in TearDown before the base fixture is torn down.
 */
#include "Runtime/BaseClasses/EventEntryPool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Memory/FixedSizePool.h"

namespace
{
int s_EventCalls = 0;
void CountEvent(void*, Object*, int) { ++s_EventCalls; }

class EventTarget : public EditorExtension
{
public:
    EventTarget(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

class EventEntryPoolTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterObjectClass({&EventTarget::s_Type, EditorExtension::GetTypeStatic(), "EventTarget", "", "Core", 100940, sizeof(EventTarget),
                             &ProduceObjectOfType<EventTarget>});
    }
    void TearDown() override
    {
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        ObjectModelTest::TearDown();
    }
    EventTarget* Make()
    {
        EventTarget* object = NewObject<EventTarget>();
        m_Created.push_back(object);
        return object;
    }
    std::vector<Object*> m_Created;
};

TEST_F(EventEntryPoolTest, EventEntriesComeFromTheEventManagerPoolAndGoBackToIt)
{
    EventTarget* object = Make();
    // Adding an event makes sure that the pool exists before it is looked at. This event stays
    // registered and accounts for the extra call counted below.
    object->AddEvent(&CountEvent, nullptr);
    const FixedSizePool* pool = GetEventEntryPool();
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(pool->GetBlockSize(), 4096u);
    EXPECT_GE(pool->GetElementSize(), static_cast<uint32_t>(sizeof(EventEntry)));
    const size_t blocks = pool->GetBlockCount();

    // A removed entry is the next one handed out.
    EventEntry* first = AllocateEventEntry();
    FreeEventEntry(first);
    // The check itself takes the entry again, so it has to be freed once more afterwards.
    EXPECT_EQ(first, AllocateEventEntry());
    FreeEventEntry(first);

    // Take entries until the pool adds a block; that block then serves exactly its
    // element count before the next one is added.
    std::vector<EventEntry*> taken;
    // The loop ends with the entry that forced the new block, so one element of that block is
    // already taken and the next loop starts at 1.
    while (pool->GetBlockCount() == blocks)
        taken.push_back(AllocateEventEntry());
    const uint32_t perBlock = pool->GetElementsPerBlock();
    // The division drops the remainder: elements of 48 bytes, for instance, would give 85 per
    // block and leave 16 bytes over.
    EXPECT_EQ(perBlock, 4096u / pool->GetElementSize());
    for (uint32_t i = 1; i < perBlock; ++i)
        taken.push_back(AllocateEventEntry());
    EXPECT_EQ(pool->GetBlockCount(), blocks + 1);
    taken.push_back(AllocateEventEntry());
    EXPECT_EQ(pool->GetBlockCount(), blocks + 2);
    for (EventEntry* entry : taken)
        FreeEventEntry(entry);

    // The user data starts at 1, so each registration is distinct and none matches the null of the
    // first event. RemoveEvent below can then take out exactly these.
    for (uint32_t i = 0; i < perBlock; ++i)
        object->AddEvent(&CountEvent, reinterpret_cast<void*>(uintptr_t(i + 1)));
    s_EventCalls = 0;
    object->InvokeEvent(0);
    EXPECT_EQ(s_EventCalls, int(perBlock) + 1);
    for (uint32_t i = 0; i < perBlock; ++i)
        object->RemoveEvent(&CountEvent, reinterpret_cast<void*>(uintptr_t(i + 1)));
    s_EventCalls = 0;
    object->InvokeEvent(0);
    EXPECT_EQ(s_EventCalls, 1);
}
TEST_F(EventEntryPoolTest, EntriesMayBeTakenAndReturnedFromSeveralThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            std::vector<EventEntry*> held;
            for (int round = 0; round < 200; ++round)
            {
                held.push_back(AllocateEventEntry());
                // Every third entry goes back at once, which mixes releases with allocations. Over
                // 200 rounds that is 66 entries, and each thread holds the other 134 until its
                // end.
                if (round % 3 == 2)
                {
                    FreeEventEntry(held.back());
                    held.pop_back();
                }
            }
            for (EventEntry* entry : held)
                FreeEventEntry(entry);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Everything went back: every element of every block is free again.
    const size_t blocks = GetEventEntryPool()->GetBlockCount();
    std::vector<EventEntry*> again;
    // Taking as many entries as all blocks hold must not add a block. One entry still in use, even
    // from an earlier test, would make the count grow.
    for (size_t i = 0; i < blocks * GetEventEntryPool()->GetElementsPerBlock(); ++i)
        again.push_back(AllocateEventEntry());
    EXPECT_EQ(GetEventEntryPool()->GetBlockCount(), blocks);
    for (EventEntry* entry : again)
        FreeEventEntry(entry);
}
} // namespace
