/*
 * Decodes compressed archive blocks with the LZMA SDK and LZ4 behind one interface, whose
 * implementation CreateDecompressor picks by type. A complete block goes through DecompressMemory.
 * LZMA can also be decoded in pieces: CreateStreamState, optionally SetStreamOutputSize,
 * DecompressStream as often as needed, then ReleaseStreamState. The first DecompressStream call
 * reads the properties and allocates the window, so the output size has to be known by then.
 */
#include "Runtime/Archive/Decompressor.h"

#include <algorithm>
#include <cstring>

#include <lz4.h>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

#include "LzmaDec.h"

namespace
{
void* LzmaAlloc(void*, size_t size)
{
    return NUVRO_MALLOC_ALIGNED(kMemFile, size, 16);
}

// Uses the same label as LzmaAlloc, so the two have to change together.
void LzmaFree(void*, void* address)
{
    NUVRO_FREE(kMemFile, address);
}

ISzAlloc g_LzmaAllocator = {LzmaAlloc, LzmaFree};

// The decoder reads smaller dictionary sizes as this one.
constexpr uint64_t kLzmaSmallestDictionary = 4096;

// Lives in raw memory without a constructor, so CreateStreamState has to set each field before
// use.
struct LzmaStreamState
{
    CLzmaDec decoder;
    // True once the properties were accepted and the decoder owns its tables and window. It
    // decides whether there is anything to free and whether the next input starts with properties.
    bool initialized;
    uint64_t outputSize; // UINT64_MAX when unknown
};

class LzmaDecompressor final : public IDecompressor
{
public:
    int GetCompressionType() const override { return kCompressionLzma; }

    bool DecompressMemory(const void* source, size_t* sourceLength, void* destination, size_t* destinationLength) override
    {
        if (*sourceLength < LZMA_PROPS_SIZE)
            return false;
        const Byte* bytes = static_cast<const Byte*>(source);
        // The properties lead the block and are not part of the coded data: a source of 105 bytes
        // leaves 100 for the decoder. The check above keeps this subtraction from wrapping.
        SizeT inLength = *sourceLength - LZMA_PROPS_SIZE;
        SizeT outLength = *destinationLength;
        ELzmaStatus status;
        // The one-call decoder decodes into the destination itself, so only the
        // probability tables are allocated whatever the dictionary size says.
        SRes result = LzmaDecode(static_cast<Byte*>(destination), &outLength, bytes + LZMA_PROPS_SIZE, &inLength, bytes, LZMA_PROPS_SIZE,
                                 LZMA_FINISH_ANY, &status, &g_LzmaAllocator);
        // With LZMA_FINISH_ANY a full destination counts as success even if the stream could go
        // on, so callers compare the returned length with the one they expect. On failure both
        // lengths keep their input values.
        if (result != SZ_OK)
            return false;
        *sourceLength = inLength + LZMA_PROPS_SIZE;
        *destinationLength = outLength;
        return true;
    }

    bool CreateStreamState(void** state) override
    {
        LzmaStreamState* lzma = static_cast<LzmaStreamState*>(*state);
        if (lzma == nullptr)
        {
            lzma = static_cast<LzmaStreamState*>(NUVRO_MALLOC(kMemFile, sizeof(LzmaStreamState)));
            LzmaDec_Construct(&lzma->decoder);
        }
        else if (lzma->initialized)
        {
            // The old window goes too, since the next stream brings its own properties and may
            // need another size.
            LzmaDec_Free(&lzma->decoder, &g_LzmaAllocator);
            LzmaDec_Construct(&lzma->decoder);
        }
        lzma->initialized = false;
        // Forgets the size of the previous stream, which could otherwise make the window too small
        // for the next one. With this value the stream's own dictionary size is used.
        lzma->outputSize = UINT64_MAX;
        *state = lzma;
        return true;
    }

    // Has to follow CreateStreamState, which clears the size, and precede the first
    // DecompressStream, which is the one that uses it.
    void SetStreamOutputSize(void* state, uint64_t size) override
    {
        if (state != nullptr)
            static_cast<LzmaStreamState*>(state)->outputSize = size;
    }

    void ReleaseStreamState(void* state) override
    {
        LzmaStreamState* lzma = static_cast<LzmaStreamState*>(state);
        if (lzma == nullptr)
            return;
        if (lzma->initialized)
            LzmaDec_Free(&lzma->decoder, &g_LzmaAllocator);
        NUVRO_FREE(kMemFile, lzma);
    }

    bool DecompressStream(void* state, const void* source, size_t* sourceLength, void* destination, size_t* destinationLength, bool) override
    {
        // Blocks need not end with an end mark, so the finish flag asks nothing more.
        LzmaStreamState* lzma = static_cast<LzmaStreamState*>(state);
        if (lzma == nullptr)
            return false;
        // The decoder does pointer arithmetic on its input even when there is none.
        static const Byte kNoInput = 0;
        const Byte* input = source != nullptr ? static_cast<const Byte*>(source) : &kNoInput;
        // A null source counts as no input whatever its length says; on a fresh state the call
        // then fails for want of properties.
        size_t inputLeft = source != nullptr ? *sourceLength : 0;
        size_t consumed = 0;
        if (!lzma->initialized)
        {
            // Nothing is buffered between calls, so the properties must arrive in one piece. The
            // state is unchanged by this refusal and a later call may start again with more input.
            if (inputLeft < LZMA_PROPS_SIZE)
                return false;
            CLzmaProps props;
            if (LzmaProps_Decode(&props, input, LZMA_PROPS_SIZE) != SZ_OK)
                return false;
            // The dictionary is a ring buffer of this size; refuse sizes a real
            // archive block never needs rather than allocate them.
            if (props.dicSize > kArchiveMaxLzmaDictionarySize)
                return false;
            // No match reaches back further than the output produced, so a window of
            // the whole output suffices: a stream of a small block that asks for a
            // large dictionary gets one of the block's size.
            Byte allocated[LZMA_PROPS_SIZE];
            std::memcpy(allocated, input, LZMA_PROPS_SIZE);
            // For a 64 MB dictionary, an output of 50000 bytes gives a window of 50000 and one of
            // 100 bytes gives 4096. The cast cannot lose bits, because the output size is below a
            // 32-bit dictionary size here.
            if (props.dicSize > lzma->outputSize)
            {
                const uint32_t window = uint32_t(std::max<uint64_t>(lzma->outputSize, kLzmaSmallestDictionary));
                // Bytes 1 to 4 hold the size, lowest byte first: 50000 is 0xC350 and is stored as
                // 50 C3 00 00. Byte 0 holds the coding parameters and must stay as it is.
                for (int byte = 0; byte < 4; ++byte)
                    allocated[1 + byte] = Byte(window >> (8 * byte));
            }
            if (LzmaDec_Allocate(&lzma->decoder, allocated, LZMA_PROPS_SIZE, &g_LzmaAllocator) != SZ_OK)
                return false;
            LzmaDec_Init(&lzma->decoder);
            // Set only after the allocation succeeded, so release and reset free only what the
            // decoder really holds.
            lzma->initialized = true;
            input += LZMA_PROPS_SIZE;
            inputLeft -= LZMA_PROPS_SIZE;
            // The properties count as consumed, so the caller's next piece starts behind them.
            consumed = LZMA_PROPS_SIZE;
        }

        Byte* output = static_cast<Byte*>(destination);
        size_t outputLeft = *destinationLength;
        size_t produced = 0;
        while (outputLeft > 0)
        {
            SizeT inStep = inputLeft;
            SizeT outStep = outputLeft;
            ELzmaStatus status;
            SRes result = LzmaDec_DecodeToBuf(&lzma->decoder, output + produced, &outStep, input, &inStep,
                                              LZMA_FINISH_ANY, &status);
            input += inStep;
            inputLeft -= inStep;
            consumed += inStep;
            produced += outStep;
            outputLeft -= outStep;
            // The caller's lengths are not updated on an error, though some output may already
            // have been written.
            if (result != SZ_OK)
                return false;
            // Running out of input is no error: the call succeeds with a short output and the
            // caller goes on with the next piece.
            if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
                break;
            // A round that moves nothing would repeat for ever.
            if (inStep == 0 && outStep == 0)
                break;
        }
        *sourceLength = consumed;
        *destinationLength = produced;
        return true;
    }
};

class Lz4Decompressor final : public IDecompressor
{
public:
    int GetCompressionType() const override { return kCompressionLz4; }

    bool DecompressMemory(const void* source, size_t* sourceLength, void* destination, size_t* destinationLength) override
    {
        // The LZ4 call takes int lengths; this limit keeps both casts below from overflowing.
        if (*sourceLength > kLz4MaxBlockLength || *destinationLength > kLz4MaxBlockLength)
            return false;
        int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination), static_cast<int>(*sourceLength),
                                           static_cast<int>(*destinationLength));
        // Negative means malformed data or a destination that is too small. Zero is refused as
        // well, so a block that decodes to nothing counts as a failure. The source length needs no
        // update on success, as LZ4 has to use up the whole input.
        if (produced <= 0)
            return false;
        *destinationLength = static_cast<size_t>(produced);
        return true;
    }

    // LZ4 blocks are decoded only whole. The refusal leaves the caller's state pointer untouched.
    bool CreateStreamState(void**) override { return false; }
    void ReleaseStreamState(void*) override {}
    bool DecompressStream(void*, const void*, size_t*, void*, size_t*, bool) override { return false; }
};
}  // namespace

IDecompressor* CreateDecompressor(uint32_t compressionType, MemLabelId label)
{
    switch (compressionType)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLzma:
            return NuvroNew<LzmaDecompressor>(label);
        // Both types share one decoder, which reports kCompressionLz4 for either, so the reported
        // type may differ from the requested one.
        case kCompressionLz4:
        case kCompressionLz4Alt:
            return NuvroNew<Lz4Decompressor>(label);
        default:
            ErrorString(FormatString("Decompressing this format (%d) is not supported on this platform.", static_cast<int>(compressionType)).c_str());
            return nullptr;
    }
}

// The label is passed again because the object does not store it. Null is accepted, so a result of
// CreateDecompressor can be handed over unchecked.
void DestroyDecompressor(IDecompressor* decompressor, MemLabelId label)
{
    if (decompressor != nullptr)
        NuvroDelete(decompressor, label);
}
