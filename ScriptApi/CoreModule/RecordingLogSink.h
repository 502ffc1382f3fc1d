#pragma once
// Test support: a log sink that keeps what reaches it, one line per call: the type,
// then the format and its arguments' texts, or the exception's class.

#include <string>
#include <vector>

#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine
{
class RecordingLogSink : public ILogSink
{
public:
    struct Entry
    {
        LogType type;
        bool hasContext;
        std::string text;  // "format|argument|argument", or the exception's class name
    };

    void LogFormat(LogType type, Ref<NuvroEngine::Object> context, Ref<System::String> format, Ref<ObjectArguments> args) override;
    void LogException(Ref<System::Exception> exception, Ref<NuvroEngine::Object> context) override;

    std::vector<Entry> m_Entries;
};
} // namespace NuvroEngine
