#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): stored
// mixers (with the test constant), mixer groups and snapshots, and audio sources.
// Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteAudioFuzzSeeds(const std::filesystem::path& root);
