#pragma once
// Keys the render loops sort their objects by.

#include <cstdint>
#include <cstring>

// A float's bits: their top byte puts distances into coarse buckets.
inline uint32_t SortFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The float's bits as an unsigned key in the float's order, with negative NaNs below
// -infinity and positive ones above +infinity: a total order, so a NaN distance cannot
// make a sort's comparisons disagree with each other.
inline uint32_t SortOrderedFloatKey(float value)
{
    const uint32_t bits = SortFloatBits(value);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}
