// A figure's terms in the battle's amount formulas: the power at an ability position, the
// base stat, the neutral multipliers and bonus, and the health a new figure starts with.

#include "Game/Figures/FigureInstance.h"

#include <gtest/gtest.h>

#include <limits>

#include "Game/Figures/TestFigures.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Figures::FigureInstance;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

class FigureBattleTermsTest : public ScriptLoopTest
{
protected:
    // The base set-up comes first, then the internal calls for scriptable objects, which have to
    // be there before a test creates a definition.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
    }
};

// The position is a percentage held within 0 to 100, and the fraction is dropped: 33 percent of 40
// is 13.2 and gives 13, while 130 answers like 100. NaN fails every comparison, so it needs care
// in such a clamp; it gives 0.
TEST_F(FigureBattleTermsTest, ThePowerIsTheStrengthShareOfThePositionAndNeverNegative)
{
    Ref<FigureInstance> figure = TestFigures::Fighter(1, 40);
    struct Case
    {
        float position;
        int32_t power;
    } cases[] = {{0, 0}, {50, 20}, {100, 40}, {130, 40}, {-10, 0}, {33, 13}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.power, figure->PowerAt(c.position)) << c.position;
    // A strength of -25 at the full position would be -25 and is raised to 0.
    EXPECT_EQ(0, TestFigures::Fighter(2, -25)->PowerAt(100.0f));
    EXPECT_EQ(40, figure->BaseStat());
    EXPECT_EQ(1.0f, figure->PowerMultiplier());
    EXPECT_EQ(1.0f, figure->AmountMultiplier());
    EXPECT_EQ(0, figure->BonusAmount());
}

TEST_F(FigureBattleTermsTest, ANewFigureOfADefinitionStartsAtFullHealth)
{
    TestFigures figures;
    Ref<Game::Figures::FigureDefinition> definition = figures.Definition(7);
    // Set before the figure is made, because the starting health is taken from the definition at
    // that moment.
    definition->BaseHealth = 120;
    Ref<FigureInstance> figure = figures.Owned(definition, 3);
    EXPECT_EQ(120, figure->ComputeTotal());
    EXPECT_EQ(120, figure->Health());
    EXPECT_EQ(60, TestFigures::Fighter(4, 1, 100, 60)->Health());
}
} // namespace
