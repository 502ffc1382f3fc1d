#pragma once
// The creators of this library's status kinds in the table abilities create from: the
// periodic damage (kind 3) and the timed damage (kind 5). They are registered as the
// library loads; Register puts them back after the table was reset.

namespace Game::AbilityEffects
{
class DamageStatusKinds
{
public:
    static void Register();
};
} // namespace Game::AbilityEffects
