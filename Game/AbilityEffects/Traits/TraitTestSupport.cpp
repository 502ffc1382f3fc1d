/*
 * Registers the change counter with the script runtime, including the Count method that the change
 * handler calls.
 */
#include "Game/AbilityEffects/Traits/TraitTestSupport.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TraitChangeCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.AbilityEffects.Tests", "TraitChangeCounter")
{
    c.Method("Count", &Game::AbilityEffects::TraitChangeCounter::Count);
}
