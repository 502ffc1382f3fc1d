#pragma once
// The script side of logging as far as the engine's own scripts need it: Debug's log
// calls hand their text to the default log handler, whose one internal call makes the
// engine's log record. The script API adds the logger, its filters and formats.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class Object;

// The script log types, in the numbering the engine's internal call reads.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

class DebugLogHandler : public ScriptRuntime::Object
{
public:
    static void Internal_Log(LogType type, Ref<System::String> message, Ref<NuvroEngine::Object> context);
};

class Debug : public ScriptRuntime::Object
{
public:
    static void Log(Ref<System::String> message);
    static void LogWarning(Ref<System::String> message);
    static void LogError(Ref<System::String> message);
};
} // namespace NuvroEngine
