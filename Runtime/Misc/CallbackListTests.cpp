/*
 * Checks the order, capacity, duplicate handling and reentrancy of CallbackList, then the global
 * lists built on it. The callbacks are plain functions, so they write to a shared call log and
 * reach the list under test through a static pointer that the fixture sets. Each adds its own base
 * number to the invoked value, so one vector comparison shows which callbacks ran, in what order
 * and in which invocation. Tests on process-wide lists take their registrations out again.
 */
#include "Runtime/Misc/CallbackList.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
std::vector<int> s_CallbackCalls;
// Points at the list of the running test; the callbacks that change the list during a walk depend
// on it.
CallbackList<int>* s_List = nullptr;

void RecordA(int value) { s_CallbackCalls.push_back(100 + value); }
void RecordB(int value) { s_CallbackCalls.push_back(200 + value); }
void RecordC(int value) { s_CallbackCalls.push_back(300 + value); }
// The user data is the address of an int, which has to live as long as the list may be invoked.
// With 1000 behind it and a value of 1 the entry is 1001.
void RecordUserData(const void* userData, int value) { s_CallbackCalls.push_back(*static_cast<const int*>(userData) + value); }
void UnregisterSelf(int value)
{
    s_CallbackCalls.push_back(400 + value);
    s_List->Unregister(&UnregisterSelf);
}
void UnregisterC(int value)
{
    s_CallbackCalls.push_back(500 + value);
    s_List->Unregister(&RecordC);
}
void RegisterA(int value)
{
    s_CallbackCalls.push_back(600 + value);
    s_List->Register(&RecordA);
}
// A type of its own, so that EXPECT_THROW accepts no other exception.
struct CallbackFailure
{
};
void UnregisterCAndThrow(int value)
{
    s_CallbackCalls.push_back(700 + value);
    s_List->Unregister(&RecordC);
    throw CallbackFailure();
}
// Unregisters before invoking again; otherwise the nested walk would call this function once more,
// without end.
void UnregisterSelfAndInvokeAgain(int value)
{
    s_CallbackCalls.push_back(900 + value);
    s_List->Unregister(&UnregisterSelfAndInvokeAgain);
    s_List->Invoke(value + 1);
}

class CallbackListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_CallbackCalls.clear();
        s_List = &m_List;
    }
    CallbackList<int> m_List;
};

TEST_F(CallbackListTest, CallsInRegistrationOrderWithUserDataFirst)
{
    const int base = 1000;
    m_List.Register(&RecordA);
    m_List.Register(&RecordUserData, &base);
    m_List.Register(&RecordB);
    m_List.Invoke(1);
    EXPECT_EQ(s_CallbackCalls, (std::vector<int>{101, 1001, 201}));
    EXPECT_TRUE(m_List.GetEntry(1).passUserData);
    EXPECT_FALSE(m_List.GetEntry(0).passUserData);
}

TEST_F(CallbackListTest, The129thRegistrationIsRefusedWithAnError)
{
    // Register does not look for duplicates, so one function can fill all 128 places.
    for (uint32_t i = 0; i < kMaxCallback; ++i)
        m_List.Register(&RecordA);
    LogCapture capture;
    m_List.Register(&RecordB);
    EXPECT_EQ(capture.Count("Callback registration failed. Increase kMaxCallback."), 1);
    EXPECT_EQ(m_List.Count(), 128u);
    // The refused callback was not stored in place of an earlier one.
    EXPECT_FALSE(m_List.Contains(&RecordB));
}

TEST_F(CallbackListTest, UnregisterRemovesTheFirstMatchingPairOnly)
{
    const int one = 1, two = 2;
    m_List.Register(&RecordA);
    m_List.Register(&RecordA);
    m_List.Register(&RecordUserData, &one);
    m_List.Unregister(&RecordA);
    m_List.Unregister(&RecordUserData, &two); // other user data: nothing
    m_List.Unregister(&RecordB);              // never registered: nothing
    EXPECT_EQ(m_List.Count(), 2u);
    m_List.Invoke(0);
    // One of the two RecordA entries is left, and the user data entry adds 1 to the value 0.
    EXPECT_EQ(s_CallbackCalls, (std::vector<int>{100, 1}));
}

TEST_F(CallbackListTest, RegisteringOnceKeepsOneEntryPerPairHoweverOftenItIsAsked)
{
    // As a module does that registers each time the engine starts.
    const int one = 1, two = 2;
    // Without the check for an existing entry, 200 rounds of three registrations would run far
    // past the limit of 128.
    for (int start = 0; start < 200; ++start)
    {
        m_List.RegisterOnce(&RecordA);
        m_List.RegisterOnce(&RecordUserData, &one);
        m_List.RegisterOnce(&RecordUserData, &two);
    }
    EXPECT_EQ(m_List.Count(), 3u);
    m_List.Invoke(0);
    EXPECT_EQ(s_CallbackCalls, (std::vector<int>{100, 1, 2}));
    m_List.Unregister(&RecordA);
    m_List.RegisterOnce(&RecordA);
    EXPECT_EQ(m_List.Count(), 3u) << "an unregistered callback registers again, at the end";
    // Null user data marks the entry of RecordA, now behind the two entries with user data.
    EXPECT_EQ(m_List.GetEntry(2).userData, nullptr);
}

TEST_F(CallbackListTest, UnregisteringDuringInvocationKeepsTheWalkAndCompactsAfterwards)
{
    m_List.Register(&RecordA);
    m_List.Register(&UnregisterSelf);
    m_List.Register(&UnregisterC);
    m_List.Register(&RecordC); // removed before it is reached
    m_List.Register(&RecordB);
    m_List.Invoke(1);
    // RecordC at index 3 was cleared by the callback at index 2, so the walk passes over it and
    // still reaches RecordB. Five entries less the two cleared ones leave three.
    EXPECT_EQ(s_CallbackCalls, (std::vector<int>{101, 401, 501, 201}));
    ASSERT_EQ(m_List.Count(), 3u);
    EXPECT_FALSE(m_List.IsInvoking());
    s_CallbackCalls.clear();
    m_List.Invoke(2);
    // UnregisterC is still registered; this time it finds no RecordC and changes nothing.
    EXPECT_EQ(s_CallbackCalls, (std::vector<int>{102, 502, 202}));
}

// A callback that throws ends the walk as a normal end would: the list is no longer being
// invoked, the entry it unregistered is gone, and the next invocation calls the rest.
TEST_F(CallbackListTest, ACallbackThatThrowsLeavesTheListCompactedAndNotInvoking)
{
    m_List.Register(&RecordA);
    m_List.Register(&UnregisterCAndThrow);
    m_List.Register(&RecordC);
    m_List.Register(&RecordB);
    EXPECT_THROW(m_List.Invoke(1), CallbackFailure);
    // The exception leaves the walk at index 1, so RecordB is not called either.
    EXPECT_EQ(s_CallbackCalls, (std::vector<int>{101, 701}));
    EXPECT_FALSE(m_List.IsInvoking());
    EXPECT_EQ(m_List.Count(), 3u);
    // With no invocation under way the entry is removed at once. Had the depth stayed above zero,
    // it would only be cleared and the count would remain 3.
    m_List.Unregister(&UnregisterCAndThrow);
    EXPECT_EQ(m_List.Count(), 2u);
    s_CallbackCalls.clear();
    m_List.Invoke(2);
    EXPECT_EQ(s_CallbackCalls, (std::vector<int>{102, 202}));
}

// A callback that invokes its own list again: the nested walk's end does not compact the
// list under the outer walk, which goes on from where it was without skipping an entry.
TEST_F(CallbackListTest, ANestedInvocationLeavesTheOuterWalkWhole)
{
    m_List.Register(&UnregisterSelfAndInvokeAgain);
    m_List.Register(&RecordB);
    m_List.Register(&RecordC);
    m_List.Invoke(1);
    // The outer walk logs 901, the nested one 202 and 302, then the outer one goes on at index 1
    // with 201 and 301. Compacting after the nested walk would move RecordB to index 0, and the
    // outer walk would miss it.
    EXPECT_EQ(s_CallbackCalls, (std::vector<int>{901, 202, 302, 201, 301}));
    EXPECT_FALSE(m_List.IsInvoking());
    EXPECT_EQ(m_List.Count(), 2u);
}

TEST_F(CallbackListTest, CallbackRegisteredDuringInvocationRunsInTheSamePass)
{
    m_List.Register(&RegisterA);
    m_List.Invoke(3);
    // The entry added at index 1 is reached by the same loop and receives the same value, 3.
    EXPECT_EQ(s_CallbackCalls, (std::vector<int>{603, 103}));
    EXPECT_EQ(m_List.Count(), 2u);
}

TEST_F(CallbackListTest, InvokingAnEmptyListDoesNothing)
{
    m_List.Invoke(1);
    EXPECT_TRUE(s_CallbackCalls.empty());
    EXPECT_EQ(m_List.Count(), 0u);
}

TEST(GlobalCallbacks, CoreModuleRegistersItsStartAndStopFlags)
{
    ModuleCallbackRegistry& registry = GetModuleCallbackRegistry();
    // The registry is shared by the process, so the test compares with the size found here and
    // does not assume zero.
    const size_t modulesBefore = registry.modules.size();
    RegisterCoreGlobalCallbacks();
    ASSERT_EQ(registry.modules.size(), modulesBefore + 1);
    EXPECT_STREQ(registry.modules.back()->name, "Core");
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(GetCoreModuleDescriptor().initialized);
    registry.modulePerModule.Invoke();
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(GetCoreModuleDescriptor().initialized);
    // Empties the shared lists completely, including anything registered before this test.
    registry.moduleInitialize.Clear();
    registry.moduleCleanup.Clear();
    registry.modulePerModule.Clear();
    registry.modules.clear();

    // Every list accepts registrations whether or not anything raises it.
    GetGlobalCallbacks().rendererTypeCallbacks[13].Register([](void**, size_t, void*) {});
    EXPECT_EQ(GetGlobalCallbacks().rendererTypeCallbacks[13].Count(), 1u);
    GetGlobalCallbacks().rendererTypeCallbacks[13].Clear();
}
} // namespace

namespace
{
int s_ForwardedErrors = 0;
void CountForwardedError(const LogRecord&, LogType type, bool)
{
    // Other log types pass through the same list and are not counted.
    if (type == kLogTypeError)
        ++s_ForwardedErrors;
}
}

TEST(GlobalCallbacks, LogRecordsReachTheLogMessageList)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.logMessage.Register(&CountForwardedError);
    s_ForwardedErrors = 0;
    {
        // The record has to reach the listener even while a capture is active.
        LogCapture capture;
        ErrorString("forwarded to listeners");
    }
    // The list belongs to the process; a callback left in it would go on counting errors of later
    // tests.
    callbacks.logMessage.Unregister(&CountForwardedError);
    EXPECT_EQ(s_ForwardedErrors, 1);
}
