#pragma once
// Writes the seed corpus of this folder's fuzz target (FuzzSeeds/ beside it): lightmap
// settings and light probes as their writers store them. Tools/FuzzSeedWriter calls it
// once the classes are registered.

#include <filesystem>

void WriteLightingDataFuzzSeeds(const std::filesystem::path& root);
