/*
 * Registers the observer with the script runtime: its battle reference as a private field left out
 * of serialization, and Release as a callable method.
 */
#include "Game/Abilities/AbilityObserver.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityObserver, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "AbilityObserver")
{
    c.Field("battle", &Game::Abilities::AbilityObserver::m_Battle, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Release", &Game::Abilities::AbilityObserver::Release);
}
