/*
 * Tells the status holders whether a status asks for the alternate framing, through a function
 * handed to them during static initialisation.
 */
#include "Game/AbilityEffects/AlternateFramingStatus.h"

#include "Game/Abilities/Status/StatusEffectHolders.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
bool AlternateFramingStatus::AsksAlternateFraming(Game::Abilities::StatusEffect& effect)
{
    // A status of another class gives null from the cast and counts as not asking, so the test can
    // be put to whatever status a figure holds.
    const auto* status = dynamic_cast<const AlternateFramingStatus*>(&effect);
    return status != nullptr && status->AlternateFraming;
}

namespace
{
// The class's test, installed once as the library loads.
const bool s_AlternateFramingTestInstalled =
    (Game::Abilities::StatusHolders::SetAlternateFramingTest(&AlternateFramingStatus::AsksAlternateFraming), true);
} // namespace
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AlternateFramingStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "AlternateFramingStatus")
{
    using Game::AbilityEffects::AlternateFramingStatus;
    c.Field("AlternateFraming", &AlternateFramingStatus::AlternateFraming);
}
