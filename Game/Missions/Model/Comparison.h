#pragma once
// The comparison codes missions, battle rules and team checks share: 0 equal, 1 greater,
// 2 less, 3 greater or equal, 4 less or equal, read as left op right. Any other code
// compares false, so a mistyped code never lets a check pass.

#include <cstdint>

namespace Game::Missions
{
class Comparison
{
public:
    static constexpr int32_t kEqual = 0;
    static constexpr int32_t kGreater = 1;
    static constexpr int32_t kLess = 2;
    static constexpr int32_t kGreaterOrEqual = 3;
    static constexpr int32_t kLessOrEqual = 4;

    static bool Compare(int32_t left, int32_t comparison, int32_t right)
    {
        switch (comparison)
        {
        case kEqual: return left == right;
        case kGreater: return left > right;
        case kLess: return left < right;
        case kGreaterOrEqual: return left >= right;
        case kLessOrEqual: return left <= right;
        default: return false;
        }
    }
};
} // namespace Game::Missions
