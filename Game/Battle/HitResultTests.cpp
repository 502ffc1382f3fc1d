// The hit record's three constructors, its defaults and its total.

#include "Game/Battle/HitResult.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleSceneTestSupport.h"

namespace
{
using Game::Battle::DamageInfo;

// Adds no members of its own; both tests use the scene fixture as it stands.
class HitResultTest : public BattleSceneTest
{
};

// Runs one table of expectations over a record from each constructor, so a field that a
// constructor is not given has to show its default.
TEST_F(HitResultTest, EachConstructorSetsItsFieldsAndLeavesTheDefaults)
{
    auto attacker = ScriptRuntime::New<Game::Figures::FigureStats>(1);
    auto target = ScriptRuntime::New<Game::Figures::FigureStats>(2);
    const ScriptRuntime::Ref<DamageInfo> byAmount = ScriptRuntime::New<DamageInfo>(12, 1, false);
    const ScriptRuntime::Ref<DamageInfo> byParties = ScriptRuntime::New<DamageInfo>(attacker, target);
    const ScriptRuntime::Ref<DamageInfo> byType = ScriptRuntime::New<DamageInfo>(10, 3, 4, attacker, target);
    struct Case
    {
        const char* name;
        // Borrowed pointers: the references above own the records and outlive the table.
        const DamageInfo* hit;
        int32_t amount, typeBonus, attackerType, sourceKind;
        bool sourceFlag;
        const ScriptRuntime::Object* attacker;
    };
    // Where no type is passed, the attacker's type reads 6; the third constructor passes 4. The
    // first constructor's 1 and false come back as kind and flag, while the two that take parties
    // read kind 2 and flag true.
    const Case cases[] = {{"amount", byAmount.Get(), 12, 0, 6, 1, false, nullptr},
                          {"parties", byParties.Get(), 0, 0, 6, 2, true, attacker.Get()},
                          {"type", byType.Get(), 10, 3, 4, 2, true, attacker.Get()}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.amount, c.hit->amount) << c.name;
        EXPECT_EQ(0, c.hit->criticalBonus) << c.name;
        EXPECT_EQ(c.typeBonus, c.hit->typeBonus) << c.name;
        EXPECT_EQ(c.attackerType, c.hit->extraClass()) << c.name;
        EXPECT_EQ(c.sourceKind, c.hit->kind()) << c.name;
        EXPECT_EQ(c.sourceFlag, c.hit->sourceFlag) << c.name;
        EXPECT_EQ(c.attacker, c.hit->attacker.Get()) << c.name;
        EXPECT_FALSE(c.hit->avoided()) << c.name;
        EXPECT_EQ(1, c.hit->count) << c.name;
        EXPECT_TRUE(c.hit->scatter() && c.hit->showNumbers() && c.hit->showText && c.hit->knockout) << c.name;
        EXPECT_EQ(nullptr, c.hit->ability()) << c.name;
        EXPECT_TRUE(c.hit->directHit) << c.name;
        EXPECT_FALSE(c.hit->suppressesReactions || c.hit->IsCounter() || c.hit->forcedMiss) << c.name;
    }
}

TEST_F(HitResultTest, TheTotalIsTheSumOfTheThreeAmountsAndADodgeKeepsIt)
{
    // Both bonuses start at 0, so the total is the bare 12.
    ScriptRuntime::Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(12, 2, true);
    EXPECT_EQ(12, hit->Total());
    hit->amount = 10;
    hit->criticalBonus = 5;
    hit->typeBonus = 3;
    // The dodge is set before the total is read, and 10 + 5 + 3 must still give 18.
    hit->dodged = true;
    EXPECT_EQ(18, hit->Total());
    EXPECT_EQ(5, hit->bonusAmount());
    EXPECT_EQ(3, hit->extraAmount());
    // One past the largest 32-bit value must come out as the smallest, written below as a
    // subtraction because 2147483648 does not fit a 32-bit literal.
    hit->amount = 2147483647;
    hit->criticalBonus = 1;
    hit->typeBonus = 0;
    EXPECT_EQ(-2147483647 - 1, hit->Total()) << "the sum wraps as 32-bit integers do";
}
} // namespace
