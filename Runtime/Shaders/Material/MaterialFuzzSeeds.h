#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): material
// assets. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteMaterialFuzzSeeds(const std::filesystem::path& root);
