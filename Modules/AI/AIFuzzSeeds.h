#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): navigation
// mesh tiles, plain and carved. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteAIFuzzSeeds(const std::filesystem::path& root);
