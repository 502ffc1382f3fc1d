#pragma once
// Writes the seed corpus of the realtime GI data files' fuzz target
// (Runtime/GI/Enlighten/FuzzSeeds) with this folder's writers of those files.
// Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteGIDataFuzzSeeds(const std::filesystem::path& root);
