/*
 * Keeps a pointer to the process arguments and answers questions about options by scanning the
 * array in order. Parsing stores the array first, because the switches and stack-trace overrides
 * it then derives go through the same lookups that callers use later. The switches are taken once
 * per parse, so asking for one is a field read, while option values are searched for at each call.
 * The batch-mode flag sits outside the state struct, so parsing and resetting write it separately.
 */
#include "Runtime/Misc/CommandLine.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
struct CommandLineState
{
    int argumentCount = 0;
    const char* const* arguments = nullptr;
    bool headless = false;
    bool nographics = false;
    bool runTests = false;
    bool automated = false;
};

CommandLineState s_CommandLine;

bool MatchesOption(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

bool IsValue(const char* argument)
{
    // An empty string or a null entry ends an option's values just as the next option does.
    if (argument == nullptr || argument[0] == '\0')
        return false;
    if (argument[0] != '-')
        return true;
    return argument[1] == '\0' || (argument[1] >= '0' && argument[1] <= '9');
}

int FindOption(const char* name)
{
    for (int i = 0; i < s_CommandLine.argumentCount; ++i)
        if (MatchesOption(s_CommandLine.arguments[i], name))
            return i;
    return -1;
}

// The general option is applied before the specific one, so they combine: "-stackTraceLogType None
// -forceFullStacktrace Error" turns traces off for all types, then sets errors back to full.
void ApplyStackTraceOptions()
{
    const char* stackTraceType = FindFirstValueForArgument("stackTraceLogType");
    if (stackTraceType != nullptr)
    {
        // The comparison is case-sensitive, unlike option names, and an unknown word leaves the
        // overrides as they were.
        if (std::strcmp(stackTraceType, "None") == 0)
            SetAllStackTraceLogTypeOverrides(kStackTraceLogNone);
        else if (std::strcmp(stackTraceType, "ScriptOnly") == 0)
            SetAllStackTraceLogTypeOverrides(kStackTraceLogScriptOnly);
        else if (std::strcmp(stackTraceType, "Full") == 0)
            SetAllStackTraceLogTypeOverrides(kStackTraceLogFull);
    }

    int option = FindOption("forceFullStacktrace");
    if (option < 0)
        return;
    static const struct
    {
        const char* name;
        LogType type;
    } kTypes[] = {
        {"Error", kLogTypeError}, {"Assert", kLogTypeAssert}, {"Warning", kLogTypeWarning},
        {"Log", kLogTypeLog}, {"Exception", kLogTypeException}, {"Debug", kLogTypeDebug},
    };
    // An unknown type name is passed over without ending the list, so the names after it still
    // count.
    for (int i = option + 1; i < s_CommandLine.argumentCount && IsValue(s_CommandLine.arguments[i]); ++i)
        for (const auto& entry : kTypes)
            if (std::strcmp(s_CommandLine.arguments[i], entry.name) == 0)
                SetStackTraceLogTypeOverride(entry.type, kStackTraceLogFull);
}
}

void ParseCommandLine(int argc, const char* const* argv)
{
    s_CommandLine = CommandLineState();
    // A null array or a negative count becomes zero arguments, so the scans do not touch the
    // pointer.
    s_CommandLine.argumentCount = argv != nullptr && argc > 0 ? argc : 0;
    s_CommandLine.arguments = argv;

    command_line_detail::s_Batchmode = HasArgument("batchmode");
    s_CommandLine.headless = HasArgument("headless");
    s_CommandLine.nographics = HasArgument("nographics");
    s_CommandLine.runTests = HasArgument("runTests") || HasArgument("runEditorTests");
    s_CommandLine.automated = HasArgument("automated");
    ApplyStackTraceOptions();
}

void ResetCommandLine()
{
    // The stack-trace overrides set by a parse are not undone here.
    s_CommandLine = CommandLineState();
    command_line_detail::s_Batchmode = false;
}

int GetCommandLineArgumentCount()
{
    return s_CommandLine.argumentCount;
}

const char* const* GetCommandLineArguments()
{
    return s_CommandLine.arguments;
}

bool HasArgument(const char* name)
{
    return FindOption(name) >= 0;
}

dynamic_array<core::string> GetValuesForArgument(const char* name)
{
    dynamic_array<core::string> values;
    int option = FindOption(name);
    if (option < 0)
        return values;
    for (int i = option + 1; i < s_CommandLine.argumentCount && IsValue(s_CommandLine.arguments[i]); ++i)
        values.push_back(core::string(s_CommandLine.arguments[i]));
    return values;
}

const char* FindFirstValueForArgument(const char* name)
{
    int option = FindOption(name);
    // When the option is the last argument there is no entry after it to read.
    if (option < 0 || option + 1 >= s_CommandLine.argumentCount)
        return nullptr;
    const char* candidate = s_CommandLine.arguments[option + 1];
    return IsValue(candidate) ? candidate : nullptr;
}

core::string GetFirstValueForArgument(const char* name)
{
    const char* value = FindFirstValueForArgument(name);
    // An absent option and one without a value both give the empty string; HasArgument tells them
    // apart.
    return core::string(value != nullptr ? value : "");
}

bool IsHeadless()
{
    // Batch mode is read at the time of the call, so SetBatchmode after parsing can change this
    // answer.
    return s_CommandLine.headless || (IsBatchmode() && s_CommandLine.nographics) || HasBootConfigKey("headless");
}

bool IsNoGraphics()
{
    return s_CommandLine.nographics;
}

bool IsRunningTests()
{
    return s_CommandLine.runTests;
}

bool IsAutomated()
{
    return s_CommandLine.automated;
}

bool IsHumanControllingUs()
{
    return !(IsBatchmode() || s_CommandLine.automated || s_CommandLine.runTests);
}

bool ShouldSkipDefaultResourceCreation()
{
    return false;
}

bool ShouldUseAlternativeAudioOutput()
{
    return false;
}
