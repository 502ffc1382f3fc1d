/*
 * Gives the stream base class its refusing defaults and registers its five operations as virtual,
 * so that derived streams can replace them.
 */
#include "Platform/ScriptRuntime/ScriptStream.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace System::IO
{
int32_t Stream::Read(ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>>, int32_t, int32_t)
{
    ScriptRuntime::RaiseCorlibException("System", "NotSupportedException", "Stream does not support reading.");
}

int64_t Stream::Seek(int64_t, int32_t)
{
    ScriptRuntime::RaiseCorlibException("System", "NotSupportedException", "Stream does not support seeking.");
}

int64_t Stream::Length()
{
    // Asking for the length is refused with the same message as seeking, so a stream that
    // overrides Seek still raises this until it overrides Length as well.
    ScriptRuntime::RaiseCorlibException("System", "NotSupportedException", "Stream does not support seeking.");
}
} // namespace System::IO

NUVRO_SCRIPT_CLASS(System::IO::Stream, ScriptRuntime::Object, "corlib.dll", "System.IO", "Stream")
{
    c.Method("get_CanRead", &System::IO::Stream::CanRead).Virtual();
    c.Method("get_CanSeek", &System::IO::Stream::CanSeek).Virtual();
    c.Method("Read", &System::IO::Stream::Read).Virtual();
    c.Method("Seek", &System::IO::Stream::Seek).Virtual();
    c.Method("get_Length", &System::IO::Stream::Length).Virtual();
}
