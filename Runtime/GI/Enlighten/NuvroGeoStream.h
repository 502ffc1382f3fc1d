#pragma once
// The kit's stream over an open engine file. Small reads (the kit's readers take their
// headers field by field) are served from one aligned 4096-byte block of the file held
// in memory; a read that does not fit one aligned block goes straight to the file.
// Writes go straight to the file (and into the held block where they overlap it), so no
// written byte waits in memory for a flush that may never come.

#include <cstdint>
#include <cstring>

#include "Platform/GIKit/GIKitStream.h"

class FileAccessor;

class NuvroGeoStream final : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kBlockSize = 4096;
    // The largest transfer handed to the file at once.
    static constexpr uint64_t kMaxChunk = uint64_t(512) << 20;

    // The file stays open and owned by the caller.
    explicit NuvroGeoStream(FileAccessor& file) : m_File(&file) {}

    // A read wholly inside the held bytes after the position is one bounded copy and one
    // offset moved; anything else (a refill, a direct read, an overflowing size) goes out
    // of line.
    size_t Read(void* destination, size_t elementSize, size_t count) override
    {
        size_t length = 0;
        if (!__builtin_mul_overflow(elementSize, count, &length) && length != 0 && length <= m_HeldEnd - m_HeldAt)
        {
            std::memcpy(destination, m_Buffer + m_HeldAt, length);
            m_HeldAt += length;
            return count;
        }
        return ReadSlow(destination, elementSize, count);
    }
    uint64_t Tell() override { return m_Origin + m_HeldAt; }
    bool Seek(uint64_t position) override;
    // Set after a read that went straight to the file; cleared by Seek.
    bool IsEof() override { return m_End; }
    bool IsOk() override { return m_Ok; }
    size_t Write(const void* source, size_t elementSize, size_t count) override;

private:
    size_t ReadSlow(void* destination, size_t elementSize, size_t count);
    bool IsBuffered(uint64_t position, uint64_t length) const;
    // Sets the position and, where it lies in the held block, the held bytes after it.
    void MoveTo(uint64_t position);
    // Moves length bytes from the position in chunks of at most kMaxChunk, advancing the
    // position by what each moved; false (and not ok) when a chunk moves nothing.
    template<typename Transfer>
    bool TransferDirect(uint64_t length, Transfer transfer);

    FileAccessor* m_File;
    bool m_Ok = true;
    bool m_End = false;
    // The position is m_Origin + m_HeldAt. While it lies in the held block (its end
    // included), m_Origin is the block's start and m_Buffer[m_HeldAt, m_HeldEnd) are the
    // held bytes from the position on; elsewhere m_Origin is the position and both offsets
    // are 0, so that every read goes out of line. A field read thus touches two offsets
    // and nothing else of the stream.
    uint64_t m_Origin = 0;
    size_t m_HeldAt = 0;
    size_t m_HeldEnd = 0;
    uint64_t m_BufferStart = 0;
    uint64_t m_BufferLength = 0;
    uint8_t m_Buffer[kBlockSize];
};
