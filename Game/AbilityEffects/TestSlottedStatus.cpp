/*
 * Registers the slotted test status with the script runtime and exposes its Number field to it.
 */
#include "Game/AbilityEffects/StatusFamilyTestSupport.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TestSlottedStatus, Game::AbilityEffects::SlottedStatusEffect, "ScriptLoop.Tests.dll", "Game.AbilityEffects.Tests",
                   "TestSlottedStatus")
{
    c.Field("Number", &Game::AbilityEffects::TestSlottedStatus::Number);
}
