#include "Runtime/Logging/DebugAssert.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Utilities/ProcessExit.h"

// Kept free of the log system and of allocation: the failed invariant may be the
// allocator's or the log's own.
void DebugAssertionFailed(const char* message, const char* file, int line)
{
    std::fprintf(stderr, "Debug assertion failed: %s (%s:%d)\n", message, file, line);
    std::fflush(stderr);
    ExitProcessWithStatus(kDebugAssertionExitStatus);
    std::abort();
}
