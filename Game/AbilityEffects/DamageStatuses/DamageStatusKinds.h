#pragma once
// The creators of this library's status kinds in the table abilities create from: the
// whole meter speed (kind 2), the periodic damage (kind 3), the timed damage (kind 5), the
// team's damage taken (kind 17) and the companion strike (kind 23). They are registered as
// the library loads; Register puts them back after the table was reset.

namespace Game::AbilityEffects
{
class DamageStatusKinds
{
public:
    static void Register();
};
} // namespace Game::AbilityEffects
