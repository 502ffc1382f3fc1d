/*
 * Registers the fieldless settings type with the script runtime as a serializable class with an
 * empty constructor.
 */
#include "Game/Battle/EntrySettings/BattleEntrySettings.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::BattleEntrySettings, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "BattleEntrySettings")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Method("ctor", &Game::Battle::BattleEntrySettings::ctor);
}
