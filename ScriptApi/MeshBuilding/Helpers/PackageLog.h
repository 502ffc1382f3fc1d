#pragma once
// The package's own logger: messages pass by level flags (1 error, 2 warning, 4 info) and
// go to the engine console and/or are appended to a text file (output flags 1 and 2). The
// level can be saved and restored around a block of work. Main thread only.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Nuvro::MeshBuilding
{
class PackageLog final
{
public:
    using Text = ScriptRuntime::Ref<System::String>;
    using Arguments = ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ScriptRuntime::Object>>>;

    static constexpr int32_t kError = 1;
    static constexpr int32_t kWarning = 2;
    static constexpr int32_t kInfo = 4;
    static constexpr int32_t kEverything = 255;
    static constexpr int32_t kConsole = 1;
    static constexpr int32_t kFile = 2;
    static constexpr const char* kDefaultLogFile = "MeshBuilding.log";

    static int32_t logLevel();
    static int32_t output();
    static Text logFilePath();

    static void PushLogLevel(int32_t level);
    // An empty stack raises the invalid-operation error and keeps the level.
    static void PopLogLevel();
    static void SetLogOutput(int32_t flags);
    // For the package's callers: the file that output flag 2 appends to.
    static void SetLogFile(const Text& path);

    // Whatever the level.
    static void Print(const Text& message);
    static void Print(const Text& format, const Arguments& arguments);
    static void Info(const Text& message);
    static void Info(const Text& format, const Arguments& arguments);
    static void Warning(const Text& message);
    static void Warning(const Text& format, const Arguments& arguments);
    static void Error(const Text& message);
    static void Error(const Text& format, const Arguments& arguments);
    // Type as the engine's log types: 0 error, 1 assert (not shown), 2 warning, else a log.
    static void Write(const Text& message, int32_t type);
    static void WriteToConsole(const Text& message, int32_t type);
    // Appends one line; a file that exists gets an empty line before it. A missing folder is
    // made. File errors raise System.SystemException to the caller, the file closed.
    static void WriteToFile(const Text& message, const Text& path);
    // The two texts in one line straight to the console, whatever the level and output.
    static void PrintPair(const ScriptRuntime::Ref<ScriptRuntime::Object>& first, const ScriptRuntime::Ref<ScriptRuntime::Object>& second);
};
} // namespace Nuvro::MeshBuilding
