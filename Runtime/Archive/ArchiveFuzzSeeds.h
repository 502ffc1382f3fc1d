#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): archives of
// every layout and block compression. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteArchiveFuzzSeeds(const std::filesystem::path& root);
