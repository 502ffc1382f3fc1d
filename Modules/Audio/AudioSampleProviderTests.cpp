#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Modules/Audio/AudioSampleProvider.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// A provider for the test's lifetime: created in the registry, acquired, destroyed.
struct ScopedProvider
{
    ScopedProvider(uint16_t channels, uint32_t rate) : id(AudioSampleProvider::Create(channels, rate))
    {
        AudioSampleProvider::Acquire(id, handle);
    }
    ~ScopedProvider() { AudioSampleProvider::Destroy(id); }
    AudioSampleProvider& operator*() const { return *handle.Get(); }
    AudioSampleProvider* operator->() const { return handle.Get(); }
    uint32_t id;
    AudioSampleProviderHandle handle;
};

std::vector<float> Constant(size_t samples, float value)
{
    return std::vector<float>(samples, value);
}

// 4000 frames at full level queued and a buffer of them read, so the provider is audible,
// then a skip of 1000 asked for; the frames available before the skip.
uint32_t SkipWhileAudible(AudioSampleProvider& provider, std::vector<float>& buffer)
{
    std::vector<float> samples = Constant(4000, 1.0f);
    provider.QueueSampleFrames(samples.data(), 4000);
    provider.ConsumeSampleFrames(buffer.data(), buffer.size());
    const uint32_t before = provider.GetAvailableSampleFrameCount();
    provider.SkipSampleFrames(1000);
    return before;
}

TEST(AudioSampleProvider, OneSecondFitsAndTheRestIsDroppedWithAWarning)
{
    ScopedProvider provider(2, 48000);
    EXPECT_EQ(96000u, provider->GetRingSize());
    std::vector<float> second = Constant(96000, 0.5f);
    EXPECT_EQ(48000u, provider->QueueSampleFrames(second.data(), 48000));
    EXPECT_EQ(0u, provider->GetFreeSampleFrameCount());
    LogCapture log;
    EXPECT_EQ(0u, provider->QueueSampleFrames(second.data(), 100));
    EXPECT_EQ(1, log.Count("AudioSampleProvider buffer overflow. 100 sample frames discarded."));

    // Nothing is queued while queueing is off, and nothing for no samples.
    provider->SetQueueEnabled(false);
    EXPECT_EQ(0u, provider->QueueSampleFrames(second.data(), 1));
    EXPECT_EQ(0u, provider->QueueSampleFrames(nullptr, 10));
}

TEST(AudioSampleProvider, AnEmptyProviderPadsOnlyWhenAsked)
{
    ScopedProvider provider(2, 48000);
    std::vector<float> buffer = Constant(512, 7.0f);
    EXPECT_EQ(0u, provider->ConsumeSampleFrames(buffer.data(), buffer.size()));
    provider->SetPadWithSilence(true);
    EXPECT_EQ(256u, provider->ConsumeSampleFrames(buffer.data(), buffer.size()));
    for (float sample : buffer)
        EXPECT_EQ(0.0f, sample);
}

TEST(AudioSampleProvider, TheFirstBufferStartsSilentAndFadesIn)
{
    ScopedProvider provider(1, 48000);
    std::vector<float> samples = Constant(1000, 1.0f);
    provider->QueueSampleFrames(samples.data(), 1000);
    std::vector<float> buffer(256, -1.0f);
    ASSERT_EQ(256u, provider->ConsumeSampleFrames(buffer.data(), 256));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(0.0f, buffer[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(0.0f, buffer[64]) << "the fade starts at 0";
    for (int i = 65; i < 128; ++i)
        EXPECT_GT(buffer[static_cast<size_t>(i)], buffer[static_cast<size_t>(i - 1)]) << i;
    for (int i = 128; i < 256; ++i)
        EXPECT_EQ(1.0f, buffer[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(1000u - 192u, provider->GetAvailableSampleFrameCount());
}

TEST(AudioSampleProvider, SpeedZeroPadsAndKeepsWhatIsBuffered)
{
    ScopedProvider provider(2, 48000);
    provider->SetPadWithSilence(true);
    std::vector<float> samples = Constant(2000, 0.5f);
    provider->QueueSampleFrames(samples.data(), 1000);
    provider->SetSpeed(0);
    provider->SetSpeed(-1);
    EXPECT_EQ(0.0f, provider->GetSpeed()) << "a negative speed changes nothing";
    std::vector<float> buffer(512, 3.0f);
    EXPECT_EQ(256u, provider->ConsumeSampleFrames(buffer.data(), buffer.size()));
    for (float sample : buffer)
        EXPECT_EQ(0.0f, sample);
    EXPECT_EQ(1000u, provider->GetAvailableSampleFrameCount());
}

TEST(AudioSampleProvider, FasterSpeedsTakeMoreFramesThanTheyGive)
{
    struct Case
    {
        float speed;
        uint32_t taken;
    };
    const Case cases[] = {{2.0f, 2048}, {1.5f, 1536}, {1.0f, 1024}};
    for (const Case& c : cases)
    {
        ScopedProvider provider(2, 48000);
        std::vector<float> samples = Constant(2 * 8000, 0.5f);
        provider->QueueSampleFrames(samples.data(), 8000);
        // An audible start first, so that no silence comes before the fade-in.
        std::vector<float> buffer(2 * 1024);
        provider->ConsumeSampleFrames(buffer.data(), 2 * 256);
        const uint32_t before = provider->GetAvailableSampleFrameCount();
        provider->SetSpeed(c.speed);
        EXPECT_EQ(1024u, provider->ConsumeSampleFrames(buffer.data(), buffer.size())) << c.speed;
        EXPECT_EQ(c.taken, before - provider->GetAvailableSampleFrameCount()) << c.speed;
        for (float sample : buffer)
            ASSERT_NEAR(0.5f, sample, 1e-6f) << "a constant stays constant across the joins at " << c.speed;
    }
}

// Speed 2 on a 1024-frame stereo request: the block of 2048 frames is cut at a random
// place to the 1024 frames asked for, its two sides joined by a crossfade of 192 samples;
// the same whether the block stays in the ring or is copied out of it at once.
TEST(AudioSampleProvider, TwiceTheSpeedCutsTheBlockOnceWithACrossfade)
{
    for (const uint32_t rate : {48000u, 8000u})
    {
        ScopedProvider provider(2, rate);
        std::vector<float> ramp(2 * 8000);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i + 1);
        provider->QueueSampleFrames(ramp.data(), 8000);
        std::vector<float> out(2 * 1024);
        provider->ConsumeSampleFrames(out.data(), 2 * 256);  // past the fade-in
        const float* block = ramp.data() + 2 * (8000 - provider->GetAvailableSampleFrameCount());
        provider->SetSpeed(2.0f);
        ASSERT_EQ(1024u, provider->ConsumeSampleFrames(out.data(), out.size()));
        const size_t skipped = 2 * 2048 - out.size();
        size_t cut = 0;
        while (cut < out.size() && out[cut] == block[cut])
            ++cut;
        ASSERT_LT(cut, out.size()) << rate;
        ASSERT_GE(cut, 2u) << rate;
        // The crossfade's first frame is all the block's first side.
        const size_t joined = cut - 2;
        size_t rest = joined;
        while (rest < out.size() && out[rest] != block[rest + skipped])
            ++rest;
        EXPECT_EQ(192u, rest - joined) << rate;
        for (size_t i = rest; i < out.size(); ++i)
            ASSERT_EQ(block[i + skipped], out[i]) << rate << " at " << i;
        for (size_t i = joined; i < rest; ++i)
        {
            ASSERT_GE(out[i], block[i]) << rate << " at " << i;
            ASSERT_LE(out[i], block[i + skipped]) << rate << " at " << i;
        }
    }
}

TEST(AudioSampleProvider, SlowerSpeedsRepeatEarlierMaterial)
{
    ScopedProvider provider(1, 48000);
    std::vector<float> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.25f;
    provider->QueueSampleFrames(samples.data(), samples.size());
    std::vector<float> buffer(512);
    provider->ConsumeSampleFrames(buffer.data(), 256);
    provider->SetSpeed(0.5f);
    for (int block = 0; block < 4; ++block)
    {
        const uint32_t before = provider->GetAvailableSampleFrameCount();
        EXPECT_EQ(512u, provider->ConsumeSampleFrames(buffer.data(), buffer.size()));
        EXPECT_EQ(256u, before - provider->GetAvailableSampleFrameCount()) << block;
        for (float sample : buffer)
            ASSERT_NEAR(0.25f, sample, 1e-6f) << block;
    }
}

// Over many slow blocks the history drops its oldest blocks and now and then moves what
// it keeps: every repeated sample still comes from the recent window, never from material
// already dropped.
TEST(AudioSampleProvider, SlowerSpeedsKeepRepeatingFromTheRecentWindow)
{
    ScopedProvider provider(1, 48000);
    std::vector<float> ramp(40000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i + 1);
    provider->QueueSampleFrames(ramp.data(), ramp.size());
    std::vector<float> buffer(512);
    provider->ConsumeSampleFrames(buffer.data(), 256);
    provider->SetSpeed(0.5f);
    const float window = 2 * 512 + 4 * 256 + 64;
    for (int block = 0; block < 60; ++block)
    {
        ASSERT_EQ(512u, provider->ConsumeSampleFrames(buffer.data(), buffer.size()));
        const float newest = static_cast<float>(ramp.size() - provider->GetAvailableSampleFrameCount());
        for (float sample : buffer)
        {
            ASSERT_LE(sample, newest) << block;
            ASSERT_GE(sample, newest - window) << block;
        }
    }
}

TEST(AudioSampleProvider, SkipsFadeOutDropAndFadeBackIn)
{
    ScopedProvider provider(1, 48000);
    std::vector<float> buffer(256);
    const uint32_t before = SkipWhileAudible(*provider, buffer);
    ASSERT_EQ(256u, provider->ConsumeSampleFrames(buffer.data(), 256));
    EXPECT_EQ(1.0f * 1.0f, buffer[0] > 0.99f ? 1.0f : 0.0f) << "the fade-out starts at full level";
    EXPECT_NEAR(0.0f, buffer[63], 0.01f) << "and ends within 64 frames";
    EXPECT_EQ(0.0f, buffer[64]) << "the fade-in starts from silence";
    EXPECT_EQ(1.0f, buffer[255]);
    EXPECT_EQ(0, provider->GetFramesToSkip());
    EXPECT_EQ(before - 1000 - (256 - 64), provider->GetAvailableSampleFrameCount());

    // Skipping what is buffered drops exactly that, whatever is queued afterwards.
    provider->SkipBufferedSampleFrames();
    const uint32_t buffered = provider->GetAvailableSampleFrameCount();
    EXPECT_EQ(static_cast<int32_t>(buffered), provider->GetFramesToSkip());
    const std::vector<float> more = Constant(500, 1.0f);
    provider->QueueSampleFrames(more.data(), 500);
    provider->ConsumeSampleFrames(buffer.data(), 64);
    EXPECT_EQ(500u, provider->GetAvailableSampleFrameCount());
}

// The playback pausing and resuming its track: nothing is read while paused (the
// buffered frames stay), and the resumed stream starts after 64 silent frames with a
// 64-frame fade-in.
TEST(AudioSampleProvider, APausedProducerKeepsItsFramesAndResumesWithAFadeIn)
{
    ScopedProvider provider(1, 48000);
    provider->SetPadWithSilence(true);
    std::vector<float> samples = Constant(4000, 1.0f);
    provider->QueueSampleFrames(samples.data(), 4000);
    std::vector<float> buffer(256);
    provider->ConsumeSampleFrames(buffer.data(), 256);
    ASSERT_EQ(1.0f, buffer[255]) << "audible before the pause";
    const uint32_t before = provider->GetAvailableSampleFrameCount();

    provider->SetPlaying(false);
    std::vector<float> paused(256, 5.0f);
    EXPECT_EQ(256u, provider->ConsumeSampleFrames(paused.data(), 256));
    for (float sample : paused)
        ASSERT_EQ(0.0f, sample);
    EXPECT_EQ(before, provider->GetAvailableSampleFrameCount());

    provider->SetPlaying(true);
    ASSERT_EQ(256u, provider->ConsumeSampleFrames(buffer.data(), 256));
    for (size_t i = 0; i <= 64; ++i)
        ASSERT_EQ(0.0f, buffer[i]) << i;
    for (size_t i = 65; i < 128; ++i)
        ASSERT_GT(buffer[i], buffer[i - 1]) << i;
    EXPECT_EQ(1.0f, buffer[128]);
    EXPECT_EQ(before - 192, provider->GetAvailableSampleFrameCount());
}

// A skip while audible fades out what fits in the buffer, however short it is, and drops
// the rest of the skip from the ring.
TEST(AudioSampleProvider, ASkipInAShortBufferFadesOutWithinIt)
{
    ScopedProvider provider(1, 48000);
    std::vector<float> buffer(256);
    const uint32_t before = SkipWhileAudible(*provider, buffer);
    std::vector<float> guarded(16 + 64, 7.0f);
    ASSERT_EQ(16u, provider->ConsumeSampleFrames(guarded.data(), 16));
    for (size_t i = 16; i < guarded.size(); ++i)
        ASSERT_EQ(7.0f, guarded[i]) << "written past the buffer at " << i;
    EXPECT_GT(guarded[0], 0.9f);
    for (size_t i = 1; i < 16; ++i)
        EXPECT_LT(guarded[i], guarded[i - 1]) << i;
    EXPECT_EQ(0.0f, guarded[15]);
    EXPECT_EQ(0, provider->GetFramesToSkip());
    EXPECT_EQ(before - 1000, provider->GetAvailableSampleFrameCount());
}

// The outputs of a provider whose producer keeps offering more than the ring holds and
// of one fed only what each read takes: the same samples in the same order, read at
// changing speeds.
std::vector<float> ReadAtChangingSpeeds(uint32_t rate, const std::vector<float>& speeds, size_t frames, uint32_t skip, bool overfill)
{
    ScopedProvider provider(2, rate);
    uint64_t queued = 0;
    auto offer = [&](uint64_t frameCount) {
        std::vector<float> ramp(2 * frameCount);
        for (uint64_t frame = 0; frame < frameCount; ++frame)
        {
            ramp[2 * frame] = static_cast<float>(queued + frame + 1);
            ramp[2 * frame + 1] = -ramp[2 * frame];
        }
        queued += provider->QueueSampleFrames(ramp.data(), frameCount);
    };
    LogCapture overflows;
    std::vector<float> played;
    std::vector<float> buffer(2 * frames);
    uint64_t taken = 0;
    for (int cycle = 0; cycle < 40; ++cycle)
    {
        for (size_t read = 0; read < speeds.size(); ++read)
        {
            const float speed = speeds[read];
            provider->SetSpeed(speed);
            uint64_t needed = static_cast<uint64_t>(std::floor(speed * static_cast<float>(frames)));
            if (read == 1 && skip > 0)
            {
                provider->SkipSampleFrames(skip);
                needed += skip;
            }
            const uint64_t enough = taken + needed + 1;
            offer(overfill ? provider->GetFreeSampleFrameCount() + rate : enough - std::min(enough, queued));
            provider->ConsumeSampleFrames(buffer.data(), buffer.size());
            taken += needed;
            played.insert(played.end(), buffer.begin(), buffer.end());
        }
    }
    return played;
}

TEST(AudioSampleProvider, ASlowerReadRepeatsFromTheFasterBlockWhateverIsQueuedMeanwhile)
{
    struct Case
    {
        uint32_t rate;
        std::vector<float> speeds;
        size_t frames;
        uint32_t skipBeforeSecond = 0;
    };
    const Case cases[] = {
        {48000, {2.0f, 0.5f, 0.5f}, 1024},
        {48000, {3.0f, 0.75f, 0.75f}, 500},
        {48000, {1.5f, 0.9f, 0.9f}, 1000},
        {48000, {2.0f, 1.0001f, 0.5f}, 1024},  // the middle read takes as many frames as it gives
        {48000, {2.0f, 1.0001f, 0.5f}, 1024, 20000},  // and drops more than stays behind the read position
        {8000, {8.0f, 0.3f, 0.3f}, 256},       // a block larger than what stays behind the read position
    };
    for (const Case& c : cases)
    {
        const std::vector<float> fed = ReadAtChangingSpeeds(c.rate, c.speeds, c.frames, c.skipBeforeSecond, false);
        const std::vector<float> full = ReadAtChangingSpeeds(c.rate, c.speeds, c.frames, c.skipBeforeSecond, true);
        ASSERT_FALSE(fed.empty());
        ASSERT_EQ(fed.size(), full.size());
        for (size_t i = 0; i < fed.size(); ++i)
            ASSERT_EQ(fed[i], full[i]) << "speeds " << c.speeds[0] << "/" << c.speeds[1] << " at sample " << i;
    }
}

TEST(AudioSampleProvider, IDsStartAtOneAndAreNotReused)
{
    const uint32_t first = AudioSampleProvider::Create(1, 8000);
    const uint32_t second = AudioSampleProvider::Create(1, 8000);
    EXPECT_GE(first, 1u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(AudioSampleProvider::Destroy(first));
    EXPECT_FALSE(AudioSampleProvider::Destroy(first)) << "an ID is destroyed once";
    const uint32_t third = AudioSampleProvider::Create(1, 8000);
    EXPECT_NE(first, third);

    // After the counter wraps, IDs still registered are skipped, and so is 0.
    AudioSampleProvider::SetNextID(second);
    const uint32_t afterWrap = AudioSampleProvider::Create(1, 8000);
    EXPECT_NE(second, afterWrap);
    AudioSampleProvider::SetNextID(0xFFFFFFFFu);
    const uint32_t last = AudioSampleProvider::Create(1, 8000);
    const uint32_t wrapped = AudioSampleProvider::Create(1, 8000);
    EXPECT_EQ(0xFFFFFFFFu, last);
    EXPECT_NE(0u, wrapped);
    AudioSampleProviderHandle handle;
    EXPECT_TRUE(AudioSampleProvider::Acquire(wrapped, handle));
    EXPECT_EQ(wrapped, handle->GetID());
    handle.Release();
    for (uint32_t id : {second, third, afterWrap, last, wrapped})
        EXPECT_TRUE(AudioSampleProvider::Destroy(id)) << id;
    AudioSampleProvider::SetNextID(third + 1);
}

TEST(AudioSampleProvider, AProviderOutlivesItsIDWhileHeld)
{
    AudioSampleProviderHandle handle;
    const uint32_t id = AudioSampleProvider::Create(2, 100);
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, handle));
    EXPECT_TRUE(AudioSampleProvider::Destroy(id));
    AudioSampleProviderHandle other;
    EXPECT_FALSE(AudioSampleProvider::Acquire(id, other));
    EXPECT_EQ(200u, handle->GetRingSize());
    EXPECT_EQ(1, handle->GetRefCount());
}

TEST(AudioSampleProvider, OneProducerAndOneConsumerMoveEveryFrame)
{
    ScopedProvider provider(2, 4800);
    const uint64_t total = 48000;
    std::atomic<bool> done{false};
    // Set when the consumer gives up, so that a producer still waiting for room ends too.
    std::atomic<bool> abandoned{false};
    std::thread producer([&] {
        std::vector<float> block(2 * 100, 0.5f);
        uint64_t sent = 0;
        while (sent < total && !abandoned.load())
        {
            const uint64_t room = std::min<uint64_t>(provider->GetFreeSampleFrameCount(), 100);
            sent += provider->QueueSampleFrames(block.data(), std::min<uint64_t>(room, total - sent));
            std::this_thread::yield();
        }
        done.store(true);
    });
    std::vector<float> buffer(2 * 256);
    uint64_t passes = 0;
    const uint64_t kMaxPasses = 50000000;
    while ((!done.load() || provider->GetAvailableSampleFrameCount() > 0) && ++passes < kMaxPasses)
    {
        provider->ConsumeSampleFrames(buffer.data(), buffer.size());
        // The producer gets its turn on a machine with fewer free cores than threads.
        std::this_thread::yield();
    }
    abandoned.store(true);
    producer.join();
    EXPECT_LT(passes, kMaxPasses);
    EXPECT_EQ(0u, provider->GetAvailableSampleFrameCount());
    EXPECT_EQ(4800u, provider->GetFreeSampleFrameCount());
}

// A producer keeps the ring full on its own thread while the consumer reads at changing
// speeds: a block a faster read leaves in the ring is not written meanwhile (the thread
// sanitizer's run of this test checks it), and every sample played is a queued one,
// faded or blended.
TEST(AudioSampleProvider, ChangingSpeedsReadWhileTheProducerFillsTheRing)
{
    ScopedProvider provider(2, 4800);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> queued{0};
    std::thread producer([&] {
        std::vector<float> block(2 * 100);
        while (!stop.load())
        {
            const uint32_t room = std::min<uint32_t>(provider->GetFreeSampleFrameCount(), 100);
            const uint64_t first = queued.load();
            for (uint32_t frame = 0; frame < room; ++frame)
                block[2 * frame] = block[2 * frame + 1] = static_cast<float>(first + frame + 1);
            // The bound goes out before the frames do, so that the consumer never reads a
            // frame newer than the bound it has seen.
            queued.store(first + room);
            queued.store(first + provider->QueueSampleFrames(block.data(), room));
            std::this_thread::yield();
        }
    });
    const float speeds[] = {2.0f, 0.5f, 1.0f, 1.5f, 0.75f, 3.0f};
    std::vector<float> buffer(2 * 256);
    bool inRange = true;
    for (int read = 0; read < 3000 && inRange; ++read)
    {
        provider->SetSpeed(speeds[read % 6]);
        provider->ConsumeSampleFrames(buffer.data(), buffer.size());
        const float newest = static_cast<float>(queued.load());
        for (float sample : buffer)
            if (!(sample >= 0.0f && sample <= newest))
            {
                ADD_FAILURE() << sample << " of " << newest << " at read " << read;
                inRange = false;
                break;
            }
    }
    // The producer is stopped and joined whatever the reads found.
    stop.store(true);
    producer.join();
}

class AudioSampleProviderChannelTest : public AudioComponentTest
{
protected:
    void RegisterAudioComponentClasses() override
    {
        RegisterAudioClipClasses();
        RegisterAudioSourceClass();
    }
};

// The kit refusing the channel's DSP or its voice: no channel, the failed call logged with
// its text, and the provider let go.
TEST_F(AudioSampleProviderChannelTest, AChannelTheKitRefusesIsNullAndLogsTheCall)
{
    struct Case
    {
        const char* call;
        const char* text;
    };
    const Case cases[] = {
        {"System::createDSP", "Error executing system->createDSP(&dspDesc, &customDsp)"},
        {"System::playDSP", "Error executing system->playDSP(FMOD_CHANNEL_FREE, customDsp, true, &customChannel)"},
    };
    for (const Case& c : cases)
    {
        ScopedProvider provider(2, 48000);
        const int references = provider->GetRefCount();
        SoundKit::FailCall(c.call, FMOD::ERR_MEMORY);
        LogCapture log;
        EXPECT_EQ(nullptr, AudioSampleProviderChannel::Create(provider.id)) << c.call;
        EXPECT_EQ(1, log.Count(c.text)) << log.ConsoleText();
        EXPECT_EQ(references, provider->GetRefCount()) << c.call;
    }
}

// A video playback destroys its provider's ID while the channel still plays it; the kit
// closing stops the channel, whose record lives on until its owner destroys it.
TEST_F(AudioSampleProviderChannelTest, AChannelOutlivesItsProviderIDAndTheKitClosing)
{
    ScopedProvider provider(1, 44100);
    std::vector<float> samples = Constant(4410, 0.5f);
    provider->QueueSampleFrames(samples.data(), 4410);
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(provider.id);
    ASSERT_NE(nullptr, channel);
    float frequency = 0;
    channel->GetChannel()->GetFMODChannel()->getFrequency(&frequency);
    EXPECT_EQ(44100.0f, frequency);
    EXPECT_TRUE(AudioSampleProvider::Destroy(provider.id));
    EXPECT_EQ(channel->GetProvider(), provider.handle.Get());

    FMOD::System* system = m_Manager->GetFMODSystem();
    system->setOutputCapture(true);
    system->Pump(1024);
    std::vector<float> mixed;
    system->takeCapturedOutput(mixed);
    ASSERT_FALSE(mixed.empty());
    EXPECT_NE(0.0f, mixed.back()) << "still audible without its ID";

    // The read callback cannot find its record: the call is logged and nothing is read.
    const uint32_t available = provider->GetAvailableSampleFrameCount();
    SoundKit::FailCall("DSP::getUserData", FMOD::ERR_INVALID_HANDLE);
    {
        LogCapture log;
        system->Pump(256);
        EXPECT_EQ(1, log.Count("Error executing dsp->getUserData((void**)&channel)")) << log.ConsoleText();
    }
    EXPECT_EQ(available, provider->GetAvailableSampleFrameCount());

    AudioSampleProviderChannel::ReleaseAllKitObjects();
    EXPECT_FALSE(channel->GetChannel().IsValid());
    EXPECT_EQ(nullptr, channel->GetDSP());
    system->Pump(256);
    EXPECT_EQ(available, provider->GetAvailableSampleFrameCount()) << "nothing plays it any more";
    AudioSampleProviderChannel::Destroy(channel);
    EXPECT_EQ(nullptr, channel);
}

TEST_F(AudioSampleProviderChannelTest, AChannelPlaysItsProviderThroughTheKit)
{
    EXPECT_EQ(nullptr, AudioSampleProviderChannel::Create(0xFFFF0000u)) << "no channel for an unknown ID";
    ScopedProvider provider(2, 48000);
    std::vector<float> samples = Constant(2 * 4800, 0.5f);
    provider->QueueSampleFrames(samples.data(), 4800);
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(provider.id);
    ASSERT_NE(nullptr, channel);
    ASSERT_TRUE(channel->GetChannel().IsValid());
    EXPECT_FALSE(channel->GetChannel()->GetPaused());
    channel->SetVolume(3.0f);
    EXPECT_EQ(1.0f, channel->GetChannel()->m_Volume);

    FMOD::System* system = m_Manager->GetFMODSystem();
    system->setOutputCapture(true);
    system->Pump(2048);
    std::vector<float> mixed;
    system->takeCapturedOutput(mixed);
    ASSERT_GE(mixed.size(), 2u * 2048u);
    EXPECT_EQ(0.0f, mixed[0]) << "silent before the fade-in";
    EXPECT_NEAR(0.5f, mixed[2 * 1000], 1e-5f);
    EXPECT_LT(provider->GetAvailableSampleFrameCount(), 4800u);

    // Attached to a source, the voice runs through the source's groups.
    GameObject* gameObject = MakeGameObject("Speaker");
    AudioSource* source = Add<AudioSource>(gameObject);
    source->m_PlayOnAwake = false;
    gameObject->Activate();
    source->AttachChannel(channel->GetChannel());
    FMOD::ChannelGroup* group = nullptr;
    channel->GetChannel()->GetFMODChannel()->getChannelGroup(&group);
    EXPECT_EQ(source->GetDryGroup(), group);
    source->DetachChannel(channel->GetChannel());

    AudioSampleProviderChannel::Destroy(channel);
    EXPECT_EQ(nullptr, channel);
}
} // namespace
