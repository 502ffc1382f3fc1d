#pragma once
// Shared test support: every test program runs with the C locale, UTC, its own HOME
// under a fresh temporary folder, and a debug-break hook that counts instead of
// stopping the process.

#include <string>

namespace TestEnvironment
{
// The temporary root of this test program; removed when the program ends.
const std::string& RootFolder();
// A new empty folder below the root, e.g. for one test's data.
std::string MakeTempFolder(const char* prefix = "test");
// How many log records asked to break into the debugger (mode bit 0x10) so far.
int DebugBreakCount();
void ResetDebugBreakCount();
}
