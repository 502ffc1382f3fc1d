// Sends the EGL stand-in's reports (why a context or surface cannot be made) to the
// engine's log. Installed when the program loads: every program that makes contexts
// links this library, so the reports reach the log before the first context is made.

#include "Platform/EGL/EGLReporter.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
void ReportEGLToEngineLog(EGLReportKind kind, const char* message, const char* file, int line)
{
    if (kind == EGLReportKind::kError)
        DebugStringToFile(message, file, line, kLogModeError);
    else
        PrintConsole("%s", message);
}

struct EGLReporterInstaller
{
    EGLReporterInstaller() { SetEGLReporter(&ReportEGLToEngineLog); }
} s_EGLReporterInstaller;
} // namespace
