#pragma once
// SpookyHash version 2 (128-bit), little-endian, unaligned input allowed.

#include <cstddef>
#include <cstdint>

class SpookyHash
{
public:
    // hash1 and hash2 are the seeds on entry and the two halves of the result on return.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
    // The short-message path; Hash128 takes it for messages under 192 bytes.
    static void Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
};
