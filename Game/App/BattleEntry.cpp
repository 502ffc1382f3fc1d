/*
 * Registers the battle entry class and its id field with the script runtime.
 */
#include "Game/App/BattleEntry.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::BattleEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "BattleEntry")
{
    c.Field("Id", &Game::Core::BattleEntry::Id);
}
