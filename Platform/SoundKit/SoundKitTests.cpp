/*
 * Exercises an FMOD-style sound system by building sounds in memory, playing them, mixing a chosen
 * number of frames and comparing the captured output with values worked out by hand. The fixture
 * owns one system per test; a test sets hooks and output options first, then starts the system,
 * plays, mixes with Pump and takes the capture. Pump mixes on the test's own thread, so sample
 * positions are exact; one test uses the mixer thread instead. Callbacks are plain functions that
 * report through namespace-level records, which a test clears before it counts anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <tuple>
#include <unistd.h>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitFormats.h"
#include "Platform/SoundKit/SoundKitHooks.h"

namespace
{
// Returns interleaved samples at full scale, with the same value in each channel of a frame. The
// phase comes from the frame index in double precision rather than from a running sum, so rounding
// errors do not build up over a long sound.
std::vector<float> MakeSine(float hz, int rate, size_t frames, int channels = 1)
{
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    return samples;
}

// Owns the system for one test and keeps global hook settings from leaking between tests. The
// system is created but not started, because several tests must choose a start clock, speaker
// mode, output type or thread mode before they call Init.
class SoundKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Hooks are reset before the system is created, so an injected failure or driver list left
        // by earlier code cannot affect the creation.
        SoundKit::ResetHooks();
        ASSERT_EQ(FMOD::OK, FMOD::System_Create(&system));
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp fails, and the pointer may still be null
        // then.
        if (system != nullptr)
            system->release();
        // Reset comes after the release, so the system is taken down under the same hook settings
        // the test ran with.
        SoundKit::ResetHooks();
    }
    // Starts the system and turns on capture, without which Take has nothing to return. Tests that
    // loop over cases call it again after close. A failed assertion here returns only from this
    // helper, not from the test that called it.
    void Init(int channels = 32)
    {
        ASSERT_EQ(FMOD::OK, system->init(channels, 0, nullptr));
        system->setOutputCapture(true);
    }
    // Opens a sound from a byte buffer. Failure shows as a null return, with the code in result
    // when the caller passes one, so tests can check refusals as well as successes.
    FMOD::Sound* OpenMemory(const std::vector<uint8_t>& bytes, unsigned mode = FMOD::MODE_DEFAULT, FMOD::RESULT* result = nullptr)
    {
        FMOD::CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        // The pointer passed as the name carries no size, so the length field is what tells
        // createSound where the buffer ends.
        info.length = static_cast<unsigned>(bytes.size());
        FMOD::Sound* sound = nullptr;
        FMOD::RESULT got = system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD::MODE_OPENMEMORY, &info, &sound);
        if (result != nullptr)
            *result = got;
        return sound;
    }
    // A sound of constant value, so any output frame that is not silent shows it.
    FMOD::Sound* OpenConstant(float value, size_t frames)
    {
        std::vector<float> samples(frames, value);
        // The byte vector is a temporary that dies at the end of this statement, so every test
        // using this helper relies on the sound not needing the bytes once createSound has
        // returned.
        return OpenMemory(SoundKit::WriteWav(samples.data(), frames, 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT));
    }
    // Hands over the interleaved output mixed since the last call. In stereo, frame n has its left
    // sample at index 2n, so Take()[100] is the left side of frame 50. Tests take after each Pump
    // so that an index counts from the start of that Pump.
    std::vector<float> Take()
    {
        std::vector<float> out;
        system->takeCapturedOutput(out);
        return out;
    }

    // Null until SetUp creates it; TearDown releases it, so tests may close the system but must
    // not release it.
    FMOD::System* system = nullptr;
};

TEST(SoundKitErrors, TextsCoverTheTableAndUnknownCodes)
{
    EXPECT_STREQ("No errors.", FMOD::ResultText(FMOD::OK));
    // 95 and 96 sit on either side of the table's end: the first still has a text of its own, the
    // second must fall back.
    EXPECT_STRNE("Unknown error.", FMOD::ResultText(static_cast<FMOD::RESULT>(95)));
    EXPECT_STREQ("Unknown error.", FMOD::ResultText(static_cast<FMOD::RESULT>(96)));
    EXPECT_STREQ("Unknown error.", FMOD::ResultText(static_cast<FMOD::RESULT>(100000)));
    // A negative code must also get the fallback text and not be used as an index into the table.
    EXPECT_STREQ("Unknown error.", FMOD::ResultText(static_cast<FMOD::RESULT>(-1)));
}

TEST_F(SoundKitTest, StartDelayGivesTheFirstAudibleFrameAtThatClock)
{
    // The second start value makes the delay cross the 32-bit boundary. 2^32 - 100 + 24000 is 2^32
    // + 23900, so the high word becomes 1 and the low word 23900; an addition that dropped the
    // carry would miss the frame.
    for (uint64_t start : {uint64_t(0), (uint64_t(1) << 32) - 100})
    {
        // The start clock is set before Init, so the clock already has this value when the first
        // block is mixed.
        SoundKit::SetStartClock(start);
        Init();
        FMOD::Sound* sound = OpenConstant(0.5f, 48000);
        FMOD::Channel* channel = nullptr;
        // Started paused, so the delay is in place before the channel can sound.
        ASSERT_EQ(FMOD::OK, system->playSound(-1, sound, true, &channel));
        uint64_t at = start + 24000;
        ASSERT_EQ(FMOD::OK, channel->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, static_cast<unsigned>(at >> 32), static_cast<unsigned>(at)));
        channel->setPaused(false);
        system->Pump(30000);
        std::vector<float> out = Take();
        size_t first = 0;
        // The capture is stereo, so the frame count is half the sample count. The bound also ends
        // the search if nothing was heard, and the check below then fails with the full length.
        while (first < out.size() / 2 && out[first * 2] == 0.0f)
            ++first;
        EXPECT_EQ(24000u, first) << "start clock " << start;
        unsigned high = 0, low = 0;
        system->getDSPClock(&high, &low);
        // Pump mixes whole blocks of 1024 frames: 30000 frames need 30 blocks, which moves the
        // clock by 30720.
        EXPECT_EQ(start + 30720, (uint64_t(high) << 32) | low);
        // Closed here so that the next round can set another start clock and start the same system
        // again.
        system->close();
    }
}

// A full-scale sine has an RMS of 1/sqrt(2). At half volume that is 0.3536, and 20 x log10(0.3536)
// is -9.03 dB. The figure holds only if a mono sound reaches the left side without any pan
// attenuation.
TEST_F(SoundKitTest, HalfVolumeFullScaleSineMeasuresMinusNineDecibels)
{
    Init();
    std::vector<float> sine = MakeSine(1000.0f, 48000, 48000);
    FMOD::Sound* sound = OpenMemory(SoundKit::WriteWav(sine.data(), 48000, 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT));
    ASSERT_NE(nullptr, sound);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD::OK, system->playSound(-1, sound, false, &channel));
    channel->setVolume(0.5f);
    system->Pump(48000);
    std::vector<float> out = Take();
    // 48000 frames round up to 47 blocks, or 48128 frames, so the capture is longer than the part
    // measured.
    ASSERT_GE(out.size(), 48000u * 2);
    double sum = 0;
    // One second at 1000 Hz holds exactly 1000 cycles, so no partial cycle shifts the mean.
    for (size_t i = 0; i < 48000; ++i)
        sum += double(out[i * 2]) * out[i * 2];
    double dbfs = 20.0 * std::log10(std::sqrt(sum / 48000));
    EXPECT_NEAR(-9.03, dbfs, 0.1);
}

TEST_F(SoundKitTest, ResultCodesOfChannelsStreamsAndFormats)
{
    // Two channels only, so that a third play finds none free while the first two are still
    // running.
    Init(2);
    FMOD::Sound* sound = OpenConstant(0.1f, 100);
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(FMOD::OK, system->playSound(-1, sound, false, &channel));
    EXPECT_EQ(FMOD::OK, system->playSound(-1, sound, false, &channel));
    EXPECT_EQ(FMOD::ERR_CHANNEL_ALLOC, system->playSound(-1, sound, false, &channel));
    // A null result pointer must be tolerated; the call is made only to show that it returns.
    system->getMasterChannelGroup(nullptr);

    std::vector<float> samples(4800, 0.25f);
    std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), samples.size(), 1, 48000, FMOD::SOUND_FORMAT_PCM16);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // Stopping the master group ends both playing channels at once, which frees a channel for the
    // stream below.
    master->stop();
    system->update();
    // A non-blocking open returns a sound at once, still in the loading state. It can already be
    // played, but moving the channel is refused until an update has completed the open, which the
    // two setPosition calls around update show.
    FMOD::Sound* stream = OpenMemory(wav, FMOD::MODE_CREATESTREAM | FMOD::MODE_NONBLOCKING);
    ASSERT_NE(nullptr, stream);
    FMOD::OPENSTATE state = FMOD::OPENSTATE_READY;
    stream->getOpenState(&state, nullptr, nullptr);
    EXPECT_EQ(FMOD::OPENSTATE_LOADING, state);
    ASSERT_EQ(FMOD::OK, system->playSound(-1, stream, true, &channel));
    EXPECT_EQ(FMOD::ERR_NOTREADY, channel->setPosition(10, FMOD::TIMEUNIT_PCM));
    system->update();
    EXPECT_EQ(FMOD::OK, channel->setPosition(10, FMOD::TIMEUNIT_PCM));

    FMOD::RESULT result = FMOD::OK;
    std::vector<uint8_t> junk = {'J', 'U', 'N', 'K', 1, 2, 3, 4};
    // Eight bytes that match no known header must give a null sound and a format error, not a
    // sound with no samples.
    EXPECT_EQ(nullptr, OpenMemory(junk, 0, &result));
    EXPECT_EQ(FMOD::ERR_FORMAT, result);
    FMOD::CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(wav.size());
    // A suggested type limits the detection to that type: valid WAV bytes are refused as Ogg
    // Vorbis, and the same bytes open once the suggestion is back to unknown.
    info.suggestedsoundtype = FMOD::SOUND_TYPE_OGGVORBIS;
    FMOD::Sound* suggested = nullptr;
    EXPECT_EQ(FMOD::ERR_FORMAT, system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD::MODE_OPENMEMORY, &info, &suggested));
    info.suggestedsoundtype = FMOD::SOUND_TYPE_UNKNOWN;
    EXPECT_EQ(FMOD::OK, system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD::MODE_OPENMEMORY, &info, &suggested));
    // NaN is refused at the setter, before it can reach the mix and turn every later sample into
    // NaN.
    EXPECT_EQ(FMOD::ERR_INVALID_FLOAT, master->setVolume(std::nanf("")));
}

// Units that scale by two and that add one tell their order apart.
FMOD::RESULT DoubleRead(FMOD::DSP_STATE*, float* in, float* out, unsigned length, int inchannels, int)
{
    // The length counts frames and the buffers are interleaved, so the loop runs over length times
    // channels. The output is written with the input's channel count.
    for (unsigned i = 0; i < length * static_cast<unsigned>(inchannels); ++i)
        out[i] = in[i] * 2.0f;
    return FMOD::OK;
}

// Unlike the doubling unit, this one gives a non-zero output from silence, so it can also serve as
// a sound source when it is played directly.
FMOD::RESULT AddOneRead(FMOD::DSP_STATE*, float* in, float* out, unsigned length, int inchannels, int)
{
    for (unsigned i = 0; i < length * static_cast<unsigned>(inchannels); ++i)
        out[i] = in[i] + 1.0f;
    return FMOD::OK;
}

// Checks that volumes multiply up the group tree, that a group has one parent at a time, and where
// a group's units run relative to the faders.
TEST_F(SoundKitTest, GroupTreeVolumesAndUnitOrder)
{
    Init();
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* outer = nullptr;
    FMOD::ChannelGroup* inner = nullptr;
    FMOD::ChannelGroup* other = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("outer", &outer);
    system->createChannelGroup("inner", &inner);
    system->createChannelGroup("other", &other);
    other->addGroup(inner);
    outer->addGroup(inner);  // moves it away from "other"
    int count = -1;
    other->getNumGroups(&count);
    EXPECT_EQ(0, count);
    outer->getNumGroups(&count);
    EXPECT_EQ(1, count);
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);

    FMOD::Sound* sound = OpenConstant(1.0f, 48000);
    FMOD::Channel* channel = nullptr;
    system->playSound(-1, sound, false, &channel);
    // Moved before the first block is mixed, so even the earliest frames pass through inner and
    // outer.
    channel->setChannelGroup(inner);
    system->Pump(1024);
    // 1.0 x 0.5 for inner x 0.5 for outer gives 0.25; a missing level would read 0.5.
    EXPECT_FLOAT_EQ(0.25f, Take()[100]);

    FMOD::DSP_DESCRIPTION doubler{};
    doubler.read = &DoubleRead;
    FMOD::DSP_DESCRIPTION addOne{};
    addOne.read = &AddOneRead;
    FMOD::DSP* first = nullptr;
    FMOD::DSP* second = nullptr;
    system->createDSP(&doubler, &first);
    system->createDSP(&addOne, &second);
    inner->addDSP(first, nullptr);
    inner->addDSP(second, nullptr);
    FMOD::DSP* head = nullptr;
    inner->getDSPHead(&head);
    // A new unit goes in at the head, and the head runs last, so the most recently added unit
    // hears the output of those added before it.
    EXPECT_EQ(second, head);
    system->Pump(1024);
    // ((1 x 0.5) x 2 + 1) x 0.5: the later unit runs after the earlier one.
    EXPECT_FLOAT_EQ(1.0f, Take()[100]);
    second->setBypass(true);
    system->Pump(1024);
    // A bypassed unit passes its input through and keeps its place in the chain: (1 x 0.5) x 2 x
    // 0.5 is 0.5.
    EXPECT_FLOAT_EQ(0.5f, Take()[100]);
    // The two ways out of a chain are both used here: remove detaches a unit that stays alive and
    // is released at the end, while release takes out a unit that is still connected.
    first->remove();
    second->release();
    system->Pump(1024);
    EXPECT_FLOAT_EQ(0.25f, Take()[100]);
    // With the added units gone, the head is the group's own unit, which is never missing from the
    // chain.
    inner->getDSPHead(&head);
    char name[32];
    head->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ("ChannelGroup", name);
    first->release();
}

// Units added to a channel sit between it and its group: the group's fader and units
// hear what they made, they move with the channel to another group, and they leave the
// mix (but live on) when the channel ends.
TEST_F(SoundKitTest, ChannelUnitsRunBetweenTheChannelAndItsGroup)
{
    Init();
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* quiet = nullptr;
    FMOD::ChannelGroup* loud = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("quiet", &quiet);
    system->createChannelGroup("loud", &loud);
    quiet->setVolume(0.5f);
    FMOD::DSP_DESCRIPTION doubler{};
    doubler.read = &DoubleRead;
    FMOD::DSP_DESCRIPTION addOne{};
    addOne.read = &AddOneRead;
    FMOD::DSP* first = nullptr;
    FMOD::DSP* second = nullptr;
    FMOD::DSP* groupUnit = nullptr;
    system->createDSP(&doubler, &first);
    system->createDSP(&addOne, &second);
    system->createDSP(&doubler, &groupUnit);
    // This unit sits after the fader of the quiet group, so it doubles what the fader has already
    // halved.
    quiet->addDSP(groupUnit, nullptr);

    FMOD::Sound* sound = OpenConstant(0.25f, 48000);
    FMOD::Channel* channel = nullptr;
    system->playSound(-1, sound, false, &channel);
    channel->setChannelGroup(quiet);
    ASSERT_EQ(FMOD::OK, channel->addDSP(first, nullptr));
    ASSERT_EQ(FMOD::OK, channel->addDSP(second, nullptr));
    FMOD::DSP* head = nullptr;
    channel->getDSPHead(&head);
    EXPECT_EQ(second, head);
    system->Pump(1024);
    // ((0.25 x 2 + 1) x 0.5) x 2: the channel's units in order, then the group's fader and unit.
    EXPECT_FLOAT_EQ(1.5f, Take()[100]);

    // The loud group has full volume and no units, so only the channel's own chain counts: 0.25 x
    // 2 + 1 is 1.5, the same figure as before the move. Losing the chain would give 0.25.
    channel->setChannelGroup(loud);
    system->Pump(1024);
    EXPECT_FLOAT_EQ(1.5f, Take()[100]) << "the chain moves with the channel";
    second->remove();
    system->Pump(1024);
    // With the adding unit gone only the doubler is left: 0.25 x 2.
    EXPECT_FLOAT_EQ(0.5f, Take()[100]);
    channel->getDSPHead(&head);
    EXPECT_EQ(first, head);

    EXPECT_EQ(FMOD::ERR_INVALID_PARAM, channel->addDSP(nullptr, nullptr));
    FMOD::DSP* lowPass = nullptr;
    system->createDSPByType(FMOD::DSP_TYPE_LOWPASS, &lowPass);
    EXPECT_EQ(FMOD::OK, channel->addDSP(lowPass, nullptr)) << "built-in effects are units too";
    // Released while still attached to a playing channel, so the release itself has to take the
    // unit out of the chain.
    lowPass->release();

    channel->stop();
    int outputs = -1;
    // The doubler was attached until the stop. No outputs afterwards means that the channel
    // disconnected it, while the unit itself can still be queried and used again.
    first->getNumOutputs(&outputs);
    EXPECT_EQ(0, outputs) << "an ended channel lets go of its units";
    // The handle belongs to an ended channel, so the call fails on the handle although the unit is
    // valid.
    EXPECT_EQ(FMOD::ERR_INVALID_HANDLE, channel->addDSP(second, nullptr));
    system->playSound(-1, sound, false, &channel);
    system->Pump(1024);
    EXPECT_FLOAT_EQ(0.25f, Take()[100]) << "a reused channel starts without units";
    // A unit added to a group leaves its channel chain.
    channel->addDSP(first, nullptr);
    // A unit has one place in the graph, so adding it to the group first pulls it out of the
    // channel's chain.
    loud->addDSP(first, nullptr);
    channel->getDSPHead(&head);
    EXPECT_NE(first, head);
    system->Pump(1024);
    EXPECT_FLOAT_EQ(0.25f, Take()[100]) << "the channel plays to the master group, the loud group's unit is not in its path";
    first->release();
    second->release();
    groupUnit->release();
}

// What the user sound callbacks saw, and the switch that makes them refuse. Tests assign a new
// record before each sound so that counts start from nothing.
struct UserReadRecord
{
    std::vector<unsigned> reads;  // bytes asked for
    std::vector<unsigned> positions;
    bool ready = true;
};
UserReadRecord s_UserRead;

// Fills the buffer with a constant that is easy to tell from silence. The length is in bytes and
// the data is written as float, so it fits only sounds opened as PCMFLOAT. A refused call returns
// before it is recorded.
FMOD::RESULT HalfScaleRead(FMOD::Sound*, void* data, unsigned datalen)
{
    if (!s_UserRead.ready)
        return FMOD::ERR_NOTREADY;
    s_UserRead.reads.push_back(datalen);
    float* samples = static_cast<float*>(data);
    for (unsigned i = 0; i < datalen / sizeof(float); ++i)
        samples[i] = 0.5f;
    return FMOD::OK;
}

// Records the position only; the read callback gives the same value everywhere, so it has nothing
// to rewind.
FMOD::RESULT RecordPosition(FMOD::Sound*, int, unsigned position, FMOD::TIMEUNIT)
{
    s_UserRead.positions.push_back(position);
    return FMOD::OK;
}

// User sounds take their samples from the read callback: a sample whole at open, in
// chunks of the decode buffer; a stream as it plays, waiting in silence where it is
// while the callback is not ready, and telling the position callback where it starts
// again after a loop or a new position.
TEST_F(SoundKitTest, UserSoundsPullTheirSamplesFromTheReadCallback)
{
    Init();
    s_UserRead = UserReadRecord();
    FMOD::CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD::SOUND_FORMAT_PCMFLOAT;
    info.length = 3000 * sizeof(float);
    info.decodebuffersize = 4096;
    info.pcmreadcallback = &HalfScaleRead;
    info.pcmsetposcallback = &RecordPosition;
    FMOD::Sound* sample = nullptr;
    ASSERT_EQ(FMOD::OK, system->createSound(nullptr, FMOD::MODE_OPENUSER | FMOD::MODE_CREATESAMPLE, &info, &sample));
    // The length is 3000 x 4 = 12000 bytes, read in chunks of at most 4096: 4096 + 4096 + 3808.
    // The last chunk is cut to what is left, so the callback is not asked for data past the end.
    EXPECT_EQ((std::vector<unsigned>{4096, 4096, 3808}), s_UserRead.reads);
    unsigned length = 0;
    sample->getLength(&length, FMOD::TIMEUNIT_PCM);
    EXPECT_EQ(3000u, length);

    s_UserRead = UserReadRecord();
    // Set before the stream is opened, so the open itself must succeed without any data.
    s_UserRead.ready = false;
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(FMOD::OK, system->createSound(nullptr, FMOD::MODE_OPENUSER | FMOD::MODE_CREATESTREAM | FMOD::MODE_LOOP_NORMAL, &info, &stream));
    // A refused call leaves no entry, so an empty list means that no samples have been delivered
    // so far.
    EXPECT_TRUE(s_UserRead.reads.empty());
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD::OK, system->playSound(-1, stream, false, &channel));
    system->Pump(1024);
    EXPECT_EQ(0.0f, Take()[100]) << "not ready: silence";
    // Starts at a wrong value, so the zero expected below has to be written by getPosition.
    unsigned position = 1;
    channel->getPosition(&position, FMOD::TIMEUNIT_PCM);
    EXPECT_EQ(0u, position) << "the stream waits where it is";
    s_UserRead.ready = true;
    system->Pump(1024);
    EXPECT_FLOAT_EQ(0.5f, Take()[100]);
    system->Pump(2048);  // past the 3000 frames: the loop starts again
    // 1024 + 2048 frames is 3072, which is 72 past the end. The callback is told of position 0 for
    // that one wrap, but not for the first start.
    EXPECT_EQ(std::vector<unsigned>{0}, s_UserRead.positions);
    ASSERT_EQ(FMOD::OK, channel->setPosition(2500, FMOD::TIMEUNIT_PCM));
    // The new position is reported from inside setPosition, before any further block is mixed.
    EXPECT_EQ((std::vector<unsigned>{0, 2500}), s_UserRead.positions);
    system->Pump(1024);
    EXPECT_FLOAT_EQ(0.5f, Take()[100]);

    // A long looping stream lets go of what it played and goes on past its loop.
    channel->stop();
    stream->release();
    s_UserRead = UserReadRecord();
    info.length = 20000 * sizeof(float);
    ASSERT_EQ(FMOD::OK, system->createSound(nullptr, FMOD::MODE_OPENUSER | FMOD::MODE_CREATESTREAM | FMOD::MODE_LOOP_NORMAL, &info, &stream));
    ASSERT_EQ(FMOD::OK, system->playSound(-1, stream, false, &channel));
    // 46080 frames over a 20000-frame loop wrap at 20000 and 40000 and end 6080 frames into the
    // third pass, hence the two zeros in the recorded positions.
    system->Pump(45 * 1024);
    std::vector<float> late = Take();
    ASSERT_GT(late.size(), 2u);
    // The second to last sample is the left side of the final frame.
    EXPECT_FLOAT_EQ(0.5f, late[late.size() - 2]) << "still playing after two loops";
    EXPECT_EQ((std::vector<unsigned>{0, 0}), s_UserRead.positions);

    // Refused: no record, a format without samples, no channels.
    const struct
    {
        // False passes no record at all, which leaves the format and channel fields of that row
        // unused.
        bool record;
        FMOD::SOUND_FORMAT format;
        int channels;
    } refused[] = {{false, FMOD::SOUND_FORMAT_PCMFLOAT, 1}, {true, FMOD::SOUND_FORMAT_VORBIS, 1}, {true, FMOD::SOUND_FORMAT_PCM16, 0}};
    for (const auto& r : refused)
    {
        // Each row starts from a copy of the record that worked above, so the changed field alone
        // accounts for the refusal.
        FMOD::CREATESOUNDEXINFO bad = info;
        bad.format = r.format;
        bad.numchannels = r.channels;
        FMOD::Sound* none = nullptr;
        EXPECT_EQ(FMOD::ERR_INVALID_PARAM, system->createSound(nullptr, FMOD::MODE_OPENUSER, r.record ? &bad : nullptr, &none));
    }
    channel->stop();
    stream->release();
    sample->release();
}

TEST_F(SoundKitTest, TheEchoRepeatsItsInputAfterEachDelayScaledByTheDecay)
{
    Init();
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // A single non-zero frame makes the output the echo's own response, so each repeat can be read
    // straight from its frame.
    std::vector<float> impulse(4800, 0.0f);
    impulse[0] = 1.0f;
    FMOD::Sound* sound = OpenMemory(SoundKit::WriteWav(impulse.data(), impulse.size(), 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT));
    ASSERT_NE(nullptr, sound);
    // Delay 10 ms is 480 frames at 48 kHz; each echo is the one before times the decay.
    struct Case
    {
        float decay, dry, wet;
        // Expected output at frames 0, 480, 960 and 1440. The first is the dry level and the
        // second the wet level; the decay enters only from the third on.
        float at0, at480, at960, at1440;
    };
    // Second row worked through: the first echo is 1 x 0.5 wet = 0.5, the next 0.25 x 0.5 = 0.125,
    // and the last 0.25 x 0.25 x 0.5 = 0.03125.
    const Case cases[] = {
        {0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.25f},
        {0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.125f, 0.03125f},
        {0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.25f},
        {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new unit, so no tail from the previous decay is left in its delay line.
        FMOD::DSP* echo = nullptr;
        ASSERT_EQ(FMOD::OK, system->createDSPByType(FMOD::DSP_TYPE_ECHO, &echo));
        // Parameter 0 is the delay in milliseconds, 1 the decay, 3 the dry level and 4 the wet
        // level; parameter 2 keeps its default.
        echo->setParameter(0, 10.0f);
        echo->setParameter(1, c.decay);
        echo->setParameter(3, c.dry);
        echo->setParameter(4, c.wet);
        master->addDSP(echo, nullptr);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(FMOD::OK, system->playSound(-1, sound, false, &channel));
        // Four blocks, so the last echo, at frame 1440, falls in a later block than its impulse.
        // The delay line has to carry over from block to block.
        system->Pump(4096);
        const std::vector<float> out = Take();
        ASSERT_GE(out.size(), 4096u * 2);
        const float expected[] = {c.at0, c.at480, c.at960, c.at1440};
        for (size_t echoIndex = 0; echoIndex < 4; ++echoIndex)
            for (size_t side = 0; side < 2; ++side)
                EXPECT_NEAR(expected[echoIndex], out[echoIndex * 480 * 2 + side], 1e-6f) << c.decay << " echo " << echoIndex;
        float between = 0.0f;
        for (size_t frame = 1; frame < 480; ++frame)
            between = std::max(between, std::fabs(out[frame * 2]));
        EXPECT_EQ(0.0f, between) << "nothing sounds between the impulse and its first echo";
        // The sound is 4800 frames long and only 4096 were mixed, so the channel would otherwise
        // play on into the next case.
        channel->stop();
        echo->release();
    }
    sound->release();
}

TEST_F(SoundKitTest, TheMasterGroupsSpectrumPeaksAtItsSinesBin)
{
    Init();
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    float spectrum[512] = {};
    EXPECT_EQ(FMOD::OK, master->getSpectrum(spectrum, 512, 0, FMOD::DSP_FFT_WINDOW_RECT));
    EXPECT_EQ(0.0f, *std::max_element(spectrum, spectrum + 512)) << "nothing mixed yet reads as silence";

    // 512 values transform 1024 frames: bin 32 is 1500 Hz at 48 kHz.
    std::vector<float> sine = MakeSine(1500.0f, 48000, 48000);
    FMOD::Sound* sound = OpenMemory(SoundKit::WriteWav(sine.data(), sine.size(), 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD::OK, system->playSound(-1, sound, false, &channel));
    // 4096 frames are more than the 1024 that the transform looks at, so the window holds nothing
    // but sine.
    system->Pump(4096);
    // The sine has exactly 32 cycles in 1024 frames, so even the rectangular window leaks nothing
    // into other bins. The other windows widen the peak but must leave bin 32 the largest.
    const FMOD::DSP_FFT_WINDOW windows[] = {FMOD::DSP_FFT_WINDOW_RECT,    FMOD::DSP_FFT_WINDOW_TRIANGLE, FMOD::DSP_FFT_WINDOW_HAMMING,
                                            FMOD::DSP_FFT_WINDOW_HANNING, FMOD::DSP_FFT_WINDOW_BLACKMAN, FMOD::DSP_FFT_WINDOW_BLACKMANHARRIS};
    for (FMOD::DSP_FFT_WINDOW window : windows)
        for (int side = 0; side < 2; ++side)
        {
            ASSERT_EQ(FMOD::OK, master->getSpectrum(spectrum, 512, side, window));
            EXPECT_EQ(spectrum + 32, std::max_element(spectrum, spectrum + 512)) << window;
            // Each window lowers the raw sum by a different amount; a peak near 1.0 for all of
            // them means that the result is scaled back to the sine's amplitude.
            EXPECT_NEAR(1.0f, spectrum[32], 0.02f) << window;
            EXPECT_LT(spectrum[100], 0.01f) << window;
        }

    struct Refusal
    {
        int values, channel;
    };
    // 100 is not a power of two, 32 and 16384 are powers of two outside the accepted range, and
    // the last two rows name channels a stereo mix does not have. The array holds 512 values, so
    // the 16384 request has to be refused before anything is written.
    const Refusal refusals[] = {{100, 0}, {32, 0}, {16384, 0}, {64, 2}, {64, -1}};
    for (const Refusal& r : refusals)
        EXPECT_EQ(FMOD::ERR_INVALID_PARAM, master->getSpectrum(spectrum, r.values, r.channel, FMOD::DSP_FFT_WINDOW_RECT)) << r.values << " " << r.channel;
    FMOD::ChannelGroup* other = nullptr;
    system->createChannelGroup("other", &other);
    EXPECT_EQ(FMOD::ERR_UNSUPPORTED, other->getSpectrum(spectrum, 64, 0, FMOD::DSP_FFT_WINDOW_RECT)) << "only the master keeps a history";
    channel->stop();
    sound->release();
}

struct EndRecord
{
    int ends = 0;
    FMOD::Channel* last = nullptr;
};
EndRecord s_EndRecord;

// Counts end notices only and ignores other callback types, so that the totals in the tests stay
// exact.
FMOD::RESULT RecordEnd(FMOD::Channel* channel, FMOD::CHANNEL_CALLBACKTYPE type, void*, void*)
{
    if (type == FMOD::CHANNEL_CALLBACKTYPE_END)
    {
        ++s_EndRecord.ends;
        s_EndRecord.last = channel;
    }
    return FMOD::OK;
}

TEST_F(SoundKitTest, EndNoticesComeFromUpdateAndFromInsideStop)
{
    Init();
    s_EndRecord = {};
    // 500 frames end inside the first 1024-frame block.
    FMOD::Sound* sound = OpenConstant(0.5f, 500);
    FMOD::Channel* channel = nullptr;
    system->playSound(-1, sound, false, &channel);
    channel->setCallback(&RecordEnd);
    system->Pump(1024);
    EXPECT_EQ(0, s_EndRecord.ends) << "the mixer only marks the end";
    bool playing = true;
    // The handle is already invalid once the block is done, although the callback has not been
    // called yet.
    EXPECT_EQ(FMOD::ERR_INVALID_HANDLE, channel->isPlaying(&playing));
    system->update();
    EXPECT_EQ(1, s_EndRecord.ends);
    // The callback gets the same handle that playSound returned, so user code can match it to what
    // it started.
    EXPECT_EQ(channel, s_EndRecord.last);

    system->playSound(-1, sound, false, &channel);
    channel->setCallback(&RecordEnd);
    EXPECT_EQ(FMOD::OK, channel->stop());
    // Stop calls the callback before it returns, and the update after it must not report the same
    // end again.
    EXPECT_EQ(2, s_EndRecord.ends);
    system->update();
    EXPECT_EQ(2, s_EndRecord.ends);
}

// Every channel that runs out in a block ends after it, whichever order its group mixes
// it in, and a slot played again runs out again in a later block.
TEST_F(SoundKitTest, ChannelsThatRunOutInOneBlockAllEndAfterIt)
{
    Init();
    s_EndRecord = {};
    FMOD::ChannelGroup* groups[3];
    for (FMOD::ChannelGroup*& group : groups)
        ASSERT_EQ(FMOD::OK, system->createChannelGroup("ends", &group));
    std::vector<FMOD::Channel*> shortChannels;
    for (size_t i = 0; i < 6; ++i)
    {
        FMOD::Channel* channel = nullptr;
        // The lengths run from 100 to 850 frames in steps of 150, so all six end at different
        // frames of the same block.
        ASSERT_EQ(FMOD::OK, system->playSound(-1, OpenConstant(0.125f, 100 + 150 * i), false, &channel));
        // Groups are handed out in reverse, 2, 1, 0, 2, 1, 0, so the order of mixing differs from
        // the order in which the channels were started.
        channel->setChannelGroup(groups[2 - i % 3]);
        channel->setCallback(&RecordEnd);
        shortChannels.push_back(channel);
    }
    FMOD::Channel* longChannel = nullptr;
    ASSERT_EQ(FMOD::OK, system->playSound(-1, OpenConstant(0.5f, 48000), false, &longChannel));
    for (int round = 0; round < 2; ++round)
    {
        system->Pump(1024);
        bool playing = false;
        for (FMOD::Channel* channel : shortChannels)
            EXPECT_EQ(FMOD::ERR_INVALID_HANDLE, channel->isPlaying(&playing)) << "round " << round;
        EXPECT_EQ(FMOD::OK, longChannel->isPlaying(&playing)) << "round " << round;
        system->update();
        // The total must be 6, then 12. Fewer means an end was lost, more means one was reported
        // twice or the long channel ended too.
        EXPECT_EQ(6 * (round + 1), s_EndRecord.ends) << "round " << round;
        // Taken by reference so that playSound stores the new handle in the list, and the next
        // round checks the channels that were started here.
        for (FMOD::Channel*& channel : shortChannels)
        {
            int index = 0;
            channel->getIndex(&index);
            // Playing by index asks for the very slot that has just ended. The new sound is 300
            // frames, so it runs out in the next round's block.
            ASSERT_EQ(FMOD::OK, system->playSound(index, OpenConstant(0.125f, 300), false, &channel));
            channel->setCallback(&RecordEnd);
        }
    }
}

// A channel that runs out inside a block lets go of its unit only after the block: the
// channels mixed after it in the same group are still heard in that block.
TEST_F(SoundKitTest, AChannelEndingMidBlockKeepsItsNeighboursInTheMix)
{
    Init();
    FMOD::Channel* shortChannel = nullptr;
    FMOD::Channel* longChannel = nullptr;
    // The short channel is started first, so its neighbour comes after it in the group.
    ASSERT_EQ(FMOD::OK, system->playSound(-1, OpenConstant(0.5f, 500), false, &shortChannel));
    ASSERT_EQ(FMOD::OK, system->playSound(-1, OpenConstant(0.25f, 48000), false, &longChannel));
    system->Pump(2048);
    std::vector<float> out = Take();
    ASSERT_EQ(2048u * 2, out.size());
    // These frames straddle the end of the short sound at 500 and the block boundary at 1024. The
    // sum is 0.5 + 0.25 up to frame 499, then 0.25 alone.
    for (size_t frame : {size_t(0), size_t(499), size_t(500), size_t(1023), size_t(1024), size_t(2047)})
        EXPECT_FLOAT_EQ(frame < 500 ? 0.75f : 0.25f, out[frame * 2]) << "frame " << frame;
    bool playing = false;
    EXPECT_EQ(FMOD::OK, longChannel->isPlaying(&playing));
    EXPECT_TRUE(playing);
    EXPECT_EQ(FMOD::ERR_INVALID_HANDLE, shortChannel->isPlaying(&playing));
}

TEST_F(SoundKitTest, InjectedFailuresAndDriverList)
{
    // Without a count the failure is used up by one call, so the second init succeeds on the same
    // system.
    SoundKit::FailCall("System::init", FMOD::ERR_OUTPUT_INIT);
    EXPECT_EQ(FMOD::ERR_OUTPUT_INIT, system->init(8, 0, nullptr));
    EXPECT_EQ(FMOD::OK, system->init(8, 0, nullptr));
    system->close();

    SoundKit::SetDrivers({});
    EXPECT_EQ(FMOD::ERR_OUTPUT_INIT, system->init(8, 0, nullptr));
    // With no drivers the default output cannot start, but the silent output needs no device, and
    // it still reports one driver so that callers have something to list.
    system->setOutput(FMOD::OUTPUTTYPE_NOSOUND);
    EXPECT_EQ(FMOD::OK, system->init(8, 0, nullptr));
    int drivers = 0;
    system->getNumDrivers(&drivers);
    EXPECT_EQ(1, drivers);
    system->close();

    // A count of -1 keeps failing until the hooks are reset. The queries below ask the hook
    // directly, so no channel is needed.
    SoundKit::FailCall("Channel::setDelay", FMOD::ERR_INVALID_PARAM, -1);
    EXPECT_EQ(FMOD::ERR_INVALID_PARAM, SoundKit::TakeInjectedFailure("Channel::setDelay"));
    EXPECT_EQ(FMOD::ERR_INVALID_PARAM, SoundKit::TakeInjectedFailure("Channel::setDelay"));
    SoundKit::ResetHooks();
    EXPECT_EQ(FMOD::OK, SoundKit::TakeInjectedFailure("Channel::setDelay"));
}

int s_DeviceListChanges = 0;
// Filters by type, so other system callbacks do not disturb the count.
FMOD::RESULT CountDeviceChanges(FMOD::System*, FMOD::SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (type == FMOD::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        ++s_DeviceListChanges;
    return FMOD::OK;
}

TEST_F(SoundKitTest, DeviceChangesReachTheCallbackInUpdate)
{
    Init();
    s_DeviceListChanges = 0;
    system->setCallback(&CountDeviceChanges);
    system->update();
    EXPECT_EQ(0, s_DeviceListChanges);
    SoundKit::ChangeDevices();
    // Changing the devices only marks the change; the callback runs from update, on the thread
    // that calls it.
    EXPECT_EQ(0, s_DeviceListChanges);
    system->update();
    // The second update shows that the mark is cleared once delivered: two updates, one notice.
    system->update();
    EXPECT_EQ(1, s_DeviceListChanges);
}

TEST_F(SoundKitTest, PlayedUnitAndLoopingSound)
{
    Init();
    FMOD::DSP_DESCRIPTION addOne{};
    addOne.read = &AddOneRead;
    FMOD::DSP* unit = nullptr;
    system->createDSP(&addOne, &unit);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD::OK, system->playDSP(-1, unit, false, &channel));
    channel->setVolume(0.25f);
    system->Pump(1024);
    // A played unit gets silence as its input, so 0 + 1 at volume 0.25 gives 0.25. Index 7 is the
    // right side of frame 3.
    EXPECT_FLOAT_EQ(0.25f, Take()[7]);
    // The unit is the channel's only source, so releasing it ends the channel and the handle turns
    // invalid.
    unit->release();
    bool playing = false;
    EXPECT_EQ(FMOD::ERR_INVALID_HANDLE, channel->isPlaying(&playing));

    // Four distinct values make a wrap that is one frame early or late visible at once. Twelve
    // frames cover three passes.
    std::vector<float> ramp = {0.0f, 0.25f, 0.5f, 0.75f};
    FMOD::Sound* sound = OpenMemory(SoundKit::WriteWav(ramp.data(), 4, 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT), FMOD::MODE_LOOP_NORMAL);
    system->playSound(-1, sound, false, &channel);
    system->Pump(1024);
    std::vector<float> out = Take();
    for (size_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(ramp[i % 4], out[i * 2]) << i;
}

// Start, end and pause delays take effect at their frame, inside a block or across two.
// The end delay is checked before a pause delay of the same frame, a pause delay that
// fell due while the channel waited to start pauses it as it starts, and a sound that
// runs out first leaves its delays unmet.
TEST_F(SoundKitTest, DelaysTakeEffectAtTheirFrame)
{
    const struct
    {
        const char* name;
        uint64_t start, end, pause;  // DSP-clock values; 0 sets none
        size_t soundFrames;
        // The audible range includes the first frame and excludes the end: 0 and 300 mean frames 0
        // to 299. Equal values mean silence throughout.
        size_t firstAudible, endAudible;
        // A paused channel still counts as playing. In the row where the pause comes before the
        // end, the clock passes 600 while the channel is paused, yet the channel must still be
        // there.
        bool playing, paused;
    } cases[] = {
        {"end inside a block", 0, 300, 0, 48000, 0, 300, false, false},
        {"pause inside a block", 0, 0, 300, 48000, 0, 300, true, true},
        {"start and end across blocks", 1000, 1100, 0, 48000, 1000, 1100, false, false},
        {"start in the second block", 1500, 0, 0, 48000, 1500, 2048, true, false},
        {"end and pause on one frame", 0, 300, 300, 48000, 0, 300, false, false},
        {"pause before the end", 0, 600, 300, 48000, 0, 300, true, true},
        {"pause due before the start", 1500, 0, 1200, 48000, 0, 0, true, true},
        {"end after the first frame", 0, 1, 0, 48000, 0, 1, false, false},
        {"a sound shorter than its pause delay", 0, 0, 300, 100, 0, 100, false, false},
    };
    for (const auto& c : cases)
    {
        // Each case starts the system anew and relies on the clock beginning at zero, so the
        // delays in the table are also frame numbers in the capture.
        Init();
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(FMOD::OK, system->playSound(-1, OpenConstant(0.5f, c.soundFrames), false, &channel));
        const std::pair<FMOD::DELAYTYPE, uint64_t> delays[] = {
            {FMOD::DELAYTYPE_DSPCLOCK_START, c.start}, {FMOD::DELAYTYPE_DSPCLOCK_END, c.end}, {FMOD::DELAYTYPE_DSPCLOCK_PAUSE, c.pause}};
        for (const auto& [type, at] : delays)
        {
            // Zero stands for no delay in the table, so it must not be passed on as a real clock
            // value.
            if (at == 0)
                continue;
            ASSERT_EQ(FMOD::OK, channel->setDelay(type, static_cast<unsigned>(at >> 32), static_cast<unsigned>(at)));
        }
        system->Pump(2048);
        std::vector<float> out = Take();
        ASSERT_EQ(2048u * 2, out.size()) << c.name;
        size_t wrong = 0;
        // Stops after five wrong frames, so that one misplaced delay does not print thousands of
        // failures.
        for (size_t frame = 0; frame < 2048 && wrong < 5; ++frame)
        {
            float expected = frame >= c.firstAudible && frame < c.endAudible ? 0.5f : 0.0f;
            if (out[frame * 2] != expected || out[frame * 2 + 1] != expected)
            {
                ADD_FAILURE() << c.name << ": frame " << frame << " reads " << out[frame * 2];
                ++wrong;
            }
        }
        bool playing = false;
        EXPECT_EQ(c.playing ? FMOD::OK : FMOD::ERR_INVALID_HANDLE, channel->isPlaying(&playing)) << c.name;
        bool paused = false;
        // The pause state is asked for only when the channel should still exist; an ended handle
        // would just return an error.
        if (c.playing)
        {
            channel->getPaused(&paused);
            EXPECT_EQ(c.paused, paused) << c.name;
        }
        system->close();
    }
}

// At the mix's own rate a channel plays whole frames: each output sample is its source
// sample stepped toward the next frame by zero (the next frame is the loop's start after
// a loop's last frame, and the frame itself at a sound's end), so a non-finite neighbour
// makes it NaN; output channels past a multi-channel sound's own stay silent.
TEST_F(SoundKitTest, WholeFramesAreSteppedTowardTheirNeighbour)
{
    // Infinity and NaN reveal which neighbour was read: (b - a) x 0 is zero for finite samples but
    // NaN when either is infinite or NaN. A shortcut that skipped the neighbour would therefore
    // show.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 40 does not divide the 1024-frame block, so the first block ends at frame 24 of a pass and
    // the loop has to carry on from there.
    constexpr size_t kFrames = 40;
    const struct
    {
        int sourceChannels;
        int speakerMode;  // 2: stereo, 5: six channels
        bool loop;
        float volume;
    } cases[] = {
        {1, 2, true, 0.75f}, {1, 2, false, -0.5f}, {1, 5, true, -0.5f}, {1, 5, false, 0.75f},
        {2, 2, true, 0.75f}, {2, 2, false, 0.75f}, {2, 5, true, -0.5f}, {2, 5, false, 0.75f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sourceChannels << " source channels, speaker mode " << c.speakerMode
                                        << (c.loop ? ", looping" : "") << ", volume " << c.volume);
        // The speaker mode is set while the system is closed, since it decides how many channels
        // the mix and the capture have.
        ASSERT_EQ(FMOD::OK, system->setSpeakerMode(c.speakerMode));
        Init();
        const size_t sourceChannels = static_cast<size_t>(c.sourceChannels);
        std::vector<float> samples(kFrames * sourceChannels);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(std::sin(0.3 * static_cast<double>(i)) * 0.5);
        // The first frame is the neighbour of a loop's last; a negative zero stays one
        // only until the groups add it to silence.
        for (auto [frame, channel, value] : {std::tuple{0, 0, inf}, {9, 0, nan}, {17, 1, -inf}, {23, 0, -0.0f}, {30, 1, nan}})
            samples[static_cast<size_t>(frame) * sourceChannels + static_cast<size_t>(channel) % sourceChannels] = value;
        FMOD::Sound* sound = OpenMemory(SoundKit::WriteWav(samples.data(), kFrames, c.sourceChannels, 48000, FMOD::SOUND_FORMAT_PCMFLOAT),
                                        c.loop ? FMOD::MODE_LOOP_NORMAL : FMOD::MODE_DEFAULT);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(FMOD::OK, system->playSound(-1, sound, false, &channel));
        channel->setVolume(c.volume);
        system->Pump(2048);
        std::vector<float> out = Take();
        // Mode 5 gives six interleaved channels, so a frame's offset in the capture is frame x 6
        // instead of frame x 2.
        const size_t outChannels = c.speakerMode == 5 ? 6 : 2;
        ASSERT_EQ(2048u * outChannels, out.size());
        size_t wrong = 0;
        for (size_t frame = 0; frame < 2048 && wrong < 5; ++frame)
            for (size_t o = 0; o < outChannels; ++o)
            {
                // Silence times a negative volume is a negative zero; adding it to 0.0f below
                // turns it positive, as the groups do when they sum into an empty buffer.
                float expected = 0.0f * c.volume;
                // A mono sound is expected on every output channel. A stereo sound maps one to
                // one, so outputs 2 to 5 of a six-channel mix stay silent.
                size_t source = sourceChannels == 1 ? 0 : o;
                if ((c.loop || frame < kFrames) && source < sourceChannels)
                {
                    size_t index = frame % kFrames;
                    // At frame 39 a looping sound steps toward frame 0, whose infinity makes the
                    // output NaN. Without a loop the frame is its own neighbour, the difference is
                    // zero and the sample comes through unchanged.
                    size_t next = index + 1 < kFrames ? index + 1 : (c.loop ? 0 : index);
                    float a = samples[index * sourceChannels + source];
                    float b = samples[next * sourceChannels + source];
                    expected = static_cast<float>(a + (b - a) * 0.0) * c.volume;
                }
                float heard = 0.0f + expected;
                float got = out[frame * outChannels + o];
                // NaN values can differ in their bits, so any NaN matches. Everything else is
                // compared bit for bit, which also tells 0.0 from -0.0.
                bool same = std::isnan(heard) ? std::isnan(got) : std::memcmp(&heard, &got, sizeof(float)) == 0;
                if (!same)
                {
                    ADD_FAILURE() << "frame " << frame << " channel " << o << " reads " << got << ", not " << heard;
                    ++wrong;
                }
            }
        system->close();
    }
}

// Rates the mix cannot step through frame by frame still leave the channel inside its
// sound: a frequency many times a loop's length a frame wraps in one step, group
// pitches whose product overflows at a frequency of zero stand still, and a negative
// default frequency plays as zero.
TEST_F(SoundKitTest, RatesAtTheirExtremesKeepTheChannelInsideItsSound)
{
    const struct
    {
        const char* name;
        float defaultFrequency;
        float frequency;  // negative: the sound's default
        // 1e30 on both groups multiplies to 1e60, beyond the range of float. Infinity times a
        // frequency of zero would be NaN, and a NaN step would lose the position.
        float pitch;      // of a group and of its parent
        float expectedFrequency;
        bool standsStill;
    } cases[] = {
        {"a frequency far beyond the loop a frame", 48000.0f, 3e38f, 1.0f, 3e38f, false},
        {"overflowing pitches at a frequency of zero", 48000.0f, 0.0f, 1e30f, 0.0f, true},
        {"a negative default frequency", -48000.0f, -1.0f, 1.0f, 0.0f, true},
    };
    for (const auto& c : cases)
    {
        Init();
        // The sound is constant, so each output sample must be exactly 0.5 wherever in the loop
        // the channel lands. Any other value means that it read outside the sound or fell silent.
        std::vector<float> samples(100, 0.5f);
        FMOD::Sound* sound = OpenMemory(SoundKit::WriteWav(samples.data(), samples.size(), 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT),
                                        FMOD::MODE_LOOP_NORMAL);
        ASSERT_EQ(FMOD::OK, sound->setDefaults(c.defaultFrequency, 128)) << c.name;
        FMOD::ChannelGroup* parent = nullptr;
        FMOD::ChannelGroup* child = nullptr;
        system->createChannelGroup("parent", &parent);
        system->createChannelGroup("child", &child);
        parent->addGroup(child);
        // Set on parent and child alike, so the channel's rate takes in the pitch twice.
        parent->setPitch(c.pitch);
        child->setPitch(c.pitch);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(FMOD::OK, system->playSound(-1, sound, false, &channel));
        channel->setChannelGroup(child);
        // The negative value in the table leaves the sound's own default in force, which is what
        // the third case is about.
        if (c.frequency >= 0)
            channel->setFrequency(c.frequency);
        float frequency = -1;
        channel->getFrequency(&frequency);
        EXPECT_EQ(c.expectedFrequency, frequency) << c.name;
        system->Pump(2048);
        std::vector<float> out = Take();
        ASSERT_EQ(2048u * 2, out.size()) << c.name;
        EXPECT_EQ(2048u * 2, static_cast<size_t>(std::count(out.begin(), out.end(), 0.5f))) << c.name;
        // Starts outside the 100-frame sound, so a call that wrote nothing would fail either check
        // below.
        unsigned position = 1000;
        ASSERT_EQ(FMOD::OK, channel->getPosition(&position, FMOD::TIMEUNIT_PCM)) << c.name;
        if (c.standsStill)
            EXPECT_EQ(0u, position) << c.name;
        else
            EXPECT_LT(position, 100u) << c.name;
        system->close();
    }
}

TEST_F(SoundKitTest, MixerThreadMixesWhileTheMainThreadChangesTheGraph)
{
    // Chosen before Init, because the thread starts with the system.
    SoundKit::SetMixerThread(true, false);
    Init();
    ASSERT_TRUE(system->hasMixerThread());
    // While the thread mixes, Pump is refused; otherwise two threads would advance the same clock.
    EXPECT_EQ(FMOD::ERR_UNSUPPORTED, system->Pump(1024));
    // 4800 frames last longer than the 2048 frames each round waits, so channels overlap and some
    // end by themselves while the graph is being changed.
    FMOD::Sound* sound = OpenConstant(0.5f, 4800);
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("threaded", &group);
    FMOD::DSP_DESCRIPTION doubler{};
    doubler.read = &DoubleRead;
    for (int round = 0; round < 20; ++round)
    {
        FMOD::Channel* channel = nullptr;
        system->playSound(-1, sound, false, &channel);
        channel->setChannelGroup(group);
        channel->setVolume(0.1f * round);
        FMOD::DSP* unit = nullptr;
        system->createDSP(&doubler, &unit);
        group->addDSP(unit, nullptr);
        unsigned high = 0, low = 0;
        system->getDSPClock(&high, &low);
        // The two words are joined before adding, so the carry is kept. Waiting for 2048 more
        // frames gives the thread time to run the new unit before it is released.
        system->waitForDSPClock(((uint64_t(high) << 32) | low) + 2048);
        // Released while the thread is still mixing the group that holds it. No samples are
        // compared here; the test is that all twenty rounds run through without a crash or a hang.
        unit->release();
        system->update();
    }
    system->close();
    // Close must have ended the thread by the time it returns.
    EXPECT_FALSE(system->hasMixerThread());
}

TEST_F(SoundKitTest, WavWriterOutputWritesTheMix)
{
    // The process id in the name keeps test runs at the same time from writing to one file.
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("soundkit-writer-" + std::to_string(::getpid()) + ".wav");
    // Output type and path are both set before Init, which opens the output with them.
    system->setOutput(FMOD::OUTPUTTYPE_WAVWRITER);
    system->setWavWriterPath(path.string().c_str());
    Init();
    FMOD::Sound* sound = OpenConstant(0.5f, 48000);
    FMOD::Channel* channel = nullptr;
    system->playSound(-1, sound, false, &channel);
    system->Pump(2048);
    // The file is read only after the close, so that everything mixed has been written out.
    system->close();
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Removed before the checks, so a failed assertion leaves no file behind. The bytes are
    // already in memory.
    std::filesystem::remove(path);
    SoundKit::DecodedSound decoded;
    ASSERT_EQ(FMOD::OK, SoundKit::ReadWav(bytes.data(), bytes.size(), decoded));
    EXPECT_EQ(2, decoded.channels);
    EXPECT_EQ(48000, decoded.rate);
    ASSERT_EQ(2048u, decoded.Frames());
    // 2048 stereo frames are 4096 samples, so index 4095 is the last one and shows that the end of
    // the mix reached the file.
    EXPECT_FLOAT_EQ(0.5f, decoded.samples[4095]);
}
} // namespace
