#pragma once
// The texts that describe abilities and items.

#include "Game/Items/ItemDefinition.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Abilities
{
class AbilityInfoBuilder
{
public:
    // The item's localised description.
    static ScriptRuntime::Ref<System::String> BuildItemText(ScriptRuntime::Ref<Game::Items::ItemDefinition> item);
};
} // namespace Game::Abilities
