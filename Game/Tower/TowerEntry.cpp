/*
 * Registers the entry class and its key with the script runtime under their script names.
 */
#include "Game/Tower/TowerEntry.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Tower::TowerEntry, ScriptRuntime::Object, "Game.Tower.dll", "Game.Tower", "TowerEntry")
{
    c.Field("Key", &Game::Tower::TowerEntry::Key);
    c.Method("get_Key", &Game::Tower::TowerEntry::get_Key);
}
