#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): property
// lists, binary and XML. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteFoundationFuzzSeeds(const std::filesystem::path& root);
