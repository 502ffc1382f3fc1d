// The rich-text package's callback lists, pools and array growth.

#include "ScriptApi/RichText/Containers/RichCallbackList.h"
#include "ScriptApi/RichText/Containers/RichObjectPool.h"
#include "ScriptApi/RichText/Containers/RichTextPropertyUtility.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"

namespace
{
using RichText::RichCallbackList;
using RichText::RichListPool;
using RichText::RichTextPropertyUtility;
using ScriptRuntime::Ref;

// The callback tests record each call as a letter and its argument, so one comparison checks both
// which callbacks ran and in what order. The callbacks are free functions and reach the list being
// walked through s_RichWalkedList, which must be set before Invoke when RichCallbackB is
// registered. The pool and array tests compare pointers to tell a reused object from a new one.
// The fixture starts a script domain for each test, since lists and arrays are script objects.
std::vector<std::string> s_RichCalls;
RichCallbackList<int32_t>* s_RichWalkedList;

void RichCallbackA(int32_t value)
{
    s_RichCalls.push_back("A" + std::to_string(value));
}
void RichCallbackC(int32_t value)
{
    s_RichCalls.push_back("C" + std::to_string(value));
}
// Removes itself and the callback after it while the list is walked.
void RichCallbackB(int32_t value)
{
    s_RichCalls.push_back("B" + std::to_string(value));
    s_RichWalkedList->Remove(&RichCallbackB);
    s_RichWalkedList->Remove(&RichCallbackC);
}

class RichContainersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Rich text pool tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Errors logged through Debug land in m_Log, where the pool test counts them.
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        s_RichCalls.clear();
    }
    void TearDown() override
    {
        // The pool is a function-local static that outlives the test. Its idle lists must go while
        // the runtime is up, and its created count returns to 0 for the next test.
        RichListPool<int32_t>::ResetForTests();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
};

TEST_F(RichContainersTest, ACallbackIsCalledOnceInTheOrderAdded)
{
    RichCallbackList<int32_t> list;
    list.Add(&RichCallbackC);
    list.Add(&RichCallbackA);
    // The repeated add neither adds a second entry nor moves the first, so the order stays C, A.
    list.Add(&RichCallbackC);
    list.Remove(&RichCallbackB);
    EXPECT_EQ(2, list.Count());
    list.Invoke(1);
    EXPECT_EQ((std::vector<std::string>{"C1", "A1"}), s_RichCalls);
    list.Remove(&RichCallbackC);
    // Removing and adding again does move it: C now comes after A.
    list.Add(&RichCallbackC);
    list.Invoke(2);
    EXPECT_EQ((std::vector<std::string>{"C1", "A1", "A2", "C2"}), s_RichCalls);
}

TEST_F(RichContainersTest, ACallbackRemovingItselfAndTheNextDuringTheWalk)
{
    RichCallbackList<int32_t> list;
    s_RichWalkedList = &list;
    list.Add(&RichCallbackA);
    list.Add(&RichCallbackB);
    list.Add(&RichCallbackC);
    list.Invoke(1);
    EXPECT_EQ((std::vector<std::string>{"A1", "B1"}), s_RichCalls) << "a callback removed during the walk is not called";
    // Both removals left the map at once, so only A is counted.
    EXPECT_EQ(1, list.Count());
    // Accepted as new because its key is gone from the map. In the second walk it runs once and
    // removes itself again.
    list.Add(&RichCallbackB);
    list.Invoke(2);
    EXPECT_EQ((std::vector<std::string>{"A1", "B1", "A2", "B2"}), s_RichCalls);
    // The list is a local, so the global must not keep pointing at it.
    s_RichWalkedList = nullptr;
}

TEST_F(RichContainersTest, ReleasedListsComeBackEmptyAndOnlyOnce)
{
    using Pool = RichListPool<int32_t>;
    Ref<Pool::List> first = Pool::Get();
    Ref<Pool::List> second = Pool::Get();
    EXPECT_EQ(2, Pool::Pool().createdCount());
    first->Add(1);
    first->Add(2);
    Pool::Release(first);
    Pool::Release(second);
    EXPECT_EQ(0, Pool::Pool().inUseCount());
    EXPECT_TRUE(m_Log.empty());

    // This list lies below the other one in the idle stack, so the search has to look past the
    // top.
    Pool::Release(first);
    EXPECT_EQ(1u, m_Log.size()) << "a second release is an error";
    EXPECT_EQ(2, Pool::Pool().idleCount()) << "and is not pushed";

    Ref<Pool::List> again = Pool::Get();
    Ref<Pool::List> other = Pool::Get();
    EXPECT_EQ(second.Get(), again.Get()) << "the last released comes first";
    EXPECT_EQ(first.Get(), other.Get());
    // It held 1 and 2 when released; the release emptied it.
    EXPECT_EQ(0, other->Count());
    // Both idle lists are out again, so this call has to create a third.
    Ref<Pool::List> fresh = Pool::Get();
    EXPECT_NE(fresh.Get(), other.Get()) << "never one list to two users";
    EXPECT_EQ(3, Pool::Pool().createdCount());
}
TEST_F(RichContainersTest, ArraysGrowByTheBlockRuleKeepingTheirElements)
{
    // `exact` selects the call that passes false as the last argument; otherwise the default block
    // rule applies, as in 1025 + 256 = 1281. `reallocated` tells whether a new array must have
    // replaced the old one.
    const struct Case
    {
        const char* what;
        int32_t length;
        int32_t size;
        bool exact;
        int32_t expected;
        bool reallocated;
    } cases[] = {
        {"3 rounds up to 4", 3, 3, false, 4, true},
        {"1024 stays", 8, 1024, false, 1024, true},
        {"1025 takes 256 more", 8, 1025, false, 1281, true},
        {"an exact size of the length keeps the array", 5, 5, true, 5, false},
        {"another exact size", 5, 6, true, 6, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(c.length);
        (*array)[1] = 7;
        // Kept only to compare addresses; it is not read through after the resize.
        const ScriptRuntime::Array<int32_t>* before = array.Get();
        if (c.exact)
            RichTextPropertyUtility::ResizeArray(array, c.size, false);
        else
            RichTextPropertyUtility::ResizeArray(array, c.size);
        EXPECT_EQ(c.expected, array->Length());
        EXPECT_EQ(c.reallocated, array.Get() != before);
        EXPECT_EQ(7, (*array)[1]);
    }
    // The length doubles, and the 9 in the last old slot shows that the copy reaches the end.
    for (const auto& [length, grown] : {std::pair{16, 32}, std::pair{8, 16}})
    {
        Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(length);
        (*array)[length - 1] = 9;
        RichTextPropertyUtility::GrowArray(array);
        EXPECT_EQ(grown, array->Length());
        EXPECT_EQ(9, (*array)[length - 1]);
    }
}

} // namespace
