#pragma once
// A figure list panel for grid tests: it counts the times it is asked for its full list.

#include <cstdint>

#include "Game/Figures/Hub/FigureListPanel.h"

namespace Game::Collection
{
class TestFigureListPanel : public FigureListPanel
{
public:
    void ShowFullList() override { ++FullListShown; }

    int32_t FullListShown;
};
} // namespace Game::Collection
