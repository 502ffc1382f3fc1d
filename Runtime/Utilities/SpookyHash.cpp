/*
 * Computes a 128-bit hash that is seeded from, and written back to, the same two 64-bit words.
 * Messages below 192 bytes go through a four-word state that takes 32 bytes per round. Longer ones
 * go through a twelve-word state that takes 96 bytes per round. Both paths fold the leftover bytes
 * and a length into a final mixing stage. Because the result replaces the seed, calls can be
 * chained, which is how Append works.
 */
#include "Runtime/Utilities/SpookyHash.h"

#include <bit>
#include <cstring>

#include "Runtime/Utilities/Hash128.h"

namespace
{
// Counts both the state words and the message words per block. Mix and EndPartial are written out
// for exactly twelve, so this cannot change without them.
constexpr size_t kNumVars = 12;
constexpr size_t kBlockSize = kNumVars * 8;  // 96 bytes per long-path block
constexpr size_t kBufferSize = 2 * kBlockSize;  // messages below this take the short path
constexpr uint64_t kConstant = 0xdeadbeefdeadbeefULL;


// Goes through memcpy because the message may start at any address. The value is in the machine's
// byte order, so the hash depends on that order.
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// Takes in one 96-byte block. Row i adds word i to the state, stirs it into its neighbours and
// rotates it, with indices wrapping at 12: row 1 touches s[1], s[3], s[11], s[0] and s[2]. Rows
// depend on the results of earlier rows, and changing any order or rotation changes the hashes of
// long messages.
inline void Mix(const uint64_t* data, uint64_t* s)
{
    s[0] += data[0];   s[2] ^= s[10];  s[11] ^= s[0];  s[0] = std::rotl(s[0], 11);   s[11] += s[1];
    s[1] += data[1];   s[3] ^= s[11];  s[0] ^= s[1];   s[1] = std::rotl(s[1], 32);   s[0] += s[2];
    s[2] += data[2];   s[4] ^= s[0];   s[1] ^= s[2];   s[2] = std::rotl(s[2], 43);   s[1] += s[3];
    s[3] += data[3];   s[5] ^= s[1];   s[2] ^= s[3];   s[3] = std::rotl(s[3], 31);   s[2] += s[4];
    s[4] += data[4];   s[6] ^= s[2];   s[3] ^= s[4];   s[4] = std::rotl(s[4], 17);   s[3] += s[5];
    s[5] += data[5];   s[7] ^= s[3];   s[4] ^= s[5];   s[5] = std::rotl(s[5], 28);   s[4] += s[6];
    s[6] += data[6];   s[8] ^= s[4];   s[5] ^= s[6];   s[6] = std::rotl(s[6], 39);   s[5] += s[7];
    s[7] += data[7];   s[9] ^= s[5];   s[6] ^= s[7];   s[7] = std::rotl(s[7], 57);   s[6] += s[8];
    s[8] += data[8];   s[10] ^= s[6];  s[7] ^= s[8];   s[8] = std::rotl(s[8], 55);   s[7] += s[9];
    s[9] += data[9];   s[11] ^= s[7];  s[8] ^= s[9];   s[9] = std::rotl(s[9], 54);   s[8] += s[10];
    s[10] += data[10]; s[0] ^= s[8];   s[9] ^= s[10];  s[10] = std::rotl(s[10], 22); s[9] += s[11];
    s[11] += data[11]; s[1] ^= s[9];   s[10] ^= s[11]; s[11] = std::rotl(s[11], 46); s[10] += s[0];
}

// Stirs the state without taking in data; End runs it three times so that the last block reaches
// the two words that are returned.
inline void EndPartial(uint64_t* h)
{
    h[11] += h[1];  h[2] ^= h[11];  h[1] = std::rotl(h[1], 44);
    h[0] += h[2];   h[3] ^= h[0];   h[2] = std::rotl(h[2], 15);
    h[1] += h[3];   h[4] ^= h[1];   h[3] = std::rotl(h[3], 34);
    h[2] += h[4];   h[5] ^= h[2];   h[4] = std::rotl(h[4], 21);
    h[3] += h[5];   h[6] ^= h[3];   h[5] = std::rotl(h[5], 38);
    h[4] += h[6];   h[7] ^= h[4];   h[6] = std::rotl(h[6], 33);
    h[5] += h[7];   h[8] ^= h[5];   h[7] = std::rotl(h[7], 10);
    h[6] += h[8];   h[9] ^= h[6];   h[8] = std::rotl(h[8], 13);
    h[7] += h[9];   h[10] ^= h[7];  h[9] = std::rotl(h[9], 38);
    h[8] += h[10];  h[11] ^= h[8];  h[10] = std::rotl(h[10], 53);
    h[9] += h[11];  h[0] ^= h[9];   h[11] = std::rotl(h[11], 42);
    h[10] += h[0];  h[1] ^= h[10];  h[0] = std::rotl(h[0], 54);
}

// The final block is only added here and does not pass through Mix, so the EndPartial rounds do
// all of its mixing.
inline void End(const uint64_t* data, uint64_t* h)
{
    for (size_t i = 0; i < kNumVars; ++i)
        h[i] += data[i];
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

// Mixes the four-word state between 16-byte inputs; each step rotates a word, adds the next one
// and folds the sum into a third.
inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = std::rotl(h2, 50); h2 += h3; h0 ^= h2;
    h3 = std::rotl(h3, 52); h3 += h0; h1 ^= h3;
    h0 = std::rotl(h0, 30); h0 += h1; h2 ^= h0;
    h1 = std::rotl(h1, 41); h1 += h2; h3 ^= h1;
    h2 = std::rotl(h2, 54); h2 += h3; h0 ^= h2;
    h3 = std::rotl(h3, 48); h3 += h0; h1 ^= h3;
    h0 = std::rotl(h0, 38); h0 += h1; h2 ^= h0;
    h1 = std::rotl(h1, 37); h1 += h2; h3 ^= h1;
    h2 = std::rotl(h2, 62); h2 += h3; h0 ^= h2;
    h3 = std::rotl(h3, 34); h3 += h0; h1 ^= h3;
    h0 = std::rotl(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = std::rotl(h1, 36); h1 += h2; h3 ^= h1;
}

// Final mixing for the short path. It runs once, after the tail and length are added, and is the
// only mixing those last bytes get.
inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = std::rotl(h2, 15); h3 += h2;
    h0 ^= h3; h3 = std::rotl(h3, 52); h0 += h3;
    h1 ^= h0; h0 = std::rotl(h0, 26); h1 += h0;
    h2 ^= h1; h1 = std::rotl(h1, 51); h2 += h1;
    h3 ^= h2; h2 = std::rotl(h2, 28); h3 += h2;
    h0 ^= h3; h3 = std::rotl(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = std::rotl(h0, 47); h1 += h0;
    h2 ^= h1; h1 = std::rotl(h1, 54); h2 += h1;
    h3 ^= h2; h2 = std::rotl(h2, 32); h3 += h2;
    h0 ^= h3; h3 = std::rotl(h3, 25); h0 += h3;
    h1 ^= h0; h0 = std::rotl(h0, 63); h1 += h0;
}
}

// Hashes in 32-byte rounds, then an optional 16-byte half round, then a tail of 0 to 15 bytes. For
// 50 bytes that is one round, one half round and a tail of 2. The two hash words are the seed on
// entry and the result on exit.
void SpookyHash::Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(message);
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConstant;
    uint64_t d = kConstant;

    if (length > 15)
    {
        // Rounds down to whole 32-byte groups; for lengths 16 to 31 the loop does not run and the
        // half round below takes the first 16 bytes.
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            // These two words go in after the mix, so they are stirred by the next ShortMix or by
            // ShortEnd.
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0 to 15 bytes and the length.
    d += static_cast<uint64_t>(length) << 56;
    // Tail bytes 0 to 7 go into c and bytes 8 to 14 into d. The top byte of d is left for the
    // length, which fits there because Hash128 sends only lengths below 192 here.
    switch (remainder)
    {
        case 15: d += static_cast<uint64_t>(p[14]) << 48; [[fallthrough]];
        case 14: d += static_cast<uint64_t>(p[13]) << 40; [[fallthrough]];
        case 13: d += static_cast<uint64_t>(p[12]) << 32; [[fallthrough]];
        // Bytes 8 to 11 fill the low half of d in one load, below the bytes 12 to 14 that the
        // cases above placed from bit 32 up.
        case 12:
            d += Load32(p + 8);
            c += Load64(p);
            break;
        case 11: d += static_cast<uint64_t>(p[10]) << 16; [[fallthrough]];
        case 10: d += static_cast<uint64_t>(p[9]) << 8; [[fallthrough]];
        case 9: d += static_cast<uint64_t>(p[8]); [[fallthrough]];
        case 8:
            c += Load64(p);
            break;
        case 7: c += static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
        case 6: c += static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
        case 5: c += static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
        case 4:
            c += Load32(p);
            break;
        case 3: c += static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
        case 2: c += static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
        case 1:
            c += static_cast<uint64_t>(p[0]);
            break;
        // With no tail bytes left, which includes an empty message, the constant goes into both
        // words instead.
        case 0:
            c += kConstant;
            d += kConstant;
            break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    if (length < kBufferSize)
    {
        Short(message, length, hash1, hash2);
        return;
    }

    uint64_t h[kNumVars];
    // The two seed words and the constant repeat through the state, so every third word starts
    // equal.
    h[0] = h[3] = h[6] = h[9] = *hash1;
    h[1] = h[4] = h[7] = h[10] = *hash2;
    h[2] = h[5] = h[8] = h[11] = kConstant;

    const uint8_t* p = static_cast<const uint8_t*>(message);
    // Whole blocks only: 200 bytes give two blocks, 192 bytes, and leave 8 for the end.
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    uint64_t block[kNumVars];
    for (; p < end; p += kBlockSize)
    {
        // The copy gives Mix properly aligned words whatever the message's alignment.
        std::memcpy(block, p, kBlockSize);
        Mix(block, h);
    }

    // The last partial block, zero-padded, with its length in the final byte.
    size_t remainder = length - static_cast<size_t>(end - static_cast<const uint8_t*>(message));
    std::memset(block, 0, kBlockSize);
    std::memcpy(block, end, remainder);
    // The remainder is at most 95, so the byte at index 95 is never message data. For 200 bytes
    // the block holds 8 data bytes, 87 zeros and the value 8. A length that divides evenly still
    // ends with an all-zero block.
    reinterpret_cast<uint8_t*>(block)[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    End(block, h);
    *hash1 = h[0];
    *hash2 = h[1];
}

// Uses the current value as the seed and overwrites it with the result, so the order of calls
// matters. Appending two pieces is a different computation from appending them joined, and a
// length of 0 still runs the final mixing.
void Hash128::Append(const void* bytes, size_t length)
{
    SpookyHash::Hash128(bytes, length, &u64[0], &u64[1]);
}
