/*
 * Holds the larger operations of the stream writer and reader, which move their bytes through
 * m_Cache over either an internal memory provider or the caller's. Strings and typeless blocks are
 * written as a count, the bytes and padding, and the read side checks a count against the
 * remaining bytes before using it. A bad count marks the cache out of bounds, and that state is
 * what HasFailed reports.
 */
#include "Runtime/Serialization/StreamTransfer.h"

#include <algorithm>

#include "Runtime/Serialization/StreamingInfo.h"

StreamWriteTransfer::StreamWriteTransfer(int options) : m_Options(options), m_Buffer(kMemSerialization), m_OwnWriter(m_Buffer)
{
    m_Cache.Init(m_OwnWriter);
}

StreamWriteTransfer::StreamWriteTransfer(CacheWriterBase& provider, int options)
    : m_Options(options), m_Buffer(kMemSerialization), m_OwnWriter(m_Buffer)
{
    // The internal writer exists here too but is not attached, so m_Buffer receives none of the
    // bytes.
    m_Cache.Init(provider);
}

void StreamWriteTransfer::WriteString(const char* text, size_t size)
{
    // The count is subject to byte swapping, the text is not, and no terminator is added. From an
    // aligned position, "abc" takes 4 + 3 + 1 = 8 bytes.
    Write<int32_t>(static_cast<int32_t>(size));
    WriteDirect(text, size);
    Align();
}

void StreamWriteTransfer::TransferTypelessData(int32_t count, const void* data)
{
    Write<int32_t>(count);
    // With a count of 0 the pointer is not used, so it may be null.
    if (count > 0)
        WriteDirect(data, static_cast<size_t>(count));
    Align();
}

void StreamWriteTransfer::TransferStreamingInfo(const StreamingInfo& info)
{
    Write<uint32_t>(info.offset);
    Write<uint32_t>(info.size);
    WriteString(info.path.c_str(), info.path.size());
}

const std::vector<unsigned char>& StreamWriteTransfer::GetData() const
{
    const size_t written = static_cast<size_t>(m_Cache.GetPosition());
    // The copy is cut to the size of m_Buffer. A later call refills the same snapshot, so a
    // reference kept from an earlier call sees the new contents.
    m_Snapshot.assign(m_Buffer.data(), m_Buffer.data() + std::min(written, m_Buffer.size()));
    return m_Snapshot;
}

// The caller's bytes are one block, so that a read never leaves the inline path to
// change blocks while it stays inside them.
StreamReadTransfer::StreamReadTransfer(const void* data, size_t size, int options) : m_Options(options), m_OwnReader(m_External, size)
{
    static uint8_t empty = 0;
    // Null data gets the address of a static byte instead, which gives an empty range a real
    // address; size must be 0 in that case.
    uint8_t* bytes = data != nullptr ? static_cast<uint8_t*>(const_cast<void*>(data)) : &empty;
    m_External.assign_external(bytes, bytes + size);
    m_Cache.Init(m_OwnReader, 0, size);
}

StreamReadTransfer::StreamReadTransfer(CacheReaderBase& provider, uint64_t position, uint64_t size, int options)
    : m_Options(options), m_Start(position), m_OwnReader(m_External)
{
    m_Cache.Init(provider, position, size);
}

StreamReadTransfer::~StreamReadTransfer()
{
    End();
}

uint64_t StreamReadTransfer::End()
{
    if (!m_Ended)
    {
        m_Ended = true;
        m_EndPosition = m_Cache.End();
    }
    else if (m_BlockKept)
        m_Cache.End();
    m_BlockKept = false;
    return m_EndPosition - m_Start;
}

void StreamReadTransfer::MarkFailed()
{
    m_Cache.MarkOutOfBounds();
}

bool StreamReadTransfer::ReadString(std::string& text)
{
    const int32_t length = Read<int32_t>();
    // A refused length leaves text as it was.
    if (HasFailed() || length < 0 || static_cast<uint64_t>(length) > m_Cache.GetRemaining())
    {
        MarkFailed();
        return false;
    }
    text.resize(static_cast<size_t>(length));
    if (length != 0)
        ReadDirect(text.data(), static_cast<size_t>(length));
    Align();
    return !HasFailed();
}

bool StreamReadTransfer::ReadCount(int32_t& count, size_t minimumElementSize)
{
    count = Read<int32_t>();
    const uint64_t perElement = minimumElementSize == 0 ? 1 : minimumElementSize;
    // Dividing the remaining bytes avoids an overflow that multiplying the count could cause. With
    // 20 bytes left and a minimum of 8, a count of 2 passes and 3 fails.
    if (HasFailed() || count < 0 || static_cast<uint64_t>(count) > m_Cache.GetRemaining() / perElement)
    {
        MarkFailed();
        count = 0;
        return false;
    }
    return true;
}

// Unlike the write side, this does not handle the count itself: the caller must have read it from
// the stream already.
bool StreamReadTransfer::TransferTypelessData(int32_t count, void* destination)
{
    if (count < 0 || static_cast<uint64_t>(count) > m_Cache.GetRemaining())
    {
        MarkFailed();
        return false;
    }
    if (destination != nullptr)
        ReadDirect(destination, static_cast<size_t>(count));
    else
        Skip(static_cast<uint64_t>(count));
    Align();
    return !HasFailed();
}

bool StreamReadTransfer::ReadTypeless(dynamic_array<uint8_t>& data)
{
    int32_t count = 0;
    if (!ReadCount(count, 1))
        return false;
    data.resize_uninitialized(static_cast<size_t>(count));
    // For an empty array whose data pointer is null, this takes the skip path with 0 bytes, so the
    // result is the same.
    return TransferTypelessData(count, data.data());
}

bool StreamReadTransfer::TransferStreamingInfo(StreamingInfo& info)
{
    info.offset = Read<uint32_t>();
    info.size = Read<uint32_t>();
    std::string path;
    const bool read = ReadString(path);
    // info is overwritten even when the path fails to read; a refused length leaves the path
    // empty.
    info.path = core::string(path.c_str(), path.size());
    return read;
}
