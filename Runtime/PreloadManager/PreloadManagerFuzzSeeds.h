#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): preload data
// records. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WritePreloadManagerFuzzSeeds(const std::filesystem::path& root);
