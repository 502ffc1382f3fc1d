// The small effect pieces on the real player loop: owned item counts by id, dice rolls over
// the seeded engine generator, and the two turning components.

#include <gtest/gtest.h>

#include <set>

#include "Game/AbilityEffects/DiceRoll.h"
#include "Game/AbilityEffects/HealInfo.h"
#include "Game/AbilityEffects/IntPair.h"
#include "Game/AbilityEffects/OwnedItemCount.h"
#include "Game/AbilityEffects/Spinners.h"
#include "Game/Figures/TestFigures.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::AbilityEffects::ConstantRotation;
using Game::AbilityEffects::DiceRoll;
using Game::AbilityEffects::OwnedItemCount;
using Game::AbilityEffects::SpinAboutVertical;
using ScriptRuntime::Ref;

// The dice tests draw from the engine's generator and the spinner tests read and write Euler
// angles, so the random and quaternion calls are registered for each test, after the base fixture
// has set the script loop up.
class AbilityEffectsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
        RegisterQuaternionInternalCalls();
    }
};

// Equality looks at the id alone: 7 with a count of 1 equals 7 with a count of 40, but not 8 with
// the same count.
TEST_F(AbilityEffectsTest, OwnedItemsAreTheSameItemByIdAndAddingOneCountsItsRecordUp)
{
    EXPECT_TRUE(OwnedItemCount::New(7, 1)->Equals(*OwnedItemCount::New(7, 40).Get()));
    EXPECT_FALSE(OwnedItemCount::New(7, 1)->Equals(*OwnedItemCount::New(8, 1).Get()));

    Ref<OwnedItemCount::List> items = ScriptRuntime::New<OwnedItemCount::List>();
    items->Add(OwnedItemCount::New(3, 2));
    // Id 3 is already listed with a count of 2, so its record goes to 3 in place. Id 9 is missing:
    // the first call appends a record with a count of 1 and the second raises that to 2, which
    // leaves two records in the order they were first added.
    OwnedItemCount::AddById(*items.Get(), 3);
    OwnedItemCount::AddById(*items.Get(), 9);
    OwnedItemCount::AddById(*items.Get(), 9);
    ASSERT_EQ(2, items->Count());
    EXPECT_EQ(3, (*items.Get())[0]->Id);
    EXPECT_EQ(3, (*items.Get())[0]->Count);
    EXPECT_EQ(9, (*items.Get())[1]->Id);
    EXPECT_EQ(2, (*items.Get())[1]->Count);
}

TEST_F(AbilityEffectsTest, DiceRollsNeverGoBelowZeroAndFacelessDiceGiveOne)
{
    // The result is the sum of the dice plus the bonus, raised to 0 when negative: two one-faced
    // dice with -10 make -8 and so 0, while three faceless dice with 1 make 3 + 1 = 4.
    struct Case
    {
        int32_t count, sides, bonus;
        int32_t expected;
    } cases[] = {
        {0, 6, 4, 4},     // no dice: the bonus alone
        {0, 6, -4, 0},    // never below 0
        {-3, 6, 2, 2},    // a negative count rolls nothing
        {3, 1, 0, 3},     // one face: each die gives 1
        {3, 0, 1, 4},     // no faces: each die still gives 1
        {2, 1, -10, 0},   // a bonus below minus the sum
        {2, 1, -2, 0},
    };
    // The seed cannot change an expected value, because no case really throws a die with more than
    // one face.
    NuvroEngine::Random::InitState(7);
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, DiceRoll::RollStatic(c.count, c.sides, c.bonus)) << c.count << "d" << c.sides << "+" << c.bonus;
}

TEST_F(AbilityEffectsTest, ADiceRollDrawsEachDieInOrderFromTheSharedGenerator)
{
    // The expected sum is drawn by hand first: the bonus of 5, then one draw for each of the four
    // eight-sided dice. The upper bound is 9 because it is itself never drawn.
    NuvroEngine::Random::InitState(2026);
    int32_t expected = 5;
    for (int die = 0; die < 4; ++die)
        expected += NuvroEngine::Random::Range(1, 9);
    // This fifth draw marks where the generator must stand after four dice. Once the roll is
    // replayed from the same seed, the next draw has to equal it, so a roll that drew too few or
    // too many numbers would show up.
    const int32_t following = NuvroEngine::Random::Range(1, 9);

    Ref<DiceRoll> roll = ScriptRuntime::New<DiceRoll>();
    roll->ctor(4, 8, 5);
    NuvroEngine::Random::InitState(2026);
    EXPECT_EQ(expected, roll->Roll());
    EXPECT_EQ(following, NuvroEngine::Random::Range(1, 9)) << "four draws, no more";

    // The throws carry on from the seed above, so they are the same in each run. The set must hold
    // exactly 1 to 4, which catches both a face that never comes up and a value outside the die.
    std::set<int32_t> seen;
    for (int i = 0; i < 300; ++i)
    {
        const int32_t value = DiceRoll::RollStatic(1, 4, 0);
        seen.insert(value);
    }
    EXPECT_EQ((std::set<int32_t>{1, 2, 3, 4}), seen);
}

TEST_F(AbilityEffectsTest, SpinAboutVerticalTurnsAHundredDegreesASecondAndKeepsItsTilt)
{
    NovaBehaviour* behaviour = AddScript<SpinAboutVertical>("spinner");
    SpinAboutVertical& spinner = ScriptOf<SpinAboutVertical>(behaviour);
    // The tilt of 20 degrees about x tells the axes apart: a turn about the object's own tilted
    // axis would change x and z as well, while one about the vertical changes y alone.
    spinner.transform()->set_eulerAngles(NuvroEngine::Vector3{20.0f, 30.0f, 0.0f});
    m_Loop.Frame(0.1);
    // The angle is read back after the first frame, which is only required to have turned at all.
    // The two later frames last 0.25 + 0.125 = 0.375 s, and at 100 degrees a second that is 37.5
    // more.
    const float afterStart = spinner.transform()->eulerAngles().y;
    EXPECT_GT(afterStart, 30.0f) << "the first frame turns already";
    m_Loop.Frame(0.25);
    m_Loop.Frame(0.125);
    const NuvroEngine::Vector3 angles = spinner.transform()->eulerAngles();
    EXPECT_NEAR(20.0f, angles.x, 1e-3f);
    EXPECT_NEAR(afterStart + 37.5f, angles.y, 1e-3f);
    EXPECT_NEAR(0.0f, angles.z, 1e-3f);
}

TEST_F(AbilityEffectsTest, ConstantRotationTurnsByItsStepEveryFrameWhateverTheFrameTime)
{
    NovaBehaviour* behaviour = AddScript<ConstantRotation>("rotor");
    ConstantRotation& rotor = ScriptOf<ConstantRotation>(behaviour);
    // Three frames of 5 degrees make 15, though their lengths differ widely and add up to 0.62 s;
    // a step scaled by time would give another angle.
    rotor.Step = NuvroEngine::Vector3{0.0f, 5.0f, 0.0f};
    for (double frame : {0.1, 0.5, 0.02})
        m_Loop.Frame(frame);
    EXPECT_NEAR(15.0f, rotor.transform()->eulerAngles().y, 1e-3f);
}
} // namespace

namespace
{
using Game::AbilityEffects::HealInfo;
using Game::Figures::TestFigures;

TEST_F(AbilityEffectsTest, AHealAddsWhatFitsUnderTheTargetsMaximum)
{
    Ref<Game::Figures::FigureStats> healer = TestFigures::Fighter(1, 10);
    struct Case
    {
        // The applied part is the smaller of the amount and the room left: 90 of 100 takes 10 out
        // of 30. WasFull follows the health before the heal, so a heal of 0 applies nothing yet is
        // not full. With INT32_MAX, adding the amount to the health before limiting it would
        // overflow.
        int32_t health, maximum, amount;
        int32_t applied;
        bool wasFull;
    } cases[] = {
        {90, 100, 30, 10, false},
        {100, 100, 30, 0, true},
        {40, 100, 30, 30, false},
        {0, 100, 0, 0, false},
        {10, 100, INT32_MAX, 90, false},
    };
    for (const Case& c : cases)
    {
        // Fighter takes the maximum before the current health, the reverse of the order in the
        // table.
        Ref<Game::Figures::FigureStats> target = TestFigures::Fighter(2, 10, c.maximum, c.health);
        Ref<HealInfo> heal = ScriptRuntime::New<HealInfo>(healer, target, c.amount);
        EXPECT_EQ(c.amount, heal->Amount);
        EXPECT_EQ(c.applied, heal->Applied) << c.health << "/" << c.maximum << " + " << c.amount;
        EXPECT_EQ(c.wasFull, heal->WasFull);
        EXPECT_TRUE(heal->Enabled);
        EXPECT_EQ(healer.Get(), heal->Source.Get());
        EXPECT_EQ(target.Get(), heal->Target.Get());
    }

    // A heal made from an amount alone has no target to measure room against, so nothing counts as
    // applied.
    Ref<HealInfo> amountOnly = ScriptRuntime::New<HealInfo>(25);
    EXPECT_EQ(25, amountOnly->Amount);
    EXPECT_EQ(0, amountOnly->Applied);
    EXPECT_EQ(nullptr, amountOnly->Target.Get());
    EXPECT_TRUE(amountOnly->Enabled);
    EXPECT_FALSE(amountOnly->WasFull);
}
} // namespace
