#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): script
// manager records. Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteScriptingFuzzSeeds(const std::filesystem::path& root);
