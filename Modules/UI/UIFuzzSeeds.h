#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): canvases,
// canvas groups and canvas renderers. Tools/FuzzSeedWriter calls it once the classes are
// registered.

#include <filesystem>

void WriteUIFuzzSeeds(const std::filesystem::path& root);
