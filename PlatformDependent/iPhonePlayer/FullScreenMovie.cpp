/*
 * Passes a script's movie request to whichever player the shell installed, after closing the
 * on-screen keyboard. A default player that does nothing stands in until then, so the function
 * pointers can be called without null checks.
 */
#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"

#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"

namespace
{
bool NoMovieIsPlaying()
{
    return false;
}

void PlayNoMovie(const char*, const float*, int32_t, int32_t) {}

const FullScreenMoviePlayer kNoMoviePlayer = {&NoMovieIsPlaying, &PlayNoMovie};
FullScreenMoviePlayer s_MoviePlayer = kNoMoviePlayer;
}

void SetFullScreenMoviePlayer(const FullScreenMoviePlayer* player)
{
    // The table is copied, so the caller's struct may go away, but both its functions must be set.
    s_MoviePlayer = player != nullptr ? *player : kNoMoviePlayer;
}

namespace Handheld
{
bool PlayFullScreenMovie(const core::string& path, ColorRGBA32 background, int32_t controlMode, int32_t scalingMode)
{
    if (path.empty() || s_MoviePlayer.isPlaying())
        return true;
    // The movie takes the text input's focus away.
    if (IKeyboardController* keyboard = GetKeyboardController())
        keyboard->Hide();
    // Bytes become fractions: 51 gives 0.2 and 255 gives 1.
    const float colour[4] = {background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, background.a / 255.0f};
    s_MoviePlayer.play(path.c_str(), colour, controlMode, scalingMode);
    return true;
}
}
