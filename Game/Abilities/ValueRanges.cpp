#include "Game/Abilities/ValueRanges.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_STRUCT(Game::Abilities::IntRange, "Game.Abilities.dll", "Game.Abilities", "IntRange")
{
    c.Field("Min", &Game::Abilities::IntRange::Min);
    c.Field("Max", &Game::Abilities::IntRange::Max);
}

NUVRO_SCRIPT_STRUCT(Game::Abilities::FloatRange, "Game.Abilities.dll", "Game.Abilities", "FloatRange")
{
    c.Field("Min", &Game::Abilities::FloatRange::Min);
    c.Field("Max", &Game::Abilities::FloatRange::Max);
}
