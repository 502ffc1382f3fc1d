/*
 * Runs audio sources against a sound system whose mix the tests advance by hand, and checks
 * voices, start times, group routing, cached parameters and mixed samples. The base fixture writes
 * clips as WAV files, puts sources on game objects and offers a listener that is placed directly.
 * A typical test calls Play, which leaves the voice paused, then the manager's Update, which
 * starts it and applies the parameters, and then reads the kit's channel back. Derived fixtures
 * add a physics manager or an ambisonic decoder plug-in. Counters and plug-in tables at file scope
 * outlive a test, so they are reset before use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioFilter.h"
#include "Modules/Audio/AudioPluginEffect.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Modules/Audio/SoxTestSupport.h"
#include "Modules/Audio/TestAudioFilter.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/RenderingPlugins.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// Counts the play events raised through the settings hook. It is a global because the hook is a
// plain function that carries no object; SetUp zeroes it for each test.
int s_SourcePlayEvents = 0;
void CountSourcePlay(int)
{
    ++s_SourcePlayEvents;
}

// A listener the test places and moves by hand.
class FakeListener : public AudioListenerEntry
{
public:
    Vector3f GetListenerPosition() const override { return position; }
    Vector3f GetListenerVelocity() const override { return velocity; }
    Vector3f position{0, 0, 0};
    // Independent of the position: moving the listener gives it no velocity, so a Doppler test
    // sets this itself.
    Vector3f velocity{0, 0, 0};
};

// Base of the fixtures below. It keeps the clips it makes until TearDown, so tests need not
// destroy them, and holds the listener as a member that joins the manager's list only when a test
// calls AddListener.
class AudioSourceTest : public AudioComponentTest
{
protected:
    void RegisterAudioComponentClasses() override
    {
        RegisterAudioClipClasses();
        RegisterAudioListenerClasses();
        RegisterAudioSourceClass();
        RegisterAudioFilterClasses();
        TestAudioFilter::Register();
    }
    void SetUp() override
    {
        AudioComponentTest::SetUp();
        CreateGlobalFileSystem();
        // Zeroed before the hook is installed, so counts from an earlier test do not carry over.
        s_SourcePlayEvents = 0;
        AudioSettingsScriptHooks hooks;
        hooks.sourcePlay = &CountSourcePlay;
        SetAudioSettingsScriptHooks(hooks);
    }
    void TearDown() override
    {
        // The listener is a fixture member and not a component, so destroying the game objects
        // would not unlink it from the manager's list.
        m_Listener.m_ListenerNode.RemoveFromList();
        // The sources go before the clips they refer to, and the hook is cleared after both, so a
        // later test starts without it.
        DestroyCreatedGameObjects();
        for (AudioClip* clip : m_Clips)
            Object::DestroyPersistentAware(clip);
        SetAudioSettingsScriptHooks(AudioSettingsScriptHooks());
        AudioComponentTest::TearDown();
    }

    // A mono 48 kHz clip of constant value, stored as float samples.
    AudioClip* MakeClip(float value = 0.5f, size_t frames = 48000) { return MakeClipOf(std::vector<float>(frames, value)); }
    // A mono 48 kHz clip of the samples, stored as floats.
    AudioClip* MakeClipOf(const std::vector<float>& samples)
    {
        const size_t frames = samples.size();
        std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), frames, 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
        // The test's name and the number of clips made so far keep the files apart; two clips in
        // one test would otherwise overwrite each other.
        std::string path = ::testing::TempDir() + "AudioSourceTest_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                           std::to_string(m_Clips.size()) + ".wav";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a clip can open it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        // No importer runs, so the fields are filled in by hand and must agree with the file: 480
        // samples give a length of 0.01 s.
        AudioClip* clip = NewObject<AudioClip>();
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Size = wav.size();
        clip->m_SubsoundIndex = -1;
        clip->m_Frequency = 48000;
        clip->m_Channels = 1;
        clip->m_Length = static_cast<float>(frames) / 48000.0f;
        clip->m_LoadType = SampleClip::kLoadTypeSample;
        clip->m_CompressionFormat = 0;
        m_Clips.push_back(clip);
        return clip;
    }
    // Makes a source on its own game object. The clip may be null for tests that need none.
    AudioSource* MakeSource(AudioClip* clip, bool playOnAwake = false, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = MakeGameObject("Speaker");
        TransformOf(gameObject)->SetPosition(position);
        AudioSource* source = Add<AudioSource>(gameObject);
        // Both fields are set before Activate, because a source that plays on awake needs its clip
        // by then.
        source->m_PlayOnAwake = playOnAwake;
        source->m_AudioClip = PPtr<AudioClip>(clip);
        gameObject->Activate();
        return source;
    }
    void AddListener(const Vector3f& position = Vector3f(0, 0, 0))
    {
        m_Listener.position = position;
        // Unlinking first lets a test call this again to move the listener without its node being
        // in the list twice.
        m_Listener.m_ListenerNode.RemoveFromList();
        m_Manager->AddListener(m_Listener);
    }
    // Null when the source has no live voice. StartDelay and KitPaused use the result unchecked,
    // so a test must make sure of a voice before calling them.
    FMOD::Channel* KitChannel(const AudioSource& source) { return source.GetChannel().IsValid() ? source.GetChannel()->GetFMODChannel() : nullptr; }
    uint64_t StartDelay(const AudioSource& source)
    {
        unsigned high = 0, low = 0;
        KitChannel(source)->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low);
        // The kit returns the 64-bit clock in two 32-bit halves. The high half is widened before
        // the shift, since shifting a 32-bit value by 32 is undefined.
        return (static_cast<uint64_t>(high) << 32) | low;
    }
    bool KitPaused(const AudioSource& source)
    {
        bool paused = false;
        KitChannel(source)->getPaused(&paused);
        return paused;
    }
    // Mixes the given number of frames, which is what moves the DSP clock, and returns the clock
    // afterwards. At 48 kHz, 4800 frames are a tenth of a second.
    uint64_t Pump(unsigned frames)
    {
        m_Manager->GetFMODSystem()->Pump(frames);
        return m_Manager->GetDSPClock();
    }

    // Holds the clips for TearDown to destroy; its size also numbers the WAV files.
    std::vector<AudioClip*> m_Clips;
    FakeListener m_Listener;
};

TEST_F(AudioSourceTest, PlayWaitsPausedForTheManagersUpdateAndCountsAsPlaying)
{
    AudioSource* source = MakeSource(MakeClip());
    source->Play(0);
    ASSERT_NE(nullptr, KitChannel(*source));
    EXPECT_TRUE(KitPaused(*source)) << "started by the manager's next update";
    EXPECT_TRUE(source->IsPlaying());
    // The event belongs to the Play call and not to the later start, so it is already counted
    // while the voice is still paused.
    EXPECT_EQ(1, s_SourcePlayEvents);
    m_Manager->Update();
    EXPECT_FALSE(KitPaused(*source));
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(source->IsStartScheduled()) << "a start at once has no delay";

    // Restarting makes a new voice from the beginning; the old one ends.
    SoundChannel first = source->GetChannel();
    source->Play(0);
    // The saved handle does not keep the old voice alive; it turns invalid when the voice ends.
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(source->GetChannel().IsValid());
    EXPECT_EQ(2, s_SourcePlayEvents);
}

// A delayed start is used so that there is a schedule to lose: if Play made a new voice or
// rescheduled the old one, the start clock would change. Comparing the voice pointers shows that
// it is the same voice.
TEST_F(AudioSourceTest, PlayOnAPausedSourceResumesTheSameVoiceWithoutAnEvent)
{
    AudioSource* source = MakeSource(MakeClip());
    source->PlayDelayed(2.0f);
    m_Manager->Update();
    const uint64_t start = StartDelay(*source);
    SoundChannelInstance* voice = source->GetChannel().Get();
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    source->Play(0);
    EXPECT_EQ(voice, source->GetChannel().Get());
    EXPECT_EQ(1, s_SourcePlayEvents);
    // No manager update runs between Play and this check, so a resume takes effect at once, unlike
    // a first start.
    EXPECT_FALSE(KitPaused(*source));
    EXPECT_EQ(start, StartDelay(*source)) << "the schedule is untouched";
}

// Covers both ways to ask for a later start. PlayDelayed counts seconds from now, while the
// deprecated argument is an absolute time in samples at 44.1 kHz, measured from the manager's
// paused clock.
TEST_F(AudioSourceTest, StartTimesFollowTheSignRuleOnTheDSPClock)
{
    struct Case
    {
        const char* name;
        int kind;  // 0 PlayDelayed, 1 the deprecated Play with a sample delay
        double argument;
        bool scheduled;
        int64_t expectedOffset;  // ticks from now (PlayDelayed) or from the paused clocks
        int warnings;
    };
    // On the 48 kHz clock, 2 s are 96000 ticks, and 44100 samples are 1 s or 48000 ticks. A case
    // of kind 1 must have an argument that is not negative, because it is converted to an unsigned
    // integer.
    const Case cases[] = {
        {"PlayDelayed(-1) is Play", 0, -1.0, false, 0, 0},
        {"PlayDelayed(2) starts 2 s after the update", 0, 2.0, true, 96000, 0},
        {"Play(0) gives no warning", 1, 0, false, 0, 0},
        {"Play(44100) is the absolute time 1 s", 1, 44100, true, 48000, 1},
    };
    for (const Case& c : cases)
    {
        AudioSource* source = MakeSource(MakeClip());
        LogCapture log;
        if (c.kind == 0)
            source->PlayDelayed(static_cast<float>(c.argument));
        else
            source->PlayFromScript(static_cast<uint64_t>(c.argument));
        // Read after the call without mixing anything in between, so it is the same clock value
        // that PlayDelayed started from.
        const uint64_t now = m_Manager->GetDSPClock();
        m_Manager->Update();
        EXPECT_EQ(c.warnings, log.Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!")) << c.name;
        EXPECT_EQ(c.scheduled, source->IsStartScheduled()) << c.name;
        if (c.scheduled)
        {
            const uint64_t base = c.kind == 0 ? now : m_Manager->m_PausedDSPClocks;
            EXPECT_EQ(base + static_cast<uint64_t>(c.expectedOffset), StartDelay(*source)) << c.name;
        }
        source->Stop(true);
    }
}

// A start 3 s ahead is 144000 ticks away. After a manager pause of 480000 ticks it must lie 624000
// ticks after the first clock reading, so the wait still to go is the same as before the pause.
TEST_F(AudioSourceTest, AScheduledStartKeepsItsDistanceFromNowAcrossAManagerPause)
{
    AudioSource* source = MakeSource(MakeClip());
    source->PlayDelayed(3.0f);
    const uint64_t scheduledAt = m_Manager->GetDSPClock();
    m_Manager->Update();
    ASSERT_EQ(scheduledAt + 3 * 48000, StartDelay(*source));
    m_Manager->SetPause(true);
    // The DSP clock runs on while the manager is paused, and this makes the pause last.
    Pump(10 * 48000);
    // The length is taken from the clock and not assumed to be the number of frames pumped; the
    // last check only sets a lower bound for it.
    const uint64_t pausedFor = m_Manager->GetDSPClock() - scheduledAt;
    m_Manager->SetPause(false);
    EXPECT_EQ(scheduledAt + 3 * 48000 + pausedFor, StartDelay(*source));
    EXPECT_GE(pausedFor, 10u * 48000u);
}

// A main voice and a one-shot play side by side, so each step can show which of them it ends:
// setting the same clip ends neither, another clip ends the main voice, and Stop(true) ends the
// one-shot as well.
TEST_F(AudioSourceTest, StopAndClipChangesEndTheRightVoices)
{
    AudioClip* clip = MakeClip();
    AudioClip* other = MakeClip();
    AudioSource* source = MakeSource(clip);
    source->Play(0);
    source->PlayOneShot(*other, 0.5f);
    m_Manager->Update();
    ASSERT_TRUE(source->GetChannel().IsValid());
    ASSERT_EQ(1u, source->GetOneShots().size());

    SoundChannelInstance* voice = source->GetChannel().Get();
    source->SetAudioClip(clip);
    EXPECT_EQ(voice, source->GetChannel().Get()) << "the same clip changes nothing";

    source->SetAudioClip(other);
    EXPECT_FALSE(source->GetChannel().IsValid());
    EXPECT_TRUE(source->GetOneShots()[0].IsValid()) << "one-shots keep playing";
    EXPECT_EQ(other->GetInstanceID(), source->m_AudioClip.GetInstanceID());

    source->Stop(true);
    EXPECT_TRUE(source->GetOneShots().empty());
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsNeverLoopAndStartAtOnce)
{
    AudioSource* source = MakeSource(nullptr);
    // Set on the source so that the check on the voice below can fail: a one-shot that took over
    // the source's loop setting would loop.
    source->m_Loop = true;
    source->PlayOneShot(*MakeClip(), 0.25f);
    ASSERT_EQ(1u, source->GetOneShots().size());
    SoundChannelInstance& oneShot = *source->GetOneShots()[0].Get();
    EXPECT_FALSE(oneShot.GetParameterBuffer().loop);
    // No manager update has run, so the voice was started by PlayOneShot itself.
    EXPECT_FALSE(oneShot.GetPaused()) << "one-shots are never scheduled";
    EXPECT_EQ(0.25f, oneShot.m_OneShotVolume);
    EXPECT_TRUE(source->IsPlaying());
    // A one-shot raises the play event just as Play does.
    EXPECT_EQ(1, s_SourcePlayEvents);
}

TEST_F(AudioSourceTest, AClipThatGivesNoVoiceRaisesNoPlayEvent)
{
    AudioClip* broken = MakeClip();
    // The clip object stays valid and only its file is missing, so the failure comes when the
    // voice is made.
    broken->m_Resource.m_Source = "/nonexistent/AudioSourceTest.wav";
    AudioSource* source = MakeSource(broken);
    // Captured but not checked: which messages a missing file gives is not what is tested here.
    LogCapture log;
    source->Play(0);
    EXPECT_FALSE(source->GetChannel().IsValid());
    EXPECT_EQ(0, s_SourcePlayEvents);
    EXPECT_FALSE(source->IsPlaying());
}

// The two refusals differ: a disabled source warns with its own instance ID, while audio disabled
// in the manager refuses without a message. Each part has its own capture, so the first warning
// cannot spoil the second check.
TEST_F(AudioSourceTest, DisabledSourcesAndDisabledAudioStartNothing)
{
    AudioSource* source = MakeSource(MakeClip());
    source->SetEnabled(false);
    {
        LogCapture log;
        source->Play(0);
        EXPECT_EQ(1, log.Count("Can not play a disabled audio source"));
        EXPECT_EQ(source->GetInstanceID(), log.Records()[0].instanceID);
    }
    source->SetEnabled(true);
    m_Manager->m_DisableAudio = true;
    {
        LogCapture log;
        source->Play(0);
        source->PlayOneShot(*MakeClip(), 1.0f);
        EXPECT_TRUE(log.Records().empty());
    }
    m_Manager->m_DisableAudio = false;
    EXPECT_FALSE(source->GetChannel().IsValid());
    EXPECT_EQ(0, s_SourcePlayEvents);
}

TEST_F(AudioSourceTest, PlayOnAwakeWaitsForAListener)
{
    // The source is activated before there is a listener, so its start stays pending and no voice
    // is made yet.
    AudioSource* source = MakeSource(MakeClip(), true);
    EXPECT_TRUE(source->IsPlayOnAwakePending());
    EXPECT_TRUE(source->IsPlaying()) << "a source waiting for a listener counts as playing";
    EXPECT_FALSE(source->GetChannel().IsValid());
    AddListener();
    // This update finds the listener and carries out the pending start.
    m_Manager->Update();
    EXPECT_FALSE(source->IsPlayOnAwakePending());
    EXPECT_TRUE(source->GetChannel().IsValid());

    // Disabling stops every sound and releases the groups; enabling plays again.
    source->SetEnabled(false);
    EXPECT_FALSE(source->GetChannel().IsValid());
    EXPECT_EQ(nullptr, source->GetDryGroup());
    EXPECT_EQ(nullptr, source->GetWetGroup());
    // The listener is still there, so enabling plays at once and needs no manager update.
    source->SetEnabled(true);
    EXPECT_TRUE(source->GetChannel().IsValid());
}

// With no clip, Play needs a custom filter to make sound. The only filter here is a built-in one,
// so Play warns and makes no voice. The name in the message is that of the game object MakeSource
// creates.
TEST_F(AudioSourceTest, WithoutAClipABuiltInFilterBeforeAScriptFilterIsNotPlayed)
{
    AudioSource* source = MakeSource(nullptr);
    Add<TestAudioFilter>(source->GetGameObject());
    LogCapture log;
    source->Play(0);
    EXPECT_EQ(1, log.Count("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Speaker)."));
    EXPECT_EQ(kLogTypeWarning, log.Records()[0].type);
    EXPECT_FALSE(source->GetChannel().IsValid());
}

// Follows the group chain upwards from the voice: channel, dry group, then the wet group or the
// target. The wet group hangs on the target in all the cases, even when the dry group goes round
// it.
TEST_F(AudioSourceTest, ChannelsRunThroughTheDryAndWetGroupsToTheChosenTarget)
{
    struct Case
    {
        const char* name;
        bool bypassEffects;
        bool bypassListenerEffects;
        bool dryUnderWet;
        bool noFxTarget;
    };
    // The two flags act on different links. Bypassing the source's effects takes the wet group out
    // of the dry path; bypassing the listener's effects only changes which manager group is the
    // target.
    const Case cases[] = {
        {"channel, dry, wet, FX_UseVol", false, false, true, false},
        {"BypassEffects: dry straight to the target", true, false, false, false},
        {"BypassListenerEffects: NoFX_UseVol", false, true, true, true},
    };
    for (const Case& c : cases)
    {
        AudioSource* source = MakeSource(MakeClip());
        // Both flags are set before Play, so the groups are already linked accordingly when they
        // are read.
        source->m_BypassEffects = c.bypassEffects;
        source->m_BypassListenerEffects = c.bypassListenerEffects;
        source->Play(0);
        FMOD::ChannelGroup* target = c.noFxTarget ? m_Manager->GetChannelGroup_NoFX_UseVolume() : m_Manager->GetChannelGroup_FX_UseVolume();
        FMOD::ChannelGroup* group = nullptr;
        KitChannel(*source)->getChannelGroup(&group);
        EXPECT_EQ(source->GetDryGroup(), group) << c.name;
        char name[32] = {};
        source->GetDryGroup()->getName(name, sizeof(name));
        EXPECT_STREQ("ASrcDryGroup", name) << c.name;
        FMOD::ChannelGroup* dryParent = nullptr;
        FMOD::ChannelGroup* wetParent = nullptr;
        source->GetDryGroup()->getParentGroup(&dryParent);
        source->GetWetGroup()->getParentGroup(&wetParent);
        EXPECT_EQ(c.dryUnderWet ? source->GetWetGroup() : target, dryParent) << c.name;
        EXPECT_EQ(target, wetParent) << c.name;
        source->GetGameObject()->Deactivate(0);
    }
}

// A refused pitch leaves the field at the default of 1, which is why 1 is expected in each warning
// case. The message also tells whether the value came from a script or from native code.
TEST_F(AudioSourceTest, PitchIsCheckedBeforeItIsStored)
{
    struct Case
    {
        const char* name;
        float pitch;
        bool fromScript;
        int compressionFormat;
        int loadType;
        const char* warning;
        float expected;
    };
    const float inf = INFINITY;
    // A negative pitch is refused only if the clip has both a compression format other than 0 and
    // a load type other than 0. The last cases break one condition at a time and show that the
    // value is then stored.
    const Case cases[] = {
        {"NaN from script", NAN, true, 0, 0, "Attempt to set pitch to NaN value from script ignored!", 1},
        {"infinity from script", inf, true, 0, 0, "Attempt to set pitch to infinite value from script ignored!", 1},
        {"minus infinity natively", -inf, false, 0, 0, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", 1},
        {"negative on a compressed clip loaded compressed", -1, false, 1, 1,
         "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored!", 1},
        {"negative on a compressed clip streamed", -1, false, 1, 2, "Attempt to set pitch to a negative value", 1},
        {"negative with compression format 0", -1, false, 0, 1, nullptr, -1},
        {"negative on a clip loaded decompressed", -1, false, 1, 0, nullptr, -1},
        {"positive from script", 2, true, 1, 1, nullptr, 2},
    };
    for (const Case& c : cases)
    {
        AudioClip* clip = MakeClip();
        clip->m_CompressionFormat = c.compressionFormat;
        clip->m_LoadType = c.loadType;
        AudioSource* source = MakeSource(clip);
        LogCapture log;
        if (c.fromScript)
            source->SetPitchFromScript(c.pitch);
        else
            source->SetPitch(c.pitch);
        EXPECT_EQ(c.expected, source->m_Pitch) << c.name;
        if (c.warning != nullptr)
            EXPECT_EQ(1, log.Count(c.warning)) << c.name;
        else
            EXPECT_TRUE(log.Records().empty()) << c.name;
    }
}

// The fields are written directly, so the bad values stay until CheckConsistency runs. The
// expected results show the limits: pitch 5 becomes 3, volume 2 becomes 1 and priority 300 becomes
// 256.
TEST_F(AudioSourceTest, ConsistencyBringsStoredValuesIntoRange)
{
    AudioSource* source = NewObject<AudioSource>();
    source->m_Pitch = 5;
    source->m_Volume = 2;
    source->m_Priority = 300;
    source->m_DopplerLevel = -1;
    source->m_MinDistance = 1;
    source->m_MaxDistance = 0.5f;
    source->m_ReverbZoneMixCustomCurve.GetKey(0).value = 3;
    // Two null pointers are an empty key range, so this removes all keys.
    source->m_RolloffCustomCurve.AssignKeys(nullptr, nullptr);
    source->CheckConsistency();
    EXPECT_EQ(3.0f, source->m_Pitch);
    EXPECT_EQ(1.0f, source->m_Volume);
    EXPECT_EQ(256, source->m_Priority);
    EXPECT_EQ(0.0f, source->m_DopplerLevel);
    // The maximum is lifted to just above the minimum of 1, which keeps the two apart for the
    // division in linear rolloff.
    EXPECT_EQ(1.0f + 1e-6f, source->m_MaxDistance);
    EXPECT_EQ(1.1f, source->m_ReverbZoneMixCustomCurve.GetKey(0).value);
    ASSERT_EQ(2, source->m_RolloffCustomCurve.GetKeyCount()) << "an empty curve gets its default keys";
    EXPECT_EQ(0.0f, source->m_RolloffCustomCurve.GetKey(1).value);
    Object::DestroyPersistentAware(source);
}

TEST_F(AudioSourceTest, TheLegacyVolumeRangeBecomesACustomRolloffCurve)
{
    AudioSource* source = NewObject<AudioSource>();
    source->m_MaxDistance = 10;
    source->BuildLegacyRolloffCurve(1, 0, 1);
    // The key times double from 0.1 to 6.4 and end at the maximum distance of 10. The values are 1
    // divided by the time, held at 1 up to a distance of 1: 1 / 1.6 = 0.625 and 1 / 3.2 = 0.3125.
    const float times[] = {0, 0.1f, 0.2f, 0.4f, 0.8f, 1.6f, 3.2f, 6.4f, 10};
    const float values[] = {1, 1, 1, 1, 1, 0.625f, 0.3125f, 0.15625f, 0.1f};
    ASSERT_EQ(9, source->m_RolloffCustomCurve.GetKeyCount());
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_FLOAT_EQ(times[i], source->m_RolloffCustomCurve.GetKey(i).time) << i;
        EXPECT_FLOAT_EQ(values[i], source->m_RolloffCustomCurve.GetKey(i).value) << i;
    }
    Object::DestroyPersistentAware(source);
}

// Writing and reading use separate objects, so a value that is not a default can reach the second
// one only through the bytes.
TEST_F(AudioSourceTest, TheStreamFormRoundTripsEveryField)
{
    AudioSource* written = NewObject<AudioSource>();
    written->m_PlayOnAwake = false;
    written->m_Volume = 0.25f;
    written->m_Pitch = -2;
    written->m_Loop = written->m_Mute = written->m_SpatializePostEffects = true;
    written->m_Priority = 7;
    written->m_DopplerLevel = 3;
    written->m_MinDistance = 2;
    written->m_MaxDistance = 40;
    written->m_Pan2D = -0.5f;
    written->m_RolloffMode = AudioSource::kRolloffLinear;
    written->m_BypassReverbZones = true;
    written->m_SpreadCustomCurve.GetKey(0).value = 0.75f;
    StreamWriteTransfer writer;
    written->WriteToStream(writer);
    AudioSource* read = NewObject<AudioSource>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    read->ReadFromStream(reader);
    EXPECT_FALSE(read->m_PlayOnAwake);
    EXPECT_EQ(0.25f, read->m_Volume);
    EXPECT_EQ(-2.0f, read->m_Pitch);
    EXPECT_TRUE(read->m_Loop && read->m_Mute && read->m_SpatializePostEffects);
    // Neighbouring flags left unset must stay unset, which shows that a flag is not read into the
    // wrong field.
    EXPECT_FALSE(read->m_Spatialize || read->m_BypassEffects || read->m_BypassListenerEffects);
    EXPECT_EQ(7, read->m_Priority);
    EXPECT_EQ(3.0f, read->m_DopplerLevel);
    EXPECT_EQ(2.0f, read->m_MinDistance);
    EXPECT_EQ(40.0f, read->m_MaxDistance);
    EXPECT_EQ(-0.5f, read->m_Pan2D);
    EXPECT_EQ(AudioSource::kRolloffLinear, read->m_RolloffMode);
    EXPECT_TRUE(read->m_BypassReverbZones);
    EXPECT_EQ(0.75f, read->m_SpreadCustomCurve.GetKey(0).value);
    // The custom rolloff curve was never given keys, and an empty curve must come back empty, not
    // filled with defaults.
    EXPECT_EQ(0, read->m_RolloffCustomCurve.GetKeyCount());
    Object::DestroyPersistentAware(written);
    Object::DestroyPersistentAware(read);
}

TEST_F(AudioSourceTest, OlderStoredVersionsAreUpgradedOnRead)
{
    struct Case
    {
        uint16_t version;
        float expectedTime, expectedSlope;
        bool legacy;
    };
    // Version 2 kept curve times in distance units: a key at 50 of 100 with slope 0.02
    // becomes 0.5 with slope 2; version 3 keeps them and is legacy data all the same.
    const Case cases[] = {{2, 0.5f, 2.0f, true}, {3, 50.0f, 0.02f, true}, {4, 50.0f, 0.02f, false}};
    for (const Case& c : cases)
    {
        AudioSource* written = NewObject<AudioSource>();
        // The divisor for version 2: the time becomes 50 / 100 = 0.5 and the slope 0.02 * 100 = 2.
        written->m_MaxDistance = 100;
        Keyframe key(50.0f, 1.0f);
        key.inSlope = key.outSlope = 0.02f;
        // The pointer pair is a half-open range, here of exactly one key.
        written->m_PanLevelCustomCurve.AssignKeys(&key, &key + 1);
        written->m_ReverbZoneMixCustomCurve.AssignKeys(&key, &key + 1);
        StreamWriteTransfer writer;
        written->WriteToStream(writer);
        TypeTree tree;
        BuildTypeTreeForObject(*written, tree, 0);
        // The data is written in the present layout and only the version number in its type tree
        // is changed. The reader goes by that number when it decides whether to convert.
        tree.GetNode(tree.Root()).m_Version = c.version;
        AudioSource* read = NewObject<AudioSource>();
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        ASSERT_TRUE(ReadObjectChecked(*read, tree, bytes)) << c.version;
        EXPECT_FLOAT_EQ(c.expectedTime, read->m_PanLevelCustomCurve.GetKey(0).time) << c.version;
        EXPECT_FLOAT_EQ(c.expectedSlope, read->m_PanLevelCustomCurve.GetKey(0).outSlope) << c.version;
        // This curve got the same key as the other one, so a conversion that touched both would
        // show here.
        EXPECT_FLOAT_EQ(50.0f, read->m_ReverbZoneMixCustomCurve.GetKey(0).time) << "the reverb zone mix curve is not rescaled";
        EXPECT_EQ(c.legacy, read->WasReadFromLegacyData()) << c.version;
        Object::DestroyPersistentAware(written);
        Object::DestroyPersistentAware(read);
    }
}

// Calls ComputeRolloff directly with a distance, so neither a listener nor a game object is
// needed.
TEST_F(AudioSourceTest, RolloffByModeAndDistance)
{
    struct Case
    {
        const char* name;
        int mode;
        float minDistance, maxDistance, rolloffScale, distance, expected;
    };
    // Worked out: logarithmic 1 / 10 = 0.1, or with scale 2 a distance of 1 + 2 * 9 = 19; linear
    // (500 - 250.5) / 499 = 0.5. Limits that would divide by zero, and a mode the switch does not
    // know, give 1.
    const Case cases[] = {
        {"log, min 1 at 10", 0, 1, 500, 1, 10, 0.1f},
        {"log with rolloff scale 2: distance 19", 0, 1, 500, 2, 10, 1.0f / 19.0f},
        {"log inside min is clamped to 1", 0, 1, 500, 1, 0.5f, 1},
        {"log without a listener (distance 0)", 0, 1, 500, 1, 0, 1},
        {"linear half way", 1, 1, 500, 1, 250.5f, 0.5f},
        {"linear past max", 1, 1, 500, 1, 600, 0},
        {"linear with max equal to min", 1, 5, 5, 1, 3, 1},
        {"custom with max 0", 2, 0, 0, 1, 3, 1},
        {"custom on its curve", 2, 1, 10, 1, 5, 0.5f},
        {"unknown mode", 7, 1, 10, 1, 5, 1},
    };
    for (const Case& c : cases)
    {
        AudioSource* source = NewObject<AudioSource>();
        source->m_RolloffMode = c.mode;
        source->m_MinDistance = c.minDistance;
        source->m_MaxDistance = c.maxDistance;
        source->ResetToDefaults();
        // Stored again after the reset so that whatever defaults it writes do not reach the
        // calculation.
        source->m_RolloffMode = c.mode;
        source->m_MinDistance = c.minDistance;
        source->m_MaxDistance = c.maxDistance;
        // The scale belongs to the manager and outlasts a case, so each case sets its own.
        m_Manager->m_RolloffScale = c.rolloffScale;
        EXPECT_NEAR(c.expected, source->ComputeRolloff(c.distance), 1e-6f) << c.name;
        Object::DestroyPersistentAware(source);
    }
}

// There is no listener, so the distance is 0 and the value of the first key is what the cache
// receives.
TEST_F(AudioSourceTest, CurveValuesBecomeSpreadAndReverbSend)
{
    struct Case
    {
        const char* name;
        float spreadValue;
        float mixValue;
        bool bypassZones;
        float expectedSpread;
        int32_t expectedRoom;
    };
    // Spread is held between 0 and 1 and then multiplied by 360, so 0.25 gives 90 and 2 gives 360.
    // A mix of 0.5 gives 2000 * log10(0.5) = -602.06, cut to -602. Bypassing the zones acts as a
    // mix of 0, whatever the curve says.
    const Case cases[] = {
        {"mix 1.1", -0.2f, 1.1f, false, 0, 1000},
        {"mix 0.5", 0.25f, 0.5f, false, 90, -602},
        {"mix 0", 2.0f, 0, false, 360, -10000},
        {"bypassed zones", 0, 1, true, 0, -10000},
    };
    for (const Case& c : cases)
    {
        AudioSource* source = MakeSource(nullptr);
        source->m_SpreadCustomCurve.GetKey(0).value = c.spreadValue;
        source->m_ReverbZoneMixCustomCurve.GetKey(0).value = c.mixValue;
        source->m_BypassReverbZones = c.bypassZones;
        source->UpdateParameterCache();
        EXPECT_FLOAT_EQ(c.expectedSpread, source->GetParameterCache().spread) << c.name;
        EXPECT_EQ(c.expectedRoom, source->GetParameterCache().reverbRoom) << c.name;
    }
}

TEST_F(AudioSourceTest, DopplerUsesTheLevelOfThePreviousUpdate)
{
    AddListener();
    // The listener moves away along negative x while the source stands at x = 100, so the two part
    // at 10 units per second.
    m_Listener.velocity = Vector3f(-10, 0, 0);
    AudioSource* source = MakeSource(nullptr, false, Vector3f(100, 0, 0));
    // Reset zeroes the cache as construction does; the position is kept still.
    source->ResetToDefaults();
    source->m_PanLevelCustomCurve.GetKey(0).value = 1;
    // The cached position is set to where the source already is; otherwise the first update would
    // take the jump from 0 to 100 for motion.
    source->GetParameterCache().position = Vector3f(100, 0, 0);
    source->UpdateParameterCache();
    EXPECT_EQ(1.0f, source->GetParameterCache().dopplerPitch) << "a new source has no cached level yet";
    source->UpdateParameterCache();
    // The first update stored the level and this one uses it: (340 - 10) / 340 = 330 / 340,
    // unmixed because the blend is 1.
    EXPECT_NEAR(330.0f / 340.0f, source->GetParameterCache().dopplerPitch, 1e-6f);
    EXPECT_FLOAT_EQ(100.0f, source->GetParameterCache().distance);
}

TEST_F(AudioSourceTest, AllVirtualChannelsSwitchTheFiltersOffWhileEffectsVirtualize)
{
    AudioSource* source = MakeSource(MakeClip());
    TestAudioFilter* filter = Add<TestAudioFilter>(source->GetGameObject());
    source->Play(0);
    m_Manager->Update();
    ASSERT_NE(nullptr, filter->GetDSP());
    bool active = false;

    LogCapture log;
    m_Manager->m_VirtualizeEffects = true;
    // With the query failing, UpdateChannel keeps the value it started with, which is true. That
    // is a way to get a virtual voice without having to crowd out real ones.
    SoundKit::FailCall("Channel::isVirtual", FMOD::ERR_INVALID_HANDLE, -1);
    source->UpdateChannels();
    filter->GetDSP()->getActive(&active);
    EXPECT_FALSE(active) << "a failed query counts as virtual";
    EXPECT_TRUE(source->IsSpatializerInactive());

    SoundKit::ResetHooks();
    // The query works again and reports an audible voice, so the change of state switches the
    // filter back on.
    source->UpdateChannels();
    filter->GetDSP()->getActive(&active);
    EXPECT_TRUE(active);

    m_Manager->m_VirtualizeEffects = false;
    // The same failure as before, now with the setting off, shows that virtual voices alone are
    // not enough to stop the effects.
    SoundKit::FailCall("Channel::isVirtual", FMOD::ERR_INVALID_HANDLE, -1);
    source->UpdateChannels();
    filter->GetDSP()->getActive(&active);
    EXPECT_TRUE(active) << "without the setting effects stay on";
    SoundKit::ResetHooks();
}

TEST_F(AudioSourceTest, TheLowPassCutoffFollowsDistance)
{
    struct Case
    {
        float level;
        float expectedCutoff;
    };
    // By the formula in UpdateChannels, level 0.5 gives 10 + 21990 * 0.5 = 11005. The levels -1
    // and 3 lie outside 0 to 1 and end at the two limits.
    const Case cases[] = {{0.5f, 11005}, {-1, 10}, {3, 22000}};
    for (const Case& c : cases)
    {
        AudioSource* source = MakeSource(MakeClip());
        TestAudioFilter* filter = Add<TestAudioFilter>(source->GetGameObject());
        filter->m_LowPass = true;
        filter->m_LevelCurve.AppendKey(Keyframe(0, c.level));
        // The update returns early without a live voice, so the source has to play for the cutoff
        // to be set at all.
        source->Play(0);
        source->UpdateChannels();
        float cutoff = 0;
        filter->GetDSP()->getParameter(0, &cutoff, nullptr, 0);
        EXPECT_FLOAT_EQ(c.expectedCutoff, cutoff) << c.level;
        // Takes the source out of play before the next case creates its own.
        source->GetGameObject()->Deactivate(0);
    }
}

// A low-pass whose curve has lost its keys (a cutoff of NaN leaves none) reports the
// default cutoff, and the source's update sets that cutoff in the mix too: a 100 Hz tone
// through it comes out at the level it has without the filter. A curve at level 0 (10 Hz)
// shows that the mix is measured after the filter.
TEST_F(AudioSourceTest, AKeylessLowPassCurveMixesAToneAtTheDefaultCutoff)
{
    // One second of tone, more than the settling and measuring time together, so the clip does not
    // run out during the measurement.
    const size_t frames = 48000;
    std::vector<float> tone(frames);
    for (size_t i = 0; i < frames; ++i)
        tone[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 100.0 * static_cast<double>(i) / 48000.0));
    FMOD::System* system = m_Manager->GetFMODSystem();
    system->setOutputCapture(true);
    AddListener();
    enum class Filter
    {
        kNone,
        kKeyless,
        kLevelZero
    };
    struct Measured
    {
        double rms = 0;
        float cutoff = NAN;
    };
    // Plays the tone through one kind of filter and returns the level at the output together with
    // the cutoff set in the DSP. Each run ends by stopping its source, so the next one is measured
    // alone.
    auto mixThrough = [&](Filter kind) {
        AudioSource* source = MakeSource(MakeClipOf(tone));
        AudioLowPassFilter* filter = nullptr;
        if (kind != Filter::kNone)
        {
            filter = Add<AudioLowPassFilter>(source->GetGameObject());
            // NaN leaves the curve without keys, while 0 gives a curve at level 0, which the
            // update turns into 10 Hz.
            filter->SetCutoffFrequency(kind == Filter::kKeyless ? NAN : 0.0f);
        }
        source->Play(0);
        m_Manager->Update();
        Measured measured;
        if (filter != nullptr && filter->GetDSP() != nullptr)
            filter->GetDSP()->getParameter(0, &measured.cutoff, nullptr, 0);
        // A quarter of a second lets the filter settle; the tenth of a second after it is
        // measured.
        std::vector<float> mixed;
        // Takes away what was mixed before this point, so that it does not count towards this run.
        system->takeCapturedOutput(mixed);
        Pump(12000);
        system->takeCapturedOutput(mixed);
        Pump(4800);
        system->takeCapturedOutput(mixed);
        source->Stop(true);
        source->GetGameObject()->Deactivate(0);
        double sum = 0;
        for (float sample : mixed)
            sum += static_cast<double>(sample) * sample;
        // An empty capture gives 0 and not a division by zero; for the plain run the assertion
        // below then fails.
        measured.rms = mixed.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mixed.size()));
        return measured;
    };
    const Measured plain = mixThrough(Filter::kNone);
    ASSERT_GT(plain.rms, 0.0);
    const Measured keyless = mixThrough(Filter::kKeyless);
    const Measured closed = mixThrough(Filter::kLevelZero);
    EXPECT_NEAR(5007.73f, keyless.cutoff, 0.01f) << "the cutoff the filter reports";
    // Equal levels give a ratio of 1, which is 0 dB; the tolerance of 0.1 dB allows a difference
    // of about one percent.
    EXPECT_NEAR(0.0, 20.0 * std::log10(keyless.rms / plain.rms), 0.1) << "the tone is far below the default cutoff";
    EXPECT_FLOAT_EQ(10.0f, closed.cutoff);
    // From 10 Hz to 100 Hz is a factor of ten, about 3.3 octaves. A level 30 dB down is about 3
    // percent of the plain one.
    EXPECT_LT(20.0 * std::log10(closed.rms / plain.rms), -30.0) << "the tone is over three octaves above 10 Hz";
}

// A source's curves without keys mean what its default curves hold: no spatial blend, no
// spread, the whole reverb send, and the default custom rolloff.
TEST_F(AudioSourceTest, KeylessSourceCurvesActAsTheDefaultCurves)
{
    AddListener();
    AudioSource* defaults = MakeSource(nullptr);
    AudioSource* keyless = MakeSource(nullptr);
    // Both sources get the same settings, and only one then loses its curve keys, so any
    // difference in the caches comes from the missing keys.
    for (AudioSource* source : {defaults, keyless})
    {
        source->ResetToDefaults();
        source->m_RolloffMode = AudioSource::kRolloffCustom;
        source->m_MaxDistance = 10.0f;
    }
    for (AnimationCurve* curve :
         {&keyless->m_RolloffCustomCurve, &keyless->m_PanLevelCustomCurve, &keyless->m_SpreadCustomCurve, &keyless->m_ReverbZoneMixCustomCurve})
    {
        curve->AssignKeys(nullptr, nullptr);
        // Evaluation may have kept results from the old keys, so the cache is dropped once the
        // keys are gone.
        curve->InvalidateCache();
    }
    for (const float distance : {0.0f, 2.5f, 5.0f, 7.5f, 10.0f})
    {
        SCOPED_TRACE(distance);
        for (AudioSource* source : {defaults, keyless})
        {
            // The listener stands at the origin, so the x coordinate is the distance. The values
            // run from 0 to the maximum of 10.
            TransformOf(source->GetGameObject())->SetPosition(Vector3f(distance, 0, 0));
            source->UpdateParameterCache();
        }
        const AudioSourceParameterCache& expected = defaults->GetParameterCache();
        const AudioSourceParameterCache& cache = keyless->GetParameterCache();
        EXPECT_EQ(expected.spatialBlendLevel, cache.spatialBlendLevel);
        EXPECT_EQ(expected.spread, cache.spread);
        EXPECT_EQ(1.0f, cache.reverbZoneMix);
        // A mix of 1 is a send without loss: 2000 * log10(1) = 0.
        EXPECT_EQ(0, cache.reverbRoom);
        EXPECT_FLOAT_EQ(expected.distanceAttenuation, cache.distanceAttenuation);
    }
    EXPECT_FLOAT_EQ(0.5f, keyless->ComputeRolloff(5.0f)) << "half way down the default curve";
}

// Plays one source with unusual settings and reads them back from the voice and from the kit's
// channel after a single manager update.
TEST_F(AudioSourceTest, TheChannelUpdateHandsTheCacheToTheVoice)
{
    AddListener();
    AudioSource* source = MakeSource(MakeClip(), false, Vector3f(10, 0, 0));
    source->m_Priority = 40;
    source->m_Mute = true;
    source->m_Volume = 0.5f;
    source->Play(0);
    m_Manager->Update();
    const SoundChannelInstance& voice = *source->GetChannel().Get();
    // Spatial blend 1: the whole distance attenuation of the log rolloff at 10.
    EXPECT_NEAR(0.1f, voice.m_AttenuationVolume, 1e-6f);
    // The volume is kept apart from the distance gain and from mute, so neither of them lowers
    // this value.
    EXPECT_EQ(0.5f, voice.m_Volume);
    int priority = 0;
    bool mute = false;
    KitChannel(*source)->getPriority(&priority);
    KitChannel(*source)->getMute(&mute);
    EXPECT_EQ(40, priority);
    EXPECT_TRUE(mute);
    float minimum = 0, maximum = 0;
    KitChannel(*source)->get3DMinMaxDistance(&minimum, &maximum);
    // The test sets no distances, so these are the source's defaults of 1 and 500.
    EXPECT_EQ(1.0f, minimum);
    EXPECT_EQ(500.0f, maximum);
}

// The voice is created outside the source and handed over with AttachChannel. It moves into the
// source's dry group and takes part in its updates, but the source does not end it.
TEST_F(AudioSourceTest, AttachedChannelsFollowTheSourceButNotItsStop)
{
    AudioSource* source = MakeSource(nullptr);
    FMOD::Channel* kitChannel = PlayConstantSound(m_Manager->GetFMODSystem(), 0.5f, 48000, nullptr, true);
    ASSERT_NE(nullptr, kitChannel);
    SoundChannel attached = SoundChannel::Create(SoundHandle(), true);
    attached->SetFMODChannel(kitChannel);
    source->m_Priority = 12;
    source->AttachChannel(attached);
    ASSERT_EQ(1u, source->GetAttachedChannels().size());
    FMOD::ChannelGroup* group = nullptr;
    kitChannel->getChannelGroup(&group);
    EXPECT_EQ(source->GetDryGroup(), group);
    source->Stop(true);
    EXPECT_TRUE(attached.IsValid()) << "Stop leaves attached channels alone";
    // Changed only after Stop, so the new value can reach the kit only if the update still covers
    // the attached channel.
    source->m_Priority = 13;
    source->Update();
    int priority = 0;
    kitChannel->getPriority(&priority);
    EXPECT_EQ(13, priority);
    source->DetachChannel(attached);
    EXPECT_TRUE(source->GetAttachedChannels().empty());
    // The source has let go of the voice, so the test ends it itself.
    attached->Stop();
}

// A clip that runs out in the mix leaves the kit's channel gone until the kit's next
// update tells of its end: the frame's update in between is no fault, and the source
// stops playing with that end notice.
TEST_F(AudioSourceTest, AClipThatRanOutInTheMixEndsWithoutAnError)
{
    AddListener();
    // 480 frames last 10 ms. The 4096 frames pumped later are about 85 ms, well past the end of
    // the clip.
    AudioSource* source = MakeSource(MakeClip(0.5f, 480));
    source->Play(0);
    m_Manager->Update();
    ASSERT_TRUE(source->IsPlaying());
    Pump(4096);
    LogCapture log;
    // The first update meets a voice whose kit channel has already gone, and after the second the
    // source must have noticed the end. The log covers both.
    m_Manager->Update();
    m_Manager->Update();
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
    EXPECT_FALSE(source->IsPlaying());
}

// Compares two runs and not a fixed level, so gain that is common to both cancels out.
TEST_F(AudioSourceTest, ADistantSourceIsTwentyDecibelsDownInTheMix)
{
    FMOD::System* system = m_Manager->GetFMODSystem();
    system->setOutputCapture(true);
    AddListener();
    auto mixedLevel = [&](const Vector3f& position) {
        AudioSource* source = MakeSource(MakeClip(0.5f, 48000), false, position);
        source->Play(0);
        m_Manager->Update();
        std::vector<float> ignored;
        // Throws away what was mixed before this point, so the level comes from the block pumped
        // next.
        system->takeCapturedOutput(ignored);
        Pump(4096);
        std::vector<float> mixed;
        system->takeCapturedOutput(mixed);
        source->Stop(true);
        double sum = 0;
        for (float sample : mixed)
            sum += static_cast<double>(sample) * sample;
        return mixed.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mixed.size()));
    };
    const double reference = mixedLevel(Vector3f(0, 0, 0));
    const double distant = mixedLevel(Vector3f(10, 0, 0));
    ASSERT_GT(reference, 0.0);
    // Logarithmic rolloff from 1 gives a gain of 1 / 10 at distance 10, and 20 * log10(0.1) = -20.
    EXPECT_NEAR(-20.0, 20.0 * std::log10(distant / reference), 0.1);
}

// The same through the engine's file output, measured by sox: a source at distance 10
// under the default logarithmic rolloff (minimum distance 1) is 20 dB under one at the
// listener.
TEST_F(AudioSourceTest, TheFileOutputOfADistantSourceMeasuresTwentyDecibelsUnder)
{
    if (RunSox("--version").empty())
        GTEST_SKIP() << "sox cannot run here (the Debian package sox): the file output is not measured";
    AddListener();
    auto measuredAt = [&](float distance) {
        const std::string path = ::testing::TempDir() + "AudioSourceTest_distance" + std::to_string(static_cast<int>(distance)) + ".wav";
        AudioManager::SetOutputFile(path.c_str());
        // The new output is taken up when the sound system is reset, so the path is set first. The
        // source is made after the reset and plays in the new system.
        m_Manager->ResetSoundSystem();
        AudioSource* source = MakeSource(MakeClip(0.5f, 96000), false, Vector3f(distance, 0, 0));
        source->Play(0);
        m_Manager->Update();
        // Mixes 1.5 s of a clip that lasts 2 s, so the clip does not end inside the file. The
        // measurement skips the first quarter second and covers the second after it.
        m_Manager->MixOutputFile(1.5);
        source->Stop(true);
        // The file is complete once the kit closes; the device output comes back after.
        AudioManager::SetOutputFile("");
        m_Manager->ResetSoundSystem();
        const double level = SoxRmsLevel(path, "trim 0.25 1");
        std::remove(path.c_str());
        return level;
    };
    const double near = measuredAt(0);
    const double distant = measuredAt(10);
    ASSERT_FALSE(std::isnan(near) || std::isnan(distant)) << "sox gave no RMS level";
    // Half of full scale is 20 * log10(0.5) = -6.02 dB, and for a constant signal the RMS equals
    // the value itself.
    EXPECT_NEAR(-6.02, near, 0.1) << "a half-scale constant at the listener";
    EXPECT_NEAR(-20.0, distant - near, 0.1);
}

// With the physics module: sources on a body move in the fixed step.
class AudioSourcePhysicsTest : public AudioSourceTest
{
protected:
    void RegisterAudioComponentClasses() override
    {
        AudioSourceTest::RegisterAudioComponentClasses();
        RegisterPhysicsClasses();
    }
    void SetUp() override
    {
        // Made only if no dispatch exists yet, and before the base set-up runs; otherwise the
        // member stays empty and TearDown has nothing to undo.
        if (GetTransformChangeDispatch() == nullptr)
            m_Dispatches = std::make_unique<ScopedTransformDispatches>();
        AudioSourceTest::SetUp();
        m_Physics = NewObject<PhysicsManager>();
        m_Physics->ResetToDefaults();
        SetManagerInContext(kPhysicsManager, m_Physics);
        m_Physics->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    void TearDown() override
    {
        // The base destroys the game objects with their bodies while the physics manager is still
        // in place; it is taken out of the context only afterwards.
        AudioSourceTest::TearDown();
        SetManagerInContext(kPhysicsManager, nullptr);
        m_Dispatches.reset();
    }
    PhysicsManager* m_Physics = nullptr;
    std::unique_ptr<ScopedTransformDispatches> m_Dispatches;
};

// The first FixedUpdate or Update call settles the mode: one source has a body on its parent, the
// other has none. The bodies are then swapped round, and both modes must stay as they were.
TEST_F(AudioSourcePhysicsTest, TheUpdateModeIsDecidedAtTheFirstUpdateAndKept)
{
    AddListener();
    GameObject* parent = MakeGameObject("Body");
    Rigidbody* body = Add<Rigidbody>(parent);
    parent->Activate();
    GameObject* child = MakeGameObject("Speaker", TransformOf(parent));
    AudioSource* onBody = Add<AudioSource>(child);
    onBody->m_PlayOnAwake = false;
    child->Activate();
    AudioSource* free = MakeSource(MakeClip());

    onBody->FixedUpdate();
    free->Update();
    EXPECT_EQ(AudioSource::kUpdateModeFixed, onBody->GetUpdateMode()) << "a Rigidbody above the source";
    EXPECT_EQ(AudioSource::kUpdateModeFrame, free->GetUpdateMode());

    // Bodies added or removed later change nothing.
    Add<Rigidbody>(free->GetGameObject());
    // Removing the component only detaches it from the game object, so the test has to destroy it
    // as well.
    parent->RemoveComponentAt(static_cast<size_t>(parent->GetComponentIndex(body)));
    Object::DestroyPersistentAware(body);
    free->Update();
    // Calling the other update function must not change the stored mode either.
    onBody->Update();
    EXPECT_EQ(AudioSource::kUpdateModeFrame, free->GetUpdateMode());
    EXPECT_EQ(AudioSource::kUpdateModeFixed, onBody->GetUpdateMode());
}

TEST_F(AudioSourcePhysicsTest, ABodysVelocityIsTheSourcesVelocity)
{
    AddListener();
    AudioSource* source = MakeSource(MakeClip());
    Rigidbody* body = Add<Rigidbody>(source->GetGameObject());
    // The source itself does not move, so a velocity taken from its change of position would be 0.
    // Reading 3 and 4 proves that the body's velocity was used.
    body->SetVelocity(Vector3f(3, 0, 4));
    source->UpdateParameterCache();
    EXPECT_FLOAT_EQ(3.0f, source->GetParameterCache().velocity.x);
    EXPECT_FLOAT_EQ(4.0f, source->GetParameterCache().velocity.z);
}
// A spatializer plug-in the settings may name: it makes nothing but its DSP.
AudioEffectDefinition s_SpatializerDefinition;
AudioEffectDefinition* s_SpatializerList[1] = {&s_SpatializerDefinition};
// Hands out a pointer to a static list and returns its length. The list and the definition must
// outlive the call, which is why they are not locals.
int SpatializerDefinitions(void*** definitions)
{
    *definitions = reinterpret_cast<void**>(s_SpatializerList);
    return 1;
}

// A spatialized source looks for the settings' spatializer at every start: an empty name
// makes none and says nothing; a name no plug-in offers and a plug-in whose DSP the kit
// refuses each warn at every start.
TEST_F(AudioSourceTest, ASpatializedSourceMakesTheSettingsSpatializerOrWarnsAtEveryStart)
{
    s_SpatializerDefinition = AudioEffectDefinition{};
    s_SpatializerDefinition.structsize = sizeof(AudioEffectDefinition);
    s_SpatializerDefinition.paramstructsize = sizeof(AudioEffectParameterDefinition);
    // The definition was cleared just above and the name is shorter than its field, so it stays
    // terminated.
    std::strncpy(s_SpatializerDefinition.name, "Spatial", sizeof(s_SpatializerDefinition.name));
    s_SpatializerDefinition.flags = kAudioEffectDefinitionFlagSpatializer;
    ClearRenderingPlugins();
    RenderingPlugin plugin;
    plugin.getAudioEffectDefinitions = &SpatializerDefinitions;
    AddRenderingPlugin(plugin);

    const char* const kNotFound = "An audio spatializer is specified in the audio project settings, but the associated plugin was not found";
    const char* const kNotMade = "Please check that the project audio settings and make sure that the selected spatializer is compatible";
    struct Case
    {
        const char* setting;
        bool refuseDSP;
        bool made;
        const char* warning;
    };
    const Case cases[] = {
        {"", false, false, nullptr},
        {"Missing", false, false, kNotFound},
        {"Spatial", true, false, kNotMade},
        {"Spatial", false, true, nullptr},
    };
    // Each case starts its source twice, because the warning must come with each start and not
    // just with the first.
    for (const Case& c : cases)
    {
        m_Manager->m_SpatializerPlugin = c.setting;
        AudioSource* source = MakeSource(MakeClip());
        source->m_Spatialize = true;
        // Set before the first Play and lifted after the second, so both starts meet the refusal.
        if (c.refuseDSP)
            SoundKit::FailCall("System::createDSP", FMOD::ERR_MEMORY, -1);
        LogCapture log;
        source->Play(0);
        // The count after the first start is the base that the second start must exceed.
        const int afterFirst = c.warning != nullptr ? log.Count(c.warning) : 0;
        source->Stop(true);
        source->Play(0);
        SoundKit::ResetHooks();
        EXPECT_EQ(c.made, source->GetSpatializerDSP() != nullptr) << c.setting;
        if (c.warning == nullptr)
            EXPECT_EQ(0, log.CountOfType(kLogTypeWarning)) << c.setting << ": " << log.ConsoleText();
        else
        {
            EXPECT_GE(afterFirst, 1) << c.setting;
            EXPECT_GT(log.Count(c.warning), afterFirst) << c.setting << ": the second start warns again";
        }
        source->Stop(true);
    }
    ClearRenderingPlugins();
    m_Manager->m_SpatializerPlugin = "";
}

// An ambisonic decoder plug-in that triples its input, answers a fixed distance
// attenuation and counts its releases.
struct DecoderRecord
{
    int processCalls = 0;
    int releases = 0;
    void* dataSeen = nullptr;
};
// A global because the plug-in's callbacks are plain functions; the fixture replaces it with a
// fresh record before each test.
DecoderRecord s_Decoder;
AudioEffectParameterDefinition s_DecoderParameters[2];
AudioEffectDefinition s_DecoderDefinition;
AudioEffectDefinition* s_DecoderList[1] = {&s_DecoderDefinition};

// Ignores the distance and the proposed attenuation, so a result of 0.5 shows that the decoder was
// asked. The return value 0 matters: UpdateChannel uses the answer only then.
int DecoderAttenuation(AudioEffectState*, float, float, float* attenuationOut)
{
    *attenuationOut = 0.5f;
    return 0;
}
// Records which block the decoder was given and puts the attenuation callback into it, where
// UpdateChannel later looks for it.
int DecoderCreate(AudioEffectState* state)
{
    s_Decoder.dataSeen = state->ambisonicdata;
    static_cast<AudioAmbisonicData*>(state->ambisonicdata)->distanceattenuationcallback = &DecoderAttenuation;
    return 0;
}
int DecoderRelease(AudioEffectState*)
{
    ++s_Decoder.releases;
    return 0;
}
int DecoderProcess(AudioEffectState*, float* in, float* out, unsigned length, int inchannels, int)
{
    ++s_Decoder.processCalls;
    // The length counts frames and the samples are interleaved, so the loop runs over frames times
    // channels.
    for (unsigned i = 0; i < length * static_cast<unsigned>(inchannels); ++i)
        out[i] = in[i] * 3.0f;
    return 0;
}
int DecoderDefinitions(void*** definitions)
{
    *definitions = reinterpret_cast<void**>(s_DecoderList);
    return 1;
}

// Registers the decoder as the only rendering plug-in and names it in the manager's settings, so
// that an ambisonic clip gets it on Play.
class AudioSourceAmbisonicTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        s_Decoder = DecoderRecord();
        s_DecoderDefinition = AudioEffectDefinition{};
        s_DecoderDefinition.structsize = sizeof(AudioEffectDefinition);
        s_DecoderDefinition.paramstructsize = sizeof(AudioEffectParameterDefinition);
        std::strncpy(s_DecoderDefinition.name, "Decoder", sizeof(s_DecoderDefinition.name));
        s_DecoderDefinition.flags = kAudioEffectDefinitionFlagAmbisonicDecoder;
        s_DecoderDefinition.create = &DecoderCreate;
        s_DecoderDefinition.release = &DecoderRelease;
        s_DecoderDefinition.process = &DecoderProcess;
        for (int i = 0; i < 2; ++i)
        {
            s_DecoderParameters[i] = AudioEffectParameterDefinition{};
            std::snprintf(s_DecoderParameters[i].name, sizeof(s_DecoderParameters[i].name), "P%d", i);
            s_DecoderParameters[i].max = 1.0f;
            // Two different defaults, so that swapped parameters would be noticed.
            s_DecoderParameters[i].defaultval = i == 0 ? 0.25f : 0.75f;
        }
        s_DecoderDefinition.numparameters = 2;
        s_DecoderDefinition.paramdefs = s_DecoderParameters;
        ClearRenderingPlugins();
        RenderingPlugin plugin;
        plugin.getAudioEffectDefinitions = &DecoderDefinitions;
        AddRenderingPlugin(plugin);
        m_Manager->m_AmbisonicDecoderPlugin = "Decoder";
    }
    void TearDown() override
    {
        // The base destroys the sources, and with them any decoder still in use, before the
        // plug-in is taken off the list.
        AudioSourceTest::TearDown();
        ClearRenderingPlugins();
    }
    // Only the flag makes the clip ambisonic here; its samples are the same single channel that
    // MakeClip writes.
    AudioClip* MakeAmbisonicClip()
    {
        AudioClip* clip = MakeClip();
        clip->m_Ambisonic = true;
        return clip;
    }
};

TEST_F(AudioSourceAmbisonicTest, TheVoiceOfAnAmbisonicClipPlaysThroughTheDecoderTheSettingsName)
{
    AddListener();
    AudioSource* source = MakeSource(MakeAmbisonicClip(), false, Vector3f(10, 0, 0));
    LogCapture log;
    source->Play(0);
    ASSERT_TRUE(source->GetChannel().IsValid());
    // Refers to the first voice and must not be used after the second Play below, which ends that
    // voice.
    SoundChannelInstance& voice = *source->GetChannel().Get();
    FMOD::DSP* decoder = voice.GetAmbisonicDSP();
    ASSERT_NE(nullptr, decoder);
    AudioAmbisonicData* data = source->GetAmbisonicData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(data, s_Decoder.dataSeen) << "the decoder reads the source's block";
    FMOD::DSP* head = nullptr;
    KitChannel(*source)->getDSPHead(&head);
    EXPECT_EQ(decoder, head) << "the decoder sits between the voice and the dry group";
    ASSERT_EQ(2u, data->parameters.size());
    EXPECT_FLOAT_EQ(0.25f, data->parameters[0]) << "unknown values are read from the decoder";
    EXPECT_FLOAT_EQ(0.75f, data->parameters[1]);
    EXPECT_EQ(0, log.CountOfType(kLogTypeWarning));

    m_Manager->Update();
    // Distance attenuation goes through the decoder's answer (0.5) at spatial blend 1; the
    // voice's own distance gain stays 1 and the plug-in pans.
    EXPECT_FLOAT_EQ(1.0f, voice.m_AttenuationVolume);
    // The decoder answers 0.5, and at blend 1 the gain is (0.5 - 1) * 1 + 1 = 0.5. The source's
    // volume of 1 times this gain gives the voice's volume.
    EXPECT_FLOAT_EQ(0.5f, voice.m_AmbisonicGain);
    EXPECT_FLOAT_EQ(0.5f, voice.m_Volume);
    float panLevel = -1;
    KitChannel(*source)->get3DPanLevel(&panLevel);
    EXPECT_FLOAT_EQ(0.0f, panLevel);
    FMOD::REVERB_CHANNELPROPERTIES reverb{};
    KitChannel(*source)->getReverbProperties(&reverb);
    // The decoder gets the reverb mix through its block, so the voice's own send is at the floor.
    EXPECT_EQ(-10000, reverb.room);
    EXPECT_FLOAT_EQ(1.0f, data->spatialblend);
    EXPECT_FLOAT_EQ(1.0f, data->volume);
    EXPECT_EQ(2, data->ambisonicOutChannels);
    // In a column-major matrix the element at index 12 is the x translation.
    EXPECT_FLOAT_EQ(10.0f, data->sourcematrix[12]) << "the source's place";
    Pump(1024);
    EXPECT_GT(s_Decoder.processCalls, 0);

    source->m_Mute = true;
    source->UpdateChannels();
    // Mute reaches the decoder as volume 0 in the block, besides the mute set on the channel.
    EXPECT_FLOAT_EQ(0.0f, data->volume);

    // A value set on the block reaches the next voice's decoder.
    data->parameters[1] = 0.5f;
    source->Play(0);
    EXPECT_EQ(1, s_Decoder.releases) << "the stopped voice released its decoder";
    FMOD::DSP* next = source->GetChannel()->GetAmbisonicDSP();
    ASSERT_NE(nullptr, next);
    float value = 0;
    next->getParameter(1, &value, nullptr, 0);
    EXPECT_FLOAT_EQ(0.5f, value);

    source->Stop(true);
    EXPECT_EQ(2, s_Decoder.releases);
}

// Failing to make a decoder must not silence the clip: the voice plays on with the ordinary
// distance gain, and one warning tells of it.
TEST_F(AudioSourceAmbisonicTest, WithoutAMatchingDecoderTheClipPlaysPlainlyAfterAWarning)
{
    const char* kWarning = "Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be created "
                           "successfully. Make sure an ambisonic decoder is selected in the audio settings.";
    struct Case
    {
        const char* name;
        const char* setting;
        bool ambisonic;
        int warnings;
    };
    const Case cases[] = {
        {"no decoder named", "", true, 1},
        {"a name no plug-in has", "Other", true, 1},
        {"a plain clip asks for no decoder", "Decoder", false, 0},
    };
    AddListener();
    for (const Case& c : cases)
    {
        m_Manager->m_AmbisonicDecoderPlugin = c.setting;
        AudioClip* clip = MakeClip();
        clip->m_Ambisonic = c.ambisonic;
        AudioSource* source = MakeSource(clip, false, Vector3f(10, 0, 0));
        LogCapture log;
        source->Play(0);
        m_Manager->Update();
        EXPECT_EQ(c.warnings, log.Count(kWarning)) << c.name;
        ASSERT_TRUE(source->GetChannel().IsValid()) << c.name;
        SoundChannelInstance& voice = *source->GetChannel().Get();
        EXPECT_EQ(nullptr, voice.GetAmbisonicDSP()) << c.name;
        // The source creates its block for any ambisonic clip, whether or not a decoder could be
        // made, so the block alone does not prove that a voice has a decoder.
        EXPECT_EQ(c.ambisonic, source->GetAmbisonicData() != nullptr) << c.name;
        // The plain rule: the distance gain of logarithmic rolloff at 10 (min 1) on the voice.
        EXPECT_NEAR(0.1f, voice.m_AttenuationVolume, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(1.0f, voice.m_AmbisonicGain) << c.name;
        source->Stop(true);
    }
    // No case made a decoder, so there was none to release.
    EXPECT_EQ(0, s_Decoder.releases);
}

// A voice whose kit channel comes later gets its decoder into the chain when it binds.
TEST_F(AudioSourceAmbisonicTest, AVoiceBoundLaterGetsItsDecoderOnBinding)
{
    // Stands in for a source's block. It is declared before the voice and the voice is stopped
    // before the test ends, so the decoder does not outlive its data.
    AudioAmbisonicData data;
    SoundChannel voice = SoundChannel::Create(SoundHandle(), true);
    FMOD::DSP* decoder = voice->AttachAmbisonicDecoder(uint32_t(kAudioEffectDefinitionFlagAmbisonicDecoder), &data);
    ASSERT_NE(nullptr, decoder);
    EXPECT_EQ(decoder, voice->AttachAmbisonicDecoder(uint32_t(kAudioEffectDefinitionFlagAmbisonicDecoder), &data)) << "made once";
    EXPECT_EQ(nullptr, voice->AttachAmbisonicDecoder(uint32_t(kAudioEffectDefinitionFlagSpatializer), &data)) << "no plug-in of that kind";

    // An empty DSP is enough as something to play: the test needs a channel to bind, not sound.
    FMOD::DSP_DESCRIPTION silence{};
    FMOD::DSP* played = nullptr;
    ASSERT_EQ(FMOD::OK, m_Manager->GetFMODSystem()->createDSP(&silence, &played));
    FMOD::Channel* kitChannel = nullptr;
    ASSERT_EQ(FMOD::OK, m_Manager->GetFMODSystem()->playDSP(-1, played, true, &kitChannel));
    // Until this call the decoder exists without being in any chain; binding puts it at the head.
    voice->SetFMODChannel(kitChannel);
    FMOD::DSP* head = nullptr;
    kitChannel->getDSPHead(&head);
    EXPECT_EQ(decoder, head);
    voice->Stop();
    EXPECT_FALSE(voice.IsValid());
    EXPECT_EQ(1, s_Decoder.releases);
    // The test created this DSP and releases it itself, once the voice that played it has stopped.
    played->release();
}
} // namespace
