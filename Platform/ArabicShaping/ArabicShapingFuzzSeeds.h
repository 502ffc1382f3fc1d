#pragma once
// Writes the seed corpus of this folder's fuzz target (FuzzSeeds/ beside it): texts of
// each kind the shaping treats. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteArabicShapingFuzzSeeds(const std::filesystem::path& root);
