#pragma once
// What a buffer draw reads besides its ranges: the index buffer and size, the vertex
// streams and the declaration. The client and the worker each keep a stream's last one,
// so a draw with the same input travels as its ranges alone and the worker hands the
// device the kept input. The client also keeps the name its caller gave the input, so a
// draw naming it again is known to match without comparing the input.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class VertexDeclaration;

// The commonest draw, one range after a draw of the same input, travels as the range
// alone: a record of fixed size (32 bytes, 4-aligned slots) whose first word, the range's
// topology, stands where a command's id would. Where the range's last four words
// (firstVertex, vertexCount, instanceCount, instanceOffset) are zero, their defaults, the
// record is its first 16 bytes with the top bit of its first word set
// (kGfxShortRangeDrawMarker added to the topology), so that a common draw takes half a
// cache line of the ring instead of a whole one. Ids are positive and at or above
// kGfxOneRangeDrawTopologyLimit, full records' first words below it and short records'
// negative as signed words, so the first word tells the reader what follows, and one
// signed comparison tells a record of either kind from a command. The client writes the
// record and the worker hands a full one to the device as it lies and a short one
// completed with the zeros. A range of a larger (or negative) topology travels as a
// counted command.
inline constexpr uint32_t kGfxOneRangeDrawTopologyLimit = 256;
inline constexpr uint32_t kGfxShortRangeDrawMarker = 0x80000000u;
inline constexpr uint32_t kGfxOneRangeDrawRecordSize = sizeof(DrawBuffersRange);
inline constexpr uint32_t kGfxShortRangeDrawRecordSize = 16;
static_assert(kGfxOneRangeDrawRecordSize == 32 && alignof(DrawBuffersRange) == 4 && offsetof(DrawBuffersRange, topology) == 0 && sizeof(GfxPrimitiveType) == 4,
    "the record is the range, its topology the first word");
static_assert(offsetof(DrawBuffersRange, firstVertex) == kGfxShortRangeDrawRecordSize && DrawBuffersRange{}.firstVertex == 0 && DrawBuffersRange{}.vertexCount == 0 &&
        DrawBuffersRange{}.instanceCount == 0 && DrawBuffersRange{}.instanceOffset == 0,
    "a short record leaves out the range's last four words, whose defaults are zero");

// Whether a range travels as the short record: its last four words are zero.
[[gnu::always_inline]] inline bool IsShortRangeDraw(const DrawBuffersRange* range)
{
    uint64_t tail[2];
    std::memcpy(tail, reinterpret_cast<const unsigned char*>(range) + kGfxShortRangeDrawRecordSize, sizeof(tail));
    return (tail[0] | tail[1]) == 0;
}

// A short record written from a range that IsShortRangeDraw, and read back into the first
// 16 bytes of a range whose last four words are already zero: the marker goes on and comes
// off the first word in one vector addition.
[[gnu::always_inline]] inline void PutShortRangeDrawRecord(uint8_t* record, const DrawBuffersRange* range)
{
    using Words = uint32_t __attribute__((vector_size(16)));
    Words head;
    std::memcpy(&head, range, sizeof(head));
    head += Words{kGfxShortRangeDrawMarker, 0, 0, 0};
    std::memcpy(record, &head, sizeof(head));
}
[[gnu::always_inline]] inline void TakeShortRangeDrawRecord(const uint8_t* record, DrawBuffersRange& range)
{
    using Words = uint32_t __attribute__((vector_size(16)));
    Words head;
    std::memcpy(&head, record, sizeof(head));
    head -= Words{kGfxShortRangeDrawMarker, 0, 0, 0};
    std::memcpy(static_cast<void*>(&range), &head, sizeof(head));
}

// The owner of the kept name while the kept input has none: an address no caller's input
// has, so that a test of the name needs no test of a null owner.
inline constexpr unsigned char kGfxUnnamedInputOwner = 0;

struct GfxDrawInput
{
    // Draws of more streams always travel whole.
    static constexpr int kMaxStreams = 4;

    GfxBuffer* indexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
    uint32_t indexSize = 0;
    // -1 while nothing is kept; no draw matches a negative count.
    int32_t streamCount = -1;
    VertexStreamSource streams[kMaxStreams];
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
        if (count != streamCount || index != indexBuffer || size != indexSize || vertexDeclaration != declaration)
            return false;
        if (count == 2)
            return std::memcmp(vertexStreams, streams, 2 * sizeof(VertexStreamSource)) == 0;
        return count == 1 && std::memcmp(vertexStreams, streams, sizeof(VertexStreamSource)) == 0;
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
