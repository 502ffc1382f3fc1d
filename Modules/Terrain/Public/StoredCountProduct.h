#pragma once
// Sizes computed from counts read from stored terrain data. A stored count may be
// negative or huge: the product is taken in 64 bits and refused instead of wrapping.

#include <cstdint>
#include <initializer_list>
#include <optional>

// The product of the counts, or nothing when one is negative or the product passes
// 2^64 - 1. No counts give 1.
inline std::optional<uint64_t> StoredCountProduct(std::initializer_list<int64_t> counts)
{
    uint64_t product = 1;
    for (const int64_t count : counts)
    {
        if (count < 0 || __builtin_mul_overflow(product, uint64_t(count), &product))
            return std::nullopt;
    }
    return product;
}
