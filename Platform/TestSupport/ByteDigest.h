#pragma once
// 64-bit FNV-1a over the bytes given to it: one number that changes with any bit of a
// result, to compare what a test's run wrote with the digest recorded for it earlier.
// Tests add thin wrappers for their own types over Add.

#include <cstddef>
#include <cstdint>

struct ByteDigest
{
    static constexpr uint64_t kStart = 14695981039346656037ull;
    static constexpr uint64_t kPrime = 1099511628211ull;

    uint64_t value = kStart;

    ByteDigest() = default;
    // A digest from another start, for digests that were recorded from one.
    explicit ByteDigest(uint64_t start) : value(start) {}

    void Add(const void* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            value = (value ^ static_cast<const uint8_t*>(bytes)[i]) * kPrime;
    }
};
