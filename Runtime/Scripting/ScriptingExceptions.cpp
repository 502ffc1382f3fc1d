/*
 * Creates and raises script exceptions from native code, and turns script exceptions and stack
 * traces into log text. The creating functions format their message into a fixed buffer and return
 * the exception, while the raising ones build it the same way and hand it to the runtime. For
 * logging, LogException collects the details through ExtractExceptionInfo, which asks a script
 * method from the host entries or, without one, reads the exception object directly. Script traces
 * from there and from the log hook go through PostprocessStackTrace, which makes them short and
 * project-relative. The host entries come from a getter held in a file-wide pointer.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogStackTrace.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
CoreModuleHostEntriesGetter s_HostEntriesGetter = nullptr;

const char* const kFileNotAvailable = "<file is currently not available on the script runtime>";

// The message formatted into the fixed buffer of a script exception.
struct ExceptionMessage
{
    // Longer messages are cut to fit, and vsnprintf still ends them with a zero.
    char text[Scripting::kExceptionMessageBufferSize];

    explicit ExceptionMessage(const char* format, va_list arguments)
    {
        // Leaves an empty, terminated message when the format is null.
        text[0] = 0;
        if (format != nullptr)
            std::vsnprintf(text, sizeof(text), format, arguments);
    }
};

// DetachFloating turns the runtime's result into the plain pointer that the functions here return.
ScriptingExceptionPtr MakeException(ScriptingClassPtr klass, const char* message)
{
    return ScriptRuntime::CreateException(klass, message).DetachFloating();
}

const char* SimpleClassName(ScriptingObjectPtr object)
{
    ScriptingClassPtr klass = object != nullptr ? Scripting::GetObjectClass(object) : nullptr;
    return klass != nullptr ? Scripting::GetClassName(klass) : "";
}

// "Namespace.Class" of an object, the bare class name without a namespace.
core::string QualifiedClassName(ScriptingObjectPtr object)
{
    ScriptingClassPtr klass = object != nullptr ? Scripting::GetObjectClass(object) : nullptr;
    core::string name(kMemString);
    if (klass == nullptr)
        return name;
    const char* space = Scripting::GetClassNamespace(klass);
    if (space != nullptr && space[0] != 0)
    {
        name.assign(space);
        name += ".";
    }
    name += Scripting::GetClassName(klass);
    return name;
}

// What the log shows when the script side cannot describe the exception itself:
// "Class: message" from the exception object.
void DescribeExceptionDirectly(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    // Without an exception the info keeps whatever message it had.
    if (exception == nullptr)
        return;
    ScriptingClassPtr klass = Scripting::GetObjectClass(exception);
    std::string text = klass != nullptr ? Scripting::GetClassName(klass) : "";
    // The message field may only be read through System::Exception if the object really is one.
    // Any other object is described by its class name alone.
    if (klass != nullptr && ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<System::Exception>()))
    {
        const System::Exception* thrown = static_cast<const System::Exception*>(exception);
        std::string message = System::String::Utf8Of(thrown->m_Message.Get());
        // An ArgumentException with the message "bad" reads "ArgumentException: bad".
        text = text.empty() ? message : text + ": " + message;
    }
    info.message.assign(text.c_str());
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // A text shorter than the prefix is simply unequal, because substr stops at its end.
    return text.substr(0, prefix.size()) == prefix;
}

bool IsEngineOrSystemFrame(std::string_view line)
{
    // The dot belongs to each prefix, so a user class such as "Systematic.Run" is not taken for a
    // system frame.
    return StartsWith(line, "NuvroEditor.") || StartsWith(line, "NuvroEngine.") || StartsWith(line, "System.") ||
           StartsWith(line, "NuvroScript.Lang.") || StartsWith(line, "Boo.Lang.");
}

// Returns a view into the caller's text, which must outlive it. The carriage return counts as
// blank, so lines ending in CR LF come out without it.
std::string_view Trim(std::string_view text)
{
    const char* blanks = " \t\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::string_view();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever. An empty search text would match everywhere and is turned away
    // above.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
}

void SetCoreModuleHostEntriesGetter(CoreModuleHostEntriesGetter getter)
{
    s_HostEntriesGetter = getter;
}

CoreModuleHostEntriesGetter GetCoreModuleHostEntriesGetter()
{
    return s_HostEntriesGetter;
}

CoreModuleHostEntries GetCoreModuleHostEntries()
{
    // The getter is asked on each call and nothing is cached here, so a new getter takes effect at
    // once. Without one the default entries are returned, and callers must check an entry before
    // using it.
    return s_HostEntriesGetter != nullptr ? s_HostEntriesGetter() : CoreModuleHostEntries();
}

namespace Scripting
{
// Takes a va_list because a variadic function cannot pass its "..." on to another one. The
// variadic functions around it open their own list and hand it over.
ScriptingExceptionPtr CreateCorlibExceptionV(const char* nameSpace, const char* name, const char* format, va_list arguments)
{
    ExceptionMessage message(format, arguments);
    return ScriptRuntime::CreateCorlibException(nameSpace, name, message.text).DetachFloating();
}

ScriptingExceptionPtr CreateCorlibException(const char* nameSpace, const char* name, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ScriptingExceptionPtr exception = CreateCorlibExceptionV(nameSpace, name, format, arguments);
    va_end(arguments);
    return exception;
}

// Defines one creating function per exception class in the System namespace; they differ only in
// the class name. The macro is undefined right after its uses.
#define NUVRO_CORLIB_EXCEPTION_BUILDER(function, className)                                \
    ScriptingExceptionPtr function(const char* format, ...)                               \
    {                                                                                      \
        va_list arguments;                                                                 \
        va_start(arguments, format);                                                       \
        ScriptingExceptionPtr exception = CreateCorlibExceptionV("System", className, format, arguments); \
        va_end(arguments);                                                                 \
        return exception;                                                                  \
    }

NUVRO_CORLIB_EXCEPTION_BUILDER(CreateArgumentException, "ArgumentException")
NUVRO_CORLIB_EXCEPTION_BUILDER(CreateNullReferenceExceptionWithMessage, "NullReferenceException")
NUVRO_CORLIB_EXCEPTION_BUILDER(CreateInvalidOperationException, "InvalidOperationException")
NUVRO_CORLIB_EXCEPTION_BUILDER(CreateIndexOutOfRangeException, "IndexOutOfRangeException")
#undef NUVRO_CORLIB_EXCEPTION_BUILDER

ScriptingExceptionPtr CreateNullReferenceException()
{
    // The message is empty here; the variant with a message is built by the macro above.
    return ScriptRuntime::CreateCorlibException("System", "NullReferenceException", "").DetachFloating();
}

ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName)
{
    return ScriptRuntime::CreateArgumentNullException(parameterName != nullptr ? parameterName : "").DetachFloating();
}

ScriptingExceptionPtr CreateNuvroException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ExceptionMessage message(format, arguments);
    va_end(arguments);

    // Looks for the engine's own exception class in the loaded core module and stops at the first
    // hit. With no manager, no loaded image or no such class, a plain System.Exception carries the
    // same message.
    ScriptingClassPtr klass = nullptr;
    if (const ScriptingManager* manager = GetScriptingManager())
        for (int i = 0; i < manager->GetAssemblyCount() && klass == nullptr; ++i)
            if (manager->GetAssemblyNames()[i] == "NuvroEngine.CoreModule.dll" && manager->GetAssemblyImage(i) != nullptr)
                klass = ClassFromName(manager->GetAssemblyImage(i), "NuvroEngine", "NuvroException");
    if (klass == nullptr)
        return ScriptRuntime::CreateCorlibException("System", "Exception", message.text).DetachFloating();
    return MakeException(klass, message.text);
}

void RaiseException(ScriptingExceptionPtr exception)
{
    ScriptRuntime::Raise(exception);
}

void RaiseCorlibException(const char* nameSpace, const char* name, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ScriptingExceptionPtr exception = CreateCorlibExceptionV(nameSpace, name, format, arguments);
    // The list is closed before raising, since control is not expected to come back from Raise.
    va_end(arguments);
    ScriptRuntime::Raise(exception);
}

void RaiseSystemException(const char* name, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ScriptingExceptionPtr exception = CreateCorlibExceptionV("System", name, format, arguments);
    va_end(arguments);
    ScriptRuntime::Raise(exception);
}

// The raising counterpart of the macro above: same formatting, but the exception goes to the
// runtime instead of the caller.
#define NUVRO_CORLIB_EXCEPTION_RAISER(function, className)                                  \
    void function(const char* format, ...)                                                 \
    {                                                                                      \
        va_list arguments;                                                                 \
        va_start(arguments, format);                                                       \
        ScriptingExceptionPtr exception = CreateCorlibExceptionV("System", className, format, arguments); \
        va_end(arguments);                                                                 \
        ScriptRuntime::Raise(exception);                                                   \
    }

NUVRO_CORLIB_EXCEPTION_RAISER(RaiseArgumentException, "ArgumentException")
NUVRO_CORLIB_EXCEPTION_RAISER(RaiseNullReferenceException, "NullReferenceException")
#undef NUVRO_CORLIB_EXCEPTION_RAISER

void RaiseNullReference()
{
    ScriptRuntime::Raise(CreateNullReferenceException());
}

void RaiseNuvroException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ExceptionMessage message(format, arguments);
    va_end(arguments);
    // The text is already formatted, so it is passed through "%s". Used as the format itself, a
    // message such as "100% done" would have its percent sign read as a conversion.
    ScriptRuntime::Raise(CreateNuvroException("%s", message.text));
}

// Returns a non-null reference unchanged, so the check can stand inside an expression.
ScriptingObjectPtr NullCheck(ScriptingObjectPtr reference)
{
    if (reference == nullptr)
        RaiseNullReferenceException("(null)");
    return reference;
}

core::string UnsupportedEnumFieldMessage(ScriptingFieldPtr field)
{
    ScriptingTypePtr type = GetFieldType(field);
    // The type name is handed over to this function, so it is freed below, after the message has
    // copied it.
    char* typeName = GetTypeName(type);
    ScriptingClassPtr owner = GetFieldParent(field);
    core::string message = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName != nullptr ? typeName : "",
                                        GetFieldName(field), owner != nullptr ? GetClassName(owner) : "");
    Free(typeName);
    return message;
}

void LogException(ScriptingExceptionPtr exception, int contextInstanceID, const char* prefix, bool forwardToListeners)
{
    ScriptingExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    core::string message(kMemString);
    if (prefix != nullptr)
        message.assign(prefix);
    message += info.message;
    // The record below holds bare pointers into this string, the message and the info, so all
    // three must live until LogMessage returns.
    const core::string type = QualifiedClassName(exception);

    LogRecord record;
    record.message = message.c_str();
    record.strippedStackTrace = info.stackTrace.c_str();
    record.stackTrace = info.rawStackTrace.c_str();
    record.errorNumber = info.errorNumber;
    record.file = info.file.c_str();
    record.line = info.line;
    // The trace is marked as postprocessed because ExtractExceptionInfo has already shortened it;
    // the raw one travels beside it.
    record.mode = kLogModeScriptingError | kLogModeScriptingException | kLogModeStacktraceIsPostprocessed;
    record.instanceID = contextInstanceID;
    record.forwardToListeners = forwardToListeners;
    record.exceptionType = type.c_str();
    LogMessage(record);
}
} // namespace Scripting

void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    ScriptingMethodPtr extract = GetCoreModuleHostEntries().extractStringFromExceptionInternal;
    // Without the script method there is no trace to be had, only the class and message, and the
    // file and line are filled with placeholders.
    if (extract == nullptr)
    {
        DescribeExceptionDirectly(exception, info);
        info.errorNumber = 0;
        info.file.assign(kFileNotAvailable);
        info.line = -1;
        return;
    }

    ScriptingObjectPtr message = nullptr;
    ScriptingObjectPtr stackTrace = nullptr;
    ScriptMethodCall call(extract);
    call.AddObject(exception);
    // The method delivers its two strings through out arguments, in this order: the message, then
    // the trace.
    call.AddOutArgument(&message);
    call.AddOutArgument(&stackTrace);
    ScriptingExceptionPtr thrown = nullptr;
    // A failure inside this call is picked up through thrown and reported below, so the call is
    // told not to log it.
    call.logExceptions = false;
    call.Invoke(&thrown);
    if (thrown != nullptr)
    {
        // Names only the class of the second exception. Extracting its text would mean calling the
        // very method that has just failed.
        core::string text = FormatString(
            "Couldn't extract exception string from exception (another exception of class '%s' was thrown while processing the stack trace)",
            SimpleClassName(thrown));
        ErrorString(text.c_str());
        info.errorNumber = 0;
        info.line = -1;
        return;
    }
    info.message = ScriptStrings::ToCoreString(message);
    info.rawStackTrace = ScriptStrings::ToCoreString(stackTrace);
    // The raw trace is kept as well, so the log record can carry both forms.
    PostprocessStackTrace(info.rawStackTrace.c_str(), info.stackTrace);
    info.errorNumber = 0;
    info.file.assign(kFileNotAvailable);
    info.line = -1;
}

void PostprocessStackTrace(const char* text, core::string& out)
{
    if (text == nullptr)
        return;
    std::string projectFolder = GetCurrentDirectory().c_str();
    if (!projectFolder.empty())
    {
        // The closing slash makes the later removal leave "Assets/Player.cs" and not
        // "/Assets/Player.cs". Backslashes are turned round here and in each line, so the two can
        // match.
        projectFolder += '/';
        ReplaceAll(projectFolder, "\\", "/");
    }

    // The views point into the text, so nothing is copied yet. A text ending in a line break gives
    // a last empty line, which the loop below skips.
    std::vector<std::string_view> lines;
    std::string_view all(text);
    for (size_t start = 0;;)
    {
        size_t end = all.find('\n', start);
        lines.push_back(all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    std::string result;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string_view trimmed = Trim(lines[i]);
        if (trimmed.empty() || trimmed.front() == '\n')
            continue;
        if (StartsWith(trimmed, "in (unmanaged)"))
            continue;
        // Stops altogether: this frame and everything after it are left out.
        if (StartsWith(trimmed, "NuvroEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        std::string line(trimmed);
        // Shortens runs of engine and system frames to their last one, the call that user code
        // made. That frame also loses its " (at ..." location when another line follows. The last
        // line of the text is exempt, as it has no successor to compare with.
        if (i + 1 < lines.size() && IsEngineOrSystemFrame(line))
        {
            if (IsEngineOrSystemFrame(lines[i + 1]))
                continue;
            size_t at = line.find(" (at");
            if (at != std::string::npos)
                line.erase(at);
        }
        // Wrapper and unknown frames name no script source, so they are dropped.
        if (line.find("(wrapper managed-to-native)") != std::string::npos || line.find("(wrapper delegate-invoke)") != std::string::npos ||
            line.find("at <0x00000> <unknown method>") != std::string::npos)
            continue;
        // Drops lines wholly in brackets, among them the "[file line n]" line that the log hook
        // adds to its full trace.
        if (line.front() == '[' && line.back() == ']')
            continue;
        if (StartsWith(line, "at "))
            line.erase(0, 3);
        // Cuts out the code offset. The blanks on either side of it stay and now touch, which
        // gives the two blanks before "in" that the steps below look for.
        size_t offset = line.find("[0x");
        if (offset != std::string::npos)
        {
            size_t close = line.find(']', offset);
            if (close != std::string::npos)
                line.erase(offset, close - offset + 1);
        }
        // Must come before the rewriting of "  in ", or the line would end in a useless " (at
        // <filename unknown>:0)".
        ReplaceAll(line, "  in <filename unknown>:0", "");
        ReplaceAll(line, "\\", "/");
        if (!projectFolder.empty())
            ReplaceAll(line, projectFolder, "");
        // Searches from the end, because the file location is the last part of the line. Both
        // texts are five characters long, and the closing bracket goes at the end of the line.
        size_t in = line.rfind("  in ");
        if (in != std::string::npos)
        {
            line.replace(in, 5, " (at ");
            line += ')';
        }
        result += line;
        result += '\n';
    }
    out.assign(result.c_str(), result.size());
}

// Adds the current script stack to a log message. On each early return the result stays as the
// caller passed it in.
void ScriptLogStackTraceHook(const char* message, int32_t errorNumber, int32_t mode, int32_t instanceID, LogStackTraceResult& result)
{
    (void)message;
    (void)errorNumber;
    (void)instanceID;
    // Script code can be called only while the runtime is up and this thread is attached to it,
    // and messages may also be logged outside those times.
    if ((mode & kLogModeDontExtractStacktrace) != 0 || !ScriptRuntime::IsInitialized() || !Scripting::IsThreadAttached())
        return;
    const NovaManager* manager = GetNovaManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->FindClassInAssembly("NuvroEngine.dll", "NuvroEngine", "StackTraceUtility") : nullptr;
    // Asks for the method without parameters, matching the call below, which passes no object and
    // no arguments.
    ScriptingMethodPtr extract = Scripting::FindMethodWithOptions(klass, "ExtractStackTrace", 0, 0);
    if (extract == nullptr)
        return;

    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr trace = ScriptRuntime::Invoke(extract, nullptr, nullptr, &thrown);
    if (thrown != nullptr)
    {
        // Goes straight to the console, since this already runs on behalf of a log message and
        // another one would lead back here.
        PrintConsole("The script stack trace could not be extracted for this log message.\n");
        return;
    }
    core::string full = ScriptStrings::ToCoreString(trace);
    if (full.empty())
        return;
    // Adds the native file and line that logged the message. The line is in brackets, so it stays
    // in the full trace and disappears from the stripped one.
    if ((mode & kLogModeMayIgnoreLineNumber) == 0)
        full = FormatString("%s\n[%s line %d]", full.c_str(), result.file.c_str(), result.line);
    core::string stripped(kMemString);
    PostprocessStackTrace(full.c_str(), stripped);
    result.stackTrace.assign(full.c_str(), full.size());
    result.strippedStackTrace.assign(stripped.c_str(), stripped.size());
}
