// The records that travel with a battle: a new set-up's defaults and which kinds are
// session battles, the team rule's clone, the entry record's values, and the accessory
// effect runner with the first-side flag its moments carry.

#include <gtest/gtest.h>

#include <vector>

#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/BattleSceneTestSupport.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/ValueHolder.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using Game::Battle::BattleSetup;
using ScriptRuntime::Ref;

using BattleRecordsTest = BattleSceneTest;

// Covers what BattleSetup::ctor assigns (the 3, the 50s, the -1s, the texts) and what it leaves
// alone: m_Mode, m_LauncherCode, m_Tier and m_Requirements are not set there and must still read 0
// or null.
TEST_F(BattleRecordsTest, ANewSetupHoldsItsDefaults)
{
    Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(0);
    EXPECT_EQ(0, setup->m_Kind);
    EXPECT_EQ(3, setup->m_LauncherValue);
    EXPECT_EQ(50, setup->m_ValueA);
    EXPECT_EQ(50, setup->m_ValueB);
    for (int32_t value : {setup->m_ArenaId, setup->m_AnnouncerVoice, setup->m_FirstAccessory, setup->m_SecondAccessory})
        EXPECT_EQ(-1, value);
    for (const Ref<System::String>& text : {setup->m_OpponentName, setup->m_TextB, setup->m_TextC, setup->m_TextD, setup->m_ProgressKey})
    {
        // Asserted rather than expected, because the next line dereferences the text.
        ASSERT_NE(nullptr, text.Get());
        EXPECT_EQ("", text->ToUtf8());
    }
    EXPECT_EQ(nullptr, setup->m_Requirements.Get());
    EXPECT_EQ(0, setup->m_Mode);
    EXPECT_EQ(0, setup->m_LauncherCode);
    EXPECT_EQ(0, setup->m_Tier);
    EXPECT_FALSE(setup->m_DefaultMusic->ToUtf8().empty());
}

// The cases sit on both sides of each edge, 2 and 3, then 5 and 6, with -1 and 177 as values
// further out.
TEST_F(BattleRecordsTest, OnlyKindsThreeToFiveAreSessionBattles)
{
    const struct
    {
        int32_t kind;
        bool session;
    } cases[] = {{-1, false}, {0, false}, {1, false}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}, {177, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.session, ScriptRuntime::New<BattleSetup>(c.kind)->IsSessionBattle()) << c.kind;
}

// The numbers set differ from one another (2, 1, 54, 3, 4), so a Clone that swapped two of the
// fields would fail here.
TEST_F(BattleRecordsTest, AClonedRequirementCopiesEveryFieldAndSharesItsKey)
{
    Ref<Game::Battle::TeamRequirement> rule = ScriptRuntime::New<Game::Battle::TeamRequirement>();
    rule->set_Kind(2);
    rule->set_Count(1);
    rule->set_Value(54);
    rule->set_CountComparison(3);
    rule->set_ValueComparison(4);
    rule->set_MustMatch(true);
    Ref<Game::Battle::TeamRequirement> copy = rule->Clone();
    EXPECT_NE(rule.Get(), copy.Get());
    // No key has been set yet, so this pins that a null key is copied as null.
    EXPECT_EQ(nullptr, copy->Key().Get());
    EXPECT_EQ(2, copy->Kind());
    EXPECT_EQ(1, copy->Count());
    EXPECT_EQ(54, copy->Value());
    EXPECT_EQ(3, copy->CountComparison());
    EXPECT_EQ(4, copy->ValueComparison());
    EXPECT_TRUE(copy->MustMatch());

    rule->set_Key(System::String::New("set"));
    // Compares addresses, not text: a Clone that made a new string with the same characters would
    // fail.
    EXPECT_EQ(rule->Key().Get(), rule->Clone()->Key().Get());
}

TEST_F(BattleRecordsTest, TheEntryRecordStartsEmptyWithItsThreeValuesAndNoIndex)
{
    Ref<Game::Battle::BattleEntryRecords> record = ScriptRuntime::New<Game::Battle::BattleEntryRecords>();
    ASSERT_NE(nullptr, record->m_Entries.Get());
    EXPECT_EQ(0, record->m_Entries->Length());
    EXPECT_EQ((std::vector<int32_t>{50, 50, 50, -1}), (std::vector<int32_t>{record->m_ValueA, record->m_ValueB, record->m_ValueC, record->m_Index}));
}

TEST_F(BattleRecordsTest, AValueHolderInTheSceneStartsWithFourAndAHalf)
{
    Ref<Game::Battle::ValueHolder> holder = AddSceneScript<Game::Battle::ValueHolder>("values");
    EXPECT_EQ(4, holder->m_IntValue);
    EXPECT_EQ(0.5f, holder->m_FloatValue);
}

// Keeps the flags in arrival order, one list per event, so a test can check how often each event
// came as well as which side it told.
class SideFlagListener : public ScriptRuntime::Object
{
public:
    void OnStarted(bool firstSide) { m_Started.push_back(firstSide); }
    void OnCue(bool firstSide) { m_Cues.push_back(firstSide); }
    std::vector<bool> m_Started;
    std::vector<bool> m_Cues;
};

// One visual and one listener serve both runners, while gauge, item and action manager are per
// side. The side flag has its source in BuildBattleScene, which calls set_IsFirstSide(true) on
// m_FirstGauge alone.
TEST_F(BattleRecordsTest, TheEffectRunnerKeepsItsPartsTakesTheGaugesItemAndTellsItsSide)
{
    using Game::Battle::AccessoryEffectRunner;
    BuildBattleScene();
    Ref<Game::Battle::AccessoryVisual> visual = AddSceneScript<Game::Battle::AccessoryVisual>("visual");
    Ref<SideFlagListener> listener = ScriptRuntime::New<SideFlagListener>();
    for (const Ref<Game::Battle::RecordingAccessoryGauge>& gauge : {m_FirstGauge, m_SecondGauge})
    {
        // Set before the runner is made, so its constructor already finds the item on the gauge.
        gauge->m_Item = ScriptRuntime::New<Game::Core::AccessoryItem>();
        const Ref<Game::Battle::ActionManager> actions = gauge == m_FirstGauge ? Ref<Game::Battle::ActionManager>(m_FirstActions) : Ref<Game::Battle::ActionManager>(m_SecondActions);
        Ref<AccessoryEffectRunner> runner = ScriptRuntime::New<AccessoryEffectRunner>(Ref<Game::Battle::AccessoryGauge>(gauge), visual, actions);
        EXPECT_EQ(gauge.Get(), runner->Gauge().Get());
        EXPECT_EQ(visual.Get(), runner->Visual().Get());
        EXPECT_EQ(actions.Get(), runner->Manager().Get());
        EXPECT_EQ(gauge->Item().Get(), runner->Item().Get());
        runner->add_Started(AccessoryEffectRunner::SideEvent::Handler(listener, &SideFlagListener::OnStarted));
        runner->add_Cue(AccessoryEffectRunner::SideEvent::Handler(listener, &SideFlagListener::OnCue));
        runner->RaiseStarted();
        runner->RaiseCue();
    }
    // The first pass adds true, the second false; an event lost or raised twice would change the
    // length, a wrong side the values.
    EXPECT_EQ((std::vector<bool>{true, false}), listener->m_Started);
    EXPECT_EQ((std::vector<bool>{true, false}), listener->m_Cues);
}
} // namespace

// Gives the listener a script class, as the battle's own types have. The body is empty because the
// handlers are bound through C++ member pointers, not looked up by name.
NUVRO_SCRIPT_CLASS(SideFlagListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "SideFlagListener") {}
