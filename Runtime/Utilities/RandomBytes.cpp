/*
 * Reads random bytes with a single read from the first device that opens, trying the primary path
 * before the fallback.
 */
#include "Runtime/Utilities/RandomBytes.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
const char* const kPrimaryDevice = "/dev/urandom";
const char* const kFallbackDevice = "/dev/random";
// Only the pointers are kept, so strings given to the setter must outlive their use here.
const char* s_PrimaryPath = kPrimaryDevice;
const char* s_FallbackPath = kFallbackDevice;
}

void SetSystemRandomDevicePaths(const char* primary, const char* fallback)
{
    s_PrimaryPath = primary;
    s_FallbackPath = fallback;
}

void ResetSystemRandomDevicePaths()
{
    s_PrimaryPath = kPrimaryDevice;
    s_FallbackPath = kFallbackDevice;
}

bool ReadSystemRandomBytes(void* buffer, size_t size)
{
    int device = open(s_PrimaryPath, O_RDONLY | O_CLOEXEC);
    if (device < 0)
        device = open(s_FallbackPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0)
        return false;
    ssize_t bytesRead = read(device, buffer, size);
    close(device);
    // A short read counts as failure, while a request for 0 bytes succeeds when read returns 0.
    return bytesRead >= 0 && static_cast<size_t>(bytesRead) == size;
}
