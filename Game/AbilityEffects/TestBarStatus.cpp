/*
 * Registers the test bar status with the script runtime, without fields or methods.
 */
#include "Game/AbilityEffects/TestBarStatus.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TestBarStatus, Game::AbilityEffects::AbilityBarStatusEffect, "ScriptLoop.Tests.dll", "Game.AbilityEffects.Tests",
                   "TestBarStatus")
{
}
