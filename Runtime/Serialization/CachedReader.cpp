/*
 * Moves a read cursor over a provider's blocks and handles what the inline reads cannot: changing
 * blocks, values that span them, bulk copies and failures. One block is locked at a time, and the
 * position is derived from the cursor's offset in it plus the block index. Failure works through
 * the same state: the block end is pulled back to the cursor, so that later inline reads find no
 * bytes and come here for zeros.
 */
#include "Runtime/Serialization/CachedReader.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"

void BlockCacheReader::Init(CacheReaderBase& provider, uint64_t position, uint64_t size)
{
    m_Provider = &provider;
    m_BlockSize = provider.GetCacheSize();
    m_OutOfBounds = false;
    m_RangeStart = position;
    m_RangeEnd = position + size;
    // A size that would wrap the sum means a range without an upper limit; the file length still
    // bounds the checked reads.
    if (m_RangeEnd < position)
        m_RangeEnd = UINT64_MAX;
    m_Block = static_cast<int>(position / m_BlockSize);
    provider.LockCacheBlock(m_Block, &m_Begin, &m_End);
    // Kept apart from m_End, which may be clipped below, so that Restart can reuse the whole block
    // for a different range.
    m_BlockEnd = m_End;
    m_Current = m_Begin;
    const uint64_t blockStart = static_cast<uint64_t>(m_Block) * m_BlockSize;
    // Only the first block is clipped to the range end; blocks locked later keep
    // their full extent.
    if (m_Begin != nullptr)
    {
        // For a range of 16 bytes at 8 in block 0, the clip is 24, so inline reads stop at the
        // range end without a test of their own.
        const uint64_t clip = m_RangeEnd - blockStart;
        if (clip < static_cast<uint64_t>(m_End - m_Begin))
            m_End = m_Begin + clip;
    }
    // The position lies in the block just locked.
    CheckBounds(position, 0);
    if (!m_OutOfBounds && m_Begin != nullptr)
        m_Current = m_Begin + (position - blockStart);
}

void BlockCacheReader::RestartElsewhere(CacheReaderBase& provider, uint64_t position, uint64_t size)
{
    // EndKeepingBlock checked the end already: what is left of End is the unlock.
    if (m_Provider != nullptr && m_Block >= 0)
        m_Provider->UnlockCacheBlock(m_Block);
    m_Block = -1;
    Init(provider, position, size);
}

// Changes the block but leaves m_Current pointing into the old one, so the caller has to set it
// before the next read.
void BlockCacheReader::LockBlock(int block)
{
    m_Provider->UnlockCacheBlock(m_Block);
    m_Block = block;
    m_Provider->LockCacheBlock(m_Block, &m_Begin, &m_End);
    m_BlockEnd = m_End;
}

void BlockCacheReader::SetPosition(uint64_t position)
{
    // On failure the cursor stays where it was, because the block end has been pulled back to it
    // and must not be replaced by a fresh block.
    CheckBounds(position, 0);
    if (m_OutOfBounds)
        return;
    const int block = static_cast<int>(position / m_BlockSize);
    if (block != m_Block)
        LockBlock(block);
    // A position at the very end may fall in a block without bytes, such as 512 in a stream of two
    // 256-byte blocks. The cursor is then null, and GetPosition still gives 512 from the block
    // index alone.
    m_Current = m_Begin == nullptr ? nullptr : m_Begin + (position - static_cast<uint64_t>(m_Block) * m_BlockSize);
}

void BlockCacheReader::CheckBoundsSlow(uint64_t position, uint64_t size)
{
    // A failed reader returns before the tests, so later calls add no messages.
    if (m_OutOfBounds)
        return;
    const uint64_t last = position + size;
    const bool overflow = last < position;
    // The tests are independent and each one that fails logs. Four bytes at 598 in a 600-byte file
    // with a range end of 600 reach 602 and fail the first two.
    const bool failures[3] = {overflow || m_Provider == nullptr || m_Provider->GetFileLength() < last,
                              overflow || m_RangeEnd < last,
                              position < m_RangeStart};
    for (bool failed : failures)
    {
        if (!failed)
            continue;
        const core::string path = m_Provider != nullptr ? m_Provider->GetPathName() : core::string("none");
        ErrorString(("The file '" + path + "' is corrupted! Remove it and launch nuvro again!\n[Position out of bounds!]").c_str());
        m_OutOfBounds = true;
    }
    // An empty block sends every later inline read to the slow path, which delivers zeros.
    if (m_OutOfBounds && m_Current != nullptr && m_Current < m_End)
        m_End = m_Current;
}

void BlockCacheReader::MarkOutOfBounds()
{
    if (m_OutOfBounds)
        return;
    const core::string path = m_Provider != nullptr ? m_Provider->GetPathName() : core::string("none");
    ErrorString(("The file '" + path + "' is corrupted! Remove it and launch nuvro again!\n[Position out of bounds!]").c_str());
    m_OutOfBounds = true;
    if (m_Current != nullptr && m_Current < m_End)
        m_End = m_Current;
}

uint64_t BlockCacheReader::GetRemaining() const
{
    if (m_OutOfBounds || m_Provider == nullptr)
        return 0;
    const uint64_t position = GetPosition();
    // The range may reach past the file, for instance when its end was saturated, so the nearer of
    // the two limits counts.
    const uint64_t end = std::min(m_RangeEnd, m_Provider->GetFileLength());
    return position < end ? end - position : 0;
}

void BlockCacheReader::ReadAcrossBlocks(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t start = GetPosition();
    // Testing the whole span before copying means that a read crossing the limit delivers only
    // zeros, not a valid start with a zeroed rest.
    CheckBounds(start, size);
    if (m_OutOfBounds)
    {
        std::memset(out, 0, size);
        return;
    }
    // The bounds test passed, so every block touched lies inside the stream.
    uint64_t done = 0;
    while (done < size)
    {
        // Locks the next block once the cursor has reached the end of the current one. Four bytes
        // at 255 with 256-byte blocks take one byte from block 0 and three from block 1.
        SetPosition(start + done);
        const uint64_t available = m_Current != nullptr && m_End > m_Current ? static_cast<uint64_t>(m_End - m_Current) : 0;
        if (available == 0)
        {
            // A provider that delivers a short block: the rest is damaged.
            std::memset(out + done, 0, size - done);
            MarkOutOfBounds();
            return;
        }
        const uint64_t piece = std::min<uint64_t>(size - done, available);
        std::memcpy(out + done, m_Current, static_cast<size_t>(piece));
        m_Current += piece;
        done += piece;
    }
}

// Splits a read that leaves the block into the rest of that block, a direct read of whole blocks
// and a tail. With 256-byte blocks, 778 bytes at 251 become 5, 768 and 5.
void BlockCacheReader::ReadBulk(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (m_End - m_Current >= static_cast<ptrdiff_t>(size))
    {
        // The cursor can be null when nothing is asked for, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (size != 0)
            std::memcpy(out, m_Current, size);
        m_Current += size;
        return;
    }
    uint64_t position = GetPosition();
    CheckBounds(position, size);
    if (m_OutOfBounds)
    {
        std::memset(out, 0, size);
        return;
    }
    // At a block start there is no head to copy; the block can go into the direct read if it is
    // wanted whole.
    if (position % m_BlockSize != 0 && m_Current != nullptr && m_End > m_Current)
    {
        const size_t head = static_cast<size_t>(std::min<uint64_t>(size, static_cast<uint64_t>(m_End - m_Current)));
        std::memcpy(out, m_Current, head);
        m_Current += head;
        out += head;
        size -= head;
        position += head;
    }
    const uint64_t reach = std::min(m_Provider->GetFileLength(), position + size);
    const uint64_t wholeBlocks = reach > position ? (reach - position) / m_BlockSize : 0;
    if (wholeBlocks > 0)
    {
        const uint64_t bytes = wholeBlocks * m_BlockSize;
        m_Provider->DirectRead(out, position, bytes);
        out += bytes;
        size -= static_cast<size_t>(bytes);
        position += bytes;
        // Relocate now rather than leaving the pointer past the block end.
        SetPosition(position);
    }
    // Less than one block remains here, and ReadAcrossBlocks takes it from the cursor, which is
    // why the cursor had to follow the direct read.
    while (size > 0)
    {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(size, m_BlockSize));
        ReadAcrossBlocks(out, piece);
        out += piece;
        size -= piece;
    }
}

void BlockCacheReader::Skip(uint64_t count)
{
    // The sign test sends counts of 2^63 and more to the checked path, since they turn negative in
    // the first comparison. A skip that ends exactly at the block end stays inline, and the next
    // read changes the block.
    if (m_End - m_Current < static_cast<ptrdiff_t>(count) || static_cast<int64_t>(count) < 0)
        SetPosition(GetPosition() + count);
    else
        m_Current += count;
}

void BlockCacheReader::Align()
{
    // Without block bytes there is no offset to round, so the stream position is rounded and
    // checked instead.
    if (m_Current == nullptr)
    {
        SetPosition((GetPosition() + 3) & ~uint64_t(3));
        return;
    }
    // A block over a caller's bytes can be larger than 32 bits can count.
    const uint64_t offset = static_cast<uint64_t>(m_Current - m_Begin);
    m_Current = m_Begin + ((offset + 3u) & ~uint64_t(3));
}

uint64_t BlockCacheReader::End()
{
    const uint64_t position = GetPosition();
    // Catches a cursor that inline reads carried past the range end within a later, unclipped
    // block.
    CheckBounds(position, 0);
    if (m_Provider != nullptr)
        m_Provider->UnlockCacheBlock(m_Block);
    // GetPosition depends on the block index, so the position is taken before this reset. The -1
    // also keeps a following Restart from unlocking the block a second time.
    m_Block = -1;
    return position;
}
