#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): playable
// directors. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteDirectorFuzzSeeds(const std::filesystem::path& root);
