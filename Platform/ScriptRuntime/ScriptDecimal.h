#pragma once
// The class library's System.Decimal: a 96-bit integer with a sign and a power-of-ten
// scale of 0 to 28. Only what script code reads of it: its conversion to double.

#include <cstdint>

namespace System
{
struct Decimal
{
    // Bits 16-23 the scale, bit 31 the sign.
    int32_t flags;
    uint32_t hi;
    uint32_t lo;
    uint32_t mid;

    static Decimal FromParts(uint64_t low64, uint32_t high32, bool negative, uint8_t scale);
    double ToDouble() const;
};
} // namespace System
