/*
 * Registers the test side player, whose script names differ from the C++ ones: "seed" is m_Seed
 * and "get_SharedSeed" is SharedSeed.
 */
#include "Game/Battle/TestSidePlayer.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::TestSidePlayer, Game::Battle::SidePlayer, "Game.Battle.dll", "Game.Battle", "TestSidePlayer")
{
    using Game::Battle::TestSidePlayer;
    c.Field("seed", &TestSidePlayer::m_Seed);
    c.Method("ctor", &TestSidePlayer::ctor);
    c.Method("get_SharedSeed", &TestSidePlayer::SharedSeed).Virtual();
}
