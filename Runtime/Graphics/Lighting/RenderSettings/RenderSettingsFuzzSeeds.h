#pragma once
// Writes the seed corpus of this folder's fuzz target (FuzzSeeds/ beside it): render
// settings as their writer stores them. Tools/FuzzSeedWriter calls it once the classes are
// registered.

#include <filesystem>

void WriteRenderSettingsFuzzSeeds(const std::filesystem::path& root);
