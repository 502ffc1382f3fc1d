// The information pauses and the audio around overlays: the battle clock through a pause
// with and without the knock-out's slow motion, online battles that keep their clock, the
// pauses that may not open, the heal button during a pending application pause, and the
// application's suspension and resumption.

#include "Game/Battle/BattleManager.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TestPreferenceCalls.h"
#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using Game::Core::SoundPlayer;

class BattleInfoPauseTest : public BattleVisualsTest
{
protected:
    // The game's sound player over the audio module's test calls.
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        SoundPlayer::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        m_Sources = std::make_unique<Game::Core::TestSoundSourceFactory>();
        using ScriptRuntime::Object;
        Game::Core::AddDefaultPreferenceCalls(*m_Fakes);
        m_Fakes->Add<Object*(Object*, Object*)>("NuvroEngine.Resources::Load", [](Object*, Object*) -> Object* { return nullptr; }).Static();
        m_Player = SoundPlayer::Instance();
        ASSERT_NE(nullptr, m_Player.Get());
    }
    void TearDown() override
    {
        if (m_Player)
            NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
        m_Player = nullptr;
        SoundPlayer::ResetStatics();
        BattleVisualsTest::TearDown();
        m_Sources.reset();
        m_Audio.reset();
        m_Fakes.reset();
    }

    void Build(int32_t mode)
    {
        BuildVisualBattle();
        GameObjectRef faderObject = Made("fader");
        faderObject->SetActive(false);
        faderObject->transform()->set_localPosition({0, 0, 50});
        faderObject->AddComponent<Sprite2DToolkit::SpriteComponent>();
        faderObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Battle->m_PauseFader = faderObject->AddComponent<Game::Battle::ScreenFader>();
        m_Battle->m_PauseFader->set_IgnoreTimeScale(true);
        faderObject->SetActive(true);
        Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(0);
        setup->m_Mode = mode;
        BattleManager::SetCurrentSetup(setup);
    }
    // The knock-out's slow motion: the clock at a quarter, back to 1 after a second.
    void StartSlowMotion()
    {
        NuvroEngine::Time::set_timeScale(0.25f);
        Tweening::TweenHost::Manager()
            .To<float>([] { return NuvroEngine::Time::timeScale(); }, [](float scale) { NuvroEngine::Time::set_timeScale(scale); }, 1.0f, 0.5f)
            ->SetDelay(1.0f)
            .SetUnscaled(true)
            .SetId(Game::Battle::VisualTexts::kSlowMotionTweenId);
    }
    float MusicChannel() const { return m_Player->GetGroupVolume(SoundPlayer::kMusicGroup); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::unique_ptr<Game::Core::TestSoundSourceFactory> m_Sources;
    Ref<SoundPlayer> m_Player;
};

TEST_F(BattleInfoPauseTest, APauseFreezesTheClockAndGivesTheSlowMotionBack)
{
    Build(0);
    StartSlowMotion();
    m_Battle->OpenAccessoryInfo();
    EXPECT_TRUE(m_Battle->IsInfoOpen());
    EXPECT_FLOAT_EQ(0.0f, NuvroEngine::Time::timeScale());
    StepFor(2.0);
    EXPECT_FLOAT_EQ(0.0f, NuvroEngine::Time::timeScale()) << "the slow motion is held";
    m_Battle->CloseAccessoryInfo();
    EXPECT_FALSE(m_Battle->IsInfoOpen());
    EXPECT_FLOAT_EQ(0.25f, NuvroEngine::Time::timeScale());
    StepFor(2.0);
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale()) << "the slow motion went on";
}

TEST_F(BattleInfoPauseTest, WithoutASlowMotionTheClosingRunsTheClockAtFullSpeed)
{
    Build(0);
    NuvroEngine::Time::set_timeScale(0.5f);
    m_Battle->OpenAccessoryInfo();
    m_Battle->CloseAccessoryInfo();
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

TEST_F(BattleInfoPauseTest, OnlineThePausesLeaveTheClockAloneAndStillDuckTheMusic)
{
    Build(2);
    StartSlowMotion();
    m_Battle->OpenAccessoryInfo();
    EXPECT_FLOAT_EQ(0.25f, NuvroEngine::Time::timeScale());
    EXPECT_FLOAT_EQ(BattleManager::kDuckedVolume, MusicChannel());
    m_Battle->CloseAccessoryInfo();
    EXPECT_FLOAT_EQ(1.0f, MusicChannel());

    m_Battle->OnAppPauseChanged(true);
    EXPECT_FLOAT_EQ(0.25f, NuvroEngine::Time::timeScale()) << "the application pause too";
    EXPECT_FLOAT_EQ(BattleManager::kDuckedVolume, MusicChannel());
    m_Battle->OnAppPauseChanged(false);
    EXPECT_FLOAT_EQ(1.0f, MusicChannel());
}

TEST_F(BattleInfoPauseTest, APauseDoesNotOpenOverAnotherOrAnArmedHealButton)
{
    Build(0);
    m_Battle->OnHealArmed();
    EXPECT_TRUE(m_Battle->IsOverlayOpen());
    m_Battle->OpenAccessoryInfo();
    EXPECT_FALSE(m_Battle->IsInfoOpen());
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
    m_Battle->OnHealDisarmed();
    EXPECT_FALSE(m_Battle->IsOverlayOpen());

    m_Battle->OpenAccessoryInfo();
    const NuvroEngine::Vector3 lifted = m_FirstGauge->transform()->position();
    EXPECT_FLOAT_EQ(50.0f - BattleManager::kInFrontOfFader, lifted.z) << "in front of the fader";
    m_Battle->OpenAccessoryInfo();
    EXPECT_EQ(lifted, m_FirstGauge->transform()->position()) << "the second opening does nothing";
    // A press on the dimmed screen closes the pause and puts the gauge back.
    m_Battle->m_PauseFader->TouchArea()->Item().OnPress.Raise();
    EXPECT_FALSE(m_Battle->IsInfoOpen());
    EXPECT_FLOAT_EQ(0.0f, m_FirstGauge->transform()->position().z);
}

TEST_F(BattleInfoPauseTest, DisarmingTheHealButtonDuringAPendingAppPauseKeepsTheOverlayAndTheDuck)
{
    Build(0);
    Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance();
    ASSERT_NE(nullptr, appManager.Get());
    m_Battle->OnHealArmed();
    appManager->m_IsPaused = true;  // the application's pause is pending
    m_Battle->OnHealDisarmed();
    EXPECT_TRUE(m_Battle->IsOverlayOpen());
    EXPECT_FLOAT_EQ(BattleManager::kDuckedVolume, MusicChannel());
    appManager->m_IsPaused = false;
    m_Battle->OnHealDisarmed();
    EXPECT_FALSE(m_Battle->IsOverlayOpen());
    EXPECT_FLOAT_EQ(1.0f, MusicChannel());
}

TEST_F(BattleInfoPauseTest, TheApplicationsResumeBringsBackOnlyWhatNoOverlayHolds)
{
    Build(0);
    m_Battle->OpenAccessoryInfo();
    m_Battle->OnAppPauseChanged(true);
    EXPECT_TRUE(m_Battle->m_PauseMenu->gameObject()->activeSelf());
    m_Battle->OnAppPauseChanged(false);
    EXPECT_FLOAT_EQ(1.0f, MusicChannel()) << "the music comes back";
    EXPECT_FLOAT_EQ(0.0f, NuvroEngine::Time::timeScale()) << "the open pause keeps the clock stopped";
    m_Battle->CloseAccessoryInfo();
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());

    // After the battle's end the resume brings everything back.
    m_Battle->OnHealArmed();
    m_Battle->m_IsOver = true;
    m_Battle->OnAppPauseChanged(true);
    m_Battle->OnAppPauseChanged(false);
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
    EXPECT_FLOAT_EQ(1.0f, MusicChannel());
}
} // namespace
