/*
 * Passes text that scripts write to the console on to the engine's console print as debug output.
 */
#include "PlatformBindings/Core/LogWriterBindings.h"

#include <cstdarg>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "ScriptApi/Calls/CoreModule/NuvroLogWriterCalls.h"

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
    // The text is an argument and not the format, so a percent sign in it is printed as it stands.
    PrintDebugText("%s", converted.GetString().c_str());
}

} // namespace

void RegisterLogWriterInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(NuvroLogWriterCalls, NUVRO_NUVRO_LOG_WRITER_CALLS);
}
