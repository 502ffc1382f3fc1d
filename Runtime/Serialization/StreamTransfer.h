#pragma once
// The stream visitors: fields in declaration order as a packed little-endian byte
// stream (big-endian under kSwapEndianess) over the block-cached cursors. Arrays and
// strings are a 32-bit signed count followed by the elements; Align pads the stream
// position to a multiple of 4. A read past the end delivers zeros and marks the
// reader failed (the cursor logs the corruption message once).

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Math/EightLanes.h"
#include "Runtime/Math/SixteenLanes.h"
#include "Runtime/Serialization/CachedReader.h"
#include "Runtime/Serialization/CachedWriter.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/MemoryCacheWriter.h"
#include "Runtime/Serialization/TransferFwd.h"

struct StreamingInfo;

namespace transfer_detail
{
template<typename T>
T ByteSwap(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
    {
        unsigned char swap = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = swap;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
} // namespace transfer_detail

class StreamWriteTransfer
{
public:
    // Writes into its own byte array.
    explicit StreamWriteTransfer(int options = 0);
    // Writes through a provider owned by the caller.
    StreamWriteTransfer(CacheWriterBase& provider, int options);
    StreamWriteTransfer(const StreamWriteTransfer&) = delete;
    StreamWriteTransfer& operator=(const StreamWriteTransfer&) = delete;

    int GetOptions() const { return m_Options; }
    bool IsSerializingForFile() const { return (m_Options & kSerializedFile) != 0; }
    bool ConvertEndianess() const { return (m_Options & kSwapEndianess) != 0; }
    void* GetUserData() const { return m_UserData; }
    int GetTargetPlatform() const { return m_TargetPlatform; }

    void WriteDirect(const void* data, size_t size) { m_Cache.WriteBulk(data, size); }
    template<typename T>
    void Write(T value)
    {
        if (m_Options & kSwapEndianess)
            value = transfer_detail::ByteSwap(value);
        m_Cache.Write<sizeof(T)>(&value);
    }
    void WriteCount(int32_t count) { Write<int32_t>(count); }
    void WriteString(const std::string& text) { WriteString(text.data(), text.size()); }
    void WriteString(const char* text, size_t size);
    // A typeless block: the count, the bytes, then alignment.
    void TransferTypelessData(int32_t count, const void* data);
    void TransferStreamingInfo(const StreamingInfo& info);
    void Align() { m_Cache.Align(); }
    uint64_t GetPosition() const { return m_Cache.GetPosition(); }

    // Ends writing through the provider; the caller's bytes are then complete.
    bool Complete() { return m_Cache.Complete(); }
    // After Complete: writes again from the provider's first byte, as a new transfer over
    // it would, over what was written before.
    void Restart() { m_Cache.Init(*m_Cache.GetProvider()); }
    // The bytes written so far (own array only).
    const std::vector<unsigned char>& GetData() const;
    BlockCacheWriter& GetCachedWriter() { return m_Cache; }

private:
    int m_Options;
    void* m_UserData = nullptr;
    int m_TargetPlatform = -2;
    dynamic_array<uint8_t> m_Buffer;
    MemoryCacheWriter m_OwnWriter;
    BlockCacheWriter m_Cache;
    mutable std::vector<unsigned char> m_Snapshot;
};

class StreamReadTransfer
{
public:
    // Reads a byte range owned by the caller.
    StreamReadTransfer(const void* data, size_t size, int options = 0);
    // Reads [position, position + size) of a provider owned by the caller.
    StreamReadTransfer(CacheReaderBase& provider, uint64_t position, uint64_t size, int options);
    StreamReadTransfer(const StreamReadTransfer&) = delete;
    StreamReadTransfer& operator=(const StreamReadTransfer&) = delete;
    ~StreamReadTransfer();

    int GetOptions() const { return m_Options; }
    bool IsSerializingForFile() const { return (m_Options & kSerializedFile) != 0; }
    bool ConvertEndianess() const { return (m_Options & kSwapEndianess) != 0; }
    void* GetUserData() const { return m_UserData; }
    MemLabelId GetMemLabel() const { return m_Label; }
    void SetMemLabel(MemLabelId label) { m_Label = label; }

    bool HasFailed() const { return m_Cache.IsOutOfBounds(); }
    size_t GetPosition() const { return static_cast<size_t>((m_Ended ? m_EndPosition : m_Cache.GetPosition()) - m_Start); }
    size_t GetRemaining() const { return static_cast<size_t>(m_Cache.GetRemaining()); }

    bool ReadDirect(void* destination, size_t size)
    {
        m_Cache.ReadBulk(destination, size);
        return !m_Cache.IsOutOfBounds();
    }
    template<typename T>
    T Read()
    {
        T value = m_Cache.ReadValue<T>();
        // Swapped streams are the rare ones: the plain path is laid out straight through.
        if (__builtin_expect((m_Options & kSwapEndianess) != 0, 0))
            value = transfer_detail::ByteSwap(value);
        return value;
    }
    // count values of a plain type in one copy, each swapped afterwards under
    // kSwapEndianess: the same values and failure as count calls of Read<T>, which
    // the run falls back to when it does not fit the remaining bytes.
    template<typename T>
    bool ReadRun(T* destination, size_t count)
    {
        static_assert(std::is_trivially_copyable_v<T>, "runs hold plain values");
        if (count > m_Cache.GetRemaining() / sizeof(T))
        {
            for (size_t i = 0; i < count; ++i)
                destination[i] = Read<T>();
            return !HasFailed();
        }
        m_Cache.ReadBulk(destination, count * sizeof(T));
        if constexpr (sizeof(T) > 1)
        {
            if (m_Options & kSwapEndianess)
            {
                for (size_t i = 0; i < count; ++i)
                    destination[i] = transfer_detail::ByteSwap(destination[i]);
            }
        }
        return !HasFailed();
    }
    // count values of a plain type, each handed to visit(value) in order: the same
    // values and failure as count calls of Read<T>. The room is checked once for each
    // stretch of values inside the current block rather than once a value, so a loop
    // over the caller's bytes runs unchecked; a value crossing a block, or any value
    // after a failure, takes Read<T>. visit must neither read from this transfer nor
    // write to the bytes it reads.
    template<typename T, typename Visit>
    void ReadEach(size_t count, Visit&& visit)
    {
        static_assert(std::is_trivially_copyable_v<T>, "runs hold plain values");
        const bool swap = (m_Options & kSwapEndianess) != 0;
        while (count != 0)
        {
            const size_t room = m_Cache.GetInlineAvailable() / sizeof(T);
            const size_t inBlock = count < room ? count : room;
            if (inBlock == 0)
            {
                visit(Read<T>());
                --count;
                continue;
            }
            const uint8_t* bytes = m_Cache.GetInlineBytes();
            if (__builtin_expect(swap, 0))
                VisitUnchecked<T, true>(bytes, inBlock, visit);
            else if (ProcessorHasSixteenLanes())
                VisitUncheckedSixteenLanes<T>(bytes, inBlock, visit);
            else if (ProcessorHasEightLanes())
                VisitUncheckedEightLanes<T>(bytes, inBlock, visit);
            else
                VisitUnchecked<T, false>(bytes, inBlock, visit);
            m_Cache.AdvanceInline(inBlock * sizeof(T));
            count -= inBlock;
        }
    }
    // A length that does not fit the remaining bytes fails without allocating.
    bool ReadString(std::string& text);
    // An element count is usable when at least minimumElementSize bytes per element remain.
    bool ReadCount(int32_t& count, size_t minimumElementSize);
    // Copies count bytes, or skips them when destination is null, then aligns.
    bool TransferTypelessData(int32_t count, void* destination);
    // Reads a typeless block's count and bytes into a caller's array.
    bool ReadTypeless(dynamic_array<uint8_t>& data);
    bool TransferStreamingInfo(StreamingInfo& info);
    void Align() { m_Cache.Align(); }
    void Skip(uint64_t count) { m_Cache.Skip(count); }
    // Ends reading; the stream position reached, from the start of the range.
    uint64_t End();
    // The same, leaving the block under the cursor locked for a Restart (End or the
    // destructor unlocks it).
    uint64_t EndKeepingBlock()
    {
        if (!m_Ended)
        {
            m_Ended = true;
            m_BlockKept = true;
            m_EndPosition = m_Cache.EndKeepingBlock();
        }
        return m_EndPosition - m_Start;
    }
    // Ends reading and goes on with [position, position + size) of provider, as a new
    // transfer over it would; the options, the user data and the memory label stay. A
    // block the provider still holds and the new range starts in stays locked.
    void Restart(CacheReaderBase& provider, uint64_t position, uint64_t size)
    {
        EndKeepingBlock();
        if (m_BlockKept)
            m_Cache.Restart(provider, position, size);
        else
            m_Cache.Init(provider, position, size);
        m_BlockKept = false;
        m_Ended = false;
        m_EndPosition = 0;
        m_Start = position;
    }
    BlockCacheReader& GetCachedReader() { return m_Cache; }
    // Marks the stream damaged: every later read delivers zeros.
    void MarkFailed();

private:
    template<typename T, bool Swap, typename Visit>
    static void VisitUnchecked(const uint8_t* bytes, size_t count, Visit& visit)
    {
        for (size_t i = 0; i < count; ++i)
        {
            T value;
            std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
            if constexpr (Swap)
                value = transfer_detail::ByteSwap(value);
            visit(value);
        }
    }

    // The plain loop again, compiled for sixteen- and for eight-lane processors, so that the
    // caller's visitor, inlined into it, is vectorised with their wider registers and
    // widening loads. The bytes are marked unaliased so that a visitor's running total
    // stays in registers although this loop is not inlined into its caller. Integer results
    // are the same on every target, and float arithmetic is neither fused nor reordered.
#if defined(__x86_64__) || defined(__i386__)
#define NUVRO_STREAM_SIXTEEN_LANES __attribute__((target("avx512f")))
#define NUVRO_STREAM_EIGHT_LANES __attribute__((target("avx2")))
#else
#define NUVRO_STREAM_SIXTEEN_LANES
#define NUVRO_STREAM_EIGHT_LANES
#endif
    template<typename T, typename Visit>
    NUVRO_STREAM_SIXTEEN_LANES static void VisitUncheckedSixteenLanes(const uint8_t* __restrict bytes, size_t count, Visit& visit)
    {
        for (size_t i = 0; i < count; ++i)
        {
            T value;
            std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
            visit(value);
        }
    }
    template<typename T, typename Visit>
    NUVRO_STREAM_EIGHT_LANES static void VisitUncheckedEightLanes(const uint8_t* __restrict bytes, size_t count, Visit& visit)
    {
        for (size_t i = 0; i < count; ++i)
        {
            T value;
            std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
            visit(value);
        }
    }
#undef NUVRO_STREAM_SIXTEEN_LANES
#undef NUVRO_STREAM_EIGHT_LANES

    int m_Options;
    void* m_UserData = nullptr;
    MemLabelId m_Label = kMemDefault;
    uint64_t m_Start = 0;
    bool m_Ended = false;
    // Ended with the block left locked.
    bool m_BlockKept = false;
    uint64_t m_EndPosition = 0;
    dynamic_array<uint8_t> m_External;
    MemoryCacheReader m_OwnReader;
    BlockCacheReader m_Cache;
};
