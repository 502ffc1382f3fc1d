/*
 * Registers the status with the script runtime and exposes its converted figure's record as a
 * field.
 */
#include "Game/Battle/ConversionStatus.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::ConversionStatus, Game::Abilities::StatusEffect, "Game.Battle.dll", "Game.Battle", "ConversionStatus")
{
    using Game::Battle::ConversionStatus;
    c.Field("target", &ConversionStatus::Target);
}
