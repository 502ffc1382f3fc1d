/*
 * Makes the counting panel a script class derived from FigureListPanel, with its call counter as
 * the one field listed.
 */
#include "Game/Figures/Hub/TestFigureListPanel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Collection::TestFigureListPanel, Game::Collection::FigureListPanel, "Game.Collection.dll", "Game.Collection.Tests", "TestFigureListPanel")
{
    c.Field("FullListShown", &Game::Collection::TestFigureListPanel::FullListShown);
}
