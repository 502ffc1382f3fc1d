/*
 * Registers RuleTestStatus with the script runtime under its TestStatusEffect base, exposing its
 * three object references but not its plain values.
 */
#include "Game/Battle/Rules/TestRuleEffects.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::RuleTestStatus, Game::Abilities::TestStatusEffect, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "RuleTestStatus")
{
    using Game::Battle::RuleTestStatus;
    c.Field("hazard", &RuleTestStatus::hazard);
    c.Field("side", &RuleTestStatus::side);
    c.Field("stats", &RuleTestStatus::stats);
}
