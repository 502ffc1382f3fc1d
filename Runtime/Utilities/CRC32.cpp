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
    for (size_t i = 0; i < count; ++i)
        running = kTable.entries[(running ^ p[i]) & 0xFFu] ^ (running >> 8);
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
