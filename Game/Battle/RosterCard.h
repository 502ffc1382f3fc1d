#pragma once
// A card of a side's figure roster: the figure record it shows. The heal item is dropped
// onto the card of the first side's active figure.

#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class RosterCard : public NuvroEngine::NovaBehaviour
{
public:
    const ScriptRuntime::Ref<Game::Figures::FigureStats>& Stats() const { return m_Stats; }
    void set_Stats(ScriptRuntime::Ref<Game::Figures::FigureStats> stats) { m_Stats = std::move(stats); }

    ScriptRuntime::Ref<Game::Figures::FigureStats> m_Stats;
};

// The heal item's second drop target: a drop there uses up an item without a heal.
class HealItemDropTarget : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::Battle
