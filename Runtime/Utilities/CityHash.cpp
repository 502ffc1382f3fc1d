/*
 * Turns a block of bytes into a 64-bit hash, picking one of four routes by length: up to 16, 17 to
 * 32, 33 to 64 and over 64 bytes. From 4 bytes up, the short routes load words from both ends and
 * let them overlap, so no byte-by-byte tail is needed. The long route seeds its state from the end
 * of the block, runs over 64-byte chunks and folds the state with HashLen16. All arithmetic is
 * unsigned and wraps; changing a constant, a rotation or the order of steps changes the keys
 * CollisionCellCache builds.
 */
#include "Runtime/Utilities/CityHash.h"

#include <bit>
#include <cstring>
#include <utility>

namespace
{
constexpr uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr uint64_t k2 = 0x9ae16a3b2f90404fULL;

inline uint64_t Fetch64(const uint8_t* p)
{
    // Copying through memcpy allows p to have any alignment, which a cast to a 64-bit pointer
    // would not.
    uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

// Returns 64 bits although it loads 32, so that the shift by 3 in HashLen0to16 loses no high bits.
inline uint64_t Fetch32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

inline uint64_t ShiftMix(uint64_t value)
{
    return value ^ (value >> 47);
}

inline uint64_t HashLen16(uint64_t u, uint64_t v, uint64_t mul)
{
    uint64_t a = (u ^ v) * mul;
    a ^= (a >> 47);
    uint64_t b = (v ^ a) * mul;
    b ^= (b >> 47);
    b *= mul;
    return b;
}

inline uint64_t HashLen16(uint64_t u, uint64_t v)
{
    return HashLen16(u, v, 0x9ddfea08eb382d69ULL);
}

uint64_t HashLen0to16(const uint8_t* s, uint64_t length)
{
    // The two loads cover every byte by overlapping: at length 12 they read bytes 0-7 and 4-11, at
    // length 8 the same bytes twice.
    if (length >= 8)
    {
        uint64_t mul = k2 + length * 2;
        uint64_t a = Fetch64(s) + k2;
        uint64_t b = Fetch64(s + length - 8);
        uint64_t c = std::rotr(b, 37) * mul + a;
        uint64_t d = (std::rotr(a, 25) + b) * mul;
        return HashLen16(c, d, mul);
    }
    if (length >= 4)
    {
        uint64_t mul = k2 + length * 2;
        uint64_t a = Fetch32(s);
        return HashLen16(length + (a << 3), Fetch32(s + length - 4), mul);
    }
    if (length > 0)
    {
        // First, middle and last byte cover lengths 1 to 3: length 2 reads indices 0, 1, 1 and
        // length 3 reads 0, 1, 2.
        uint8_t a = s[0];
        uint8_t b = s[length >> 1];
        uint8_t c = s[length - 1];
        uint32_t y = static_cast<uint32_t>(a) + (static_cast<uint32_t>(b) << 8);
        uint32_t z = static_cast<uint32_t>(length) + (static_cast<uint32_t>(c) << 2);
        return ShiftMix(y * k2 ^ z * k0) * k2;
    }
    // An empty block is never read, so its pointer may be null.
    return k2;
}

uint64_t HashLen17to32(const uint8_t* s, uint64_t length)
{
    uint64_t mul = k2 + length * 2;
    uint64_t a = Fetch64(s) * k1;
    uint64_t b = Fetch64(s + 8);
    // Offsets from the end overlap those from the start: at length 17 these two loads begin at
    // bytes 9 and 1.
    uint64_t c = Fetch64(s + length - 8) * mul;
    uint64_t d = Fetch64(s + length - 16) * k2;
    return HashLen16(std::rotr(a + b, 43) + std::rotr(c, 30) + d, a + std::rotr(b + k2, 18) + c, mul);
}

uint64_t HashLen33to64(const uint8_t* s, uint64_t length)
{
    uint64_t mul = k2 + length * 2;
    uint64_t a = Fetch64(s) * k2;
    uint64_t b = Fetch64(s + 8);
    uint64_t c = Fetch64(s + length - 24);
    uint64_t d = Fetch64(s + length - 32);
    uint64_t e = Fetch64(s + 16) * k2;
    uint64_t f = Fetch64(s + 24) * 9;
    uint64_t g = Fetch64(s + length - 8);
    uint64_t h = Fetch64(s + length - 16) * mul;
    uint64_t u = std::rotr(a + g, 43) + (std::rotr(b, 30) + c) * 9;
    uint64_t v = ((a + g) ^ d) + f + 1;
    uint64_t w = __builtin_bswap64((u + v) * mul) + h;
    uint64_t x = std::rotr(e + f, 42) + c;
    uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
    uint64_t z = e + f + c;
    a = __builtin_bswap64((x + z) * mul + y) + b;
    b = ShiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}

// A weak 32-byte hash with two seeds, returned as a pair.
std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a, uint64_t b)
{
    a += w;
    b = std::rotr(b + a + z, 21);
    // Keeps a + w, before x and y are added, for the second result.
    uint64_t c = a;
    a += x;
    a += y;
    b += std::rotr(a, 44);
    return {a + z, b + c};
}

std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(const uint8_t* s, uint64_t a, uint64_t b)
{
    return WeakHashLen32WithSeeds(Fetch64(s), Fetch64(s + 8), Fetch64(s + 16), Fetch64(s + 24), a, b);
}
}

uint64_t CityHash64(const void* bytes, uint64_t length)
{
    const uint8_t* s = static_cast<const uint8_t*>(bytes);
    // The short lengths must leave first, because the code below reads from s + length - 64.
    if (length <= 16)
        return HashLen0to16(s, length);
    if (length <= 32)
        return HashLen17to32(s, length);
    if (length <= 64)
        return HashLen33to64(s, length);

    // Over 64 bytes: 56 bytes of state (v, w, x, y, z) mixed by 64-byte chunks,
    // seeded from the last 64 bytes.
    uint64_t x = Fetch64(s + length - 40);
    uint64_t y = Fetch64(s + length - 16) + Fetch64(s + length - 56);
    uint64_t z = HashLen16(Fetch64(s + length - 48) + length, Fetch64(s + length - 24));
    std::pair<uint64_t, uint64_t> v = WeakHashLen32WithSeeds(s + length - 64, length, z);
    std::pair<uint64_t, uint64_t> w = WeakHashLen32WithSeeds(s + length - 32, y + k1, x);
    x = x * k1 + Fetch64(s);

    // Rounds down so that an exact multiple of 64 does not run one chunk too many: 65 and 128 give
    // one pass, 129 gives two. Bytes past the last pass have already entered through the seeds.
    uint64_t remaining = (length - 1) & ~static_cast<uint64_t>(63);
    do
    {
        x = std::rotr(x + y + v.first + Fetch64(s + 8), 37) * k1;
        y = std::rotr(y + v.second + Fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + Fetch64(s + 40);
        z = std::rotr(z + w.first, 33) * k1;
        // v needs the old w.first, so it is updated before w; the swap waits until both have used
        // x and z.
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + Fetch64(s + 16));
        std::swap(z, x);
        s += 64;
        remaining -= 64;
    } while (remaining != 0);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLen16(v.second, w.second) + x);
}
