#include "Runtime/Math/PackedBitVector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>

#include "Runtime/Math/EightLanes.h"
#include "Runtime/Math/PackedBitGroups.h"
#include "Runtime/Math/SixteenLanes.h"
#include "Runtime/Math/SixteenBitItems.h"

#if defined(__SSE2__)
#define NUVRO_PACKED_SSE2 1
#include <emmintrin.h>
#else
#define NUVRO_PACKED_SSE2 0
#endif
#if NUVRO_PACKED_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#define NUVRO_PACKED_AVX2 1
#include <immintrin.h>
#define NUVRO_PACKED_WIDE __attribute__((target("avx2")))
#define NUVRO_PACKED_SIXTEEN __attribute__((target("avx512f,avx512bw,avx512dq")))
#else
#define NUVRO_PACKED_AVX2 0
#endif

namespace
{
// The largest value of `bits` bits: the mask of an item of that width.
uint32_t MaxValueOfBits(uint32_t bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// Appends items to a zeroed byte array through a 64-bit accumulator.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* bytes) : m_Bytes(bytes) {}
    ~BitWriter()
    {
        if (m_Bits > 0)
            *m_Bytes = uint8_t(m_Accumulator);
    }
    void Write(uint32_t value, uint32_t bits)
    {
        m_Accumulator |= uint64_t(value & MaxValueOfBits(bits)) << m_Bits;
        m_Bits += bits;
        while (m_Bits >= 8)
        {
            *m_Bytes++ = uint8_t(m_Accumulator);
            m_Accumulator >>= 8;
            m_Bits -= 8;
        }
    }

private:
    uint8_t* m_Bytes;
    uint64_t m_Accumulator = 0;
    uint32_t m_Bits = 0;
};

// Reads items from a byte array, never touching a byte past the last item's.
class BitReader
{
public:
    BitReader(const uint8_t* bytes, uint64_t startBit) : m_Bytes(bytes != nullptr ? bytes + startBit / 8 : nullptr)
    {
        if (const uint32_t skip = uint32_t(startBit % 8))
            Read(skip);
    }
    uint32_t Read(uint32_t bits)
    {
        while (m_Bits < bits)
        {
            m_Accumulator |= uint64_t(*m_Bytes++) << m_Bits;
            m_Bits += 8;
        }
        const uint32_t value = uint32_t(m_Accumulator) & MaxValueOfBits(bits);
        m_Accumulator >>= bits;
        m_Bits -= bits;
        return value;
    }

private:
    const uint8_t* m_Bytes;
    uint64_t m_Accumulator = 0;
    uint32_t m_Bits = 0;
};

// The eight bytes at bytes as one little-endian number.
inline uint64_t LoadLittleEndian64(const uint8_t* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// The value of the bitSize-bit item at stream bit `bit`, assembled from its own bytes
// only: for items near the end, where an eight-byte load would pass the data.
inline uint32_t ReadItemAt(const uint8_t* bytes, uint64_t bit, uint32_t bitSize)
{
    const uint64_t first = bit / 8;
    const uint64_t last = (bit + bitSize - 1) / 8;
    uint64_t word = 0;
    for (uint64_t b = first; b <= last; ++b)
        word |= uint64_t(bytes[b]) << (8 * (b - first));
    return uint32_t(word >> (bit % 8)) & MaxValueOfBits(bitSize);
}

#if NUVRO_PACKED_AVX2
bool s_WideLanesAllowed = true;

// Eight-lane forms of the kernels below for processors that have them: each lane runs the
// same rounded IEEE operations as a four-lane one (a step may differ only where it is
// exact), so the bits are the same. Each takes the items of whole groups and returns how
// many it took.
bool UseWideLanes()
{
    return ProcessorHasEightLanes() && s_WideLanesAllowed;
}

// Groups of eight items from the group at byte groupByte on, a group in one pick, shift
// and mask of eight lanes; stops before a group whose sixteen-byte loads would pass the
// data. Returns the groups read.
template <uint32_t Bits>
NUVRO_PACKED_WIDE uint64_t ReadGroupsWide(const uint8_t* bytes, size_t size, uint64_t groupByte, uint64_t groups, uint32_t* out)
{
    static_assert(Bits <= kMaxPackedGroupBits, "an item must fit the four bytes from its first");
    static constexpr PackedGroupLayout kLayout{Bits};
    const PackedGroupLanes lanes(kLayout);
    const uint64_t fitting = kLayout.FittingGroups(groupByte, size, groups);
    const uint8_t* group = bytes + groupByte;
    for (uint64_t g = 0; g < fitting; ++g, group += Bits)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * g), lanes(group));
    return fitting;
}

// The groups ReadGroupsWide would read, each converted by PackedGroupConverter straight into
// floats: the codes never pass through memory.
template <uint32_t Bits>
NUVRO_PACKED_WIDE uint64_t ConvertGroupsWide(const uint8_t* bytes, size_t size, uint64_t groupByte, uint64_t groups, double step, double start, float* out)
{
    static_assert(Bits <= kMaxPackedGroupBits, "an item must fit the four bytes from its first");
    static constexpr PackedGroupLayout kLayout{Bits};
    const PackedGroupConverter converter(kLayout, step, start);
    const uint64_t fitting = kLayout.FittingGroups(groupByte, size, groups);
    const uint8_t* group = bytes + groupByte;
    for (uint64_t g = 0; g < fitting; ++g, group += Bits)
        _mm256_storeu_ps(out + 8 * g, converter.Eight<Bits % 8 == 0>(group));
    return fitting;
}

using GroupConverter = uint64_t (*)(const uint8_t*, size_t, uint64_t, uint64_t, double, double, float*);

template <size_t... Widths>
constexpr std::array<GroupConverter, sizeof...(Widths)> MakeGroupConverters(std::index_sequence<Widths...>)
{
    return {&ConvertGroupsWide<uint32_t(Widths + 1)>...};
}

// One converter per bit size 1..25.
constexpr std::array<GroupConverter, kMaxPackedGroupBits> kGroupConverters = MakeGroupConverters(std::make_index_sequence<kMaxPackedGroupBits>{});

// Whole-byte items of Bytes bytes widened to 32 bits, sixteen a step; returns how many
// it widened.
template <uint32_t Bytes>
NUVRO_PACKED_WIDE uint64_t WidenWide(const uint8_t* from, uint64_t count, uint32_t* out)
{
    if constexpr (Bytes == 2)
        return WidenSixteenBitItemsWide(from, count, out);
    else
    {
        uint64_t i = 0;
        for (; i + 16 <= count; i += 16)
        {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_cvtepu8_epi32(sixteen));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_cvtepu8_epi32(_mm_srli_si128(sixteen, 8)));
        }
        return i;
    }
}

// float(step * code + start) computed in double, eight codes of at most 31 bits a step;
// returns how many it converted.
NUVRO_PACKED_WIDE uint64_t ConvertCodesWide(const uint32_t* codes, uint64_t count, double step, double start, float* out)
{
    const __m256d stepLanes = _mm256_set1_pd(step);
    const __m256d startLanes = _mm256_set1_pd(start);
    uint64_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, ConvertEightCodes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i)), stepLanes, startLanes));
    return i;
}
#endif

// Writes items [startItem, startItem + count) of Bits bits to out. Eight items of Bits
// bits fill Bits whole bytes, so from a multiple of eight on the items go eight at a
// time, each cut from an unaligned 64-bit load at a byte and a shift the width fixes (at
// most 7 leading bits plus 32 item bits fit the word). Items before the first multiple of
// eight, and those whose group's loads would pass the last byte, are read one by one.
template <uint32_t Bits>
void ReadFixedWidth(const uint8_t* bytes, size_t size, uint64_t startItem, uint64_t count, uint32_t* out)
{
    constexpr uint32_t mask = Bits >= 32 ? 0xFFFFFFFFu : (1u << Bits) - 1u;
    if constexpr (Bits == 8 || Bits == 16 || Bits == 32)
    {
        // Whole bytes, low byte first: a plain widening loop the compiler vectorises. On a
        // little-endian host the items are the host's own integers.
        constexpr uint32_t kBytes = Bits / 8;
        using Item = std::conditional_t<Bits == 8, uint8_t, std::conditional_t<Bits == 16, uint16_t, uint32_t>>;
        const uint8_t* from = bytes + startItem * kBytes;
        if constexpr (std::endian::native == std::endian::little)
        {
            uint64_t i = 0;
#if NUVRO_PACKED_AVX2
            if constexpr (kBytes < 4)
                if (UseWideLanes())
                    i = WidenWide<kBytes>(from, count, out);
#endif
            for (; i < count; ++i)
            {
                Item value;
                std::memcpy(&value, from + i * kBytes, kBytes);
                out[i] = value;
            }
        }
        else
            for (uint64_t i = 0; i < count; ++i)
            {
                uint32_t value = 0;
                for (uint32_t b = 0; b < kBytes; ++b)
                    value |= uint32_t(from[i * kBytes + b]) << (8 * b);
                out[i] = value;
            }
        return;
    }
    auto single = [&](uint64_t item) {
        const uint64_t bit = item * Bits;
        if (bit / 8 + 8 <= size)
            return uint32_t(LoadLittleEndian64(bytes + bit / 8) >> (bit % 8)) & mask;
        return ReadItemAt(bytes, bit, Bits);
    };
    uint64_t i = 0;
    for (; i < count && (startItem + i) % 8 != 0; ++i)
        out[i] = single(startItem + i);
    uint64_t groupByte = (startItem + i) / 8 * Bits;
#if NUVRO_PACKED_AVX2
    if constexpr (Bits <= kMaxPackedGroupBits)
        if (count - i >= 8 && UseWideLanes())
        {
            const uint64_t groups = ReadGroupsWide<Bits>(bytes, size, groupByte, (count - i) / 8, out + i);
            i += 8 * groups;
            groupByte += groups * Bits;
        }
#endif
    // The last load of a group starts at most Bits - 1 bytes into it.
    for (; count - i >= 8 && groupByte + Bits + 8 <= size; i += 8, groupByte += Bits)
    {
        const uint8_t* group = bytes + groupByte;
        uint32_t* to = out + i;
        [&]<size_t... K>(std::index_sequence<K...>) {
            ((to[K] = uint32_t(LoadLittleEndian64(group + K * Bits / 8) >> (K * Bits % 8)) & mask), ...);
        }(std::make_index_sequence<8>{});
    }
    for (; i < count; ++i)
        out[i] = single(startItem + i);
}

using FixedWidthReader = void (*)(const uint8_t*, size_t, uint64_t, uint64_t, uint32_t*);

template <size_t... Widths>
constexpr std::array<FixedWidthReader, sizeof...(Widths)> MakeFixedWidthReaders(std::index_sequence<Widths...>)
{
    return {&ReadFixedWidth<uint32_t(Widths + 1)>...};
}

// One reader per bit size 1..32.
constexpr std::array<FixedWidthReader, 32> kFixedWidthReaders = MakeFixedWidthReaders(std::make_index_sequence<32>{});

// Writes items [startItem, startItem + count) of bitSize (<= 32) bits to out; the
// caller has checked that the items lie inside the data.
void ReadItems(const dynamic_array<uint8_t>& data, uint64_t startItem, uint64_t count, uint32_t bitSize, uint32_t* out)
{
    if (bitSize == 0)
    {
        std::fill(out, out + count, 0u);
        return;
    }
    kFixedWidthReaders[bitSize - 1](data.data(), data.size(), startItem, count, out);
}

// Whether items [startItem, startItem + count) of bitSize bits lie inside the data.
bool FitsData(const dynamic_array<uint8_t>& data, uint64_t startItem, uint64_t count, uint32_t bitSize)
{
    return bitSize <= 32 && (startItem + count) * bitSize <= uint64_t(data.size()) * 8;
}

float Clamp01NaNAsZero(float value)
{
    // NaN becomes 0: the comparisons are false for it.
    const float low = value > 0.0f ? value : 0.0f;
    return low < 1.0f ? low : 1.0f;
}

// The smallest and largest of a run of floats as the running comparisons `value <
// minimum` and `value > maximum` find them: NaN is never taken. Lanes compare the same
// way (the min and max instructions keep their second operand for NaN), but which of two
// equal zeros a lane kept depends on the lanes; the caller settles zeros afterwards.
struct FloatRange
{
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();

    void Extend(float value)
    {
        if (value < minimum)
            minimum = value;
        if (value > maximum)
            maximum = value;
    }
};

#if NUVRO_PACKED_AVX2
NUVRO_PACKED_WIDE uint64_t ExtendRangeWide(FloatRange& range, const uint8_t* bytes, uint64_t count)
{
    uint64_t i = 0;
    __m256 low0 = _mm256_set1_ps(range.minimum), low1 = low0;
    __m256 high0 = _mm256_set1_ps(range.maximum), high1 = high0;
    for (; i + 16 <= count; i += 16)
    {
        const __m256 a = _mm256_loadu_ps(reinterpret_cast<const float*>(bytes + i * sizeof(float)));
        const __m256 b = _mm256_loadu_ps(reinterpret_cast<const float*>(bytes + (i + 8) * sizeof(float)));
        low0 = _mm256_min_ps(a, low0);
        low1 = _mm256_min_ps(b, low1);
        high0 = _mm256_max_ps(a, high0);
        high1 = _mm256_max_ps(b, high1);
    }
    float lows[8], highs[8];
    _mm256_storeu_ps(lows, _mm256_min_ps(low0, low1));
    _mm256_storeu_ps(highs, _mm256_max_ps(high0, high1));
    for (int k = 0; k < 8; ++k)
    {
        if (lows[k] < range.minimum)
            range.minimum = lows[k];
        if (highs[k] > range.maximum)
            range.maximum = highs[k];
    }
    return i;
}

// The items of QuantiseRun16Wide, with the clamp at 1 or without it.
template <bool ClampTop>
NUVRO_PACKED_WIDE uint64_t QuantiseRun16Lanes(const uint8_t* bytes, uint64_t count, float start, float scale, uint8_t* out)
{
    const __m256 startLanes = _mm256_set1_ps(start);
    const __m256 scaleLanes = _mm256_set1_ps(scale);
    const __m256 maxLanes = _mm256_set1_ps(65535.0f);
    // The sixteen codes of the items from item `first` on, in item order.
    auto sixteen = [&](uint64_t first) NUVRO_PACKED_WIDE {
        __m256i codes[2];
        for (int half = 0; half < 2; ++half)
        {
            const __m256 value = _mm256_loadu_ps(reinterpret_cast<const float*>(bytes + (first + 8 * half) * sizeof(float)));
            __m256 unit = _mm256_mul_ps(_mm256_sub_ps(value, startLanes), scaleLanes);
            if constexpr (ClampTop)
                unit = _mm256_min_ps(_mm256_set1_ps(1.0f), unit);
            codes[half] = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(maxLanes, unit), _mm256_set1_ps(0.5f)));
        }
        // The pack works within each 128-bit half: restore the item order across them.
        return _mm256_permute4x64_epi64(_mm256_packus_epi32(codes[0], codes[1]), _MM_SHUFFLE(3, 1, 2, 0));
    };
    auto store = [&](uint64_t first, __m256i codes) NUVRO_PACKED_WIDE { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + first * 2), codes); };
    // Thirty-two items a step: two independent sixteens give the processor more to overlap
    // with the stores of their codes than one step of sixteen does.
    uint64_t i = 0;
    for (; i + 32 <= count; i += 32)
    {
        const __m256i low = sixteen(i);
        const __m256i high = sixteen(i + 16);
        store(i, low);
        store(i + 16, high);
    }
    if (i + 16 <= count)
    {
        store(i, sixteen(i));
        i += 16;
    }
    return i;
}

// 16-bit codes of items that lie in [start, start + range], scale being 1 / range or 0.
// Only the top is clamped, and only where it can be passed: min(1, x) passes a NaN x on,
// and the conversion turns NaN and anything past the integer range into a negative code,
// which the saturating pack makes 0, as the clamp to 0 would (x is never below 0). With a
// finite scale x is at most 1 + 2^-22 (each rounding is monotonic, and range times its
// rounded reciprocal rounds to at most 1 while the reciprocal is normal, and to 1 + 2^-22
// past a range of 2^126, whose subnormal reciprocal keeps fewer bits), so the code is at
// most 65535 unclamped; only a range so small that its reciprocal is infinite scales
// items past it.
NUVRO_PACKED_WIDE uint64_t QuantiseRun16Wide(const uint8_t* bytes, uint64_t count, float start, float scale, uint8_t* out)
{
    if (scale < std::numeric_limits<float>::infinity())
        return QuantiseRun16Lanes<false>(bytes, count, start, scale, out);
    return QuantiseRun16Lanes<true>(bytes, count, start, scale, out);
}

NUVRO_PACKED_WIDE uint64_t ConvertCodes16Wide(const uint8_t* from, uint64_t count, double step, double start, uint8_t* to)
{
    const __m256d stepLanes = _mm256_set1_pd(step);
    const __m256d startLanes = _mm256_set1_pd(start);
    auto four = [&](__m128i codes) NUVRO_PACKED_WIDE { return ConvertFourLanes(_mm256_cvtepu16_epi64(codes), stepLanes, startLanes); };
    // The four codes from code `first` on, stored as floats.
    auto convert = [&](uint64_t first) NUVRO_PACKED_WIDE {
        _mm_storeu_ps(reinterpret_cast<float*>(to + first * sizeof(float)), four(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + first * 2))));
    };
    uint64_t i = 0;
    // Each four codes widen straight from memory and store as four floats: joining two
    // halves into one eight-lane store measured slower, the join waiting on both halves.
    // Sixteen codes a step, so that the loop counts and branches once for every sixteen.
    for (; i + 16 <= count; i += 16)
        for (uint64_t k = 0; k < 16; k += 4)
            convert(i + k);
    for (; i + 4 <= count; i += 4)
        convert(i);
    return i;
}
#endif

#if NUVRO_PACKED_AVX2
// Sixteen-lane forms of the float kernels below for processors with AVX-512 foundation,
// byte-and-word and doubleword-and-quadword instructions. Each lane runs the operations of
// the eight- and four-lane forms, or ones that round the same, so the bits are the same.
// They take every item themselves: the items before a 64-byte boundary of the stream they
// line up and those after the last whole step go through masked loads and stores, so each
// step's stores (or loads) fill whole lines.
bool s_SixteenLanesAllowed = true;

bool UseSixteenLanes()
{
    return UseWideLanes() && ProcessorHasSixteenLaneBytes() && ProcessorHasSixteenLaneQuadwords() && s_SixteenLanesAllowed;
}

// The items before the first 64-byte boundary of a stream of itemSize-byte items at
// `address`, at most `count`; none where the items are not aligned to their size.
inline uint64_t ItemsBeforeLine(const void* address, uint64_t itemSize, uint64_t count)
{
    const uintptr_t bytes = reinterpret_cast<uintptr_t>(address);
    if (bytes % itemSize != 0)
        return 0;
    return std::min<uint64_t>(count, (64 - bytes % 64) % 64 / itemSize);
}

// g++ 12 warns that the plain forms of some sixteen-lane intrinsics read an uninitialised
// register (their unmasked lanes' source): these take every lane through the masked form.
constexpr __mmask16 kAllSixteen = 0xFFFF;

NUVRO_PACKED_SIXTEEN inline __m512 MinLanes(__m512 a, __m512 b)
{
    return _mm512_mask_min_ps(b, kAllSixteen, a, b);
}

NUVRO_PACKED_SIXTEEN inline __m512 MaxLanes(__m512 a, __m512 b)
{
    return _mm512_mask_max_ps(b, kAllSixteen, a, b);
}

// The mask of the first n (at most 32) of 32 lanes.
inline uint32_t FirstLanes(uint64_t n)
{
    return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
}

NUVRO_PACKED_SIXTEEN void ExtendRangeSixteen(FloatRange& range, const uint8_t* bytes, uint64_t count)
{
    const float* values = reinterpret_cast<const float*>(bytes);
    constexpr int kRegisters = 4;
    __m512 lows[kRegisters], highs[kRegisters];
    for (int k = 0; k < kRegisters; ++k)
    {
        lows[k] = _mm512_set1_ps(range.minimum);
        highs[k] = _mm512_set1_ps(range.maximum);
    }
    // Lanes outside the mask keep what they hold.
    auto extendMasked = [&](const float* from, uint32_t mask) NUVRO_PACKED_SIXTEEN {
        const __m512 value = _mm512_maskz_loadu_ps(__mmask16(mask), from);
        lows[0] = _mm512_mask_min_ps(lows[0], __mmask16(mask), value, lows[0]);
        highs[0] = _mm512_mask_max_ps(highs[0], __mmask16(mask), value, highs[0]);
    };
    uint64_t i = ItemsBeforeLine(values, sizeof(float), count);
    if (i != 0)
        extendMasked(values, FirstLanes(i));
    // Several registers each way: one pair waits for its last comparison before it can
    // take the next, so a step of 16 * kRegisters items keeps that many in flight.
    for (; i + 16 * kRegisters <= count; i += 16 * kRegisters)
        for (int k = 0; k < kRegisters; ++k)
        {
            const __m512 value = _mm512_loadu_ps(values + i + 16 * k);
            lows[k] = MinLanes(value, lows[k]);
            highs[k] = MaxLanes(value, highs[k]);
        }
    for (; i < count; i += 16)
        extendMasked(values + i, FirstLanes(std::min<uint64_t>(16, count - i)));
    for (int k = 1; k < kRegisters; ++k)
    {
        lows[0] = MinLanes(lows[k], lows[0]);
        highs[0] = MaxLanes(highs[k], highs[0]);
    }
    float lowLanes[16], highLanes[16];
    _mm512_storeu_ps(lowLanes, lows[0]);
    _mm512_storeu_ps(highLanes, highs[0]);
    for (int k = 0; k < 16; ++k)
    {
        if (lowLanes[k] < range.minimum)
            range.minimum = lowLanes[k];
        if (highLanes[k] > range.maximum)
            range.maximum = highLanes[k];
    }
}

// QuantiseRun16Wide on sixteen lanes, with the clamp at 1 or without it.
template <bool ClampTop>
NUVRO_PACKED_SIXTEEN void QuantiseRun16SixteenLanes(const uint8_t* bytes, uint64_t count, float start, float scale, uint8_t* out)
{
    const float* values = reinterpret_cast<const float*>(bytes);
    const __m512 startLanes = _mm512_set1_ps(start);
    const __m512 one = _mm512_set1_ps(1.0f);
    const __m512 scaleLanes = _mm512_set1_ps(scale);
    const __m512 maxLanes = _mm512_set1_ps(65535.0f);
    // The code's product and its addition of one half are one fused multiply-add. It rounds
    // once where the item rule rounds twice, but truncates to the same code for every float
    // x from -0 to 1 + 2^-11 (each one checked), past the 1 + 2^-22 that bounds x, and NaN
    // stays NaN. It moves the addition off the adding units, which also subtract and
    // convert, onto the multiplying ones.
    auto codes = [&](__m512 value) NUVRO_PACKED_SIXTEEN {
        __m512 unit = _mm512_mul_ps(_mm512_sub_ps(value, startLanes), scaleLanes);
        if constexpr (ClampTop)
            unit = MinLanes(one, unit);
        return _mm512_maskz_cvttps_epi32(kAllSixteen, _mm512_fmadd_ps(maxLanes, unit, _mm512_set1_ps(0.5f)));
    };
    // The low 16 bits of each code of two registers, in item order, in one permutation. A
    // code is below 2^16 or, for NaN and past the integer range, 0x80000000, whose low bits
    // are the 0 that the clamp to 0 gives (x is never below 0).
    alignas(64) static constexpr uint16_t kLowHalves[32] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
                                                           32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62};
    const __m512i lowHalves = _mm512_load_si512(kLowHalves);
    auto thirtyTwo = [&](__m512i low, __m512i high) NUVRO_PACKED_SIXTEEN { return _mm512_permutex2var_epi16(low, lowHalves, high); };
    // Up to thirty-two items from item `first` on, the lanes past `mask` neither read nor
    // written.
    auto masked = [&](uint64_t first, uint32_t mask) NUVRO_PACKED_SIXTEEN {
        const __m512 low = _mm512_maskz_loadu_ps(__mmask16(mask), values + first);
        const __m512 high = _mm512_maskz_loadu_ps(__mmask16(mask >> 16), values + first + 16);
        _mm512_mask_storeu_epi16(out + first * 2, __mmask32(mask), thirtyTwo(codes(low), codes(high)));
    };
    // The steps line up their stores of codes, as the unpacking lines up its floats.
    uint64_t i = ItemsBeforeLine(out, 2, count);
    if (i != 0)
        masked(0, FirstLanes(i));
    // Sixty-four items a step: four independent registers in flight.
    for (; i + 64 <= count; i += 64)
    {
        const __m512i first = codes(_mm512_loadu_ps(values + i));
        const __m512i second = codes(_mm512_loadu_ps(values + i + 16));
        const __m512i third = codes(_mm512_loadu_ps(values + i + 32));
        const __m512i fourth = codes(_mm512_loadu_ps(values + i + 48));
        _mm512_storeu_si512(out + i * 2, thirtyTwo(first, second));
        _mm512_storeu_si512(out + i * 2 + 64, thirtyTwo(third, fourth));
    }
    if (i + 32 <= count)
    {
        _mm512_storeu_si512(out + i * 2, thirtyTwo(codes(_mm512_loadu_ps(values + i)), codes(_mm512_loadu_ps(values + i + 16))));
        i += 32;
    }
    if (i < count)
        masked(i, FirstLanes(count - i));
}

NUVRO_PACKED_SIXTEEN void QuantiseRun16Sixteen(const uint8_t* bytes, uint64_t count, float start, float scale, uint8_t* out)
{
    // The clamp as QuantiseRun16Wide explains it.
    if (scale < std::numeric_limits<float>::infinity())
        QuantiseRun16SixteenLanes<false>(bytes, count, start, scale, out);
    else
        QuantiseRun16SixteenLanes<true>(bytes, count, start, scale, out);
}

// ConvertCodes16Sixteen with the product step * code made from the code's bits or by the
// conversion unit.
template <bool ProductFromBits>
NUVRO_PACKED_SIXTEEN void ConvertCodes16SixteenLanes(const uint8_t* from, uint64_t count, double step, double start, uint8_t* to)
{
    constexpr __mmask8 kAllEight = 0xFF;
    float* values = reinterpret_cast<float*>(to);
    const __m512d stepLanes = _mm512_set1_pd(step);
    const __m512d startLanes = _mm512_set1_pd(start);
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512i exponentOf2To52 = _mm512_set1_epi64(0x4330000000000000);
    const __m512d negatedStepTimes2To52 = _mm512_set1_pd(-step * 0x1p52);
    // The adding units also convert and take a share of the widening, so they bound this
    // loop while the multiplying units have room. With a positive step whose multiple by
    // 2^52 is finite (every finite step of a float range) a code becomes the double
    // 2^52 + code by setting the exponent bits of its widened lane, and one fused
    // multiply-add takes step * (2^52 + code) - step * 2^52: the product rounded once, as the
    // multiplication rounds it (step * 2^52 is exact), without the conversion unit. Other
    // steps convert the code: an infinite or NaN step would give infinity minus infinity
    // there, and a negative step or -0 would give +0 where the product of code 0 is -0.
    // Packing gives infinite steps (items with an infinity, spanning past the largest float,
    // or all NaN); the others only a vector read from a file carries. The start is added by
    // a fused multiply-add of the product by one: product * 1 + start is rounded once, as
    // the addition is (the start is never NaN here, so a NaN can only come from the
    // product), and it runs on a multiplying unit.
    auto codeBits = [&](__m128i codes) NUVRO_PACKED_SIXTEEN {
        const __m512i wide = _mm512_maskz_cvtepu16_epi64(kAllEight, codes);
        if constexpr (ProductFromBits)
            return _mm512_castsi512_pd(_mm512_or_si512(wide, exponentOf2To52));
        else
            return _mm512_maskz_cvtepi64_pd(kAllEight, wide);
    };
    auto product = [&](__m512d code) NUVRO_PACKED_SIXTEEN {
        if constexpr (ProductFromBits)
            return _mm512_fmadd_pd(stepLanes, code, negatedStepTimes2To52);
        else
            return _mm512_mul_pd(stepLanes, code);
    };
    auto value = [&](__m512d codeProduct) NUVRO_PACKED_SIXTEEN { return _mm512_maskz_cvtpd_ps(kAllEight, _mm512_fmadd_pd(codeProduct, one, startLanes)); };
    auto masked = [&](uint64_t first, uint32_t mask) NUVRO_PACKED_SIXTEEN {
        const __m512i codes = _mm512_maskz_loadu_epi16(__mmask32(mask), from + first * 2);
        const __m512d low = _mm512_maskz_insertf64x4(kAllEight, _mm512_setzero_pd(), _mm256_castps_pd(value(product(codeBits(_mm512_maskz_extracti32x4_epi32(0xF, codes, 0))))), 0);
        const __m512d both = _mm512_maskz_insertf64x4(kAllEight, low, _mm256_castps_pd(value(product(codeBits(_mm512_maskz_extracti32x4_epi32(0xF, codes, 1))))), 1);
        _mm512_mask_storeu_ps(values + first, __mmask16(mask), _mm512_castpd_ps(both));
    };
    // The eight codes from code `first` on, widened straight from memory.
    auto eightFrom = [&](uint64_t first) NUVRO_PACKED_SIXTEEN { return codeBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + first * 2))); };
    uint64_t i = ItemsBeforeLine(values, sizeof(float), count);
    if (i != 0)
        masked(0, FirstLanes(i));
    // Sixty-four codes a step, each eight widening straight from memory and storing as eight
    // floats. The steps overlap: a step's codes are widened two steps before their values
    // are stored and multiplied one step before, so that the widening, the products and the
    // conversions of different steps run side by side instead of each waiting on the last;
    // eight registers a stage keep enough of them in flight.
    constexpr int kRegisters = 8;
    constexpr uint64_t kStep = 8 * kRegisters;
    const uint64_t steps = (count - i) / kStep;
    if (steps != 0)
    {
        __m512d products[kRegisters], codes[kRegisters];
        for (int r = 0; r < kRegisters; ++r)
        {
            products[r] = product(eightFrom(i + 8 * r));
            codes[r] = steps > 1 ? eightFrom(i + kStep + 8 * r) : _mm512_setzero_pd();
        }
        for (uint64_t s = 0; s < steps; ++s, i += kStep)
        {
            __m256 values8[kRegisters];
            for (int r = 0; r < kRegisters; ++r)
                values8[r] = value(products[r]);
            for (int r = 0; r < kRegisters; ++r)
                products[r] = product(codes[r]);
            if (s + 2 < steps)
                for (int r = 0; r < kRegisters; ++r)
                    codes[r] = eightFrom(i + 2 * kStep + 8 * r);
            for (int r = 0; r < kRegisters; ++r)
                _mm256_storeu_ps(values + i + 8 * r, values8[r]);
        }
    }
    for (; i + 16 <= count; i += 16)
    {
        _mm256_storeu_ps(values + i, value(product(eightFrom(i))));
        _mm256_storeu_ps(values + i + 8, value(product(eightFrom(i + 8))));
    }
    if (i < count)
        masked(i, FirstLanes(count - i));
}

NUVRO_PACKED_SIXTEEN void ConvertCodes16Sixteen(const uint8_t* from, uint64_t count, double step, double start, uint8_t* to)
{
    if (step > 0 && step * 0x1p52 <= std::numeric_limits<double>::max())
        ConvertCodes16SixteenLanes<true>(from, count, step, start, to);
    else
        ConvertCodes16SixteenLanes<false>(from, count, step, start, to);
}
#endif

void ExtendRange(FloatRange& range, const uint8_t* bytes, uint64_t count)
{
    uint64_t i = 0;
#if NUVRO_PACKED_AVX2
    // Short runs (the chunks of a strided pack) are left to the narrower forms: the sixteen
    // lanes' setup and final reduction outweigh a few items.
    if (count >= 64 && UseSixteenLanes())
    {
        ExtendRangeSixteen(range, bytes, count);
        return;
    }
    if (UseWideLanes())
        i = ExtendRangeWide(range, bytes, count);
#endif
#if NUVRO_PACKED_SSE2
    if (count - i >= 8)
    {
        __m128 low0 = _mm_set1_ps(range.minimum), low1 = low0;
        __m128 high0 = _mm_set1_ps(range.maximum), high1 = high0;
        for (; i + 8 <= count; i += 8)
        {
            const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(bytes + i * sizeof(float)));
            const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(bytes + (i + 4) * sizeof(float)));
            low0 = _mm_min_ps(a, low0);
            low1 = _mm_min_ps(b, low1);
            high0 = _mm_max_ps(a, high0);
            high1 = _mm_max_ps(b, high1);
        }
        float lows[4], highs[4];
        _mm_storeu_ps(lows, _mm_min_ps(low0, low1));
        _mm_storeu_ps(highs, _mm_max_ps(high0, high1));
        for (int k = 0; k < 4; ++k)
        {
            if (lows[k] < range.minimum)
                range.minimum = lows[k];
            if (highs[k] > range.maximum)
                range.maximum = highs[k];
        }
    }
#endif
    for (; i < count; ++i)
    {
        float value;
        std::memcpy(&value, bytes + i * sizeof(float), sizeof(float));
        range.Extend(value);
    }
}

#if NUVRO_PACKED_SSE2
// The lanes of QuantiseRun before the clamp to maxValue, which only 24-bit codes need:
// below 2^24 the product stays at most maxValue and adding 0.5 is exact.
struct QuantiseLanes
{
    QuantiseLanes(float start, float scale, uint32_t maxValue)
        : start(_mm_set1_ps(start)), scale(_mm_set1_ps(scale)), maxValue(_mm_set1_ps(float(maxValue)))
    {
    }
    __m128i operator()(const uint8_t* bytes) const
    {
        const __m128 value = _mm_loadu_ps(reinterpret_cast<const float*>(bytes));
        // max(x, 0) is `x > 0 ? x : 0` and min(x, 1) is `x < 1 ? x : 1`, NaN going to 0.
        const __m128 unit = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(value, start), scale), _mm_setzero_ps()), _mm_set1_ps(1.0f));
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(maxValue, unit), _mm_set1_ps(0.5f)));
    }
    __m128 start, scale, maxValue;
};
#endif

uint32_t QuantiseOne(const uint8_t* bytes, float start, float scale, uint32_t maxValue)
{
    float value;
    std::memcpy(&value, bytes, sizeof(float));
    const float scaled = float(maxValue) * Clamp01NaNAsZero((value - start) * scale) + 0.5f;
    return std::min(uint32_t(scaled), maxValue);
}

// The code of each of count floats: maxValue * clamp((value - start) * scale, 0, 1)
// rounded half up, NaN as 0, at most maxValue (< 2^24, so the signed conversion is exact).
void QuantiseRun(const uint8_t* bytes, uint32_t count, float start, float scale, uint32_t maxValue, uint32_t* codes)
{
    uint32_t i = 0;
#if NUVRO_PACKED_SSE2
    const QuantiseLanes lanes(start, scale, maxValue);
    const __m128i maxCode = _mm_set1_epi32(int32_t(maxValue));
    for (; i + 4 <= count; i += 4)
    {
        const __m128i code = lanes(bytes + size_t(i) * sizeof(float));
        const __m128i over = _mm_cmpgt_epi32(code, maxCode);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i), _mm_or_si128(_mm_and_si128(over, maxCode), _mm_andnot_si128(over, code)));
    }
#endif
    for (; i < count; ++i)
        codes[i] = QuantiseOne(bytes + size_t(i) * sizeof(float), start, scale, maxValue);
}

#if NUVRO_PACKED_SSE2
// Two registers of codes below 2^16 as eight 16-bit little-endian items: the signed
// saturating pack keeps codes shifted into the signed range whole.
inline void StoreEight16(__m128i low, __m128i high, uint8_t* out)
{
    const __m128i bias = _mm_set1_epi32(0x8000);
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(low, bias), _mm_sub_epi32(high, bias));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(packed, _mm_set1_epi16(int16_t(0x8000))));
}
#endif

// QuantiseRun for 16-bit codes, stored straight as little-endian items.
void QuantiseRun16(const uint8_t* bytes, uint64_t count, float start, float scale, uint8_t* out)
{
    constexpr uint32_t maxValue = 0xFFFF;
    uint64_t i = 0;
#if NUVRO_PACKED_AVX2
    if (UseSixteenLanes())
    {
        QuantiseRun16Sixteen(bytes, count, start, scale, out);
        return;
    }
    if (UseWideLanes())
        i = QuantiseRun16Wide(bytes, count, start, scale, out);
#endif
#if NUVRO_PACKED_SSE2
    const QuantiseLanes lanes(start, scale, maxValue);
    for (; i + 8 <= count; i += 8)
        StoreEight16(lanes(bytes + i * sizeof(float)), lanes(bytes + (i + 4) * sizeof(float)), out + i * 2);
#endif
    for (; i < count; ++i)
    {
        const uint32_t code = QuantiseOne(bytes + i * sizeof(float), start, scale, maxValue);
        out[2 * i] = uint8_t(code);
        out[2 * i + 1] = uint8_t(code >> 8);
    }
}

// The values step * code + start, rounded once from double, of count 16-bit
// little-endian codes at from, stored as floats at to (any alignment).
void ConvertCodes16(const uint8_t* from, uint64_t count, double step, double start, uint8_t* to)
{
    uint64_t i = 0;
#if NUVRO_PACKED_AVX2
    if (UseSixteenLanes())
    {
        ConvertCodes16Sixteen(from, count, step, start, to);
        return;
    }
    if (UseWideLanes())
        i = ConvertCodes16Wide(from, count, step, start, to);
#endif
#if NUVRO_PACKED_SSE2
    const __m128d stepLanes = _mm_set1_pd(step);
    const __m128d startLanes = _mm_set1_pd(start);
    auto four = [&](__m128i codes) {
        const __m128d low = _mm_add_pd(_mm_mul_pd(stepLanes, _mm_cvtepi32_pd(codes)), startLanes);
        const __m128d high = _mm_add_pd(_mm_mul_pd(stepLanes, _mm_cvtepi32_pd(_mm_shuffle_epi32(codes, _MM_SHUFFLE(1, 0, 3, 2)))), startLanes);
        return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    };
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8)
    {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 2));
        _mm_storeu_ps(reinterpret_cast<float*>(to + i * sizeof(float)), four(_mm_unpacklo_epi16(codes, zero)));
        _mm_storeu_ps(reinterpret_cast<float*>(to + (i + 4) * sizeof(float)), four(_mm_unpackhi_epi16(codes, zero)));
    }
#endif
    for (; i < count; ++i)
    {
        const uint32_t code = SixteenBitItem(from, i);
        const float value = float(step * double(int32_t(code)) + start);
        std::memcpy(to + i * sizeof(float), &value, sizeof(float));
    }
}

// Stores count codes below 2^16 as 16-bit little-endian items.
void StoreCodes16(const uint32_t* codes, uint32_t count, uint8_t* out)
{
    uint32_t i = 0;
#if NUVRO_PACKED_SSE2
    for (; i + 8 <= count; i += 8)
        StoreEight16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i)), _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i + 4)), out + size_t(i) * 2);
#endif
    for (; i < count; ++i)
    {
        out[2 * size_t(i)] = uint8_t(codes[i]);
        out[2 * size_t(i) + 1] = uint8_t(codes[i] >> 8);
    }
}
// float(step * code + start), computed in double, of items [startItem, startItem + count)
// of bits (1 to 31) bits; codes has room for count codes. Where the eight-lane form reads
// whole groups, their codes go straight into the conversion; the items before the first
// group and after the last take the codes.
void ConvertItems(const dynamic_array<uint8_t>& data, uint64_t startItem, uint32_t count, uint32_t bits, double step, double start, uint32_t* codes,
                  float* out)
{
    auto throughCodes = [&](uint32_t from, uint32_t n) {
        ReadItems(data, startItem + from, n, bits, codes + from);
        uint32_t j = from;
#if NUVRO_PACKED_AVX2
        if (UseWideLanes())
            j += uint32_t(ConvertCodesWide(codes + from, n, step, start, out + from));
#endif
        // Codes of up to 31 bits convert through the signed form, which vectorises.
        for (; j < from + n; ++j)
        {
            const float value = float(step * double(int32_t(codes[j])) + start);
            std::memcpy(out + j, &value, sizeof(value));
        }
    };
    uint32_t done = 0;
#if NUVRO_PACKED_AVX2
    if (bits <= kMaxPackedGroupBits && UseWideLanes())
    {
        const uint32_t lead = uint32_t(std::min<uint64_t>(count, (8 - startItem % 8) % 8));
        if (lead != 0)
            throughCodes(0, lead);
        const uint64_t groupByte = (startItem + lead) / 8 * bits;
        done = lead + 8 * uint32_t(kGroupConverters[bits - 1](data.data(), data.size(), groupByte, (count - lead) / 8, step, start, out + lead));
    }
#endif
    if (done < count)
        throughCodes(done, count - done);
}
} // namespace

void PackFloats(PackedFloatVector& vector, const float* data, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t chunkCount, int bitSize, bool adjustBitSize)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    // Chunks that follow each other without a gap read as one run of items.
    const bool contiguous = uint64_t(chunkStride) == uint64_t(itemsPerChunk) * sizeof(float);
    const uint64_t itemCount = uint64_t(chunkCount) * itemsPerChunk;
    if (itemCount > std::numeric_limits<uint32_t>::max())
    {
        // The vector counts its items in 32 bits: a larger count would size the data for
        // the wrapped count and then write every item past it, so it packs nothing.
        vector.m_NumItems = 0;
        vector.m_Range = 0;
        vector.m_Start = 0;
        vector.m_BitSize = 0;
        vector.m_Data.clear();
        return;
    }
    auto chunkBytes = [&](uint64_t chunk) { return bytes + size_t(chunk) * chunkStride; };
    FloatRange range;
    if (contiguous)
        ExtendRange(range, bytes, itemCount);
    else
        for (uint32_t chunk = 0; chunk < chunkCount; ++chunk)
            ExtendRange(range, chunkBytes(chunk), itemsPerChunk);
    if (range.minimum == 0.0f || range.maximum == 0.0f)
    {
        // Of equal zeros the running comparisons keep the first in item order.
        for (uint64_t n = 0; n < itemCount; ++n)
        {
            float value;
            std::memcpy(&value, chunkBytes(n / itemsPerChunk) + size_t(n % itemsPerChunk) * sizeof(float), sizeof(float));
            if (value == 0.0f)
            {
                if (range.minimum == 0.0f)
                    range.minimum = value;
                if (range.maximum == 0.0f)
                    range.maximum = value;
                break;
            }
        }
    }
    const float minimum = range.minimum;
    const float maximum = range.maximum;
    vector.m_Range = maximum - minimum;
    if (adjustBitSize && vector.m_Range > 0)
    {
        // An infinite range needs more bits than any item may have.
        const float needed = std::ceil(std::log2(vector.m_Range));
        bitSize += needed >= 32.0f ? 32 : std::max(0, int(needed));
    }
    vector.m_Start = minimum;
    vector.m_NumItems = uint32_t(itemCount);
    vector.m_BitSize = minimum == maximum ? 0 : uint8_t(std::clamp(bitSize, 0, 24));
    // Every byte is written below, the high bits of the last one as zeros.
    vector.m_Data.resize_uninitialized(PackedByteCount(vector.m_NumItems, vector.m_BitSize));
    if (vector.m_BitSize == 0)
        return;
    // Locals: the output bytes could alias the vector's own fields for the compiler.
    const uint32_t bits = vector.m_BitSize;
    const float start = vector.m_Start;
    const float scale = vector.m_Range > 0 ? 1.0f / vector.m_Range : 0.0f;
    const uint32_t maxValue = MaxValueOfBits(bits);
    uint8_t* out = vector.m_Data.data();
    if (contiguous && bits == 16)
    {
        QuantiseRun16(bytes, itemCount, start, scale, out);
        return;
    }
    // Blocks of items in item order: gathered from their chunks when there are gaps,
    // quantised together, then stored as whole bytes or through the bit writer.
    constexpr uint32_t kBlock = 512;
    uint32_t codes[kBlock];
    float gathered[kBlock];
    BitWriter writer(out);
    uint64_t chunk = 0;
    uint32_t inChunk = 0;
    for (uint64_t done = 0; done < itemCount;)
    {
        const uint32_t n = uint32_t(std::min<uint64_t>(kBlock, itemCount - done));
        const uint8_t* source = bytes + done * sizeof(float);
        if (!contiguous)
        {
            for (uint32_t j = 0; j < n;)
            {
                const uint32_t take = std::min(itemsPerChunk - inChunk, n - j);
                std::memcpy(gathered + j, chunkBytes(chunk) + size_t(inChunk) * sizeof(float), size_t(take) * sizeof(float));
                j += take;
                inChunk += take;
                if (inChunk == itemsPerChunk)
                {
                    inChunk = 0;
                    ++chunk;
                }
            }
            source = reinterpret_cast<const uint8_t*>(gathered);
        }
        QuantiseRun(source, n, start, scale, maxValue, codes);
        if (bits == 16)
            StoreCodes16(codes, n, out + done * 2);
        else if (bits == 8)
            for (uint32_t j = 0; j < n; ++j)
                out[done + j] = uint8_t(codes[j]);
        else
            for (uint32_t j = 0; j < n; ++j)
                writer.Write(codes[j], bits);
        done += n;
    }
}

bool PackedItemsFit(const PackedFloatVector& vector, uint64_t startItem, uint64_t count)
{
    return startItem + count <= vector.m_NumItems && FitsData(vector.m_Data, startItem, count, vector.m_BitSize);
}

double PackedFloatStep(const PackedFloatVector& vector)
{
    const uint32_t bits = vector.m_BitSize;
    return bits == 0 ? double(vector.m_Range) : double(vector.m_Range) / double(MaxValueOfBits(bits));
}

bool UnpackFloats(const PackedFloatVector& vector, float* out, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t startItem, int chunkCount)
{
    if (itemsPerChunk == 0)
        return chunkCount <= 0;
    const uint32_t chunks = chunkCount == -1 ? vector.m_NumItems / itemsPerChunk : uint32_t(std::max(chunkCount, 0));
    const uint64_t count = uint64_t(chunks) * itemsPerChunk;
    if (!PackedItemsFit(vector, startItem, count))
        return false;
    const uint32_t bits = vector.m_BitSize;
    const double step = PackedFloatStep(vector);
    const double start = double(vector.m_Start);
    uint8_t* outBytes = reinterpret_cast<uint8_t*>(out);
    const bool contiguous = uint64_t(chunkStride) == uint64_t(itemsPerChunk) * sizeof(float);
    if (bits == 0)
    {
        for (uint32_t chunk = 0; chunk < chunks; ++chunk)
            for (uint32_t i = 0; i < itemsPerChunk; ++i)
            {
                const float value = vector.m_Start;
                std::memcpy(outBytes + size_t(chunk) * chunkStride + size_t(i) * sizeof(float), &value, sizeof(float));
            }
        return true;
    }
    const uint8_t* data = vector.m_Data.data();
    // With a NaN start the sum meets two NaNs wherever the product is one too (a NaN or
    // infinite range), and which of them an addition returns follows the operand order
    // the compiler chose for each loop. Such a vector takes the product's NaN where there
    // is one and the sum (the start's NaN, quieted) elsewhere, item by item, so every
    // width gives the same bits.
    const bool startIsNaN = start != start;
    if (bits == 16 && contiguous && !startIsNaN)
    {
        ConvertCodes16(data + size_t(startItem) * 2, count, step, start, outBytes);
        return true;
    }
    // Blocks of codes, converted in a plain loop the compiler vectorises and then placed;
    // a strided block holds whole chunks.
    constexpr uint32_t kBlock = 512;
    // Where the chunks allow, a block also holds whole groups of eight items, so that a
    // block read from a multiple of eight ends on one and the next starts on one.
    const uint32_t groupChunks = itemsPerChunk <= kBlock ? std::lcm(itemsPerChunk, 8u) : 0;
    const uint32_t blockItems = groupChunks != 0 && groupChunks <= kBlock ? kBlock / groupChunks * groupChunks
                                : itemsPerChunk <= kBlock                 ? kBlock / itemsPerChunk * itemsPerChunk
                                                                          : kBlock;
    uint32_t codes[kBlock];
    float values[kBlock];
    uint8_t* chunkStart = outBytes;
    uint32_t inChunk = 0;
    for (uint64_t done = 0; done < count;)
    {
        const uint32_t n = uint32_t(std::min<uint64_t>(blockItems, count - done));
        // A contiguous block converts straight into its place (stored bytewise: the
        // caller's floats may lie at any address).
        float* converted = contiguous ? out + done : values;
        if (bits == 16 && !startIsNaN)
            ConvertCodes16(data + size_t(startItem + done) * 2, n, step, start, reinterpret_cast<uint8_t*>(converted));
        else if (startIsNaN)
        {
            ReadItems(vector.m_Data, startItem + done, n, bits, codes);
            for (uint32_t j = 0; j < n; ++j)
            {
                const double product = step * double(codes[j]);
                const float value = float(product != product ? product : product + start);
                std::memcpy(converted + j, &value, sizeof(value));
            }
        }
        else if (bits <= 31)
            ConvertItems(vector.m_Data, startItem + done, n, bits, step, start, codes, converted);
        else
        {
            ReadItems(vector.m_Data, startItem + done, n, bits, codes);
            for (uint32_t j = 0; j < n; ++j)
            {
                const float value = float(step * double(codes[j]) + start);
                std::memcpy(converted + j, &value, sizeof(value));
            }
        }
        if (!contiguous && itemsPerChunk <= 4)
        {
            const uint32_t blockChunks = n / itemsPerChunk;
            auto place = [&](auto width) {
                for (uint32_t c = 0; c < blockChunks; ++c)
                    std::memcpy(chunkStart + size_t(c) * chunkStride, values + c * decltype(width)::value, decltype(width)::value * sizeof(float));
            };
            switch (itemsPerChunk)
            {
                case 1: place(std::integral_constant<uint32_t, 1>()); break;
                case 2: place(std::integral_constant<uint32_t, 2>()); break;
                case 3: place(std::integral_constant<uint32_t, 3>()); break;
                default: place(std::integral_constant<uint32_t, 4>()); break;
            }
            chunkStart += size_t(blockChunks) * chunkStride;
        }
        else if (!contiguous)
            for (uint32_t j = 0; j < n; ++j)
            {
                std::memcpy(chunkStart + size_t(inChunk) * sizeof(float), &values[j], sizeof(float));
                if (++inChunk == itemsPerChunk)
                {
                    inChunk = 0;
                    chunkStart += chunkStride;
                }
            }
        done += n;
    }
    return true;
}

void PackInts(PackedIntVector& vector, const uint32_t* values, uint32_t count)
{
    uint32_t maximum = 0;
    for (uint32_t i = 0; i < count; ++i)
        maximum = std::max(maximum, values[i]);
    vector.m_NumItems = count;
    vector.m_BitSize = maximum == 0 ? 0 : uint8_t(32 - __builtin_clz(maximum));
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(PackedByteCount(count, vector.m_BitSize), 0);
    BitWriter writer(vector.m_Data.data());
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(values[i], vector.m_BitSize);
}

bool UnpackInts(const PackedIntVector& vector, uint32_t* out)
{
    if (!FitsData(vector.m_Data, 0, vector.m_NumItems, vector.m_BitSize))
        return false;
    ReadItems(vector.m_Data, 0, vector.m_NumItems, vector.m_BitSize, out);
    return true;
}

bool PackedItemsFit(const PackedIntVector& vector, uint64_t startItem, uint64_t count)
{
    return count <= vector.m_NumItems && startItem <= vector.m_NumItems - count && FitsData(vector.m_Data, startItem, count, vector.m_BitSize);
}

bool UnpackInts(const PackedIntVector& vector, uint16_t* out, uint64_t startItem, uint64_t count)
{
    // Wider items keep their low 16 bits.
    if (!PackedItemsFit(vector, startItem, count))
        return false;
    if (vector.m_BitSize == 16 && std::endian::native == std::endian::little)
    {
        // The stored items are the host's own 16-bit integers.
        if (count != 0)
            std::memcpy(out, vector.m_Data.data() + startItem * 2, size_t(count) * 2);
        return true;
    }
    constexpr uint64_t kBlock = 512;
    uint32_t codes[kBlock];
    for (uint64_t done = 0; done < count;)
    {
        const uint64_t n = std::min(kBlock, count - done);
        ReadItems(vector.m_Data, startItem + done, n, vector.m_BitSize, codes);
        for (uint64_t j = 0; j < n; ++j)
            out[done + j] = uint16_t(codes[j]);
        done += n;
    }
    return true;
}

bool UnpackInts(const PackedIntVector& vector, uint32_t* out, uint64_t startItem, uint64_t count)
{
    if (!PackedItemsFit(vector, startItem, count))
        return false;
    ReadItems(vector.m_Data, startItem, count, vector.m_BitSize, out);
    return true;
}

void PackQuats(PackedQuatVector& vector, const Quaternionf* quaternions, uint32_t count)
{
    vector.m_NumItems = count;
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(size_t(count) * 4, 0);
    BitWriter writer(vector.m_Data.data());
    for (uint32_t n = 0; n < count; ++n)
    {
        const Quaternionf& q = quaternions[n];
        int largest = 0;
        for (int k = 1; k < 4; ++k)
        {
            if (std::fabs(q[k]) > std::fabs(q[largest]))
                largest = k;
        }
        writer.Write(uint32_t(largest) + (q[largest] < 0 ? 4u : 0u), 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const uint32_t bits = k == (largest + 1) % 4 ? 9 : 10;
            const float scaled = float(MaxValueOfBits(bits)) * Clamp01NaNAsZero((q[k] + 1.0f) * 0.5f);
            writer.Write(uint32_t(scaled), bits);
        }
    }
}

bool UnpackQuats(const PackedQuatVector& vector, Quaternionf* out)
{
    if (!FitsData(vector.m_Data, 0, vector.m_NumItems, 32))
        return false;
    BitReader reader(vector.m_Data.data(), 0);
    for (uint32_t n = 0; n < vector.m_NumItems; ++n)
    {
        const uint32_t code = reader.Read(3);
        const int dropped = int(code % 4);
        Quaternionf q(0, 0, 0, 0);
        float sum = 0;
        for (int k = 0; k < 4; ++k)
        {
            if (k == dropped)
                continue;
            const uint32_t bits = k == (dropped + 1) % 4 ? 9 : 10;
            const double halfRange = double(MaxValueOfBits(bits)) * 0.5;
            q[k] = float(double(reader.Read(bits)) / halfRange - 1.0);
            sum += q[k] * q[k];
        }
        if (sum > 1.0f)
        {
            // Out of the unit sphere (damaged data): keep the direction of the three.
            const float length = std::sqrt(sum);
            for (int k = 0; k < 4; ++k)
                q[k] /= length;
            q[dropped] = 0;
        }
        else
        {
            q[dropped] = std::sqrt(1.0f - sum);
            if (code & 4)
                q[dropped] = -q[dropped];
        }
        out[n] = q;
    }
    return true;
}

void AllowPackedVectorWideLanes(bool allowed)
{
#if NUVRO_PACKED_AVX2
    s_WideLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}

bool PackedVectorWideLanesInUse()
{
#if NUVRO_PACKED_AVX2
    return UseWideLanes();
#else
    return false;
#endif
}

void AllowPackedVectorSixteenLanes(bool allowed)
{
#if NUVRO_PACKED_AVX2
    s_SixteenLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}

bool PackedVectorSixteenLanesInUse()
{
#if NUVRO_PACKED_AVX2
    return UseSixteenLanes();
#else
    return false;
#endif
}
