#pragma once
// The colour of the level text of a figure at its maximum level (white below it), shared by
// the figure widgets.

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Collection
{
inline constexpr NuvroEngine::Color MaxLevelColour{1.0f, 0.894f, 0.282f, 1.0f};
} // namespace Game::Collection
