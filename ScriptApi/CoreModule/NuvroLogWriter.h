#pragma once
// The writer the engine installs as the script console's output, so that what scripts
// write to the console reaches the engine's console print. It adds no line ends of its
// own; those come from the console's line writes.

#include "Platform/ScriptRuntime/ScriptConsole.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class NuvroLogWriter : public System::IO::TextWriter
{
public:
    void Write(char16_t value) override;
    void Write(Ref<System::String> value) override;
    void Write(Ref<ScriptRuntime::Array<char16_t>> buffer, int32_t index, int32_t count) override;

    // Null does nothing.
    static void WriteStringToNuvroLog(Ref<System::String> text);
    static void WriteStringToNuvroLogImpl(Ref<System::String> text);
    // A new writer as the console's output.
    static void Init();
};
} // namespace NuvroEngine
