#pragma once
// The behaviour on a figure's model in battle, with the figure's battle record.

#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
using Game::Figures::FigureStats;

class BattleFigure : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~BattleFigure() = default;

    const ScriptRuntime::Ref<FigureStats>& Stats() const { return m_Stats; }
    void set_Stats(ScriptRuntime::Ref<FigureStats> value) { m_Stats = std::move(value); }

    ScriptRuntime::Ref<FigureStats> m_Stats;
};
} // namespace Game::Battle
