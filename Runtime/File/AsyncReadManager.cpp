/*
 * Reads files either on a worker thread or directly on the caller's thread. Queued commands pass
 * through a mutex-guarded list and a semaphore to the worker, which sorts them by priority and
 * runs them one at a time. Both ways keep recently used files open in a cache of their own, each
 * with its own mutex, and both finish a command through the same completion step. The global
 * manager must be initialised before it is fetched by reference.
 */
#include "Runtime/File/AsyncReadManager.h"

#include "Runtime/Concurrency/AtomicOps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
AsyncReadManager* s_AsyncReadManager = nullptr;
}

// The returned file belongs to its slot and can be closed by a later Open or Close, so the manager
// holds the cache's mutex until its read is done.
File* OpenFileCache::Open(const core::string& path)
{
    ++m_UseCounter;
    for (Slot& slot : m_Slots)
    {
        if (!slot.path.empty() && slot.path == path)
        {
            slot.stamp = m_UseCounter;
            return &slot.file;
        }
    }
    // Picks the least recently used slot. Emptied slots have stamp 0 and the counter is raised
    // before use, so with stamps 5, 0 and 3 the emptied slot is taken first.
    Slot* oldest = &m_Slots[0];
    for (Slot& slot : m_Slots)
    {
        if (slot.stamp < oldest->stamp)
            oldest = &slot;
    }
    // The old file is given up even if the new one fails to open; the slot is then left empty.
    oldest->file.Close();
    if (oldest->file.Open(core::string_ref(path), kFileOpenRead))
    {
        oldest->path = path;
        oldest->stamp = m_UseCounter;
        return &oldest->file;
    }
    ErrorString(FormatString("Could not open file %s for read", path.c_str()).c_str());
    oldest->path.clear();
    oldest->stamp = 0;
    return nullptr;
}

void OpenFileCache::Close(const core::string& path)
{
    for (Slot& slot : m_Slots)
    {
        if (!slot.path.empty() && slot.path == path)
        {
            slot.file.Close();
            slot.path.clear();
            slot.stamp = 0;
        }
    }
}

void OpenFileCache::CloseAll()
{
    for (Slot& slot : m_Slots)
    {
        slot.file.Close();
        slot.path.clear();
        slot.stamp = 0;
    }
}

bool OpenFileCache::IsOpen(const core::string& path) const
{
    for (const Slot& slot : m_Slots)
    {
        if (!slot.path.empty() && slot.path == path)
            return true;
    }
    return false;
}

int OpenFileCache::GetOpenCount() const
{
    int count = 0;
    for (const Slot& slot : m_Slots)
        count += slot.file.IsValid() ? 1 : 0;
    return count;
}

AsyncReadManager::AsyncReadManager()
{
    m_Thread.SetName("AsyncReadManager");
}

AsyncReadManager::~AsyncReadManager()
{
    if (m_Running)
    {
        // The quit flag must be set before the signal, or the worker could wake, see no request to
        // quit and wait again.
        m_Thread.RequestQuit();
        AtomicFullBarrier();
        m_RequestSemaphore.Signal();
        m_Thread.WaitForExit(false);
        m_Running = false;
    }
    // The worker has ended by now, so the caches are closed without their mutexes.
    m_ThreadFiles.CloseAll();
    m_SyncFiles.CloseAll();
}

void AsyncReadManager::Start()
{
    if (m_Running)
        return;
    m_Thread.Run(&AsyncReadManager::ThreadMain, this, 0, -1);
    m_Running = true;
}

void AsyncReadManager::Request(AsyncReadCommand* command)
{
    {
        Mutex::AutoLock lock(m_RequestMutex);
        // Set before the command enters the list, so it cannot overwrite the result the worker
        // stores later.
        command->status.store(kAsyncReadQueued, std::memory_order_release);
        m_Requests.push_back(command);
    }
    m_RequestSemaphore.Signal();
}

void AsyncReadManager::Complete(AsyncReadCommand* command, int32_t status)
{
    // A callback receives the status and the field is left for it to set. Without one, the release
    // store makes the filled buffer visible to a thread that sees the status with an acquire load.
    // The command is not touched afterwards.
    if (command->callback != nullptr)
        command->callback(command, status);
    else
        command->status.store(status, std::memory_order_release);
}

void AsyncReadManager::SyncRequest(AsyncReadCommand* command)
{
    int32_t result = kAsyncReadFailed;
    {
        Mutex::AutoLock lock(m_SyncFilesMutex);
        if (File* file = m_SyncFiles.Open(command->fileName))
            result = file->ReadAt(command->offset, command->size, command->buffer) == command->size ? kAsyncReadCompleted : kAsyncReadFailed;
    }
    // Runs after the mutex is released, so a callback may issue another synchronous read without
    // deadlock.
    Complete(command, result);
}

void AsyncReadManager::CloseCachedFile(const core::string& path)
{
    {
        // Each mutex is released before the next is taken, and a read in progress on that cache
        // finishes first.
        Mutex::AutoLock lock(m_ThreadFilesMutex);
        m_ThreadFiles.Close(path);
    }
    Mutex::AutoLock lock(m_SyncFilesMutex);
    m_SyncFiles.Close(path);
}

void* AsyncReadManager::ThreadMain(void* manager)
{
    static_cast<AsyncReadManager*>(manager)->ThreadLoop();
    return nullptr;
}

void AsyncReadManager::Process(AsyncReadCommand* command)
{
    int32_t result = kAsyncReadFailed;
    // Cancelling works only up to this point; a cancelled command still completes, with the failed
    // status.
    if (!command->cancel.load(std::memory_order_acquire))
    {
        Mutex::AutoLock lock(m_ThreadFilesMutex);
        if (File* file = m_ThreadFiles.Open(command->fileName))
        {
            bool whole = true;
            if (command->chunkCount != 0)
            {
                // Stops at the first short chunk; chunks read before it stay in their buffers
                // although the command fails.
                for (uint32_t i = 0; i < command->chunkCount && whole; ++i)
                {
                    const AsyncReadChunk& chunk = command->chunks[i];
                    whole = file->ReadAt(chunk.offset, chunk.size, chunk.buffer) == chunk.size;
                }
            }
            else
                whole = file->ReadAt(command->offset, command->size, command->buffer) == command->size;
            result = whole ? kAsyncReadCompleted : kAsyncReadFailed;
        }
    }
    Complete(command, result);
}

void AsyncReadManager::ThreadLoop()
{
    dynamic_array<AsyncReadCommand*> normal(kMemFile);
    dynamic_array<AsyncReadCommand*> prioritised(kMemFile);
    normal.reserve(16);
    prioritised.reserve(16);
    while (!m_Thread.IsQuitRequested())
    {
        // One wake-up drains the whole queue, so later waits may return at once and find nothing
        // to do. Quitting is checked only between drains.
        m_RequestSemaphore.Wait();
        for (;;)
        {
            {
                Mutex::AutoLock lock(m_RequestMutex);
                // New requests are collected again before each command, so a priority request
                // overtakes normal ones still waiting. Within each list the order of arrival
                // holds: normal A, normal B and priority C run as C, A, B.
                for (AsyncReadCommand* command : m_Requests)
                    (command->priority ? prioritised : normal).push_back(command);
                m_Requests.clear();
            }
            dynamic_array<AsyncReadCommand*>& list = !prioritised.empty() ? prioritised : normal;
            if (list.empty())
                break;
            AsyncReadCommand* command = list[0];
            list.erase(list.begin());
            Process(command);
        }
    }
}

void InitAsyncReadManager()
{
    // A second call keeps the running manager.
    if (s_AsyncReadManager != nullptr)
        return;
    s_AsyncReadManager = NuvroNew<AsyncReadManager>(kMemFile);
    s_AsyncReadManager->Start();
}

void CleanupAsyncReadManager()
{
    NuvroDelete(s_AsyncReadManager, kMemFile);
    s_AsyncReadManager = nullptr;
}

// Gives null before initialisation and after cleanup, unlike the reference form, which asserts.
AsyncReadManager* GetAsyncReadManagerPointer()
{
    return s_AsyncReadManager;
}

AsyncReadManager& GetAsyncReadManager()
{
    Assert(s_AsyncReadManager != nullptr);
    return *s_AsyncReadManager;
}
