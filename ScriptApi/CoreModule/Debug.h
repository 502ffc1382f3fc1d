#pragma once
// The script side of logging. A message goes from Debug to the default logger, which
// applies its enabled flag and type filter and turns the message into text, then to
// its log handler, whose internal calls make the engine's log record.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;
using ObjectArguments = ScriptRuntime::Array<Ref<ScriptRuntime::Object>>;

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

// What receives formatted messages and exceptions.
class ILogSink : public ScriptRuntime::Object
{
public:
    virtual void LogFormat(LogType type, Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args) = 0;
    virtual void LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context) = 0;
};

// A logger: a log sink that also takes message objects and filters by type.
class IScriptLogger : public ILogSink
{
public:
    using ILogSink::LogFormat;
    virtual void Log(LogType type, Ref<ScriptRuntime::Object> message) = 0;
    virtual void Log(LogType type, Ref<ScriptRuntime::Object> message, Ref<NuvroEngine::Object> context) = 0;
    virtual void LogFormat(LogType type, Ref<System::String> format, Ref<ObjectArguments> args) = 0;
};

// The engine's log handler.
class DebugLogHandler : public ILogSink
{
public:
    // Composite formatting of format with args, then the engine's record.
    void LogFormat(LogType type, Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args) override;
    // A null exception raises ArgumentNullException.
    void LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context) override;

    static void Internal_Log(LogType type, Ref<System::String> message, Ref<NuvroEngine::Object> context);
    static void Internal_LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context);
};

// Filters by an enabled flag and the highest type that passes; exceptions pass any
// filter but not a disabled logger.
class Logger : public IScriptLogger
{
public:
    // Enabled, filter 3 (log).
    void ctor(Ref<ScriptRuntime::Object> logHandler);

    Ref<ScriptRuntime::Object> logHandler() const { return m_LogHandler; }
    void set_logHandler(Ref<ScriptRuntime::Object> value) { m_LogHandler = std::move(value); }
    bool logEnabled() const { return m_LogEnabled; }
    void set_logEnabled(bool value) { m_LogEnabled = value; }
    LogType filterLogType() const { return m_FilterLogType; }
    void set_filterLogType(LogType value) { m_FilterLogType = value; }

    bool IsLogTypeAllowed(LogType type) const;
    void Log(LogType type, Ref<ScriptRuntime::Object> message) override;
    void Log(LogType type, Ref<ScriptRuntime::Object> message, Ref<NuvroEngine::Object> context) override;
    void Log(Ref<ScriptRuntime::Object> message);
    void Log(Ref<System::String> tag, Ref<ScriptRuntime::Object> message);
    void LogWarning(Ref<System::String> tag, Ref<ScriptRuntime::Object> message);
    void LogError(Ref<System::String> tag, Ref<ScriptRuntime::Object> message);
    void LogFormat(LogType type, Ref<System::String> format, Ref<ObjectArguments> args) override;
    void LogFormat(LogType type, Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args) override;
    void LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context) override;

    // The text of a message object: "Null" for null, numbers in the invariant culture.
    static Ref<System::String> GetString(Ref<ScriptRuntime::Object> message);

    // The handler is kept as an object and asked for its sink interface when used.
    Ref<ScriptRuntime::Object> m_LogHandler;
    bool m_LogEnabled;
    LogType m_FilterLogType;

private:
    ILogSink& Sink() const;
};

class Debug : public ScriptRuntime::Object
{
public:
    // A logger over the engine's handler, made once per domain.
    static Ref<Logger> logger();
    // Whether the default logger passes a type, asked without counting the logger (its
    // strong handle keeps it): the check before building a message nobody may keep.
    static bool IsLogTypeAllowed(LogType type);

    static void Log(Ref<ScriptRuntime::Object> message);
    static void Log(Ref<ScriptRuntime::Object> message, Ref<NuvroEngine::Object> context);
    static void LogFormat(Ref<System::String> format, Ref<ObjectArguments> args);
    static void LogError(Ref<ScriptRuntime::Object> message);
    static void LogError(Ref<ScriptRuntime::Object> message, Ref<NuvroEngine::Object> context);
    static void LogErrorFormat(Ref<System::String> format, Ref<ObjectArguments> args);
    static void LogErrorFormat(Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args);
    static void LogWarning(Ref<ScriptRuntime::Object> message);
    static void LogWarning(Ref<ScriptRuntime::Object> message, Ref<NuvroEngine::Object> context);
    static void LogWarningFormat(Ref<System::String> format, Ref<ObjectArguments> args);
    static void LogWarningFormat(Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args);
    static void LogAssertion(Ref<ScriptRuntime::Object> message);
    static void LogException(Ref<System::Exception> exception);
    static void LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context);
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest);
    static void DrawRay(Vector3 start, Vector3 direction, Color color);
    static void DrawRay(Vector3 start, Vector3 direction, Color color, float duration);
    static void DrawRay(Vector3 start, Vector3 direction, Color color, float duration, bool depthTest);
    static void Break();
    static bool isDebugBuild();

private:
    // The default logger, made on first use in each run of the runtime.
    static Logger& DefaultLogger();
};

} // namespace NuvroEngine
