#include "Game/Abilities/Status/TestStatusEffect.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Abilities::TestStatusEffect, Game::Abilities::StatusEffect, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "TestStatusEffect")
{
    c.Method("ctor", &Game::Abilities::TestStatusEffect::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::DerivedTestStatusEffect, Game::Abilities::TestStatusEffect, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "DerivedTestStatusEffect") {}
