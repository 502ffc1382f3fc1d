// The player program: stands for a device (-device names its profile), starts the shell
// and the engine on a bundle (the one the build writes unless -bundle names another) as
// the application's launch does, plays an input timeline (-input), runs frames on the
// display link at the display's rate (or on a virtual clock with -fixed-step) and ends
// with applicationWillTerminate after -frames N frames or at SIGTERM. Bad options or an
// unusable device profile exit with status 2, data the player cannot start on (or an
// input timeline it cannot play) with status 1, a script's quit with status 0. Frames
// are presented off-screen, or into an X11 window with -window. The start-up itself is
// RunPlayer (PlayerLaunch.h); this file reads the options.

#include <cstdio>

#include "Classes/NuvroShell.h"
#include "Classes/PlayerLaunch.h"
#include "Classes/PlayerOptions.h"
#include "Runtime/Misc/CommandLine.h"

int main(int argc, char** argv)
{
    NuvroStartClock();
    // The engine keeps the argument arrays for the life of the process.
    static PlayerArguments arguments;
    core::string error;
    if (!SplitPlayerArguments(argc, argv, arguments, error))
    {
        std::fprintf(stderr, "nuvro-player: %s (see --help)\n", error.c_str());
        return 2;
    }
    ParseCommandLine(int(arguments.engine.size()), arguments.engine.data());
    PlayerOptions options;
    if (!ReadPlayerOptions(options, error))
    {
        std::fprintf(stderr, "nuvro-player: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(GetPlayerUsage(), stdout);
        return 0;
    }
    return RunPlayer(options, arguments.boot);
}
