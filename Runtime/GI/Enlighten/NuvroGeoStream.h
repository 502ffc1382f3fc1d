#pragma once
// The kit's stream over an open engine file. Small reads (the kit's readers take their
// headers field by field) are served from one aligned 4096-byte block of the file held
// in memory; a read that does not fit one aligned block goes straight to the file (a small
// one into the buffer, which then holds those bytes alone until the next refill).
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

    // A read wholly inside the held bytes after the position is one copy and one offset
    // moved, bounded by the buffer's fixed end. Another read of at most kBlockSize bytes
    // has its bytes brought into the buffer out of line and is copied here, so the
    // destination is never handed to a call: a caller's field read into a local keeps the
    // field in a register. The out-of-line fetch also hands back the offset it left, which
    // is stored again here: both paths then end with the offset known, so a caller's loop
    // of field reads carries it in a register instead of loading it back after every
    // field, and no field waits for the previous field's store to reach the next load.
    // Anything else (an empty, overflowing or larger read) goes out of line.
    size_t Read(void* destination, size_t elementSize, size_t count) override
    {
        size_t length = 0;
        if (!__builtin_mul_overflow(elementSize, count, &length) && length - 1 < kBlockSize)
        {
            if (m_HeldAt + length <= kBlockSize)
            {
                std::memcpy(destination, m_Buffer + m_HeldAt, length);
                m_HeldAt += length;
                return count;
            }
            const Fetched fetched = FetchSmall(length);
            m_HeldAt = fetched.heldAt;
            if (fetched.source == nullptr)
                return 0;
            std::memcpy(destination, fetched.source, length);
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
    // Where a small read's bytes sit in the buffer (null when they could not all be read)
    // and the offset m_HeldAt the fetch left.
    struct Fetched
    {
        const uint8_t* source;
        size_t heldAt;
    };

    // An empty, overflowing or larger than one block read.
    size_t ReadSlow(void* destination, size_t elementSize, size_t count);
    // Reads length bytes from the position straight from the file into target and sets
    // IsEof; false (and not ok) when they could not all be read.
    bool ReadDirect(uint8_t* target, uint64_t length);
    // For a read of 1 to kBlockSize bytes that the held bytes after the position do not
    // cover: where its bytes sit in the buffer, and m_HeldAt after the position moved past
    // them (see BufferSmallRead).
    Fetched FetchSmall(size_t length);
    // The read's bytes in the buffer, the position moved past them; null (and not ok) when
    // they could not all be read. The aligned block around them is read when they lie in
    // one, else they alone are read straight from the file into the buffer's end, which
    // then holds them and nothing else.
    const uint8_t* BufferSmallRead(size_t length);
    // Unless the held bytes cover them, reads the aligned block around the length bytes
    // at the position when it holds them all; false (and not ok) when the file could not
    // be read.
    bool FillBlockFor(uint64_t position, uint64_t length);
    bool IsBuffered(uint64_t position, uint64_t length) const;
    // Sets the position and, where it lies in the held block, the held bytes after it.
    void MoveTo(uint64_t position);
    // The first held byte, the file's byte at m_BufferStart.
    uint8_t* HeldBytes();
    // Moves length bytes from the position in chunks of at most kMaxChunk, advancing the
    // position by what each moved; false (and not ok) when a chunk moves nothing.
    template<typename Transfer>
    bool TransferDirect(uint64_t length, Transfer transfer);

    FileAccessor* m_File;
    bool m_Ok = true;
    bool m_End = false;
    // The held bytes, the file's [m_BufferStart, m_BufferStart + m_BufferLength), sit at
    // the end of m_Buffer, so that the bytes held after the position always end at
    // kBlockSize, also for a short block at the end of the file. The position is
    // m_Origin + m_HeldAt, modulo 2^64: while it lies in the held block (its end
    // included), m_Buffer[m_HeldAt, kBlockSize) are the held bytes from the position on;
    // elsewhere m_HeldAt is kBlockSize, so that every read goes out of line. A field read
    // thus touches one offset and nothing else of the stream.
    uint64_t m_Origin = uint64_t(0) - kBlockSize;
    size_t m_HeldAt = kBlockSize;
    uint64_t m_BufferStart = 0;
    uint64_t m_BufferLength = 0;
    alignas(64) uint8_t m_Buffer[kBlockSize];
};
