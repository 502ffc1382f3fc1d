/*
 * Registers the damage log with the script runtime, with the last hit it received as its field.
 */
#include "Game/AbilityEffects/DamageStatuses/DamageStatusesTestSupport.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DamageStatusLog, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.AbilityEffects.Tests", "DamageStatusLog")
{
    using Game::AbilityEffects::DamageStatusLog;
    c.Field("last", &DamageStatusLog::last);
}
