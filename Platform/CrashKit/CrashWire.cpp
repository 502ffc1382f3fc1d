/*
 * Encodes protobuf fields into a fixed buffer that goes to the descriptor as it fills, and decodes
 * them again from a memory range. All output passes through Bytes, which counts and buffers, and
 * Flush alone calls write. The reader's methods move m_Data forward, so a caller reads a key and
 * then takes or skips the value that its wire type announces.
 */
#include "Platform/CrashKit/CrashWire.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

void CrashWireWriter::Byte(uint8_t value)
{
    Bytes(&value, 1);
}

void CrashWireWriter::Bytes(const void* data, size_t length)
{
    // Counted before the checks, so that a counting writer, which has no descriptor, still
    // measures the length MessageField needs.
    m_Count += length;
    if (m_FileDescriptor < 0 || m_Failed)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (length > 0)
    {
        // A full buffer is sent only when more bytes wait, so the chunk below is at least one byte
        // and the loop ends.
        if (m_Used == kBufferSize && !Flush())
            return;
        const size_t chunk = length < kBufferSize - m_Used ? length : kBufferSize - m_Used;
        memcpy(m_Buffer + m_Used, bytes, chunk);
        m_Used += chunk;
        bytes += chunk;
        length -= chunk;
    }
}

void CrashWireWriter::Varint(uint64_t value)
{
    // Ten groups of seven bits are enough for 64 bits. 300 becomes AC 02: the low seven bits,
    // 0x2C, with the continuation bit, then 2.
    uint8_t encoded[10];
    size_t length = 0;
    do
    {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        encoded[length++] = byte;
    } while (value != 0);
    Bytes(encoded, length);
}

void CrashWireWriter::StringField(uint8_t key, const char* text)
{
    const size_t length = text != nullptr ? strlen(text) : 0;
    Byte(key);
    Varint(static_cast<uint32_t>(length));
    Bytes(text, length);
}

bool CrashWireWriter::Flush()
{
    if (m_FileDescriptor < 0)
        return !m_Failed;
    size_t done = 0;
    while (done < m_Used && !m_Failed)
    {
        const ssize_t written = write(m_FileDescriptor, m_Buffer + done, m_Used - done);
        if (written > 0)
            done += static_cast<size_t>(written);
        else if (written < 0 && errno == EINTR)
            continue;
        else
            m_Failed = true;
    }
    m_Used = 0;
    return !m_Failed;
}

bool CrashWireReader::ReadVarint(uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 70; shift += 7)
    {
        if (m_Data == m_End)
            return false;
        const uint8_t byte = *m_Data++;
        // The tenth byte starts at bit 63 and has room for one bit; a larger value would overflow.
        if (shift == 63 && byte > 1)
            return false;
        value |= uint64_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

bool CrashWireReader::ReadKey(uint32_t& fieldNumber, uint32_t& wireType)
{
    uint64_t key = 0;
    if (!ReadVarint(key) || key > 0xFFFFFFFFu)
        return false;
    fieldNumber = static_cast<uint32_t>(key >> 3);
    wireType = static_cast<uint32_t>(key & 7);
    return fieldNumber != 0;
}

bool CrashWireReader::ReadLengthDelimited(const uint8_t*& data, size_t& size)
{
    uint64_t length = 0;
    // Compared in 64 bits before m_Data moves, so a huge length cannot carry the pointer past
    // m_End.
    if (!ReadVarint(length) || length > static_cast<uint64_t>(m_End - m_Data))
        return false;
    data = m_Data;
    size = static_cast<size_t>(length);
    m_Data += size;
    return true;
}

bool CrashWireReader::Skip(uint32_t wireType)
{
    uint64_t ignored = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    switch (wireType)
    {
        case 0:
            return ReadVarint(ignored);
        case 1:
        case 5:
        {
            const size_t width = wireType == 1 ? 8 : 4;
            if (static_cast<size_t>(m_End - m_Data) < width)
                return false;
            m_Data += width;
            return true;
        }
        case 2:
            return ReadLengthDelimited(data, size);
        default:
            return false;
    }
}
