#pragma once
// Writes the seed corpus of the web request module's fuzz target (FuzzSeeds/ beside it):
// header lists with their bodies, as the target reads them. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteWebRequestFuzzSeeds(const std::filesystem::path& root);
