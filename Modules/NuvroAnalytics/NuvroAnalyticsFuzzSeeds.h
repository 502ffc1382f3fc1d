#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them):
// analytics configuration texts and persistent values. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteNuvroAnalyticsFuzzSeeds(const std::filesystem::path& root);
