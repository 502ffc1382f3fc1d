/*
 * Registers the hand-arranged manager with the script runtime, with its own empty Start listed as
 * "Start".
 */
#include "Game/Battle/TestBattleManager.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::HandArrangedBattleManager, Game::Battle::BattleManager, "Game.Battle.dll", "Game.Battle", "HandArrangedBattleManager")
{
    c.Method("Start", &Game::Battle::HandArrangedBattleManager::Start);
}
