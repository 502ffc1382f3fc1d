/*
 * Registers the new figure's reward record with the script runtime, with its figureId reachable by
 * name.
 */
#include "Game/Figures/NewFigureReward.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Figures::NewFigureReward, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "NewFigureReward")
{
    c.Field("figureId", &Game::Figures::NewFigureReward::figureId);
}
