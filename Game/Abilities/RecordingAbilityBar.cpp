/*
 * Registers the recording marker with the script runtime, exposing no members of it.
 */
#include "Game/Abilities/RecordingAbilityBar.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Abilities::RecordingAbilityBar, Game::Abilities::AbilityBar, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "RecordingAbilityBar") {}
