#pragma once
// Groups of eight items of a packed bit vector read on eight lanes. Eight items of b bits
// fill b whole bytes, so the group of items 8g .. 8g + 7 starts at byte g * b. Items 0-3
// of a group lie in the sixteen bytes from its first byte and items 4-7 in the sixteen
// from byte 4b / 8; an item of at most 25 bits lies in the four bytes from its own first.
// A group is read in one pick of those bytes, one shift and one mask of eight lanes; a
// group that turns into floats is read half a group at a time straight into double lanes.
//
// For decoders that keep the items in registers; everything else reads through
// PackedBitVector.h.

#include <array>
#include <cstddef>
#include <cstdint>

// The largest width a group is read at.
constexpr uint32_t kMaxPackedGroupBits = 25;

// Where each of a group's eight items of `bits` bits lies: the four bytes holding it, as
// byte picks within its half of the register (lanes 0-3 from the group's first byte,
// lanes 4-7 from byte highByte), and the shift down to its lowest bit. Lane k holds item
// k, or in an even-then-odd layout the pair components below.
struct PackedGroupLayout
{
    uint32_t bits = 0;
    uint32_t highByte = 0;
    std::array<uint8_t, 32> picks{};
    std::array<uint32_t, 8> shifts{};
    // The bytes each item touches picked into the low bytes of a 64-bit lane, the others
    // zero: the items of lanes 0-3 (lanes 0-1 from the group's first sixteen bytes, lanes
    // 2-3 from the same bytes repeated in the upper half of the register), then those of
    // lanes 4-7 alike from byte highByte; and each item's bits where they lie in its lane,
    // unshifted.
    std::array<uint8_t, 64> widePicks{};
    std::array<uint64_t, 8> wideMasks{};

    constexpr explicit PackedGroupLayout(uint32_t itemBits) : PackedGroupLayout(itemBits, false) {}

    // Lanes 0-3 on items 0, 2, 4 and 6 and lanes 4-7 on items 1, 3, 5 and 7, all from the
    // group's first byte (highByte 0): the two components of four interleaved pairs, each
    // in a register half of its own. Only for items of at most 16 bits, whose whole group
    // lies in its first sixteen bytes.
    static constexpr PackedGroupLayout EvenThenOdd(uint32_t itemBits) { return PackedGroupLayout(itemBits, true); }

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

private:
    constexpr PackedGroupLayout(uint32_t itemBits, bool evenThenOdd) : bits(itemBits), highByte(evenThenOdd ? 0 : 4 * itemBits / 8)
    {
        const uint64_t itemMask = (uint64_t(1) << bits) - 1;
        for (uint32_t k = 0; k < 8; ++k)
        {
            const uint32_t item = evenThenOdd ? (k < 4 ? 2 * k : 2 * (k - 4) + 1) : k;
            const uint32_t bit = item * bits;
            const uint32_t base = k < 4 ? 0 : highByte;
            shifts[k] = bit % 8;
            // Bytes past the item's own are picked as zero, so that no pick reaches past the
            // sixteen bytes it reads from.
            const uint32_t itemBytes = (shifts[k] + bits + 7) / 8;
            for (uint32_t j = 0; j < 4; ++j)
                picks[4 * k + j] = j < itemBytes ? uint8_t(bit / 8 - base + j) : uint8_t(0x80);
            for (uint32_t j = 0; j < 8; ++j)
                widePicks[8 * k + j] = j < itemBytes ? uint8_t(bit / 8 - base + j) : uint8_t(0x80);
            wideMasks[k] = itemMask << shifts[k];
        }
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

// float(steps * value + start) in double of four 64-bit lanes that each hold a value
// below 2^52 in their low bits: the exponent of 2^52 put above a value makes the double
// 2^52 + value, which one exact subtraction turns into the value itself. This spares the
// conversion unit, which the final rounding to float already keeps busy.
[[gnu::always_inline]] NUVRO_PACKED_GROUPS_WIDE inline __m128 ConvertFourLanes(__m256i lanes, __m256d steps, __m256d start)
{
    const __m256i twoTo52Bits = _mm256_set1_epi64x(0x4330000000000000);
    const __m256d twoTo52 = _mm256_castsi256_pd(twoTo52Bits);
    const __m256d values = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(lanes, twoTo52Bits)), twoTo52);
    return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(steps, values), start));
}

// A group's eight items of at most 25 bits converted as ConvertEightCodes converts their
// codes, read straight into double lanes. Each item's bytes go to the low bytes of a
// 64-bit lane and its bits are masked where they lie, which leaves code * 2^shift there
// (below 2^32, so ConvertFourLanes takes it whole); each lane's step is the step over
// 2^shift. Both factors are exact, so their product is step * code rounded once, as the
// code's own product is: code * 2^shift is an integer below 2^52, and the division by at
// most 2^7 only lowers the exponent of the step, which is 0, an infinity, NaN or at least
// 2^-149 / (2^25 - 1) > 2^-175 in size (a float range over the largest code), far above
// the smallest normal double, 2^-1022. The conversion unit is left the final rounding.
struct PackedGroupConverter
{
    static_assert(kMaxPackedGroupBits + 7 < 52, "an item's bits where they lie in its lane stay below 2^52");

    NUVRO_PACKED_GROUPS_WIDE PackedGroupConverter(const PackedGroupLayout& layout, double step, double start)
        : lowPicks(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(layout.widePicks.data()))),
          highPicks(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(layout.widePicks.data() + 32))),
          lowMasks(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(layout.wideMasks.data()))),
          highMasks(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(layout.wideMasks.data() + 4))),
          lowSteps(StepsOver(layout, 0, step)), highSteps(StepsOver(layout, 4, step)), start(_mm256_set1_pd(start)), highByte(layout.highByte)
    {
    }
    // The eight values of the group whose first byte is at `group`. Items of whole bytes
    // (kWholeBytes) need no mask: their picks leave no other item's bits in their lanes.
    template <bool kWholeBytes = false>
    [[gnu::always_inline]] NUVRO_PACKED_GROUPS_WIDE __m256 Eight(const uint8_t* group) const
    {
        return Join(Low<kWholeBytes>(group), High<kWholeBytes>(group));
    }
    // The values of items 0-3 and of items 4-7 of the group at `group`, so that a decoder
    // can pair the halves of different groups in one register.
    template <bool kWholeBytes = false>
    [[gnu::always_inline]] NUVRO_PACKED_GROUPS_WIDE __m128 Low(const uint8_t* group) const
    {
        return ConvertFourLanes(Pick<kWholeBytes>(group, lowPicks, lowMasks), lowSteps, start);
    }
    template <bool kWholeBytes = false>
    [[gnu::always_inline]] NUVRO_PACKED_GROUPS_WIDE __m128 High(const uint8_t* group) const
    {
        return ConvertFourLanes(Pick<kWholeBytes>(group + highByte, highPicks, highMasks), highSteps, start);
    }
    // Two halves as one register, `low` in the lower.
    [[gnu::always_inline]] NUVRO_PACKED_GROUPS_WIDE static __m256 Join(__m128 low, __m128 high)
    {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    }

    // Four items' bits in their lanes from the sixteen bytes at `from`, repeated in both
    // halves of the register.
    template <bool kWholeBytes>
    [[gnu::always_inline]] NUVRO_PACKED_GROUPS_WIDE static __m256i Pick(const uint8_t* from, __m256i picks, __m256i masks)
    {
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))), picks);
        return kWholeBytes ? bytes : _mm256_and_si256(bytes, masks);
    }

    __m256i lowPicks, highPicks, lowMasks, highMasks;
    __m256d lowSteps, highSteps, start;
    uint32_t highByte;

private:
    NUVRO_PACKED_GROUPS_WIDE static __m256d StepsOver(const PackedGroupLayout& layout, uint32_t firstItem, double step)
    {
        double steps[4];
        for (uint32_t k = 0; k < 4; ++k)
            steps[k] = step / double(1u << layout.shifts[firstItem + k]);
        return _mm256_loadu_pd(steps);
    }
};

// Eight codes of at most 31 bits as float(step * code + start), computed in double.
NUVRO_PACKED_GROUPS_WIDE inline __m256 ConvertEightCodes(__m256i codes, __m256d step, __m256d start)
{
    const __m256d low = _mm256_add_pd(_mm256_mul_pd(step, _mm256_cvtepi32_pd(_mm256_castsi256_si128(codes))), start);
    const __m256d high = _mm256_add_pd(_mm256_mul_pd(step, _mm256_cvtepi32_pd(_mm256_extracti128_si256(codes, 1))), start);
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
}
#endif
