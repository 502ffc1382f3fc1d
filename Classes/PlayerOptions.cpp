/*
 * Turns the command line into PlayerOptions in two passes. SplitPlayerArguments sorts the raw
 * arguments into the engine's list and the boot.config overrides; the caller hands the engine's
 * list to ParseCommandLine, and ReadPlayerOptions then looks each option up there by name. The
 * order is fixed, since the second pass reads nothing but what the engine's command line holds.
 * Either pass stops at the first mistake with false and a message for the user.
 */
#include "Classes/PlayerOptions.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <tuple>

#include "Classes/PlayerFrame.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Below INT32_MAX, so a frame number that passed this limit fits the int it is cast to; long
// matches strtol's result and the %ld of the messages.
constexpr long kMaximumFrames = 1000000000L;
// The launcher's options; any other option with two dashes is a mistake.
const char* const kLauncherOptions[] = {"frames", "bundle", "device", "home", "input", "url", "fixed-step", "help", "size", "capture", "capture-frames", "window", "audio-out", "gles-extensions", "seed"};

// "WxH" with both sides from 1 to kLargestPlayerFrameSide.
bool ParseFrameSize(const char* text, int& width, int& height)
{
    // For "640x360" the first strtol stops at the 'x' and the second starts just after it and must
    // reach the end of the text.
    char* end = nullptr;
    // Cleared once for both numbers: strtol sets errno on overflow but does not reset it on
    // success.
    errno = 0;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X') || errno == ERANGE)
        return false;
    const char* second = end + 1;
    const long h = std::strtol(second, &end, 10);
    if (end == second || *end != '\0' || errno == ERANGE || w < 1 || h < 1 || w > long(kLargestPlayerFrameSide) || h > long(kLargestPlayerFrameSide))
        return false;
    // Written only once both sides have passed, so a refused text leaves the caller's size as it
    // was.
    width = int(w);
    height = int(h);
    return true;
}

// "N,M,..." of frame numbers from 1 to kMaximumFrames, each above the one before.
bool ParseFrameList(const char* text, std::vector<int>& frames)
{
    // On failure the list keeps the entries read so far, so it is of use only after a true result.
    frames.clear();
    const char* at = text;
    while (true)
    {
        char* end = nullptr;
        errno = 0;
        // strtol would skip blanks and accept a sign; asking for a digit first refuses those, and
        // also an empty entry, as in "1,,2" or "1,".
        if (*at < '0' || *at > '9')
            return false;
        const long frame = std::strtol(at, &end, 10);
        // Strictly rising order rules out duplicates and makes back() the highest frame, which
        // ReadPlayerOptions and RunPlayer rely on. "3,10,12" passes; "3,3" and "10,3" do not.
        if (errno == ERANGE || frame < 1 || frame > kMaximumFrames || (!frames.empty() && frame <= frames.back()))
            return false;
        frames.push_back(int(frame));
        if (*end == '\0')
            return true;
        if (*end != ',')
            return false;
        at = end + 1;
    }
}

// Takes the name without its dashes. A new option needs an entry in the table as well as its
// reading in ReadPlayerOptions, or its two-dash form is refused as unknown.
bool IsLauncherOption(const char* name)
{
    for (const char* known : kLauncherOptions)
        if (StrICmp(name, known) == 0)
            return true;
    return false;
}

bool AsksForHelp()
{
    // "--help" by habit, "-help" as the engine writes its options.
    const int count = GetCommandLineArgumentCount();
    const char* const* arguments = GetCommandLineArguments();
    // Starts at 1 to pass over the program's name.
    for (int i = 1; i < count; ++i)
        if (arguments[i] != nullptr && std::strcmp(arguments[i], "--help") == 0)
            return true;
    return HasArgument("help");
}

// Called only when -frames is present, so a null value means that the option came without its
// number.
bool ReadFrameCount(PlayerOptions& options, core::string& error)
{
    const char* value = FindFirstValueForArgument("frames");
    if (value == nullptr)
    {
        error = "-frames needs a frame count";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // An empty text leaves end at value, and "12abc" leaves it at the 'a'; both are refused below.
    const long frames = std::strtol(value, &end, 10);
    // The launch itself runs the first frame, so at least one always runs.
    if (end == value || *end != '\0' || errno == ERANGE || frames < 1 || frames > kMaximumFrames)
    {
        error = FormatString("-frames takes a whole number from 1 to %ld, not '%s'", kMaximumFrames, value);
        return false;
    }
    options.frames = int(frames);
    return true;
}

bool ReadSeed(PlayerOptions& options, core::string& error)
{
    const char* value = FindFirstValueForArgument("seed");
    char* end = nullptr;
    errno = 0;
    // The -1 only fills in for a missing value; the null test below comes first, so end is not
    // read while it is still null.
    const long seed = value != nullptr ? std::strtol(value, &end, 10) : -1;
    if (value == nullptr || end == value || *end != '\0' || errno == ERANGE || seed < 0 || seed > long(INT32_MAX))
    {
        // A missing value is shown as '', because a null pointer must not reach %s.
        error = FormatString("-seed takes a whole number from 0 to %ld, not '%s'", long(INT32_MAX), value != nullptr ? value : "");
        return false;
    }
    options.seed = int(seed);
    return true;
}
} // namespace

// Fields are filled in as the options are read, so after false some may already be changed and the
// caller should not start on them. Asking for help does not skip the checks: "-help -frames 0"
// still fails, and main then prints the error instead of the usage.
bool ReadPlayerOptions(PlayerOptions& options, core::string& error)
{
    // What the caller set before stays unless the command line says otherwise.
    options.help = options.help || AsksForHelp();
    // Presence and value are asked for separately: an absent option keeps the field's earlier
    // value, while one without a value is an error.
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
    // The string options that differ only in name, field and message. Each tuple points at its
    // field in options, so the assignment at the end of the loop writes straight into it. The list
    // needs tuples of one type, so an option with another kind of field cannot join it.
    for (const auto& [name, path, message] : {std::tuple{"home", &options.homePath, "-home needs a folder"},
                                               std::tuple{"input", &options.inputPath, "-input needs a timeline file"},
                                               std::tuple{"url", &options.launchURL, "-url needs the URL to launch with"},
                                               std::tuple{"capture", &options.capturePath, "-capture needs the PNG file to write"},
                                               std::tuple{"audio-out", &options.audioOutPath, "-audio-out needs the WAV file to write"}})
    {
        if (!HasArgument(name))
            continue;
        const char* value = FindFirstValueForArgument(name);
        if (value == nullptr || value[0] == '\0')
        {
            error = message;
            return false;
        }
        *path = value;
    }
    // Nothing is drawn without graphics, so there is no frame to capture.
    if (!options.capturePath.empty() && HasArgument("nographics"))
    {
        // The test is on the field, not on the argument, so a path the caller set beforehand is
        // refused too.
        error = "-capture cannot be used with -nographics: without graphics no frame is drawn";
        return false;
    }
    // Read after the loop above, because the check for -capture needs capturePath to be settled.
    if (HasArgument("capture-frames"))
    {
        const char* list = FindFirstValueForArgument("capture-frames");
        if (list == nullptr || !ParseFrameList(list, options.captureFrames))
        {
            error = FormatString("-capture-frames takes frame numbers N,M,... from 1 to %ld, each above the one before, not '%s'", kMaximumFrames,
                                 list != nullptr ? list : "");
            return false;
        }
        // With a frame list the capture path is used as a folder, without one as the file itself.
        if (options.capturePath.empty())
        {
            error = "-capture-frames needs -capture FOLDER, the folder to write the frames into";
            return false;
        }
    }
    // The switches can be turned on from the command line but not off: a true set by the caller
    // stays.
    options.fixedStep = options.fixedStep || HasArgument("fixed-step");
    options.window = options.window || HasArgument("window");
    options.printGLESExtensions = options.printGLESExtensions || HasArgument("gles-extensions");
    if (HasArgument("size"))
    {
        const char* size = FindFirstValueForArgument("size");
        if (size == nullptr || !ParseFrameSize(size, options.frameWidth, options.frameHeight))
        {
            error = FormatString("-size takes WIDTHxHEIGHT, each from 1 to %ld, not '%s'", long(kLargestPlayerFrameSide), size != nullptr ? size : "");
            return false;
        }
    }
    // Must come before the comparison with captureFrames below, which needs the final frame count.
    if (HasArgument("frames") && !ReadFrameCount(options, error))
        return false;
    if (HasArgument("seed") && !ReadSeed(options, error))
        return false;
    // Checking the last entry is enough, as the list rises: with -frames 5, "2,7" is refused for
    // its 7. Without -frames the count already in options is the limit.
    if (!options.captureFrames.empty() && options.captureFrames.back() > options.frames)
    {
        error = FormatString("-capture-frames: frame %d comes after the last frame, %d", options.captureFrames.back(), options.frames);
        return false;
    }
    return true;
}

// The number is not padded: frame 7 gives "Frame7.png". RunPlayer joins this to the capture
// folder, and the usage text promises the same names.
std::string CapturedFrameFileName(int frame)
{
    return "Frame" + std::to_string(frame) + ".png";
}

// "player --frames 5 -- key=1" gives the engine's list "player", "-frames", "5" and the boot list
// "-key", "1". Both lists point into arguments.storage, so arguments must outlive every use of
// them, and a copy of it would still point at the first one's strings; main keeps it static.
bool SplitPlayerArguments(int argc, const char* const* argv, PlayerArguments& arguments, core::string& error)
{
    arguments = PlayerArguments();
    // Every text first, so that the pointers below stay valid.
    bool overrides = false;
    // The flag is true for a boot override and false for an engine argument.
    std::vector<std::pair<bool, std::string>> texts;
    // The program's name is kept as the engine's first entry, where AsksForHelp and RunPlayer
    // expect it and skip it.
    for (int i = 0; i < argc; ++i)
    {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        // Only the first "--" separates; a later one is taken as override text.
        if (i > 0 && !overrides && argument == "--")
        {
            overrides = true;
            continue;
        }
        if (overrides)
        {
            // A leading dash is tested before the '=', so "-key=value" stays one text. The first
            // '=' splits, so "key=a=b" becomes "-key" and "a=b", and "key=" gets an empty value.
            const size_t equals = argument.find('=');
            if (argument.size() > 1 && argument[0] == '-')
                texts.emplace_back(true, argument);
            else if (equals != std::string::npos && equals > 0)
            {
                texts.emplace_back(true, "-" + argument.substr(0, equals));
                texts.emplace_back(true, argument.substr(equals + 1));
            }
            else if (!texts.empty() && texts.back().first)
                texts.emplace_back(true, argument);
            else
            {
                // Reached when a bare word, or a text starting with '=', has no override text
                // before it to be the value of.
                error = FormatString("boot.config override '%s' is neither key=value nor -key value", argument.c_str());
                return false;
            }
            continue;
        }
        if (i > 0 && argument.size() > 2 && argument[0] == '-' && argument[1] == '-')
        {
            // The whole rest of the argument must be a known name, so "--frames=5" is refused; the
            // value goes in an argument of its own.
            if (!IsLauncherOption(argument.c_str() + 2))
            {
                error = FormatString("unknown option %s", argument.c_str());
                return false;
            }
            // "--help" stays as it is: the help test knows both forms.
            texts.emplace_back(false, argument == "--help" ? argument : argument.substr(1));
            continue;
        }
        // Values and options with one dash pass unchecked, since the engine has options of its own
        // that are not in the table.
        texts.emplace_back(false, argument);
    }
    // The strings are all stored before the first c_str() is taken. Growing the vector later could
    // move them, and a short string's characters may lie inside the string object, so its pointer
    // would dangle.
    arguments.storage.reserve(texts.size());
    for (const auto& entry : texts)
        arguments.storage.push_back(entry.second);
    // storage has the same order as texts, so one index serves both, and each list keeps the order
    // of the command line.
    for (size_t i = 0; i < texts.size(); ++i)
        (texts[i].first ? arguments.boot : arguments.engine).push_back(arguments.storage[i].c_str());
    return true;
}

const char* GetPlayerUsage()
{
    // The limits are plain text here: the highest frame count has to be changed together with
    // kMaximumFrames, and the seed's range with the check in ReadSeed.
    return "Usage: nuvro-player [options]\n"
           "Starts the engine, runs frames of the player loop at the display's rate and shuts down.\n"
           "Options (one dash, any case):\n"
           "  -frames N                 run N frames, at least one (1 to 1000000000, default 10)\n"
           "  -bundle FOLDER            boot the bundle in FOLDER (holding Data/); default: the\n"
           "                            bundle the build writes\n"
           "  -device FILE              stand for the device FILE describes, \"key = value\"\n"
           "                            lines (model, systemVersion, languages, screenWidth,\n"
           "                            screenHeight, scale, ...); default: an iPhone10,3\n"
           "  -home FOLDER              the application's home (Documents/, Library/,\n"
           "                            Library/Caches/, crash reports); default:\n"
           "                            $XDG_DATA_HOME/nuvro, else ~/.local/share/nuvro\n"
           "  -input FILE               play the JSON input timeline FILE (touches, keys,\n"
           "                            sensors, pads, lifecycle, memory warning, openURL,\n"
           "                            screens, rotation); its format, with positions in\n"
           "                            points from the top left and the frame a tap\n"
           "                            arrives in: Game/Samples/README.md\n"
           "  -url URL                  launch with URL, as when another application opens it\n"
           "  -fixed-step               each frame advances a virtual clock by one display\n"
           "                            period instead of waiting for it\n"
           "  -size WxH                 stand for a screen of W x H pixels (1 to 8192 each),\n"
           "                            the size of the frames; default: the device's screen,\n"
           "                            1125x2436 in portrait for the default device\n"
           "                            (scripts/play passes 640x360)\n"
           "  -capture FILE.png         write the last frame to FILE.png\n"
           "  -capture-frames N,M,...   with -capture FOLDER: write frames N, M, ... (counted\n"
           "                            from 1) to FOLDER/FrameN.png, FOLDER/FrameM.png, ...\n"
           "  -window                   show the frames in an X11 window (needs a display)\n"
           "  -audio-out FILE.wav       write the mixed sound to FILE.wav (32-bit float) in\n"
           "                            place of the sound device, mixed in step with the\n"
           "                            frames' clock (with -fixed-step, the virtual one)\n"
           "  -gles-extensions          print the OpenGL ES extension list when the device\n"
           "                            starts (not printed otherwise)\n"
           "  -seed N                   seed the game's random draws with N (0 to 2147483647,\n"
           "                            default 1, printed at start): one seed and one\n"
           "                            timeline with -fixed-step replay the same run\n"
           "  -stackTraceLogType TYPE   None, ScriptOnly or Full for every log type\n"
           "  -forceFullStacktrace T... full stack traces for the listed log types\n"
           "  -nographics               (engine) run the frames on the null graphics device,\n"
           "                            which draws nothing, without an OpenGL ES context;\n"
           "                            not with -capture\n"
           "  -batchmode                (engine) run as an automated run, with nobody at\n"
           "                            the device; with -nographics, headless\n"
           "  --help, -help             print this text and exit\n"
           "The launcher's options also take two dashes (--frames N). The engine's other\n"
           "options pass through to it; after \"--\", key=value or -key value pairs\n"
           "override boot.config.\n";
}
