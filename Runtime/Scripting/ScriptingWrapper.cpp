// Binding of wrappers to native objects and the logging of script exceptions, in
// the minimal form the runtime interface needs; the wrapper registry and the full
// exception report (stack traces) build on these entry points.

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"

namespace Scripting
{
void ConnectScriptingWrapper(ScriptingObjectPtr wrapper, ::Object* native)
{
    SetCachedPtr(wrapper, native);
}

void LogException(ScriptingExceptionPtr exception, int contextInstanceID, const char* prefix, bool forwardToListeners)
{
    std::string message = prefix != nullptr ? prefix : "";
    std::string className;
    if (exception != nullptr)
    {
        className = ScriptRuntime::GetObjectClass(exception)->name;
        const System::Exception* thrown = static_cast<const System::Exception*>(exception);
        if (ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(exception), ScriptRuntime::ClassOf<System::Exception>()) &&
            thrown->m_Message.Get() != nullptr)
            message += thrown->m_Message.Get()->ToUtf8();
    }
    std::string text = className.empty() ? message : className + ": " + message;
    LogRecord record;
    record.message = text.c_str();
    record.strippedStackTrace = "";
    record.stackTrace = "";
    record.file = "";
    record.line = -1;
    record.mode = kLogModeScriptingError | kLogModeScriptingException | kLogModeStacktraceIsPostprocessed;
    record.instanceID = contextInstanceID;
    record.forwardToListeners = forwardToListeners;
    LogMessage(record);
}
} // namespace Scripting
