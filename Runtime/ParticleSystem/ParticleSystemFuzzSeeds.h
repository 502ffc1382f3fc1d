#pragma once
// Writes the seed corpora of this folder's fuzz targets (FuzzSeeds/ beside them): curve and
// gradient values, particle modules and particle systems. Tools/FuzzSeedWriter calls it once
// the classes are registered.

#include <filesystem>

void WriteParticleSystemFuzzSeeds(const std::filesystem::path& root);
