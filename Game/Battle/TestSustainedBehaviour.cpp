/*
 * Registers the sustained test behaviour, listing its target reference but none of its counters,
 * settings or recorded lists.
 */
#include "Game/Battle/TestSustainedBehaviour.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::TestSustainedBehaviour, Game::Battle::SustainedBehaviour, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "TestSustainedBehaviour")
{
    using Game::Battle::TestSustainedBehaviour;
    c.Field("target", &TestSustainedBehaviour::m_Target);
}
