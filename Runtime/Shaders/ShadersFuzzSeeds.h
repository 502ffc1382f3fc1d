#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): flat
// property sheets. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteShadersFuzzSeeds(const std::filesystem::path& root);
