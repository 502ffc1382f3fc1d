#pragma once
// Writes the seed corpus of the occlusion kit stand-in's fuzz target
// (Platform/OcclusionKit/FuzzSeeds) with this folder's writer of the kit's blocks: a scene
// with portals and occluders, all-visible data, the deprecated version and failing queries.
// Tools/FuzzSeedWriter calls it.

#include <filesystem>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Tools/OcclusionDataWriter/OcclusionDataWriter.h"

void WriteOcclusionDataFuzzSeeds(const std::filesystem::path& root);

// A scene of two objects in two clusters, a portal and an occluder.
OcclusionDataDescription SeedOcclusionData();
