#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): JSON texts
// for script objects. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteJSONSerializeFuzzSeeds(const std::filesystem::path& root);
