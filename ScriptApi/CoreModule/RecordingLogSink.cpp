/*
 * Turns each log call into one entry and appends it, so a test can read the calls back in order.
 * The format is stored as it came, with its placeholders unfilled, which lets a test check format
 * and arguments separately.
 */
#include "ScriptApi/CoreModule/RecordingLogSink.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace NuvroEngine
{
void RecordingLogSink::LogFormat(LogType type, Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args)
{
    std::string text = format.Get() != nullptr ? format->ToUtf8() : "(null)";
    // A null array adds nothing, just like an empty one.
    if (args.Get() != nullptr)
        for (const Ref<ScriptRuntime::Object>& argument : *args)
        {
            // Strings add their text and other objects only their class name. Format "{0} {1}"
            // with "hit" and null becomes "{0} {1}|hit|(null)".
            text += '|';
            if (argument.Get() == nullptr)
                text += "(null)";
            else if (ScriptRuntime::GetObjectClass(argument.Get()) == ScriptRuntime::ClassOf<System::String>())
                text += static_cast<System::String*>(argument.Get())->ToUtf8();
            else
                text += ScriptRuntime::GetObjectClass(argument.Get())->name;
        }
    m_Entries.push_back(Entry{type, context.Get() != nullptr, text});
}

void RecordingLogSink::LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context)
{
    // Only the class name is kept, not the exception's message.
    m_Entries.push_back(Entry{LogType::Exception, context.Get() != nullptr, exception.Get() != nullptr ? ScriptRuntime::GetObjectClass(exception.Get())->name : "(null)"});
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::RecordingLogSink, ScriptRuntime::Object, "Tests.dll", "Tests", "RecordingLogSink") {}
