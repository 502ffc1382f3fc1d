#pragma once
// Little-endian items of 16 bits widened to 32-bit integers. Inline so that a decoder can
// widen its items inside its own loop, beside other work.

#include <cstdint>

// Item i of the little-endian 16-bit items from `from`.
[[gnu::always_inline]] inline uint32_t SixteenBitItem(const uint8_t* from, uint64_t i)
{
    return uint32_t(from[2 * i]) | uint32_t(from[2 * i + 1]) << 8;
}

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// The eight little-endian 16-bit items from `from` widened on eight lanes. Reads 16 bytes.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256i WidenEightSixteenBitItems(const uint8_t* from)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
}

// Items of 16 bits widened on eight lanes, sixteen a step, while sixteen are left; returns
// how many it widened. Reads 2 * count bytes at most.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline uint64_t WidenSixteenBitItemsWide(const uint8_t* from, uint64_t count, uint32_t* out)
{
    uint64_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const __m256i low = WidenEightSixteenBitItems(from + 2 * i);
        const __m256i high = WidenEightSixteenBitItems(from + 2 * i + 16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), high);
    }
    return i;
}
#endif
