#pragma once
// What a stack-trace provider hands back to the log core.

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CoreString.h"

struct LogStackTraceResult
{
    core::string strippedStackTrace{kMemLog};
    core::string stackTrace{kMemLog};
    // The call site as the record gives it; the provider may replace both.
    core::string file{kMemLog};
    int32_t line = 0;
};
