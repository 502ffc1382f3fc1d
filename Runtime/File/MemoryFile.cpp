/*
 * Stores file contents in memory and serves them through the file interface. A MemoryFile checks
 * its mode and keeps its own position, then passes reads, writes and length changes to a data
 * object that several views can share. Both kinds of data guard their bytes with a mutex that each
 * access takes; LockData leaves it held so that a caller can use the raw bytes until UnlockData.
 * The data lives by reference count: it starts with one reference, a view adds or takes over one,
 * and Close gives it back.
 */
#include "Runtime/File/MemoryFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

void MemoryFileData::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference. The acquire-release order makes writes done by other holders before their own
    // Release visible to the destructor.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        NuvroDelete(this, m_Label);
}

// ---------------------------------------------------------------------------
// SingleBlockMemoryFileData

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t length, bool takeOwnership)
    : MemoryFileData(label)
{
    // A wrapped buffer counts as file content at once, so size and capacity both equal length.
    // With takeOwnership it is later freed through NUVRO_FREE with this label, so it must come
    // from a matching allocation.
    if (buffer != nullptr && length != 0)
    {
        m_Bytes = static_cast<uint8_t*>(buffer);
        m_Size = length;
        m_Capacity = length;
        m_External = true;
        m_FreeExternal = takeOwnership;
    }
    else if (length != 0)
        Reserve(length);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Bytes != nullptr && (!m_External || m_FreeExternal))
        NUVRO_FREE(m_Label, m_Bytes);
}

// Only grows the storage and leaves m_Size alone; the bytes past m_Size are uninitialized until
// Resize clears them. The caller holds the mutex, except in the constructor.
void SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    if (capacity <= m_Capacity)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(NUVRO_MALLOC(m_Label, static_cast<size_t>(capacity)));
    if (m_Size > 0)
        std::memcpy(bytes, m_Bytes, static_cast<size_t>(m_Size));
    // The old bytes can go only after the copy above. A borrowed buffer is left to its owner.
    if (m_Bytes != nullptr && (!m_External || m_FreeExternal))
        NUVRO_FREE(m_Label, m_Bytes);
    m_Bytes = bytes;
    m_Capacity = capacity;
    // The bytes are now our own, so later writes may grow them. A wrapped buffer gets here only
    // through SetLength beyond its capacity, because Write cuts its range first.
    m_External = false;
    m_FreeExternal = false;
}

// Needs a capacity of at least size, which callers ensure through Reserve. Shrinking keeps both
// the storage and the old bytes.
void SingleBlockMemoryFileData::Resize(uint64_t size)
{
    // Bytes gained by growing are zeros, whatever a shorter size left behind.
    if (size > m_Size)
        std::memset(m_Bytes + m_Size, 0, static_cast<size_t>(size - m_Size));
    m_Size = size;
}

bool SingleBlockMemoryFileData::LockData(void*& outData)
{
    m_Mutex.Lock();
    outData = m_Size > 0 ? m_Bytes : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    uint64_t count = std::min(size, m_Size - position);
    std::memcpy(buffer, m_Bytes + position, static_cast<size_t>(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    // With a wrapped buffer of 100 bytes, a write of 20 at position 90 stores 10, and one at
    // position 100 stores none.
    if (m_External)
    {
        if (position >= m_Capacity)
            return 0;
        size = std::min(size, m_Capacity - position);
    }
    if (size == 0)
        return 0;
    uint64_t end = position + size;
    if (end > m_Size)
    {
        // At least doubling keeps repeated small appends from copying the bytes each time: at
        // capacity 100, an end of 120 reserves 200, while an end of 500 reserves 500.
        if (end > m_Capacity)
            Reserve(std::max(end, m_Capacity * 2));
        // Must come before the copy, since it zeroes everything from the old size to end. With
        // size 10 and a write at 20, bytes 10 to 19 become zeros.
        Resize(end);
    }
    std::memcpy(m_Bytes + position, data, static_cast<size_t>(size));
    return size;
}

void SingleBlockMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    if (length > m_Capacity)
        Reserve(length);
    Resize(length);
}

uint64_t SingleBlockMemoryFileData::Size()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    // The null buffer makes the constructor reserve m_Size bytes and leave the size at 0; the
    // Write below sets it. The copy owns its bytes even when this object wraps a buffer, so it can
    // grow.
    SingleBlockMemoryFileData* copy = NuvroNew<SingleBlockMemoryFileData>(kMemFile, kMemFile, nullptr, m_Size, false);
    if (m_Size > 0)
        copy->Write(0, m_Size, m_Bytes);
    return copy;
}

// ---------------------------------------------------------------------------
// MultiBlocksMemoryFileData

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize > 0 ? blockSize : kDefaultBlockSize), m_Blocks(label)
{
    // Reserves room for 64 block pointers, not for the blocks themselves.
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        if (block != nullptr)
            NUVRO_FREE(m_Label, block);
}

uint8_t* MultiBlocksMemoryFileData::AllocateBlock()
{
    uint8_t* block = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(m_Label, static_cast<size_t>(m_BlockSize), 16));
    // Keeps unwritten parts of a block reading as zeros, which both Read and growth by SetLength
    // rely on.
    std::memset(block, 0, static_cast<size_t>(m_BlockSize));
    return block;
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Length)
        return 0;
    uint64_t remaining = std::min(size, m_Length - position);
    uint64_t total = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t blockIndex = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    while (remaining > 0 && blockIndex < m_Blocks.size())
    {
        // Only the first block starts at an offset. With 8192-byte blocks, reading 500 bytes at
        // 8000 takes 192 from block 0 and 308 from the start of block 1.
        uint64_t count = std::min(remaining, m_BlockSize - offset);
        const uint8_t* block = m_Blocks[static_cast<size_t>(blockIndex)];
        if (block != nullptr)
            std::memcpy(out + total, block + offset, static_cast<size_t>(count));
        else
            std::memset(out + total, 0, static_cast<size_t>(count));
        total += count;
        remaining -= count;
        ++blockIndex;
        offset = 0;
    }
    return total;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    // An end exactly on a block boundary gives one spare entry, which stays null: a write ending
    // at 8192 makes two entries but fills only block 0.
    size_t needed = static_cast<size_t>((position + size) / m_BlockSize + 1);
    if (m_Blocks.size() < needed)
        m_Blocks.resize_initialized(needed, nullptr);
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t written = 0;
    uint64_t blockIndex = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    while (written < size)
    {
        // A reference to the table entry, so that a new block is stored in the table. Blocks
        // skipped by a write far past the end stay null and cost no memory.
        uint8_t*& block = m_Blocks[static_cast<size_t>(blockIndex)];
        if (block == nullptr)
            block = AllocateBlock();
        uint64_t count = std::min(size - written, m_BlockSize - offset);
        std::memcpy(block + offset, in + written, static_cast<size_t>(count));
        written += count;
        ++blockIndex;
        offset = 0;
    }
    // Overwriting in the middle must not shorten the file.
    m_Length = std::max(m_Length, position + written);
    return written;
}

void MultiBlocksMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    // Keeps the block that holds position length, so at least one entry remains, even for 0.
    // Shortening to 10000 with 8192-byte blocks keeps two and clears block 1 from offset 1808.
    // When growing, the added entries are null.
    size_t keep = static_cast<size_t>(length / m_BlockSize + 1);
    for (size_t i = keep; i < m_Blocks.size(); ++i)
        if (m_Blocks[i] != nullptr)
            NUVRO_FREE(m_Label, m_Blocks[i]);
    m_Blocks.resize_initialized(keep, nullptr);
    // Clear the tail of the last kept block so that growing again reads zeros there.
    if (length < m_Length)
    {
        uint8_t* last = m_Blocks[keep - 1];
        uint64_t offset = length % m_BlockSize;
        if (last != nullptr)
            std::memset(last + offset, 0, static_cast<size_t>(m_BlockSize - offset));
    }
    m_Length = length;
}

uint64_t MultiBlocksMemoryFileData::Size()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Length;
}

bool MultiBlocksMemoryFileData::LockData(void*& outData)
{
    m_Mutex.Lock();
    if (m_Length == 0)
    {
        outData = nullptr;
        return true;
    }
    if (m_Length <= m_BlockSize)
    {
        // A file sized without writes has no first block yet; callers get real bytes.
        if (m_Blocks.empty())
            m_Blocks.push_back(nullptr);
        if (m_Blocks[0] == nullptr)
            m_Blocks[0] = AllocateBlock();
        // Hands out the block itself, so changes made through the pointer change the file.
        outData = m_Blocks[0];
        return true;
    }
    // Several blocks are joined in a temporary copy; changes made to it are not written back.
    void* whole = NUVRO_MALLOC_ALIGNED(m_Label, static_cast<size_t>(m_Length), 16);
    // Read takes m_Mutex again while this thread holds it, so this path depends on a mutex that
    // allows recursive locking.
    Read(0, m_Length, whole);
    outData = whole;
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* data)
{
    // A pointer other than block 0 is the temporary copy from LockData and is freed here. Callers
    // must therefore pass back exactly the pointer they received, before the mutex is released.
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        NUVRO_FREE(m_Label, data);
    m_Mutex.Unlock();
}

MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = NuvroNew<MultiBlocksMemoryFileData>(kMemFile, kMemFile, m_BlockSize);
    copy->m_Blocks.resize_initialized(m_Blocks.size(), nullptr);
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] == nullptr)
            continue;
        // Allocating through the copy uses its label, the one its destructor frees with. Null
        // blocks stay null, so the clone is as sparse as its source.
        copy->m_Blocks[i] = copy->AllocateBlock();
        std::memcpy(copy->m_Blocks[i], m_Blocks[i], static_cast<size_t>(m_BlockSize));
    }
    copy->m_Length = m_Length;
    return copy;
}

// ---------------------------------------------------------------------------
// MemoryFile

MemoryFile::MemoryFile(MemLabelId label, MemoryFileData* data, int mode) : m_Data(data), m_Mode(mode), m_Label(label)
{
    // Shared data gains a reference for this view, while new data already starts with one. Either
    // way Close has exactly one to release.
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = NuvroNew<MultiBlocksMemoryFileData>(label, label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
    {
        m_Data->Release();
        // Makes a second Close, such as the destructor's after an explicit one, skip the Release.
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Data == nullptr || m_Mode == kFileOpenWrite || m_Mode == kFileOpenAppend)
        return false;
    uint64_t count = m_Data->Read(position, size, buffer);
    if (bytesRead != nullptr)
        *bytesRead = count;
    if (count > 0)
    {
        m_Position = position + count;
        return true;
    }
    // Reading nothing at the exact end still succeeds with a count of 0; a start beyond the end
    // fails. The position stays put in both cases.
    return position <= m_Data->Size();
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return Read(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::Write(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    uint64_t count = m_Data->Write(position, size, data);
    // The position follows the stored count, which may be less than size for a wrapped buffer. The
    // result is still true then, so bytesWritten is what tells a caller about a short write.
    m_Position = position + count;
    if (bytesWritten != nullptr)
        *bytesWritten = count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return Write(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, int origin)
{
    if (m_Data == nullptr)
        return false;
    int64_t size = static_cast<int64_t>(m_Data->Size());
    int64_t target;
    switch (origin)
    {
        case kFileOriginBegin: target = offset; break;
        case kFileOriginCurrent: target = static_cast<int64_t>(m_Position) + offset; break;
        case kFileOriginEnd: target = size - offset; break;  // the offset counts back from the end
        default: return false;
    }
    // The end itself is a valid target, but nothing past it. With size 100, an offset of 10 from
    // the end gives 90, and -10 gives 110 and fails.
    if (target < 0 || target > size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    // The position is not moved, so after shortening it may lie past the end; a write there first
    // fills the gap with zeros.
    m_Data->SetLength(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Data != nullptr ? m_Data->Size() : 0;
}

FileEntry MakeMemoryFileEntry(MemLabelId label, int mode, void* buffer, uint64_t length, bool takeOwnership)
{
    SingleBlockMemoryFileData* data = NuvroNew<SingleBlockMemoryFileData>(label, label, buffer, length, takeOwnership);
    MemoryFile* file = NuvroNew<MemoryFile>(label, label, data, mode);
    // Creation and the view hold one reference each; dropping the first leaves the file as sole
    // owner, so closing it destroys the data.
    data->Release();
    return MakeAdaptedFileEntry(label, file, true);
}
