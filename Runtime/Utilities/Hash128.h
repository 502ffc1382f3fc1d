#pragma once
// A 128-bit hash kept as two 64-bit halves. Record hashes are built field by field:
// start from zero and feed each field in turn, the running halves acting as seeds,
// so the order of feeding is part of the key.

#include <cstddef>
#include <cstdint>

struct Hash128
{
    uint64_t u64[2] = {0, 0};

    // Feeds bytes into the running hash (SpookyHash::Hash128 with the halves as seeds).
    void Append(const void* bytes, size_t length);
    template<typename T>
    void AppendValue(const T& value) { Append(&value, sizeof(T)); }

    bool operator==(const Hash128& other) const { return u64[0] == other.u64[0] && u64[1] == other.u64[1]; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
};

// The XOR of the two halves, for tables that want 64 bits.
inline uint64_t Hash128Fold(const Hash128& hash)
{
    return hash.u64[0] ^ hash.u64[1];
}
