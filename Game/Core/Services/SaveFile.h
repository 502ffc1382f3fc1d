#pragma once
// The one way the game writes a save file: the bytes go to a temporary file beside it in
// the save folder, are flushed to the disk, and the temporary file is renamed over the
// old one. A crash at any instant therefore leaves the previous file or the new one, each
// whole; a temporary left behind by a crash is removed by the next save, which creates its
// temporary anew and never writes through a link at that name.

#include <cstdint>
#include <span>
#include <string>

namespace Game::Core
{
// The temporary file a save to the path writes first: the path with ".tmp" appended.
std::string SaveFileTemporaryPath(const std::string& path);

// True once the file at the path holds the bytes. On failure the file at the path is as
// it was, no temporary file is left, and the error (when asked for) says what failed.
bool WriteSaveFile(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);
} // namespace Game::Core
