#include "ScriptApi/CoreModule/NuvroLogWriter.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/NuvroLogWriterCalls.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<NuvroLogWriterCalls::WriteStringToNuvroLogImpl> s_WriteStringToNuvroLogImpl;
}

void NuvroLogWriter::Write(char16_t value)
{
    WriteStringToNuvroLogImpl(System::String::NewUtf16(std::u16string_view(&value, 1)));
}

void NuvroLogWriter::Write(Ref<System::String> value)
{
    if (value.Get() != nullptr)
        WriteStringToNuvroLogImpl(std::move(value));
}

void NuvroLogWriter::Write(Ref<ScriptRuntime::Array<char16_t>> buffer, int32_t index, int32_t count)
{
    WriteStringToNuvroLogImpl(StringOfRange(buffer, index, count));
}

void NuvroLogWriter::WriteStringToNuvroLog(Ref<System::String> text)
{
    if (text.Get() != nullptr)
        WriteStringToNuvroLogImpl(std::move(text));
}

void NuvroLogWriter::WriteStringToNuvroLogImpl(Ref<System::String> text)
{
    s_WriteStringToNuvroLogImpl(text.Get());
}

void NuvroLogWriter::Init()
{
    System::Console::SetOut(ScriptRuntime::New<NuvroLogWriter>());
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::NuvroLogWriter, System::IO::TextWriter, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroLogWriter")
{
    using NuvroEngine::NuvroLogWriter;
    c.Method("WriteStringToNuvroLog", &NuvroLogWriter::WriteStringToNuvroLog);
    c.Method("WriteStringToNuvroLogImpl", &NuvroLogWriter::WriteStringToNuvroLogImpl);
    c.Method("Init", &NuvroLogWriter::Init);
}
