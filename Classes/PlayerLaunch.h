#pragma once
// The player's start-up: everything the launcher does once its options are read, so that
// a sample or a test hosts the engine as the player does with one call. It gives the
// application its home, stands for the device, boots the engine on the bundle, plays the
// input timeline, runs the frames on the display link (or a virtual clock), captures the
// last one and shuts down with applicationWillTerminate. Main thread, once per process.

#include <string>
#include <vector>

#include "Classes/PlayerOptions.h"

// The folder the application's home is made in without a -home option: "nuvro" below the
// XDG data folder ($XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share,
// a folder inside the user's home). Empty when neither is set.
std::string DefaultPlayerHome();

// The folder a -bundle option names, made absolute against the working directory (the
// engine resolves relative paths against folders of its own); the build's default bundle
// when the option is empty.
std::string ResolvePlayerBundlePath(const core::string& bundleOption);

// A one-line message naming the missing path when the bundle folder or its
// Data/globalgamemanagers is missing (and no data archive holds it), else empty.
std::string DescribeMissingBundleData(const std::string& bundlePath);

// Runs the player with the options (frames are numbered from 1 to options.frames on the
// console, and the capture names the last one by that count). The engine's arguments must have been kept by
// ParseCommandLine, as it reads them for its own switches (-batchmode, -nographics, ...);
// `bootOverrides` are "-key value" pairs that override boot.config, kept by the caller
// for the whole run. Returns the process's exit status: 0 after the frames ran (or a
// script quit), 1 when the data or the input timeline cannot be used, the bundle names
// script assemblies or run-on-load methods the program does not have (the run ends after
// the first frame), or the capture failed, 2 for a home or device profile the player cannot use.
int RunPlayer(const PlayerOptions& options, const std::vector<const char*>& bootOverrides);
