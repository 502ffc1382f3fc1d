/*
 * Creates UUIDs as small heap objects that the caller releases with CFRelease. CFUUIDCreate takes
 * 16 bytes from the current random source, or from the clocks when that source fails, and then
 * sets the version and variant bits over them. The source is one process-wide setting that tests
 * can replace.
 */
#include "Platform/CoreFoundation/CFUUID.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

struct CFUUIDObject
{
    CFUUIDBytes value;
};

namespace
{
bool ReadDeviceBytes(uint8_t* bytes, size_t count)
{
    int device = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (device < 0)
        return false;
    ssize_t bytesRead = read(device, bytes, count);
    close(device);
    // A short read counts as failure; the fallback then overwrites all 16 bytes.
    return bytesRead >= 0 && static_cast<size_t>(bytesRead) == count;
}

std::atomic<CFUUIDRandomSource> s_Source{ReadDeviceBytes};

// Each step can be undone, so two different inputs give two different results.
uint64_t Mix(uint64_t value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// Without random bytes: the clocks, a counter and the process ID, mixed.
void FillFallbackBytes(uint8_t* bytes)
{
    static std::atomic<uint64_t> s_Counter{0};
    timespec realTime{};
    timespec monotonicTime{};
    clock_gettime(CLOCK_REALTIME, &realTime);
    clock_gettime(CLOCK_MONOTONIC, &monotonicTime);
    uint64_t seed = static_cast<uint64_t>(realTime.tv_sec) * 1000000000ULL + static_cast<uint64_t>(realTime.tv_nsec);
    // The counter keeps two calls apart even when both read the same clock values.
    uint64_t first = Mix(seed ^ (static_cast<uint64_t>(getpid()) << 32) ^ ++s_Counter);
    uint64_t second = Mix(first ^ (static_cast<uint64_t>(monotonicTime.tv_sec) * 1000000000ULL + static_cast<uint64_t>(monotonicTime.tv_nsec)));
    std::memcpy(bytes, &first, 8);
    std::memcpy(bytes + 8, &second, 8);
}
}

CFUUIDRef CFUUIDCreate(const void*)
{
    CFUUIDObject* uuid = new CFUUIDObject;
    uint8_t* bytes = uuid->value.bytes;
    CFUUIDRandomSource source = s_Source.load();
    if (!source(bytes, 16))
        FillFallbackBytes(bytes);
    // Keeps the low four bits, so 0xFF becomes 0x4F; the next line keeps the low six, making 0xFF
    // into 0xBF.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return uuid;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    return uuid->value;
}

void CFRelease(CFUUIDRef uuid)
{
    delete uuid;
}

void CFUUIDSetRandomSource(CFUUIDRandomSource source)
{
    s_Source.store(source != nullptr ? source : ReadDeviceBytes);
}
