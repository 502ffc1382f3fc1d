/*
 * Registers six component types and one plain record with the script runtime, each under its own
 * name in the same assembly and namespace.
 */
#include "Game/AbilityEffects/EffectMarkers.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

// The bodies stay empty because the markers have no fields or methods to list. Each still needs
// its own entry, since the type is all that tells one marker from another.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::EffectMarkerA, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "EffectMarkerA") {}
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::EffectMarkerB, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "EffectMarkerB") {}
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::EffectMarkerC, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "EffectMarkerC") {}
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::EffectMarkerD, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "EffectMarkerD") {}
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::EffectMarkerE, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "EffectMarkerE") {}
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::EffectMarkerF, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "EffectMarkerF") {}

// Based on the runtime's plain object and not on NovaBehaviour, so it cannot be added to a game
// object as a component.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::EmptyEffectRecord, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "EmptyEffectRecord")
{
    c.Method("ctor", &Game::AbilityEffects::EmptyEffectRecord::ctor);
}
