// The battle manager's replacement of a side's figure by another bound to the same record
// (a change of costume): the side and its action manager take the new figure, the old one
// lets go of the record, and the side's own figure again is left as it is.

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualsTestSupport.h"

namespace
{
using Game::Battle::BattleFigure;
using ScriptRuntime::Ref;

class BattleReplaceFigureTest : public BattleVisualsTest
{
};

TEST_F(BattleReplaceFigureTest, TheNewFigureTakesTheSideAndTheOldOneLetsGoOfTheRecord)
{
    BuildVisualBattle();
    for (bool firstSide : {true, false})
    {
        Ref<BattleFigure> old = firstSide ? m_Battle->m_FirstFigure : m_Battle->m_SecondFigure;
        Ref<Game::Figures::FigureStats> record = old->Stats();
        ASSERT_NE(nullptr, record.Get());
        Ref<BattleFigure> costume = Made(firstSide ? "firstCostume" : "secondCostume")->AddComponent<BattleFigure>();
        costume->SetStats(record);

        m_Battle->ReplaceFigure(costume, firstSide);
        EXPECT_EQ(costume.Get(), (firstSide ? m_Battle->FirstFigure() : m_Battle->SecondFigure()).Get()) << firstSide;
        EXPECT_EQ(costume.Get(), (firstSide ? m_Battle->FirstSideActions() : m_Battle->SecondSideActions())->Figure().Get()) << firstSide;
        EXPECT_EQ(record.Get(), costume->Stats().Get()) << "the new figure keeps the record";
        EXPECT_EQ(nullptr, old->Stats().Get()) << "the old figure is unbound";
        EXPECT_NE(nullptr, (firstSide ? m_Battle->SecondFigure() : m_Battle->FirstFigure())->Stats().Get()) << "the other side is untouched";

        // The side's own figure again: it is neither released nor unbound.
        m_Battle->ReplaceFigure(costume, firstSide);
        EXPECT_EQ(costume.Get(), (firstSide ? m_Battle->FirstFigure() : m_Battle->SecondFigure()).Get());
        EXPECT_EQ(record.Get(), costume->Stats().Get()) << "still bound";
    }
}
} // namespace
