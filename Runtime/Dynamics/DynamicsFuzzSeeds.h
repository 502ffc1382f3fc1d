#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): physics
// components, materials and cooked meshes. Tools/FuzzSeedWriter calls it once the classes are
// registered.

#include <filesystem>

void WriteDynamicsFuzzSeeds(const std::filesystem::path& root);
