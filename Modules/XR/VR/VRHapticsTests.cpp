/*
 * Runs VRHaptics against a fake plug-in: free functions that answer from, and record into, one
 * HapticsPlugin. The fixture puts these functions into a device configuration and points s_Plugin
 * at its own record, so a test sets the answers through plugin and reads back what was sent,
 * played or stopped. Sending needs a successful capability query for the device first, which is
 * why the tests that play something query device 5 before anything else.
 */
#include "Modules/XR/VR/VRHaptics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Modules/XR/VR/VRDeviceRecords.h"

namespace
{
// The plug-in side of the haptics callbacks: one controller whose answers the test sets.
struct HapticsPlugin
{
    VRHapticCapabilities capabilities{};
    bool capabilitiesResult = true;
    VRHapticBufferState bufferState{0, 0};
    std::vector<std::vector<uint8_t>> sends;
    int stops = 0;
    int impulses = 0;
};
// The callbacks get no context argument, so they reach the running test's record through this
// pointer. It is null outside a fixture's lifetime.
HapticsPlugin* s_Plugin = nullptr;

bool ReportCapabilities(int32_t, VRHapticCapabilities* capabilities)
{
    *capabilities = s_Plugin->capabilities;
    // The record is filled in even when the answer is false, so a refusal in a test must come from
    // the return value and not from empty data.
    return s_Plugin->capabilitiesResult;
}
void ReportBufferState(int32_t, uint32_t, VRHapticBufferState* state) { *state = s_Plugin->bufferState; }
// Copies the range, so a test can inspect it after the caller's buffer has moved on or gone.
void QueueSamples(int32_t, uint32_t, const uint8_t* samples, uint32_t count) { s_Plugin->sends.emplace_back(samples, samples + count); }
void StopDevice(int32_t) { ++s_Plugin->stops; }
bool PlayImpulse(int32_t, uint32_t, float, float)
{
    ++s_Plugin->impulses;
    return true;
}

class VRHapticsTest : public ::testing::Test
{
protected:
    VRHapticsTest()
    {
        // Leaves hapticImpulse null: by default the plug-in has no impulse of its own and impulses
        // must become samples.
        std::memset(&configuration, 0, sizeof(configuration));
        configuration.hapticCapabilities = &ReportCapabilities;
        configuration.hapticBufferState = &ReportBufferState;
        configuration.hapticSend = &QueueSamples;
        configuration.hapticStop = &StopDevice;
        // Two channels, no impulse, buffers supported, 320 samples per second, at most 1000
        // samples, optimal queue of 20. The counts expected below derive from these values.
        plugin.capabilities = {2, 0, 1, {0, 0}, 320, 1000, 20};
        s_Plugin = &plugin;
    }
    ~VRHapticsTest() override { s_Plugin = nullptr; }

    HapticsPlugin plugin;
    VRDeviceConfiguration configuration;
};
} // namespace

TEST_F(VRHapticsTest, AnImpulseWithoutThePluginsImpulseBecomesSamplesAtTheBufferFrequency)
{
    VRHaptics haptics(configuration);
    ASSERT_TRUE(haptics.QueryHapticCapabilities(5));
    ASSERT_TRUE(haptics.SendHapticImpulse(5, 1, 0.5f, 0.1f));
    std::vector<uint8_t> buffer;
    ASSERT_TRUE(haptics.GetHapticChannelBuffer(5, 1, buffer));
    // 0.1 s at 320 samples per second gives 32 samples; 0.5 * 255 = 127.5 is cut to 127.
    EXPECT_EQ(buffer, std::vector<uint8_t>(32, 127));
    // The untouched channel still answers true: an empty buffer is a valid result, unlike an
    // unknown channel.
    EXPECT_TRUE(haptics.GetHapticChannelBuffer(5, 0, buffer));
    EXPECT_TRUE(buffer.empty());
}

TEST_F(VRHapticsTest, ThePluginsOwnImpulseIsUsedWhenItHasOne)
{
    // supportsImpulse stays 0 in the capabilities, so here the callback alone decides that the
    // plug-in plays the impulse.
    configuration.hapticImpulse = &PlayImpulse;
    VRHaptics haptics(configuration);
    ASSERT_TRUE(haptics.QueryHapticCapabilities(5));
    EXPECT_TRUE(haptics.SendHapticImpulse(5, 0, 1.0f, 1.0f));
    EXPECT_EQ(plugin.impulses, 1);
    std::vector<uint8_t> buffer;
    ASSERT_TRUE(haptics.GetHapticChannelBuffer(5, 0, buffer));
    EXPECT_TRUE(buffer.empty());
}

TEST_F(VRHapticsTest, RequestsOutsideTheKnownDevicesAndChannelsAreRefused)
{
    VRHaptics haptics(configuration);
    ASSERT_TRUE(haptics.QueryHapticCapabilities(5));
    const uint8_t samples[3] = {1, 2, 3};
    struct Case
    {
        // An unknown device, then channels below and beyond the valid range 0 to 1 of the known
        // one.
        int32_t device, channel;
    } cases[] = {{6, 0}, {5, -1}, {5, 2}, {5, 1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.device << "/" << c.channel);
        EXPECT_FALSE(haptics.SendHapticImpulse(c.device, c.channel, 1.0f, 1.0f));
        EXPECT_FALSE(haptics.SendHapticBuffer(c.device, c.channel, samples, 3));
        std::vector<uint8_t> buffer;
        EXPECT_FALSE(haptics.GetHapticChannelBuffer(c.device, c.channel, buffer));
    }
    // Device and channel are valid here, so only the null data or the zero length can cause the
    // refusal.
    EXPECT_FALSE(haptics.SendHapticBuffer(5, 0, nullptr, 3));
    EXPECT_FALSE(haptics.SendHapticBuffer(5, 0, samples, 0));
}

TEST_F(VRHapticsTest, CapabilitiesAreRefusedWithoutCallbackOrWithoutAnyWayToPlay)
{
    {
        VRHapticsTest::configuration.hapticCapabilities = nullptr;
        VRHaptics haptics(configuration);
        EXPECT_FALSE(haptics.QueryHapticCapabilities(5));
        configuration.hapticCapabilities = &ReportCapabilities;
    }
    {
        plugin.capabilitiesResult = false;
        VRHaptics haptics(configuration);
        EXPECT_FALSE(haptics.QueryHapticCapabilities(5));
        plugin.capabilitiesResult = true;
    }
    {
        // Impulses are already unsupported and have no callback, so without buffers nothing is
        // left to play with.
        plugin.capabilities.supportsBuffer = 0;
        VRHaptics haptics(configuration);
        EXPECT_FALSE(haptics.QueryHapticCapabilities(5));
        VRHapticCapabilities stored{};
        // A refused query must not leave an entry behind.
        EXPECT_FALSE(haptics.GetHapticCapabilities(5, stored));
    }
}

TEST_F(VRHapticsTest, SamplesAreStreamedUpToTheOptimalQueueAndTheFreeRoom)
{
    VRHaptics haptics(configuration);
    ASSERT_TRUE(haptics.QueryHapticCapabilities(5));
    const std::vector<uint8_t> samples(12, 9);
    ASSERT_TRUE(haptics.SendHapticBuffer(5, 0, samples.data(), uint32_t(samples.size())));

    // The queue is topped up to the optimal 20: with 15 waiting, 5 of the 12 samples go out and 7
    // remain.
    plugin.bufferState = {100, 15};
    haptics.SendPendingHaptics();
    ASSERT_EQ(plugin.sends.size(), 1u);
    EXPECT_EQ(plugin.sends[0].size(), 5u);
    EXPECT_TRUE(haptics.IsPlaying(5));

    // An empty queue would take 20, but only 3 fit, which leaves 4.
    plugin.bufferState = {3, 0};
    haptics.SendPendingHaptics();
    ASSERT_EQ(plugin.sends.size(), 2u);
    EXPECT_EQ(plugin.sends[1].size(), 3u) << "free room limits below the optimal size";

    // With 25 queued, 20 - 25 must count as no room instead of wrapping round in unsigned
    // arithmetic.
    plugin.bufferState = {100, 25};
    haptics.SendPendingHaptics();
    EXPECT_EQ(plugin.sends.size(), 2u) << "a queue above the optimal size gets nothing";
    EXPECT_FALSE(haptics.IsPlaying(5));

    plugin.bufferState = {100, 0};
    haptics.SendPendingHaptics();
    // The second call finds the buffer used up and must not send an empty block.
    haptics.SendPendingHaptics();
    ASSERT_EQ(plugin.sends.size(), 3u);
    EXPECT_EQ(plugin.sends[2].size(), 4u) << "only what is left";
}

TEST_F(VRHapticsTest, StopClearsThePlayingBuffersAndTellsThePlugin)
{
    VRHaptics haptics(configuration);
    haptics.StopHaptics(5);
    EXPECT_EQ(plugin.stops, 0) << "no entry, no stop";

    ASSERT_TRUE(haptics.QueryHapticCapabilities(5));
    ASSERT_TRUE(haptics.SendHapticImpulse(5, 0, 1.0f, 0.1f));
    // Room for 10 of the 32 samples, so 22 are still unsent when the stop comes and have to be
    // dropped.
    plugin.bufferState = {10, 0};
    haptics.SendPendingHaptics();
    ASSERT_TRUE(haptics.IsPlaying(5));
    haptics.StopHaptics(5);
    EXPECT_EQ(plugin.stops, 1);
    EXPECT_FALSE(haptics.IsPlaying(5));
    std::vector<uint8_t> buffer;
    ASSERT_TRUE(haptics.GetHapticChannelBuffer(5, 0, buffer));
    EXPECT_TRUE(buffer.empty());
    const size_t sent = plugin.sends.size();
    haptics.SendPendingHaptics();
    EXPECT_EQ(plugin.sends.size(), sent);
}

TEST_F(VRHapticsTest, ImpulsesKeepTheirSampleCountBoundedAndTheChannelsDoNotMultiply)
{
    VRHaptics haptics(configuration);
    ASSERT_TRUE(haptics.QueryHapticCapabilities(5));
    struct Case
    {
        float amplitude, duration;
        size_t count;
        uint8_t value;
    } cases[] = {
        {0.5f, 0.1f, 32, 127},
        {2.0f, 1.0f, 320, 255},
        {-1.0f, 1.0f, 320, 0},
        {1.0f, -1.0f, 0, 255},
        {1.0f, 1.0e9f, 1000, 255},
    };
    // All cases use the same channel, so the exact counts also show that an impulse replaces the
    // previous samples and is not appended. Amplitude is clamped to 0..1 before scaling, a
    // negative duration gives no samples, and a huge one ends at the buffer maximum of 1000.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.amplitude << " for " << c.duration);
        ASSERT_TRUE(haptics.SendHapticImpulse(5, 0, c.amplitude, c.duration));
        std::vector<uint8_t> buffer;
        ASSERT_TRUE(haptics.GetHapticChannelBuffer(5, 0, buffer));
        EXPECT_EQ(buffer, std::vector<uint8_t>(c.count, c.value));
    }
    EXPECT_FALSE(haptics.SendHapticImpulse(5, 2, 1.0f, 1.0f)) << "still two channels after repeated queries";
}
