#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): bundle
// descriptions and content manifests. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteNuvroPackFuzzSeeds(const std::filesystem::path& root);
