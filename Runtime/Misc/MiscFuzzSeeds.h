#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): boot
// configurations, settings records and resource managers. Tools/FuzzSeedWriter calls it once
// the classes are registered.

#include <filesystem>

void WriteMiscFuzzSeeds(const std::filesystem::path& root);
