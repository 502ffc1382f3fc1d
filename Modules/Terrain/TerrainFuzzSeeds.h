#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): terrain data
// records. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteTerrainFuzzSeeds(const std::filesystem::path& root);
