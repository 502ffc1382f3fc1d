#pragma once
// Test support: FNV-1a over the bytes given to it, to compare what a build wrote with the
// digest recorded for it earlier.

#include <cstddef>
#include <cstdint>

struct ByteDigest
{
    uint64_t value = 14695981039346656037ull;

    void Add(const void* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            value = (value ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211ull;
    }
};
