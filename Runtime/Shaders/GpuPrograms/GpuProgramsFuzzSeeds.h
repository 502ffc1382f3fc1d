#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): sub-program
// records, sub-program blob entries and serialized shader descriptions. Tools/FuzzSeedWriter
// calls it.

#include <filesystem>

void WriteGpuProgramsFuzzSeeds(const std::filesystem::path& root);
