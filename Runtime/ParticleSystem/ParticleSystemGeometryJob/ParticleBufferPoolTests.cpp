#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleBufferPool.h"

namespace
{
class ParticleBufferPoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedMode = GetGfxThreadingMode();
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
    }
    void TearDown() override
    {
        ParticleBufferPool::Shutdown();
        EXPECT_EQ(m_Device.GetLiveBufferCount(), 0);
        SetGfxThreadingMode(m_SavedMode);
    }
    // The frame completes: the hooks the pool joined run its maintenance.
    void EndFrame() { GetFrameCompletedHooks().Invoke(); }

    RecordingGfxDevice m_Device;
    GfxThreadingMode m_SavedMode = kGfxThreadingModeDirect;
};

TEST_F(ParticleBufferPoolTest, ADeviceWithoutARenderThreadIsNeverServed)
{
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    const ParticlePooledBuffer got = ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 100);
    EXPECT_EQ(got.buffer, nullptr);
    EXPECT_EQ(ParticleBufferPool::GetEntryCount(kParticlePoolVertex), 0u);
    EXPECT_EQ(m_Device.GetLiveBufferCount(), 0);
}

TEST_F(ParticleBufferPoolTest, ATooLargeRequestGrowsThePoolToAPowerOfOneAndAHalfAtTheFrameEnd)
{
    const size_t grown = size_t(std::pow(1.5, 27.0));
    // A fresh pool has its initial sizes and is mapped only by its first maintenance.
    EXPECT_EQ(ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 40000).buffer, nullptr);
    EXPECT_EQ(ParticleBufferPool::GetEntrySize(kParticlePoolVertex, 0), 32768u);
    EXPECT_EQ(ParticleBufferPool::GetEntrySize(kParticlePoolIndex, 0), 8192u);
    EXPECT_EQ(ParticleBufferPool::GetDesiredSize(kParticlePoolVertex), grown);
    EXPECT_EQ(ParticleBufferPool::GetDesiredSize(kParticlePoolIndex), 8192u);

    EndFrame();
    EXPECT_EQ(ParticleBufferPool::GetEntrySize(kParticlePoolVertex, 0), grown);
    const ParticlePooledBuffer got = ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 40000);
    ASSERT_NE(got.buffer, nullptr);
    EXPECT_NE(got.mapped, nullptr);
    EXPECT_EQ(got.kind, kParticlePoolVertex);
    EXPECT_EQ(ParticleBufferPool::Acquire(m_Device, kParticlePoolIndex, 8000).kind, kParticlePoolIndex);
}

TEST_F(ParticleBufferPoolTest, ABufferStaysReservedForItsFrameAndAMissAddsOneEntry)
{
    // The first request makes the pool; its first maintenance maps it.
    EXPECT_EQ(ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 1000).buffer, nullptr);
    EndFrame();
    // Frame A: the only entry is taken; a second request misses and asks for a second entry.
    const ParticlePooledBuffer first = ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 1000);
    ASSERT_NE(first.buffer, nullptr);
    EXPECT_EQ(ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 1000).buffer, nullptr);
    EXPECT_EQ(ParticleBufferPool::GetDesiredEntryCount(kParticlePoolVertex), 2u);
    EndFrame();
    EXPECT_EQ(ParticleBufferPool::GetEntryCount(kParticlePoolVertex), 2u);

    // Frame B: the other parity, so both entries are free.
    const ParticlePooledBuffer b1 = ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 1000);
    const ParticlePooledBuffer b2 = ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 1000);
    ASSERT_NE(b1.buffer, nullptr);
    ASSERT_NE(b2.buffer, nullptr);
    EXPECT_NE(b1.buffer, b2.buffer);
    EndFrame();

    // Frame C has frame A's parity; A's buffer was handed back by A's maintenance.
    EXPECT_EQ(ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 1000).buffer, first.buffer);
    EXPECT_EQ(ParticleBufferPool::GetDesiredEntryCount(kParticlePoolVertex), 2u);
}

TEST_F(ParticleBufferPoolTest, DeviceCleanUpReleasesEveryPooledAndRetiredBuffer)
{
    ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 100);
    EndFrame();
    ParticleBufferPool::Acquire(m_Device, kParticlePoolVertex, 100000); // a miss that retires the first buffer
    EndFrame();
    ASSERT_GT(m_Device.GetLiveBufferCount(), 0);
    GfxDeviceCleanupCallbacks().Invoke();
    EXPECT_EQ(m_Device.GetLiveBufferCount(), 0);
    EXPECT_EQ(ParticleBufferPool::GetEntryCount(kParticlePoolVertex), 0u);
    EXPECT_FALSE(GfxDeviceCleanupCallbacks().Contains(&ParticleBufferPool::Shutdown));
}
} // namespace
