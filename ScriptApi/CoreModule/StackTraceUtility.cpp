// The texts of script call stacks and exception chains that the engine's log shows:
// one line per frame, "Namespace.Class:Method(Type, Type) (at File:Line)", file names
// cut to the project folder.

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptThreading.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace NuvroEngine
{
namespace
{
// Script statics: set while the domain runs.
std::string s_ProjectFolder;

constexpr const char* kNamespaceSeparator = ".";
constexpr const char* kMemberSeparator = ":";
constexpr const char* kParameterSeparator = ", ";
constexpr const char* kLocationOpening = " (at ";
constexpr const char* kLineSeparator = "\n";
constexpr const char* kNameSeparator = ": ";
constexpr const char* kRethrowPrefix = "Rethrow as ";

// Replaces character by character, so the length stays the same. FormatStackTrace relies on that
// when it cuts the original name by the folder's length.
std::string NormalisedSeparators(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Frames of the log's own machinery print without their location.
bool IsLocationHidden(const ScriptRuntime::Method& method)
{
    // Names are compared exactly, so renaming one of these classes, or CallLogCallback, brings its
    // location back into the log.
    const ScriptRuntime::Class& klass = *method.klass;
    if (klass.nameSpace == "NuvroEngine")
        return klass.name == "Debug" || klass.name == "DebugLogHandler" || klass.name == "Logger" ||
               (klass.name == "Application" && method.name == "CallLogCallback");
    return klass.nameSpace == "NuvroEngine.Assertions" && klass.name == "AssertionChecks";
}

std::string TypeName(const ScriptRuntime::Type& type)
{
    // The short name without its namespace; a type without a class prints as a question mark so
    // the parameter keeps its place in the list.
    return type.klass != nullptr ? type.klass->name : std::string("?");
}

bool IsBlank(const std::string& text)
{
    // An empty text counts as blank too, since find_first_not_of finds nothing in it.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

Ref<System::String> StackTraceUtility::ExtractStackTrace()
{
    return System::String::New(FormatStackTrace(ScriptRuntime::CaptureStackFrames(1)));
}

std::string StackTraceUtility::FormatStackTrace(const std::vector<ScriptRuntime::StackFrameRecord>& frames)
{
    std::string text;
    // A starting capacity, not a limit; longer traces grow the string.
    text.reserve(255);
    for (const ScriptRuntime::StackFrameRecord& frame : frames)
    {
        // A frame that cannot be named is left out entirely, without an empty line in its place.
        if (frame.method == nullptr || frame.method->klass == nullptr)
            continue;
        const ScriptRuntime::Method& method = *frame.method;
        if (!method.klass->nameSpace.empty())
            text += method.klass->nameSpace + kNamespaceSeparator;
        text += method.klass->name + kMemberSeparator + method.name + "(";
        for (size_t i = 0; i < method.parameters.size(); ++i)
        {
            if (i > 0)
                text += kParameterSeparator;
            text += TypeName(method.parameters[i]);
        }
        text += ")";
        // Without a file name the line ends after the closing parenthesis of the parameters.
        if (frame.fileName != nullptr && !IsLocationHidden(method))
        {
            // With the folder "C:/Game/", the file "C:\Game\Assets\A.cs" matches once normalised
            // and prints as "Assets\A.cs", its own separators kept. The comparison is
            // case-sensitive, and the folder needs its trailing slash if the printed name is not
            // to begin with one.
            std::string file = frame.fileName;
            // The cut is taken from the name as the frame gave it, after comparing the
            // normalised form with the folder.
            if (!s_ProjectFolder.empty() && NormalisedSeparators(file).compare(0, s_ProjectFolder.size(), s_ProjectFolder) == 0)
                file = file.substr(s_ProjectFolder.size());
            text += kLocationOpening + file + kMemberSeparator + std::to_string(frame.line) + ")";
        }
        // The last frame gets its line break too, so a text that is not empty ends with one.
        text += kLineSeparator;
    }
    return text;
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<ScriptRuntime::Object> exceptionObject, Ref<System::String>* message,
                                                           Ref<System::String>* stackTrace)
{
    // Both checks come before the static_cast below, which is valid for System.Exception and its
    // subclasses alone. The out parameters are not written when a check raises.
    if (exceptionObject.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "ExtractStringFromExceptionInternal called with null exception");
    if (!ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(exceptionObject.Get()), ScriptRuntime::ClassOf<System::Exception>()))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception");

    std::string messageText;
    std::string trace;
    // Outermost first; each inner exception's trace goes in front of what came before,
    // so the innermost trace leads and every outer one follows its rethrow line.
    for (const System::Exception* current = static_cast<const System::Exception*>(exceptionObject.Get()); current != nullptr;
         current = current->m_InnerException.Get())
    {
        // For an outer exception A around an inner B the text grows from "Rethrow as A: message",
        // then A's trace, to B's trace in front of both. The rethrow line is added in A's turn,
        // after its own trace, which puts it directly above that trace.
        const std::string ownTrace = System::String::Utf8Of(current->m_StackTrace);
        trace = trace.empty() ? ownTrace : ownTrace + kLineSeparator + trace;
        std::string errorText = ScriptRuntime::GetObjectClass(current)->name;
        const std::string ownMessage = System::String::Utf8Of(current->m_Message);
        // A missing or blank message leaves the class name alone, without the separator.
        if (current->m_Message.Get() != nullptr && !IsBlank(ownMessage))
            errorText += kNameSeparator + ownMessage;
        // Overwritten on every turn, so the message handed out is that of the innermost exception.
        messageText = errorText;
        if (current->m_InnerException.Get() != nullptr)
            trace = kRethrowPrefix + errorText + kLineSeparator + trace;
    }
    // The stack of the current call follows the exception's own traces. When those are empty, the
    // text starts with the line break.
    const std::string text = trace + kLineSeparator + FormatStackTrace(ScriptRuntime::CaptureStackFrames(1));
    *message = System::String::New(messageText);
    *stackTrace = System::String::New(text);
}

void StackTraceUtility::SetProjectFolder(Ref<System::String> folder)
{
    // Stored in normalised form, because FormatStackTrace normalises just the file name before
    // comparing. An empty folder switches the cut off.
    s_ProjectFolder = NormalisedSeparators(System::String::Utf8Of(folder));
}

Ref<System::String> StackTraceUtility::GetProjectFolder()
{
    return System::String::New(s_ProjectFolder);
}

// A null reference and one whose m_Ptr is 0 count as equal, in either order. That is why null is
// tested first and the pointers are compared last.
bool TrackedReference::op_Equality(Ref<TrackedReference> x, Ref<TrackedReference> y)
{
    if (x.Get() == nullptr && y.Get() == nullptr)
        return true;
    if (x.Get() == nullptr)
        return y->m_Ptr == 0;
    if (y.Get() == nullptr)
        return x->m_Ptr == 0;
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedReference::Equals(Ref<ScriptRuntime::Object> other)
{
    // An object of another class is passed on as null, so it gets the same answer as null: equal
    // when this m_Ptr is 0.
    const bool tracked = other.Get() != nullptr && ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(other.Get()), ScriptRuntime::ClassOf<TrackedReference>());
    return op_Equality(tracked ? Ref<TrackedReference>(static_cast<TrackedReference*>(other.Get())) : Ref<TrackedReference>(), Ref<TrackedReference>(this));
}

int32_t TrackedReference::GetHashCode()
{
    // Equal pointers give equal hashes. Narrowing to 32 bits can make different pointers collide,
    // so a matching hash does not prove equality.
    return static_cast<int32_t>(m_Ptr);
}
} // namespace NuvroEngine

using NuvroEngine::StackTraceUtility;
using NuvroEngine::TrackedReference;

NUVRO_SCRIPT_CLASS(StackTraceUtility, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "StackTraceUtility")
{
    c.Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
    // Parameters count from 0, so 1 and 2 are message and stackTrace; they are marked as out
    // because the method fills them for the caller.
    c.Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal).ParameterAttributes(1, ScriptRuntime::kParamOut).ParameterAttributes(2, ScriptRuntime::kParamOut);
    c.Method("SetProjectFolder", &StackTraceUtility::SetProjectFolder);
}
NUVRO_SCRIPT_CLASS(TrackedReference, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "TrackedReference")
{
    // The registered name has to follow the member if either is renamed.
    c.Field("m_Ptr", &TrackedReference::m_Ptr);
    c.Method("op_Equality", &TrackedReference::op_Equality);
    c.Method("Equals", &TrackedReference::Equals);
    c.Method("GetHashCode", &TrackedReference::GetHashCode);
}
