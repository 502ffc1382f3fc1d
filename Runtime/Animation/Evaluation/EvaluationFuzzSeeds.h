#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): avatar
// constants. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteEvaluationFuzzSeeds(const std::filesystem::path& root);
