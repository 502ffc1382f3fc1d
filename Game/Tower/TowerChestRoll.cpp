/*
 * Rolls a reward kind in two passes over the options: the first adds up the weights, the second
 * walks a running sum until it exceeds a random number drawn below that total. Both passes take
 * their weights from RollWeight, so they agree on which options are left out.
 */
#include "Game/Tower/TowerChestRoll.h"

#include <algorithm>
#include <cstdint>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Tower
{
using ScriptRuntime::Ref;

namespace
{
// The weight an option of the kind adds to the roll: none for a missing option and for
// the revive while nobody needs one.
int32_t RollWeight(const Ref<TowerChestOption>& option, int32_t kind, bool anyFigureDefeated)
{
    if (option.Get() == nullptr || (kind == TowerChestOption::kRevive && !anyFigureDefeated))
        return 0;
    return option->Weight;
}
} // namespace

int32_t TowerChestRoll::RollKind(const Ref<TowerFloor::ChestOptionList>& options, bool anyFigureDefeated)
{
    int64_t total = 0;
    int32_t count = options.Get() != nullptr ? options->Count() : 0;
    for (int32_t kind = 0; kind < count; ++kind)
        total += RollWeight((*options)[kind], kind, anyFigureDefeated);
    // The total is summed in 64 bits and checked here because Range takes 32-bit bounds.
    if (total <= 0 || total > INT32_MAX)
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoOptionLog));
        return kNoReward;
    }
    int32_t roll = NuvroEngine::Random::Range(0, static_cast<int32_t>(total));
    int64_t runningSum = 0;
    for (int32_t kind = 0; kind < count; ++kind)
    {
        int32_t weight = RollWeight((*options)[kind], kind, anyFigureDefeated);
        if (weight == 0)
            continue;
        // With four weights of 50 and nobody defeated the total is 150: a roll of 120 is not below
        // 50 or 100, the revive is skipped, and 150 gives kind 3.
        runningSum += weight;
        if (roll < runningSum)
            return kind;
    }
    return kNoReward;
}

int32_t TowerChestRoll::DrawAmount(const TowerChestOption& option)
{
    if (option.MaxAmount < option.MinAmount)
        return option.MinAmount;
    // Range leaves out its upper end, so 5 to 10 is drawn as Range(5, 11). The addition is done in
    // 64 bits so that a maximum of INT32_MAX does not overflow.
    int64_t end = std::min<int64_t>(int64_t(option.MaxAmount) + 1, INT32_MAX);
    return NuvroEngine::Random::Range(option.MinAmount, static_cast<int32_t>(end));
}
} // namespace Game::Tower
