#pragma once
// GUIDs (16 bytes seen as four 32-bit words) and the hex text forms of binary data.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

struct Hash128;

struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    GUID() = default;
    GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    void Clear() { data[0] = data[1] = data[2] = data[3] = 0; }

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] && data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
};

// 32 lower-case hex digits; each word gives eight digits with its lowest nibble first
// (the word 0x12345678 gives "87654321").
core::string GUIDToString(const GUID& guid);
// A new GUID: the 16 bytes of a new random UUID from the operating system.
GUID CreateGUID();
// The XOR of the four words.
uint32_t GUIDHash(const GUID& guid);

// Two lower-case hex digits per byte, high nibble first, appended to out.
void BytesToHexString(const void* bytes, size_t count, core::string& out);
core::string BytesToHexString(const void* bytes, size_t count);
// Reads up to count pairs of hex digits from the text into out and returns how many
// bytes were written; a text shorter than 2 * count stops early. Characters that are
// not hex digits read as 0.
size_t HexStringToBytes(core::string_ref text, size_t count, void* out);
// The 16 bytes of a 128-bit hash as 32 lower-case hex digits in byte order.
core::string Hash128ToString(const Hash128& hash);
