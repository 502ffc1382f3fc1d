#pragma once
// The standard reflected CRC-32 (polynomial 0xEDB88320, as in IEEE 802.3):
// start with Start(), feed bytes with Update, complement with Finish.

#include <cstddef>
#include <cstdint>

namespace CRC32
{
inline uint32_t Start()
{
    return 0xFFFFFFFFu;
}

inline uint32_t Finish(uint32_t running)
{
    return ~running;
}

uint32_t Update(uint32_t running, const void* begin, const void* end);
uint32_t Update(uint32_t running, const void* bytes, size_t count);
// Feeds the low byte of each 16-bit unit (ASCII text held as UTF-16).
uint32_t UpdateUTF16LowBytes(uint32_t running, const uint16_t* begin, const uint16_t* end);

// The whole checksum of a block or a zero-terminated text.
uint32_t Compute(const void* bytes, size_t count);
uint32_t ComputeText(const char* text);

// Whether long blocks are folded by the processor's carry-less multiplication where it has
// one (the default); the tables give the same checksum. For tests of both forms.
void AllowCarrylessFolding(bool allowed);

// The byte table, 256 entries, as constant data.
const uint32_t* Table();
// The same table computed from the forward polynomial 0x04C11DB7 with bit reversal;
// built by the engine's static initialisation (order -1) or on first use.
const uint32_t* ComputedTable();
}
