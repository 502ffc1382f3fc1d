#pragma once
// Groups of eight items of a packed bit vector read on eight lanes. Eight items of b bits
// fill b whole bytes, so the group of items 8g .. 8g + 7 starts at byte g * b. Items 0-3
// of a group lie in the sixteen bytes from its first byte and items 4-7 in the sixteen
// from byte 4b / 8; an item of at most 25 bits lies in the four bytes from its own first.
// A group is read in one pick of those bytes, one shift and one mask of eight lanes.
//
// For decoders that keep the items in registers; everything else reads through
// PackedBitVector.h.

#include <array>
#include <cstddef>
#include <cstdint>

// The largest width a group is read at.
constexpr uint32_t kMaxPackedGroupBits = 25;

// Where each of a group's eight items of `bits` bits lies: the four bytes holding it, as
// byte picks within its half of the register (items 0-3 from the group's first byte,
// items 4-7 from byte highByte), and the shift down to its lowest bit.
struct PackedGroupLayout
{
    uint32_t bits = 0;
    uint32_t highByte = 0;
    std::array<uint8_t, 32> picks{};
    std::array<uint32_t, 8> shifts{};

    constexpr explicit PackedGroupLayout(uint32_t itemBits) : bits(itemBits), highByte(4 * itemBits / 8)
    {
        for (uint32_t k = 0; k < 8; ++k)
        {
            const uint32_t bit = k * bits;
            const uint32_t base = k < 4 ? 0 : highByte;
            for (uint32_t j = 0; j < 4; ++j)
                picks[4 * k + j] = uint8_t(bit / 8 - base + j);
            shifts[k] = bit % 8;
        }
    }

    // How many of `groups` groups from byte groupByte on can be read from `size` bytes:
    // the last group's sixteen-byte loads end inside them.
    constexpr uint64_t FittingGroups(uint64_t groupByte, size_t size, uint64_t groups) const
    {
        const uint64_t reach = highByte + 16;
        if (groupByte + reach > size)
            return 0;
        const uint64_t fitting = (size - reach - groupByte) / bits + 1;
        return fitting < groups ? fitting : groups;
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define NUVRO_PACKED_GROUPS_WIDE __attribute__((target("avx2")))

// A layout's picks, shifts and mask in registers, and the group reading with them.
struct PackedGroupLanes
{
    NUVRO_PACKED_GROUPS_WIDE explicit PackedGroupLanes(const PackedGroupLayout& layout)
        : picks(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(layout.picks.data()))),
          shifts(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(layout.shifts.data()))),
          mask(_mm256_set1_epi32(int32_t((1u << layout.bits) - 1u))), highByte(layout.highByte)
    {
    }
    // The eight items of the group whose first byte is at `group`.
    NUVRO_PACKED_GROUPS_WIDE __m256i operator()(const uint8_t* group) const
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group + highByte));
        const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        return _mm256_and_si256(_mm256_srlv_epi32(_mm256_shuffle_epi8(both, picks), shifts), mask);
    }
    __m256i picks, shifts, mask;
    uint32_t highByte;
};

// Eight codes of at most 31 bits as float(step * code + start), computed in double.
NUVRO_PACKED_GROUPS_WIDE inline __m256 ConvertEightCodes(__m256i codes, __m256d step, __m256d start)
{
    const __m256d low = _mm256_add_pd(_mm256_mul_pd(step, _mm256_cvtepi32_pd(_mm256_castsi256_si128(codes))), start);
    const __m256d high = _mm256_add_pd(_mm256_mul_pd(step, _mm256_cvtepi32_pd(_mm256_extracti128_si256(codes, 1))), start);
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
}
#endif
