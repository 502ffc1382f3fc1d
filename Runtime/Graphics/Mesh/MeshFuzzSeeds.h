#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): vertex data
// and meshes. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteMeshFuzzSeeds(const std::filesystem::path& root);
