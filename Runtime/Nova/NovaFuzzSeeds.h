#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): script field
// streams and checked reads. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteNovaFuzzSeeds(const std::filesystem::path& root);
