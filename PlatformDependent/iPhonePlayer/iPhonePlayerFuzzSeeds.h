#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): crash
// reports. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteiPhonePlayerFuzzSeeds(const std::filesystem::path& root);
