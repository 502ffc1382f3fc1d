/*
 * Carries script console output to one installed TextWriter. SetOut stores the writer behind a
 * handle together with the runtime generation, and Out gives it back only while that generation is
 * current. Write and WriteLine look it up on every call, so they do nothing before SetOut or after
 * the runtime has moved to another generation.
 */
#include "Platform/ScriptRuntime/ScriptConsole.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
// The console's writer, held by a strong handle of the domain that installed it.
uint32_t s_ConsoleOutHandle = 0;
// The handle means something only in the generation recorded here.
uint64_t s_ConsoleOutGeneration = 0;
} // namespace

namespace System::IO
{
void TextWriter::WriteLine(Ref<System::String> value)
{
    // A null value still ends the line.
    if (value.Get() != nullptr)
        Write(std::move(value));
    Write(System::String::New("\n"));
}

Ref<System::String> TextWriter::StringOfRange(const Ref<ScriptRuntime::Array<char16_t>>& buffer, int32_t index, int32_t count)
{
    if (buffer.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("buffer").Get());
    if (index < 0 || count < 0)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", index < 0 ? "index" : "count");
    // Subtracting in 64 bits avoids overflow in index + count. With length 10, index 8 and count
    // 3, 2 < 3 raises; index 10 with count 0 passes and gives empty text.
    if (static_cast<int64_t>(buffer->Length()) - index < count)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Offset and length were out of bounds for the array.");
    return System::String::NewUtf16(std::u16string_view(static_cast<const char16_t*>(buffer->Data()) + index, static_cast<size_t>(count)));
}
} // namespace System::IO

namespace System
{
void Console::SetOut(Ref<IO::TextWriter> newOut)
{
    if (newOut.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("newOut").Get());
    // A handle from an earlier generation is forgotten, not freed.
    if (s_ConsoleOutHandle != 0 && s_ConsoleOutGeneration == ScriptRuntime::RuntimeGeneration())
        ScriptRuntime::FreeHandle(s_ConsoleOutHandle);
    s_ConsoleOutHandle = ScriptRuntime::NewStrongHandle(newOut.Get());
    s_ConsoleOutGeneration = ScriptRuntime::RuntimeGeneration();
}

Ref<IO::TextWriter> Console::Out()
{
    if (s_ConsoleOutHandle == 0 || s_ConsoleOutGeneration != ScriptRuntime::RuntimeGeneration())
        return nullptr;
    return Ref<IO::TextWriter>(static_cast<IO::TextWriter*>(ScriptRuntime::GetHandleTarget(s_ConsoleOutHandle)));
}

void Console::Write(Ref<String> value)
{
    // Null text writes nothing here, while WriteLine passes it on and gets "\n".
    if (Ref<IO::TextWriter> out = Out(); out.Get() != nullptr && value.Get() != nullptr)
        out->Write(std::move(value));
}

void Console::WriteLine(Ref<String> value)
{
    if (Ref<IO::TextWriter> out = Out(); out.Get() != nullptr)
        out->WriteLine(std::move(value));
}
} // namespace System

NUVRO_SCRIPT_CLASS(System::IO::TextWriter, ScriptRuntime::Object, "corlib.dll", "System.IO", "TextWriter") {}
NUVRO_SCRIPT_CLASS(System::Console, ScriptRuntime::Object, "corlib.dll", "System", "Console")
{
    c.Method("SetOut", &System::Console::SetOut);
    c.Method("get_Out", &System::Console::Out);
    c.Method("Write", &System::Console::Write);
    c.Method("WriteLine", &System::Console::WriteLine);
}
