#pragma once
// Where the stand-in's reports go: the reasons a context or surface cannot be made
// (errors) and the one-time note when the machine has no EGL device. The program above
// installs its reporter (the engine's log) before making contexts; without one, reports
// are printed to stderr.

enum class EGLReportKind
{
    kError,
    // A console note, printed as it is (its text ends with its own line break).
    kNote,
};

// `file` and `line` name the stand-in's line that reports.
using EGLReporter = void (*)(EGLReportKind kind, const char* message, const char* file, int line);

// Null restores the default reporter. Safe to call from any thread.
void SetEGLReporter(EGLReporter reporter);
EGLReporter GetEGLReporter();

void ReportEGL(EGLReportKind kind, const char* message, const char* file, int line);

#define ReportEGLError(message) ReportEGL(EGLReportKind::kError, (message), __FILE__, __LINE__)
#define ReportEGLNote(message) ReportEGL(EGLReportKind::kNote, (message), __FILE__, __LINE__)
