/*
 * Drives the queue directly, without a loader, using tasks that append numbers to a local vector,
 * so its contents show both which tasks ran and in what order. Reported errors are collected by
 * RecordError in s_Errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Modules/Video/VideoMediaLoaderQueue.h"

namespace
{
std::vector<std::string> s_Errors;
void RecordError(void*, const char* message)
{
    s_Errors.push_back(message);
}

TEST(VideoMediaLoaderQueue, TasksRunInOrderAtTheFlushAndLaterOnesWaitForTheNext)
{
    VideoMediaLoaderQueue queue;
    std::vector<int> ran;
    queue.Add([&] { ran.push_back(1); });
    queue.Add([&] {
        ran.push_back(2);
        // Lands in m_Tasks, not in the batch being walked, which is why one task is still queued
        // after the first flush.
        queue.Add([&] { ran.push_back(3); });
    });
    EXPECT_TRUE(ran.empty()) << "nothing runs before the flush";
    queue.Flush();
    EXPECT_EQ((std::vector<int>{1, 2}), ran);
    EXPECT_EQ(1u, queue.GetQueuedCount());
    queue.Flush();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), ran);
}

TEST(VideoMediaLoaderQueue, ATerminatedLoaderRunsAndQueuesNothing)
{
    VideoMediaLoaderQueue queue;
    std::vector<int> ran;
    queue.Add([&] {
        ran.push_back(1);
        queue.Terminate();
    });
    queue.Add([&] { ran.push_back(2); });
    queue.Flush();
    EXPECT_EQ(std::vector<int>{1}, ran) << "the task after the termination is skipped";
    queue.Add([&] { ran.push_back(3); });
    EXPECT_EQ(0u, queue.GetQueuedCount());
    queue.Flush();
    EXPECT_EQ(std::vector<int>{1}, ran);
}

TEST(VideoMediaLoaderQueue, ErrorsFromOtherThreadsWaitForTheMainThread)
{
    // The list is static and outlives a test, so it is emptied before the counts below are taken.
    s_Errors.clear();
    VideoMediaLoaderQueue queue;
    queue.SetErrorCallback(&RecordError, nullptr);
    queue.ReportError("Player failed to create video output.");
    EXPECT_EQ(std::vector<std::string>{"Player failed to create video output."}, s_Errors) << "the main thread's at once";
    std::thread platform([&] {
        for (int i = 0; i < 100; ++i)
            queue.ReportError("Error decoding movie");
    });
    // Once joined, all 100 reports are queued but undelivered; the flush then adds them to the one
    // delivered directly, giving 101.
    platform.join();
    EXPECT_EQ(1u, s_Errors.size()) << "queued";
    queue.Flush();
    EXPECT_EQ(101u, s_Errors.size());
}
} // namespace
