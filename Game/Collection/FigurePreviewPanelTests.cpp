// The preview panel's search of the collection: -1 without a figure of the shown
// definition, else the first one's index; definitions match by id, not by object.

#include "Game/Collection/FigurePreviewPanel.h"

#include <gtest/gtest.h>

#include "Game/Figures/FigureTestSupport.h"

namespace
{
using Game::Collection::FigurePreviewClosure;
using Game::Collection::FigurePreviewPanel;
using ScriptRuntime::Ref;

using FigurePreviewPanelTest = Game::Figures::FigureLoopTest;

TEST_F(FigurePreviewPanelTest, TheSearchGivesTheFirstFigureOfTheShownIdOrMinusOne)
{
    Ref<FigurePreviewPanel::FigureList> collection = ScriptRuntime::New<FigurePreviewPanel::FigureList>();
    Ref<FigurePreviewClosure> closure = ScriptRuntime::New<FigurePreviewClosure>();
    closure->shown = m_Figures.Definition(12);
    EXPECT_EQ(-1, FigurePreviewPanel::FindShownIndex(*collection.Get(), *closure.Get()));

    collection->Add(m_Figures.Owned(m_Figures.Definition(5), 1));
    EXPECT_EQ(-1, FigurePreviewPanel::FindShownIndex(*collection.Get(), *closure.Get()));
    collection->Add(m_Figures.Owned(m_Figures.Definition(12), 2));
    collection->Add(m_Figures.Owned(closure->shown, 3));
    EXPECT_EQ(1, FigurePreviewPanel::FindShownIndex(*collection.Get(), *closure.Get())) << "another object of the id matches";
}
} // namespace
