#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): asset bundle
// records. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteAssetBundleFuzzSeeds(const std::filesystem::path& root);
