#include "Runtime/GI/Enlighten/NuvroGeoStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/DebugAssert.h"

bool NuvroGeoStream::IsBuffered(uint64_t position, uint64_t length) const
{
    return position >= m_BufferStart && position - m_BufferStart <= m_BufferLength && length <= m_BufferLength - (position - m_BufferStart);
}

void NuvroGeoStream::MoveTo(uint64_t position)
{
    DebugAssert(m_BufferLength <= kBlockSize);
    // Both branches keep m_Origin + m_HeldAt equal to the position, modulo 2^64.
    if (IsBuffered(position, 0))
        m_HeldAt = size_t(kBlockSize - m_BufferLength + (position - m_BufferStart));
    else
        m_HeldAt = kBlockSize;
    m_Origin = position - m_HeldAt;
}

uint8_t* NuvroGeoStream::HeldBytes()
{
    return m_Buffer + (kBlockSize - m_BufferLength);
}

size_t NuvroGeoStream::ReadSlow(void* destination, size_t elementSize, size_t count)
{
    size_t length = 0;
    if (__builtin_mul_overflow(elementSize, count, &length))
    {
        m_Ok = false;
        return 0;
    }
    if (length == 0)
        return 0;
    DebugAssert(length > kBlockSize);
    return ReadDirect(static_cast<uint8_t*>(destination), length) ? count : 0;
}

bool NuvroGeoStream::ReadDirect(uint8_t* target, uint64_t length)
{
    m_End = true;
    return TransferDirect(length, [&](uint64_t at, uint64_t done, uint64_t chunk, uint64_t* moved) { m_File->Read(at, chunk, target + done, moved); });
}

bool NuvroGeoStream::FillBlockFor(uint64_t position, uint64_t length)
{
    if (IsBuffered(position, length))
        return true;
    uint64_t block = position / kBlockSize * kBlockSize;
    if (position + length > block + kBlockSize)
        return true;
    uint64_t read = 0;
    const bool filled = m_File->Read(block, kBlockSize, m_Buffer, &read);
    m_BufferStart = block;
    m_BufferLength = filled ? std::min(read, kBlockSize) : 0;
    // A short block moves to the end of the buffer, where the inline read's bound is.
    if (m_BufferLength < kBlockSize)
        std::memmove(m_Buffer + (kBlockSize - m_BufferLength), m_Buffer, size_t(m_BufferLength));
    MoveTo(position);
    if (!filled)
        m_Ok = false;
    return filled;
}

NuvroGeoStream::Fetched NuvroGeoStream::FetchSmall(size_t length)
{
    DebugAssert(length != 0 && length <= kBlockSize);
    const uint8_t* source = BufferSmallRead(length);
    return Fetched{source, m_HeldAt};
}

const uint8_t* NuvroGeoStream::BufferSmallRead(size_t length)
{
    const uint64_t position = Tell();
    if (!FillBlockFor(position, length))
        return nullptr;
    if (IsBuffered(position, length))
    {
        const uint8_t* source = HeldBytes() + (position - m_BufferStart);
        MoveTo(position + length);
        return source;
    }

    // The bytes straddle two blocks or run past the file's end: they are read straight from
    // the file, as a larger read is, into the buffer's end, which holds nothing meanwhile.
    m_BufferStart = position;
    m_BufferLength = 0;
    uint8_t* target = m_Buffer + (kBlockSize - length);
    if (!ReadDirect(target, length))
        return nullptr;
    m_BufferLength = length;
    MoveTo(position + length);
    return target;
}

template<typename Transfer>
bool NuvroGeoStream::TransferDirect(uint64_t length, Transfer transfer)
{
    uint64_t position = Tell();
    bool complete = true;
    for (uint64_t done = 0; done < length;)
    {
        uint64_t chunk = std::min(length - done, kMaxChunk);
        uint64_t moved = 0;
        transfer(position, done, chunk, &moved);
        // A chunk that moves nothing ends the transfer, whatever the file answered: it
        // would never finish otherwise.
        if (moved == 0)
        {
            m_Ok = false;
            complete = false;
            break;
        }
        moved = std::min(moved, chunk);
        done += moved;
        position += moved;
    }
    MoveTo(position);
    return complete;
}

bool NuvroGeoStream::Seek(uint64_t position)
{
    MoveTo(position);
    m_End = false;
    return true;
}

size_t NuvroGeoStream::Write(const void* source, size_t elementSize, size_t count)
{
    if (count != 0 && elementSize > SIZE_MAX / count)
    {
        m_Ok = false;
        return 0;
    }
    uint64_t length = uint64_t(elementSize) * count;
    if (length == 0)
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    const uint64_t start = Tell();
    const bool complete =
        TransferDirect(length, [&](uint64_t at, uint64_t done, uint64_t chunk, uint64_t* moved) { m_File->Write(at, chunk, bytes + done, moved); });
    // Keep the held block the same as the file where the written bytes overlap it, also
    // those of a write that stopped part of the way.
    const uint64_t written = Tell() - start;
    uint64_t from = std::max(start, m_BufferStart);
    uint64_t to = std::min(start + written, m_BufferStart + m_BufferLength);
    if (from < to)
        std::memcpy(HeldBytes() + (from - m_BufferStart), bytes + (from - start), size_t(to - from));
    return complete ? count : 0;
}
