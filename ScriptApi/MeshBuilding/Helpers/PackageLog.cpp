/*
 * Filters messages by level flags and sends what passes to the engine console, a text file or
 * both. Info, Warning and Error test their own bit of the level and then call Write, which Print
 * reaches without a test; Write reads the output flags and calls WriteToConsole, WriteToFile or
 * both. The format overloads build the text first and then take the same path. The level, the
 * saved levels, the output flags and the file path live in one shared state without a lock, so a
 * change holds for later callers until it is undone.
 */
#include "ScriptApi/MeshBuilding/Helpers/PackageLog.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Nuvro::MeshBuilding
{
namespace
{
struct LogState
{
    std::vector<int32_t> levelStack;
    int32_t logLevel = PackageLog::kEverything;
    int32_t output = PackageLog::kConsole;
    std::string logFilePath = PackageLog::kDefaultLogFile;
};

LogState& State()
{
    // Built on the first call, so code that logs while other statics are still being set up finds
    // it ready.
    static LogState state;
    return state;
}

constexpr const char* kNoPathNotice = "The package log has no file to write to: ";

ScriptRuntime::Ref<System::String> Formatted(const PackageLog::Text& format, const PackageLog::Arguments& arguments)
{
    return NuvroEngine::NuvroString::Format(format, arguments);
}

[[noreturn]] void RaiseFileError(const std::string& path, const std::string& what)
{
    ScriptRuntime::RaiseCorlibException("System", "SystemException", "The log file " + path + " could not be written: " + what);
}
} // namespace

int32_t PackageLog::logLevel()
{
    return State().logLevel;
}

int32_t PackageLog::output()
{
    return State().output;
}

PackageLog::Text PackageLog::logFilePath()
{
    return System::String::New(State().logFilePath);
}

void PackageLog::PushLogLevel(int32_t level)
{
    // The old level is saved, not the new one: from 255, pushing 0 and then 4 leaves 255, 0 on the
    // stack and 4 in force.
    State().levelStack.push_back(State().logLevel);
    State().logLevel = level;
}

void PackageLog::PopLogLevel()
{
    LogState& state = State();
    // Tested first because back() and pop_back() on an empty vector are undefined behaviour.
    if (state.levelStack.empty())
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Stack empty.");
    state.logLevel = state.levelStack.back();
    state.levelStack.pop_back();
}

void PackageLog::SetLogOutput(int32_t flags)
{
    State().output = flags;
}

void PackageLog::SetLogFile(const Text& path)
{
    // The path is stored unchecked; a bad one shows up at the first write to the file.
    State().logFilePath = System::String::Utf8Of(path);
}

void PackageLog::Print(const Text& message)
{
    Write(message, 3);
}

void PackageLog::Print(const Text& format, const Arguments& arguments)
{
    Print(Formatted(format, arguments));
}

void PackageLog::Info(const Text& message)
{
    // The level is a bit mask, not a threshold: 5 passes errors and infos but drops warnings.
    if ((State().logLevel & kInfo) != 0)
        Write(message, 3);
}

void PackageLog::Info(const Text& format, const Arguments& arguments)
{
    // Formatting comes before the level test, so a message that is filtered out still costs it.
    Info(Formatted(format, arguments));
}

void PackageLog::Warning(const Text& message)
{
    if ((State().logLevel & kWarning) != 0)
        Write(message, 2);
}

void PackageLog::Warning(const Text& format, const Arguments& arguments)
{
    Warning(Formatted(format, arguments));
}

void PackageLog::Error(const Text& message)
{
    if ((State().logLevel & kError) != 0)
        Write(message, 0);
}

void PackageLog::Error(const Text& format, const Arguments& arguments)
{
    Error(Formatted(format, arguments));
}

void PackageLog::Write(const Text& message, int32_t type)
{
    // The outputs are independent bits: 3 goes to both, 0 to neither. The console comes first, so
    // the message is already there if the file write raises.
    if ((State().output & kConsole) != 0)
        WriteToConsole(message, type);
    if ((State().output & kFile) != 0)
        WriteToFile(message, System::String::New(State().logFilePath));
}

void PackageLog::WriteToConsole(const Text& message, int32_t type)
{
    ScriptRuntime::Ref<ScriptRuntime::Object> text(message.Get());
    switch (type)
    {
    case 0: NuvroEngine::Debug::LogError(text); break;
    // Without its own case, type 1 would fall to the default and appear as a plain log.
    case 1: break;
    case 2: NuvroEngine::Debug::LogWarning(text); break;
    default: NuvroEngine::Debug::Log(text); break;
    }
}

void PackageLog::WriteToFile(const Text& message, const Text& path)
{
    const std::string given = System::String::Utf8Of(path);
    if (given.empty())
        return;
    // The overloads that take an error code report failures here instead of throwing, so they can
    // be raised as script exceptions.
    std::error_code error;
    // A relative path is resolved against the working directory at each write.
    const std::filesystem::path full = std::filesystem::absolute(given, error);
    if (error || full.empty())
    {
        // Goes straight to the console, since Write could lead back into this method.
        WriteToConsole(System::String::New(kNoPathNotice + full.string()), 3);
        return;
    }
    const std::string line = System::String::Utf8Of(message) + "\n";
    // Must be read before the stream opens: append mode creates the file, and the separator below
    // depends on whether it was there.
    const bool exists = std::filesystem::exists(full, error);
    if (!exists)
    {
        const std::filesystem::path folder = full.parent_path();
        if (folder.empty())
        {
            WriteToConsole(System::String::New(kNoPathNotice + full.string()), 3);
            return;
        }
        std::filesystem::create_directories(folder, error);
        if (error)
            RaiseFileError(full.string(), error.message());
    }
    // Append keeps earlier messages; binary keeps each newline a single byte on all platforms.
    std::ofstream file(full, std::ios::binary | std::ios::app);
    if (!file)
        RaiseFileError(full.string(), "it cannot be opened");
    // Messages a and b written to a new file give "a\n\nb\n".
    file << (exists ? "\n" : "") << line;
    // Closing flushes the buffer, so a full disk may show up only now; the test has to follow it.
    file.close();
    if (file.fail())
        RaiseFileError(full.string(), "the write failed");
}

void PackageLog::PrintPair(const ScriptRuntime::Ref<ScriptRuntime::Object>& first, const ScriptRuntime::Ref<ScriptRuntime::Object>& second)
{
    // Both objects are tested before anything is formatted or logged.
    if (first.Get() == nullptr || second.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Arguments both = ScriptRuntime::NewArray<ScriptRuntime::Ref<ScriptRuntime::Object>>(2);
    (*both.Get())[0] = first;
    (*both.Get())[1] = second;
    NuvroEngine::Debug::Log(ScriptRuntime::Ref<ScriptRuntime::Object>(Formatted(System::String::New("{0} : {1}"), both).Get()));
}
} // namespace Nuvro::MeshBuilding
