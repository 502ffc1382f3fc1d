#pragma once
// The player program's own options, read from the engine's command line (options start
// with one dash and match regardless of case, "-frames" as "-FRAMES"; the launcher also
// takes its own options with two dashes, "--frames").

#include <string>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

struct PlayerOptions
{
    // At least one: the launch itself runs the first frame.
    int frames = 10;
    bool help = false;
    // Empty for the default bundle.
    core::string bundlePath;
    // Empty for the device the platform layer stands for by default.
    core::string deviceProfilePath;
    // The application's home, the folder holding Documents/, Library/, Library/Caches/;
    // empty for the default below the XDG data folder (DefaultPlayerHome in PlayerLaunch.h).
    core::string homePath;
    // The input timeline (InputTimeline.h); empty for none.
    core::string inputPath;
    // The URL the application is launched with; empty for none.
    core::string launchURL;
    // Frames advance a virtual clock by one display period each instead of waiting.
    bool fixedStep = false;
    // Frames are shown in an X11 window instead of off-screen.
    bool window = false;
    // The screen's (and so the frame's) size in pixels; 0 for the device's own.
    int frameWidth = 0;
    int frameHeight = 0;
    // Where the last frame is written as PNG; empty for no capture. With captureFrames,
    // the folder the frames are written into instead.
    core::string capturePath;
    // The frames (counted from 1, ascending, none past the last) written as
    // capturePath/FrameN.png; empty to write only the last frame to capturePath.
    std::vector<int> captureFrames;
    // The WAV file the sound kit's mixed output goes to in place of the device, mixed
    // in step with the frames' clock; empty for the device.
    core::string audioOutPath;
    // The OpenGL ES device prints its extension list when it starts.
    bool printGLESExtensions = false;
    // The seed of the game's random draws, so that one seed and one timeline replay the
    // same run.
    int seed = kDefaultPlayerSeed;
    static constexpr int kDefaultPlayerSeed = 1;
};

// The file frame `frame` is written to in the capture folder: "FrameN.png".
std::string CapturedFrameFileName(int frame);

// main's arguments made ready for the engine: the launcher's own two-dash options
// written with one dash, as the engine's command line reads options, and the arguments
// after "--" (boot.config overrides, "key=value" or "-key value") as "-key value" pairs
// for the boot configuration. The arrays live as long as the object.
struct PlayerArguments
{
    std::vector<std::string> storage;
    std::vector<const char*> engine;
    std::vector<const char*> boot;
};
// False with a one-line message for an option with two dashes the launcher does not know,
// or an override that is neither "key=value" nor an option.
bool SplitPlayerArguments(int argc, const char* const* argv, PlayerArguments& arguments, core::string& error);

// Reads the options from the arguments ParseCommandLine keeps into `options`: what the
// caller set in it beforehand stays unless an argument sets it. False when a value is
// unusable; `error` then holds a one-line message.
bool ReadPlayerOptions(PlayerOptions& options, core::string& error);

// The text "--help" prints.
const char* GetPlayerUsage();
