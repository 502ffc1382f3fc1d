/*
 * Runs three frames on a hand-driven clock and checks the order and units of the captured records.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"

TEST(FrameTimingManagerMetal, CapturesTheTwoPreviousFramesUntilOneLacksData)
{
    uint64_t now = 1000;
    FrameTimingManagerMetal timing([&] { return now; }, nullptr);
    timing.CaptureFrameTimings();
    EXPECT_EQ(timing.GetCapturedCount(), 0u) << "right after start-up no entry has frame data";
    EXPECT_EQ(timing.GetVSyncsPerSecond(), 60.0f);

    const uint32_t frames[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int frame = 0; frame < 3; ++frame)
    {
        timing.RecordFrameStart();
        timing.SetFrameData(frames[frame]);
        // The two calls add up: the third frame gets 0.003 + 0.001 s, read back as 4 ms.
        timing.AddGpuTime(0.001 * (frame + 1));
        timing.AddGpuTime(0.001);
        now += 20000;  // 2 ms
        timing.RecordFrameEnd();
        timing.RotateAtPresent();
    }
    timing.CaptureFrameTimings();
    ASSERT_EQ(timing.GetCapturedCount(), 2u);
    // Newest first: the third frame, then the second.
    EXPECT_EQ(timing.GetCaptured(0).frameData[0], 8u);
    // The first two words trade places, so {7, 8, 9} is captured as {8, 7, 9}.
    EXPECT_EQ(timing.GetCaptured(0).frameData[1], 7u);
    EXPECT_NEAR(timing.GetCaptured(0).gpuFrameTimeMs, 4.0, 1e-9);
    EXPECT_NEAR(timing.GetCaptured(0).cpuFrameTimeMs, 2.0, 1e-9);
    EXPECT_EQ(timing.GetCaptured(1).frameData[2], 6u);

    MetalFrameTiming out[2];
    // Asking for one record returns the newest, though two are captured.
    EXPECT_EQ(timing.GetLatestTimings(1, out), 1u);
    EXPECT_EQ(out[0].frameData[0], 8u);
}
