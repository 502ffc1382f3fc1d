#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): animator
// controller constants. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteControllerFuzzSeeds(const std::filesystem::path& root);
