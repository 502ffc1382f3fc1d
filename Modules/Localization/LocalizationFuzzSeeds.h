#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): localization
// assets. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteLocalizationFuzzSeeds(const std::filesystem::path& root);
