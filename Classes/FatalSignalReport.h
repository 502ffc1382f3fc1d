#pragma once
// The launcher's word on a fatal signal: the signal and a symbolized backtrace of the
// thread it hit on the standard error stream, then where the crash reporter writes its
// report, before the handler installed earlier (the crash reporter's) writes the report
// and lets the signal end the process.

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP in front
// of those installed before; after crash reporting has started. Main thread, once.
void InstallFatalSignalReport();
