#include "Classes/PlayerOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr long kMaximumFrames = 1000000000L;

bool AsksForHelp()
{
    // "--help" by habit, "-help" as the engine writes its options.
    const int count = GetCommandLineArgumentCount();
    const char* const* arguments = GetCommandLineArguments();
    for (int i = 1; i < count; ++i)
        if (arguments[i] != nullptr && std::strcmp(arguments[i], "--help") == 0)
            return true;
    return HasArgument("help");
}
} // namespace

bool ReadPlayerOptions(PlayerOptions& options, core::string& error)
{
    options = PlayerOptions();
    options.help = AsksForHelp();
    if (HasArgument("bundle"))
    {
        const char* bundle = FindFirstValueForArgument("bundle");
        if (bundle == nullptr || bundle[0] == '\0')
        {
            error = "-bundle needs the bundle folder (the one holding Data)";
            return false;
        }
        options.bundlePath = bundle;
    }
    if (HasArgument("device"))
    {
        const char* device = FindFirstValueForArgument("device");
        if (device == nullptr || device[0] == '\0')
        {
            error = "-device needs a device profile file";
            return false;
        }
        options.deviceProfilePath = device;
    }
    if (!HasArgument("frames"))
        return true;
    const char* value = FindFirstValueForArgument("frames");
    if (value == nullptr)
    {
        error = "-frames needs a frame count";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long frames = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || errno == ERANGE || frames < 0 || frames > kMaximumFrames)
    {
        error = FormatString("-frames takes a whole number from 0 to %ld, not '%s'", kMaximumFrames, value);
        return false;
    }
    options.frames = int(frames);
    return true;
}

const char* GetPlayerUsage()
{
    return "Usage: nuvro-player [options]\n"
           "Starts the engine, runs frames of the player loop at the display's rate and shuts down.\n"
           "Options (one dash, any case):\n"
           "  -frames N                 run N frames (0 to 1000000000, default 10)\n"
           "  -bundle FOLDER            boot the bundle in FOLDER (holding Data/); default: the\n"
           "                            bundle the build writes\n"
           "  -device FILE              stand for the device FILE describes, \"key = value\"\n"
           "                            lines (model, systemVersion, languages, screenWidth,\n"
           "                            screenHeight, scale, ...); default: an iPhone10,3\n"
           "  -stackTraceLogType TYPE   None, ScriptOnly or Full for every log type\n"
           "  -forceFullStacktrace T... full stack traces for the listed log types\n"
           "  --help, -help             print this text and exit\n"
           "The engine's other options (-batchmode, -nographics, ...) pass through to it.\n";
}
