#pragma once
// Writes the seed corpus of this folder's fuzz target (FuzzSeeds/ beside it): animation
// documents. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteSpriteAnimationFuzzSeeds(const std::filesystem::path& root);
