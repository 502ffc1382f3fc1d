#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): tag manager
// records. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteTagManagerFuzzSeeds(const std::filesystem::path& root);
