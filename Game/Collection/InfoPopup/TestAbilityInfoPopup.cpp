/*
 * Registers the counting pop-up with its counter and its own Redraw, which replaces the base
 * drawing and only counts.
 */
#include "Game/Collection/InfoPopup/TestAbilityInfoPopup.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Abilities::TestAbilityInfoPopup, Game::Abilities::AbilityInfoPopup, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "TestAbilityInfoPopup")
{
    c.Field("redraws", &Game::Abilities::TestAbilityInfoPopup::m_Redraws);
    c.Method("Redraw", &Game::Abilities::TestAbilityInfoPopup::Redraw).Virtual();
}
