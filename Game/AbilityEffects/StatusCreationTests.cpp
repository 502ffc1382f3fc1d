// The status effects abilities create, by kind: the penalty's clamp of kind 2, the resist
// roll of kind 1 with the boost item's longer stun, the status amount of kind 8 by mode,
// the mode a kind-4 definition gives its second effect, kinds outside the table, and the
// classes of this library made for their kinds with the record's numbers.

#include <functional>

#include <gtest/gtest.h>

#include "Game/Abilities/RepeatPenaltyStep.h"
#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/AbilityLockStatus.h"
#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/MeterStatuses.h"
#include "Game/AbilityEffects/DodgeCounterEffect.h"
#include "Game/AbilityEffects/PairedStatusEffect.h"
#include "Game/AbilityEffects/ReflectDamageEffect.h"
#include "Game/AbilityEffects/RevengeGuardEffect.h"
#include "Game/AbilityEffects/StatModifierStatus.h"
#include "Game/AbilityEffects/ThornsAuraEffect.h"
#include "Game/AbilityEffects/UnavailableEffect.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Items/ItemDefinition.h"

namespace
{
using Game::AbilityEffects::FigureBattleTerms;
using Game::AbilityEffects::StatusCreation;
using Game::AbilityEffects::TestCreatedStatus;
using Game::Abilities::StatusTimer;

// One number for the whole file, because SetResistanceSource is given a plain function that has no
// fixture to read from. SetUp puts it back to zero, so a value set in one test does not carry over
// into the next.
float s_Resistance = 0.0f;
// The figure is ignored, so with this source in place a test can show that resistance counts, but
// not whose resistance was asked for. The freeze resistance test below takes the source away for
// that reason.
float TestResistance(const Game::Figures::FigureStats&)
{
    return s_Resistance;
}

// Fixture for these tests: each one lets the first figure use an ability, then calls ApplyStatus
// on the resulting behaviour and looks at what reached the second side or figure. The resistance
// source is static state, so it is installed and withdrawn around every test rather than once.
class StatusCreationTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and the battle second. The tests rely on both, and Penalise
        // hands m_Battle to the tracker.
        AbilityBehaviourTest::SetUp();
        BuildAbilityBattle();
        FigureBattleTerms::SetResistanceSource(&TestResistance);
        s_Resistance = 0.0f;
    }
    void TearDown() override
    {
        // The source goes back to null before anything else is taken down, so no later test
        // inherits this file's function.
        FigureBattleTerms::SetResistanceSource(nullptr);
        // Only a test that called Penalise has a tracker. It was created on the battle, so it is
        // disposed and released before the base class tears the scene down.
        if (m_Tracker != nullptr)
            m_Tracker->Dispose();
        m_Tracker = nullptr;
        AbilityBehaviourTest::TearDown();
    }
    static Ref<StatusTimer> Record()
    {
        // A fresh record each time. Fields that a test does not set keep their defaults, so every
        // number that matters to a test is written out in it.
        return ScriptRuntime::New<StatusTimer>();
    }
    // A penalty of the reduction on the ability's next use by the first figure.
    void Penalise(const Ref<AbilityDefinition>& ability, float reduction)
    {
        // A single step, reached after one use, is the whole penalty table: with Uses at 1 and a
        // Reduction of 0.5, the use after the first finished one is worth half.
        Ref<Game::Abilities::RepeatPenaltyStep> step = ScriptRuntime::New<Game::Abilities::RepeatPenaltyStep>();
        step->Uses = 1;
        step->Reduction = reduction;
        m_Tuning->m_PenaltySteps = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Abilities::RepeatPenaltyStep>>>();
        m_Tuning->m_PenaltySteps->Add(step);
        // The ability is marked as one that diminishes before its use is reported, and the steps
        // are already in the tuning by then.
        ability->set_Diminishes(true);
        m_Tracker = Game::Abilities::RepeatUseTracker::Create(m_Battle);
        // Reporting one finished use is what brings the penalty into force. No second use is
        // started: the ApplyStatus calls that follow in the test already get the reduced amount.
        m_Tracker->OnAbilityFinished(m_FirstActions, First(), ability);
    }
    // Null unless Penalise ran. It is kept in the fixture so that the tracker lives until TearDown
    // disposes of it.
    Ref<Game::Abilities::RepeatUseTracker> m_Tracker;
};

TEST_F(StatusCreationTest, KindTwoKeepsItsAmountAtMinusHundredAndThePenaltyHalvesBothSigns)
{
    TestCreatedStatus::CreateFor(2);
    Ref<AbilityDefinition> ability = Ability(2);
    Use(ability);
    Ref<StatusTimer> record = Record();
    // Below the floor on purpose: -150 has to come out as -100.
    record->Value = -150;
    m_Behaviour->ApplyStatus(2, record);
    // The penalty starts only after the first application, so the -100 shows the clamp alone. With
    // the penalty already in force the halving would be mixed into that number.
    Penalise(ability, 0.5f);
    // Both signs go through the same step: 10 * 0.5 gives 5 and -10 * 0.5 gives -5, so a reduction
    // brings an amount nearer to zero and does not simply lower it.
    for (int32_t value : {10, -10})
    {
        record->Value = value;
        m_Behaviour->ApplyStatus(2, record);
    }
    // An assertion rather than an expectation, since the next lines index the list and would read
    // past its end if a status were missing.
    ASSERT_EQ(3u, TestCreatedStatus::Created().size());
    EXPECT_EQ(-100, TestCreatedStatus::Created()[0].amount);
    EXPECT_EQ(5, TestCreatedStatus::Created()[1].amount);
    EXPECT_EQ(-5, TestCreatedStatus::Created()[2].amount);
    EXPECT_EQ(m_SecondActions.Get(), TestCreatedStatus::Created()[0].side.Get()) << "the aimed side";
    // All three stay on the aimed side together; a later one of the same kind does not replace the
    // earlier.
    EXPECT_EQ(3, m_SecondActions->StatusEffects()->Count());
}

TEST_F(StatusCreationTest, AStunIsResistedByTheTargetsResistanceAndLastsLongerWithTheBoostItem)
{
    TestCreatedStatus::CreateFor(1);
    AddBattlePools();
    // Power 50 is half of the scale, so the range 2 to 4 set below gives 2 + 0.5 * 2 = 3 seconds.
    Use(Ability(2), 50.0f);
    Ref<StatusTimer> record = Record();
    record->Range1 = Game::Abilities::FloatRange(2.0f, 4.0f);
    struct Case
    {
        float resistance;
        size_t created;
    };
    // The two resistances lie at the ends of the roll, so the random number cannot change the
    // outcome: 1.5 is above any chance and resists all ten, 0 resists none.
    for (const Case& c : {Case{1.5f, 0u}, Case{0.0f, 10u}})
    {
        s_Resistance = c.resistance;
        TestCreatedStatus::Created().clear();
        for (int i = 0; i < 10; ++i)
            m_Behaviour->ApplyStatus(1, record);
        // The created list is cleared for each case but the popups are not. The first case leaves
        // ten messages, and the second must still find ten, which shows that a stun that applies
        // adds none.
        EXPECT_EQ(c.created, TestCreatedStatus::Created().size()) << c.resistance;
        // Ten resisted messages above the side's figure, and none once the stun applies.
        EXPECT_EQ(10u, ShownPopups().size()) << c.resistance;
    }
    // The last case had resistance 0, so the list still holds its ten stuns, and the one applied
    // further down cannot be resisted either.
    EXPECT_FLOAT_EQ(3.0f, TestCreatedStatus::Created()[0].duration);
    Ref<Game::Items::ItemDefinition> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
    item->Id = Game::AbilityEffects::AbilityBehaviour::BoostItemId;
    // The user of the ability holds the item, not the figure being stunned. The length goes from 3
    // to 3 * 1.5 = 4.5.
    First()->HeldItem = item;
    m_Behaviour->ApplyStatus(1, record);
    EXPECT_FLOAT_EQ(4.5f, TestCreatedStatus::Created().back().duration);
    // The figure lets go of the item before it is destroyed, so it is not left holding a destroyed
    // object during teardown.
    First()->HeldItem = nullptr;
    NuvroEngine::Object::DestroyImmediate(item.Get(), true);
}

// Without a source of its own, the resistance is the aimed figure's freeze resistance, which
// a worn item's traits raise.
TEST_F(StatusCreationTest, AStunIsResistedByTheAimedFiguresFreezeResistance)
{
    // Undoes what SetUp installed, so that the figure's own value is read.
    FigureBattleTerms::SetResistanceSource(nullptr);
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
        Second()->FreezeResistance = c.resistance;
        // The user gets the opposite value: 0 when the target has 1.5, and 1.5 when the target has
        // 0. If the user's resistance were read by mistake, the two counts would come out swapped.
        First()->FreezeResistance = 1.5f - c.resistance;
        TestCreatedStatus::Created().clear();
        for (int i = 0; i < 10; ++i)
            m_Behaviour->ApplyStatus(1, record);
        EXPECT_EQ(c.created, TestCreatedStatus::Created().size()) << c.resistance;
    }
    First()->FreezeResistance = 0.0f;
    Second()->FreezeResistance = 0.0f;
}

TEST_F(StatusCreationTest, APeriodicStunShowsItsTextOverTheAimedFigure)
{
    AddBattlePools();
    Use(Ability(2), 50.0f);
    Ref<StatusTimer> record = Record();
    // Both ends of each range are equal, so the power has no influence on the lengths in this
    // test.
    record->Range1 = Game::Abilities::FloatRange(4.0f, 4.0f);
    record->Range2 = Game::Abilities::FloatRange(1.0f, 1.0f);
    record->Range3 = Game::Abilities::FloatRange(2.0f, 2.0f);
    m_Behaviour->ApplyStatus(21, record);
    ASSERT_TRUE(m_SecondActions->HasStatus<Game::AbilityEffects::PeriodicStunStatus>());
    EXPECT_EQ(1u, ShownPopups().size());
}

TEST_F(StatusCreationTest, KindEightTakesTheStatusAmountOnlyForItsAmountModes)
{
    TestCreatedStatus::CreateFor(8);
    Use(Ability(2), 100.0f);
    Ref<StatusTimer> record = Record();
    record->Value = 7;
    record->AmountRange = Game::Abilities::IntRange(30, 30);
    // Mode 2 takes the record's Value as it is, hence 7. Mode 1 works the amount out from
    // AmountRange instead and ignores the 7.
    for (int32_t mode : {2, 1})
    {
        record->Mode = mode;
        m_Behaviour->ApplyStatus(8, record);
    }
    ASSERT_EQ(2u, TestCreatedStatus::Created().size());
    EXPECT_EQ(7, TestCreatedStatus::Created()[0].amount);
    // The expected amount is asked of the formula with the same record, user and power, because it
    // may depend on the figure's stats. The record still has mode 1 from the last pass.
    EXPECT_EQ(Game::Abilities::BattleFormulas::StatusAmount(record, First(), 100), TestCreatedStatus::Created()[1].amount);
    EXPECT_EQ(1, TestCreatedStatus::Created()[1].mode);
}

TEST_F(StatusCreationTest, ARecordBuiltFromTheDefinitionTakesItsModeByTheDefinitionsKind)
{
    TestCreatedStatus::CreateFor(2);
    Ref<AbilityDefinition> ability = Ability(2);
    // Three different numbers in three fields, so the mode that comes out tells which field it was
    // read from.
    ability->m_SecondaryValue = 4;
    ability->m_StatusMode = 8;
    ability->m_SecondMinimum = 2;
    Use(ability);
    struct Case
    {
        int32_t definitionKind, mode;
    };
    // Kind 4 reads m_SecondaryValue (4), kind 8 reads m_StatusMode (8), and kind 3, standing for
    // the remaining case, reads m_SecondMinimum (2).
    for (const Case& c : {Case{4, 4}, Case{8, 8}, Case{3, 2}})
    {
        ability->m_StatusKind = c.definitionKind;
        TestCreatedStatus::CreateFor(2);
        TestCreatedStatus::Created().clear();
        // Kind 2 records no mode of its own; the captured record shows it through a kind that
        // keeps the mode (8 with a mode that is no amount mode).
        TestCreatedStatus::CreateFor(8);
        // Without a record argument the behaviour builds one from the definition at the time of
        // the call, so the kind changed after Use still takes effect.
        m_Behaviour->ApplyStatus(8);
        ASSERT_EQ(1u, TestCreatedStatus::Created().size());
        EXPECT_EQ(c.mode, TestCreatedStatus::Created()[0].mode) << c.definitionKind;
    }
}

TEST_F(StatusCreationTest, KindsOutsideTheTableAndKindsWithoutAClassCreateNothing)
{
    Use(Ability(2));
    // None of these may fail or leave anything behind: the call returns without a status on the
    // aimed side or on the user's figure.
    for (int32_t kind : {0, 27, 30, 23})
        m_Behaviour->ApplyStatus(kind, Record());
    EXPECT_EQ(0, m_SecondActions->StatusEffects()->Count());
    EXPECT_EQ(0, First()->StatusEffects()->Count());
    EXPECT_FALSE(StatusCreation::IsKnownKind(27));
    EXPECT_TRUE(StatusCreation::HeldByFigure(26));
}

// One record whose every number differs, applied at power 50 (t = 0.5): Range1 gives 3,
// Range2 2, Range3 6 and Range4 1.
TEST_F(StatusCreationTest, EachClassIsMadeForItsKindWithTheRecordsNumbers)
{
    // The stun's text needs the popups.
    AddBattlePools();
    // Half power puts every range at its midpoint, and it also decides the shatter's intensity
    // below.
    Use(Ability(2), 50.0f);
    Ref<StatusTimer> record = Record();
    record->Value = 3;
    record->Mode = 2;
    record->Duration = 0.4f;
    record->Strength = 2.5f;
    record->Flag = true;
    record->Range1 = Game::Abilities::FloatRange(2.0f, 4.0f);
    record->Range2 = Game::Abilities::FloatRange(1.0f, 3.0f);
    record->Range3 = Game::Abilities::FloatRange(4.0f, 8.0f);
    record->Range4 = Game::Abilities::FloatRange(0.5f, 1.5f);
    // The listener must be attached before the first status is applied, since it collects only
    // what is reported from then on.
    m_Records->ListenForStatuses(m_SecondActions);
    using Check = std::function<void(Game::Abilities::StatusEffect*)>;
    struct Case
    {
        int32_t kind;
        Check check;
    };
    // The null pointer passed first is never read; it only carries the wanted type into the
    // lambda. The result is null when the effect is of another class, which each check asserts
    // before reading fields.
    const auto as = [](auto* typed, Game::Abilities::StatusEffect* effect) { return dynamic_cast<decltype(typed)>(effect); };
    const Case cases[] = {
        {1,
         [&](Game::Abilities::StatusEffect* e) {
             auto* freeze = as((Game::AbilityEffects::FreezeStatus*)nullptr, e);
             ASSERT_NE(nullptr, freeze);
             EXPECT_EQ(m_SecondActions.Get(), freeze->Battler.Get());
             EXPECT_FLOAT_EQ(3.0f, freeze->Remaining);
         }},
        {8,
         [&](Game::Abilities::StatusEffect* e) {
             auto* modifier = as((Game::AbilityEffects::StatModifierStatus*)nullptr, e);
             ASSERT_NE(nullptr, modifier);
             // The record's Mode becomes the stat index. Its Duration of 0.4 becomes the float
             // bonus, while the status's own duration is the 3 from Range1.
             EXPECT_EQ(2, modifier->StatIndex);
             EXPECT_EQ(3, modifier->IntBonus);
             EXPECT_TRUE(modifier->Timed);
             EXPECT_FLOAT_EQ(0.4f, modifier->FloatBonus);
             EXPECT_FLOAT_EQ(3.0f, modifier->Duration);
         }},
        {11,
         [&](Game::Abilities::StatusEffect* e) {
             auto* lock = as((Game::AbilityEffects::AbilityLockStatus*)nullptr, e);
             ASSERT_NE(nullptr, lock);
             EXPECT_EQ(m_SecondActions.Get(), lock->Side.Get());
             EXPECT_EQ(0, lock->Style);
             EXPECT_FLOAT_EQ(3.0f, lock->Duration);
         }},
        {14,
         [&](Game::Abilities::StatusEffect* e) {
             auto* gain = as((Game::AbilityEffects::MeterGainStatus*)nullptr, e);
             ASSERT_NE(nullptr, gain);
             // As with the modifier, the record's Duration serves as an amount here, not as a
             // time.
             EXPECT_FLOAT_EQ(0.4f, gain->Amount);
         }},
        {15,
         [&](Game::Abilities::StatusEffect* e) {
             auto* drain = as((Game::AbilityEffects::MeterDrainStatus*)nullptr, e);
             ASSERT_NE(nullptr, drain);
             EXPECT_EQ(3, drain->Ticks);
             EXPECT_FLOAT_EQ(3.0f, drain->Drain);
             EXPECT_FLOAT_EQ(2.5f, drain->Interval);
         }},
        {19,
         [&](Game::Abilities::StatusEffect* e) {
             auto* shatter = as((Game::AbilityEffects::MeterShatterStatus*)nullptr, e);
             ASSERT_NE(nullptr, shatter);
             EXPECT_FLOAT_EQ(3.0f, shatter->Duration);
             // Power 50 is 0.5, and twice that is exactly the limit of 1.
             EXPECT_FLOAT_EQ(1.0f, shatter->Intensity) << "twice the power, at most 1";
         }},
        {21,
         [&](Game::Abilities::StatusEffect* e) {
             auto* stun = as((Game::AbilityEffects::PeriodicStunStatus*)nullptr, e);
             ASSERT_NE(nullptr, stun);
             EXPECT_FLOAT_EQ(3.0f, stun->Duration);
             // The order is easy to mix up: Range3 gives the period (6) and Range2 the length of
             // each stun (2).
             EXPECT_FLOAT_EQ(6.0f, stun->Period);
             EXPECT_FLOAT_EQ(2.0f, stun->StunLength);
         }},
        {29,
         [&](Game::Abilities::StatusEffect* e) {
             auto* jam = as((Game::AbilityEffects::AbilityJamStatus*)nullptr, e);
             ASSERT_NE(nullptr, jam);
             EXPECT_FLOAT_EQ(3.0f, jam->Duration);
             // Range2 and Range3 are the two ends of the waver, Strength the interval and Range4
             // the lock.
             EXPECT_FLOAT_EQ(2.0f, jam->WaverMin);
             EXPECT_FLOAT_EQ(6.0f, jam->WaverMax);
             EXPECT_FLOAT_EQ(2.5f, jam->Interval);
             EXPECT_FLOAT_EQ(1.0f, jam->LockDuration);
         }},
    };
    for (const Case& c : cases)
    {
        m_Records->m_Added.clear();
        m_Behaviour->ApplyStatus(c.kind, record);
        ASSERT_EQ(1u, m_Records->m_Added.size()) << "kind " << c.kind;
        // The checks are shared lambdas, so the trace adds the kind to their failures. A failed
        // assertion inside one leaves only that lambda, and the loop goes on to the next kind.
        SCOPED_TRACE(c.kind);
        c.check(m_Records->m_Added[0].Get());
        // Each status is ended before the next kind is applied, so that it cannot influence the
        // one after it.
        m_Records->m_Added[0]->End();
    }
    m_Records->m_Added.clear();
    EXPECT_TRUE(TestCreatedStatus::Created().empty()) << "no stand-in took part";
}

// The guard, counter and dodge classes from the same kind of record at power 50: Range1
// gives 3, Range2 2, Range3 6, the amount range 6 and the second amount range 2. The
// figure's kinds sit on the aimed figure, the others on the aimed side.
TEST_F(StatusCreationTest, TheGuardCounterAndDodgeClassesAreMadeForTheirKinds)
{
    Use(Ability(2), 50.0f);
    Ref<StatusTimer> record = Record();
    record->Value = 3;
    record->Mode = 2;
    record->Strength = 2.5f;
    record->ObjectA = System::String::New("GuardStrike");
    // At half power 4 to 8 gives 6. The second amount range has equal ends and stays 2 at any
    // power.
    record->AmountRange = Game::Abilities::IntRange(4, 8);
    record->AltAmountRange = Game::Abilities::IntRange(2, 2);
    record->Range1 = Game::Abilities::FloatRange(2.0f, 4.0f);
    record->Range2 = Game::Abilities::FloatRange(1.0f, 3.0f);
    record->Range3 = Game::Abilities::FloatRange(4.0f, 8.0f);
    m_Records->ListenForStatuses(m_SecondActions);
    using Check = std::function<void(Game::Abilities::StatusEffect*)>;
    const auto as = [](auto* typed, Game::Abilities::StatusEffect* effect) { return dynamic_cast<decltype(typed)>(effect); };
    const struct
    {
        int32_t kind;
        // Tells the loop where to look: on the aimed figure's own list or among the effects the
        // aimed side reported.
        bool onFigure;
        Check check;
    } cases[] = {
        {7, false,
         [&](Game::Abilities::StatusEffect* e) {
             auto* dodge = as((Game::AbilityEffects::DodgeCounterEffect*)nullptr, e);
             ASSERT_NE(nullptr, dodge);
             // Strength counts in hundredths here: 2.5 * 100 = 250.
             EXPECT_EQ(250, dodge->DodgeBonus);
             EXPECT_EQ(3, dodge->CounterDamage);
             EXPECT_FLOAT_EQ(3.0f, dodge->Duration);
         }},
        {9, true,
         [&](Game::Abilities::StatusEffect* e) {
             auto* reflect = as((Game::AbilityEffects::ReflectDamageEffect*)nullptr, e);
             ASSERT_NE(nullptr, reflect);
             // The effect is held by the figure but still keeps a reference to that figure's side.
             EXPECT_EQ(m_SecondActions.Get(), reflect->Side.Get());
             EXPECT_FLOAT_EQ(3.0f, reflect->Duration);
         }},
        {10, true,
         [&](Game::Abilities::StatusEffect* e) {
             auto* unavailable = as((Game::AbilityEffects::UnavailableEffect*)nullptr, e);
             ASSERT_NE(nullptr, unavailable);
             EXPECT_FLOAT_EQ(3.0f, unavailable->TimeLeft);
         }},
        {13, false,
         [&](Game::Abilities::StatusEffect* e) {
             auto* thorns = as((Game::AbilityEffects::ThornsAuraEffect*)nullptr, e);
             ASSERT_NE(nullptr, thorns);
             EXPECT_FLOAT_EQ(3.0f, thorns->Duration);
             EXPECT_FLOAT_EQ(2.5f, thorns->StunChance);
         }},
        {24, true,
         [&](Game::Abilities::StatusEffect* e) {
             auto* guard = as((Game::AbilityEffects::RevengeGuardEffect*)nullptr, e);
             ASSERT_NE(nullptr, guard);
             // The text in the record's ObjectA arrives as the state name.
             EXPECT_EQ("GuardStrike", System::String::Utf8Of(guard->StrikeState));
             EXPECT_FLOAT_EQ(3.0f, guard->Duration);
             EXPECT_FLOAT_EQ(6.0f, guard->SavedShare);
             EXPECT_FLOAT_EQ(2.0f, guard->DamageReduction);
         }},
        {28, false,
         [&](Game::Abilities::StatusEffect* e) {
             auto* paired = as((Game::AbilityEffects::PairedStatusEffect*)nullptr, e);
             ASSERT_NE(nullptr, paired);
             // The pair links both sides: the user's comes first, the aimed one second.
             EXPECT_EQ(m_FirstActions.Get(), paired->SideA.Get());
             EXPECT_EQ(m_SecondActions.Get(), paired->SideB.Get());
             EXPECT_EQ((std::vector<int32_t>{2, 6, 2}), (std::vector<int32_t>{paired->AmountA, paired->AmountB, paired->AmountC}));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        m_Records->m_Added.clear();
        // The listener hears only the side, so a figure's effect is found by its position: a new
        // one is appended, and its index is the count from before the call.
        const int32_t before = Second()->Statuses->Count();
        m_Behaviour->ApplyStatus(c.kind, record);
        Ref<Game::Abilities::StatusEffect> made;
        if (c.onFigure)
        {
            ASSERT_EQ(before + 1, Second()->Statuses->Count());
            made = (*Second()->Statuses.Get())[before];
        }
        else
        {
            // At least one report is enough here, and the first is the one checked, unlike the
            // exact count of one in the test above.
            ASSERT_FALSE(m_Records->m_Added.empty());
            made = m_Records->m_Added[0];
        }
        c.check(made.Get());
        made->End();
    }
    m_Records->m_Added.clear();
}
} // namespace
