/*
 * Runs the fence pool against a recording device whose fences pass or stay pending on request and
 * which counts the fences released to it. The tests follow a record from acquire through polling
 * to its last release and back to the free stack, checking reference count, pass count and
 * allocations on the way. The last one repeats this with releases coming from a second thread.
 */
#include "Runtime/GfxDevice/GpuFencePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

namespace
{
class GpuFencePoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both slots get the same device because Poll asks the first one whether a fence passed,
        // while Release hands the fence to the real one.
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
    }
    // A pool local to the test body is already destroyed here, so the releases in its destructor
    // still reached the device.
    void TearDown() override
    {
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
    RecordingGfxDevice m_Device;
};
} // namespace

TEST_F(GpuFencePoolTest, TheThirtyThirdSimultaneousAcquireAllocatesAndItsRecordIsReusedAfterRelease)
{
    GpuFencePool pool;
    EXPECT_EQ(GpuFencePool::kInitialRecordCount, pool.GetAllocatedCount());
    // With no fence passing, the pending list keeps its references and no record can return to the
    // free stack early.
    m_Device.SetGpuFencesPass(false);
    std::vector<GpuFenceNode*> held;
    for (int i = 0; i < 32; ++i)
        held.push_back(pool.Acquire());
    EXPECT_EQ(32, pool.GetAllocatedCount());
    GpuFenceNode* extra = pool.Acquire();
    EXPECT_EQ(33, pool.GetAllocatedCount());
    // This single reference belongs to the pending list; Acquire adds none for the caller.
    EXPECT_EQ(1, extra->referenceCount.load());
    EXPECT_EQ(1, extra->passCounter.load());

    // Each user drops its hold; the pending list keeps the fences until they pass.
    m_Device.SetGpuFencesPass(true);
    pool.Poll();
    // Reading released records is valid here, because the pool frees their memory only in its
    // destructor.
    for (GpuFenceNode* node : held)
        EXPECT_EQ(0, node->referenceCount.load());
    EXPECT_EQ(0, extra->referenceCount.load());
    // The device is told about each last release, even though these records never had a handle
    // set.
    EXPECT_EQ(33, m_Device.GetReleasedGpuFenceCount());
    // Freed records come back before any new one is made.
    for (int i = 0; i < 33; ++i)
        pool.Acquire();
    EXPECT_EQ(33, pool.GetAllocatedCount());
    pool.Poll();
}

TEST_F(GpuFencePoolTest, AFenceSeenPassedCountsAPassAndReturnsFreeWithoutAHandleOnceNoOneHoldsIt)
{
    GpuFencePool pool;
    int dummyFence = 0;
    GpuFenceNode* node = pool.Acquire();
    node->referenceCount.fetch_add(1); // a command buffer holds it too
    node->fenceHandle = &dummyFence;
    // The count goes from 2 to 1: the poll gives up the pending list's reference and the added
    // hold remains.
    pool.Poll();
    EXPECT_EQ(2, node->passCounter.load());
    EXPECT_EQ(1, node->referenceCount.load());
    EXPECT_EQ(&dummyFence, node->fenceHandle) << "still held: the handle stays";
    pool.Release(node);
    EXPECT_EQ(nullptr, node->fenceHandle);
    EXPECT_EQ(1, m_Device.GetReleasedGpuFenceCount());
    // The record is on the free stack: the next acquire takes it.
    EXPECT_EQ(node, pool.Acquire());
    pool.Poll();
}

TEST_F(GpuFencePoolTest, AFenceNotYetPassedIsAskedAgainAtTheNextPoll)
{
    GpuFencePool pool;
    m_Device.SetGpuFencesPass(false);
    GpuFenceNode* node = pool.Acquire();
    // Each poll swaps the two pending stacks, so two polls carry the record to the other stack and
    // back.
    pool.Poll();
    pool.Poll();
    EXPECT_EQ(1, node->passCounter.load());
    EXPECT_EQ(1, node->referenceCount.load());
    m_Device.SetGpuFencesPass(true);
    pool.Poll();
    EXPECT_EQ(2, node->passCounter.load());
    EXPECT_EQ(0, node->referenceCount.load());
}

TEST_F(GpuFencePoolTest, TheDeviceLifetimeMakesAndFreesTheProcessPool)
{
    EXPECT_EQ(nullptr, GpuFencePool::Get());
    GpuFencePool::Create();
    ASSERT_NE(nullptr, GpuFencePool::Get());
    GpuFencePool::Get()->Acquire(); // still pending at destruction: released with the pool
    GpuFencePool::Destroy();
    EXPECT_EQ(nullptr, GpuFencePool::Get());
    EXPECT_EQ(1, m_Device.GetReleasedGpuFenceCount());
}

// The main thread acquires and polls while a render thread releases the users' holds.
TEST_F(GpuFencePoolTest, MainThreadAcquiresAndPollsWhileARenderThreadReleases)
{
    GpuFencePool pool;
    constexpr int kFences = 2000;
    // Sized up front, so the storage never moves while the other thread reads from it.
    std::vector<GpuFenceNode*> handedOver(kFences, nullptr);
    std::atomic<int> published{0};
    std::thread renderThread([&] {
        for (int released = 0; released < kFences;)
        {
            // This acquire load pairs with the release store below, making the slot's pointer
            // visible before it is read.
            if (released < published.load(std::memory_order_acquire))
                pool.Release(handedOver[released++]);
            else
                std::this_thread::yield();
        }
    });
    for (int i = 0; i < kFences; ++i)
    {
        GpuFenceNode* node = pool.Acquire();
        // Added before publishing: otherwise the render thread could drop the pending list's
        // reference and free a record that is still on a pending stack.
        node->referenceCount.fetch_add(1); // the render thread's hold
        handedOver[i] = node;
        published.store(i + 1, std::memory_order_release);
        // Polling now and then lets either side be the last to let go of a record.
        if (i % 7 == 0)
            pool.Poll();
    }
    renderThread.join();
    // After the join only pending references are left, and this poll drops them.
    pool.Poll();
    EXPECT_EQ(kFences, m_Device.GetReleasedGpuFenceCount());
    // Every record is free again: as many acquires make none.
    const int32_t allocated = pool.GetAllocatedCount();
    for (int i = 0; i < allocated; ++i)
        pool.Acquire();
    EXPECT_EQ(allocated, pool.GetAllocatedCount());
    pool.Poll();
}
