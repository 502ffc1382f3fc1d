// The scene controller's music sources, the cross-fade between them, the release of an
// encounter's music, pausing and the voices it keeps apart.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/ZoneMusicTable.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Map::GameContext;
using NuvroEngine::AudioClip;
using NuvroEngine::AudioSource;
using ScriptRuntime::Ref;

// Every test starts from a controller that has woken and run one frame. Object A is then active
// and B is not, so the first PlayMusic of a test moves the music to B, and the tests rely on that
// when they name a source directly.
class GameContextMusicTest : public Game::Map::MapControllerTest
{
protected:
    // The base set-up has to come before Wake. The extra frame leaves 0.02 s as the last frame
    // time, which the first step of a cross-fade started by a test then sees.
    void SetUp() override
    {
        MapControllerTest::SetUp();
        Wake();
        m_Loop.Frame(0.02);
    }
    bool AIsActive() { return m_Context->MusicObjectA->activeSelf(); }
    bool BIsActive() { return m_Context->MusicObjectB->activeSelf(); }
    // Frames of the step until the cross-fade's outgoing object goes; the unscaled
    // seconds that took.
    float FadeOut(const Ref<NuvroEngine::GameObject>& outgoing, double step)
    {
        // Measured on the unscaled clock because one caller fades while the game is paused, when
        // the scaled time stands still.
        const float start = NuvroEngine::Time::unscaledTime();
        // The limit of 1000 frames ends the loop if the outgoing object never goes. Even at 1/60 s
        // a frame that is over 16 s, far outside what the caller accepts, so the test fails
        // instead of hanging.
        for (int frame = 0; frame < 1000 && outgoing->activeSelf(); ++frame)
            m_Loop.Frame(step);
        return NuvroEngine::Time::unscaledTime() - start;
    }
};

// Awake calls StopMusic and then switches object B off itself; A is not touched there and stays
// active.
TEST_F(GameContextMusicTest, WakingStopsBothSourcesAndLeavesOnlyTheFirstActive)
{
    EXPECT_FALSE(SourceA().playing);
    EXPECT_FALSE(SourceB().playing);
    EXPECT_TRUE(AIsActive());
    EXPECT_FALSE(BIsActive());
}

// The music moves to the other source at each new clip: B for the first, A for the second, B again
// for the third.
TEST_F(GameContextMusicTest, CutsAlternateTheSourcesAndTheClipThatPlaysAgainDoesNothing)
{
    Ref<AudioClip> first = Clip();
    Ref<AudioClip> second = Clip();
    Ref<AudioClip> third = Clip();
    m_Context->PlayMusic(first, false);
    EXPECT_FALSE(AIsActive());
    EXPECT_TRUE(BIsActive());
    EXPECT_EQ(first.Get(), SourceB().clip.Get());
    EXPECT_TRUE(SourceB().playing);
    EXPECT_FLOAT_EQ(1.0f, SourceB().volume);

    // Three requests that must change nothing: the playing clip as a cut, the same clip as a
    // cross-fade, and no clip at all. The frame that follows gives a fade started by mistake the
    // chance to show.
    m_Context->PlayMusic(first, false);
    m_Context->PlayMusic(first, true);
    m_Context->PlayMusic(nullptr, false);
    m_Loop.Frame(0.02);
    EXPECT_TRUE(BIsActive());
    EXPECT_FALSE(AIsActive()) << "no cross-fade started for the clip that plays";
    // A restart of the same clip would look the same in the active flags, so the number of starts
    // is checked as well.
    EXPECT_EQ(1, SourceB().starts);

    m_Context->PlayMusic(second, false);
    EXPECT_TRUE(AIsActive());
    EXPECT_FALSE(BIsActive());
    EXPECT_FALSE(SourceB().playing);
    EXPECT_EQ(second.Get(), SourceA().clip.Get());
    m_Context->PlayMusic(third, false);
    EXPECT_TRUE(BIsActive());
    EXPECT_EQ(third.Get(), m_Context->CurrentMusic.Get());
}

// The length is checked at several frame times because a fade that counted frames, or used scaled
// time, would pass at one of them and fail at the others.
TEST_F(GameContextMusicTest, ACrossFadeTakesOneAndAHalfUnscaledSecondsAtAnyFrameRateAndWhilePaused)
{
    struct Case
    {
        double step;
        bool paused;
    };
    // The cases share one controller, so each begins with the source the previous one ended on: A
    // goes out first, then B, then A again. That is why the outgoing side is worked out anew in
    // every round.
    for (const Case c : {Case{1.0 / 60.0, false}, Case{0.05, false}, Case{0.1, true}})
    {
        const bool fromA = AIsActive();
        Ref<NuvroEngine::GameObject> outgoing = fromA ? m_Context->MusicObjectA : m_Context->MusicObjectB;
        Ref<NuvroEngine::GameObject> incoming = fromA ? m_Context->MusicObjectB : m_Context->MusicObjectA;
        Ref<AudioSource> incomingSource = fromA ? m_Context->MusicSourceB : m_Context->MusicSourceA;
        if (c.paused)
            m_Context->SetPaused(true);
        // A new clip each round, since the clip that is already playing would be ignored and no
        // fade would start.
        m_Context->PlayMusic(Clip(), true);
        EXPECT_TRUE(incoming->activeSelf());
        const float took = FadeOut(outgoing, c.step);
        // The outgoing object can go only on a frame, so the time may be off by one step. With
        // steps of 0.05 s anything from about 1.449 to 1.551 s passes.
        EXPECT_NEAR(1.5f, took, c.step + 1e-3) << c.step;
        EXPECT_TRUE(incoming->activeSelf());
        // The incoming source ends at the controller's current music volume, not at a fixed 1: in
        // the paused case that is 0.25.
        EXPECT_FLOAT_EQ(m_Context->MusicVolume, m_Audio->Of(incomingSource.Get()).volume) << c.step;
        if (c.paused)
        {
            EXPECT_FLOAT_EQ(0.25f, m_Audio->Of(incomingSource.Get()).volume);
            // Pausing also sets the global time scale to zero, so it is undone before the test
            // ends.
            m_Context->SetPaused(false);
        }
    }
}

// The outgoing source is stopped here but has a volume of its own, which shows that the fade
// starts it and scales down from that volume and not from 1.
TEST_F(GameContextMusicTest, ACrossFadeStartsASilentStoppedOutgoingSourceAtItsVolumeAndFadesItOut)
{
    SourceA().volume = 0.8f;
    ASSERT_FALSE(SourceA().playing);
    m_Context->PlayMusic(Clip(), true);
    EXPECT_TRUE(SourceA().playing);
    EXPECT_EQ(1, SourceA().starts);
    EXPECT_TRUE(SourceB().playing);
    // The last frame took 0.02 s, and 0.02 / 1.5 is about 0.013, just under the limit.
    EXPECT_LT(SourceB().volume, 0.02f) << "the first step runs in the frame of the start";
    for (int frame = 0; frame < 7; ++frame)
        m_Loop.Frame(0.1);
    // The incoming source rises towards 1, so its volume doubles as the progress of the fade.
    // Seven more frames of 0.1 s bring it to about 0.72 / 1.5 = 0.48, in the middle of the
    // accepted range.
    const float progress = SourceB().volume;
    EXPECT_GT(progress, 0.4f);
    EXPECT_LT(progress, 0.6f);
    // At a progress of 0.48 the outgoing source should stand at 0.8 * 0.52, about 0.416.
    EXPECT_NEAR(0.8f * (1.0f - progress), SourceA().volume, 1e-5f) << "down from its own volume as the other comes up";
    FadeOut(m_Context->MusicObjectA, 0.1);
    EXPECT_FLOAT_EQ(0.0f, SourceA().volume);
    EXPECT_FALSE(AIsActive());
}

TEST_F(GameContextMusicTest, ReleasingTheEncounterMusicTakesItOffTheSourcesAndUnloadsItTwoSecondsLater)
{
    Ref<AudioClip> encounter = Clip();
    m_Context->PlayMusic(encounter, false);
    m_Context->EncounterMusic = encounter;
    // The cut put the clip on B only. Setting it on A too checks that the release clears both
    // sources and still unloads the clip once.
    SourceA().clip = encounter;
    m_Context->EndEncounterMusic();
    const float start = NuvroEngine::Time::time();
    // Stops at the first frame at or past 1.9 s, while the clip must still be in place; the two
    // frames after the checks carry the time past two seconds.
    while (NuvroEngine::Time::time() - start < 1.9f)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(unloads.empty());
    EXPECT_EQ(encounter.Get(), SourceB().clip.Get());
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_EQ(nullptr, SourceA().clip.Get());
    EXPECT_EQ(nullptr, SourceB().clip.Get());
    ASSERT_EQ(1u, unloads.size());
    EXPECT_EQ(encounter.Get(), unloads[0]);
    EXPECT_EQ(encounter.Get(), m_Context->EncounterMusic.Get()) << "the reference is kept";
}

TEST_F(GameContextMusicTest, TheZoneMusicIsTheTableClipOfTheZoneAndTheHalfOfTheDay)
{
    // Registered first because the table below is created as a scriptable object.
    RegisterScriptableObjectInternalCalls();
    Game::Core::TestResourceTable::Install();
    m_Tuning->zoneMusic = NuvroEngine::ScriptableObject::CreateInstance<Game::Map::ZoneMusicTable>();
    m_Tuning->zoneMusic->PathPrefix = System::String::New("Music/");
    m_Tuning->zoneMusic->DefaultPath = System::String::New("Streets");
    // The path is the prefix joined with the entry's half-day path, here Music/HarbourDay. That is
    // the only resource added, so neither the night path nor the default could supply the expected
    // clip.
    Ref<Game::Map::ZoneMusicEntry> harbour = ScriptRuntime::New<Game::Map::ZoneMusicEntry>();
    harbour->ZoneId = 0;
    harbour->FirstHalfPath = System::String::New("HarbourDay");
    harbour->SecondHalfPath = System::String::New("HarbourNight");
    m_Tuning->zoneMusic->Entries->Add(harbour);
    Ref<AudioClip> day = Clip();
    Game::Core::TestResourceTable::AddObject("Music/HarbourDay", day);

    m_Context->PlayZoneMusic(false);
    EXPECT_EQ(day.Get(), m_Context->CurrentMusic.Get()) << "the first half of the day while no hub keeps the clock";
    // The table was created by this test and is destroyed by it before the last reference is
    // dropped.
    NuvroEngine::Object::DestroyImmediate(m_Tuning->zoneMusic.Get());
    m_Tuning->zoneMusic = nullptr;
    // The table destroys only live objects: the fake clip is ended here.
    NuvroEngine::DestroyFakeEngineObject(day.Get());
    Game::Core::TestResourceTable::Clear();
}

TEST_F(GameContextMusicTest, PausingTwiceKeepsAQuarterAndResumingRestoresFullVolumeAndTheClock)
{
    m_Context->PlayMusic(Clip(), false);
    m_Context->SetPaused(true);
    // The second call must not lower the volume again: a quarter of a quarter would be 0.0625.
    m_Context->SetPaused(true);
    EXPECT_FLOAT_EQ(0.0f, NuvroEngine::Time::timeScale());
    EXPECT_FLOAT_EQ(0.25f, m_Context->MusicVolume);
    EXPECT_FLOAT_EQ(0.25f, SourceA().volume);
    EXPECT_FLOAT_EQ(0.25f, SourceB().volume);
    EXPECT_FALSE(m_Context->TouchCamera->get_InputEnabled());

    // Resuming sets both sources to full volume whatever they had in between; it does not scale
    // 0.6 back up.
    SourceB().volume = 0.6f;
    m_Context->SetPaused(false);
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
    EXPECT_FLOAT_EQ(1.0f, m_Context->MusicVolume);
    EXPECT_FLOAT_EQ(1.0f, SourceA().volume);
    EXPECT_FLOAT_EQ(1.0f, SourceB().volume);
    EXPECT_TRUE(m_Context->TouchCamera->get_InputEnabled());

    // The input is switched on first, so that only the pause could turn it off.
    m_Context->KeepCameraInput = true;
    m_Context->TouchCamera->set_InputEnabled(true);
    m_Context->SetPaused(true);
    EXPECT_TRUE(m_Context->TouchCamera->get_InputEnabled()) << "a kept camera input stays on";
    m_Context->SetPaused(false);
}

TEST_F(GameContextMusicTest, AVoiceCountsWhileItsSourcePlaysItsClipAndAReusedStoppedOrDestroyedSourceHasFinished)
{
    EXPECT_FALSE(m_Context->IsVoicePlaying()) << "no voice tracked yet";
    Ref<AudioSource> voice = NuvroEngine::NewFakeEngineObject<AudioSource>();
    Ref<AudioClip> line = Clip();
    voice->set_clip(line);
    voice->Play();
    // Tracking the same source twice keeps one entry, and a null source adds none.
    m_Context->TrackVoice(voice);
    m_Context->TrackVoice(voice);
    m_Context->TrackVoice(nullptr);
    EXPECT_EQ(1, m_Context->Voices->Count());
    EXPECT_TRUE(m_Context->IsVoicePlaying());

    // The pooled source moves on to another sound: the tracked line has finished.
    Ref<AudioClip> other = Clip();
    // The source itself still plays. The voice counts as finished because the clip no longer
    // matches the one stored when it was tracked, and the entry is gone after the check.
    voice->set_clip(other);
    EXPECT_FALSE(m_Context->IsVoicePlaying());
    EXPECT_EQ(0, m_Context->Voices->Count());
    m_Context->TrackVoice(voice);
    EXPECT_TRUE(m_Context->IsVoicePlaying()) << "tracked again with its new clip";
    EXPECT_EQ(other.Get(), m_Context->Voices->Entries()[0].value.Get());

    m_Context->StopVoices();
    EXPECT_FALSE(m_Audio->Of(voice.Get()).playing);
    EXPECT_EQ(0, m_Context->Voices->Count());

    Ref<AudioSource> gone = NuvroEngine::NewFakeEngineObject<AudioSource>();
    gone->set_clip(line);
    gone->Play();
    m_Context->TrackVoice(gone);
    // The reference still points at the object after this, so a plain null test would not notice
    // that the source is gone.
    NuvroEngine::DestroyFakeEngineObject(gone.Get());
    EXPECT_FALSE(m_Context->IsVoicePlaying()) << "a destroyed source has finished";
    EXPECT_EQ(0, m_Context->Voices->Count());
}
TEST_F(GameContextMusicTest, TheHudsMenuAndMapButtonsShowAndHideOnTheirOwn)
{
    // Without a HUD, or without the button, nothing is shown or hidden.
    m_Context->SetMenuButtonVisible(false);
    Ref<Game::Map::GameHud> hud = Make("HUD")->AddComponent<Game::Map::GameHud>();
    hud->primaryButton = Make("Menu Button");
    hud->secondaryButton = Make("Map Button");
    m_Context->SetMenuButtonVisible(false);
    EXPECT_FALSE(hud->primaryButton->activeSelf());
    EXPECT_TRUE(hud->secondaryButton->activeSelf());
    m_Context->SetMapButtonVisible(false);
    m_Context->SetMenuButtonVisible(true);
    EXPECT_TRUE(hud->primaryButton->activeSelf());
    EXPECT_FALSE(hud->secondaryButton->activeSelf());
    // The call on a missing button has no check of its own: getting through it is the test.
    hud->secondaryButton = nullptr;
    m_Context->SetMapButtonVisible(true);
}
} // namespace
