#pragma once
// The asynchronous upload manager: an owner queues the bytes [offset, offset + size) of a
// file, the manager reads them into its upload ring off the calling thread and tells the
// owner (read-done callback, which prepares the data), then gives the owner's upload
// callback device time in slices. A ticket names one queued upload; it is finished once
// the upload callback answered that it is done, or the read failed. A request the ring can
// never hold (larger than a ring block, or than the memory allows) or that needs a ring
// above the configured size while it runs past its file's end fails like a failed read.
//
// Requests start reading strictly in the order they were queued, once the first time
// slice has delivered the quality level's upload buffer settings: the ring is that many
// megabytes (or one request's size, when a request is larger and the ring is empty), and
// it is released when it empties unless the settings keep it.
//
// Two implementations stand here: InlineAsyncUploadManager (reads on the thread that
// starts them, for tests and tools) and ThreadedAsyncUploadManager (reads on the file
// reader's thread). Uploads run in the time slices of whoever drives the manager.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTicket.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;
struct AsyncUploadBufferSettings;

// Modes of the read-done callback.
enum AsyncUploadReadMode : int
{
    kAsyncUploadReadFailed = 0, // the file could not be read (the callback frees what it owns)
    kAsyncUploadReadDone = 1,
};

// Answers of the upload callback.
enum AsyncUploadStep : int
{
    kAsyncUploadFinished = 0,
    kAsyncUploadCallAgain = 1,  // in this or a later slice
    kAsyncUploadNextSlice = 2,  // not before the next slice
};

struct AsyncUploadArguments
{
    void* userData = nullptr;
    uint8_t* buffer = nullptr;       // the bytes read, then room for the extra area
    uint32_t size = 0;
    uint8_t* secondBuffer = nullptr; // buffer + size when there is an extra area
    uint32_t extraSize = 0;
};

struct AsyncUploadCallbacks
{
    void (*readDone)(int mode, const AsyncUploadArguments& arguments) = nullptr;
    int (*upload)(GfxDevice& device, const AsyncUploadArguments& arguments) = nullptr;
    void* userData = nullptr;
};

// One queued upload. Records are reused; the completion counter only grows, so a ticket
// of an earlier use is never taken for a later one.
struct AsyncUploadRecord
{
    std::atomic<uint32_t> completion{0};
    core::string path{kMemString};
    uint64_t offset = 0;
    uint32_t size = 0;
    uint32_t extraSize = 0;
    uint8_t* buffer = nullptr; // in the manager's upload ring once the read started
    AsyncUploadCallbacks callbacks;

    uint32_t TotalSize() const { return size + extraSize; }
    AsyncUploadArguments Arguments()
    {
        AsyncUploadArguments arguments;
        arguments.userData = callbacks.userData;
        arguments.buffer = buffer;
        arguments.size = size;
        arguments.secondBuffer = extraSize != 0 && buffer != nullptr ? buffer + size : nullptr;
        arguments.extraSize = extraSize;
        return arguments;
    }
};

class UploadRingBuffer;

class AsyncUploadManager
{
public:
    // Seconds on a monotonic clock; tests step their own.
    typedef double (*Clock)();
    // Requests the manager holds records and queue room for from the start.
    static constexpr int kPooledRecords = 32;

    virtual ~AsyncUploadManager();

    // A null ticket when the request cannot be taken (no upload callback, or a size that
    // does not fit in memory); the read-done callback has then not been called. The read
    // may start, and even end, inside the call.
    AsyncUploadTicket QueueUpload(const char* path, uint64_t offset, uint32_t size, uint32_t extraSize,
                                  const AsyncUploadCallbacks& callbacks);
    // Takes the buffer settings, runs ready upload callbacks until the time is used up or
    // none is left (an upload that asked for the next slice is called at most once per
    // slice), then starts the reads the freed ring room allows.
    void TimeSlicedUpdate(GfxDevice& device, int milliseconds, const AsyncUploadBufferSettings& settings);
    // Returns once the ticket is finished, running slices of 2 milliseconds meanwhile and,
    // while nothing is ready, calling the render thread's wait callbacks (on the render
    // thread) and sleeping until the manager is woken.
    void WaitForUpload(GfxDevice& device, const AsyncUploadTicket& ticket, const AsyncUploadBufferSettings& settings);
    // Returns once the ticket is finished by whichever thread runs the uploads (the render
    // thread of a threaded device), running none here.
    void WaitUntilFinished(const AsyncUploadTicket& ticket);

    // A null ticket counts as finished.
    bool IsUploadDone(const AsyncUploadTicket& ticket) const
    {
        return ticket.record == nullptr || ticket.record->completion.load(std::memory_order_acquire) != ticket.completion;
    }
    // Queued requests whose read has not ended yet.
    int GetPendingCount() const { return m_PendingCount.load(std::memory_order_acquire); }
    int GetReadyCount();
    // Wakes a wait for an upload once, so it looks again (the render worker calls it when
    // it has work a waiting render thread should serve).
    void Wake() { m_Wake.Signal(); }
    // The ring's capacity in bytes, 0 when there is none.
    uint64_t GetRingCapacity();
    // The buffer size in megabytes from the last time slice; -1 before the first.
    int GetBufferSizeMB() const { return m_BufferSizeMB.load(std::memory_order_acquire); }

protected:
    explicit AsyncUploadManager(Clock clock);
    // A record for a new request, from the free list or newly made; filled and counted
    // as pending. Null when the sizes do not fit.
    AsyncUploadRecord* TakeRecord(const char* path, uint64_t offset, uint32_t size, uint32_t extraSize, const AsyncUploadCallbacks& callbacks);
    static AsyncUploadTicket TicketOf(AsyncUploadRecord* record)
    {
        return AsyncUploadTicket{record, record->completion.load(std::memory_order_acquire)};
    }
    // The read's end, on any thread: tells the owner; a failed read finishes the ticket,
    // a good one puts the record on the ready queue.
    void CompleteRead(AsyncUploadRecord* record, bool success);
    // Starts the waiting reads, in queue order, while read slots and ring room last. Only
    // one thread at a time does the work; a call meanwhile makes it look once more.
    void ScheduleReads();
    // Whether a read could start now, and starting it (record->buffer is set).
    virtual bool CanStartRead() = 0;
    virtual void StartRead(AsyncUploadRecord* record) = 0;

private:
    void FinishRecord(AsyncUploadRecord* record);
    AsyncUploadRecord* PopReady();
    AsyncUploadRecord* PopPending();
    bool StartRecord(AsyncUploadRecord* record);
    // Null when the ring has no room now; neverFits says that it never will (a size above
    // a block's limit, or no memory for a ring of the request's size).
    uint8_t* AllocateFromRing(uint32_t size, bool& neverFits);
    uint64_t ConfiguredRingBytes() const;
    void FreeInRing(uint8_t* buffer);

    Clock m_Clock;
    std::atomic<int> m_PendingCount{0};
    Mutex m_RecordsMutex;
    dynamic_array<AsyncUploadRecord*> m_FreeRecords{kMemGfxDevice};
    dynamic_array<AsyncUploadRecord*> m_AllRecords{kMemGfxDevice};
    Mutex m_ReadyMutex;
    dynamic_array<AsyncUploadRecord*> m_Ready{kMemGfxDevice}; // first in, first out
    size_t m_ReadyHead = 0;
    Mutex m_PendingMutex;
    dynamic_array<AsyncUploadRecord*> m_Pending{kMemGfxDevice}; // first in, first out
    size_t m_PendingHead = 0;
    // The request that could not start yet; it goes first. Touched only by the thread
    // that holds the scheduling count.
    AsyncUploadRecord* m_Current = nullptr;
    std::atomic<int> m_Scheduling{0};
    std::atomic<int> m_BufferSizeMB{-1};
    std::atomic<bool> m_Persistent{true};
    Mutex m_RingMutex;
    UploadRingBuffer* m_Ring = nullptr;
    Semaphore m_Wake;
    // Released for every waiter whenever a ticket finishes; holds at most one signal, so a
    // finish while nobody waits only makes the next wait look once more.
    CountingSemaphore m_Finished{0, 1};
};

// Reads each request on the thread that starts it (the queuing thread, or a time slice).
class InlineAsyncUploadManager : public AsyncUploadManager
{
public:
    explicit InlineAsyncUploadManager(Clock clock = nullptr) : AsyncUploadManager(clock) {}

protected:
    bool CanStartRead() override { return true; }
    void StartRead(AsyncUploadRecord* record) override;
};

class AsyncReadManager;
struct AsyncReadCommand;

// Reads through the file reader's thread, at most kMaxReads at a time; further requests
// wait in order.
class ThreadedAsyncUploadManager : public AsyncUploadManager
{
public:
    static constexpr int kMaxReads = 32;

    explicit ThreadedAsyncUploadManager(AsyncReadManager& reader, Clock clock = nullptr);
    ~ThreadedAsyncUploadManager() override;
    // Waits until no read is in flight (for shutdown and tests). Requests that have not
    // started reading are not waited for.
    void WaitForReads();

protected:
    bool CanStartRead() override;
    void StartRead(AsyncUploadRecord* record) override;

private:
    struct ReadSlot;
    static void OnReadFinished(AsyncReadCommand* command, int32_t status);

    AsyncReadManager& m_Reader;
    ReadSlot* m_Slots[kMaxReads];
    Mutex m_SlotMutex;
    std::atomic<int> m_ReadsInFlight{0};
};

// The process's manager; null when none is installed. Installing one also lets devices
// run its uploads when asked to finish a ticket (GfxDevice::UploadTextureDataAsync) or to
// give them a time slice (GfxDevice::AsyncUploadTimeSlicedUpdate).
AsyncUploadManager* GetAsyncUploadManager();
void SetAsyncUploadManager(AsyncUploadManager* manager);

// Has the device finish the ticket's upload now and returns once it is finished: a direct
// device runs the uploads on the calling thread, a threaded one on its render thread, in
// order with the commands given before, while the caller waits. The settings are the
// quality level's upload buffer.
void FinishUploadThroughDevice(AsyncUploadManager& manager, GfxDevice& device, const AsyncUploadTicket& ticket,
                               const AsyncUploadBufferSettings& settings);
// The current quality level's upload buffer settings (the level's record defaults before
// the quality settings are loaded).
AsyncUploadBufferSettings CurrentAsyncUploadBufferSettings();
// One frame's upload time slice: the main device's AsyncUploadTimeSlicedUpdate with the
// current quality level's "asyncUploadTimeSlice" milliseconds and upload buffer settings
// (the level's record default before the quality settings are loaded). Does nothing
// without a device or an installed manager.
void RunAsyncUploadFrameTimeSlice();
// The player's manager, made once at start-up and installed: reads go through the file
// reader's thread when it runs (InitAsyncReadManager), else on the queuing thread. Its
// frame time slice goes into the player loop's "Initialization/AsyncUploadTimeSlicedUpdate".
// Stopping waits for the reads in flight and for the slices the device has queued (its
// Finish), and removes both again; both are idempotent.
void StartAsyncUploadManager();
void StopAsyncUploadManager();
