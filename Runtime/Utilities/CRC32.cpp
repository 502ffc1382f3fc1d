#include "Runtime/Utilities/CRC32.h"

#include <atomic>
#include <cstring>

#include "Runtime/Utilities/StaticInit.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NUVRO_CRC32_FOLDING 1
#else
#define NUVRO_CRC32_FOLDING 0
#endif

namespace
{
// Generated at compile time from the reflected polynomial.
struct ReflectedTable
{
    uint32_t entries[256];

    constexpr ReflectedTable() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[i] = value;
        }
    }
};

constexpr ReflectedTable kTable;
static_assert(kTable.entries[1] == 0x77073096u && kTable.entries[255] == 0x2D02EF8Du, "CRC-32 table");

// Sixteen tables for taking sixteen bytes per step: entries[k][b] is the remainder of byte b
// followed by k zero bytes, so the sixteen lookups of one step are independent of each other
// and give the same remainder as sixteen byte steps.
constexpr int kSliceBytes = 16;

struct SliceTables
{
    uint32_t entries[kSliceBytes][256];

    constexpr SliceTables() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
            entries[0][i] = kTable.entries[i];
        for (int k = 1; k < kSliceBytes; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                entries[k][i] = (entries[k - 1][i] >> 8) ^ kTable.entries[entries[k - 1][i] & 0xFFu];
    }
};

constexpr SliceTables kSlices;

inline uint32_t LoadLittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Sixteen bytes a step through the slice tables, the rest a byte at a time.
inline uint32_t UpdateByTables(uint32_t running, const uint8_t* p, size_t count)
{
    const auto& t = kSlices.entries;
    for (; count >= kSliceBytes; count -= kSliceBytes, p += kSliceBytes)
    {
        const uint32_t a = LoadLittleEndian32(p) ^ running;
        const uint32_t b = LoadLittleEndian32(p + 4);
        const uint32_t c = LoadLittleEndian32(p + 8);
        const uint32_t d = LoadLittleEndian32(p + 12);
        running = t[15][a & 0xFFu] ^ t[14][(a >> 8) & 0xFFu] ^ t[13][(a >> 16) & 0xFFu] ^ t[12][a >> 24] ^
                  t[11][b & 0xFFu] ^ t[10][(b >> 8) & 0xFFu] ^ t[9][(b >> 16) & 0xFFu] ^ t[8][b >> 24] ^
                  t[7][c & 0xFFu] ^ t[6][(c >> 8) & 0xFFu] ^ t[5][(c >> 16) & 0xFFu] ^ t[4][c >> 24] ^
                  t[3][d & 0xFFu] ^ t[2][(d >> 8) & 0xFFu] ^ t[1][(d >> 16) & 0xFFu] ^ t[0][d >> 24];
    }
    for (; count > 0; --count, ++p)
        running = kTable.entries[(running ^ *p) & 0xFFu] ^ (running >> 8);
    return running;
}

uint32_t ReverseBits(uint32_t value, int bitCount)
{
    uint32_t result = 0;
    for (int i = 0; i < bitCount; ++i)
    {
        result = (result << 1) | (value & 1u);
        value >>= 1;
    }
    return result;
}

#if NUVRO_CRC32_FOLDING
// Blocks at least this long are folded; below it the set-up and the final reduction cost
// more than the slices save.
constexpr size_t kFoldMinimum = 128;

bool ProcessorFolds()
{
    return __builtin_cpu_supports("pclmul");
}

// Asked once before main; a block checked before it is set goes through the tables, which
// give the same checksum.
std::atomic<bool> s_Folding{ProcessorFolds()};

#define NUVRO_CRC32_FOLD_TARGET __attribute__((target("pclmul,sse2")))

NUVRO_CRC32_FOLD_TARGET inline __m128i LoadBlock(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One lane of the remainder moved past the distance its constants stand for and added into
// the message's lane there: the low half times the constant's low half, the high half times
// its high half.
NUVRO_CRC32_FOLD_TARGET inline __m128i Fold(__m128i lane, __m128i constants, __m128i message)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00), _mm_clmulepi64_si128(lane, constants, 0x11)), message);
}

// The remainder of a block whose length is a multiple of 16 and at least 64, by carry-less
// multiplication: four 128-bit lanes run 64 bytes a step, each folded over the next 64 bytes
// (x^(512 + 32) and x^(512 - 32) modulo the polynomial), then folded into one lane (the
// same over 16 bytes), to 64 bits and to 32, and reduced by Barrett's method (the
// polynomial's quotient of x^64 and the polynomial itself). Every constant is bit-reflected
// as the checksum is. The result is the remainder the byte tables give.
NUVRO_CRC32_FOLD_TARGET uint32_t FoldBlocks(uint32_t running, const uint8_t* p, size_t count)
{
    const __m128i fourLanes = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i oneLane = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i toThirtyTwo = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i lowWords = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i lane0 = _mm_xor_si128(LoadBlock(p), _mm_cvtsi32_si128(static_cast<int>(running)));
    __m128i lane1 = LoadBlock(p + 16);
    __m128i lane2 = LoadBlock(p + 32);
    __m128i lane3 = LoadBlock(p + 48);
    for (p += 64, count -= 64; count >= 64; p += 64, count -= 64)
    {
        lane0 = Fold(lane0, fourLanes, LoadBlock(p));
        lane1 = Fold(lane1, fourLanes, LoadBlock(p + 16));
        lane2 = Fold(lane2, fourLanes, LoadBlock(p + 32));
        lane3 = Fold(lane3, fourLanes, LoadBlock(p + 48));
    }
    __m128i x = Fold(Fold(Fold(lane0, oneLane, lane1), oneLane, lane2), oneLane, lane3);
    for (; count >= 16; p += 16, count -= 16)
        x = Fold(x, oneLane, LoadBlock(p));
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, oneLane, 0x10), _mm_srli_si128(x, 8));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, lowWords), toThirtyTwo, 0x00), _mm_srli_si128(x, 4));
    __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(x, lowWords), barrett, 0x10);
    x = _mm_xor_si128(x, _mm_clmulepi64_si128(_mm_and_si128(quotient, lowWords), barrett, 0x00));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

// A block of at least kFoldMinimum bytes: its sixteen-byte steps folded where the processor
// can, the rest through the tables. Out of line, so that a short block's path keeps no more
// registers than the tables need.
[[gnu::noinline]] uint32_t UpdateLongBlock(uint32_t running, const uint8_t* p, size_t count)
{
    if (s_Folding.load(std::memory_order_relaxed))
    {
        const size_t folded = count & ~size_t{15};
        running = FoldBlocks(running, p, folded);
        p += folded;
        count -= folded;
    }
    return UpdateByTables(running, p, count);
}
#endif

struct ForwardTable
{
    uint32_t entries[256];

    ForwardTable()
    {
        // MSB-first division by 0x04C11DB7 of the reversed index, result reversed back.
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t value = ReverseBits(i, 8) << 24;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
            entries[i] = ReverseBits(value, 32);
        }
    }
};
}

namespace CRC32
{
const uint32_t* Table()
{
    return kTable.entries;
}

const uint32_t* ComputedTable()
{
    static const ForwardTable s_Table;
    return s_Table.entries;
}

// Built during the engine's static initialisation, before the lazy statics.
StaticInitRegistration s_ComputedTableInit([](void*) { ComputedTable(); }, nullptr, -1);

void AllowCarrylessFolding(bool allowed)
{
#if NUVRO_CRC32_FOLDING
    s_Folding.store(allowed && ProcessorFolds(), std::memory_order_relaxed);
#else
    (void)allowed;
#endif
}

uint32_t Update(uint32_t running, const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
#if NUVRO_CRC32_FOLDING
    if (count >= kFoldMinimum)
        return UpdateLongBlock(running, p, count);
#endif
    return UpdateByTables(running, p, count);
}

uint32_t Update(uint32_t running, const void* begin, const void* end)
{
    const uint8_t* first = static_cast<const uint8_t*>(begin);
    const uint8_t* last = static_cast<const uint8_t*>(end);
    return Update(running, first, static_cast<size_t>(last - first));
}

uint32_t UpdateUTF16LowBytes(uint32_t running, const uint16_t* begin, const uint16_t* end)
{
    for (const uint16_t* p = begin; p < end; ++p)
        running = kTable.entries[(running ^ *p) & 0xFFu] ^ (running >> 8);
    return running;
}

uint32_t Compute(const void* bytes, size_t count)
{
    return Finish(Update(Start(), bytes, count));
}

uint32_t ComputeText(const char* text)
{
    return Compute(text, std::strlen(text));
}
}
