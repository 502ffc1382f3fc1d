#include "Platform/GIKit/GIKitStream.h"

#include <cstring>

namespace Geo
{
bool IGeoInputStream::ReadRemainder(std::vector<uint8_t>& bytes, size_t maxBytes)
{
    // Byte by byte, because a read that cannot be served whole delivers nothing; the read
    // that finds the end leaves the stream not ok, as any read past its end does.
    uint8_t byte = 0;
    while (Read(&byte, 1, 1) == 1)
    {
        if (bytes.size() >= maxBytes)
            return false;
        bytes.push_back(byte);
    }
    return true;
}

bool HasBytesAhead(IGeoInputStream& stream, uint64_t length)
{
    if (length == 0)
        return stream.IsOk();
    uint64_t position = stream.Tell();
    if (position + length < position)
        return false;
    uint8_t last = 0;
    if (!stream.Seek(position + length - 1) || stream.Read(&last, 1, 1) != 1)
        return false;
    return stream.Seek(position) && stream.IsOk();
}

size_t GeoMemoryStream::Read(void* destination, size_t elementSize, size_t count)
{
    size_t length = elementSize * count;
    if (count != 0 && length / count != elementSize)
    {
        m_Ok = false;
        return 0;
    }
    if (length == 0)
        return 0;
    if (m_Position > m_Size || length > m_Size - m_Position)
    {
        m_Ok = false;
        return 0;
    }
    std::memcpy(destination, m_Bytes + m_Position, length);
    m_Position += length;
    return count;
}

bool GeoMemoryStream::Seek(uint64_t position)
{
    m_Position = position;
    return true;
}

size_t GeoMemoryStream::Write(const void* /*source*/, size_t /*elementSize*/, size_t /*count*/)
{
    m_Ok = false;
    return 0;
}
}
