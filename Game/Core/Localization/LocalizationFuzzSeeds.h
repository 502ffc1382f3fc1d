#pragma once
// Writes the seed corpus of the localization table fuzz target.

#include <filesystem>

void WriteLocalizationTableFuzzSeeds(const std::filesystem::path& root);
