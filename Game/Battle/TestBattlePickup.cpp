/*
 * Registers the test pickup with the script runtime, listing the constructor that resets its state
 * and the three fields that its overrides write.
 */
#include "Game/Battle/TestBattlePickup.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::TestBattlePickup, Game::Battle::BattlePickup, "Game.Battle.dll", "Game.Battle", "TestBattlePickup")
{
    using Game::Battle::TestBattlePickup;
    c.Method("ctor", &TestBattlePickup::ctor);
    c.Field("m_Rewards", &TestBattlePickup::m_Rewards);
    c.Field("m_Direction", &TestBattlePickup::m_Direction);
    c.Field("m_Value", &TestBattlePickup::m_Value);
}
