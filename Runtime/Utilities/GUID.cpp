/*
 * Converts GUIDs, hashes and raw bytes to hex text and back, and makes new GUIDs. Two digit orders
 * live side by side: GUIDToString writes each word from its lowest nibble, while the byte
 * functions write the high nibble first, so HexStringToBytes reverses BytesToHexString but not
 * GUIDToString.
 */
#include "Runtime/Utilities/GUID.h"

#include <cstring>

#include "Platform/CoreFoundation/CFUUID.h"
#include "Runtime/Utilities/Hash128.h"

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
}

core::string GUIDToString(const GUID& guid)
{
    char text[32];
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        for (int digit = 0; digit < 8; ++digit)
        {
            // Takes the lowest nibble, then shifts the next one down, so the word 1 becomes
            // "10000000".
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
    CFUUIDRef uuid = CFUUIDCreate(nullptr);
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    // The bytes were returned by value, so the UUID object can be released before they are copied.
    CFRelease(uuid);
    GUID guid;
    std::memcpy(guid.data, bytes.bytes, sizeof(bytes.bytes));
    return guid;
}

uint32_t GUIDHash(const GUID& guid)
{
    return guid.data[0] ^ guid.data[1] ^ guid.data[2] ^ guid.data[3];
}

void BytesToHexString(const void* bytes, size_t count, core::string& out)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // Counts the text already in out, since the digits are appended to it.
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
    // Integer division drops an unpaired last digit: "7f3" offers one byte.
    size_t available = text.size() / 2;
    size_t written = count < available ? count : available;
    // For "a5" this gives (10 << 4) | 5 = 0xa5.
    for (size_t i = 0; i < written; ++i)
        p[i] = static_cast<uint8_t>((HexValue(text[i * 2]) << 4) | HexValue(text[i * 2 + 1]));
    return written;
}

core::string Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.u64, sizeof(hash.u64));
}
