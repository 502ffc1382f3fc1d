/*
 * Registers the int pair with the script runtime as a serializable class, its two fields reachable
 * by name.
 */
#include "Game/AbilityEffects/IntPair.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::IntPair, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "IntPair")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("First", &Game::AbilityEffects::IntPair::First);
    c.Field("Second", &Game::AbilityEffects::IntPair::Second);
}
