#pragma once
// The colour set of an ability slot: its colour while ready and while idle, the one colour
// the slots of an opponent's side keep, and a spare fourth colour (white unless given).

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Abilities
{
struct AbilitySlotColours
{
    static constexpr NuvroEngine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

    AbilitySlotColours() = default;
    // One colour for the first three.
    explicit AbilitySlotColours(NuvroEngine::Color colour) : ReadyColour(colour), IdleColour(colour), OpponentColour(colour) {}
    AbilitySlotColours(NuvroEngine::Color ready, NuvroEngine::Color idle, NuvroEngine::Color opponent)
        : ReadyColour(ready), IdleColour(idle), OpponentColour(opponent)
    {
    }

    NuvroEngine::Color ReadyColour = kWhite;
    NuvroEngine::Color IdleColour = kWhite;
    NuvroEngine::Color OpponentColour = kWhite;
    NuvroEngine::Color ExtraColour = kWhite;
};
} // namespace Game::Abilities
