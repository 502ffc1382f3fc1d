#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): clip muscle
// constants and animation clips. Tools/FuzzSeedWriter calls it once the classes are
// registered.

#include <filesystem>

void WriteClipFuzzSeeds(const std::filesystem::path& root);
