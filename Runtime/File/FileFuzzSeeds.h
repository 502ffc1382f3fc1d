#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): file-system
// operation scripts. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteFileFuzzSeeds(const std::filesystem::path& root);
