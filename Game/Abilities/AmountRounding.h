#pragma once
// Float to whole-number conversions of the amount formulas. Nearest rounds halves to even
// (the default rounding mode); a NaN or an infinity logs an error and gives 0 instead of
// reaching an integer conversion.

#include <cstdint>

namespace Game::Abilities
{
int32_t NearestAmount(float value);
int32_t FloorAmount(float value);
} // namespace Game::Abilities
