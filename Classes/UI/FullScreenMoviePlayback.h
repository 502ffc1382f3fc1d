#pragma once
// The shell's side of a full-screen movie: the system's player view controller presented
// over the game, fed by the shell's video player, with the engine paused while the movie
// plays and resumed after it. One movie plays at a time; a new request finishes the one
// shown. The movie ends at its end, on an error, when the user dismisses the player, on a
// touch when the control mode asks for it, or with a new request. Main thread.
//
// Control modes: 0 and 1 show the controls; 2 hides them and ends the movie on any touch;
// any other hides them. Scaling modes: 0 and 2 fill, 1 fits (filling instead when the
// video and the screen agree in aspect), 3 stretches.

#include <cstdint>
#include <string>

#include "Platform/UIKit/UIViewController.h"

// What the movie asks of the application shell; until the shell installs its own the
// engine is never paused and no controller is on top.
struct MovieShellHooks
{
    void (*pauseEngine)(bool paused);
    bool (*isEnginePaused)();
    UIViewController* (*topMostController)();
    UIViewController* (*rootViewController)();
    CGSize (*rootViewSize)();
};
// Null restores the defaults.
void SetMovieShellHooks(const MovieShellHooks* hooks);

// The movie's location: a text with "://" is a URL as it is; any other path names a file
// of the application bundle, under "Data/Raw" unless it starts with "/". Empty when the
// path would leave the bundle (a ".." component).
std::string MovieURLFromPath(const char* path);

void NuvroPlayFullScreenMovie(const char* path, const float background[4], int32_t controlMode, int32_t scalingMode);
bool NuvroIsFullScreenMoviePlaying();
// Asks a playing movie to go on (the application became active again).
void NuvroResumeFullScreenMovie();

// Installs this player as the engine's full-screen movie player.
void InstallFullScreenMoviePlayback();

// The player view controller of the current movie (null before it is made or without a
// movie), and the end of every movie (tests).
class AVPlayerViewController;
AVPlayerViewController* GetFullScreenMovieViewController();
void FinishFullScreenMovieForTests();
