#pragma once
// Writes the seed corpus of the binary reader's fuzz target (FuzzSeeds/ beside it):
// streams of the test classes laid out by hand. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteScriptBinaryFormatterFuzzSeeds(const std::filesystem::path& root);
