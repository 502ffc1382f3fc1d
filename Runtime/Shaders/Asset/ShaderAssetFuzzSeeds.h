#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): program
// blobs and shader assets. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteShaderAssetFuzzSeeds(const std::filesystem::path& root);
