#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): compressed
// texture blocks, encoded images and texture records. Tools/FuzzSeedWriter calls it once the
// classes are registered.

#include <filesystem>

void WriteGraphicsFuzzSeeds(const std::filesystem::path& root);
