#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): navigation
// mesh tiles, plain and carved, and stored obstacle and link components. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteAIFuzzSeeds(const std::filesystem::path& root);
