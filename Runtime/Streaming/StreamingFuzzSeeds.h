#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): streaming
// controller records. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteStreamingFuzzSeeds(const std::filesystem::path& root);
