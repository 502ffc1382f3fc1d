#pragma once
// The error a failed open of a serialized file shows the user.

#include <cstdint>

// Nothing for 0 (success); one error for -1 (invalid), 1 (newer format) or 2 (too
// large), naming the path and, for 2, the size.
void ReportSerializedFileLoadResult(const char* path, uint64_t fileSize, int32_t result);
