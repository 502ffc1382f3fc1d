/*
 * Holds the process's one reporter in an atomic function pointer; each report loads it at the time
 * of the call, so a replacement affects later reports only.
 */
#include "Platform/EGL/EGLReporter.h"

#include <atomic>
#include <cstdio>

namespace
{
void PrintEGLReportToStderr(EGLReportKind kind, const char* message, const char*, int)
{
    if (kind == EGLReportKind::kError)
        std::fprintf(stderr, "%s\n", message);
    else
        std::fputs(message, stderr);
}

std::atomic<EGLReporter> s_EGLReporter{&PrintEGLReportToStderr};
} // namespace

void SetEGLReporter(EGLReporter reporter)
{
    // Storing the default for null keeps the pointer callable, so ReportEGL needs no check.
    s_EGLReporter.store(reporter != nullptr ? reporter : &PrintEGLReportToStderr, std::memory_order_release);
}

EGLReporter GetEGLReporter()
{
    return s_EGLReporter.load(std::memory_order_acquire);
}

void ReportEGL(EGLReportKind kind, const char* message, const char* file, int line)
{
    GetEGLReporter()(kind, message, file, line);
}
