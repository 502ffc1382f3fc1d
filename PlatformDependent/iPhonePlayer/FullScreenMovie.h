#pragma once
// A movie played over the whole screen at a script's request. The engine side checks the
// request and hands it to the shell's movie player, which pauses the engine while the
// movie plays; one movie plays at a time. Main thread.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/CoreString.h"

// What the shell's movie player offers the engine. Until the shell installs one, no movie
// plays and none is ever playing.
struct FullScreenMoviePlayer
{
    bool (*isPlaying)();
    // The background colour's components are 0 to 1.
    void (*play)(const char* path, const float background[4], int32_t controlMode, int32_t scalingMode);
};
// Null restores the default.
void SetFullScreenMoviePlayer(const FullScreenMoviePlayer* player);

namespace Handheld
{
// Nothing happens for an empty path or while a movie plays; otherwise the on-screen
// keyboard closes and the shell plays the movie. Always true.
bool PlayFullScreenMovie(const core::string& path, ColorRGBA32 background, int32_t controlMode, int32_t scalingMode);
}
