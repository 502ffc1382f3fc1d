// The team rules of a battle against a team: the comparison codes, each rule kind's count
// in one table, the chosen item with and without negation, and the rule list in order.

#include "Game/Collection/TeamRequirementCheck.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Figures/TestFigures.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Battle::BattleSetup;
using Game::Battle::TeamRequirement;
using Game::Collection::TeamRequirementCheck;
using Game::Figures::FigureDefinition;
using ScriptRuntime::Ref;

// Arguments left out stay at zero, and the key is set just when a tag is given. The negate flag
// travels in MustMatch: the chosen-item cases below show that true asks for an item that differs
// from the amount.
Ref<TeamRequirement> Rule(int32_t kind, int32_t countCode, int32_t amount, int32_t matchValue = 0, int32_t valueCode = 0, const char* tag = nullptr,
                          bool negate = false)
{
    Ref<TeamRequirement> rule = ScriptRuntime::New<TeamRequirement>();
    rule->set_Kind(kind);
    rule->set_CountComparison(countCode);
    rule->set_Count(amount);
    rule->set_Value(matchValue);
    rule->set_ValueComparison(valueCode);
    if (tag != nullptr)
        rule->set_Key(System::String::New(tag));
    rule->set_MustMatch(negate);
    return rule;
}

class TeamRequirementCheckTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Two figures of definition 5 (element 2, tagged "Sky"), level 4 and 9, abilities
        // 1 and 3, the second painted; one of definition 6 (element 4), level 12.
        Ref<FigureDefinition> five = m_Figures.Definition(5);
        five->Element = 2;
        five->Tags->Add(System::String::New("Sky"));
        Ref<FigureDefinition> six = m_Figures.Definition(6);
        six->Element = 4;
        m_Team = ScriptRuntime::New<TeamRequirementCheck::FigureList>();
        // The counts below follow from this table: levels 4, 9 and 12, ability counts 1, 3 and 0.
        // Paint 0 and paint -1 both have to count as unpainted, as the painted rule expects
        // exactly one figure.
        struct Member
        {
            Ref<FigureDefinition> definition;
            int32_t level;
            int32_t abilities;
            int32_t paint;
        } members[] = {{five, 4, 1, 0}, {five, 9, 3, 2}, {six, 12, 0, -1}};
        // Unique ids run from 1, so the two figures sharing definition 5 are still separate owned
        // figures.
        int32_t uid = 1;
        for (const Member& member : members)
        {
            Ref<Game::Figures::FigureInstance> figure = m_Figures.Owned(member.definition, uid++);
            figure->Level = member.level;
            figure->UnlockedAbilityCount = member.abilities;
            figure->PaintId = member.paint;
            m_Team->Add(figure);
        }
        // The set-up is left without a rule list, which EveryRuleOfTheListMustPass relies on for
        // its second check.
        m_Setup = ScriptRuntime::New<BattleSetup>(0);
    }
    void TearDown() override
    {
        // The script references are let go before the base fixture's tear-down, the reverse of the
        // order in SetUp.
        m_Team = nullptr;
        m_Setup = nullptr;
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }

    Game::Figures::TestFigures m_Figures;
    Ref<TeamRequirementCheck::FigureList> m_Team;
    Ref<BattleSetup> m_Setup;
};

TEST_F(TeamRequirementCheckTest, ComparisonCodes)
{
    // Codes 0 to 4 have a true and a false case apiece. Equal operands tell strict from inclusive:
    // 2 against 2 fails codes 1 and 2 but passes 3 and 4. The unknown codes 7 and -1 also get
    // equal operands, so falling through to equality would show up as true.
    struct Case
    {
        int32_t a;
        int32_t code;
        int32_t b;
        bool expected;
    } cases[] = {
        {2, 0, 2, true}, {2, 0, 3, false}, {3, 1, 2, true}, {2, 1, 2, false}, {1, 2, 2, true}, {2, 2, 2, false},
        {2, 3, 2, true}, {1, 3, 2, false}, {2, 4, 2, true}, {3, 4, 2, false}, {2, 7, 2, false}, {2, -1, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TeamRequirementCheck::CompareValues(c.a, c.code, c.b)) << c.a << " code " << c.code << " " << c.b;
}

TEST_F(TeamRequirementCheckTest, EachKindCountsItsFiguresAndComparesTheCount)
{
    // Arguments of Rule run kind, count code, amount, value, value code. Rule(2, 0, 2, 8, 1)
    // counts levels above 8, finds 9 and 12, and 2 equals 2. Rule(2, 0, 2, 4, 4) finds just the
    // level 4 figure, and 1 is not 2. With value code 9 no figure compares true, so the count is 0
    // and equals the amount 0.
    struct Case
    {
        const char* name;
        Ref<TeamRequirement> rule;
        bool expected;
    } cases[] = {
        {"two figures of one definition count twice", Rule(0, 0, 2, 5), true},
        {"at least one of a definition", Rule(0, 3, 1, 6), true},
        {"none of a missing definition", Rule(0, 3, 1, 7), false},
        {"tagged figures", Rule(1, 0, 2, 0, 0, "Sky"), true},
        {"a tag is matched exactly", Rule(1, 3, 1, 0, 0, "sky"), false},
        {"levels above 8", Rule(2, 0, 2, 8, 1), true},
        {"levels at most 4", Rule(2, 0, 2, 4, 4), false},
        {"abilities at least 1", Rule(3, 0, 2, 1, 3), true},
        {"a value code outside the five counts nothing", Rule(3, 0, 0, 1, 9), true},
        {"the team's size", Rule(5, 0, 3), true},
        {"the team's size below", Rule(5, 2, 3), false},
        {"figures of an element", Rule(6, 0, 1, 4), true},
        {"painted figures", Rule(7, 0, 1), true},
        {"a count code outside the five fails", Rule(5, 7, 3), false},
        {"a kind above 7 passes", Rule(9, 7, 3), true},
        {"a negative kind passes", Rule(-1, 7, 3), true},
    };
    // The kinds 9 and -1 carry count code 7, which fails the known kind 5 in the row before them;
    // their passing shows that the count comparison has no say for an unknown kind. The table's
    // Ref keeps the rule alive while Passes holds a plain reference.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TeamRequirementCheck::Passes(*c.rule.Get(), m_Team, m_Setup.Get())) << c.name;
}

TEST_F(TeamRequirementCheckTest, TheChosenItemMustMatchOrWithNegationDiffer)
{
    // The last row pairs item -1 with amount -1 and passes, so -1 gets no special treatment: the
    // two numbers are simply compared, and negation turns the result round.
    struct Case
    {
        int32_t item;
        int32_t amount;
        bool negate;
        bool expected;
    } cases[] = {{-1, 4, false, false}, {4, 4, false, true}, {4, 4, true, false}, {-1, 4, true, true}, {-1, -1, false, true}};
    for (const Case& c : cases)
    {
        // One set-up serves all rows; its item is overwritten before each check, so no row depends
        // on the one before.
        m_Setup->m_FirstAccessory = c.item;
        EXPECT_EQ(c.expected, TeamRequirementCheck::Passes(*Rule(4, 0, c.amount, 0, 0, nullptr, c.negate).Get(), m_Team, m_Setup.Get()))
            << "item " << c.item << " amount " << c.amount << " negate " << c.negate;
    }
    EXPECT_FALSE(TeamRequirementCheck::Passes(*Rule(4, 0, 4).Get(), m_Team, nullptr)) << "no set-up chooses no item";
}

TEST_F(TeamRequirementCheckTest, EveryRuleOfTheListMustPass)
{
    EXPECT_TRUE(TeamRequirementCheck::MeetsAll(nullptr, m_Team));
    EXPECT_TRUE(TeamRequirementCheck::MeetsAll(m_Setup, m_Team)) << "no rule list";
    m_Setup->m_Requirements = ScriptRuntime::New<System::Collections::Generic::List<Ref<TeamRequirement>>>();
    // With the full team both rules hold: 3 figures are at least 2, and definition 6 occurs
    // exactly once.
    m_Setup->m_Requirements->Add(Rule(5, 3, 2));
    m_Setup->m_Requirements->Add(Rule(0, 0, 1, 6));
    EXPECT_TRUE(TeamRequirementCheck::MeetsAll(m_Setup, m_Team));
    m_Setup->m_Requirements->Add(Rule(5, 0, 3));
    // Dropping the first figure, one of definition 5, leaves two. The first two rules still pass
    // (2 is at least 2, definition 6 still occurs once), so the false result can come only from
    // the size rule at the end of the list.
    m_Team->RemoveAt(0);
    EXPECT_FALSE(TeamRequirementCheck::MeetsAll(m_Setup, m_Team)) << "the full-team rule blocks a team of two";
}
} // namespace
