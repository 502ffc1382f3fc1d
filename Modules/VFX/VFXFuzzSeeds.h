#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): visual
// effect assets. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteVFXFuzzSeeds(const std::filesystem::path& root);
