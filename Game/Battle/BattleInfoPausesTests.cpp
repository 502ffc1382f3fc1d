// The information pauses and the audio around overlays: the battle clock through a pause
// with and without the knock-out's slow motion, online battles that keep their clock, the
// pauses that may not open, the heal button during a pending application pause, the
// application's suspension and resumption, and the ability's pause over side one's markers.

#include "Game/Battle/BattleManager.h"

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Collection/InfoPopup/TestAbilityInfoPanel.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/RecordingBattleEvents.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TestPreferenceCalls.h"
#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using Game::Core::SoundPlayer;

// SetUp prepares the sound but no battle; each test calls Build with the mode it needs, since the
// mode decides whether the pauses touch the clock.
class BattleInfoPauseTest : public BattleVisualsTest
{
protected:
    // The game's sound player over the audio module's test calls.
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        // Drops a player left from before, so that Instance() below makes one on this test's
        // fakes.
        SoundPlayer::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Built on the fakes, so they have to exist first and outlive it; TearDown lets go in the
        // opposite order.
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        m_Sources = std::make_unique<Game::Core::TestSoundSourceFactory>();
        using ScriptRuntime::Object;
        Game::Core::AddDefaultPreferenceCalls(*m_Fakes);
        // Resource loads find nothing, so no test depends on real assets.
        m_Fakes->Add<Object*(Object*, Object*)>("NuvroEngine.Resources::Load", [](Object*, Object*) -> Object* { return nullptr; }).Static();
        m_Player = SoundPlayer::Instance();
        ASSERT_NE(nullptr, m_Player.Get());
    }
    void TearDown() override
    {
        // The player is destroyed while the fake calls are still installed, and the statics are
        // cleared after it.
        if (m_Player)
            NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
        m_Player = nullptr;
        SoundPlayer::ResetStatics();
        BattleVisualsTest::TearDown();
        m_Sources.reset();
        m_Audio.reset();
        m_Fakes.reset();
    }

    // Mode 2 makes the battle online; the tests use 0 for an offline one.
    void Build(int32_t mode)
    {
        BuildVisualBattle();
        GameObjectRef faderObject = Made("fader");
        // Stays inactive until the sprite, the touch item and the fader are attached and set, so
        // that the object first becomes active complete.
        faderObject->SetActive(false);
        // The fader's depth of 50 is the base of the depths expected below: 50 less 5 is 45.
        faderObject->transform()->set_localPosition({0, 0, 50});
        faderObject->AddComponent<Sprite2DToolkit::SpriteComponent>();
        faderObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Battle->m_PauseFader = faderObject->AddComponent<Game::Battle::ScreenFader>();
        // Otherwise the fade would stand still on the stopped clock.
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
        // Waits 1 second, then takes 0.5 to reach full speed, 1.5 in all. It is unscaled, so its
        // own slow clock does not stretch it, and it carries the id by which the pauses hold and
        // restart it.
        Tweening::TweenHost::Manager()
            .To<float>([] { return NuvroEngine::Time::timeScale(); }, [](float scale) { NuvroEngine::Time::set_timeScale(scale); }, 1.0f, 0.5f)
            ->SetDelay(1.0f)
            .SetUnscaled(true)
            .SetId(Game::Battle::VisualTexts::kSlowMotionTweenId);
    }
    // The level of the music group in the player, not of the battle's own music source.
    float MusicChannel() const { return m_Player->GetGroupVolume(SoundPlayer::kMusicGroup); }

    // Declared first and so destroyed last, after the audio calls that refer to it.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::unique_ptr<Game::Core::TestSoundSourceFactory> m_Sources;
    Ref<SoundPlayer> m_Player;
};

// The slow motion has to survive the pause: held while it is open, then resumed from the scale it
// had.
TEST_F(BattleInfoPauseTest, APauseFreezesTheClockAndGivesTheSlowMotionBack)
{
    Build(0);
    StartSlowMotion();
    m_Battle->OpenAccessoryInfo();
    EXPECT_TRUE(m_Battle->IsInfoOpen());
    EXPECT_FLOAT_EQ(0.0f, NuvroEngine::Time::timeScale());
    // 2 seconds are more than the 1.5 the slow motion needs, so an unheld tween would have brought
    // the clock to 1 by now.
    StepFor(2.0);
    EXPECT_FLOAT_EQ(0.0f, NuvroEngine::Time::timeScale()) << "the slow motion is held";
    m_Battle->CloseAccessoryInfo();
    EXPECT_FALSE(m_Battle->IsInfoOpen());
    EXPECT_FLOAT_EQ(0.25f, NuvroEngine::Time::timeScale());
    // The same 2 seconds now let the tween finish, which shows that it was restarted and that the
    // scale was not merely put back.
    StepFor(2.0);
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale()) << "the slow motion went on";
}

// The saved scale counts only when a slow motion goes on.
TEST_F(BattleInfoPauseTest, WithoutASlowMotionTheClosingRunsTheClockAtFullSpeed)
{
    Build(0);
    // Set directly, with no tween under the slow motion's id, so the closing restarts nothing and
    // chooses 1 over the saved 0.5.
    NuvroEngine::Time::set_timeScale(0.5f);
    m_Battle->OpenAccessoryInfo();
    m_Battle->CloseAccessoryInfo();
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

// The peer's game goes on during a pause, so the clock must keep its 0.25 through both kinds of
// pause, while the sound is handled as offline.
TEST_F(BattleInfoPauseTest, OnlineThePausesLeaveTheClockAloneAndStillDuckTheMusic)
{
    Build(2);
    // No time is stepped in this test, so the tween stays in its delay and a change of the clock
    // could come only from the pauses.
    StartSlowMotion();
    m_Battle->OpenAccessoryInfo();
    EXPECT_FLOAT_EQ(0.25f, NuvroEngine::Time::timeScale());
    EXPECT_FLOAT_EQ(BattleManager::kDuckedVolume, MusicChannel());
    m_Battle->CloseAccessoryInfo();
    EXPECT_FLOAT_EQ(1.0f, MusicChannel());

    m_Battle->OnAppPauseChanged(true);
    EXPECT_FLOAT_EQ(0.25f, NuvroEngine::Time::timeScale()) << "the application pause too";
    EXPECT_FLOAT_EQ(BattleManager::kDuckedVolume, MusicChannel());
    // No overlay is open, so the resume gives the music its full level.
    m_Battle->OnAppPauseChanged(false);
    EXPECT_FLOAT_EQ(1.0f, MusicChannel());
}

// Covers the refusals through m_OverlayOpen and m_IsInfoOpen, then the closing by a press on the
// fader.
TEST_F(BattleInfoPauseTest, APauseDoesNotOpenOverAnotherOrAnArmedHealButton)
{
    Build(0);
    m_Battle->OnHealArmed();
    EXPECT_TRUE(m_Battle->IsOverlayOpen());
    m_Battle->OpenAccessoryInfo();
    EXPECT_FALSE(m_Battle->IsInfoOpen());
    // Neither the armed button nor the refused pause has stopped the clock.
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
    m_Battle->OnHealDisarmed();
    EXPECT_FALSE(m_Battle->IsOverlayOpen());

    m_Battle->OpenAccessoryInfo();
    const NuvroEngine::Vector3 lifted = m_FirstGauge->transform()->position();
    EXPECT_FLOAT_EQ(50.0f - BattleManager::kInFrontOfFader, lifted.z) << "in front of the fader";
    // Were this opening carried out, it would save the lifted position, and the gauge would not
    // get back to depth 0 at the end.
    m_Battle->OpenAccessoryInfo();
    EXPECT_EQ(lifted, m_FirstGauge->transform()->position()) << "the second opening does nothing";
    // A press on the dimmed screen closes the pause and puts the gauge back.
    m_Battle->m_PauseFader->TouchArea()->Item().OnPress.Raise();
    EXPECT_FALSE(m_Battle->IsInfoOpen());
    EXPECT_FLOAT_EQ(0.0f, m_FirstGauge->transform()->position().z);
}

// Follows one item through the pause: from the gauge to the pooled panel, to its labels, and back
// to the pool.
TEST_F(BattleInfoPauseTest, TheAccessorysPanelShowsTheGaugesItemBesideTheGaugeUntilThePauseCloses)
{
    Build(0);
    Game::Core::TestLocalizationHost texts;
    // Gives the two keys used by the item below their texts.
    texts.AddTable("EN", "Common", "<texts><entry key='acc_name'>Lucky Charm</entry><entry key='acc_text'>Fills the meter.</entry></texts>");
    texts.AddTable("EN", "Battle", "<texts/>");
    texts.Install();
    GameObjectRef prefab = Made("AccessoryInfoPanel");
    // Inactive, as it is the pattern the pool copies from and not a panel on the screen.
    prefab->SetActive(false);
    Ref<Game::Items::AccessoryInfoPanel> look = prefab->AddComponent<Game::Items::AccessoryInfoPanel>();
    look->m_NameLabel = Made("Name", prefab)->AddComponent<RichText::RecordingRichText>();
    look->m_DescriptionLabel = Made("Description", prefab)->AddComponent<RichText::RecordingRichText>();
    // With one panel in the pool, the second opening gets the panel that already showed the first
    // texts.
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 1);
    Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
    item->Name = System::String::New("Charm");
    item->NameKey = System::String::New("acc_name");
    item->DescriptionKey = System::String::New("acc_text");
    // Set on the gauge because OpenAccessoryInfo asks the gauge for its item.
    m_FirstGauge->m_Item = item;
    auto shown = [](const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); };

    m_Battle->OpenAccessoryInfo();
    // Held on its own here, since the battle drops its reference when the pause closes.
    Ref<Game::Items::AccessoryInfoPanel> panel = m_Battle->m_AccessoryInfoPanel;
    ASSERT_NE(nullptr, panel.Get());
    EXPECT_EQ(item.Get(), panel->ShownItem().Get());
    EXPECT_EQ(m_FirstGauge->transform().Get(), panel->transform()->parent().Get());
    // The offset holds in the gauge's space, so lifting the gauge to the front does not change it.
    EXPECT_EQ((NuvroEngine::Vector3{0, 0, 3}), panel->transform()->localPosition());
    ASSERT_NE(nullptr, panel->m_NameLabel.Get());
    EXPECT_EQ("Lucky Charm", shown(panel->m_NameLabel));
    EXPECT_EQ("Fills the meter.", shown(panel->m_DescriptionLabel));
    m_Battle->CloseAccessoryInfo();
    EXPECT_EQ(nullptr, m_Battle->m_AccessoryInfoPanel.Get()) << "back to its pool";

    // An item without keys shows its plain name and no description; the panel from the
    // pool shows the new item, not the old one's texts.
    item->NameKey = System::String::Empty();
    item->DescriptionKey = System::String::Empty();
    m_Battle->OpenAccessoryInfo();
    panel = m_Battle->m_AccessoryInfoPanel;
    ASSERT_NE(nullptr, panel.Get());
    // With no key the item's own name is shown in place of a looked-up text.
    EXPECT_EQ("Charm", shown(panel->m_NameLabel));
    EXPECT_EQ("", shown(panel->m_DescriptionLabel));
    // Shown with no item, the panel keeps its texts.
    panel->Show(nullptr);
    EXPECT_EQ("Charm", shown(panel->m_NameLabel));
    m_Battle->CloseAccessoryInfo();
    // The gauge lets go of the item before the item is destroyed.
    m_FirstGauge->m_Item = nullptr;
    NuvroEngine::Object::DestroyImmediate(item.Get(), true);
}

// Disarming is refused while the application's pause is pending and has to work when tried again
// afterwards.
TEST_F(BattleInfoPauseTest, DisarmingTheHealButtonDuringAPendingAppPauseKeepsTheOverlayAndTheDuck)
{
    Build(0);
    // Without an app manager RestoreAudioSteps would see no pending pause, and the test would
    // prove nothing.
    Ref<Game::Core::PersistentAppManager> appManager = Game::Core::PersistentAppManager::Instance();
    ASSERT_NE(nullptr, appManager.Get());
    m_Battle->OnHealArmed();
    appManager->m_IsPaused = true;  // the application's pause is pending
    m_Battle->OnHealDisarmed();
    EXPECT_TRUE(m_Battle->IsOverlayOpen());
    EXPECT_FLOAT_EQ(BattleManager::kDuckedVolume, MusicChannel());
    appManager->m_IsPaused = false;
    // The second call does what the first could not: it clears the overlay and gives the music
    // back.
    m_Battle->OnHealDisarmed();
    EXPECT_FALSE(m_Battle->IsOverlayOpen());
    EXPECT_FLOAT_EQ(1.0f, MusicChannel());
}

// The information pause was open before the suspension, so the resume may give back the music but
// not the clock.
TEST_F(BattleInfoPauseTest, TheApplicationsResumeBringsBackOnlyWhatNoOverlayHolds)
{
    Build(0);
    m_Battle->OpenAccessoryInfo();
    m_Battle->OnAppPauseChanged(true);
    // The suspension itself brings up the pause menu.
    EXPECT_TRUE(m_Battle->m_PauseMenu->gameObject()->activeSelf());
    m_Battle->OnAppPauseChanged(false);
    EXPECT_FLOAT_EQ(1.0f, MusicChannel()) << "the music comes back";
    EXPECT_FLOAT_EQ(0.0f, NuvroEngine::Time::timeScale()) << "the open pause keeps the clock stopped";
    // No slow motion was running, so the closing sets full speed.
    m_Battle->CloseAccessoryInfo();
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());

    // After the battle's end the resume brings everything back.
    m_Battle->OnHealArmed();
    // The flag passes both checks of the resume, so music, held channels and clock come back even
    // with an overlay open.
    m_Battle->m_IsOver = true;
    m_Battle->OnAppPauseChanged(true);
    m_Battle->OnAppPauseChanged(false);
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
    EXPECT_FLOAT_EQ(1.0f, MusicChannel());
}

// Side one's markers with their looks, the detail panel's pool, and a recorder of the
// pause's two events.
class AbilityInfoPauseTest : public BattleInfoPauseTest
{
protected:
    // The two colours differ in red, green and blue, so a marker left at the wrong look fails on
    // each channel.
    static constexpr NuvroEngine::Color kInfo{1.0f, 0.9f, 0.2f, 1.0f};
    static constexpr NuvroEngine::Color kIdle{0.3f, 0.3f, 0.3f, 1.0f};
    static constexpr NuvroEngine::Vector3 kIdleScale{0.75f, 0.75f, 1.0f};
    static constexpr NuvroEngine::Vector3 kReadyScale{1.0f, 1.0f, 1.0f};

    // Markers of the readiness given, each with an ability of its own, at their idle look.
    void BuildMarkers(std::initializer_list<bool> readiness)
    {
        // Offline, so that opening the pause stops the clock.
        Build(0);
        for (bool ready : readiness)
        {
            // Numbered by the markers made so far, which matches their index in m_Markers and in
            // the side's list.
            const std::string name = "marker" + std::to_string(m_Markers.size());
            Ref<Game::Abilities::RecordingAbilityBar> marker = Made(name.c_str())->AddComponent<Game::Abilities::RecordingAbilityBar>();
            marker->m_ScaleRoot = Made((name + "Root").c_str(), marker->gameObject())->transform();
            // Ready markers start at the idle scale as well, so the enlargement shows on each of
            // them.
            marker->m_ScaleRoot->set_localScale(kIdleScale);
            marker->m_Badge = Made((name + "Badge").c_str(), marker->gameObject())->AddComponent<Sprite2DToolkit::SpriteComponent>();
            marker->m_Icon = Made((name + "Icon").c_str(), marker->gameObject())->AddComponent<Sprite2DToolkit::SpriteComponent>();
            for (const auto& sprite : {marker->m_Badge, marker->m_Icon})
                sprite->Sprite().SetColor(Sprite2D::Color{kIdle.r, kIdle.g, kIdle.b, kIdle.a});
            // Stands in as the state behaviour; the pause just switches it on and off.
            marker->m_StateBehaviour = Made((name + "State").c_str(), marker->gameObject())->AddComponent<Sprite2DToolkit::UIItemComponent>();
            marker->m_InfoColour = kInfo;
            // The closing test expects kIdle as the IdleColour that markers not ready return to.
            marker->set_Colours(Game::Abilities::AbilitySlotColours(NuvroEngine::Color{1, 1, 1, 1}, kIdle, kIdle));
            marker->m_IdleScale = kIdleScale;
            marker->m_ReadyScale = kReadyScale;
            // One definition per marker lets the tests tell which ability is shown by its
            // identity. TearDown destroys them.
            marker->m_Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
            marker->set_IsReady(ready);
            m_FirstActions->m_Markers->Add(marker);
            m_Markers.push_back(marker);
        }
        m_FirstActions->m_PanelRoot = Made("abilityPanel")->transform();
        // A depth of 20 differs from the 45 of the open pause and the -100 of rest, so both moves
        // can be seen.
        m_FirstActions->m_PanelRoot->set_position({3, -4, 20});
        // On beforehand, so that the opening has something to switch off.
        m_FirstActions->set_InputEnabled(true);
        GameObjectRef panel = Made("AbilityInfoPanel");
        panel->SetActive(false);
        panel->AddComponent<Game::Abilities::TestAbilityInfoPanel>();
        Game::Core::ObjectPool::Instance()->CreatePool(panel, 1);
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        // The recorder writes "event" for the opening and "other" for the closing, so its log
        // gives their order and number.
        m_Battle->add_InfoPauseOpened(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnEvent));
        m_Battle->add_InfoPauseClosed(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnOther));
    }
    void TearDown() override
    {
        // The definitions are destroyed here while the markers still refer to them and before the
        // base class takes down the battle.
        for (const auto& marker : m_Markers)
            NuvroEngine::Object::DestroyImmediate(marker->m_Definition.Get(), true);
        m_Markers.clear();
        m_Events = nullptr;
        BattleInfoPauseTest::TearDown();
    }
    Ref<Game::Abilities::AbilityInfoPanel> Panel() const { return m_Battle->m_InfoPanel; }
    static NuvroEngine::Color ColourOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
    {
        const Sprite2D::Color colour = sprite->Sprite().GetColor();
        return {colour.r, colour.g, colour.b, colour.a};
    }
    // Compares x and y of the scale and the red, green and blue of both sprites, with a small
    // tolerance because tweens produced them.
    static void ExpectLook(const Ref<Game::Abilities::RecordingAbilityBar>& marker, NuvroEngine::Vector3 scale, NuvroEngine::Color colour,
                           const std::string& what)
    {
        const NuvroEngine::Vector3 at = marker->m_ScaleRoot->localScale();
        EXPECT_NEAR(scale.x, at.x, 1e-4f) << what;
        EXPECT_NEAR(scale.y, at.y, 1e-4f) << what;
        for (const auto& sprite : {marker->m_Badge, marker->m_Icon})
        {
            const NuvroEngine::Color tint = ColourOf(sprite);
            EXPECT_NEAR(colour.r, tint.r, 1e-4f) << what;
            EXPECT_NEAR(colour.g, tint.g, 1e-4f) << what;
            EXPECT_NEAR(colour.b, tint.b, 1e-4f) << what;
        }
    }
    // What a touch on the dimmed screen does: it runs whatever handler ListenToFader has
    // installed.
    void PressFader() { m_Battle->m_PauseFader->TouchArea()->Item().OnPress.Raise(); }

    std::vector<Ref<Game::Abilities::RecordingAbilityBar>> m_Markers;
    Ref<Game::Battle::RecordingBattleEvents> m_Events;
};

// Opens on the second marker, so that a panel wrongly tied to the first one would show.
TEST_F(AbilityInfoPauseTest, OpeningShowsTheHeldMarkersAbilityAndEnlargesAndTintsEveryMarkerOnTheStoppedClock)
{
    BuildMarkers({true, false, false});
    m_Battle->OpenAbilityInfo(m_Markers[1]);

    EXPECT_TRUE(m_Battle->IsInfoOpen());
    EXPECT_FLOAT_EQ(0.0f, NuvroEngine::Time::timeScale());
    EXPECT_FALSE(m_FirstActions->InputEnabled()) << "taps on markers start no ability";
    ASSERT_NE(nullptr, Panel().Get());
    EXPECT_EQ(m_Markers[1]->Definition().Get(), Panel()->ShownAbility().Get());
    // The panel was given the stats as a plain object, so both sides are compared as such.
    EXPECT_EQ(static_cast<ScriptRuntime::Object*>(m_Battle->m_FirstFigure->Stats().Get()), static_cast<ScriptRuntime::Object*>(Panel()->Figure().Get()));
    EXPECT_EQ(m_Markers[1]->m_ScaleRoot.Get(), Panel()->transform()->parent().Get());
    // Measured from the marker's scale root, on which the panel hangs.
    EXPECT_EQ((NuvroEngine::Vector3{0, 0, 2}), Panel()->transform()->localPosition());
    EXPECT_FALSE(m_Markers[1]->m_StateBehaviour->enabled()) << "the held marker's own state is off";
    EXPECT_TRUE(m_Markers[0]->m_StateBehaviour->enabled());
    EXPECT_EQ(std::vector<std::string>{"event"}, m_Events->m_Log) << "opened";

    // Long enough for the markers' tweens to end; they move although the time scale is 0 because
    // they are unscaled.
    StepFor(0.3);
    for (size_t i = 0; i < m_Markers.size(); ++i)
        ExpectLook(m_Markers[i], kReadyScale, kInfo, "marker " + std::to_string(i) + " while the clock stands");
}

// Checks that opening and closing change the depth alone: x 3 and y -4 stay throughout.
TEST_F(AbilityInfoPauseTest, TheSidesAbilityPanelStandsInFrontOfTheFaderWhileThePauseIsOpen)
{
    BuildMarkers({true, false});
    m_Battle->OpenAbilityInfo(m_Markers[0]);
    EXPECT_EQ((NuvroEngine::Vector3{3, -4, 45}), m_FirstActions->m_PanelRoot->position()) << "the fader's depth, 5 nearer";
    // The tap reaches SelectAbilityInfo, which moves the information panel and not the markers'
    // panel.
    m_Markers[1]->RaiseTapped();
    EXPECT_EQ((NuvroEngine::Vector3{3, -4, 45}), m_FirstActions->m_PanelRoot->position()) << "a tap on another marker keeps it";

    PressFader();
    // The closing uses the fixed resting depth and does not return to the 20 the panel started
    // from.
    EXPECT_EQ((NuvroEngine::Vector3{3, -4, -100}), m_FirstActions->m_PanelRoot->position()) << "its resting depth after the pause";
}

// The panel is kept and refilled rather than replaced, so its refresh count tells how often its
// content changed.
TEST_F(AbilityInfoPauseTest, ATapOnAnotherMarkerShowsItsAbilityInstead)
{
    BuildMarkers({true, false});
    m_Battle->OpenAbilityInfo(m_Markers[0]);
    Ref<Game::Abilities::TestAbilityInfoPanel> panel = NuvroEngine::CastTo<Game::Abilities::TestAbilityInfoPanel>(Panel().Get());
    ASSERT_NE(nullptr, panel.Get());
    EXPECT_EQ(1, panel->m_RefreshCount);
    // Choosing the shown marker again must not refresh the panel.
    m_Markers[0]->RaiseTapped();
    EXPECT_EQ(1, panel->m_RefreshCount) << "the ability already shown";

    m_Markers[1]->RaiseTapped();
    EXPECT_EQ(m_Markers[1]->Definition().Get(), panel->ShownAbility().Get());
    EXPECT_EQ(m_Markers[1]->m_ScaleRoot.Get(), panel->transform()->parent().Get());
    // The behaviours change over with the choice: the marker left gets its own back, the new one
    // loses it.
    EXPECT_TRUE(m_Markers[0]->m_StateBehaviour->enabled());
    EXPECT_FALSE(m_Markers[1]->m_StateBehaviour->enabled());
    EXPECT_TRUE(m_Battle->IsInfoOpen());
}

// Uses names that differ between the two abilities, so texts left from the first would be noticed.
TEST_F(AbilityInfoPauseTest, ThePanelDescribesTheHeldMarkersAbilityOnItsLabels)
{
    BuildMarkers({true, false});
    const char* names[] = {"Bolt", "Wave"};
    for (int32_t i = 0; i < 2; ++i)
    {
        m_Markers[i]->m_Definition->m_DisplayName = System::String::New(names[i]);
        m_Markers[i]->m_Definition->m_Description = System::String::New(std::string(names[i]) + " strikes.");
        m_Markers[i]->m_Definition->m_Subtitle = System::String::New("Sky");
    }
    m_Battle->OpenAbilityInfo(m_Markers[0]);
    ASSERT_NE(nullptr, Panel().Get());
    Ref<RichText::RecordingRichText> name = Made("name")->AddComponent<RichText::RecordingRichText>();
    Ref<RichText::RecordingRichText> description = Made("description")->AddComponent<RichText::RecordingRichText>();
    // The labels are attached after the opening, so the texts read below come from the tap on the
    // second marker.
    Panel()->NameText = name;
    Panel()->DescriptionText = description;
    m_Markers[1]->RaiseTapped();
    EXPECT_EQ("Wave", System::String::Utf8Of(name->text()));
    EXPECT_EQ("Wave strikes.", System::String::Utf8Of(description->text()));
}

// Crosses a ready and an unready marker with an enabled and a disabled side. The scale goes by
// readiness alone; the colour also depends on the side.
TEST_F(AbilityInfoPauseTest, ClosingReturnsOnlyTheMarkersThatAreNotReadyOrTheSidesDisabledColour)
{
    for (bool disabled : {false, true})
    {
        SCOPED_TRACE(disabled ? "a disabled side" : "a side that takes taps");
        BuildMarkers({true, false});
        m_FirstActions->m_IsDisabled = disabled;
        m_Battle->OpenAbilityInfo(m_Markers[1]);
        // Lets the opening's tweens finish, so the closing starts from the full information look.
        StepFor(0.3);
        PressFader();

        EXPECT_FALSE(m_Battle->IsInfoOpen());
        EXPECT_TRUE(m_FirstActions->InputEnabled());
        EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
        EXPECT_EQ(nullptr, Panel().Get()) << "back to its pool";
        EXPECT_TRUE(m_Markers[1]->m_StateBehaviour->enabled());
        EXPECT_EQ((std::vector<std::string>{"event", "other"}), m_Events->m_Log) << "opened, closed";
        // The clock runs again after the closing, so its scaled tweens advance with this step.
        StepFor(0.3);
        const NuvroEngine::Color grey = Game::Battle::ActionManager::kDisabledColour;
        // The ready marker keeps its enlarged scale in both rounds; its colour changes only on the
        // disabled side.
        ExpectLook(m_Markers[0], kReadyScale, disabled ? grey : kInfo, "the ready marker");
        ExpectLook(m_Markers[1], kIdleScale, disabled ? grey : kIdle, "the marker not ready");

        // The closing removed the fader's handler and the markers' tap handlers, so no third entry
        // may appear in the log.
        PressFader();
        m_Markers[0]->RaiseTapped();
        EXPECT_EQ((std::vector<std::string>{"event", "other"}), m_Events->m_Log) << "a second press and a tap do nothing";
        EXPECT_FALSE(m_Battle->IsInfoOpen());
        // Rebuilds the fixture by hand so the next round starts with fresh markers and an empty
        // log; the framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
    }
}

// Tries each pause while something else is open, and closes that before the next attempt.
TEST_F(AbilityInfoPauseTest, NeitherPauseOpensOverTheOtherOrAnArmedHealButton)
{
    BuildMarkers({true});
    m_Battle->OpenAccessoryInfo();
    // Refused because both pauses share the open flag; the log at the end shows that it raised no
    // event either.
    m_Battle->OpenAbilityInfo(m_Markers[0]);
    EXPECT_EQ(nullptr, Panel().Get()) << "over the accessory's pause";
    m_Battle->CloseAccessoryInfo();

    m_Battle->OnHealArmed();
    m_Battle->OpenAbilityInfo(m_Markers[0]);
    EXPECT_FALSE(m_Battle->IsInfoOpen()) << "with the heal button armed";
    m_Battle->OnHealDisarmed();

    m_Battle->OpenAbilityInfo(m_Markers[0]);
    // Taken while the ability's pause is open, so a gauge lifted by the refused opening would
    // differ from it.
    const NuvroEngine::Vector3 gauge = m_FirstGauge->transform()->position();
    m_Battle->OpenAccessoryInfo();
    EXPECT_EQ(gauge, m_FirstGauge->transform()->position()) << "the accessory's pause over the ability's";
    // The refused opening must not have replaced the fader's handler: the press still has to reach
    // CloseAbilityInfo.
    PressFader();
    EXPECT_FALSE(m_Battle->IsInfoOpen()) << "the press closes the ability's pause";
    // One opening and one closing in the whole test: neither the accessory's pause nor the refused
    // attempts raise these events.
    EXPECT_TRUE(m_Events->m_Log == (std::vector<std::string>{"event", "other"}));
}
} // namespace
