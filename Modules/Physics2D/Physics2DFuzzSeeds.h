#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): 2D physics
// components and settings. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WritePhysics2DFuzzSeeds(const std::filesystem::path& root);
