#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): strings and
// parsed texts. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteUtilitiesFuzzSeeds(const std::filesystem::path& root);
