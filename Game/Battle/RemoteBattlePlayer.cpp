/*
 * Registers the online side's player component with the script runtime, so that its seed,
 * constructor and seed accessors are reachable by name.
 */
#include "Game/Battle/RemoteBattlePlayer.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::RemoteBattlePlayer, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "RemoteBattlePlayer")
{
    using Game::Battle::RemoteBattlePlayer;
    c.Field("seed", &RemoteBattlePlayer::m_Seed);
    c.Method("ctor", &RemoteBattlePlayer::ctor);
    c.Method("get_Seed", &RemoteBattlePlayer::Seed);
    c.Method("set_Seed", &RemoteBattlePlayer::set_Seed);
}
