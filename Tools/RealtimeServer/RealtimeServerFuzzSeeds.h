#pragma once
// Writes the seed corpus of the room server's fuzz target (FuzzSeeds/RoomServerFuzz): every
// client message on the connection it belongs to. Tools/FuzzSeedWriter calls it.

#include <filesystem>

void WriteRealtimeServerFuzzSeeds(const std::filesystem::path& root);
