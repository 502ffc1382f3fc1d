#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): transport
// packets and messages. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteNetworkingFuzzSeeds(const std::filesystem::path& root);
