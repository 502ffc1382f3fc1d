/*
 * Carries script log messages from the static Debug methods through a default Logger, which
 * filters them and turns objects into text, to a DebugLogHandler that calls the engine. Logger
 * checks its filter before it builds text or arguments, so a dropped message costs no formatting.
 * The default logger and the "{0}" format string are cached behind strong handles and made again
 * when the runtime generation changes. Line drawing, Break and the debug build query bypass the
 * logger and go straight to engine calls. The registrations at the end describe these types to the
 * script runtime by name.
 */
#include "ScriptApi/CoreModule/Debug.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/CoreModule/DebugCalls.h"
#include "ScriptApi/Calls/CoreModule/DebugLogHandlerCalls.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
// The log type travels as its underlying integer, the form the engine registers.
ScriptCall<DebugLogHandlerCalls::Internal_Log> s_InternalLog;
ScriptCall<DebugLogHandlerCalls::Internal_LogException> s_InternalLogException;
ScriptCall<DebugCalls::DrawLine_Injected> s_DrawLine;
ScriptCall<DebugCalls::Break> s_Break;
ScriptCall<DebugCalls::get_isDebugBuild> s_IsDebugBuild;

constexpr const char* kNullMessage = "Null";
constexpr const char* kMessageFormat = "{0}";
constexpr const char* kTaggedMessageFormat = "{0}: {1}";

// The default logger, held by a strong handle of the domain that made it: a domain
// that stops frees it with every other object, and the next domain makes its own.
uint32_t s_DefaultLoggerHandle = 0;
// The runtime generation that the handle belongs to. Handle and generation are read together: a
// handle from another generation must not be looked up.
uint64_t s_DefaultLoggerGeneration = 0;
// The handle's target: the strong handle keeps it through the whole run, so the logger is
// read without the handles' lock (nearly every hit of a battle asks whether it logs).
Logger* s_DefaultLogger = nullptr;

// The plain message format "{0}", made once per domain in the same way: every Log of
// the logger hands it to its handler.
uint32_t s_MessageFormatHandle = 0;
uint64_t s_MessageFormatGeneration = 0;

Ref<System::String> MessageFormat()
{
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // Zero means nothing has been made yet. On a new generation the old handle is simply
    // overwritten and not freed, since it went away with its domain.
    if (s_MessageFormatHandle == 0 || s_MessageFormatGeneration != generation)
    {
        // The local reference keeps the new string alive until the strong handle holds it.
        Ref<System::String> created = System::String::New(kMessageFormat);
        s_MessageFormatHandle = ScriptRuntime::NewStrongHandle(created.Get());
        s_MessageFormatGeneration = generation;
        return created;
    }
    return Ref<System::String>(static_cast<System::String*>(ScriptRuntime::GetHandleTarget(s_MessageFormatHandle)));
}

// Packs one or two values for composite formatting. A null second value counts as absent and gives
// an array of length 1, while a null first value still takes slot 0.
Ref<ObjectArguments> ArgumentsOf(Ref<ScriptRuntime::Object> first, Ref<ScriptRuntime::Object> second = nullptr)
{
    // The count is settled before either value is moved out, because a moved reference can no
    // longer tell whether it was set.
    const int32_t count = second.Get() != nullptr ? 2 : 1;
    Ref<ObjectArguments> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(count);
    (*arguments)[0] = std::move(first);
    if (count == 2)
        (*arguments)[1] = std::move(second);
    return arguments;
}
// Tells whether formatting would only copy a string. The format is compared by content, so a
// caller's own "{0}" qualifies as well as the cached one. Null input, a null argument, a second
// argument or an object of another class all answer false and go to the formatter.
bool IsSingleStringMessage(const Ref<System::String>& format, const Ref<ObjectArguments>& args)
{
    if (format.Get() == nullptr || args.Get() == nullptr || args->Length() != 1)
        return false;
    const std::u16string_view text = format->View();
    const ScriptRuntime::Object* argument = (*args)[0].Get();
    return text == u"{0}" && argument != nullptr && ScriptRuntime::GetObjectClass(argument) == ScriptRuntime::ClassOf<System::String>();
}
} // namespace

void DebugLogHandler::LogFormat(LogType type, Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args)
{
    // "{0}" of one string is that string's text: the logger's plain messages reach the
    // engine without the formatter's copy (the engine's UTF-8 is the same either way).
    if (IsSingleStringMessage(format, args))
    {
        Internal_Log(type, ScriptRuntime::StaticRefCast<System::String>((*args)[0]), std::move(context));
        return;
    }
    Internal_Log(type, NuvroString::Format(std::move(format), std::move(args)), std::move(context));
}

// The null check sits in the handler, behind the logger's enabled flag, so a null exception given
// to a disabled Logger raises nothing.
void DebugLogHandler::LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context)
{
    if (exception.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("exception").Get());
    Internal_LogException(std::move(exception), std::move(context));
}

void DebugLogHandler::Internal_Log(LogType type, Ref<System::String> message, Ref<NuvroEngine::Object> context)
{
    // The engine call gets bare pointers; the by-value references of this method keep message and
    // context alive until it returns.
    s_InternalLog(static_cast<int32_t>(type), message.Get(), context.Get());
}

void DebugLogHandler::Internal_LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context)
{
    s_InternalLogException(exception.Get(), context.Get());
}

void Logger::ctor(Ref<ScriptRuntime::Object> logHandler)
{
    // Any object is accepted here, even null. Whether it can receive messages is asked only in
    // Sink, when a message has passed the filter.
    m_LogHandler = std::move(logHandler);
    m_LogEnabled = true;
    m_FilterLogType = LogType::Log;
}

bool Logger::IsLogTypeAllowed(LogType type) const
{
    if (!m_LogEnabled)
        return false;
    // Exceptions have the highest number, 4, so the comparison below would drop them under the
    // default filter of 3.
    if (type == LogType::Exception)
        return true;
    // Lower numbers are more severe: with the filter at Warning (2), Error, Assert and Warning
    // pass and Log (3) does not. A filter of Exception lets only exceptions through; it needs its
    // own test because every other type is also below 4.
    return m_FilterLogType != LogType::Exception && static_cast<int32_t>(type) <= static_cast<int32_t>(m_FilterLogType);
}

ILogSink& Logger::Sink() const
{
    // A dynamic_cast of null gives null, so a missing handler and one that is no sink end in the
    // same NullReferenceException. Callers ask the filter first, so a disabled logger never raises
    // it.
    auto* sink = dynamic_cast<ILogSink*>(m_LogHandler.Get());
    if (sink == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *sink;
}

// The message travels as the argument of "{0}" and never as the format itself, so braces in its
// text are not read as placeholders.
void Logger::Log(LogType type, Ref<ScriptRuntime::Object> message)
{
    if (IsLogTypeAllowed(type))
        Sink().LogFormat(type, nullptr, MessageFormat(), ArgumentsOf(GetString(std::move(message))));
}

void Logger::Log(LogType type, Ref<ScriptRuntime::Object> message, Ref<NuvroEngine::Object> context)
{
    if (IsLogTypeAllowed(type))
        Sink().LogFormat(type, std::move(context), MessageFormat(), ArgumentsOf(GetString(std::move(message))));
}

// Uses the plain Log type, the first one to disappear when the filter is lowered below its
// default.
void Logger::Log(Ref<ScriptRuntime::Object> message)
{
    Log(LogType::Log, std::move(message));
}

// A tag "Net" with the message "up" becomes "Net: up". Two arguments never match the handler's
// single-string shortcut, so tagged messages go through the formatter.
void Logger::Log(Ref<System::String> tag, Ref<ScriptRuntime::Object> message)
{
    if (IsLogTypeAllowed(LogType::Log))
        Sink().LogFormat(LogType::Log, nullptr, System::String::New(kTaggedMessageFormat), ArgumentsOf(std::move(tag), GetString(std::move(message))));
}

void Logger::LogWarning(Ref<System::String> tag, Ref<ScriptRuntime::Object> message)
{
    if (IsLogTypeAllowed(LogType::Warning))
        Sink().LogFormat(LogType::Warning, nullptr, System::String::New(kTaggedMessageFormat), ArgumentsOf(std::move(tag), GetString(std::move(message))));
}

void Logger::LogError(Ref<System::String> tag, Ref<ScriptRuntime::Object> message)
{
    if (IsLogTypeAllowed(LogType::Error))
        Sink().LogFormat(LogType::Error, nullptr, System::String::New(kTaggedMessageFormat), ArgumentsOf(std::move(tag), GetString(std::move(message))));
}

// Format and arguments are handed on as they came; the text is made in the handler, and only if
// the type passes.
void Logger::LogFormat(LogType type, Ref<System::String> format, Ref<ObjectArguments> args)
{
    if (IsLogTypeAllowed(type))
        Sink().LogFormat(type, nullptr, std::move(format), std::move(args));
}

// This overload implements ILogSink, so a Logger can itself be the handler of another Logger. A
// message then has to pass both filters.
void Logger::LogFormat(LogType type, Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args)
{
    if (IsLogTypeAllowed(type))
        Sink().LogFormat(type, std::move(context), std::move(format), std::move(args));
}

void Logger::LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context)
{
    // Only the enabled flag counts here, which agrees with IsLogTypeAllowed letting exceptions
    // pass under any type filter.
    if (m_LogEnabled)
        Sink().LogException(std::move(exception), std::move(context));
}

// Hands back a string whatever the message was, so the handler's shortcut for a single string
// applies and an object is formatted once, here. A boxed 7, for example, becomes "7" and is not
// formatted again.
Ref<System::String> Logger::GetString(Ref<ScriptRuntime::Object> message)
{
    if (message.Get() == nullptr)
        return System::String::New(kNullMessage);
    // A string is its own text.
    if (ScriptRuntime::GetObjectClass(message.Get()) == ScriptRuntime::ClassOf<System::String>())
        return Ref<System::String>(static_cast<System::String*>(message.Get()));
    // The engine's formatting writes numbers with a point, whatever the process locale.
    return NuvroString::Format(MessageFormat(), ArgumentsOf(std::move(message)));
}

Logger& Debug::DefaultLogger()
{
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // The same rule as for the message format: make a new one on first use and after each restart
    // of the runtime.
    if (s_DefaultLoggerHandle == 0 || s_DefaultLoggerGeneration != generation)
    {
        // The logger's own field holds the new handler, so one strong handle keeps both objects
        // alive.
        Ref<Logger> created = ScriptRuntime::New<Logger>(Ref<ScriptRuntime::Object>(ScriptRuntime::New<DebugLogHandler>()));
        s_DefaultLoggerHandle = ScriptRuntime::NewStrongHandle(created.Get());
        s_DefaultLoggerGeneration = generation;
        // The bare pointer must change together with the handle, since that handle is all that
        // keeps its target alive. The reference returned below therefore holds for the current
        // generation only and must not be stored beyond it.
        s_DefaultLogger = created.Get();
    }
    return *s_DefaultLogger;
}

Ref<Logger> Debug::logger()
{
    // Wraps the cached pointer in a counted reference, so the caller may keep the logger like any
    // other script object.
    return Ref<Logger>(&DefaultLogger());
}

bool Debug::IsLogTypeAllowed(LogType type)
{
    return DefaultLogger().IsLogTypeAllowed(type);
}

void Debug::Log(Ref<ScriptRuntime::Object> message)
{
    logger()->Log(LogType::Log, std::move(message));
}

void Debug::Log(Ref<ScriptRuntime::Object> message, Ref<NuvroEngine::Object> context)
{
    logger()->Log(LogType::Log, std::move(message), std::move(context));
}

void Debug::LogFormat(Ref<System::String> format, Ref<ObjectArguments> args)
{
    logger()->LogFormat(LogType::Log, std::move(format), std::move(args));
}

void Debug::LogError(Ref<ScriptRuntime::Object> message)
{
    logger()->Log(LogType::Error, std::move(message));
}

void Debug::LogError(Ref<ScriptRuntime::Object> message, Ref<NuvroEngine::Object> context)
{
    logger()->Log(LogType::Error, std::move(message), std::move(context));
}

void Debug::LogErrorFormat(Ref<System::String> format, Ref<ObjectArguments> args)
{
    logger()->LogFormat(LogType::Error, std::move(format), std::move(args));
}

void Debug::LogErrorFormat(Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args)
{
    // Called through ILogSink, this reaches Logger's override with the context parameter, so the
    // enabled flag and type filter still apply.
    static_cast<ILogSink&>(*logger()).LogFormat(LogType::Error, std::move(context), std::move(format), std::move(args));
}

void Debug::LogWarning(Ref<ScriptRuntime::Object> message)
{
    logger()->Log(LogType::Warning, std::move(message));
}

void Debug::LogWarning(Ref<ScriptRuntime::Object> message, Ref<NuvroEngine::Object> context)
{
    logger()->Log(LogType::Warning, std::move(message), std::move(context));
}

void Debug::LogWarningFormat(Ref<System::String> format, Ref<ObjectArguments> args)
{
    logger()->LogFormat(LogType::Warning, std::move(format), std::move(args));
}

void Debug::LogWarningFormat(Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args)
{
    static_cast<ILogSink&>(*logger()).LogFormat(LogType::Warning, std::move(context), std::move(format), std::move(args));
}

void Debug::LogAssertion(Ref<ScriptRuntime::Object> message)
{
    // Assert is 1, between Error and Warning: a filter of Warning keeps assertions, a filter of
    // Error drops them.
    logger()->Log(LogType::Assert, std::move(message));
}

void Debug::LogException(Ref<System::Exception> exception)
{
    // No type is passed along, so a lowered filter does not silence exceptions; only disabling the
    // logger does.
    static_cast<ILogSink&>(*logger()).LogException(std::move(exception), nullptr);
}

void Debug::LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context)
{
    static_cast<ILogSink&>(*logger()).LogException(std::move(exception), std::move(context));
}

void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
{
    // The engine call receives the address of each value's first component and relies on the
    // others following it in memory. The parameters are copies that live until the call returns.
    s_DrawLine(&start.x, &end.x, &color.r, duration, depthTest);
}

void Debug::DrawRay(Vector3 start, Vector3 direction, Color color)
{
    // The short forms draw with a duration of 0 and the depth test on.
    DrawRay(start, direction, color, 0.0f, true);
}

void Debug::DrawRay(Vector3 start, Vector3 direction, Color color, float duration)
{
    DrawRay(start, direction, color, duration, true);
}

void Debug::DrawRay(Vector3 start, Vector3 direction, Color color, float duration, bool depthTest)
{
    // The direction is an offset and is not normalised, so its length is the length of the line:
    // start (1, 0, 0) with direction (0, 2, 0) ends at (1, 2, 0).
    DrawLine(start, Vector3{start.x + direction.x, start.y + direction.y, start.z + direction.z}, color, duration, depthTest);
}

void Debug::Break()
{
    s_Break();
}

bool Debug::isDebugBuild()
{
    return s_IsDebugBuild();
}
} // namespace NuvroEngine

using NuvroEngine::Debug;
using NuvroEngine::DebugLogHandler;
using NuvroEngine::LogType;
using NuvroEngine::Logger;
using NuvroEngine::ObjectArguments;
using NuvroEngine::Ref;

// These tags are declared but need no definition; they only give the two script interfaces a C++
// type to be registered and implemented under.
struct ILogSinkTag;
struct IScriptLoggerTag;

NUVRO_SCRIPT_STRUCT(NuvroEngine::LogType, "NuvroEngine.CoreModule.dll", "NuvroEngine", "LogType") {}
NUVRO_SCRIPT_INTERFACE(ILogSinkTag, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ILogSink")
{
    c.AbstractMethod<void, LogType, Ref<NuvroEngine::Object>, Ref<System::String>, Ref<ObjectArguments>>("LogFormat");
    c.AbstractMethod<void, Ref<System::Exception>, Ref<NuvroEngine::Object>>("LogException");
}
NUVRO_SCRIPT_INTERFACE(IScriptLoggerTag, "NuvroEngine.CoreModule.dll", "NuvroEngine", "IScriptLogger")
{
    // Both entries are called Log and differ only in their parameters, so the listed types must
    // stay in step with the interface.
    c.AbstractMethod<void, LogType, Ref<ScriptRuntime::Object>>("Log");
    c.AbstractMethod<void, LogType, Ref<ScriptRuntime::Object>, Ref<NuvroEngine::Object>>("Log");
    c.AbstractMethod<void, LogType, Ref<System::String>, Ref<ObjectArguments>>("LogFormat");
}
NUVRO_SCRIPT_CLASS(DebugLogHandler, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "DebugLogHandler")
{
    c.Implements<ILogSinkTag>();
    c.Method("Internal_Log", &DebugLogHandler::Internal_Log);
    c.Method("Internal_LogException", &DebugLogHandler::Internal_LogException);
}
NUVRO_SCRIPT_CLASS(Logger, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Logger")
{
    c.Implements<ILogSinkTag>();
    c.Implements<IScriptLoggerTag>();
    // The fields are registered by name and member pointer, so a renamed or retyped member has to
    // be changed here too.
    c.Field("m_LogHandler", &Logger::m_LogHandler, ScriptRuntime::kFieldPrivate);
    c.Field("m_LogEnabled", &Logger::m_LogEnabled, ScriptRuntime::kFieldPrivate);
    c.Field("m_FilterLogType", &Logger::m_FilterLogType, ScriptRuntime::kFieldPrivate);
    c.Method("IsLogTypeAllowed", &Logger::IsLogTypeAllowed);
    c.Method("GetString", &Logger::GetString);
}
NUVRO_SCRIPT_CLASS(Debug, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Debug")
{
    // Log is overloaded and its bare name would be ambiguous, so the cast picks the form without a
    // context. The same holds for the three entries that follow.
    c.Method("Log", static_cast<void (*)(Ref<ScriptRuntime::Object>)>(&Debug::Log));
    c.Method("LogWarning", static_cast<void (*)(Ref<ScriptRuntime::Object>)>(&Debug::LogWarning));
    c.Method("LogError", static_cast<void (*)(Ref<ScriptRuntime::Object>)>(&Debug::LogError));
    c.Method("LogException", static_cast<void (*)(Ref<System::Exception>)>(&Debug::LogException));
    // The script side sees a property, so the method is registered under the getter's name and not
    // its C++ name.
    c.Method("get_isDebugBuild", &Debug::isDebugBuild);
}
