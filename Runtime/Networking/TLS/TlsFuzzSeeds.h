#pragma once
// Writes the seed corpus of the TLS layer's fuzz target (FuzzSeeds/ beside it): test-made
// certificates and keys as PEM and DER. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteTlsFuzzSeeds(const std::filesystem::path& root);
