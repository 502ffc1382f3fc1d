/*
 * Registers the counting panel by name, adding no script fields or methods.
 */
#include "Game/Collection/InfoPopup/TestAbilityInfoPanel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Abilities::TestAbilityInfoPanel, Game::Abilities::AbilityInfoPanel, "Game.Abilities.dll", "Game.Abilities", "TestAbilityInfoPanel") {}
