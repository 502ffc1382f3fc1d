#pragma once
// Writes the seed corpus of this folder's fuzz target (FuzzSeeds/ beside it): stored cloth
// components. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteClothFuzzSeeds(const std::filesystem::path& root);
