#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): texts
// with rich-text markup, well nested and not. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteTextRenderingFuzzSeeds(const std::filesystem::path& root);
