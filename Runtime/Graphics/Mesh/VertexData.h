#pragma once
// A vertex data block: up to 14 typed channels laid out in up to 4 interleaved streams
// inside one 32-byte aligned allocation. Streams follow each other in stream order, each
// non-empty stream starts on a multiple of 16 bytes and holds vertexCount x stride bytes;
// 16 zeroed spare bytes follow the data so vectorised readers may load whole 16-byte units.
// Vertex v of channel c lives at data + stream offset + channel offset + v x stream stride.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Memory/MemoryManager.h"

struct GraphicsCaps;
class StreamReadTransfer;
class StreamWriteTransfer;
class TypeTreeTransfer;
class CheckedReadTransfer;

inline constexpr size_t kVertexDataAlignment = 32;
inline constexpr size_t kVertexDataSpareBytes = 16;

// A strided view of one channel; null with stride 1 when the channel has no data.
struct StrideIterator
{
    uint8_t* pointer = nullptr;
    uint32_t stride = 1;

    explicit operator bool() const { return pointer != nullptr; }
    template<typename T>
    T* As(uint32_t vertex) const { return reinterpret_cast<T*>(pointer + static_cast<size_t>(vertex) * stride); }
};

class VertexData
{
public:
    // Inline so records holding a VertexData can be built where only this header is seen.
    VertexData()
        : m_Channels{}, m_Streams{}, m_VertexSize(0), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0), m_BatchableLayout(true),
          m_OwnsData(true), m_Data(nullptr)
    {
    }
    ~VertexData() { FreeData(); }
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;
    // Lays out channelMask for the source's vertex count and fills it from the source.
    VertexData(const VertexData& source, uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    VertexData(const VertexData& source, uint32_t channelMask);

    void Swap(VertexData& other);
    // Every field but the data pointer.
    void CopyLayoutFrom(const VertexData& other);
    bool SameLayoutAs(const VertexData& other) const;

    void UpdateStreams();
    void SetLayout(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    void Resize(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    // Drops the data and lays out channelMask anew for a caller that writes every channel
    // of every vertex next: the vertex bytes are left as the allocation gives them (a
    // pattern when debug assertions are on), only the gaps between streams and the spare
    // bytes are zeroed, so a 2 MB block is not written twice.
    void ResetForOverwrite(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    // One channel at stream 0, offset 0; the caller sets the data pointer.
    void InitSingleChannel(uint32_t vertexCount, int channel, uint8_t format, int dimension);

    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelsLayout GetChannelsLayout() const;
    bool IsInChannelOrder() const;

    // Vertices [firstVertex, firstVertex + count) of the channels in mask become zero, and
    // the colours opaque white in whatever format they are stored.
    void FillVertices(uint32_t firstVertex, uint32_t count, uint32_t mask);
    void SwapEndianness();

    StrideIterator GetChannelIterator(int channel, uint32_t firstVertex = 0) const;
    // Null unless the channel has the format and at least minimumDimension components.
    StrideIterator GetChannelIterator(int channel, uint8_t format, int minimumDimension, uint32_t firstVertex = 0) const;

    // Stream form: vertex count, 14 channel records, alignment, the byte count and the bytes.
    // A byte count that differs from vertexCount x stride of the stored layout is an error,
    // except no bytes at all when the bytes may be streamed from elsewhere: the layout is
    // then kept without data (HasLayoutWithoutData) for the reader to decide.
    bool TransferRead(StreamReadTransfer& transfer, bool mayStreamData = false);
    void TransferWrite(StreamWriteTransfer& transfer) const;
    // The record "VertexData" (version 2) as the field `name`: "m_VertexCount",
    // "m_Channels" (ChannelInfo: "stream", "offset", "format", "dimension") and the bytes
    // as "m_DataSize".
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name) const;
    // Reads the field `name` against its stored tree, including the version-1 forms (a
    // legacy channel order, or only a mask of six legacy channels). An absent field
    // keeps the data; a refused layout or byte count leaves it empty and answers false.
    bool TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, bool mayStreamData = false);
    // A layout of vertices whose bytes are elsewhere (or missing).
    bool HasLayoutWithoutData() const { return m_Data == nullptr && m_VertexCount != 0; }
    // Empties a layout whose bytes were never read, with the reader's error.
    void RejectMissingData();

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int channel) const { return (m_CurrentChannels >> channel) & 1; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint64_t GetDataSize() const { return m_DataSize; }
    bool IsBatchableLayout() const { return m_BatchableLayout; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    // For a single-channel wrapper over a caller's array; the wrapper never frees it.
    void SetExternalData(uint8_t* data) { m_Data = data; m_OwnsData = false; }

private:
    void FreeData()
    {
        if (m_Data != nullptr && m_OwnsData)
            FreeLabeled(m_Data, kMemVertexData);
        m_Data = nullptr;
        m_OwnsData = true;
    }
    void ClearChannels()
    {
        for (ChannelInfo& channel : m_Channels)
            channel = ChannelInfo();
    }
    // False when the memory could not be had: the block is then empty (no vertices, no
    // bytes) and keeps only its channels.
    bool AllocateZeroed(uint64_t size);
    // The same for a caller that writes every byte of the block: only the spare bytes
    // past it are zeroed.
    bool AllocateForOverwrite(uint64_t size);
    void EmptyAfterFailedAllocation();
    // Empties the block after a refused read, naming why.
    void RejectStoredData(const char* reason);
    bool HasValidStoredLayout() const;
    // FillVertices' colours, the range already inside the vertices.
    void FillColorsWhite(uint32_t firstVertex, uint32_t count);

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint64_t m_DataSize;
    bool m_BatchableLayout;
    bool m_OwnsData;
    uint8_t* m_Data;
};

// Single-stream channel records for mask; channels only in extraMask copy the last record
// built from mask so a consumer asking for them reads valid data. Returns the stride.
uint32_t BuildChannelInfo(ChannelInfo* outChannels, const VertexChannelsLayout& formats, uint32_t mask, uint32_t extraMask);
uint32_t BuildChannelInfo(ChannelInfo* outChannels, const VertexChannelsLayout& formats, uint32_t mask, uint32_t defaultMask, uint32_t aliasMask);
uint32_t BuildDefaultChannelInfo(ChannelInfo* outChannels, uint32_t mask, uint32_t extraMask);

// Proposes per channel a format and dimension the device accepts; the caller applies the
// result with Resize, which converts the data.
void AdaptVertexFormatsToDevice(const GraphicsCaps& caps, const VertexData& vertexData, VertexChannelsLayout& outChannelsLayout, uint32_t& outChangedMask);
