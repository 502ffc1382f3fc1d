#pragma once
// The status layer of a fighting figure's animator as the guard and counter effects show
// it: on at once while an effect holds the figure, faded out when the effect lets go.

#include "Game/Battle/BattleFigure.h"

namespace Game::AbilityEffects
{
class FigureStatusLayer
{
public:
    static constexpr float kFadeSeconds = 0.25f;

    // Whether the figure is there and holds these stats.
    static bool Holds(const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure, const Game::Figures::FigureStats* stats);
    static void Show(const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure);
    static void FadeOut(const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure);
};
} // namespace Game::AbilityEffects
