#pragma once
// The streams the kit's readers consume. Positions are byte offsets from the start of
// the stream; a failed transfer leaves the stream not ok, and every later check of IsOk
// fails, so a reader can test once after a run of field reads.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Geo
{
class IGeoInputStream
{
public:
    virtual ~IGeoInputStream() = default;
    // Reads count elements of elementSize bytes; returns count, or 0 when the stream
    // could not deliver them all.
    virtual size_t Read(void* destination, size_t elementSize, size_t count) = 0;
    // Appends everything from the position to the end of the stream, at most maxBytes
    // (false when more remained). The stream is not ok afterwards: the end was read past.
    virtual bool ReadRemainder(std::vector<uint8_t>& bytes, size_t maxBytes);
    virtual uint64_t Tell() = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual bool IsEof() = 0;
    virtual bool IsOk() = 0;
};

class IGeoStream : public IGeoInputStream
{
public:
    virtual size_t Write(const void* source, size_t elementSize, size_t count) = 0;
};

// True when length more bytes follow the position. Reads the last of them and returns
// to the position, so a length taken from the data is checked against what is really
// there before anything is allocated for it; when they are missing the stream is left
// not ok, as any short read leaves it (a length that runs past the largest position is
// refused before any read).
bool HasBytesAhead(IGeoInputStream& stream, uint64_t length);

// A stream over bytes in memory, which it does not own.
class GeoMemoryStream : public IGeoStream
{
public:
    GeoMemoryStream(const void* bytes, size_t size) : m_Bytes(static_cast<const uint8_t*>(bytes)), m_Size(size) {}

    size_t Read(void* destination, size_t elementSize, size_t count) override;
    uint64_t Tell() override { return m_Position; }
    bool Seek(uint64_t position) override;
    bool IsEof() override { return m_Position >= m_Size; }
    bool IsOk() override { return m_Ok; }
    // Memory streams are read-only: writing fails.
    size_t Write(const void* source, size_t elementSize, size_t count) override;

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    uint64_t m_Position = 0;
    bool m_Ok = true;
};
}
