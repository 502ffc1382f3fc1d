// The picker's rules: one table of rule kinds, comparisons, team-size bounds and figure
// requirements over one figure, the eligibility and defeat that refuse a figure under any
// rule, and placing on a slot, dropping the held figure and closing the information panel.

#include "Game/Online/Screen/PvpTeamPicker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/FigureTestSupport.h"
#include "Game/Map/TestMapScene.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Battle::BattleSetup;
using Game::Battle::FigureRequirement;
using Game::Battle::TeamRequirement;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Online::PvpTeamPicker;
using Game::Online::TeamSlot;
using Game::Online::TeamStage;
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// One row of the rule table, copied field by field into a TeamRequirement by WithRules. The
// defaults let a row stop early, so {4} is a complete rule. The count's condition stands before
// the value's comparison, so {2, 2, 0, 0, 1} asks for a level greater than 2.
struct Rule
{
    // In the table 0 tests the definition id, 1 a tag, 2 the level, 3 the bonus, 4 accepts any
    // figure, 5 tests the team size, 6 the type and 7 the paint. Kind 8 stands for an unknown
    // kind, which must refuse.
    int32_t kind;
    // The right-hand side for the id, level, bonus and type rows; the figure's own number is the
    // left-hand side.
    int32_t value = 0;
    // Set only in the team-size rows, where it is weighed against the case's team number.
    int32_t count = 0;
    // How a team-size row uses the count: 0 wants the team below it, 2 below it less one, and 3
    // holds whatever the count. With count 3 and condition 2, teams of 0 and 1 pass, and 2 fails
    // because 2 is not below 3 - 1.
    int32_t condition = 0;
    // 0 is equal, 1 greater, 2 less, 3 at least and 4 at most. A number outside 0 to 4 must
    // refuse, even where the two values are equal.
    int32_t comparison = 0;
    const char* text = "";
};

// Gives each test one figure with known numbers, and on request a picker with a stage and a model
// pool. The table's expected answers depend on the numbers set in SetUp, so changing one there
// changes which rows should hold.
class PvpTeamPickerRulesTest : public Game::Figures::FigureLoopTest
{
protected:
    void SetUp() override
    {
        FigureLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        // The pool is static and outlives a test. Models left from an earlier one would upset the
        // free counts that the placing and dropping tests compare.
        Game::Core::ObjectPool::ResetStatics();
        // Definition 7 of type 3 tagged "fire"; the figure is at level 2 with a bonus of 4
        // and no paint.
        m_Definition = m_Figures.Definition(7);
        m_Definition->TeamEligible = true;
        m_Definition->Element = 3;
        // One flag is on and the other off, so the two flag rows of the table must give opposite
        // answers.
        m_Definition->IsEnabled = true;
        m_Definition->InBlindBoxPool = false;
        m_Definition->Tags = ScriptRuntime::New<FigureDefinition::TagList>();
        m_Definition->Tags->Add(System::String::New("fire"));
        // The last part of this path has to match the name of the object MakePicker puts in the
        // pool, or spawning would not draw on the models that FreeModels counts.
        m_Definition->DisplayPrefabName = System::String::New("Figures/Model7");
        // The last argument is the level, 2, which the level rows compare against.
        m_Figure = Fighting(m_Figures.Owned(m_Definition, 1, 2));
        m_Figure->BattleBonus = 4;
    }
    void TearDown() override
    {
        // The picker and the objects are let go before the pool and the base fixture are torn
        // down, the reverse of the order in which they were built.
        m_Picker = nullptr;
        m_Objects.clear();
        Game::Core::ObjectPool::ResetStatics();
        FigureLoopTest::TearDown();
    }
    // Zero health counts as defeated and is refused under any rule, so a figure needs some health
    // before another reason can decide its case.
    static Ref<FigureInstance> Fighting(Ref<FigureInstance> figure)
    {
        figure->CurrentHealth = 10;
        return figure;
    }
    static Ref<BattleSetup> WithRules(std::initializer_list<Rule> rules)
    {
        Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(3);
        // The list is created even when there are no rules. An empty list refuses every figure,
        // while a set-up fresh from its constructor refuses none on account of rules.
        setup->m_Requirements = ScriptRuntime::New<System::Collections::Generic::List<Ref<TeamRequirement>>>();
        for (const Rule& rule : rules)
        {
            Ref<TeamRequirement> made = ScriptRuntime::New<TeamRequirement>();
            made->m_Kind = rule.kind;
            made->m_Value = rule.value;
            made->m_Count = rule.count;
            // The two comparisons are separate fields: this one belongs to the team count, the
            // next to the figure's value.
            made->m_CountComparison = rule.condition;
            made->m_ValueComparison = rule.comparison;
            made->m_Key = System::String::New(rule.text);
            setup->m_Requirements->Add(made);
        }
        return setup;
    }
    // Fills the other list of the set-up, the requirements on the figure itself. Here an empty
    // list allows the figure, the opposite of an empty rule list. The catalogue id is not set, so
    // the name requirement has its own test that builds its set-up by hand.
    static Ref<BattleSetup> WithRequirements(std::initializer_list<std::pair<int32_t, int32_t>> requirements)
    {
        Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(3);
        setup->m_FigureRequirements = ScriptRuntime::New<System::Collections::Generic::List<Ref<FigureRequirement>>>();
        for (const auto& [kind, value] : requirements)
        {
            Ref<FigureRequirement> made = ScriptRuntime::New<FigureRequirement>();
            made->m_Kind = kind;
            made->m_Value = value;
            setup->m_FigureRequirements->Add(made);
        }
        return setup;
    }
    Ref<GameObject> Made(const std::string& name)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        // Holds a reference until TearDown, so a test may drop its own and the object still stays.
        m_Objects.push_back(made);
        return made;
    }
    // A picker bound to a player whose team holds the figures, on a stage of three slots
    // with stand points and markers, and a pool of the figures' models.
    void MakePicker(const std::vector<Ref<FigureInstance>>& team)
    {
        m_Player = ScriptRuntime::New<Game::Figures::PlayerData>();
        for (const Ref<FigureInstance>& figure : team)
        {
            m_Player->Figures->Add(figure);
            // This is the player's team, not the battle team. The battle team starts empty and
            // gains a figure only once it is placed.
            m_Player->AddToTeam(figure);
        }
        m_Picker = Made("picker")->AddComponent<PvpTeamPicker>();
        m_Picker->Owner = m_Player;
        m_Picker->Stage = Made("stage")->AddComponent<TeamStage>();
        // The step is added before the value is used, so the stand points of slots A, B and C lie
        // at x = 10, 20 and 30.
        float x = 0;
        // Goes over the addresses of the stage's fields, so that the assignment in the loop fills
        // the stage and not a copy.
        for (Ref<TeamSlot>* slot : {&m_Picker->Stage->SlotA, &m_Picker->Stage->SlotB, &m_Picker->Stage->SlotC})
        {
            *slot = Made("slot")->AddComponent<TeamSlot>();
            (*slot)->StandPoint = Made("stand")->transform();
            (*slot)->StandPoint->set_position(Vector3{x += 10, 2, 0});
            (*slot)->Marker = Made("marker")->transform();
        }
        Ref<GameObject> model = Made("Model7");
        model->SetActive(false);
        // Two models are pooled, so a test sees one spawn as a fall from 2 to 1, and a wrongly
        // repeated spawn as 0.
        Game::Core::ObjectPool::Instance()->CreatePool(model, 2);
    }
    // Shows whether a model was taken out or put back: 2 means none is out, 1 means one is.
    size_t FreeModels() const { return Game::Core::ObjectPool::Instance()->FreeObjects("Model7").size(); }

    // Shared by every figure made from it, so changing its eligibility or name in a test changes
    // them all at once.
    Ref<FigureDefinition> m_Definition;
    Ref<FigureInstance> m_Figure;
    Ref<Game::Figures::PlayerData> m_Player;
    Ref<PvpTeamPicker> m_Picker;
    std::vector<Ref<GameObject>> m_Objects;
};

// Calls the static check directly, with no picker. Rules are alternatives: one that holds is
// enough, as in the row where id 99 fails and kind 4 then accepts. Requirements are alternatives
// too, as the row with one of two shows.
TEST_F(PvpTeamPickerRulesTest, OneRuleHoldingLetsTheFigureJoinAndARuleListWithoutOneRefusesIt)
{
    const struct
    {
        const char* name;
        Ref<BattleSetup> setup;
        // The number of figures already in the team, passed straight to the check; the team-size
        // rows are the ones that vary it.
        int32_t team;
        bool allowed;
    } cases[] = {
        {"no set-up", nullptr, 0, true},
        {"no rules, no requirements", ScriptRuntime::New<BattleSetup>(3), 0, true},
        {"empty rule list", WithRules({}), 0, false},
        {"id", WithRules({{0, 7}}), 0, true},
        {"other id", WithRules({{0, 8}}), 0, false},
        {"tag", WithRules({{1, 0, 0, 0, 0, "fire"}}), 0, true},
        {"other tag", WithRules({{1, 0, 0, 0, 0, "ice"}}), 0, false},
        {"level equal", WithRules({{2, 2, 0, 0, 0}}), 0, true},
        {"level greater", WithRules({{2, 2, 0, 0, 1}}), 0, false},
        {"level less", WithRules({{2, 3, 0, 0, 2}}), 0, true},
        {"level at least", WithRules({{2, 2, 0, 0, 3}}), 0, true},
        {"level at most", WithRules({{2, 1, 0, 0, 4}}), 0, false},
        {"operator 5", WithRules({{2, 2, 0, 0, 5}}), 0, false},
        {"operator -1", WithRules({{2, 2, 0, 0, -1}}), 0, false},
        {"bonus at least", WithRules({{3, 4, 0, 0, 3}}), 0, true},
        {"bonus greater", WithRules({{3, 4, 0, 0, 1}}), 0, false},
        {"any", WithRules({{4}}), 0, true},
        {"team below count - 1, empty", WithRules({{5, 0, 3, 2}}), 0, true},
        {"team below count - 1, one", WithRules({{5, 0, 3, 2}}), 1, true},
        {"team below count - 1, two", WithRules({{5, 0, 3, 2}}), 2, false},
        {"team below count", WithRules({{5, 0, 2, 0}}), 1, true},
        {"team at count", WithRules({{5, 0, 2, 4}}), 2, false},
        {"team condition always", WithRules({{5, 0, 0, 3}}), 3, true},
        {"team condition 5", WithRules({{5, 0, 9, 5}}), 0, false},
        {"type", WithRules({{6, 3}}), 0, true},
        {"other type", WithRules({{6, 4}}), 0, false},
        {"paint", WithRules({{7}}), 0, false},
        {"kind 8", WithRules({{8}}), 0, false},
        {"second rule holds", WithRules({{0, 99}, {4}}), 0, true},
        {"rules before requirements", [] {
             // The level requirement of 1 lies below the figure's level 2, yet the expected answer
             // is a refusal, because the empty rule list is asked first and settles it.
             Ref<BattleSetup> setup = WithRequirements({{0, 1}});
             setup->m_Requirements = ScriptRuntime::New<System::Collections::Generic::List<Ref<TeamRequirement>>>();
             return setup;
         }(),
         0, false},
        {"level requirement", WithRequirements({{0, 2}}), 0, true},
        {"level requirement above", WithRequirements({{0, 3}}), 0, false},
        {"bonus requirement above", WithRequirements({{1, 5}}), 0, false},
        {"second flag", WithRequirements({{3, 0}}), 0, false},
        {"first flag", WithRequirements({{4, 0}}), 0, true},
        {"one requirement of two", WithRequirements({{3, 0}, {1, 4}}), 0, true},
        {"empty requirement list", WithRequirements({}), 0, true},
    };
    // The row's name goes into the failure message, since all rows share this one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, PvpTeamPicker::IsFigureAllowedFor(m_Figure.Get(), c.setup.Get(), c.team)) << c.name;
}

TEST_F(PvpTeamPickerRulesTest, AFigureNotEligibleOrDefeatedIsRefusedUnderAnyRule)
{
    // Kind 4 accepts any figure, so a refusal below can come only from the figure's eligibility or
    // health.
    Ref<BattleSetup> anyFigure = WithRules({{4}});
    m_Definition->TeamEligible = false;
    EXPECT_FALSE(PvpTeamPicker::IsFigureAllowedFor(m_Figure.Get(), anyFigure.Get(), 0));
    EXPECT_FALSE(PvpTeamPicker::IsFigureAllowedFor(m_Figure.Get(), nullptr, 0));
    // Eligibility is put back first, which leaves zero health as the sole reason for the next
    // refusal.
    m_Definition->TeamEligible = true;
    m_Figure->CurrentHealth = 0;
    EXPECT_FALSE(PvpTeamPicker::IsFigureAllowedFor(m_Figure.Get(), anyFigure.Get(), 0));
    // A missing figure is refused even with no set-up, the case that lets a valid figure through.
    EXPECT_FALSE(PvpTeamPicker::IsFigureAllowedFor(nullptr, nullptr, 0));
}

TEST_F(PvpTeamPickerRulesTest, PlacingSpawnsTheModelOnTheStandPointAndAddsTheFigureToTheBattleTeam)
{
    MakePicker({m_Figure});
    Ref<TeamSlot> slot = m_Picker->Stage->SlotB;
    // No frame is run after this call, so the checks below require the model to stand in its place
    // at once, without the slide that follows a drag.
    m_Picker->PlaceFigure(m_Figure, slot);
    EXPECT_EQ(m_Figure.Get(), slot->Figure.Get());
    ASSERT_NE(nullptr, slot->Model.Get());
    EXPECT_EQ(1u, FreeModels());
    const Vector3 at = slot->Model->transform()->position();
    // Slot B is the second of the three, hence 10 + 10.
    EXPECT_EQ(20.0f, at.x);
    EXPECT_EQ(2.0f, at.y);
    EXPECT_NEAR(0.7f, slot->Model->transform()->localScale().x, 1e-6f);
    EXPECT_TRUE(m_Player->IsInBattleTeam(m_Figure));
}

TEST_F(PvpTeamPickerRulesTest, PlacingOnAnOccupiedSlotOrATeamMemberOrARefusedFigureChangesAndSpawnsNothing)
{
    // Made from the same eligible definition, so what stops this figure is the occupied slot and
    // not a rule.
    Ref<FigureInstance> second = Fighting(m_Figures.Owned(m_Definition, 2, 1));
    // Definition 9 is not marked eligible here. The figure has health, so being defeated cannot be
    // what refuses it.
    Ref<FigureInstance> refused = Fighting(m_Figures.Owned(m_Figures.Definition(9), 3, 1));
    MakePicker({m_Figure, second, refused});
    m_Picker->PlaceFigure(m_Figure, m_Picker->Stage->SlotA);
    ASSERT_EQ(1u, FreeModels());

    // The four calls fail for different reasons in turn: slot A is taken, the figure is already in
    // the battle team, the figure is refused, and there is no figure. The last three aim at empty
    // slots, so the slot is not what stops them.
    m_Picker->PlaceFigure(second, m_Picker->Stage->SlotA);
    m_Picker->PlaceFigure(m_Figure, m_Picker->Stage->SlotC);
    m_Picker->PlaceFigure(refused, m_Picker->Stage->SlotB);
    m_Picker->PlaceFigure(nullptr, m_Picker->Stage->SlotB);
    EXPECT_EQ(1u, FreeModels());
    EXPECT_EQ(m_Figure.Get(), m_Picker->Stage->SlotA->Figure.Get());
    EXPECT_EQ(nullptr, m_Picker->Stage->SlotB->Figure.Get());
    EXPECT_EQ(nullptr, m_Picker->Stage->SlotC->Figure.Get());
    EXPECT_EQ(1, m_Player->get_BattleTeam()->Count());
}

TEST_F(PvpTeamPickerRulesTest, DroppingTheHeldFigureReturnsItsModelToThePoolAndShowsTheStageAgain)
{
    MakePicker({m_Figure});
    m_Picker->DropHeldFigure();
    EXPECT_EQ(2u, FreeModels()) << "nothing held, nothing dropped";

    // Sets up by hand what lifting a figure off a card leaves behind: a spawned model at the held
    // scale of 0.7 and the figure it stands for.
    m_Picker->HeldModel = Game::Core::ObjectPool::Spawn(System::String::New("Figures/Model7"), Vector3{1, 1, 1});
    m_Picker->HeldModel->transform()->set_localScale(Vector3{0.7f, 0.7f, 0.7f});
    m_Picker->HeldFigure = m_Figure;
    // Dropping clears the picker's own reference, so this one is kept to read the model's scale
    // afterwards.
    Ref<GameObject> model = m_Picker->HeldModel;
    // The markers are shown first, so that finding one hidden afterwards proves the drop hid it.
    m_Picker->Stage->ShowEmptySlotMarkers();
    m_Picker->DropHeldFigure();
    m_Loop.Frame();
    EXPECT_EQ(2u, FreeModels());
    // The next spawn may hand out this same model, so it must not keep the held size of 0.7.
    EXPECT_EQ(1.0f, model->transform()->localScale().x);
    EXPECT_EQ(nullptr, m_Picker->HeldModel.Get());
    EXPECT_EQ(nullptr, m_Picker->HeldFigure.Get());
    EXPECT_FALSE(m_Picker->Stage->SlotA->Marker->gameObject()->activeSelf());
    EXPECT_FALSE(m_Player->IsInBattleTeam(m_Figure));
}

// Kept outside the fixture because the handler is a plain function with no object to reach. It
// outlives a test, so the test sets it to zero before subscribing.
int s_InfoClosed = 0;
void CountInfoClosed()
{
    ++s_InfoClosed;
}

TEST_F(PvpTeamPickerRulesTest, ClosingTheInfoPanelNeedsItShownWithASelection)
{
    MakePicker({m_Figure});
    m_Picker->InfoPanel = Made("info")->AddComponent<Game::Online::FigureInfoPanel>();
    Ref<Game::Online::PvpFigureCard> card = Made("card")->AddComponent<Game::Online::PvpFigureCard>();
    s_InfoClosed = 0;
    m_Picker->add_InfoClosed(&CountInfoClosed);

    // A hidden panel with a card selected comes first, then a shown panel with none. Each breaks
    // just one of the two conditions, and neither may raise the event.
    m_Picker->InfoPanel->gameObject()->SetActive(false);
    m_Picker->SelectedCard = card;
    m_Picker->CloseInfoPanel();
    EXPECT_EQ(card.Get(), m_Picker->SelectedCard.Get()) << "hidden";
    m_Picker->InfoPanel->gameObject()->SetActive(true);
    m_Picker->SelectedCard = nullptr;
    m_Picker->CloseInfoPanel();
    EXPECT_TRUE(m_Picker->InfoPanel->gameObject()->activeSelf()) << "nothing selected";
    EXPECT_EQ(0, s_InfoClosed);

    // Now both conditions hold, so one close has to hide the panel, clear the selection, hide the
    // markers and raise the event once.
    m_Picker->SelectedCard = card;
    m_Picker->Stage->ShowEmptySlotMarkers();
    m_Picker->CloseInfoPanel();
    EXPECT_FALSE(m_Picker->InfoPanel->gameObject()->activeSelf());
    EXPECT_EQ(nullptr, m_Picker->SelectedCard.Get());
    EXPECT_FALSE(m_Picker->Stage->SlotC->Marker->gameObject()->activeSelf());
    EXPECT_EQ(1, s_InfoClosed);
    m_Picker->remove_InfoClosed(&CountInfoClosed);
}
// The picked figure's name must contain the catalogue figure's name, with case ignored: "Red FOX
// Kit" contains "Fox", while "Wolf" does not.
TEST_F(PvpTeamPickerRulesTest, ANameRequirementHoldsWhenTheNameHoldsTheCatalogFiguresInEitherCase)
{
    Game::Map::TestMapTuning tuning;
    // The check takes no catalogue as an argument, so the test supplies one through the map
    // tuning.
    tuning.figureCatalog = m_Figures.Asset<Game::Core::FigureCatalog>();
    Ref<FigureDefinition> fox = m_Figures.Definition(12);
    fox->Name = System::String::New("Fox");
    tuning.figureCatalog->Figures->Add(fox);
    const struct
    {
        const char* name; // the picked figure's definition name
        int32_t figureId;
        bool allowed;
    } cases[] = {
        {"Red FOX Kit", 12, true},
        {"fox", 12, true},
        {"Wolf", 12, false},
        {"Red Fox", 13, false}, // no catalogue figure of that id
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture's figure refers to this definition, so renaming it changes the picked figure
        // for each row.
        m_Definition->Name = System::String::New(c.name);
        Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(3);
        setup->m_FigureRequirements = ScriptRuntime::New<System::Collections::Generic::List<Ref<FigureRequirement>>>();
        Ref<FigureRequirement> requirement = ScriptRuntime::New<FigureRequirement>();
        // Kind 2 names its catalogue figure through the figure id and not through the value. Id 13
        // is not in the catalogue, so that row refuses although the name contains "Fox".
        requirement->m_Kind = 2;
        requirement->m_FigureId = c.figureId;
        setup->m_FigureRequirements->Add(requirement);
        EXPECT_EQ(c.allowed, PvpTeamPicker::IsFigureAllowedFor(m_Figure.Get(), setup.Get(), 0));
    }
}
} // namespace
