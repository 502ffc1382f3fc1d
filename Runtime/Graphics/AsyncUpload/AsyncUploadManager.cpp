#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"

#include <chrono>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
AsyncUploadManager* s_Manager = nullptr;
// The manager StartAsyncUploadManager made (a test may install its own over it).
AsyncUploadManager* s_StartedManager = nullptr;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr int kWaitSliceMilliseconds = 2;
// Enough signals to release every thread waiting for a finished ticket.
constexpr int32_t kWakeAllWaiters = 1 << 20;
// The device's side of finishing a ticket: on whichever thread executes its commands.
void RunUploadsOnDevice(GfxDevice& device, const AsyncUploadTicket& ticket, const AsyncUploadBufferSettings&)
{
    if (s_Manager != nullptr)
        s_Manager->WaitForUpload(device, ticket);
}
} // namespace

AsyncUploadManager* GetAsyncUploadManager() { return s_Manager; }
void SetAsyncUploadManager(AsyncUploadManager* manager)
{
    s_Manager = manager;
    GetGfxDeviceServices().finishAsyncUpload = &RunUploadsOnDevice;
}

void FinishUploadThroughDevice(AsyncUploadManager& manager, GfxDevice& device, const AsyncUploadTicket& ticket,
                               const AsyncUploadBufferSettings& settings)
{
    if (manager.IsUploadDone(ticket))
        return;
    // Without the device's side installed (services reset, or another manager than the
    // process's), the uploads run here rather than being waited for forever.
    if (GetGfxDeviceServices().finishAsyncUpload != &RunUploadsOnDevice || &manager != s_Manager)
    {
        manager.WaitForUpload(device, ticket);
        return;
    }
    device.UploadTextureDataAsync(nullptr, &ticket, settings);
    manager.WaitUntilFinished(ticket);
}

void StartAsyncUploadManager()
{
    if (s_StartedManager != nullptr)
        return;
    AsyncReadManager* reader = GetAsyncReadManagerPointer();
    if (reader != nullptr)
        s_StartedManager = NuvroNew<ThreadedAsyncUploadManager>(kMemGfxDevice, *reader);
    else
        s_StartedManager = NuvroNew<InlineAsyncUploadManager>(kMemGfxDevice);
    s_Manager = s_StartedManager;
}

void StopAsyncUploadManager()
{
    if (s_StartedManager == nullptr)
        return;
    if (s_Manager == s_StartedManager)
        s_Manager = nullptr;
    NuvroDelete(s_StartedManager, kMemGfxDevice);
    s_StartedManager = nullptr;
}

// ---- records, the ready queue and the time slices ----

AsyncUploadManager::AsyncUploadManager(Clock clock) : m_Clock(clock != nullptr ? clock : &SteadySeconds) {}

AsyncUploadManager::~AsyncUploadManager()
{
    for (AsyncUploadRecord* record : m_AllRecords)
        NuvroDelete(record, kMemGfxDevice);
}

AsyncUploadRecord* AsyncUploadManager::TakeRecord(const char* path, uint64_t offset, uint32_t size, uint32_t extraSize,
                                                  const AsyncUploadCallbacks& callbacks)
{
    if (callbacks.upload == nullptr || uint64_t(size) + extraSize > 0xFFFFFFFFull)
        return nullptr;
    AsyncUploadRecord* record = nullptr;
    {
        Mutex::AutoLock lock(m_RecordsMutex);
        if (!m_FreeRecords.empty())
        {
            record = m_FreeRecords.back();
            m_FreeRecords.pop_back();
        }
        else
        {
            record = NuvroNew<AsyncUploadRecord>(kMemGfxDevice);
            m_AllRecords.push_back(record);
        }
    }
    record->path = path != nullptr ? path : "";
    record->offset = offset;
    record->size = size;
    record->extraSize = extraSize;
    record->callbacks = callbacks;
    record->buffer.resize_initialized(size_t(size) + extraSize, 0);
    // A fresh record starts its first ticket at 1, so a default ticket never matches it.
    if (record->completion.load(std::memory_order_relaxed) == 0)
        record->completion.store(1, std::memory_order_release);
    m_PendingCount.fetch_add(1, std::memory_order_acq_rel);
    return record;
}

void AsyncUploadManager::FinishRecord(AsyncUploadRecord* record)
{
    record->buffer.clear_dealloc();
    record->path.clear();
    record->callbacks = AsyncUploadCallbacks();
    Mutex::AutoLock lock(m_RecordsMutex);
    // Counted after the reset: a waiter that sees the ticket finished finds the record idle.
    record->completion.fetch_add(1, std::memory_order_acq_rel);
    m_FreeRecords.push_back(record);
    m_Finished.Signal(kWakeAllWaiters);
}

void AsyncUploadManager::CompleteRead(AsyncUploadRecord* record, bool success)
{
    if (record->callbacks.readDone != nullptr)
        record->callbacks.readDone(success ? kAsyncUploadReadDone : kAsyncUploadReadFailed, record->Arguments());
    if (success)
    {
        Mutex::AutoLock lock(m_ReadyMutex);
        m_Ready.push_back(record);
    }
    m_PendingCount.fetch_sub(1, std::memory_order_acq_rel);
    if (!success)
        FinishRecord(record);
    m_Wake.Signal();
}

AsyncUploadRecord* AsyncUploadManager::PopReady()
{
    Mutex::AutoLock lock(m_ReadyMutex);
    if (m_ReadyHead == m_Ready.size())
        return nullptr;
    AsyncUploadRecord* record = m_Ready[m_ReadyHead++];
    if (m_ReadyHead == m_Ready.size())
    {
        m_Ready.clear();
        m_ReadyHead = 0;
    }
    return record;
}

int AsyncUploadManager::GetReadyCount()
{
    Mutex::AutoLock lock(m_ReadyMutex);
    return int(m_Ready.size() - m_ReadyHead);
}

void AsyncUploadManager::TimeSlicedUpdate(GfxDevice& device, int milliseconds)
{
    const double start = m_Clock();
    const double budget = milliseconds / 1000.0;
    dynamic_array<AsyncUploadRecord*> deferred(kMemTempAlloc);
    while (m_Clock() - start < budget)
    {
        AsyncUploadRecord* record = PopReady();
        if (record == nullptr)
            break;
        const int step = record->callbacks.upload(device, record->Arguments());
        if (step == kAsyncUploadFinished)
            FinishRecord(record);
        else if (step == kAsyncUploadNextSlice)
            deferred.push_back(record);
        else
        {
            Mutex::AutoLock lock(m_ReadyMutex);
            m_Ready.push_back(record);
        }
    }
    if (deferred.empty())
        return;
    {
        Mutex::AutoLock lock(m_ReadyMutex);
        for (AsyncUploadRecord* record : deferred)
            m_Ready.push_back(record);
    }
    m_Wake.Signal();
}

void AsyncUploadManager::WaitForUpload(GfxDevice& device, const AsyncUploadTicket& ticket)
{
    while (!IsUploadDone(ticket))
    {
        TimeSlicedUpdate(device, kWaitSliceMilliseconds);
        if (!IsUploadDone(ticket) && GetReadyCount() == 0)
            m_Wake.Wait();
    }
}

void AsyncUploadManager::WaitUntilFinished(const AsyncUploadTicket& ticket)
{
    while (!IsUploadDone(ticket))
        m_Finished.Wait();
}

// ---- reading on the calling thread ----

AsyncUploadTicket InlineAsyncUploadManager::QueueUpload(const char* path, uint64_t offset, uint32_t size, uint32_t extraSize,
                                                        const AsyncUploadCallbacks& callbacks)
{
    AsyncUploadRecord* record = TakeRecord(path, offset, size, extraSize, callbacks);
    if (record == nullptr)
        return AsyncUploadTicket();
    const AsyncUploadTicket ticket = TicketOf(record);
    bool success = true;
    if (size != 0)
    {
        File file;
        success = file.Open(core::string_ref(record->path), kFileOpenRead) && file.ReadAt(offset, size, record->buffer.data()) == size;
    }
    CompleteRead(record, success);
    return ticket;
}

// ---- reading on the file reader's thread ----

struct ThreadedAsyncUploadManager::ReadSlot
{
    AsyncReadCommand command;
    AsyncUploadRecord* record = nullptr;
    ThreadedAsyncUploadManager* manager = nullptr;
};

ThreadedAsyncUploadManager::ThreadedAsyncUploadManager(AsyncReadManager& reader, Clock clock)
    : AsyncUploadManager(clock), m_Reader(reader)
{
    for (ReadSlot*& slot : m_Slots)
    {
        slot = NuvroNew<ReadSlot>(kMemGfxDevice);
        slot->manager = this;
    }
}

ThreadedAsyncUploadManager::~ThreadedAsyncUploadManager()
{
    WaitForReads();
    for (ReadSlot* slot : m_Slots)
        NuvroDelete(slot, kMemGfxDevice);
}

AsyncUploadTicket ThreadedAsyncUploadManager::QueueUpload(const char* path, uint64_t offset, uint32_t size, uint32_t extraSize,
                                                          const AsyncUploadCallbacks& callbacks)
{
    AsyncUploadRecord* record = TakeRecord(path, offset, size, extraSize, callbacks);
    if (record == nullptr)
        return AsyncUploadTicket();
    const AsyncUploadTicket ticket = TicketOf(record);
    if (size == 0)
    {
        CompleteRead(record, true);
        return ticket;
    }
    {
        Mutex::AutoLock lock(m_SlotMutex);
        m_Waiting.push_back(record);
    }
    StartWaitingReads();
    return ticket;
}

void ThreadedAsyncUploadManager::StartWaitingReads()
{
    Mutex::AutoLock lock(m_SlotMutex);
    // In queue order: a request that finds no free slot holds up the ones behind it.
    while (m_WaitingHead < m_Waiting.size())
    {
        ReadSlot* slot = nullptr;
        for (int i = 0; i < kMaxReads && slot == nullptr; ++i)
            if (m_Slots[i]->record == nullptr)
                slot = m_Slots[i];
        if (slot == nullptr)
            return;
        AsyncUploadRecord* record = m_Waiting[m_WaitingHead++];
        slot->record = record;
        slot->command.fileName = record->path;
        slot->command.buffer = record->buffer.data();
        slot->command.offset = record->offset;
        slot->command.size = record->size;
        slot->command.callback = &OnReadFinished;
        slot->command.userData = slot;
        slot->command.status.store(kAsyncReadQueued, std::memory_order_release);
        m_ReadsInFlight.fetch_add(1, std::memory_order_acq_rel);
        m_Reader.Request(&slot->command);
    }
    m_Waiting.clear();
    m_WaitingHead = 0;
}

void ThreadedAsyncUploadManager::OnReadFinished(AsyncReadCommand* command, int32_t status)
{
    ReadSlot* slot = static_cast<ReadSlot*>(command->userData);
    ThreadedAsyncUploadManager* manager = slot->manager;
    AsyncUploadRecord* record = slot->record;
    manager->CompleteRead(record, status == kAsyncReadCompleted);
    {
        Mutex::AutoLock lock(manager->m_SlotMutex);
        slot->record = nullptr;
    }
    manager->StartWaitingReads();
    manager->m_ReadsInFlight.fetch_sub(1, std::memory_order_acq_rel);
}

void ThreadedAsyncUploadManager::WaitForReads()
{
    // The reader's thread ends every read it took; the callbacks count down.
    while (m_ReadsInFlight.load(std::memory_order_acquire) != 0 || GetPendingCount() != 0)
        Thread::YieldProcessor();
}
