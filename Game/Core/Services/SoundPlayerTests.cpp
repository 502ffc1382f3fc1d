// The sound player on the real player loop with the audio module's test calls standing
// for the engine's audio: the replay interval on unscaled time, ids taken and freed, the
// pool growing and refilling, group pauses against id pauses, group mute and volume with
// the preferences behind them, and the emitter.

#include "Game/Core/Services/SoundPlayer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::Core::SoundPlayer;
using NuvroEngine::AudioClip;
using NuvroEngine::AudioSource;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

class SoundPlayerTest : public ScriptLoopTest
{
protected:
    // Everything a waking player calls into is put in place first, and the player is made only
    // then. The statics are reset before that, so that Instance() makes a fresh player instead of
    // answering from an earlier test's state.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        SoundPlayer::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        m_Sources = std::make_unique<Game::Core::TestSoundSourceFactory>();
        AddPreferenceCalls();
        // Stands for loading by resource name: a path absent from m_Resources gives null. Hit and
        // Theme are never added there, so plays of them depend on the player's cache.
        m_Fakes->Add<Object*(Object*, Object*)>("NuvroEngine.Resources::Load", [this](Object* path, Object*) -> Object* {
                   auto found = m_Resources.find(static_cast<System::String*>(path)->ToUtf8());
                   return found != m_Resources.end() ? found->second.Get() : nullptr;
               }).Static();
        // Making the player already reads and writes the preferences, so the fake calls above must
        // be registered by now. The clips below come later because Clip() registers them with this
        // player.
        m_Player = SoundPlayer::Instance();
        ASSERT_NE(nullptr, m_Player.Get());
        m_Hit = Clip("Hit");
        m_Theme = Clip("Theme");
    }
    // Undoes SetUp roughly backwards. The player goes while the fake calls can still answer it,
    // the test's references are dropped before the collection so that they keep nothing alive, and
    // the fakes leave after the audio calls built on them.
    void TearDown() override
    {
        if (m_Player)
            NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
        m_Player = nullptr;
        m_Hit = nullptr;
        m_Theme = nullptr;
        m_Resources.clear();
        // Clears the flags that destroying the player sets; with them standing, the next
        // Instance() would make no player.
        SoundPlayer::ResetStatics();
        DestroyCreatedGameObjects();
        ScriptRuntime::CollectGarbage();
        m_Sources.reset();
        m_Audio.reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    // The preferences, in two maps; the calls take the key as a plain object.
    void AddPreferenceCalls()
    {
        auto key = [](Object* text) { return static_cast<System::String*>(text)->ToUtf8(); };
        // Mute states arrive here as whole numbers, 0 for audible and 1 for muted. Returning true
        // reports the write as accepted.
        m_Fakes->Add<bool(Object*, int32_t)>("NuvroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", [this, key](Object* name, int32_t value) {
                   m_Ints[key(name)] = value;
                   return true;
               }).Static();
        m_Fakes->Add<bool(Object*, float)>("NuvroEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", [this, key](Object* name, float value) {
                   m_Floats[key(name)] = value;
                   return true;
               }).Static();
        // A key never written gives the caller's fallback, so a player waking on empty maps sees
        // its own defaults.
        m_Fakes->Add<int32_t(Object*, int32_t)>("NuvroEngine.PlayerPrefs::GetInt(System.String,System.Int32)", [this, key](Object* name, int32_t fallback) {
                   auto found = m_Ints.find(key(name));
                   return found != m_Ints.end() ? found->second : fallback;
               }).Static();
        m_Fakes->Add<float(Object*, float)>("NuvroEngine.PlayerPrefs::GetFloat(System.String,System.Single)", [this, key](Object* name, float fallback) {
                   auto found = m_Floats.find(key(name));
                   return found != m_Floats.end() ? found->second : fallback;
               }).Static();
        // Saving only counts, since the maps already hold each value from the moment it is set.
        m_Fakes->Add<void()>("NuvroEngine.PlayerPrefs::Save()", [this] { ++m_Saves; });
    }
    // A clip cached in the player under its name.
    Ref<AudioClip> Clip(const char* name)
    {
        // Registering puts the clip in the player's cache, so Play finds it by name without the
        // resources look-up.
        Ref<AudioClip> clip = NuvroEngine::NewFakeEngineObject<AudioClip>();
        m_Player->RegisterClip(clip, name);
        return clip;
    }
    // Gives null when the player refuses the play, for example inside the replay interval. The
    // clip is cached, does not loop and plays at volume 1.
    Ref<AudioSource> PlayEffect(const char* name, const std::string& id = "", float delay = 0.0f, bool ignoreInterval = false)
    {
        return m_Player->Play(name, SoundPlayer::kEffectsGroup, id, false, ignoreInterval, true, 1.0f, delay);
    }
    void EndAll()
    {
        // Goes through every source the factory made, idle ones included. This only marks the
        // sounds as ended; the sources stay active until the watcher's frames run.
        for (const Ref<AudioSource>& source : m_Sources->made)
            m_Audio->Finish(source.Get());
    }
    // Frames of scaled time until the watcher has handed everything back (or the budget ends).
    void RunWatcher(double seconds)
    {
        // Always spends the whole budget in steps of 0.1 s. A budget of 0.6 gives six frames, just
        // past the half second or so the watcher needs before it hands sources back.
        for (double passed = 0.0; passed < seconds; passed += 0.1)
            m_Loop.Frame(0.1);
    }

    // The audio calls are built on this object, so it is made before them and reset after them.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::unique_ptr<Game::Core::TestSoundSourceFactory> m_Sources;
    std::map<std::string, int32_t> m_Ints;
    std::map<std::string, float> m_Floats;
    int m_Saves = 0;
    // TearDown destroys the game object of the player held here, so a test that replaces the
    // player stores the new one in this field.
    Ref<SoundPlayer> m_Player;
    Ref<AudioClip> m_Hit;
    Ref<AudioClip> m_Theme;
    // The clips the resources' look-up finds, by path.
    std::map<std::string, Ref<AudioClip>> m_Resources;
};

TEST_F(SoundPlayerTest, WakingFillsThePoolAndReadsTheGroupsFromThePreferences)
{
    // The pool is filled on waking, before any sound is asked for, and its idle sources stand on
    // inactive objects.
    EXPECT_EQ(5u, m_Player->FreeSources().size());
    for (const Ref<AudioSource>& source : m_Player->FreeSources())
        EXPECT_FALSE(m_Player->ObjectOf(source)->activeSelf());
    for (const char* group : {SoundPlayer::kMusicGroup, SoundPlayer::kEffectsGroup, SoundPlayer::kVoiceGroup})
    {
        EXPECT_EQ(1.0f, m_Player->GetGroupVolume(group)) << group;
        EXPECT_FALSE(m_Player->IsGroupMuted(group)) << group;
        // Waking writes the mute key even though no preference existed, and at() would throw if it
        // had not. The three saves checked below are one for each group.
        EXPECT_EQ(0, m_Ints.at(SoundPlayer::MuteKey(group))) << group;
    }
    EXPECT_EQ(3, m_Saves);
    EXPECT_EQ(1.0f, m_Player->GetGroupVolume("Unknown"));
    EXPECT_EQ(m_Player.Get(), SoundPlayer::Instance().Get()) << "one player";
    // Making the player also installs it behind the interface, which is how the one-shot helper
    // below reaches it.
    EXPECT_EQ(static_cast<Game::Core::ISoundPlayer*>(m_Player.Get()), Game::Core::ISoundPlayer::Instance());
    Game::Core::PlayOneShotEffect("Hit");
    EXPECT_TRUE(m_Player->IsGroupPlaying(SoundPlayer::kEffectsGroup)) << "the callers' one-shot effect reaches the player";
}

TEST_F(SoundPlayerTest, AClipStartsAgainOnlyAfterTheReplayIntervalCountingItsDelay)
{
    m_Loop.Frame(0.1);
    const float start = NuvroEngine::Time::unscaledTime();
    // The times after the first start, its delay, and whether the play starts.
    const struct
    {
        float at;
        float delay;
        bool starts;
    } cases[] = {{0.0f, 0.5f, true}, {0.05f, 0.0f, false}, {0.2f, 0.5f, true}, {0.3f, 0.45f, false}};
    float now = start;
    // What counts is the planned start, the time of the call plus its delay. The four cases plan
    // +0.5, +0.05, +0.7 and +0.75. The second falls before the first's start and is refused, the
    // third lies 0.2 after it and plays, and the fourth comes only 0.05 after the third and is
    // refused.
    for (const auto& c : cases)
    {
        // The small tolerance absorbs rounding in the summed frame times. Without it, a sum just
        // short of 0.3 would cost one more frame, and the fourth start would be planned for +0.8,
        // a full 0.1 after the third.
        while (NuvroEngine::Time::unscaledTime() - start < c.at - 1e-4f)
            m_Loop.Frame(0.05);
        now = NuvroEngine::Time::unscaledTime();
        EXPECT_EQ(c.starts, PlayEffect("Hit", "", c.delay).Get() != nullptr) << "at +" << c.at << " with delay " << c.delay;
    }
    (void)now;
    EXPECT_NE(nullptr, PlayEffect("Hit", "", 0.0f, true).Get()) << "ignoring the interval always starts";

    // Two plays within 0.1 s: the second gives none.
    m_Loop.Frame(1.0);
    // The one-second frame has carried the time past the start planned at +0.7, so the interval no
    // longer holds this play back.
    EXPECT_NE(nullptr, PlayEffect("Hit").Get());
    m_Loop.Frame(0.05);
    EXPECT_EQ(nullptr, PlayEffect("Hit").Get());
}

TEST_F(SoundPlayerTest, ATakenIdGivesNoneWithAnErrorAndIsFreeAgainOnceTheSoundEndedAndWasReleased)
{
    Ref<AudioSource> first = m_Player->Play("Theme", SoundPlayer::kMusicGroup, "music", true, false, true, 1.0f, 0.0f);
    ASSERT_NE(nullptr, first.Get());
    EXPECT_TRUE(m_Player->IsPlaying("music"));
    EXPECT_EQ(first.Get(), m_Player->GetSource("music").Get());
    EXPECT_TRUE(m_Audio->Of(first.Get()).loop);
    EXPECT_EQ(128, m_Audio->Of(first.Get()).priority);
    {
        LogCapture log;
        // The interval is ignored and both clip and group differ from the first play, so the taken
        // id is the only ground for the refusal.
        EXPECT_EQ(nullptr, m_Player->Play("Hit", SoundPlayer::kEffectsGroup, "music", false, true, true, 1.0f, 0.0f).Get());
        EXPECT_EQ(1, log.Count("SoundPlayer: the id 'music' already plays a sound"));
    }
    // The theme loops and would not end by itself, so the test ends it. The id stays taken until
    // the watcher releases the source in the frames that follow.
    m_Audio->Finish(first.Get());
    RunWatcher(0.6);
    EXPECT_FALSE(m_Player->IsPlaying("music"));
    EXPECT_EQ(nullptr, m_Audio->Of(first.Get()).clip.Get()) << "a released source forgets its clip";
    EXPECT_NE(nullptr, m_Player->Play("Hit", SoundPlayer::kEffectsGroup, "music", false, true, true, 1.0f, 0.0f).Get());
}

TEST_F(SoundPlayerTest, ASixthOverlappingOneShotMakesASixthSourceAndAllSixComeBackFree)
{
    // All six plays fall in the same frame with the same clip, so without ignoring the interval
    // only the first would start.
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(nullptr, PlayEffect("Hit", "", 0.0f, true).Get()) << i;
    EXPECT_EQ(6u, m_Sources->made.size());
    EXPECT_EQ(6u, m_Player->ActiveSources().size());
    EXPECT_TRUE(m_Player->FreeSources().empty());
    EXPECT_TRUE(m_Player->IsGroupPlaying(SoundPlayer::kEffectsGroup));
    EndAll();
    RunWatcher(0.6);
    // The pool keeps the source it grew by: five from waking and one made on demand are all free
    // now.
    EXPECT_EQ(6u, m_Player->FreeSources().size());
    EXPECT_TRUE(m_Player->ActiveSources().empty());
    EXPECT_FALSE(m_Player->WatcherRunning()) << "the watcher ends with nothing to watch";
    EXPECT_FALSE(m_Player->IsGroupPlaying(SoundPlayer::kEffectsGroup));
}

TEST_F(SoundPlayerTest, AGroupPauseIsHandedBackByTheWatcherWhileAnIdPauseKeepsItsSource)
{
    Ref<AudioSource> grouped = PlayEffect("Hit");
    Ref<AudioSource> named = m_Player->Play("Theme", SoundPlayer::kMusicGroup, "music", true, false, true, 1.0f, 0.0f);
    m_Player->PauseGroup(SoundPlayer::kEffectsGroup);
    m_Player->Pause("music");
    // A second pause of the same id must not need a second resume; the single Resume below is
    // enough to unpause it.
    m_Player->Pause("music");
    EXPECT_TRUE(m_Audio->Of(grouped.Get()).paused);
    // A source paused through its group looks finished to the watcher and is released, while one
    // paused by id is left alone. That leaves only the music active.
    RunWatcher(0.7);
    EXPECT_EQ(1u, m_Player->ActiveSources().size());
    EXPECT_EQ(named.Get(), m_Player->ActiveSources()[0].Get());
    EXPECT_TRUE(m_Player->IsPlaying("music"));
    m_Player->Resume("music");
    EXPECT_FALSE(m_Audio->Of(named.Get()).paused);
    // Stopping by id releases the source at once; no frame runs before the checks below.
    m_Player->Stop("music");
    EXPECT_FALSE(m_Player->IsPlaying("music"));
    EXPECT_TRUE(m_Player->ActiveSources().empty());
}

TEST_F(SoundPlayerTest, MutingAGroupMutesItsSoundsKeepsThePreferenceAndHoldsAtTheNextStart)
{
    int changes = 0;
    // The handler is a plain function pointer and cannot capture the local counter, so it reaches
    // it through this static. The pointer is cleared at the end because the counter dies with the
    // test.
    static int* s_Changes = nullptr;
    s_Changes = &changes;
    m_Player->MuteChanged.Add(ScriptRuntime::Delegate<void()>(+[] { ++*s_Changes; }));
    Ref<AudioSource> music = m_Player->Play("Theme", SoundPlayer::kMusicGroup, "music", true, false, true, 1.0f, 0.0f);
    m_Player->SetGroupMute(SoundPlayer::kMusicGroup, true);
    EXPECT_TRUE(m_Audio->Of(music.Get()).mute);
    EXPECT_EQ(1, m_Ints.at(SoundPlayer::MuteKey(SoundPlayer::kMusicGroup)));
    EXPECT_EQ(1, changes);
    // Reads 0 because the group is muted; the stored volume itself is not changed by muting.
    EXPECT_EQ(0.0f, m_Player->GetGroupVolume(SoundPlayer::kMusicGroup));
    m_Player->Stop("music");
    // The clip started a moment ago in the same frame, so the interval has to be ignored for this
    // second start.
    Ref<AudioSource> again = m_Player->Play("Theme", SoundPlayer::kMusicGroup, "music", true, true, true, 1.0f, 0.0f);
    EXPECT_TRUE(m_Audio->Of(again.Get()).mute) << "a new start in a muted group is muted";

    m_Player->SetGroupMute("Unknown", true);
    EXPECT_EQ(1, changes) << "an unknown group changes nothing";
    // Setting the volume works while the group is muted: 0.4 reaches the preferences and the
    // playing source, and the source's mute flag keeps it silent.
    m_Player->SetGroupVolume(SoundPlayer::kMusicGroup, 0.4f);
    EXPECT_EQ(0.4f, m_Floats.at(SoundPlayer::VolumeKey(SoundPlayer::kMusicGroup)));
    EXPECT_EQ(0.4f, m_Audio->Of(again.Get()).volume);
    {
        LogCapture log;
        m_Player->SetGroupVolume("Unknown", 0.5f);
        EXPECT_EQ(1, log.Count("SoundPlayer: no group named Unknown"));
    }
    s_Changes = nullptr;
    m_Player->MuteChanged.Clear();
}

// Shared with the plain function below, so the test that uses it sets it back to 0 first.
int s_VolumeChanges = 0;
void CountVolumeChange()
{
    ++s_VolumeChanges;
}

// A group's volume set raises the volume event after it is stored and on the sources; an
// unknown group raises nothing, and a removed handler hears nothing more.
TEST_F(SoundPlayerTest, SettingAGroupsVolumeRaisesTheVolumeEventOnceItIsSet)
{
    s_VolumeChanges = 0;
    Ref<AudioSource> music = m_Player->Play("Theme", SoundPlayer::kMusicGroup, "music", true, false, true, 1.0f, 0.0f);
    // The same handler value is used to add and to remove, so that the removal matches what was
    // added.
    const SoundPlayer::VolumeHandler handler(&CountVolumeChange);
    m_Player->add_VolumeChanged(handler);
    m_Player->SetGroupVolume(SoundPlayer::kMusicGroup, 0.3f);
    EXPECT_EQ(1, s_VolumeChanges);
    EXPECT_EQ(0.3f, m_Audio->Of(music.Get()).volume);
    {
        LogCapture log;
        m_Player->SetGroupVolume("Unknown", 0.5f);
    }
    EXPECT_EQ(1, s_VolumeChanges) << "an unknown group raises nothing";
    m_Player->remove_VolumeChanged(handler);
    m_Player->SetGroupVolume(SoundPlayer::kMusicGroup, 0.6f);
    EXPECT_EQ(1, s_VolumeChanges);
}

TEST_F(SoundPlayerTest, InstanceAfterQuittingGivesTheStoredPlayerAndMakesNoOther)
{
    NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
    m_Player = nullptr;
    Ref<SoundPlayer> stored = SoundPlayer::Instance();
    // Two different questions are asked of one reference. Get() shows that the pointer is still
    // stored, while comparing the reference with nullptr also counts a destroyed engine object as
    // null.
    EXPECT_NE(nullptr, stored.Get()) << "the stored reference";
    EXPECT_TRUE(stored == nullptr) << "destroyed, and no other made";
    SoundPlayer::ResetStatics();
    Ref<SoundPlayer> second = SoundPlayer::Instance();
    ASSERT_NE(nullptr, second.Get());
    // The quit message is sent by hand. The player is still alive, so Instance() keeps giving it.
    second->OnApplicationQuit();
    EXPECT_EQ(second.Get(), SoundPlayer::Instance().Get());
    m_Player = second;
}

// The helpers' one-shot with no player installed (a scene opened before any screen made
// one) makes the game's player and plays through it; once that player is gone for good it
// raises the null-reference error.
TEST_F(SoundPlayerTest, AOneShotWithNoPlayerInstalledMakesTheGamesPlayerAndPlaysThroughIt)
{
    // SetUp has already made a player, so it is destroyed and the statics are reset to get back to
    // the state before first use.
    NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
    m_Player = nullptr;
    SoundPlayer::ResetStatics();
    ASSERT_EQ(nullptr, Game::Core::ISoundPlayer::Instance());
    // This clip is known only to the resources look-up, so the one-shot has to load it by name;
    // the new player's cache does not hold it.
    m_Resources["Chime"] = NuvroEngine::NewFakeEngineObject<AudioClip>();

    EXPECT_NO_THROW(Game::Core::PlayOneShotEffect("Chime"));
    m_Player = SoundPlayer::Instance();
    ASSERT_TRUE(m_Player != nullptr);
    EXPECT_EQ(static_cast<Game::Core::ISoundPlayer*>(m_Player.Get()), Game::Core::ISoundPlayer::Instance()) << "the made player is installed";
    ASSERT_EQ(1u, m_Player->ActiveSources().size());
    EXPECT_EQ(m_Resources["Chime"].Get(), m_Audio->Of(m_Player->ActiveSources()[0].Get()).clip.Get()) << "the one-shot's clip";
    EXPECT_TRUE(m_Player->IsGroupPlaying(SoundPlayer::kEffectsGroup));
    // No frame has passed since the first one-shot, so the replay interval applies to this one.
    // The check is about which player answers, not whether a second sound starts.
    Game::Core::PlayOneShotEffect("Chime");
    EXPECT_EQ(m_Player.Get(), SoundPlayer::Instance().Get()) << "a second one-shot makes no other player";

    // Instance() still gives the stored reference, but the helper tests whether the object is
    // alive, gets no player and raises the error.
    NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { Game::Core::PlayOneShotEffect("Chime"); }))
        << "no player can be made once the game's is destroyed";
}

TEST_F(SoundPlayerTest, TheEmitterPlaysItsConfiguredSoundIntoTheEffectsGroupByDefault)
{
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Emitter"));
    Ref<Game::Core::SoundEmitter> emitter = host->AddComponent<Game::Core::SoundEmitter>();
    ASSERT_NE(nullptr, emitter.Get());
    emitter->PlayConfigured();
    EXPECT_TRUE(m_Player->ActiveSources().empty()) << "no sound name: nothing";
    emitter->soundName = System::String::New("Hit");
    emitter->soundId = System::String::New("hit");
    emitter->volume = 0.5f;
    emitter->PlayConfigured();
    // No group name was set on the emitter, so the sound goes to the effects group, as the group
    // check below shows.
    ASSERT_TRUE(m_Player->IsPlaying("hit"));
    EXPECT_EQ(0.5f, m_Audio->Of(m_Player->GetSource("hit").Get()).volume);
    EXPECT_TRUE(m_Player->IsGroupPlaying(SoundPlayer::kEffectsGroup));
    NuvroEngine::Object::DestroyImmediate(host.Get());
}
} // namespace

namespace
{
// Adds the tween manager to the fixture. Fades advance through Step and not through the loop's
// frames, so a test can move a fade without running the watcher.
class SoundPlayerFadeTest : public SoundPlayerTest
{
protected:
    void TearDown() override
    {
        // Tweens left over from a test are dropped before the base takes down the player and the
        // audio calls they write to.
        Tweening::TweenHost::Reset();
        SoundPlayerTest::TearDown();
    }
    // Advances scaled and unscaled time by the same amount, so a fade moves alike on either clock.
    static void Step(float seconds) { Tweening::TweenHost::Manager().Update(seconds, seconds); }
};

TEST_F(SoundPlayerFadeTest, AFadeOutGoesToSilenceThenReleasesTheSoundWhileAFadeStaysAtItsTarget)
{
    Ref<AudioSource> music = m_Player->Play("Theme", SoundPlayer::kMusicGroup, "music", true, false, true, 1.0f, 0.0f);
    Ref<AudioSource> voice = m_Player->Play("Hit", SoundPlayer::kVoiceGroup, "line", false, false, true, 1.0f, 0.0f);
    ASSERT_NE(nullptr, m_Player->FadeOut("music", false, false, 1.0f));
    ASSERT_NE(nullptr, m_Player->Fade("line", 0.3f, 1.0f));
    // Half of the one-second fades: the music goes from 1 to 0 and stands at 0.5, the voice goes
    // from 1 to 0.3 and stands at 1 - 0.7 * 0.5 = 0.65.
    Step(0.5f);
    EXPECT_FLOAT_EQ(0.5f, m_Audio->Of(music.Get()).volume) << "linear";
    EXPECT_FLOAT_EQ(0.65f, m_Audio->Of(voice.Get()).volume);
    EXPECT_TRUE(m_Player->IsPlaying("music"));
    // Brings the total to 1.1 s, past the end of both fades. The volumes stop exactly at their
    // targets, and completing the fade-out is what releases the music.
    Step(0.6f);
    EXPECT_FLOAT_EQ(0.0f, m_Audio->Of(music.Get()).volume);
    EXPECT_FALSE(m_Player->IsPlaying("music")) << "released when the fade completes";
    EXPECT_FLOAT_EQ(0.3f, m_Audio->Of(voice.Get()).volume);
    EXPECT_TRUE(m_Player->IsPlaying("line")) << "a fade keeps its sound";

    LogCapture log;
    EXPECT_EQ(nullptr, m_Player->FadeOut("missing", false, false, 1.0f));
    EXPECT_EQ(nullptr, m_Player->Fade("missing", 0.5f, 1.0f));
    EXPECT_EQ(2, log.Count("SoundPlayer: no sound plays under the id missing"));
}

TEST_F(SoundPlayerFadeTest, ReleasingAGroupAfterATimeWritesItsVolumeEachStepAndHandsBackItsSoundsUnstopped)
{
    // Two different clips are used because the replay interval is kept for each clip, so both may
    // start in the same frame.
    Ref<AudioSource> first = PlayEffect("Hit");
    Ref<AudioSource> second = PlayEffect("Theme");
    EXPECT_EQ(nullptr, m_Player->ReleaseGroupAfter("Unknown", 0.5f));
    // Muting makes the group's volume read 0, so the value written on each step can be told from
    // the default of 1.
    m_Player->SetGroupMute(SoundPlayer::kEffectsGroup, true);
    ASSERT_NE(nullptr, m_Player->ReleaseGroupAfter(SoundPlayer::kEffectsGroup, 0.5f));
    // Halfway through the 0.5 s the volume has been written, but both sources are still held.
    Step(0.25f);
    EXPECT_EQ(0.0f, m_Floats.at(SoundPlayer::VolumeKey(SoundPlayer::kEffectsGroup))) << "the muted group's volume, 0";
    EXPECT_EQ(2u, m_Player->ActiveSources().size());
    // The total of 0.55 s passes the end of the timer, which releases both sources. Their playing
    // flags stay set because nothing stops them.
    Step(0.3f);
    EXPECT_TRUE(m_Player->ActiveSources().empty());
    EXPECT_TRUE(m_Audio->Of(first.Get()).playing) << "released without a stop";
    EXPECT_TRUE(m_Audio->Of(second.Get()).playing);
}
} // namespace
