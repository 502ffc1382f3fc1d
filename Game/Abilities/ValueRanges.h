#pragma once
// Plain pairs of a minimum and a maximum, stored inline in tuning assets.

#include <cstdint>

namespace Game::Abilities
{
struct IntRange
{
    int32_t Min;
    int32_t Max;
};

struct FloatRange
{
    float Min;
    float Max;
};
} // namespace Game::Abilities
