#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"

#include <algorithm>
#include <chrono>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncUpload/UploadRingBuffer.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/QualitySettings.h"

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
constexpr uint64_t kBytesPerMB = uint64_t(1) << 20;
// The device's side of finishing a ticket: on whichever thread executes its commands.
void RunUploadsOnDevice(GfxDevice& device, const AsyncUploadTicket& ticket, const AsyncUploadBufferSettings& settings)
{
    if (s_Manager != nullptr)
        s_Manager->WaitForUpload(device, ticket, settings);
}
void WakeInstalledManager()
{
    if (s_Manager != nullptr)
        s_Manager->Wake();
}
// The device's side of a time slice: on whichever thread executes its commands.
void RunTimeSliceOnDevice(GfxDevice& device, int milliseconds, const AsyncUploadBufferSettings& settings)
{
    if (s_Manager != nullptr)
        s_Manager->TimeSlicedUpdate(device, milliseconds, settings);
}
} // namespace

AsyncUploadManager* GetAsyncUploadManager() { return s_Manager; }
void SetAsyncUploadManager(AsyncUploadManager* manager)
{
    s_Manager = manager;
    GetGfxDeviceServices().finishAsyncUpload = &RunUploadsOnDevice;
    GetGfxDeviceServices().wakeAsyncUpload = &WakeInstalledManager;
    GetGfxDeviceServices().runAsyncUploadTimeSlice = &RunTimeSliceOnDevice;
}

namespace
{
// The current quality level; before the quality settings are loaded the level's record
// default stands in.
const QualitySetting& CurrentQualityLevel()
{
    static const QualitySetting s_DefaultLevel;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent() : s_DefaultLevel;
}
} // namespace

AsyncUploadBufferSettings CurrentAsyncUploadBufferSettings()
{
    const QualitySetting& level = CurrentQualityLevel();
    AsyncUploadBufferSettings settings;
    settings.bufferSizeMB = level.asyncUploadBufferSize;
    settings.persistentBuffer = level.asyncUploadPersistentBuffer;
    return settings;
}

void RunAsyncUploadFrameTimeSlice()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || s_Manager == nullptr)
        return;
    device->AsyncUploadTimeSlicedUpdate(CurrentQualityLevel().asyncUploadTimeSlice, CurrentAsyncUploadBufferSettings());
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
        manager.WaitForUpload(device, ticket, settings);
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
    SetAsyncUploadManager(s_StartedManager);
    SetPlayerLoopCallback(kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate, &RunAsyncUploadFrameTimeSlice);
}

void StopAsyncUploadManager()
{
    if (s_StartedManager == nullptr)
        return;
    if (GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate] == &RunAsyncUploadFrameTimeSlice)
        SetPlayerLoopCallback(kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate, nullptr);
    // Slices handed to a render thread run after the frames that queued them: they end
    // before the manager they run goes.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->Finish();
    if (s_Manager == s_StartedManager)
        s_Manager = nullptr;
    NuvroDelete(s_StartedManager, kMemGfxDevice);
    s_StartedManager = nullptr;
}

// ---- records, the ready queue and the time slices ----

AsyncUploadManager::AsyncUploadManager(Clock clock) : m_Clock(clock != nullptr ? clock : &SteadySeconds)
{
    // Records and queue room made up front, so that queueing takes no memory until more
    // requests than these are in flight at once.
    m_AllRecords.reserve(kPooledRecords);
    m_FreeRecords.reserve(kPooledRecords);
    m_Pending.reserve(kPooledRecords);
    m_Ready.reserve(kPooledRecords);
    for (int i = 0; i < kPooledRecords; ++i)
    {
        AsyncUploadRecord* record = NuvroNew<AsyncUploadRecord>(kMemGfxDevice);
        m_AllRecords.push_back(record);
        m_FreeRecords.push_back(record);
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    for (AsyncUploadRecord* record : m_AllRecords)
        NuvroDelete(record, kMemGfxDevice);
    if (m_Ring != nullptr)
        NuvroDelete(m_Ring, kMemGfxDevice);
}

AsyncUploadTicket AsyncUploadManager::QueueUpload(const char* path, uint64_t offset, uint32_t size, uint32_t extraSize,
                                                  const AsyncUploadCallbacks& callbacks)
{
    AsyncUploadRecord* record = TakeRecord(path, offset, size, extraSize, callbacks);
    if (record == nullptr)
        return AsyncUploadTicket();
    const AsyncUploadTicket ticket = TicketOf(record);
    {
        Mutex::AutoLock lock(m_PendingMutex);
        m_Pending.push_back(record);
    }
    ScheduleReads();
    return ticket;
}

uint64_t AsyncUploadManager::GetRingCapacity()
{
    Mutex::AutoLock lock(m_RingMutex);
    return m_Ring != nullptr ? m_Ring->GetCapacity() : 0;
}

AsyncUploadRecord* AsyncUploadManager::PopPending()
{
    Mutex::AutoLock lock(m_PendingMutex);
    if (m_PendingHead == m_Pending.size())
        return nullptr;
    AsyncUploadRecord* record = m_Pending[m_PendingHead++];
    if (m_PendingHead == m_Pending.size())
    {
        m_Pending.clear();
        m_PendingHead = 0;
    }
    return record;
}

uint8_t* AsyncUploadManager::AllocateFromRing(uint32_t size, bool& neverFits)
{
    neverFits = false;
    if (size > UploadRingBuffer::kMaxPayload)
    {
        neverFits = true;
        return nullptr;
    }
    Mutex::AutoLock lock(m_RingMutex);
    const uint64_t blockSize = UploadRingBuffer::BlockSize(size);
    // A ring in use is waited for; an empty one too small for the request is replaced by
    // one that holds it.
    if (m_Ring != nullptr && m_Ring->IsEmpty() && m_Ring->GetCapacity() < blockSize)
    {
        NuvroDelete(m_Ring, kMemGfxDevice);
        m_Ring = nullptr;
    }
    if (m_Ring == nullptr)
    {
        const uint64_t configured = ConfiguredRingBytes();
        m_Ring = NuvroNew<UploadRingBuffer>(kMemGfxDevice, std::max(configured, blockSize), kMemGfxDevice);
        // A configured size the memory cannot hold still leaves room for this request.
        if (!m_Ring->IsValid() && configured > blockSize)
        {
            NuvroDelete(m_Ring, kMemGfxDevice);
            m_Ring = NuvroNew<UploadRingBuffer>(kMemGfxDevice, blockSize, kMemGfxDevice);
        }
    }
    uint8_t* buffer = m_Ring->Allocate(size);
    // An empty ring was made to hold this request: when it still cannot, the memory for a
    // ring of its size is not there, and waiting will not bring it.
    neverFits = buffer == nullptr && m_Ring->IsEmpty();
    return buffer;
}

uint64_t AsyncUploadManager::ConfiguredRingBytes() const
{
    return uint64_t(std::max(m_BufferSizeMB.load(std::memory_order_acquire), 0)) * kBytesPerMB;
}

void AsyncUploadManager::FreeInRing(uint8_t* buffer)
{
    if (buffer == nullptr)
        return;
    Mutex::AutoLock lock(m_RingMutex);
    m_Ring->Free(buffer);
}

bool AsyncUploadManager::StartRecord(AsyncUploadRecord* record)
{
    if (record->TotalSize() == 0)
    {
        CompleteRead(record, true);
        return true;
    }
    if (record->size != 0 && !CanStartRead())
        return false;
    // A request that needs a ring larger than the configured one must lie inside its file
    // first, so that a stored size cannot make the manager take memory the read never fills.
    if (record->size != 0 && UploadRingBuffer::BlockSize(record->TotalSize()) > ConfiguredRingBytes())
    {
        const uint64_t length = GetFileLength(core::string_ref(record->path));
        if (record->size > length || record->offset > length - record->size)
        {
            CompleteRead(record, false);
            return true;
        }
    }
    bool neverFits = false;
    record->buffer = AllocateFromRing(record->TotalSize(), neverFits);
    if (record->buffer == nullptr)
    {
        // One the ring can never hold fails, and the requests behind it go on.
        if (!neverFits)
            return false;
        CompleteRead(record, false);
        return true;
    }
    // Only an extra area: nothing to read.
    if (record->size == 0)
        CompleteRead(record, true);
    else
        StartRead(record);
    return true;
}

void AsyncUploadManager::ScheduleReads()
{
    if (m_Scheduling.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    do
    {
        // No read starts before a time slice has given the ring its size.
        if (m_BufferSizeMB.load(std::memory_order_acquire) >= 0)
        {
            for (;;)
            {
                AsyncUploadRecord* record = m_Current != nullptr ? m_Current : PopPending();
                if (record == nullptr)
                    break;
                m_Current = nullptr;
                if (!StartRecord(record))
                {
                    // Strictly in order: the requests behind it wait too.
                    m_Current = record;
                    break;
                }
            }
        }
        Mutex::AutoLock lock(m_RingMutex);
        if (m_Ring != nullptr && m_Ring->IsEmpty())
        {
            const bool keep = m_Persistent.load(std::memory_order_acquire) && m_Ring->GetCapacity() == ConfiguredRingBytes();
            if (!keep)
            {
                NuvroDelete(m_Ring, kMemGfxDevice);
                m_Ring = nullptr;
            }
        }
    } while (m_Scheduling.fetch_sub(1, std::memory_order_acq_rel) != 1);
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
    record->buffer = nullptr;
    // A fresh record starts its first ticket at 1, so a default ticket never matches it.
    if (record->completion.load(std::memory_order_relaxed) == 0)
        record->completion.store(1, std::memory_order_release);
    m_PendingCount.fetch_add(1, std::memory_order_acq_rel);
    return record;
}

void AsyncUploadManager::FinishRecord(AsyncUploadRecord* record)
{
    FreeInRing(record->buffer);
    record->buffer = nullptr;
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

void AsyncUploadManager::TimeSlicedUpdate(GfxDevice& device, int milliseconds, const AsyncUploadBufferSettings& settings)
{
    // A negative size would read as "not known yet" and hold every read back.
    m_BufferSizeMB.store(std::max(settings.bufferSizeMB, 0), std::memory_order_release);
    m_Persistent.store(settings.persistentBuffer, std::memory_order_release);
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
    if (!deferred.empty())
    {
        {
            Mutex::AutoLock lock(m_ReadyMutex);
            for (AsyncUploadRecord* record : deferred)
                m_Ready.push_back(record);
        }
        m_Wake.Signal();
    }
    // The room the finished uploads freed may let waiting reads start.
    ScheduleReads();
}

void AsyncUploadManager::WaitForUpload(GfxDevice& device, const AsyncUploadTicket& ticket, const AsyncUploadBufferSettings& settings)
{
    while (!IsUploadDone(ticket))
    {
        TimeSlicedUpdate(device, kWaitSliceMilliseconds, settings);
        if (IsUploadDone(ticket) || GetReadyCount() != 0)
            continue;
        // The render thread serves what others wait on it for before it sleeps.
        if (IsRenderThread())
            InvokeAsyncUploadWaitCallbacks();
        m_Wake.Wait();
    }
}

void AsyncUploadManager::WaitUntilFinished(const AsyncUploadTicket& ticket)
{
    while (!IsUploadDone(ticket))
        m_Finished.Wait();
}

// ---- reading on the calling thread ----

void InlineAsyncUploadManager::StartRead(AsyncUploadRecord* record)
{
    File file;
    const bool success = file.Open(core::string_ref(record->path), kFileOpenRead)
        && file.ReadAt(record->offset, record->size, record->buffer) == record->size;
    CompleteRead(record, success);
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

bool ThreadedAsyncUploadManager::CanStartRead()
{
    Mutex::AutoLock lock(m_SlotMutex);
    for (ReadSlot* slot : m_Slots)
        if (slot->record == nullptr)
            return true;
    return false;
}

void ThreadedAsyncUploadManager::StartRead(AsyncUploadRecord* record)
{
    // Only the scheduling thread takes slots, so the free one CanStartRead saw is still free.
    ReadSlot* slot = nullptr;
    {
        Mutex::AutoLock lock(m_SlotMutex);
        for (int i = 0; i < kMaxReads && slot == nullptr; ++i)
            if (m_Slots[i]->record == nullptr)
                slot = m_Slots[i];
        Assert(slot != nullptr);
        slot->record = record;
        slot->command.fileName = record->path;
        slot->command.buffer = record->buffer;
        slot->command.offset = record->offset;
        slot->command.size = record->size;
        slot->command.callback = &OnReadFinished;
        slot->command.userData = slot;
        slot->command.status.store(kAsyncReadQueued, std::memory_order_release);
        m_ReadsInFlight.fetch_add(1, std::memory_order_acq_rel);
    }
    m_Reader.Request(&slot->command);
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
    // The freed slot may let the next request start.
    manager->ScheduleReads();
    manager->m_ReadsInFlight.fetch_sub(1, std::memory_order_acq_rel);
}

void ThreadedAsyncUploadManager::WaitForReads()
{
    // The reader's thread ends every read it took; the callbacks count down.
    while (m_ReadsInFlight.load(std::memory_order_acquire) != 0)
        Thread::YieldProcessor();
}
