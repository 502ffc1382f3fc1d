#pragma once
// One step of the drop settings' level table: from this average level on, this value.

#include <cstdint>

namespace Game::Battle
{
struct LevelValue
{
    LevelValue() = default;
    // A step that holds from the first level on.
    explicit LevelValue(int32_t stepValue) : threshold(1), value(stepValue) {}
    LevelValue(int32_t stepThreshold, int32_t stepValue) : threshold(stepThreshold), value(stepValue) {}

    int32_t threshold = 0;
    int32_t value = 0;
};
} // namespace Game::Battle
