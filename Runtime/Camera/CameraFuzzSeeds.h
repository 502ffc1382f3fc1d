#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): cameras,
// graphics settings and occlusion data assets. Tools/FuzzSeedWriter calls it once the classes
// are registered.

#include <filesystem>

#include "Platform/TestSupport/FuzzSeedFolder.h"

void WriteCameraFuzzSeeds(const std::filesystem::path& root, const FuzzSeedBytes& occlusionKitBlock);
