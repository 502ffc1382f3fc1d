#pragma once
// Reads byte ranges of files on the "AsyncReadManager" thread. Callers fill an
// AsyncReadCommand and queue it (completion by callback or by polling its status) or
// run it synchronously on their own thread. Each side keeps up to 10 files open,
// closing the least recently used one first.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadCompleted = 0,
    kAsyncReadQueued = 1,  // queued or running
    kAsyncReadFailed = 2,
};

struct AsyncReadChunk
{
    void* buffer;
    uint64_t offset;
    uint64_t size;
};

// Owned by the caller, who keeps it alive and unchanged until it completes.
struct AsyncReadCommand
{
    core::string fileName{kMemFile};
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::atomic<int32_t> status{kAsyncReadCompleted};
    // Set before the command is taken: the read is skipped and the command fails.
    std::atomic<bool> cancel{false};
    // When chunkCount is not 0 the chunks are read in order instead of the range.
    const AsyncReadChunk* chunks = nullptr;
    uint32_t chunkCount = 0;
    // Called instead of writing status, on the thread that did the read.
    void (*callback)(AsyncReadCommand* command, int32_t status) = nullptr;
    void* userData = nullptr;
    // Served before every command without it.
    bool priority = false;
};

class OpenFileCache
{
public:
    static constexpr int kSlotCount = 10;

    OpenFileCache() = default;
    ~OpenFileCache() { CloseAll(); }
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // The open file for the path, or null after logging "Could not open file %s for read".
    File* Open(const core::string& path);
    void Close(const core::string& path);
    void CloseAll();
    bool IsOpen(const core::string& path) const;
    int GetOpenCount() const;

private:
    struct Slot
    {
        File file;
        core::string path{kMemFile};
        uint32_t stamp = 0;
    };
    Slot m_Slots[kSlotCount];
    uint32_t m_UseCounter = 0;
};

class AsyncReadManager
{
public:
    AsyncReadManager();
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    void Start();
    void Request(AsyncReadCommand* command);
    // On the calling thread; chunks are not used here.
    void SyncRequest(AsyncReadCommand* command);
    void CloseCachedFile(const core::string& path);

    const Thread& GetThread() const { return m_Thread; }

private:
    static void* ThreadMain(void* manager);
    void ThreadLoop();
    void Process(AsyncReadCommand* command);
    static void Complete(AsyncReadCommand* command, int32_t status);

    dynamic_array<AsyncReadCommand*> m_Requests{kMemFile};
    Mutex m_RequestMutex;
    Thread m_Thread;
    bool m_Running = false;
    Semaphore m_RequestSemaphore;
    OpenFileCache m_ThreadFiles;
    Mutex m_ThreadFilesMutex;
    OpenFileCache m_SyncFiles;
    Mutex m_SyncFilesMutex;
};

void InitAsyncReadManager();
void CleanupAsyncReadManager();
// Null before InitAsyncReadManager.
AsyncReadManager* GetAsyncReadManagerPointer();
AsyncReadManager& GetAsyncReadManager();

