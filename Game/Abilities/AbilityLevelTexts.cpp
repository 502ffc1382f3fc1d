/*
 * Registers the entry, sub-entry and closure classes of the level texts with the script runtime,
 * tying each registered field name to its C++ member.
 */
#include "Game/Abilities/AbilityLevelTexts.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityTextSubEntry, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "AbilityTextSubEntry")
{
    c.Field("FirstValueLevel", &Game::Abilities::AbilityTextSubEntry::FirstValueLevel);
    c.Field("SecondValueLevel", &Game::Abilities::AbilityTextSubEntry::SecondValueLevel);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityTextEntry, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "AbilityTextEntry")
{
    c.Field("FirstValueLevel", &Game::Abilities::AbilityTextEntry::FirstValueLevel);
    c.Field("SecondValueLevel", &Game::Abilities::AbilityTextEntry::SecondValueLevel);
    c.Field("SubEntries", &Game::Abilities::AbilityTextEntry::SubEntries);
}

// Only the level is registered; the two matching functions stay plain C++ members and read
// whatever level was set last.
NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityTextLevelClosure, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "AbilityTextLevelClosure")
{
    c.Field("levelIndex", &Game::Abilities::AbilityTextLevelClosure::levelIndex);
}
