#include "Runtime/Utilities/CRC32.h"

#include <cstring>

#include "Runtime/Utilities/StaticInit.h"

namespace
{
// Generated at compile time from the reflected polynomial.
struct ReflectedTable
{
    uint32_t entries[256];

    constexpr ReflectedTable() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[i] = value;
        }
    }
};

constexpr ReflectedTable kTable;
static_assert(kTable.entries[1] == 0x77073096u && kTable.entries[255] == 0x2D02EF8Du, "CRC-32 table");

// Sixteen tables for taking sixteen bytes per step: entries[k][b] is the remainder of byte b
// followed by k zero bytes, so the sixteen lookups of one step are independent of each other
// and give the same remainder as sixteen byte steps.
constexpr int kSliceBytes = 16;

struct SliceTables
{
    uint32_t entries[kSliceBytes][256];

    constexpr SliceTables() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
            entries[0][i] = kTable.entries[i];
        for (int k = 1; k < kSliceBytes; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                entries[k][i] = (entries[k - 1][i] >> 8) ^ kTable.entries[entries[k - 1][i] & 0xFFu];
    }
};

constexpr SliceTables kSlices;

inline uint32_t LoadLittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t ReverseBits(uint32_t value, int bitCount)
{
    uint32_t result = 0;
    for (int i = 0; i < bitCount; ++i)
    {
        result = (result << 1) | (value & 1u);
        value >>= 1;
    }
    return result;
}

struct ForwardTable
{
    uint32_t entries[256];

    ForwardTable()
    {
        // MSB-first division by 0x04C11DB7 of the reversed index, result reversed back.
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t value = ReverseBits(i, 8) << 24;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
            entries[i] = ReverseBits(value, 32);
        }
    }
};
}

namespace CRC32
{
const uint32_t* Table()
{
    return kTable.entries;
}

const uint32_t* ComputedTable()
{
    static const ForwardTable s_Table;
    return s_Table.entries;
}

// Built during the engine's static initialisation, before the lazy statics.
StaticInitRegistration s_ComputedTableInit([](void*) { ComputedTable(); }, nullptr, -1);

uint32_t Update(uint32_t running, const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const auto& t = kSlices.entries;
    for (; count >= kSliceBytes; count -= kSliceBytes, p += kSliceBytes)
    {
        const uint32_t a = LoadLittleEndian32(p) ^ running;
        const uint32_t b = LoadLittleEndian32(p + 4);
        const uint32_t c = LoadLittleEndian32(p + 8);
        const uint32_t d = LoadLittleEndian32(p + 12);
        running = t[15][a & 0xFFu] ^ t[14][(a >> 8) & 0xFFu] ^ t[13][(a >> 16) & 0xFFu] ^ t[12][a >> 24] ^
                  t[11][b & 0xFFu] ^ t[10][(b >> 8) & 0xFFu] ^ t[9][(b >> 16) & 0xFFu] ^ t[8][b >> 24] ^
                  t[7][c & 0xFFu] ^ t[6][(c >> 8) & 0xFFu] ^ t[5][(c >> 16) & 0xFFu] ^ t[4][c >> 24] ^
                  t[3][d & 0xFFu] ^ t[2][(d >> 8) & 0xFFu] ^ t[1][(d >> 16) & 0xFFu] ^ t[0][d >> 24];
    }
    for (; count > 0; --count, ++p)
        running = kTable.entries[(running ^ *p) & 0xFFu] ^ (running >> 8);
    return running;
}

uint32_t Update(uint32_t running, const void* begin, const void* end)
{
    const uint8_t* first = static_cast<const uint8_t*>(begin);
    const uint8_t* last = static_cast<const uint8_t*>(end);
    return Update(running, first, static_cast<size_t>(last - first));
}

uint32_t UpdateUTF16LowBytes(uint32_t running, const uint16_t* begin, const uint16_t* end)
{
    for (const uint16_t* p = begin; p < end; ++p)
        running = kTable.entries[(running ^ *p) & 0xFFu] ^ (running >> 8);
    return running;
}

uint32_t Compute(const void* bytes, size_t count)
{
    return Finish(Update(Start(), bytes, count));
}

uint32_t ComputeText(const char* text)
{
    return Compute(text, std::strlen(text));
}
}
