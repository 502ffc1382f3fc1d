/*
 * Checks the channel proxy against a kit whose calls can be made to fail on demand. The fixture
 * writes a short wave file and opens it with or without MODE_NONBLOCKING, which decides whether a
 * new channel starts out unbound or bound. Frames then drives the kit and the sound manager in
 * step, so that loads finish and refused calls are retried. The cases cover replay of buffered
 * parameters, limits in bound setters, retries, destruction through Stop and the type check in the
 * end callback.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Modules/Audio/AudioTestFixture.h"
#include "Modules/Audio/SoundChannel.h"
#include "Modules/Audio/SoundTestSupport.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class SoundChannelTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        CreateGlobalFileSystem();
        CreateManager(true);
        m_Sounds = m_Manager->GetSoundManager();
        ASSERT_NE(nullptr, m_Sounds);
        // One second of mono sound at a constant level of 0.25: 48000 samples at 48000 Hz.
        std::vector<float> samples(48000, 0.25f);
        std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), samples.size(), 1, 48000, FMOD::SOUND_FORMAT_PCM16);
        // The test's own name is part of the path, so tests do not overwrite each other's file.
        std::string path = ::testing::TempDir() + "SoundChannelTest_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        m_Resource.m_Source = path.c_str();
        m_Resource.m_Size = wav.size();
    }
    // The last argument forces a new instance, so a test does not get a sound that is already
    // loaded.
    SoundHandle Handle(unsigned mode) { return m_Sounds->GetHandle(m_Resource, -1, mode, 0, &m_Clip, true); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The kit runs first, so that the manager sees the open states the kit has just
            // reached.
            m_Manager->GetFMODSystem()->update();
            m_Sounds->Update();
        }
    }

    SoundManager* m_Sounds = nullptr;
    StreamedResource m_Resource;
    TestSampleClip m_Clip;
};

TEST_F(SoundChannelTest, ParametersSetBeforeTheLoadAreReplayedOnceAsStored)
{
    // A non-blocking open leaves the instance in its opening state, so the channel made next has
    // no kit channel yet.
    SoundHandle handle = Handle(FMOD::MODE_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    SoundChannelInstance& proxy = *channel.Get();
    const FMOD::VECTOR position{1, 2, 3};
    // The setters run while the table is being built, in the order of its rows; the loop below
    // only checks their answers.
    struct
    {
        const char* name;
        FMOD::RESULT result;
    } const unbound[] = {
        {"mute", proxy.setMute(true)},
        {"loop", proxy.SetLoop(true)},
        {"priority", proxy.setPriority(7)},
        {"pan", proxy.setPan(-0.5f)},
        {"3D", proxy.set3DAttributes(&position, nullptr)},
        {"pan level", proxy.set3DPanLevel(1.5f)},
        {"distances", proxy.set3DMinMaxDistance(2.0f, 40.0f)},
        {"delay", proxy.setDelay(FMOD::DELAYTYPE_DSPCLOCK_PAUSE, 0, 96000)},
        {"group", proxy.setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume())},
    };
    for (const auto& c : unbound)
        EXPECT_EQ(FMOD::OK, c.result) << c.name;
    EXPECT_NE(0u, proxy.GetParameterBuffer().dirty & SoundChannelInstance::kBufferedBit);
    bool answer = false;
    proxy.isVirtual(&answer);
    EXPECT_TRUE(answer);
    proxy.isPlaying(&answer);
    EXPECT_FALSE(answer);

    Frames(2);
    FMOD::Channel* kit = proxy.GetFMODChannel();
    ASSERT_NE(nullptr, kit);
    // Zero also means that kBufferedBit is gone, so a second replay would do nothing.
    EXPECT_EQ(0u, proxy.GetParameterBuffer().dirty);
    bool mute = false, paused = false;
    int priority = 0;
    float panLevel = 0, minimum = 0, maximum = 0;
    // Starts at values other than the expected 0 and 96000, so the check fails if the kit does not
    // write them.
    unsigned high = 1, low = 0;
    FMOD::ChannelGroup* group = nullptr;
    kit->getMute(&mute);
    kit->getPriority(&priority);
    kit->getPaused(&paused);
    kit->get3DPanLevel(&panLevel);
    kit->get3DMinMaxDistance(&minimum, &maximum);
    kit->getDelay(FMOD::DELAYTYPE_DSPCLOCK_PAUSE, &high, &low);
    kit->getChannelGroup(&group);
    EXPECT_TRUE(mute);
    EXPECT_EQ(7, priority);
    EXPECT_TRUE(paused);
    // The replay passes 1.5 on as it was stored; the bound setter in the next test limits the same
    // value to 1.
    EXPECT_FLOAT_EQ(1.5f, panLevel);
    EXPECT_FLOAT_EQ(2.0f, minimum);
    EXPECT_FLOAT_EQ(40.0f, maximum);
    EXPECT_EQ(0u, high);
    EXPECT_EQ(96000u, low);
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), group);
}

TEST_F(SoundChannelTest, BoundSettersClampWhatTheKitWouldRefuse)
{
    // Mode 0 opens the sound inside the call, so the channel is bound as soon as it is created.
    SoundHandle handle = Handle(0);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_NE(nullptr, channel->GetFMODChannel());
    FMOD::Channel* kit = channel->GetFMODChannel();
    float panLevel = 0, minimum = 1, maximum = 1;
    EXPECT_EQ(FMOD::OK, channel->set3DPanLevel(1.5f));
    kit->get3DPanLevel(&panLevel);
    EXPECT_FLOAT_EQ(1.0f, panLevel);
    // The limit applies to the kit call alone; the buffer still holds what the caller asked for.
    EXPECT_FLOAT_EQ(1.5f, channel->GetParameterBuffer().panlevel);
    // The minimum rises from -1 to 0, and the maximum of -5 is then raised to that minimum.
    EXPECT_EQ(FMOD::OK, channel->set3DMinMaxDistance(-1.0f, -5.0f));
    kit->get3DMinMaxDistance(&minimum, &maximum);
    EXPECT_FLOAT_EQ(0.0f, minimum);
    EXPECT_FLOAT_EQ(0.0f, maximum);
    // The delay is answered from what was stored, bound or not.
    channel->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, 3, 4);
    unsigned high = 0, low = 0;
    channel->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low);
    EXPECT_EQ(3u, high);
    EXPECT_EQ(4u, low);
    EXPECT_EQ(0u, channel->GetParameterBuffer().dirty);
}

TEST_F(SoundChannelTest, APositionTheKitWasNotReadyForIsRetriedEachFrameSilently)
{
    SoundHandle handle = Handle(0);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_NE(nullptr, channel->GetFMODChannel());
    // Two refusals are used up by SetPositionPCM itself and by the first frame, so the second
    // frame is the one that succeeds.
    SoundKit::FailCall("Channel::setPosition", FMOD::ERR_NOTREADY, 2);
    LogCapture log;
    EXPECT_EQ(FMOD::OK, channel->SetPositionPCM(1000));
    EXPECT_NE(0u, channel->GetParameterBuffer().dirty & SoundChannelInstance::kPositionPCMBit);
    Frames(1);
    EXPECT_NE(0u, channel->GetParameterBuffer().dirty & SoundChannelInstance::kPositionPCMBit);
    Frames(1);
    EXPECT_EQ(0u, channel->GetParameterBuffer().dirty & SoundChannelInstance::kPositionPCMBit);
    unsigned position = 0;
    channel->GetFMODChannel()->getPosition(&position, FMOD::TIMEUNIT_PCM);
    EXPECT_EQ(1000u, position);
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(SoundChannelTest, StopDestroysTheProxyBeforeItReturns)
{
    struct Case
    {
        const char* name;
        unsigned mode;
        bool bound;
    };
    const Case cases[] = {{"unbound", FMOD::MODE_NONBLOCKING, false}, {"bound", 0, true}};
    for (const Case& c : cases)
    {
        SoundHandle handle = Handle(c.mode);
        SoundChannel channel = handle.CreateChannel(false);
        ASSERT_TRUE(channel.IsValid()) << c.name;
        EXPECT_EQ(c.bound, channel->GetFMODChannel() != nullptr) << c.name;
        // Read before Stop, because the proxy can no longer be asked afterwards.
        FMOD::Channel* kit = channel->GetFMODChannel();
        channel->Stop();
        EXPECT_FALSE(channel.IsValid()) << c.name;
        EXPECT_EQ(0u, handle->GetChannelCount()) << c.name;
        EXPECT_EQ(0u, handle->GetPendingChannelCount()) << c.name;
        EXPECT_EQ(0u, m_Sounds->GetChannelCount()) << c.name;
        if (kit != nullptr)
        {
            bool playing = true;
            // An ended kit channel may either refuse the question or answer that it is not
            // playing; both count as stopped.
            EXPECT_TRUE(kit->isPlaying(&playing) != FMOD::OK || !playing) << c.name;
        }
    }
}

TEST_F(SoundChannelTest, AStartTheKitWasNotReadyForIsRetriedUntilItStarts)
{
    SoundHandle handle = Handle(0);
    // The first refusal meets CreateChannel and the second meets the first frame, so the voice
    // starts in the second frame.
    SoundKit::FailCall("System::playSound", FMOD::ERR_NOTREADY, 2);
    LogCapture log;
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    EXPECT_EQ(nullptr, channel->GetFMODChannel());
    EXPECT_EQ(1u, handle->GetPendingChannelCount());
    Frames(1);
    EXPECT_EQ(nullptr, channel->GetFMODChannel());
    Frames(1);
    ASSERT_NE(nullptr, channel->GetFMODChannel());
    EXPECT_EQ(0u, handle->GetPendingChannelCount());
    // Starts as true, so the check shows that the proxy lifted the pause with which it starts kit
    // channels.
    bool paused = true;
    channel->GetFMODChannel()->getPaused(&paused);
    EXPECT_FALSE(paused);
    // Only the first refusal is reported.
    EXPECT_EQ(1u, log.Records().size());
}

TEST_F(SoundChannelTest, EndNoticesOfChannelsWithForeignUserDataAreIgnored)
{
    SoundHandle handle = Handle(0);
    SoundChannel channel = handle.CreateChannel(false);
    FMOD::Channel* kit = channel->GetFMODChannel();
    ASSERT_NE(nullptr, kit);
    // A record of another type where the proxy's should be.
    SoundUserDataGeneric foreign = handle->GetUserData();
    // The address is the right one and only the type of the record differs, so the callback has to
    // go by the type.
    foreign.m_Object = channel.Get();
    kit->setUserData(&foreign);
    EXPECT_EQ(FMOD::OK, SoundChannelInstance::FMODChannelCallback(kit, FMOD::CHANNEL_CALLBACKTYPE_END, nullptr, nullptr));
    EXPECT_TRUE(channel.IsValid());
    // Its own record: the proxy goes.
    SoundUserDataGeneric own = MakeSoundUserData(channel.Get());
    kit->setUserData(&own);
    EXPECT_EQ(FMOD::OK, SoundChannelInstance::FMODChannelCallback(kit, FMOD::CHANNEL_CALLBACKTYPE_END, nullptr, nullptr));
    EXPECT_FALSE(channel.IsValid());
    // The voice itself is still running, as the notice was called by hand. The callback cleared
    // its user data, so the real end notice finds no proxy.
    kit->stop();
}
} // namespace
