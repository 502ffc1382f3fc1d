/*
 * Sums one draw per die in 64 bits, adds the bonus and clamps the total to the range from 0 to
 * INT32_MAX.
 */
#include "Game/AbilityEffects/DiceRoll.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
int32_t DiceRoll::RollStatic(int32_t count, int32_t sides, int32_t bonus)
{
    // Summed wide so that many large dice cannot overflow; the result saturates.
    int64_t sum = 0;
    // Range excludes its upper bound, hence sides + 1: six sides draw from 1 up to 7 exclusive.
    // INT32_MAX goes in unchanged because adding 1 would overflow.
    for (int32_t die = 0; die < count; ++die)
        sum += NuvroEngine::Random::Range(1, sides == INT32_MAX ? sides : sides + 1);
    const int64_t total = sum + bonus;
    // A sum of 5 with a bonus of -8 gives 0.
    if (total < 0)
        return 0;
    return total > INT32_MAX ? INT32_MAX : int32_t(total);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DiceRoll, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DiceRoll")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::AbilityEffects::DiceRoll;
    c.Field("Count", &DiceRoll::Count);
    c.Field("Sides", &DiceRoll::Sides);
    c.Field("Bonus", &DiceRoll::Bonus);
    c.Method("Roll", &DiceRoll::Roll);
    c.Method("RollStatic", &DiceRoll::RollStatic);
}
