#include "Runtime/ScriptBindings/Core/LogWriterBindings.h"

#include <cstdarg>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"

namespace
{
void PrintDebugText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintConsoleV(kLogTypeDebug, format, arguments);
    va_end(arguments);
}

void NuvroLogWriter_WriteStringToNuvroLogImpl(ScriptingStringPtr text)
{
    ScriptStringArgument converted(text);
    PrintDebugText("%s", converted.GetString().c_str());
}

const InternalCallEntry kLogWriterCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.NuvroLogWriter::WriteStringToNuvroLogImpl", NuvroLogWriter_WriteStringToNuvroLogImpl),
};
} // namespace

void RegisterLogWriterInternalCalls()
{
    RegisterInternalCalls(kLogWriterCalls, sizeof(kLogWriterCalls) / sizeof(kLogWriterCalls[0]));
}
