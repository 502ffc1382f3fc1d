/*
 * Serves a file as fixed-size blocks from two buffers, each with its own read request and
 * semaphore. LockCacheBlock picks a buffer, reads the block synchronously if it is not held, and
 * may queue the following block into the other buffer. The completion callback stores the status
 * and signals; the owner collects that signal in WaitForPending before it reuses the buffer. The
 * block, lock and pending fields are unsynchronised, so callers must not use one object from
 * several threads at once.
 */
#include "Runtime/Serialization/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

FileCacherRead::FileCacherRead(MemLabelId label, const core::string& path, uint64_t cacheSize, bool prefetch)
    : m_Label(label), m_CacheSize(cacheSize), m_Path(label), m_Prefetch(prefetch)
{
    Assert(cacheSize > 0);
    m_Path = GetFileSystem().ToAbsolutePath(path.c_str());
    FileEntry entry(m_Path.c_str());
    m_FileSize = entry.Size();
    for (CacheBuffer& buffer : m_Buffers)
        buffer.data = static_cast<uint8_t*>(AllocateLabeled(static_cast<size_t>(m_CacheSize), m_Label, 16, __FILE__, __LINE__));
}

FileCacherRead::~FileCacherRead()
{
    for (int i = 0; i < 2; ++i)
    {
        // The read thread may still be writing into this buffer, so it must finish before the
        // memory is freed.
        WaitForPending(i);
        FreeLabeled(m_Buffers[i].data, m_Label);
    }
    if (AsyncReadManager* manager = GetAsyncReadManagerPointer())
        manager->CloseCachedFile(m_Path);
}

void FileCacherRead::OnReadCompleted(AsyncReadCommand* command, int32_t status)
{
    // The semaphore may wake the owner at once, so it is the last thing touched here.
    Semaphore* completed = static_cast<Semaphore*>(command->userData);
    command->status.store(status, std::memory_order_release);
    completed->Signal();
}

void FileCacherRead::WaitForPending(int buffer)
{
    CacheBuffer& cache = m_Buffers[buffer];
    if (!cache.pending)
        return;
    // Takes exactly one signal for each queued read. A signal left over would let a later wait
    // return before its own read had finished.
    cache.completed.Wait();
    cache.pending = false;
}

int FileCacherRead::ChooseBuffer(int block) const
{
    for (int i = 0; i < 2; ++i)
        if (m_Buffers[i].block == block)
            return i;
    // Buffer 1 is tried first. Starting with both idle, block 0 goes to buffer 1 and its prefetch
    // of block 1 to buffer 0, where the next lock finds it.
    for (int i = 1; i >= 0; --i)
        if (m_Buffers[i].request.status.load(std::memory_order_acquire) != kAsyncReadQueued)
            return i;
    return 0;
}

bool FileCacherRead::RequestBlock(int block, int buffer, bool asynchronous)
{
    const uint64_t offset = m_CacheSize * static_cast<uint64_t>(block);
    if (block < 0 || offset >= m_FileSize)
        return false;
    AsyncReadManager* manager = GetAsyncReadManagerPointer();
    if (manager == nullptr)
    {
        ErrorString("FileCacherRead needs the async read manager, which is not running");
        return false;
    }
    // The request is shared with the read thread while a read is queued, so its fields may be
    // changed only after that read is done.
    WaitForPending(buffer);
    CacheBuffer& cache = m_Buffers[buffer];
    AsyncReadCommand& request = cache.request;
    request.fileName = m_Path;
    request.buffer = cache.data;
    // The last block can be short: with 256-byte blocks and a 600-byte file, block 2 starts at 512
    // and has 88 bytes, and block 3 at 768 is refused above.
    request.size = std::min(m_CacheSize, m_FileSize - offset);
    request.offset = offset;
    request.priority = true;
    request.userData = &cache.completed;
    request.callback = asynchronous ? &FileCacherRead::OnReadCompleted : nullptr;
    cache.block = block;
    if (asynchronous)
    {
        cache.pending = true;
        manager->Request(&request);
        return true;
    }
    manager->SyncRequest(&request);
    return request.status.load(std::memory_order_acquire) == kAsyncReadCompleted;
}

void FileCacherRead::LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end)
{
    int buffer = ChooseBuffer(blockIndex);
    CacheBuffer* cache = &m_Buffers[buffer];
    bool ready = true;
    if (cache->block != blockIndex)
    {
        WaitForPending(buffer);
        ready = RequestBlock(blockIndex, buffer, false);
    }
    else
        WaitForPending(buffer);
    // A block held from an earlier read that failed (a queued prefetch or a synchronous read) is not handed out.
    if (ready && cache->request.status.load(std::memory_order_acquire) != kAsyncReadCompleted)
        ready = false;

    *begin = cache->data;
    if (ready)
    {
        cache->locked = 1;
        *end = cache->data + cache->request.size;
    }
    else
    {
        // Only blocks inside the file are reported. A negative index or one past the end just
        // gives the empty range.
        const uint64_t offset = m_CacheSize * static_cast<uint64_t>(std::max(blockIndex, 0));
        if (blockIndex >= 0 && offset < m_FileSize)
            ErrorString(FormatString("Could not read block %d of the file '%s'", blockIndex, m_Path.c_str()).c_str());
        // Forgetting the block makes the next lock read it again instead of finding the failed
        // one.
        cache->block = -1;
        *end = cache->data;
    }

    if (!m_Prefetch || !ready)
        return;
    CacheBuffer& other = m_Buffers[1 - buffer];
    if (other.request.status.load(std::memory_order_acquire) == kAsyncReadQueued)
        return;
    // A locked buffer is left alone because its bytes are in use. After the last block the request
    // is refused, and that result can be ignored.
    if (other.block != blockIndex + 1 && !other.locked)
        RequestBlock(blockIndex + 1, 1 - buffer, true);
}

void FileCacherRead::UnlockCacheBlock(int blockIndex)
{
    for (CacheBuffer& cache : m_Buffers)
        if (cache.block == blockIndex && cache.locked)
        {
            // The lock is a flag and not a count, so one unlock releases the block however often
            // it was locked.
            cache.locked = 0;
            return;
        }
}

bool FileCacherRead::HoldsBlock(int blockIndex, const uint8_t* begin) const
{
    for (const CacheBuffer& cache : m_Buffers)
        if (cache.data == begin)
            return blockIndex >= 0 && cache.block == blockIndex && !cache.pending &&
                   cache.request.status.load(std::memory_order_acquire) == kAsyncReadCompleted;
    return false;
}

void FileCacherRead::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ErrorString("m_FileSize - position < size");
    AsyncReadManager* manager = GetAsyncReadManagerPointer();
    bool read = false;
    if (manager != nullptr)
    {
        // A separate request leaves both buffers and any queued prefetch untouched.
        m_DirectRequest.fileName = m_Path;
        m_DirectRequest.buffer = destination;
        m_DirectRequest.size = size;
        m_DirectRequest.offset = position;
        m_DirectRequest.callback = nullptr;
        m_DirectRequest.userData = nullptr;
        manager->SyncRequest(&m_DirectRequest);
        read = m_DirectRequest.status.load(std::memory_order_acquire) == kAsyncReadCompleted;
    }
    if (!read)
    {
        // Callers cannot see a failed read, so they get zeros rather than whatever the destination held.
        std::memset(destination, 0, static_cast<size_t>(size));
        ErrorString(FormatString("Could not read %llu bytes at %llu of the file '%s'", static_cast<unsigned long long>(size),
                                 static_cast<unsigned long long>(position), m_Path.c_str())
                        .c_str());
    }
}
