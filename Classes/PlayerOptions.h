#pragma once
// The player program's own options, read from the engine's command line (options start
// with one dash and match regardless of case, "-frames" as "-FRAMES").

#include "Runtime/Utilities/CoreString.h"

struct PlayerOptions
{
    int frames = 10;
    bool help = false;
    // Empty for the default bundle.
    core::string bundlePath;
    // Empty for the device the platform layer stands for by default.
    core::string deviceProfilePath;
};

// Reads the options from the arguments ParseCommandLine keeps. False when a value is
// unusable; `error` then holds a one-line message.
bool ReadPlayerOptions(PlayerOptions& options, core::string& error);

// The text "--help" prints.
const char* GetPlayerUsage();
