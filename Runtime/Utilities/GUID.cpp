#include "Runtime/Utilities/GUID.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/RandomBytes.h"

namespace
{
const char kHexDigits[] = "0123456789abcdef";

uint8_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
}

// Without a random device, a GUID still has to differ from every other one made in
// this process: hash the clock, a counter and the process ID.
void FillFallbackBytes(uint8_t* bytes)
{
    static std::atomic<uint64_t> s_Counter{0};
    struct
    {
        timespec realTime;
        timespec monotonicTime;
        uint64_t counter;
        uint64_t processID;
    } block;
    std::memset(&block, 0, sizeof(block));
    clock_gettime(CLOCK_REALTIME, &block.realTime);
    clock_gettime(CLOCK_MONOTONIC, &block.monotonicTime);
    block.counter = ++s_Counter;
    block.processID = static_cast<uint64_t>(getpid());
    Hash128 hash;
    hash.Append(&block, sizeof(block));
    std::memcpy(bytes, hash.u64, 16);
}
}

core::string GUIDToString(const GUID& guid)
{
    char text[32];
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        for (int digit = 0; digit < 8; ++digit)
        {
            text[word * 8 + digit] = kHexDigits[value & 0xFu];
            value >>= 4;
        }
    }
    core::string result(kMemString);
    result.assign(text, sizeof(text));
    return result;
}

GUID CreateGUID()
{
    uint8_t bytes[16];
    if (!ReadSystemRandomBytes(bytes, sizeof(bytes)))
        FillFallbackBytes(bytes);
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    GUID guid;
    std::memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

uint32_t GUIDHash(const GUID& guid)
{
    return guid.data[0] ^ guid.data[1] ^ guid.data[2] ^ guid.data[3];
}

void BytesToHexString(const void* bytes, size_t count, core::string& out)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    out.reserve(out.size() + count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        out.push_back(kHexDigits[p[i] >> 4]);
        out.push_back(kHexDigits[p[i] & 0xFu]);
    }
}

core::string BytesToHexString(const void* bytes, size_t count)
{
    core::string result(kMemString);
    BytesToHexString(bytes, count, result);
    return result;
}

size_t HexStringToBytes(core::string_ref text, size_t count, void* out)
{
    uint8_t* p = static_cast<uint8_t*>(out);
    size_t available = text.size() / 2;
    size_t written = count < available ? count : available;
    for (size_t i = 0; i < written; ++i)
        p[i] = static_cast<uint8_t>((HexValue(text[i * 2]) << 4) | HexValue(text[i * 2 + 1]));
    return written;
}

core::string Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.u64, sizeof(hash.u64));
}
