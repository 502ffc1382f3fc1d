/*
 * Registers the listener by name and base class alone, listing no members.
 */
#include "Game/Battle/RecordingBattleEvents.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::RecordingBattleEvents, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "RecordingBattleEvents") {}
