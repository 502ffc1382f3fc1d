// The converter table: 25 x 25 entries keyed by (source dense index, destination dense
// index), filled once. The direct pairs are listed per source as bit sets over the
// dense destination indices; every pair's converter is the per-pixel rule of
// PixelFormatLayouts.h, instantiated here.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "Runtime/Graphics/PixelConverterFastPaths.h"
#include "Runtime/Graphics/PixelFormatConverters.h"
#include "Runtime/Graphics/PixelFormatLayouts.h"
#include "Runtime/Memory/MemoryManager.h"

namespace pixel
{
// Each channel's share of the luminance, filled by BuildTables. They hold zeros until
// InitPixelConverterTables has run, so it must come before any use of Luminance.
uint8_t g_LumR[256], g_LumG[256], g_LumB[256];
}

using pixel::ConvertRowPerPixel;
using pixel::Luminance;
using pixel::g_LumB;
using pixel::g_LumG;
using pixel::g_LumR;

namespace
{
// Dense order of the convertible formats.
constexpr TextureFormat kDenseFormats[kPixelFormatCount] = {
    5, 1001, 1, 7, 3, 1002, 2, 8, 1000, 13, 14, 4, 63, 62, 9, 18, 19, 23, 20, 6, 15, 16, 17, 22,
};
// Bit positions in kDirect and indices into kDenseFormats at the same time, so the two lists must
// keep the same order. The assertion below only checks the number of pairs and would not notice
// two swapped names.
enum Dense
{
    dARGB32, dL8, dA8, d565, dRGB24, d1555, d4444, dBGR24, dABGR32, dRGBA4444, dBGRA32, dRGBA32,
    dR8, dRG16, dR16, dRF, dRGF, dRGBF, dRGBAF, dARGBF, dRH, dRGH, dRGBAH, d9e5,
};
constexpr uint32_t Bits(std::initializer_list<int> list)
{
    uint32_t bits = 0;
    for (int i : list)
        bits |= 1u << i;
    return bits;
}
constexpr uint32_t kAllButARGB32 = ((1u << kPixelFormatCount) - 1) & ~1u;
// The shared-exponent format d9e5 is left out: among the float formats it is linked directly with
// dRGBAF only.
constexpr uint32_t kFloatToFloat = Bits({dRF, dRGF, dRGBF, dRGBAF, dARGBF, dRH, dRGH, dRGBAH});

// Destinations with a direct converter, per source.
constexpr uint32_t kDirect[kPixelFormatCount] = {
    kAllButARGB32,
    Bits({dARGB32, d565, dRGB24, d4444}),
    Bits({dARGB32}),
    Bits({dARGB32, dL8, dRGB24, d4444, dBGR24}),
    Bits({dARGB32, dL8, d565, d4444}),
    Bits({dARGB32, dRGBA32}),
    Bits({dARGB32, dL8, d565, dRGB24, dABGR32}),
    Bits({dARGB32}),
    Bits({dARGB32}),
    Bits({dARGB32, dABGR32}),
    Bits({dARGB32, dABGR32, dRGBA32}),
    Bits({dARGB32, d1555, dABGR32}),
    Bits({dARGB32, dRF}),
    Bits({dARGB32, dRGF}),
    Bits({dARGB32, dARGBF}),
    (Bits({dARGB32, dR8}) | kFloatToFloat) & ~Bits({dRF}),
    (Bits({dARGB32}) | kFloatToFloat) & ~Bits({dRGF}),
    (Bits({dARGB32}) | kFloatToFloat) & ~Bits({dRGBF}),
    (Bits({dARGB32, d9e5}) | kFloatToFloat) & ~Bits({dRGBAF}),
    (Bits({dARGB32, dR16}) | kFloatToFloat) & ~Bits({dARGBF}),
    (Bits({dARGB32}) | kFloatToFloat) & ~Bits({dRH}),
    (Bits({dARGB32}) | kFloatToFloat) & ~Bits({dRGH}),
    (Bits({dARGB32}) | kFloatToFloat) & ~Bits({dRGBAH}),
    Bits({dARGB32, dRGBAF}),
};

// No row lists its own format, so a pair of equal formats has no converter. Every row but the
// first lists dARGB32, and the first lists all others; chaining through ARGB32 depends on that.
constexpr int CountDirect()
{
    int n = 0;
    for (uint32_t bits : kDirect)
        n += std::popcount(bits);
    return n;
}
static_assert(CountDirect() == 129, "129 direct converters");

template<int SI, int DI>
void ConvertRow(const PixelRowJob& job)
{
    ConvertRowPerPixel<kDenseFormats[SI], kDenseFormats[DI]>(job.source, job.destination, job.count);
}

// The discarded branch is never instantiated, so ConvertRow exists only for the listed pairs; the
// others get null.
template<int SI, int DI>
constexpr PixelRowFunction Cell()
{
    if constexpr ((kDirect[SI] >> DI) & 1u)
        return &ConvertRow<SI, DI>;
    else
        return nullptr;
}

template<int SI, size_t... DI>
constexpr std::array<PixelRowFunction, kPixelFormatCount> SourceRow(std::index_sequence<DI...>)
{
    return {Cell<SI, int(DI)>()...};
}

template<size_t... SI>
constexpr std::array<std::array<PixelRowFunction, kPixelFormatCount>, kPixelFormatCount> AllRows(std::index_sequence<SI...>)
{
    return {SourceRow<int(SI)>(std::make_index_sequence<kPixelFormatCount>{})...};
}

constexpr auto kConverters = AllRows(std::make_index_sequence<kPixelFormatCount>{});

// The row stride of s_Table. BuildTables and GetPixelConverterEntry must both use it, not
// kPixelFormatCount.
constexpr int kTableSide = 25;
PixelConverterEntry s_Table[kTableSide * kTableSide];
int8_t s_IndexLow[66];
int8_t s_IndexHigh[3];
std::once_flag s_TablesBuilt;

// Gives the dense index, or -1 for a format outside both ranges or in a gap. It does not build the
// tables itself, so callers must do that first.
int IndexOf(TextureFormat format)
{
    if (format >= 1 && format <= 65)
        return s_IndexLow[format];
    if (format >= kTexFormatABGR32 && format <= kTexFormatARGB1555)
        return s_IndexHigh[format - kTexFormatABGR32];
    return -1;
}

void BuildTables()
{
    // Static storage starts as zeros, and 0 is the index of ARGB32, so unlisted formats would pass
    // for it without this fill.
    for (int8_t& index : s_IndexLow)
        index = -1;
    for (int8_t& index : s_IndexHigh)
        index = -1;
    for (int i = 0; i < kPixelFormatCount; ++i)
    {
        const TextureFormat f = kDenseFormats[i];
        if (f >= kTexFormatABGR32)
            s_IndexHigh[f - kTexFormatABGR32] = int8_t(i);
        else
            s_IndexLow[f] = int8_t(i);
    }
    for (int v = 0; v < 256; ++v)
    {
        // The products are cut, not rounded: 255 gives 76, 149 and 29, which add up to 254.
        g_LumR[v] = uint8_t(float(v) * 0.299f);
        g_LumG[v] = uint8_t(float(v) * 0.587f);
        g_LumB[v] = uint8_t(float(v) * 0.114f);
    }
    for (int s = 0; s < kPixelFormatCount; ++s)
        for (int d = 0; d < kPixelFormatCount; ++d)
            s_Table[s * kTableSide + d].convert = kConverters[s][d];
    int fastPathCount = 0;
    const PixelConverterFastPath* fastPaths = GetPixelConverterFastPaths(fastPathCount);
    for (int i = 0; i < fastPathCount; ++i)
    {
        // IndexOf is used here because GetPixelFormatIndex would enter the same call_once again.
        // The index arrays are already filled at this point, and both formats of a fast path must
        // be in the dense list, or -1 would address a wrong cell.
        PixelConverterEntry& entry = s_Table[IndexOf(fastPaths[i].source) * kTableSide + IndexOf(fastPaths[i].destination)];
        // The per-pixel converter stays in place beside the block version, since RunBlockConverter
        // needs it for short rows and tails.
        entry.convertBlock = fastPaths[i].convertBlock;
        entry.blockPixels = fastPaths[i].blockPixels;
        entry.slackBytes = fastPaths[i].slackBytes;
    }
}

void RunPlain(const PixelRowJob& job, const PixelConverterEntry& entry) { entry.convert(job); }

const PixelConverterEntry kEmptyEntry;
}

// Cheap to call repeatedly; threads arriving during the first build wait until it is complete.
void InitPixelConverterTables() { std::call_once(s_TablesBuilt, &BuildTables); }

int GetPixelFormatIndex(TextureFormat format)
{
    InitPixelConverterTables();
    return IndexOf(format);
}

// Covers the half, float and shared-exponent formats. R16 (9) is not among them, so chains from or
// to it go through ARGB32.
bool IsFloatingPointFormat(TextureFormat format)
{
    switch (format)
    {
        case 6: case 15: case 16: case 17: case 18: case 19: case 20: case 22: case 23:
            return true;
        default:
            return false;
    }
}

uint8_t LuminanceFromRGB(uint8_t r, uint8_t g, uint8_t b)
{
    InitPixelConverterTables();
    return Luminance(r, g, b);
}

// An unknown format gives the shared empty entry, so the reference is always valid. Two known
// formats without a direct converter give an entry whose convert is null.
const PixelConverterEntry& GetPixelConverterEntry(TextureFormat source, TextureFormat destination)
{
    InitPixelConverterTables();
    const int s = IndexOf(source), d = IndexOf(destination);
    if (s < 0 || d < 0)
        return kEmptyEntry;
    return s_Table[s * kTableSide + d];
}

// Sends as many whole blocks as possible to the block function and the remaining pixels to the
// per-pixel one. The entry must have a block function, or blockPixels would be 0 and the division
// would fail; FindPixelConverter sees to that.
void RunBlockConverter(const PixelRowJob& job, const PixelConverterEntry& entry)
{
    const uint64_t block = entry.blockPixels;
    // Fewer than two whole blocks go per pixel: with blocks of 4, that is up to 7 pixels.
    if (job.count / block <= 1)
        return entry.convert(job);
    uint64_t usable = job.count;
    if (entry.slackBytes != 0)
    {
        const uint64_t slack = entry.slackBytes;
        const uint64_t s = std::max<uint64_t>(job.sourceBytesPerPixel, 1), d = std::max<uint64_t>(job.destinationBytesPerPixel, 1);
        // Enough pixels to cover the slack bytes on both sides, rounded up. RGB24 to ARGB32 has a
        // slack of 4, so it reserves max(2, 1) = 2 pixels: of 17, 15 are usable, 12 go through
        // blocks and 5 are left for the tail.
        const uint64_t reserve = std::max((slack + s - 1) / s, (slack + d - 1) / d);
        usable = job.count > reserve ? job.count - reserve : 0;
        if (usable / block <= 1)
            return entry.convert(job);
    }
    const uint64_t blocked = block * (usable / block);
    PixelRowJob head = job;
    head.count = blocked;
    entry.convertBlock(head);
    PixelRowJob tail = job;
    // The tail starts where the blocks ended, so both bytes-per-pixel fields of the job must match
    // the real formats.
    tail.source = job.source + blocked * job.sourceBytesPerPixel;
    tail.destination = job.destination + blocked * job.destinationBytesPerPixel;
    tail.count = job.count - blocked;
    if (tail.count != 0)
        entry.convert(tail);
}

// Finds direct converters only; otherwise the runner stays empty. The entry it points to is in
// static storage and outlives any runner.
PixelRowRunner FindPixelConverter(TextureFormat source, TextureFormat destination)
{
    const PixelConverterEntry& entry = GetPixelConverterEntry(source, destination);
    PixelRowRunner runner;
    if (entry.convert == nullptr)
        return runner;
    runner.entry = &entry;
    runner.run = entry.convertBlock != nullptr ? &RunBlockConverter : &RunPlain;
    return runner;
}

PixelConversion::PixelConversion(TextureFormat source, TextureFormat destination)
{
    m_First = FindPixelConverter(source, destination);
    if (m_First)
        return;
    m_Chained = true;
    // Two float formats meet in RGBAFloat, because the 8-bit channels of ARGB32 would lose their
    // range and precision. RFloat to the shared-exponent format takes this way; A8 to RGB24 goes
    // through ARGB32.
    const TextureFormat hub = IsFloatingPointFormat(source) && IsFloatingPointFormat(destination) ? kTexFormatRGBAFloat : kTexFormatARGB32;
    m_HubBytesPerPixel = hub == kTexFormatRGBAFloat ? 16 : 4;
    m_First = FindPixelConverter(source, hub);
    m_Second = FindPixelConverter(hub, destination);
}

PixelConversion::~PixelConversion()
{
    if (m_Intermediate != nullptr)
        NUVRO_FREE(kMemImage, m_Intermediate);
}

PixelConversion::PixelConversion(PixelConversion&& other) noexcept
    : m_Chained(other.m_Chained), m_First(other.m_First), m_Second(other.m_Second), m_Intermediate(other.m_Intermediate),
      m_IntermediateCapacity(other.m_IntermediateCapacity), m_HubBytesPerPixel(other.m_HubBytesPerPixel)
{
    // The buffer now belongs to the new object. Clearing the pointer prevents a second free, and a
    // capacity of 0 makes the old object allocate again if it is still used.
    other.m_Intermediate = nullptr;
    other.m_IntermediateCapacity = 0;
}

PixelConversion& PixelConversion::operator=(PixelConversion&& other) noexcept
{
    // Without this check, assigning an object to itself would free its buffer and then take over
    // the dead pointer.
    if (this != &other)
    {
        this->~PixelConversion();
        new (this) PixelConversion(std::move(other));
    }
    return *this;
}

// A chained conversion writes the whole row into the object's own buffer first, so one object must
// not convert rows on two threads at once.
void PixelConversion::ConvertRow(const PixelRowJob& job)
{
    if (!IsUsable() || job.count == 0)
        return;
    if (!m_Chained)
        return m_First(job);
    // The buffer only grows and is reused by later rows of the same length or shorter. Its old
    // content is not kept, as each call fills it anew.
    if (job.count > uint64_t(m_IntermediateCapacity))
    {
        if (m_Intermediate != nullptr)
            NUVRO_FREE(kMemImage, m_Intermediate);
        // One zeroed pixel follows the row and is not counted in the capacity: 100 pixels at 4
        // bytes take 404 bytes.
        const size_t bytes = size_t(job.count + 1) * size_t(m_HubBytesPerPixel);
        m_Intermediate = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemImage, bytes, 16));
        std::memset(m_Intermediate + job.count * m_HubBytesPerPixel, 0, size_t(m_HubBytesPerPixel));
        m_IntermediateCapacity = int32_t(job.count);
    }
    PixelRowJob first = job;
    first.destination = m_Intermediate;
    // Both halves need the hub's pixel size on their side of the buffer, since RunBlockConverter
    // uses it to find the start of the tail.
    first.destinationBytesPerPixel = uint8_t(m_HubBytesPerPixel);
    m_First(first);
    PixelRowJob second = job;
    second.source = m_Intermediate;
    second.sourceBytesPerPixel = uint8_t(m_HubBytesPerPixel);
    m_Second(second);
}
