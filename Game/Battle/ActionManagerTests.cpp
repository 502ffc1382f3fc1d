// A side's action manager on the code-built battle: binding and clearing the figure,
// disabling and enabling with and without the grey look, the diminishing multiplier, the
// charge-use counts, the team's average rating and the remote charge flags.

#include "Game/Battle/ActionManager.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/ConversionStatus.h"
#include "Game/Battle/RecordingBattleEvents.h"

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Battle::ActionManager;

// The tests work on the first side's manager of the built battle. One recorder hears both its
// figure changes and its use counts, so a single log shows what was raised and in which order.
class ActionManagerTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildVisualBattle();
        m_Manager = m_FirstActions;
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        // In the log a figure change reads "event" and a use count reads "count" with its new
        // value.
        m_Manager->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnEvent));
        m_Manager->add_UseCountChanged(ActionManager::UseCountEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnUseCount));
    }
    void TearDown() override
    {
        m_Events = nullptr;
        m_Manager = nullptr;
        BattleVisualsTest::TearDown();
    }
    // Makes an ability that is in no catalog and on no figure; a test that needs either adds it
    // there itself.
    Ref<AbilityDefinition> Ability(int32_t id, int32_t kind = 0, bool diminishes = false)
    {
        Ref<AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        ability->SetId(id);
        ability->m_Kind = kind;
        ability->set_Diminishes(diminishes);
        return ability;
    }
    static Sprite2D::Color TintOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().GetColor(); }

    Ref<ActionManager> m_Manager;
    Ref<Game::Battle::RecordingBattleEvents> m_Events;
};

TEST_F(ActionManagerTest, NoFigureHidesTheMarkersClearsTheFirstSideAndStillTellsTheChange)
{
    GameObjectRef marker = Made("marker");
    m_Manager->m_Markers->Add(marker->AddComponent<Game::Abilities::RecordingAbilityBar>());
    m_Manager->SetFigure(m_Battle->m_FirstFigure);
    EXPECT_TRUE(m_Manager->IsFirstSide());
    // Clearing has to undo what the bind set: the marker's object goes inactive and the side flag
    // falls back to false.
    m_Manager->SetFigure(nullptr);
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(m_Manager->IsFirstSide());
    // One entry for the bind and one for the clear, so a listener must expect the notice with no
    // figure bound.
    EXPECT_EQ((std::vector<std::string>{"event", "event"}), m_Events->m_Log);

    // A bound figure alone is not enough for the flag: with the second figure on the second side
    // it stays false.
    m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
    EXPECT_FALSE(m_SecondActions->IsFirstSide());
}

TEST_F(ActionManagerTest, TheFiguresAbilitiesLieAlongTheMeterAndUnknownOrMissingOnesClearTheirMarkers)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityCatalog>();
    // The list has to exist before the Adds below, which go straight to m_Abilities.
    catalog->EnsureList();
    Ref<AbilityDefinition> first = Ability(1);
    Ref<AbilityDefinition> second = Ability(2);
    catalog->m_Abilities->Add(first);
    catalog->m_Abilities->Add(second);
    m_Tuning->m_Catalog = catalog;
    Ref<Game::Figures::FigureStats> record = m_Battle->m_FirstFigure->Stats();
    record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
    record->Definition->Abilities = ScriptRuntime::New<Game::Figures::FigureDefinition::EntryList>();
    // Each pair is an ability id and its power, which the layout reads as a percentage of the
    // meter's capacity. Id 99 is not in the catalog, and the fourth marker gets no entry at all,
    // so the last two markers cover the unknown and the missing ability.
    for (auto [id, power] : {std::pair{1, 25}, std::pair{2, 50}, std::pair{99, 75}})
        record->Definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(id, power));
    record->Abilities()->Add(first);
    record->Abilities()->Add(second);
    std::vector<Ref<Game::Abilities::RecordingAbilityBar>> markers;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        markers.push_back(Made("marker")->AddComponent<Game::Abilities::RecordingAbilityBar>());
        // The height of 7 is a marker value: the layout may set x and z but has to leave y as it
        // finds it.
        markers.back()->transform()->set_localPosition({0.0f, 7.0f, 0.0f});
        // All four markers start with the first ability, so one that the layout forgot to change
        // or clear would still show it.
        markers.back()->Setup(record, first);
        m_Manager->m_Markers->Add(markers.back());
    }
    // The refresh goes to the same recorder under another name, "other", so that the one log also
    // proves the order of the two notices.
    m_Manager->add_MarkersRefreshed(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnOther));
    m_Manager->SetFigure(m_Battle->m_FirstFigure);
    EXPECT_EQ(204.0f, m_Manager->MeterCapacity());
    // With a capacity of 204 the first marker lies at 204 * 25 / 100 = 51 and the second at 204 *
    // 50 / 100 = 102, one step of 10 further along negative z. The last two must be inactive and
    // without an ability.
    const struct
    {
        bool active;
        float x;
        float z;
        AbilityDefinition* ability;
    } expected[] = {{true, 51.0f, 0.0f, first.Get()}, {true, 102.0f, -10.0f, second.Get()}, {false, 0.0f, 0.0f, nullptr}, {false, 0.0f, 0.0f, nullptr}};
    for (size_t slot = 0; slot < markers.size(); ++slot)
    {
        EXPECT_EQ(expected[slot].active, markers[slot]->gameObject()->activeSelf()) << slot;
        EXPECT_EQ(expected[slot].ability, markers[slot]->Definition().Get()) << slot;
        // A cleared marker's position is not part of the rule, so only the active ones are
        // measured.
        if (!expected[slot].active)
            continue;
        const NuvroEngine::Vector3 at = markers[slot]->transform()->localPosition();
        EXPECT_FLOAT_EQ(expected[slot].x, at.x) << slot;
        EXPECT_EQ(7.0f, at.y) << slot;
        EXPECT_EQ(expected[slot].z, at.z) << slot;
    }
    EXPECT_EQ((std::vector<std::string>{"other", "event"}), m_Events->m_Log) << "refreshed, then the figure changed";
    m_Events->m_Log.clear();
    // Without a figure there is nothing to lay out, so listeners of the refresh hear nothing while
    // the figure change is still told.
    m_Manager->SetFigure(nullptr);
    EXPECT_EQ((std::vector<std::string>{"event"}), m_Events->m_Log) << "no refresh without a figure";
}

TEST_F(ActionManagerTest, AConversionTheOpponentAimsAtTheFigureLaysOutItsConvertibleAbilityAsTheAlternative)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityCatalog>();
    catalog->EnsureList();
    // The convertible and the basic ability share the category and the alternative's id and differ
    // only in m_StatusKind. If the second marker changed as well, the sub-kind would not be what
    // decides.
    Ref<AbilityDefinition> convertible = Ability(1, Game::Battle::ConversionStatus::kConvertedCategory);
    convertible->m_StatusKind = Game::Battle::ConversionStatus::kConvertedSubKind;
    convertible->m_AltAbilityId = 7;
    Ref<AbilityDefinition> basic = Ability(2, Game::Battle::ConversionStatus::kConvertedCategory);
    basic->m_StatusKind = 1;
    basic->m_AltAbilityId = 7;
    Ref<AbilityDefinition> alternative = Ability(7);
    for (const Ref<AbilityDefinition>& ability : {convertible, basic, alternative})
        catalog->m_Abilities->Add(ability);
    m_Tuning->m_Catalog = catalog;
    Ref<Game::Figures::FigureStats> record = m_Battle->m_FirstFigure->Stats();
    record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
    record->Definition->Abilities = ScriptRuntime::New<Game::Figures::FigureDefinition::EntryList>();
    record->Definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(1, 25));
    record->Definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(2, 50));
    record->Abilities()->Add(convertible);
    record->Abilities()->Add(basic);
    Ref<Game::Abilities::RecordingAbilityBar> markers[2];
    for (Ref<Game::Abilities::RecordingAbilityBar>& marker : markers)
    {
        marker = Made("marker")->AddComponent<Game::Abilities::RecordingAbilityBar>();
        m_Manager->m_Markers->Add(marker);
    }

    // Tells which side's manager carries the status in a case; with None the status is made but
    // added to neither.
    enum class Holder
    {
        None,
        Opponent,
        OwnSide,
    };
    // Only the second case meets both conditions, held by the opponent and aimed at the bound
    // figure; the last two each break one of them.
    const struct
    {
        const char* name;
        Holder holder;
        bool aimedAtTheFigure;
        AbilityDefinition* first;
    } cases[] = {
        {"no conversion", Holder::None, false, convertible.Get()},
        {"the opponent's, aimed at the figure", Holder::Opponent, true, alternative.Get()},
        {"the opponent's, aimed at another figure", Holder::Opponent, false, convertible.Get()},
        {"the side's own, aimed at its figure", Holder::OwnSide, true, convertible.Get()},
    };
    for (const auto& entry : cases)
    {
        Ref<Game::Battle::ConversionStatus> status = ScriptRuntime::New<Game::Battle::ConversionStatus>();
        // The target is the figure's stats record and not the figure, so "aimed at the figure"
        // means the very record that the bound figure returns from Stats().
        status->Target = entry.aimedAtTheFigure ? record : m_Battle->m_SecondFigure->Stats();
        if (entry.holder == Holder::Opponent)
            m_SecondActions->AddStatusEffect(status);
        else if (entry.holder == Holder::OwnSide)
            m_Manager->AddStatusEffect(status);
        // The markers are laid out during the bind, so the status has to be in place before it.
        // From the second case on the same figure is bound again, and that too has to lay them out
        // anew.
        m_Manager->SetFigure(m_Battle->m_FirstFigure);
        EXPECT_EQ(entry.first, markers[0]->Definition().Get()) << entry.name;
        EXPECT_EQ(basic.Get(), markers[1]->Definition().Get()) << entry.name << ": only the convertible sub-kind converts";
        // All cases share one battle, so the status is ended here to keep it from converting the
        // ability in the next case.
        status->End();
    }
}

TEST_F(ActionManagerTest, DisableGreysOnlyWhenAskedAndEnableAlwaysRestoresWhite)
{
    m_Manager->m_MeterSprite = Made("meterSprite")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    m_Manager->m_FrameSprite = Made("frameSprite")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    m_Manager->m_InputBehaviour = Made("input")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
    const float grey = 0.5490196f;

    // The manager is disabled without grey first. The Disable(true) that follows finds it disabled
    // already and must not add the grey afterwards.
    m_Manager->Disable(false);
    EXPECT_TRUE(m_Manager->IsDisabled());
    EXPECT_FALSE(m_Manager->m_InputBehaviour->enabled());
    EXPECT_EQ(1.0f, TintOf(m_Manager->m_MeterSprite).r) << "no grey without greyOut";
    m_Manager->Disable(true);
    EXPECT_EQ(1.0f, TintOf(m_Manager->m_MeterSprite).r) << "a second Disable does nothing";
    m_Manager->Enable();
    EXPECT_TRUE(m_Manager->m_InputBehaviour->enabled());
    EXPECT_EQ(1.0f, TintOf(m_Manager->m_FrameSprite).g);

    // After an Enable the same call takes effect: both sprites get the grey in red, green and
    // blue, while alpha stays at 1 so that they do not turn transparent.
    m_Manager->Disable(true);
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {m_Manager->m_MeterSprite, m_Manager->m_FrameSprite})
    {
        const Sprite2D::Color tint = TintOf(sprite);
        EXPECT_EQ(grey, tint.r);
        EXPECT_EQ(grey, tint.g);
        EXPECT_EQ(grey, tint.b);
        EXPECT_EQ(1.0f, tint.a);
    }
    m_Manager->Enable();
    EXPECT_EQ(1.0f, TintOf(m_Manager->m_MeterSprite).b);
    m_Manager->Enable();
    // The record holds the calls and not their effects: the second Disable and the last Enable are
    // listed although the side was already in that state.
    EXPECT_EQ((std::vector<std::string>{"firstActions.Disable(false)", "firstActions.Disable(true)", "firstActions.Enable()", "firstActions.Disable(true)",
                                        "firstActions.Enable()", "firstActions.Enable()"}),
              TakeRecordedCalls());
}

TEST_F(ActionManagerTest, DiminishingUsesStepDownToTheFloorAndAnyOtherUseResets)
{
    // The first ability diminishes by its own flag. The basic one lacks the flag and is told by
    // its kind 2 and status kind 1, so only a repeated use can lower its multiplier.
    Ref<AbilityDefinition> diminishing = Ability(5, 0, true);
    Ref<AbilityDefinition> basic = Ability(6, 2);
    basic->m_StatusKind = 1;
    Ref<AbilityDefinition> plain = Ability(7);
    // Each use in a row takes 0.1 off the starting 1, which reaches the floor of 0.5 at the fifth
    // use; the three further uses show that it stays there.
    const float expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (float value : expected)
    {
        m_Manager->OnAbilityExecuted(diminishing);
        // Tenths have no exact float form, so the steps are compared with a tolerance, while a
        // reset has to give exactly 1.
        EXPECT_NEAR(value, m_Manager->DiminishingMultiplier(), 1e-5f);
    }
    // An ability that does not diminish puts the multiplier back to 1 at once, however low it was.
    m_Manager->OnAbilityExecuted(plain);
    EXPECT_EQ(1.0f, m_Manager->DiminishingMultiplier());
    m_Manager->OnAbilityExecuted(basic);
    EXPECT_EQ(1.0f, m_Manager->DiminishingMultiplier()) << "the first basic use does not diminish";
    // What counts is the use just before: the first basic use followed the plain ability and left
    // 1, this one follows a basic use and takes off the first 0.1.
    m_Manager->OnAbilityExecuted(basic);
    EXPECT_NEAR(0.9f, m_Manager->DiminishingMultiplier(), 1e-5f) << "a repeated one does";
}

TEST_F(ActionManagerTest, UseCountsRaiseTheirChangesAndUnknownPairsStayUnknown)
{
    Ref<Game::Figures::FigureStats> record = m_Battle->m_FirstFigure->Stats();
    Ref<AbilityDefinition> ability = Ability(9);
    EXPECT_EQ(0, m_Manager->GetUseCount(record, ability));
    m_Manager->ResetUseCount(record, ability);
    // Neither asking for nor resetting an unknown pair may add an entry, and a reset that changes
    // nothing raises no notice.
    EXPECT_TRUE(m_Manager->m_UseCounts.empty());
    EXPECT_TRUE(m_Events->m_Log.empty());

    m_Manager->CountUse(record, ability);
    m_Manager->CountUse(record, ability);
    EXPECT_EQ(2, m_Manager->GetUseCount(record, ability));
    m_Manager->ResetUseCount(record, ability);
    EXPECT_EQ(0, m_Manager->GetUseCount(record, ability));
    // Each notice carries the new count, the reset's 0 included; the calls to GetUseCount add
    // nothing to the log.
    EXPECT_EQ((std::vector<std::string>{"count 1", "count 2", "count 0"}), m_Events->m_Log);
}

TEST_F(ActionManagerTest, TheTeamAverageIsNotANumberForAnEmptyTeam)
{
    m_Manager->SetFigure(m_Battle->m_FirstFigure);
    // The rating is taken from each member's definition, so each one gets its own with a known
    // value.
    for (const Ref<Game::Figures::FigureStats>& member : *m_Battle->m_FirstTeam.Get())
    {
        member->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        member->Definition->BattleValue = 30;
    }
    // The team was built with one member, so the new one is at index 1. The average is (30 + 45) /
    // 2 = 37.5 over a count of 2.
    m_Battle->m_FirstTeam->Add(ScriptRuntime::New<Game::Figures::FigureStats>(7));
    (*m_Battle->m_FirstTeam.Get())[1]->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
    (*m_Battle->m_FirstTeam.Get())[1]->Definition->BattleValue = 45;
    const ActionManager::TeamRating rating = m_Manager->TeamAverage();
    EXPECT_EQ(37.5f, rating.average);
    EXPECT_EQ(2.0f, rating.count);

    m_Battle->m_FirstTeam->Clear();
    const ActionManager::TeamRating empty = m_Manager->TeamAverage();
    // With no members the average is not a number instead of 0, so a caller has to look at the
    // count before using it. The test needs isnan because such a value is not equal even to
    // itself.
    EXPECT_TRUE(std::isnan(empty.average));
    EXPECT_EQ(0.0f, empty.count);
}

TEST_F(ActionManagerTest, RemoteChargeFlagsChangeOnlyInAnOnlineBattle)
{
    m_Manager->MarkRemoteCharging();
    EXPECT_FALSE(m_Manager->RemoteCharging());
    // The flag is set by hand, because only then can it show that the local call leaves it alone;
    // online the same call would clear it.
    m_Manager->m_RemoteChargeDone = true;
    m_Manager->MarkRemoteCharging();
    EXPECT_TRUE(m_Manager->RemoteChargeDone()) << "a local battle changes nothing";

    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    // A setup in this mode makes the battle count as online, which is what lets the calls below
    // take effect.
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    m_Manager->MarkRemoteCharging();
    EXPECT_TRUE(m_Manager->RemoteCharging());
    EXPECT_FALSE(m_Manager->RemoteChargeDone());
    // The two flags replace each other: marking the charge clears the done flag, and marking it
    // done clears the charging flag.
    m_Manager->MarkRemoteChargeDone();
    EXPECT_FALSE(m_Manager->RemoteCharging());
    EXPECT_TRUE(m_Manager->RemoteChargeDone());
    // The current setup is static and would outlive this test, leaving the following ones in an
    // online battle.
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}
TEST_F(ActionManagerTest, TheBoundFiguresAnimationCueLaysTheMarkersAgainUntilAnotherFigureIsBound)
{
    // The refreshes get a recorder of their own, since m_Events also logs "event" for each figure
    // change and the two could not be told apart.
    Ref<Game::Battle::RecordingBattleEvents> refreshes = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
    m_Manager->add_MarkersRefreshed(Game::Battle::BattleEvent<>::Handler(refreshes, &Game::Battle::RecordingBattleEvents::OnEvent));
    m_Manager->SetFigure(m_Battle->m_FirstFigure);
    // The bind lays the markers once by itself; the log is emptied so that only the cue's refresh
    // is counted.
    refreshes->m_Log.clear();
    m_Battle->m_FirstFigure->RaiseAnimationCue();
    EXPECT_EQ(std::vector<std::string>{"event"}, refreshes->m_Log);
    // Binding another figure has to end the subscription to the first. Were it kept, a cue of a
    // figure no longer bound would lay out the markers again.
    m_Manager->SetFigure(m_Battle->m_SecondFigure);
    refreshes->m_Log.clear();
    m_Battle->m_FirstFigure->RaiseAnimationCue();
    EXPECT_TRUE(refreshes->m_Log.empty()) << "the figure swapped out is no longer heard";
    m_Battle->m_SecondFigure->RaiseAnimationCue();
    EXPECT_EQ(std::vector<std::string>{"event"}, refreshes->m_Log);
}

} // namespace
