/*
 * Checks that a failed debug assertion prints its message and place, passes its status to the
 * process-exit hook and never returns to the caller. Cases that really end the process run as
 * death tests in a child process; the hook case stays in this process and escapes by exception.
 */
#include <gtest/gtest.h>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
struct ExitRequested
{
    int status;
};

int s_DebugAssertHookCalls = 0;

// Leaves the failed assertion by throwing, as a test's hook must: returning would abort.
void ThrowOnExit(int status)
{
    ++s_DebugAssertHookCalls;
    throw ExitRequested{status};
}

void ReturnOnExit(int)
{
}

int CheckPositive(int value)
{
    DebugAssertMsg(value > 0, "value is positive");
    return value;
}

class DebugAssertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running; with assertions compiled out, the
        // expected deaths would not happen.
        if (!NUVRO_DEBUG_ASSERTIONS)
            GTEST_SKIP() << "debug assertions are off in this build";
        s_DebugAssertHookCalls = 0;
    }
    void TearDown() override { SetProcessExitHook(nullptr); }
};
} // namespace

TEST_F(DebugAssertTest, FailedAssertionEndsTheProcessWithItsStatusAndPlace)
{
    EXPECT_EXIT(CheckPositive(0), ::testing::ExitedWithCode(kDebugAssertionExitStatus),
                "Debug assertion failed: value is positive \\(.*DebugAssertTests.cpp:[0-9]+\\)");
    EXPECT_EXIT({ int zero = 0; DebugAssert(zero == 1); }, ::testing::ExitedWithCode(kDebugAssertionExitStatus),
                "Debug assertion failed: 'zero == 1'");
}

TEST_F(DebugAssertTest, GoesThroughTheProcessExitHookOnlyWhenTheConditionFails)
{
    SetProcessExitHook(&ThrowOnExit);
    EXPECT_EQ(CheckPositive(3), 3);
    EXPECT_EQ(s_DebugAssertHookCalls, 0);
    try
    {
        CheckPositive(-1);
        ADD_FAILURE() << "the failed assertion went on";
    }
    catch (const ExitRequested& request)
    {
        EXPECT_EQ(request.status, kDebugAssertionExitStatus);
    }
    EXPECT_EQ(s_DebugAssertHookCalls, 1);
}

TEST_F(DebugAssertTest, HookThatReturnsDoesNotLetTheCallerGoOn)
{
    // The hook is installed inside the death statement, so it takes effect in the child process
    // and the parent's hook stays unset.
    EXPECT_DEATH({ SetProcessExitHook(&ReturnOnExit); CheckPositive(0); }, "Debug assertion failed");
}
