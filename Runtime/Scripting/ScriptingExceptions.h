#pragma once
// Script exceptions on the native side: building and raising them for the calling
// script, logging them with their message and cleaned-up stack trace, and the log's
// hook that adds script stack traces to native messages.
//
// Builders return a new (floating) exception and never throw; raisers throw into the
// calling script and never return, so internal calls release what they hold first.
// Formatted messages are cut to 5,119 bytes.

#include <cstdarg>
#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

struct LogStackTraceResult;

namespace Scripting
{
inline constexpr int kExceptionMessageBufferSize = 5120;

ScriptingExceptionPtr CreateCorlibException(const char* nameSpace, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
ScriptingExceptionPtr CreateCorlibExceptionV(const char* nameSpace, const char* name, const char* format, va_list arguments);
ScriptingExceptionPtr CreateArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNullReferenceExceptionWithMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNullReferenceException();  // empty message
ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName);
// NuvroEngine.NuvroException of the opened core module; System.Exception when that
// module is not open.
ScriptingExceptionPtr CreateNuvroException(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void RaiseException(ScriptingExceptionPtr exception);
[[noreturn]] void RaiseCorlibException(const char* nameSpace, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseSystemException(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReference();
[[noreturn]] void RaiseNuvroException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The reference when not null; otherwise throws System.NullReferenceException "(null)".
ScriptingObjectPtr NullCheck(ScriptingObjectPtr reference);

// "Unsupported enum type '%s' used for field '%s' in class '%s'".
core::string UnsupportedEnumFieldMessage(ScriptingFieldPtr field);
} // namespace Scripting

// What the log shows of a script exception.
struct ScriptingExceptionInfo
{
    core::string message{kMemString};
    core::string stackTrace{kMemString};     // rewritten by PostprocessStackTrace
    core::string rawStackTrace{kMemString};
    int32_t errorNumber = 0;
    core::string file{kMemString};
    int32_t line = -1;
};

// Asks the script side (StackTraceUtility) for the exception's message and stack
// trace. Without that method the exception's own class and message are used.
void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);

// Rewrites a raw script stack trace for the log: runtime and wrapper frames dropped,
// offsets removed, "  in file:line" written as " (at file:line)", the project folder
// (the engine's current directory) removed. A null text leaves out unchanged.
void PostprocessStackTrace(const char* text, core::string& out);

// The log's provider of script stack traces (installed by the script manager).
void ScriptLogStackTraceHook(const char* message, int32_t errorNumber, int32_t mode, int32_t instanceID, LogStackTraceResult& result);
