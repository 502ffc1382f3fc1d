#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): wave files
// and sound banks. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteSoundKitFuzzSeeds(const std::filesystem::path& root);
