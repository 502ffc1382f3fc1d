#pragma once
// The shell's video player as the full-screen movie drives it: it loads a movie from a
// URL, tells its delegate when the movie is ready, plays it, and reports the end and
// errors to the delegate. Players come from the installed factory; until a media player
// is installed the factory makes players that cannot load anything and report an error.
// Main thread.

#include <memory>
#include <string>

#include "Platform/UIKit/UIViewController.h"

// The shell's player is a class of its own beside the engine's VideoPlayer component: the
// player links both, so the shell's names live in a namespace of their own.
namespace Shell
{

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    virtual void onPlayerTryResume() = 0;
    // The error's text (empty when there is none).
    virtual void onPlayerError(const std::string& error) = 0;
};

class VideoPlayer
{
public:
    virtual ~VideoPlayer() = default;
    // Starts loading; false when nothing can be loaded from the URL.
    virtual bool loadVideo(const std::string& url) = 0;
    virtual bool playVideoPlayer() = 0;
    virtual bool isPlaying() const = 0;
    virtual void resume() = 0;
    virtual void unloadPlayer() = 0;
    // The natural size of the video (zero before it is ready).
    virtual CGSize videoSize() const = 0;
    // The system player the view shows; null before it is ready.
    virtual void* player() const = 0;

    // Whether a video fitted to the screen is better shown filling it: when both sides of
    // the video stay whole numbers once scaled by the ratio of the two aspects (in single
    // precision, rounded up), the aspects agree and filling crops nothing.
    static bool CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize);
};

// Makes a player that reports to the delegate (held by the player, not owned).
typedef std::unique_ptr<VideoPlayer> (*VideoPlayerFactory)(VideoPlayerDelegate& delegate);
// Null restores the default, which makes players without media.
void SetVideoPlayerFactory(VideoPlayerFactory factory);
std::unique_ptr<VideoPlayer> MakeVideoPlayer(VideoPlayerDelegate& delegate);
} // namespace Shell
