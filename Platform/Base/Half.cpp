#include "Platform/Base/Half.h"

namespace
{
constexpr uint32_t TableEntry(int exponentField)
{
    int i = exponentField - 127;
    uint32_t doubled;
    uint32_t shift;
    if (i < -25)
    {
        doubled = 0; // rounds to a signed zero
        shift = 24;
    }
    else if (i <= -15)
    {
        doubled = 0x0800u >> (-i - 14); // a half subnormal carrying the implicit bit
        shift = static_cast<uint32_t>(-i - 2);
    }
    else if (i <= 15)
    {
        doubled = static_cast<uint32_t>(i + 15) << 11;
        shift = 12;
    }
    else if (i <= 127)
    {
        doubled = 0xF800u; // infinity, mantissa dropped
        shift = 24;
    }
    else
    {
        doubled = 0xF800u; // infinity and NaN keep their mantissa
        shift = 12;
    }
    return doubled | (shift << 16);
}

struct TableBuilder
{
    uint32_t entries[256];
    constexpr TableBuilder() : entries()
    {
        for (int e = 0; e < 256; ++e)
            entries[e] = TableEntry(e);
    }
};

constexpr TableBuilder kBuiltTable;
}

// Filled at compile time, so it is ready before any static constructor runs and needs no
// start-up step; InitFloatToHalfTable writes the same values again.
constinit uint32_t g_FloatToHalfTable[256] = {
#define NUVRO_HALF_ROW(n) kBuiltTable.entries[n], kBuiltTable.entries[n + 1], kBuiltTable.entries[n + 2], kBuiltTable.entries[n + 3]
#define NUVRO_HALF_ROW16(n) NUVRO_HALF_ROW(n), NUVRO_HALF_ROW(n + 4), NUVRO_HALF_ROW(n + 8), NUVRO_HALF_ROW(n + 12)
    NUVRO_HALF_ROW16(0),   NUVRO_HALF_ROW16(16),  NUVRO_HALF_ROW16(32),  NUVRO_HALF_ROW16(48),
    NUVRO_HALF_ROW16(64),  NUVRO_HALF_ROW16(80),  NUVRO_HALF_ROW16(96),  NUVRO_HALF_ROW16(112),
    NUVRO_HALF_ROW16(128), NUVRO_HALF_ROW16(144), NUVRO_HALF_ROW16(160), NUVRO_HALF_ROW16(176),
    NUVRO_HALF_ROW16(192), NUVRO_HALF_ROW16(208), NUVRO_HALF_ROW16(224), NUVRO_HALF_ROW16(240),
#undef NUVRO_HALF_ROW16
#undef NUVRO_HALF_ROW
};

void InitFloatToHalfTable()
{
    for (int e = 0; e < 256; ++e)
        g_FloatToHalfTable[e] = TableEntry(e);
}
