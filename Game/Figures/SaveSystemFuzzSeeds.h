#pragma once
// Writes the seed corpus of the save file reader's fuzz target (FuzzSeeds/ beside it):
// save files and player records the save system's own writer produces. Tools/FuzzSeedWriter
// calls it.

#include <filesystem>

void WriteSaveSystemFuzzSeeds(const std::filesystem::path& root);
