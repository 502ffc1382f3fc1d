#pragma once
// The status side one starts a battle with when its set-up asks for one: made from the
// side and the set-up's amount by the status effects, which install its maker here. Until
// something is installed no battle starts with a status.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Battle
{
class ActionManager;

class OpeningStatus
{
public:
    using Maker = ScriptRuntime::Ref<Game::Abilities::StatusEffect> (*)(const ScriptRuntime::Ref<ActionManager>& side, int32_t amount);

    // Null takes the maker out.
    static void Install(Maker maker);
    // The status for the side, or null without a maker.
    static ScriptRuntime::Ref<Game::Abilities::StatusEffect> Make(const ScriptRuntime::Ref<ActionManager>& side, int32_t amount);
};
} // namespace Game::Battle
