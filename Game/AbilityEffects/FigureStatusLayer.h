#pragma once
// The status layer of a fighting figure's animator as the guard and counter effects show
// it: on at once while an effect holds the figure, faded out when the effect lets go; and
// the move of such an effect's damage handler onto the figure its side now fields.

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
    // Takes the handler off the stats it listened to and puts it on the figure's, showing
    // the figure's layer; gives the stats now listened to, none without a live figure with
    // stats.
    static ScriptRuntime::Ref<Game::Figures::FigureStats> Listen(const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure,
                                                                  const ScriptRuntime::Ref<Game::Figures::FigureStats>& listened,
                                                                  const Game::Figures::FigureStats::DamageHandler& taken);
};
} // namespace Game::AbilityEffects
