#pragma once
// What a buffer draw reads besides its ranges: the index buffer and size, the vertex
// streams and the declaration. The client and the worker each keep a stream's last one,
// so a draw with the same input travels as its ranges alone and the worker hands the
// device the kept input. The client also keeps the name its caller gave the input, so a
// draw naming it again is known to match without comparing the input.

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class VertexDeclaration;

// The commonest draw, one range after a draw of the same input, travels as the range
// alone: a record of fixed size (32 bytes, 4-aligned slots) whose first word, the range's
// topology, stands where a command's id would. Where the range's base vertex and last four
// words (firstVertex, vertexCount, instanceCount, instanceOffset) are zero, their defaults,
// and its index count is below kGfxShortRangeDrawIndexCountLimit, the record is two words,
// so that four common draws share a quarter of the cache lines the full records would take:
//   word 0: kGfxShortRangeDrawMarker | (indexCount << 8) | topology
//   word 1: firstIndexByte
// Ids are positive and at or above kGfxOneRangeDrawTopologyLimit, full records' first words
// below it and short records' negative as signed words, so the first word tells the reader
// what follows, and one signed comparison tells a record of either kind from a command. The
// client writes the record and the worker hands a full one to the device as it lies and a
// short one completed with the zeros. A range of a larger (or negative) topology travels as
// a counted command.
inline constexpr uint32_t kGfxOneRangeDrawTopologyLimit = 256;
inline constexpr uint32_t kGfxShortRangeDrawMarker = 0x80000000u;
inline constexpr uint32_t kGfxShortRangeDrawIndexCountLimit = 1u << 23;
inline constexpr uint32_t kGfxOneRangeDrawRecordSize = sizeof(DrawBuffersRange);
inline constexpr uint32_t kGfxShortRangeDrawRecordSize = 8;
static_assert(kGfxOneRangeDrawRecordSize == 32 && alignof(DrawBuffersRange) == 4 && offsetof(DrawBuffersRange, topology) == 0 && sizeof(GfxPrimitiveType) == 4,
    "the record is the range, its topology the first word");
static_assert(offsetof(DrawBuffersRange, firstIndexByte) == 4 && offsetof(DrawBuffersRange, indexCount) == 8 && offsetof(DrawBuffersRange, baseVertex) == 12 &&
        offsetof(DrawBuffersRange, firstVertex) == 16 && DrawBuffersRange{}.baseVertex == 0 && DrawBuffersRange{}.firstVertex == 0 && DrawBuffersRange{}.vertexCount == 0 &&
        DrawBuffersRange{}.instanceCount == 0 && DrawBuffersRange{}.instanceOffset == 0,
    "a short record leaves out the range's base vertex and last four words, whose defaults are zero");
static_assert(kGfxOneRangeDrawTopologyLimit == 1u << 8 && (kGfxShortRangeDrawIndexCountLimit << 8) == kGfxShortRangeDrawMarker,
    "a short record's topology and index count fill its first word below the marker");

// A range's eight bytes at `offset`, as one word (the lower offset's word in its low half).
[[gnu::always_inline]] inline uint64_t RangeWordPair(const DrawBuffersRange* range, size_t offset)
{
    uint64_t pair;
    std::memcpy(&pair, reinterpret_cast<const unsigned char*>(range) + offset, sizeof(pair));
    return pair;
}

// Whether a range travels as the short record: its index count below the limit, its base
// vertex and last four words zero (the topology is tested apart, for either record).
[[gnu::always_inline]] inline bool IsShortRangeDraw(const DrawBuffersRange* range)
{
    // The index count and base vertex as one word: below the limit only where the base
    // vertex is zero and the count below the limit, one compare for both.
    return RangeWordPair(range, 8) < kGfxShortRangeDrawIndexCountLimit && (RangeWordPair(range, 16) | RangeWordPair(range, 24)) == 0;
}

// A short record written from a range that IsShortRangeDraw (of a topology below the
// limit), and read back into a range whose base vertex and last four words are already
// zero. The topology and first index are the range's first two words as they lie; the
// marker and the shifted count go into the lower one's bits above the topology, which are
// clear, so that an or sets them. The reader takes the record's two words as one, as the
// loop that tests its first word has it loaded: the upper half is the first index as it
// lies, and the lower one's topology and count are taken apart; the record read in pieces
// is put together into the same word.
[[gnu::always_inline]] inline void PutShortRangeDrawRecord(uint8_t* record, const DrawBuffersRange* range)
{
    const uint64_t words = RangeWordPair(range, 0) | (RangeWordPair(range, 8) << 8) | kGfxShortRangeDrawMarker;
    std::memcpy(record, &words, sizeof(words));
}
[[gnu::always_inline]] inline void TakeShortRangeDrawRecord(uint64_t words, DrawBuffersRange& range)
{
    std::memcpy(static_cast<void*>(&range), &words, sizeof(words));
    range.topology = static_cast<GfxPrimitiveType>(words & (kGfxOneRangeDrawTopologyLimit - 1));
    range.indexCount = (static_cast<uint32_t>(words) - kGfxShortRangeDrawMarker) >> 8;
}

// The owner of the kept name while the kept input has none: an address no caller's input
// has, so that a test of the name needs no test of a null owner.
inline constexpr unsigned char kGfxUnnamedInputOwner = 0;

// Aligned so that MatchesWhole compares the kept streams, and the index buffer with the
// declaration, sixteen bytes at a time where they lie.
struct alignas(16) GfxDrawInput
{
    // Draws of more streams always travel whole.
    static constexpr int kMaxStreams = 4;

    VertexStreamSource streams[kMaxStreams];
    // Side by side, in this order, for MatchesWhole.
    GfxBuffer* indexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
    uint32_t indexSize = 0;
    // -1 while nothing is kept; no draw matches a negative count.
    int32_t streamCount = -1;
    // The kept input's name; never a null owner (kGfxUnnamedInputOwner while it has none).
    GfxDrawInputIdentity identity{&kGfxUnnamedInputOwner, 0};

    // Field by field: the padding of a caller's streams is not compared.
    bool Matches(GfxBuffer* index, uint32_t size, const VertexStreamSource* vertexStreams, int count, VertexDeclaration* vertexDeclaration) const
    {
        // Compared as unsigned, a negative count is above kMaxStreams too, so a draw of one
        // never matches; a kept count is at most kMaxStreams, which bounds the loop.
        if (count != streamCount || static_cast<uint32_t>(count) > uint32_t(kMaxStreams) || index != indexBuffer || size != indexSize || vertexDeclaration != declaration)
            return false;
        for (int i = 0; i < count; ++i)
        {
            if (vertexStreams[i].buffer != streams[i].buffer || vertexStreams[i].stride != streams[i].stride)
                return false;
        }
        return true;
    }
    // Matches for the usual one or two streams, each compared whole with its padding as
    // kept, in fewer steps: it says no wherever Matches does, and also where only the
    // padding differs or there are no streams or more than two, so its no is asked of
    // Matches again.
    [[gnu::always_inline]] bool MatchesWhole(GfxBuffer* index, uint32_t size, const VertexStreamSource* vertexStreams, int count, VertexDeclaration* vertexDeclaration) const
    {
#if defined(__SSE2__)
        // Sixteen bytes compared at a time and the verdicts joined into one test, instead of
        // a load, a compare and a branch for each eight-byte word as the compare below takes.
        if (count != streamCount || size != indexSize)
            return false;
        static_assert(sizeof(VertexStreamSource) == 16 && offsetof(GfxDrawInput, streams) % 16 == 0 && offsetof(GfxDrawInput, indexBuffer) % 16 == 0 &&
                offsetof(GfxDrawInput, declaration) == offsetof(GfxDrawInput, indexBuffer) + 8,
            "the kept streams, and the index buffer with the declaration, lie in aligned sixteen bytes");
        const __m128i* kept = reinterpret_cast<const __m128i*>(streams);
        const __m128i* drawn = reinterpret_cast<const __m128i*>(vertexStreams);
        __m128i same = _mm_cmpeq_epi8(_mm_set_epi64x(static_cast<long long>(reinterpret_cast<uintptr_t>(vertexDeclaration)), static_cast<long long>(reinterpret_cast<uintptr_t>(index))),
            *reinterpret_cast<const __m128i*>(&indexBuffer));
        if (count == 2)
            same = _mm_and_si128(same, _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(drawn), kept[0]), _mm_cmpeq_epi8(_mm_loadu_si128(drawn + 1), kept[1])));
        else if (count == 1)
            same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_loadu_si128(drawn), kept[0]));
        else
            return false;
        return _mm_movemask_epi8(same) == 0xFFFF;
#else
        if (count != streamCount || index != indexBuffer || size != indexSize || vertexDeclaration != declaration)
            return false;
        if (count == 2)
            return std::memcmp(vertexStreams, streams, 2 * sizeof(VertexStreamSource)) == 0;
        return count == 1 && std::memcmp(vertexStreams, streams, sizeof(VertexStreamSource)) == 0;
#endif
    }
    // True when the draw names the kept input: its owner and version are the kept name's.
    // A null owner names nothing and the kept owner is never null, so it never matches.
    [[gnu::always_inline]] bool IsNamed(const GfxDrawInputIdentity& input) const { return input.owner == identity.owner && input.version == identity.version; }
    // The kept input now goes by `name`; a name with a null owner leaves it unnamed.
    void Name(const GfxDrawInputIdentity& name) { identity = name.owner != nullptr ? name : GfxDrawInputIdentity{&kGfxUnnamedInputOwner, 0}; }
    // Keeps a draw's input under the name given (none by default); one of more streams
    // than kept (or a negative count) keeps none.
    void Keep(GfxBuffer* index, uint32_t size, const VertexStreamSource* vertexStreams, int count, VertexDeclaration* vertexDeclaration, const GfxDrawInputIdentity& name = {})
    {
        Name(name);
        indexBuffer = index;
        indexSize = size;
        declaration = vertexDeclaration;
        if (count < 0 || count > kMaxStreams)
        {
            Forget();
            return;
        }
        streamCount = count;
        // Byte copies, so that the padding is kept too (MatchesWhole); a draw of no streams
        // may pass no array, which memcpy must not be given even for no bytes.
        if (count != 0)
            std::memcpy(streams, vertexStreams, sizeof(VertexStreamSource) * size_t(count));
    }
    void Forget()
    {
        streamCount = -1;
        Name(GfxDrawInputIdentity());
    }
    // The device's draw of these ranges with the kept input (which must be kept); defined
    // beside the worker's draw commands, its only callers.
    void Draw(GfxDevice& device, const DrawBuffersRange* ranges, int rangeCount) const;
};
