// The status effects abilities create, by kind: the penalty's clamp of kind 2, the resist
// roll of kind 1 with the boost item's longer stun, the status amount of kind 8 by mode,
// the mode a kind-4 definition gives its second effect, and kinds outside the table.

#include <gtest/gtest.h>

#include "Game/Abilities/RepeatPenaltyStep.h"
#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Items/ItemDefinition.h"

namespace
{
using Game::AbilityEffects::FigureBattleTerms;
using Game::AbilityEffects::StatusCreation;
using Game::AbilityEffects::TestCreatedStatus;
using Game::Abilities::StatusTimer;

float s_Resistance = 0.0f;
float TestResistance(const Game::Figures::FigureStats&)
{
    return s_Resistance;
}

class StatusCreationTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        BuildAbilityBattle();
        FigureBattleTerms::SetResistanceSource(&TestResistance);
        s_Resistance = 0.0f;
    }
    void TearDown() override
    {
        FigureBattleTerms::SetResistanceSource(nullptr);
        if (m_Tracker != nullptr)
            m_Tracker->Dispose();
        m_Tracker = nullptr;
        AbilityBehaviourTest::TearDown();
    }
    static Ref<StatusTimer> Record()
    {
        return ScriptRuntime::New<StatusTimer>();
    }
    // A penalty of the reduction on the ability's next use by the first figure.
    void Penalise(const Ref<AbilityDefinition>& ability, float reduction)
    {
        Ref<Game::Abilities::RepeatPenaltyStep> step = ScriptRuntime::New<Game::Abilities::RepeatPenaltyStep>();
        step->Uses = 1;
        step->Reduction = reduction;
        m_Tuning->m_PenaltySteps = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Abilities::RepeatPenaltyStep>>>();
        m_Tuning->m_PenaltySteps->Add(step);
        ability->set_Diminishes(true);
        m_Tracker = Game::Abilities::RepeatUseTracker::Create(m_Battle);
        m_Tracker->OnAbilityFinished(m_FirstActions, First(), ability);
    }
    Ref<Game::Abilities::RepeatUseTracker> m_Tracker;
};

TEST_F(StatusCreationTest, KindTwoKeepsItsAmountAtMinusHundredAndThePenaltyHalvesBothSigns)
{
    TestCreatedStatus::CreateFor(2);
    Ref<AbilityDefinition> ability = Ability(2);
    Use(ability);
    Ref<StatusTimer> record = Record();
    record->Value = -150;
    m_Behaviour->ApplyStatus(2, record);
    Penalise(ability, 0.5f);
    for (int32_t value : {10, -10})
    {
        record->Value = value;
        m_Behaviour->ApplyStatus(2, record);
    }
    ASSERT_EQ(3u, TestCreatedStatus::Created().size());
    EXPECT_EQ(-100, TestCreatedStatus::Created()[0].amount);
    EXPECT_EQ(5, TestCreatedStatus::Created()[1].amount);
    EXPECT_EQ(-5, TestCreatedStatus::Created()[2].amount);
    EXPECT_EQ(m_SecondActions.Get(), TestCreatedStatus::Created()[0].side.Get()) << "the aimed side";
    EXPECT_EQ(3, m_SecondActions->StatusEffects()->Count());
}

TEST_F(StatusCreationTest, AStunIsResistedByTheTargetsResistanceAndLastsLongerWithTheBoostItem)
{
    TestCreatedStatus::CreateFor(1);
    AddBattlePools();
    Use(Ability(2), 50.0f);
    Ref<StatusTimer> record = Record();
    record->Range1 = Game::Abilities::FloatRange(2.0f, 4.0f);
    struct Case
    {
        float resistance;
        size_t created;
    };
    for (const Case& c : {Case{1.5f, 0u}, Case{0.0f, 10u}})
    {
        s_Resistance = c.resistance;
        TestCreatedStatus::Created().clear();
        for (int i = 0; i < 10; ++i)
            m_Behaviour->ApplyStatus(1, record);
        EXPECT_EQ(c.created, TestCreatedStatus::Created().size()) << c.resistance;
        // Ten resisted messages above the side's figure, and none once the stun applies.
        EXPECT_EQ(10u, ShownPopups().size()) << c.resistance;
    }
    EXPECT_FLOAT_EQ(3.0f, TestCreatedStatus::Created()[0].duration);
    Ref<Game::Items::ItemDefinition> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
    item->Id = Game::AbilityEffects::AbilityBehaviour::BoostItemId;
    First()->HeldItem = item;
    m_Behaviour->ApplyStatus(1, record);
    EXPECT_FLOAT_EQ(4.5f, TestCreatedStatus::Created().back().duration);
    First()->HeldItem = nullptr;
    NuvroEngine::Object::DestroyImmediate(item.Get(), true);
}

TEST_F(StatusCreationTest, KindEightTakesTheStatusAmountOnlyForItsAmountModes)
{
    TestCreatedStatus::CreateFor(8);
    Use(Ability(2), 100.0f);
    Ref<StatusTimer> record = Record();
    record->Value = 7;
    record->AmountRange = Game::Abilities::IntRange(30, 30);
    for (int32_t mode : {2, 1})
    {
        record->Mode = mode;
        m_Behaviour->ApplyStatus(8, record);
    }
    ASSERT_EQ(2u, TestCreatedStatus::Created().size());
    EXPECT_EQ(7, TestCreatedStatus::Created()[0].amount);
    EXPECT_EQ(Game::Abilities::BattleFormulas::StatusAmount(record, First(), 100), TestCreatedStatus::Created()[1].amount);
    EXPECT_EQ(1, TestCreatedStatus::Created()[1].mode);
}

TEST_F(StatusCreationTest, ARecordBuiltFromTheDefinitionTakesItsModeByTheDefinitionsKind)
{
    TestCreatedStatus::CreateFor(2);
    Ref<AbilityDefinition> ability = Ability(2);
    ability->m_SecondaryValue = 4;
    ability->m_StatusMode = 8;
    ability->m_SecondMinimum = 2;
    Use(ability);
    struct Case
    {
        int32_t definitionKind, mode;
    };
    for (const Case& c : {Case{4, 4}, Case{8, 8}, Case{3, 2}})
    {
        ability->m_StatusKind = c.definitionKind;
        TestCreatedStatus::CreateFor(2);
        TestCreatedStatus::Created().clear();
        // Kind 2 records no mode of its own; the captured record shows it through a kind that
        // keeps the mode (8 with a mode that is no amount mode).
        TestCreatedStatus::CreateFor(8);
        m_Behaviour->ApplyStatus(8);
        ASSERT_EQ(1u, TestCreatedStatus::Created().size());
        EXPECT_EQ(c.mode, TestCreatedStatus::Created()[0].mode) << c.definitionKind;
    }
}

TEST_F(StatusCreationTest, KindsOutsideTheTableAndKindsWithoutAClassCreateNothing)
{
    Use(Ability(2));
    for (int32_t kind : {0, 27, 30, 12})
        m_Behaviour->ApplyStatus(kind, Record());
    EXPECT_EQ(0, m_SecondActions->StatusEffects()->Count());
    EXPECT_EQ(0, First()->StatusEffects()->Count());
    EXPECT_FALSE(StatusCreation::IsKnownKind(27));
    EXPECT_TRUE(StatusCreation::HeldByFigure(26));
}
} // namespace
