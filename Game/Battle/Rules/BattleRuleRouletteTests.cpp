// The roulette over a catalogue the test sets and the save data in memory: which rules each
// spin offers as the counter and the rules' last picks and cooldowns say, a spin that a tap
// settles (a preset rule wins; a preset id that names no rule leaves the wheel's choice),
// what the chosen rule writes, and the random team of the rule that gives one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Battle/Rules/BattleRuleRoulette.h"
#include "Game/Battle/Rules/RuleIntroPanel.h"
#include "Game/Battle/Rules/RulesTestSupport.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Tower/TowerFloor.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Battle::BattleRule;
using Game::Battle::BattleRuleCatalog;
using Game::Battle::BattleRuleRoulette;
using Game::Battle::BattleRuleState;
using ScriptRuntime::Ref;

// Gives each test an empty catalogue, a battle set-up and a pointer it can press. Tests add rules,
// make the roulette and then either ask for the candidates directly or run the whole spin by
// frames.
class BattleRuleRouletteTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Answers the routine's tap polling from m_PointerDown for any button; the lambda holds
        // this, so the fakes must not outlive the fixture.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t) { return m_PointerDown; });
        m_Catalog = NuvroEngine::ScriptableObject::CreateInstance<BattleRuleCatalog>();
        m_Catalog->OnEnable();
        // Setting the catalogue also marks it as loaded, so the roulette never goes to the
        // resources.
        BattleRuleCatalog::SetCurrent(m_Catalog);
        m_Setup = ScriptRuntime::New<Game::Battle::BattleSetup>(2);
        // Without a current set-up SpinRoutine ends at its first check.
        Game::Battle::BattleManager::SetCurrentSetup(m_Setup);
        Game::Tower::TowerFloor::ResetStatics();
    }
    void TearDown() override
    {
        Game::Tower::TowerFloor::ResetStatics();
        // The fixture lets go of its script objects before the base class tears down, and the
        // fakes go last.
        m_Catalog = nullptr;
        m_Setup = nullptr;
        m_Roulette = nullptr;
        RulesTest::TearDown();
        m_Fakes.reset();
    }

    // Kind and Id get the same number, so the one argument also names the rule in LastPickKey and
    // in its icon: AddRule(3) gives id 3 and RuleIcon3.
    Ref<BattleRule> AddRule(int32_t kind, bool offered = true, int32_t cooldown = 1)
    {
        Ref<BattleRule> rule = NuvroEngine::ScriptableObject::CreateInstance<BattleRule>();
        rule->Kind = kind;
        rule->Id = kind;
        rule->Offered = offered;
        rule->RepeatCooldown = cooldown;
        rule->IconName = System::String::New("RuleIcon" + std::to_string(kind));
        rule->NameKey = System::String::New("rule_name");
        rule->DescriptionKey = System::String::New("rule_text");
        m_Catalog->Rules->Add(rule);
        return rule;
    }
    // The roulette with its wheel, not started.
    Ref<BattleRuleRoulette> MakeRoulette(bool start)
    {
        GameObjectRef object = Made("roulette");
        // On an inactive object Start does not run, so the test's own calls to BuildCandidates are
        // the only ones that advance the counter.
        if (!start)
            object->SetActive(false);
        m_Roulette = object->AddComponent<BattleRuleRoulette>();
        // The fields are filled after the component is added, which is in time because Start runs
        // only with a later frame.
        m_Roulette->Wheel = object->AddComponent<Game::Battle::SpriteNameCycler>();
        m_Roulette->NameText = Made("ruleName")->AddComponent<RichText::RecordingRichText>();
        m_Roulette->DescriptionText = Made("ruleText")->AddComponent<RichText::RecordingRichText>();
        return m_Roulette;
    }
    // Every call is a spin of its own: it advances the saved counter, so repeated calls in a test
    // walk through the cooldowns.
    std::vector<std::string> Offered()
    {
        m_Roulette->BuildCandidates();
        std::vector<std::string> names;
        for (const auto& name : *m_Roulette->Wheel->Names.Get())
            names.push_back(System::String::Utf8Of(name));
        return names;
    }
    // Runs the spin to its end with a tap after the wind-up.
    void SpinAndTap()
    {
        // These frames have to outlast the one-second wind-up, as a tap during it would go unseen.
        Frames(70);
        m_PointerDown = true;
        // The pointer is down for a single frame, like a real press, and the routine must be
        // polling by then.
        Frames(1);
        m_PointerDown = false;
        // Has to cover the random wait of up to 0.3 seconds and the 0.1 seconds the result is
        // shown, 0.4 in all, or Spinning would still be true.
        Frames(40);
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    bool m_PointerDown = false;
    Game::Figures::TestSaveSystem m_Save;
    Ref<BattleRuleCatalog> m_Catalog;
    Ref<Game::Battle::BattleSetup> m_Setup;
    Ref<BattleRuleRoulette> m_Roulette;
};

using Names = std::vector<std::string>;

// The counter goes from 4 to 5 and then 6, so the differences to the last pick at 5 are 0 and 1,
// far below the cooldown of 50. Only the exemption for a single offered rule lets it through, and
// the second rule, not being offered, must not count.
TEST_F(BattleRuleRouletteTest, ALoneOfferedRuleIsOfferedOnEverySpin)
{
    AddRule(0, true, 50);
    AddRule(1, false);
    MakeRoulette(false);
    m_Save.ints = {{BattleRuleRoulette::kSpinCounterKey, 4}, {BattleRuleRoulette::LastPickKey(0), 5}};
    EXPECT_EQ(Names{"RuleIcon0"}, Offered());
    EXPECT_EQ(Names{"RuleIcon0"}, Offered());
}

TEST_F(BattleRuleRouletteTest, ARuleJustPickedWaitsOutItsCooldown)
{
    AddRule(0, true, 1);
    AddRule(3, true, 2);
    MakeRoulette(false);
    // Both picked on the last spin, counter 7.
    m_Save.ints = {{BattleRuleRoulette::kSpinCounterKey, 7}, {BattleRuleRoulette::LastPickKey(0), 7}, {BattleRuleRoulette::LastPickKey(3), 7}};
    // The counter becomes 8, one spin after both picks: 1 > 1 and 1 > 2 both fail, so the wheel
    // stays empty.
    EXPECT_EQ(Names{}, Offered());
    EXPECT_EQ(8, Game::Figures::SaveSystem::GetInt(BattleRuleRoulette::kSpinCounterKey));
    // At 9 the difference is 2, enough for cooldown 1 but not for cooldown 2.
    EXPECT_EQ(Names{"RuleIcon0"}, Offered());
    // At 10 the difference is 3 and both rules are back, in catalogue order.
    EXPECT_EQ((Names{"RuleIcon0", "RuleIcon3"}), Offered());
}

TEST_F(BattleRuleRouletteTest, ACounterPastTheLimitStartsAgainAtZero)
{
    // At n = 0 a rule with a last pick is offered only for a cooldown below 2.
    AddRule(0, true, 0);
    AddRule(1, true, 1);
    AddRule(2, true, 2);
    AddRule(3, true, 5);
    // This rule gets no last pick below, so it is offered in every round whatever its cooldown;
    // the rule before it has the same cooldown and a pick, for contrast.
    AddRule(4, true, 5);
    MakeRoulette(false);
    // The first value is the last one that still counts up normally; the other three all pass the
    // limit once 1 is added, up to 2147483647, the largest 32-bit value.
    for (const int32_t stored : {2147483636, 2147483637, 2147483640, 2147483646})
    {
        SCOPED_TRACE(stored);
        m_Save.ints = {{BattleRuleRoulette::kSpinCounterKey, stored},
                       {BattleRuleRoulette::LastPickKey(0), stored},
                       {BattleRuleRoulette::LastPickKey(1), stored},
                       {BattleRuleRoulette::LastPickKey(2), stored},
                       {BattleRuleRoulette::LastPickKey(3), stored}};
        const Names offered = Offered();
        const int32_t n = Game::Figures::SaveSystem::GetInt(BattleRuleRoulette::kSpinCounterKey);
        if (stored == 2147483636)
        {
            // Just below the limit the cooldowns count as ever: one spin since every pick.
            EXPECT_EQ(2147483637, n);
            // The difference is 1, so of the picked rules only the one with cooldown 0 passes.
            EXPECT_EQ((Names{"RuleIcon0", "RuleIcon4"}), offered);
        }
        else
        {
            EXPECT_EQ(0, n);
            // The differences are now large negative numbers, so the picked rules with cooldowns 0
            // and 1 come through by the rule for n = 0 alone, while 2 and 5 stay off.
            EXPECT_EQ((Names{"RuleIcon0", "RuleIcon1", "RuleIcon4"}), offered);
        }
    }
}

TEST_F(BattleRuleRouletteTest, TheAdvantageLockIsNeverOnTheWheel)
{
    // Offered, never picked and without a cooldown, so the excluded kind is the only thing that
    // can keep it off the wheel.
    AddRule(9, true, 0);
    AddRule(5, true, 0);
    MakeRoulette(false);
    EXPECT_EQ(Names{"RuleIcon5"}, Offered());
}

TEST_F(BattleRuleRouletteTest, ATapSettlesOnTheShownRuleAndWritesItEverywhere)
{
    m_Texts.AddTable("EN", "Common", "<texts><entry key='rule_name'>Hazards</entry><entry key='rule_text'>They come.</entry></texts>");
    m_Texts.Install();
    Ref<BattleRule> rule = AddRule(0);
    // The values differ from the defaults of 50 and 100, so the checks on the set-up below show
    // that the rule's own settings were copied.
    rule->Settings->MatchValueA = 11;
    rule->Settings->MatchValueB = 22;
    MakeRoulette(true);
    Frames(2);
    // Two frames are enough for Start to run and the routine to reach its wind-up.
    EXPECT_TRUE(m_Roulette->Spinning);
    SpinAndTap();
    EXPECT_FALSE(m_Roulette->Spinning);
    EXPECT_EQ(rule.Get(), BattleRuleState::Rule.Get());
    EXPECT_EQ(rule->Settings.Get(), BattleRuleState::Settings.Get());
    EXPECT_EQ(11, m_Setup->m_ValueA);
    EXPECT_EQ(22, m_Setup->m_ValueB);
    // The save data starts without a counter, so the first spin is number 1, and that number is
    // stored as the pick.
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt(BattleRuleRoulette::LastPickKey(0)));
    EXPECT_EQ("Hazards", System::String::Utf8Of(m_Roulette->NameText->text()));
    EXPECT_EQ("They come.", System::String::Utf8Of(m_Roulette->DescriptionText->text()));
    // The exact list also shows that nothing else was played: one looping sound at the start and
    // one stop sound at the end.
    EXPECT_EQ((std::vector<std::string>{BattleRuleRoulette::kSpinSound, BattleRuleRoulette::kStopSound}), PlayedSounds());
    ASSERT_EQ(2u, m_Sounds->m_Requests.size());
    EXPECT_TRUE(m_Sounds->m_Requests[0].loop);
    EXPECT_EQ(BattleRuleRoulette::kSpinLoopKey, m_Sounds->m_Requests[0].id);
}

TEST_F(BattleRuleRouletteTest, APresetRuleWinsAndAPresetThatNamesNoRuleLeavesTheWheelsChoice)
{
    struct Case
    {
        int32_t ruleNumber;
        int32_t expectedKind;
    };
    AddRule(0);
    // Not offered, so it can never come from the wheel; settling on it proves that the preset
    // replaced the icon.
    AddRule(9, false);
    // Number 9 finds its rule, while 42 finds none and leaves rule 0, the only icon on the wheel.
    for (const Case c : {Case{9, 9}, Case{42, 0}})
    {
        SCOPED_TRACE(c.ruleNumber);
        BattleRuleState::Active = true;
        BattleRuleState::UseAlternateSettings = true;
        BattleRuleState::RuleNumber = c.ruleNumber;
        MakeRoulette(true);
        SpinAndTap();
        ASSERT_NE(nullptr, BattleRuleState::Rule.Get());
        EXPECT_EQ(c.expectedKind, BattleRuleState::Rule->Kind);
        // With the alternate flag set, Settle has to hand over the rule's second settings object,
        // compared here by identity.
        EXPECT_EQ(BattleRuleState::Rule->AlternateSettings.Get(), BattleRuleState::Settings.Get());
        // The roulette of this round is removed so that it does not run on beside the next one.
        NuvroEngine::Object::DestroyImmediate(m_Roulette->gameObject().Get());
    }
}

TEST_F(BattleRuleRouletteTest, AFloorRuleIdThatNamesNoRuleIsLoggedAndNoPreset)
{
    AddRule(0);
    Ref<Game::Tower::TowerFloor> floor = ScriptRuntime::New<Game::Tower::TowerFloor>();
    // Two ids are needed, since a floor with fewer than two is ignored, and both are missing from
    // the catalogue, so either draw ends in the logged error.
    floor->RuleIds->Add(77);
    floor->RuleIds->Add(78);
    Game::Tower::TowerFloor::SetCurrent(floor);
    BattleRuleState::Active = BattleRuleState::Pending = BattleRuleState::StartWithBattle = true;
    // The failed draw returns before it writes the state, so this number stays and the spin
    // settles on rule 0.
    BattleRuleState::RuleNumber = 0;
    LogCapture logs;
    MakeRoulette(true);
    SpinAndTap();
    EXPECT_EQ(1, logs.Count(BattleRuleRoulette::kMissingFloorRuleText));
    ASSERT_NE(nullptr, BattleRuleState::Rule.Get());
    EXPECT_EQ(0, BattleRuleState::Rule->Kind);
}

TEST_F(BattleRuleRouletteTest, WithoutAPendingSetupTheWheelNeverSpins)
{
    AddRule(0);
    // Takes away the set-up that SetUp put in place. Start still fills the wheel, but the routine
    // ends before it sets Spinning, so the tap has nothing to settle.
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
    MakeRoulette(true);
    SpinAndTap();
    EXPECT_FALSE(m_Roulette->Spinning);
    EXPECT_EQ(nullptr, BattleRuleState::Rule.Get());
}

TEST_F(BattleRuleRouletteTest, ARandomTeamTakesEveryOwnedFigureWhenThePlayerOwnsFewerThanThree)
{
    Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    std::vector<Ref<Game::Figures::FigureInstance>> owned;
    // Two owned figures are fewer than a full team of three, so the choice must stop at two rather
    // than repeat one.
    for (int32_t uid : {301, 302})
    {
        owned.push_back(ScriptRuntime::New<Game::Figures::FigureInstance>(uid));
        player->get_Figures()->Add(owned.back());
    }
    // Kind 8 leads Settle to the panel's ShowRandomTeam.
    AddRule(8);
    MakeRoulette(true);
    GameObjectRef panelObject = Made("introPanel");
    panelObject->SetActive(false);
    Ref<Game::Battle::RuleIntroPanel> panel = panelObject->AddComponent<Game::Battle::RuleIntroPanel>();
    panel->Versus = Made("versus")->AddComponent<Game::Battle::VersusPanel>();
    panel->Versus->FirstDisplay = Made("firstDisplay")->AddComponent<Game::Battle::VersusTeamDisplay>();
    panel->Versus->SecondDisplay = Made("secondDisplay")->AddComponent<Game::Battle::VersusTeamDisplay>();
    panel->Versus->ThirdDisplay = Made("thirdDisplay")->AddComponent<Game::Battle::VersusTeamDisplay>();
    // Set after the roulette is made but before any frame runs; Settle needs the panel only at the
    // end of the spin.
    m_Roulette->Panel = panel;
    SpinAndTap();
    const auto& team = player->get_Team();
    ASSERT_EQ(2, team->Count());
    // Two different members, together with the count and the membership checks below, mean that
    // each owned figure was taken exactly once.
    EXPECT_NE((*team.Get())[0].Get(), (*team.Get())[1].Get());
    for (const auto& figure : owned)
        EXPECT_TRUE(player->IsInTeam(figure));
    // Pick 0 on the second display, pick 1 on the first, none on the third.
    EXPECT_EQ((*team.Get())[0].Get(), panel->Versus->SecondDisplay->Shown.Get());
    EXPECT_EQ((*team.Get())[1].Get(), panel->Versus->FirstDisplay->Shown.Get());
    EXPECT_EQ(nullptr, panel->Versus->ThirdDisplay->Shown.Get());
    // The display without a figure is switched off as well as left empty.
    EXPECT_FALSE(panel->Versus->ThirdDisplay->enabled());
    // The player data is a shared instance, so it is cleared to keep this player out of later
    // tests.
    Game::Figures::PlayerData::SetInstance(nullptr);
}
} // namespace
