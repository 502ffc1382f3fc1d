#pragma once
// Decoders of the compression types stored in asset archives (and in other engine
// data that uses the same types). Decompressors keep no state of their own, so one
// object per type serves every thread; progressive decoding keeps its state in a
// separate object owned by the caller.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;

    virtual int GetCompressionType() const = 0;
    // One complete compressed unit. On success the lengths become the bytes consumed
    // and produced.
    virtual bool DecompressMemory(const void* source, size_t* sourceLength, void* destination, size_t* destinationLength) = 0;
    // Prepares a progressive state, reusing (and resetting) the one passed in.
    virtual bool CreateStreamState(void** state) = 0;
    // The whole output the state will produce, when known: a decoder may then size its
    // window to it instead of to what the stream asks for.
    virtual void SetStreamOutputSize(void* state, uint64_t size)
    {
        (void)state;
        (void)size;
    }
    virtual void ReleaseStreamState(void* state) = 0;
    // Continues progressive decoding; the lengths become the input consumed and the
    // output produced.
    virtual bool DecompressStream(void* state, const void* source, size_t* sourceLength, void* destination, size_t* destinationLength, bool finish) = 0;
};

// Null for type 0 (stored plain) and, after logging an error, for types without a decoder.
IDecompressor* CreateDecompressor(uint32_t compressionType, MemLabelId label);
void DestroyDecompressor(IDecompressor* decompressor, MemLabelId label);

// Largest LZ4 block (stored or decoded) the decoder accepts.
inline constexpr size_t kLz4MaxBlockLength = 0x7FFFFFFE;
