/*
 * Registers two test recorders with the script runtime: the roster listener and the figure traits,
 * whose header is included for this.
 */
#include "Game/Battle/RecordingRosterEvents.h"

#include "Game/Battle/RecordingFigureTraits.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::RecordingRosterEvents, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "RecordingRosterEvents") {}
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingFigureTraits, Game::Figures::FigureTraits, "Game.Battle.dll", "Game.Battle", "RecordingFigureTraits") {}
