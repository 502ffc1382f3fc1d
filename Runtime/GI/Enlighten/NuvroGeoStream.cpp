#include "Runtime/GI/Enlighten/NuvroGeoStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/File/FileSystem.h"

bool NuvroGeoStream::IsBuffered(uint64_t position, uint64_t length) const
{
    return position >= m_BufferStart && position - m_BufferStart <= m_BufferLength && length <= m_BufferLength - (position - m_BufferStart);
}

size_t NuvroGeoStream::ReadSlow(void* destination, size_t elementSize, size_t count)
{
    size_t total = 0;
    if (__builtin_mul_overflow(elementSize, count, &total))
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t length = total;
    if (length == 0)
        return 0;

    if (!IsBuffered(m_Position, length))
    {
        uint64_t block = m_Position / kBlockSize * kBlockSize;
        if (m_Position + length <= block + kBlockSize)
        {
            uint64_t read = 0;
            if (!m_File->Read(block, kBlockSize, m_Buffer, &read))
            {
                m_BufferLength = 0;
                m_Ok = false;
                return 0;
            }
            m_BufferStart = block;
            m_BufferLength = std::min(read, kBlockSize);
        }
    }
    if (IsBuffered(m_Position, length))
    {
        std::memcpy(destination, m_Buffer + (m_Position - m_BufferStart), size_t(length));
        m_Position += length;
        return count;
    }

    m_End = true;
    uint8_t* target = static_cast<uint8_t*>(destination);
    return TransferDirect(length, [&](uint64_t done, uint64_t chunk, uint64_t* moved) { m_File->Read(m_Position, chunk, target + done, moved); }) ? count : 0;
}

template<typename Transfer>
bool NuvroGeoStream::TransferDirect(uint64_t length, Transfer transfer)
{
    for (uint64_t done = 0; done < length;)
    {
        uint64_t chunk = std::min(length - done, kMaxChunk);
        uint64_t moved = 0;
        transfer(done, chunk, &moved);
        // A chunk that moves nothing ends the transfer, whatever the file answered: it
        // would never finish otherwise.
        if (moved == 0)
        {
            m_Ok = false;
            return false;
        }
        moved = std::min(moved, chunk);
        done += moved;
        m_Position += moved;
    }
    return true;
}

bool NuvroGeoStream::Seek(uint64_t position)
{
    m_Position = position;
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
    uint64_t start = m_Position;
    if (!TransferDirect(length, [&](uint64_t done, uint64_t chunk, uint64_t* moved) { m_File->Write(m_Position, chunk, bytes + done, moved); }))
        return 0;
    // Keep the held block the same as the file where the write overlapped it.
    uint64_t from = std::max(start, m_BufferStart);
    uint64_t to = std::min(start + length, m_BufferStart + m_BufferLength);
    if (from < to)
        std::memcpy(m_Buffer + (from - m_BufferStart), bytes + (from - start), size_t(to - from));
    return count;
}
