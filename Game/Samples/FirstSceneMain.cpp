// The host of the first-scene sample: it runs the engine as the player does, through the
// launcher's start-up (RunPlayer), on the bundle FirstScene.txt describes, whose
// run-on-load method FirstScene.Build (FirstScene.cpp) builds the scene. It sets its own
// defaults (60 frames on a fixed step, a 320x240 screen, FirstScene.png) before reading
// the command line, which takes the player's options as well (--home, --frames, ...).
//
//     nuvro-first-scene [FRAMES [FILE.png]] [player options]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/PlayerLaunch.h"
#include "Classes/PlayerOptions.h"
#include "Runtime/Misc/CommandLine.h"

namespace
{
const char kUsage[] =
    "Usage: nuvro-first-scene [FRAMES [FILE.png]] [options]\n"
    "Runs the first-scene sample (Game/Samples/FirstScene.cpp) for FRAMES frames (default 60)\n"
    "on a fixed step on a 320x240 screen and writes the last frame to FILE.png (default\n"
    "FirstScene.png in the current folder). It takes the player's options, which win over\n"
    "these defaults:\n";

int Usage(const char* problem)
{
    std::fprintf(stderr, "nuvro-first-scene: %s\n", problem);
    std::fputs(kUsage, stderr);
    std::fputs(GetPlayerUsage(), stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    PlayerOptions options;
    options.bundlePath = NUVRO_FIRST_SCENE_BUNDLE; // written by the build from FirstScene.txt
    options.frames = 60;
    options.capturePath = "FirstScene.png";
    options.fixedStep = true;
    options.frameWidth = 320;
    options.frameHeight = 240;

    // FRAMES and FILE.png come first; the options after them are the player's.
    std::vector<const char*> rest = {argv[0]};
    int positional = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (rest.size() > 1 || argv[i][0] == '-')
            rest.push_back(argv[i]);
        else if (positional == 0)
        {
            char* end = nullptr;
            const long frames = std::strtol(argv[i], &end, 10);
            if (end == argv[i] || *end != '\0' || frames < 1 || frames > 1000000000L)
                return Usage((std::string("FRAMES must be a whole number from 1 to 1000000000, not '") + argv[i] + "'").c_str());
            options.frames = int(frames);
            ++positional;
        }
        else if (positional == 1)
        {
            options.capturePath = argv[i];
            ++positional;
        }
        else
            return Usage((std::string("unexpected argument '") + argv[i] + "'").c_str());
    }
    // The engine keeps the argument arrays for the life of the process.
    static PlayerArguments arguments;
    core::string error;
    if (!SplitPlayerArguments(int(rest.size()), rest.data(), arguments, error))
        return Usage(error.c_str());
    ParseCommandLine(int(arguments.engine.size()), arguments.engine.data());
    if (!ReadPlayerOptions(options, error))
        return Usage(error.c_str());
    if (options.help)
    {
        std::fputs(kUsage, stdout);
        std::fputs(GetPlayerUsage(), stdout);
        return 0;
    }
    return RunPlayer(options, arguments.boot);
}
