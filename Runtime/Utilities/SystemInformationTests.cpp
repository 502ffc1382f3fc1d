/*
 * Compares the reported processor count with the scheduler's affinity mask, for the test's own
 * thread and for a thread pinned to one processor. The pinning happens in a separate thread so
 * that the test thread keeps its mask.
 */
#include "Runtime/Utilities/SystemInformation.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>
#include <unistd.h>

namespace
{
TEST(SystemInformation, TheProcessorCountIsTheAffinityMaskNotTheMachine)
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
    EXPECT_EQ(systeminfo::CountProcessorsAvailableToThisThread(), CPU_COUNT(&mask));
    EXPECT_EQ(systeminfo::GetProcessorCount(), CPU_COUNT(&mask));
    EXPECT_LE(systeminfo::GetProcessorCount(), sysconf(_SC_NPROCESSORS_ONLN));

    // A thread pinned to one processor counts one, however many the machine has.
    int first = 0;
    while (!CPU_ISSET(first, &mask))
        ++first;
    // Stays 0 when pinning fails, which then fails the expectation below. The join makes the
    // thread's write visible here.
    int pinnedCount = 0;
    std::thread pinned([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof(one), &one) == 0)
            pinnedCount = systeminfo::CountProcessorsAvailableToThisThread();
    });
    pinned.join();
    EXPECT_EQ(pinnedCount, 1);
}
} // namespace
