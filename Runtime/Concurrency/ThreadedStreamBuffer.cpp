#include "Runtime/Concurrency/ThreadedStreamBuffer.h"

#include <climits>
#include <cstring>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
uint32_t RoundUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

uint32_t Clamp(int64_t value, uint32_t maximum)
{
    if (value < 0)
        return 0;
    return value > maximum ? maximum : static_cast<uint32_t>(value);
}

// Whether one thread can make every other running thread of the process pass a full
// barrier (Linux's expedited private membarrier, registered once for the process).
bool RegisterProcessBarrier()
{
#if defined(__linux__) && defined(SYS_membarrier)
    const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return false;
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

bool HasProcessBarrier()
{
    static const bool registered = RegisterProcessBarrier();
    return registered;
}

// False where the barrier did not run.
bool RunProcessBarrier()
{
#if defined(__linux__) && defined(SYS_membarrier)
    return syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelId label)
{
    Reset();
    m_Label = label;
    Create(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(MemLabelId label)
{
    Reset();
    m_Label = label;
}

ThreadedStreamBuffer::ThreadedStreamBuffer(const void* externalData, uint32_t size)
{
    Reset();
    m_Mode = kModeReadOnly;
    m_MaxChunk = INT_MAX;
    // The memory stays the caller's; the stream only reads it. Room for bytes is never a
    // null pointer (GetReadRoom), so bytes come with their address.
    DebugAssert(externalData != nullptr || size == 0);
    m_Reader.buffer = static_cast<uint8_t*>(const_cast<void*>(externalData));
    m_Reader.limit = size;
    m_Reader.size = size;
    PublishWriteCount(size, std::memory_order_relaxed);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    FreeStorage();
}

void ThreadedStreamBuffer::FreeStorage()
{
    if (m_Buffer != nullptr)
        FreeLabeled(m_Buffer, m_Label);
    m_Buffer = nullptr;
    NuvroDelete(m_ReaderSemaphore, kMemThread);
    NuvroDelete(m_WriterSemaphore, kMemThread);
    m_ReaderSemaphore = nullptr;
    m_WriterSemaphore = nullptr;
}

void ThreadedStreamBuffer::Reset()
{
    m_Mode = kModeReadOnly;
    m_MaxChunk = 0;
    m_Buffer = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterSemaphore = nullptr;
    m_ReadCounter.store(0, std::memory_order_relaxed);
    m_WriteCounter.store(0, std::memory_order_relaxed);
    m_ReaderSleeping.store(0, std::memory_order_relaxed);
    m_WriterSleeping.store(0, std::memory_order_relaxed);
    m_Processors.writer.store(-1, std::memory_order_relaxed);
    m_Processors.reader.store(-1, std::memory_order_relaxed);
    m_LightBatchedPublish = false;
    m_Reader = Side();
    m_Writer = Side();
    readerSleepNotify = nullptr;
    writerSleepNotify = nullptr;
    readerSpinWork = nullptr;
    readerWaitHook.store(nullptr, std::memory_order_relaxed);
    hookOwner = nullptr;
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    m_Mode = mode;
    m_ReadCounter.store(0, std::memory_order_relaxed);
    m_WriteCounter.store(0, std::memory_order_relaxed);
    m_Reader = Side();
    m_Writer = Side();
    if (size > 0)
    {
        m_Buffer = static_cast<uint8_t*>(ReallocateLabeled(m_Buffer, size, 64, m_Label, 0, __FILE__, __LINE__));
        m_Reader.buffer = m_Buffer;
        m_Writer.buffer = m_Buffer;
        m_Reader.size = size;
        m_Writer.size = size;
        m_Writer.limit = size;
    }
    if (mode == kModeThreaded)
    {
        if (m_ReaderSemaphore == nullptr)
            m_ReaderSemaphore = NuvroNew<Semaphore>(kMemThread);
        if (m_WriterSemaphore == nullptr)
            m_WriterSemaphore = NuvroNew<Semaphore>(kMemThread);
    }
    m_MaxChunk = mode == kModeThreaded ? static_cast<int32_t>(size / 2) : INT_MAX;
    m_LightBatchedPublish = mode == kModeThreaded && HasProcessBarrier();
}

void ThreadedStreamBuffer::SpinOrYield(int spin, int otherProcessor)
{
    // The other side may be waiting for this very processor (more threads than
    // processors): now and then a spinning side lets it run.
    if (spin % kSpinsPerYield == 0 && (otherProcessor < 0 || otherProcessor == Thread::GetCurrentProcessor()))
        Thread::YieldProcessor();
    else
        Thread::SpinPause();
}

void ThreadedStreamBuffer::NoteProcessor(std::atomic<int32_t>& processor)
{
    const int current = Thread::GetCurrentProcessor();
    if (processor.load(std::memory_order_relaxed) != current)
        processor.store(current, std::memory_order_relaxed);
}

void ThreadedStreamBuffer::ClearAndSignal(std::atomic<int32_t>& flag, Semaphore* semaphore)
{
    int32_t sleeping = 1;
    if (flag.compare_exchange_strong(sleeping, 0, std::memory_order_seq_cst))
        semaphore->Signal();
}

void ThreadedStreamBuffer::PublishWrite()
{
    PublishWriteCount(m_Writer.base + m_Writer.position, std::memory_order_seq_cst);
    if (m_ReaderSleeping.load(std::memory_order_seq_cst) != 0)
        WakeReader();
    if (m_Writer.firstBatch != 0)
    {
        // The next command renews the limits for the first batch.
        m_Writer.batchBound = m_Writer.firstBatch;
        ForgetRoomLimits();
    }
}

void ThreadedStreamBuffer::PublishWriteBehind(uint32_t lag)
{
    // Wrapping totals: a count at or behind the one published adds nothing.
    const uint32_t count = m_Writer.base + m_Writer.position - lag;
    if (static_cast<int32_t>(count - m_Writer.published) <= 0)
        return;
    m_Writer.batchBound = UINT32_MAX;
    if (m_LightBatchedPublish)
    {
        // A plain store that does not wait for the stores before it to drain; the sleep
        // flag may then be read before the count is seen. The reader's way to sleep makes
        // this thread pass a barrier after the flag is set and before it looks at the count
        // again, so either it sees this count or this look sees its flag. That holds only
        // while the look comes after the store in this thread's code: the compiler fence
        // keeps the compiler from moving it ahead.
        PublishWriteCount(count, std::memory_order_release, lag);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (m_ReaderSleeping.load(std::memory_order_relaxed) != 0)
            WakeReader();
        return;
    }
    PublishWriteCount(count, std::memory_order_seq_cst, lag);
    if (m_ReaderSleeping.load(std::memory_order_seq_cst) != 0)
        WakeReader();
}

void ThreadedStreamBuffer::SetPublishLag(uint32_t lag)
{
    m_Writer.lag = lag;
    // The room's limit counts from what is published: renewed by the next command.
    ForgetRoomLimits();
}

void ThreadedStreamBuffer::SetFirstBatch(uint32_t batch)
{
    m_Writer.firstBatch = batch;
    // A first batch under way takes the new size at once.
    if (m_Writer.batchBound != UINT32_MAX)
        m_Writer.batchBound = batch;
    ForgetRoomLimits();
}

void ThreadedStreamBuffer::SetShortBatch(uint32_t batch, uint32_t lag)
{
    m_Writer.shortBatch = batch;
    m_Writer.shortLag = lag;
    ForgetRoomLimits();
}

void ThreadedStreamBuffer::PublishRead()
{
    PublishReadCount(m_Reader.base + m_Reader.position);
}

void ThreadedStreamBuffer::PublishReadCount(uint32_t count)
{
    // What is published is done with, so a mark never falls further behind the published
    // count than the reads since: a mark left at an old total would, once the totals move
    // half their range on, look ahead of them and be published in their place.
    m_Reader.published = count;
    m_Reader.done = count;
    m_ReadCounter.store(count, std::memory_order_seq_cst);
    if (m_WriterSleeping.load(std::memory_order_seq_cst) != 0)
        WakeWriter();
}

void ThreadedStreamBuffer::WakeReader()
{
    if (m_ReaderSemaphore != nullptr)
        ClearAndSignal(m_ReaderSleeping, m_ReaderSemaphore);
}

void ThreadedStreamBuffer::WakeWriter()
{
    if (m_WriterSemaphore != nullptr)
        ClearAndSignal(m_WriterSleeping, m_WriterSemaphore);
}

uint8_t* ThreadedStreamBuffer::RenewWriteRoom(uint32_t size, uint32_t batch)
{
    m_Writer.batch = batch;
    return RenewRooms(size, batch, m_Writer.lag);
}

uint8_t* ThreadedStreamBuffer::RenewShortBatchWriteRoom(uint32_t size) { return RenewRooms(size, m_Writer.shortBatch, m_Writer.shortLag); }

uint8_t* ThreadedStreamBuffer::RenewRooms(uint32_t size, uint32_t batch, uint32_t lag)
{
    m_Writer.roomLimit = m_Writer.limit;
    m_Writer.shortRoomLimit = m_Writer.limit;
    if (m_Mode == kModeThreaded)
    {
        // Differences of wrapping totals; what waits unpublished is at most a ring.
        // A batch is due once `batch` bytes were written since the last publish, which
        // left `held` of the bytes before it unpublished.
        const uint32_t unpublished = m_Writer.base + m_Writer.position - m_Writer.published;
        if (uint64_t(unpublished) + size > DueBatch(batch) + m_Writer.held)
            PublishWriteBehind(lag);
        // Both limits count from the last publish, whichever kind made it: a publish only
        // moves them on, so each kind's run keeps its own cadence after the other's.
        m_Writer.roomLimit = ComputeRoomLimit(m_Writer.batch);
        m_Writer.shortRoomLimit = ComputeRoomLimit(m_Writer.shortBatch);
    }
    if (m_Writer.position + size > m_Writer.limit)
        return nullptr;
    return m_Writer.buffer + m_Writer.position;
}

uint32_t ThreadedStreamBuffer::ComputeRoomLimit(uint32_t batch) const
{
    // The lag's bytes stay unpublished (or all of them, when no more were written). Past
    // the due count only where a lag above the batch kept everything back.
    const uint32_t due = DueBatch(batch) + m_Writer.held;
    const uint32_t unpublished = m_Writer.base + m_Writer.position - m_Writer.published;
    const uint32_t room = unpublished < due ? due - unpublished : 0;
    DebugAssert(m_Writer.position <= m_Writer.limit);
    return room < m_Writer.limit - m_Writer.position ? m_Writer.position + room : m_Writer.limit;
}

uint32_t ThreadedStreamBuffer::ComputeWriteLimit() const
{
    // Differences of wrapping 32-bit counters.
    int32_t free = static_cast<int32_t>(m_ReadCounter.load(std::memory_order_seq_cst) + m_Reader.size - m_Writer.base);
    return Clamp(free, m_Writer.size);
}

uint32_t ThreadedStreamBuffer::ComputeReadLimit() const
{
    int32_t available = static_cast<int32_t>(m_WriteCounter.load(std::memory_order_seq_cst) - m_Reader.base);
    return Clamp(available, m_Reader.size);
}

uint64_t ThreadedStreamBuffer::WaitForWriteSpace(uint64_t range)
{
    uint32_t position = RangePosition(range);
    uint32_t end = RangeEnd(range);
    // The write limit moves (or the position wraps) here: GetWriteRoom renews its own.
    ForgetRoomLimits();
    if (m_Mode == kModeGrowable)
    {
        uint32_t doubled = m_Writer.size * 2;
        uint32_t wanted = end > 4096 ? end : 4096;
        uint32_t newSize = doubled > wanted ? doubled : wanted;
        m_Buffer = static_cast<uint8_t*>(ReallocateLabeled(m_Buffer, newSize, 64, m_Label, 0, __FILE__, __LINE__));
        m_Writer.buffer = m_Reader.buffer = m_Buffer;
        m_Writer.size = m_Reader.size = newSize;
        m_Writer.limit = newSize;
        return range;
    }
    AssertMsg(end - position <= m_Writer.size, "A block larger than the stream buffer can never fit");
    // Everything before the block is written: counted before a wrap moves the position.
    const uint32_t written = m_Writer.base + m_Writer.position;
    if (end > m_Writer.size)
    {
        end -= position;
        position = 0;
        m_Writer.position = 0;
        m_Writer.base += m_Writer.size;
    }
    m_Writer.limit = ComputeWriteLimit();
    if (end <= m_Writer.limit || m_Mode != kModeThreaded)
        return MakeRange(position, end);

    // The reader may be waiting for bytes written but not yet published (commands recorded
    // without a submit) while they fill the ring: they go out before this side waits, or
    // each side would wait for the other.
    PublishWriteCount(written, std::memory_order_seq_cst);
    ClearAndSignal(m_ReaderSleeping, m_ReaderSemaphore);

    NoteProcessor(m_Processors.writer);
    uint32_t lastReadCounter = m_ReadCounter.load(std::memory_order_seq_cst);
    for (int spin = 1; spin <= kSpinCount; ++spin)
    {
        SpinOrYield(spin, GetReaderProcessor());
        lastReadCounter = m_ReadCounter.load(std::memory_order_seq_cst);
        m_Writer.limit = ComputeWriteLimit();
        if (end <= m_Writer.limit)
            return MakeRange(position, end);
    }
    while (end > m_Writer.limit)
    {
        m_WriterSleeping.store(1, std::memory_order_seq_cst);
        // The reader may have moved after the last look: then we must not sleep.
        if (m_ReadCounter.load(std::memory_order_seq_cst) != lastReadCounter)
            ClearAndSignal(m_WriterSleeping, m_WriterSemaphore);
        // The reader may be asleep waiting for data submitted before.
        ClearAndSignal(m_ReaderSleeping, m_ReaderSemaphore);
        if (writerSleepNotify != nullptr)
            writerSleepNotify(hookOwner, true);
        m_WriterSemaphore->Wait();
        if (writerSleepNotify != nullptr)
            writerSleepNotify(hookOwner, false);
        lastReadCounter = m_ReadCounter.load(std::memory_order_seq_cst);
        m_Writer.limit = ComputeWriteLimit();
    }
    return MakeRange(position, end);
}

void* ThreadedStreamBuffer::TryReserveWriteSlow(uint32_t size)
{
    // Only a threaded ring waits; the other modes grow or report as ReserveWrite does.
    if (m_Mode != kModeThreaded)
        return ReserveWrite(size);
    AssertMsg(size <= m_Writer.size, "A block larger than the stream buffer can never fit");
    // The write limit may move here: GetWriteRoom renews its own.
    ForgetRoomLimits();
    // The block's place as WaitForWriteSpace would choose it, kept only if it fits now.
    uint32_t base = m_Writer.base;
    uint32_t position = m_Writer.position;
    if (position + size > m_Writer.size)
    {
        base += m_Writer.size;
        position = 0;
    }
    const int32_t free = static_cast<int32_t>(m_ReadCounter.load(std::memory_order_seq_cst) + m_Reader.size - base);
    const uint32_t limit = Clamp(free, m_Writer.size);
    if (position + size > limit)
        return nullptr;
    m_Writer.base = base;
    m_Writer.limit = limit;
    m_Writer.position = position + size;
    return m_Writer.buffer + position;
}

void ThreadedStreamBuffer::CallReaderWaitHook()
{
    if (auto hook = readerWaitHook.load(std::memory_order_acquire))
        hook(this);
}

uint64_t ThreadedStreamBuffer::WaitForReadData(uint64_t range)
{
    uint32_t position = RangePosition(range);
    uint32_t end = RangeEnd(range);
    if (m_Mode != kModeThreaded)
    {
        // Nobody writes more: what is not there never comes.
        m_Reader.limit = ComputeReadLimit();
        if (end > m_Reader.limit)
            ErrorString("ThreadedStreamBuffer: read past the end of the stream");
        return MakeRange(position, end);
    }
    if (end > m_Reader.size)
    {
        end -= position;
        position = 0;
        m_Reader.position = 0;
        m_Reader.base += m_Reader.size;
    }
    m_Reader.limit = ComputeReadLimit();
    if (end <= m_Reader.limit)
        return MakeRange(position, end);
    // Counts wrap: only a mark past what was published goes out, never one behind it.
    if (static_cast<int32_t>(m_Reader.done - m_Reader.published) > 0)
        PublishReadCount(m_Reader.done);

    NoteProcessor(m_Processors.reader);
    uint32_t lastWriteCounter = m_WriteCounter.load(std::memory_order_seq_cst);
    for (;;)
    {
        for (int spin = 0; spin < kSpinCount;)
        {
            CallReaderWaitHook();
            if (readerSpinWork != nullptr && readerSpinWork(hookOwner))
                spin = 0;
            else
                SpinOrYield(++spin, GetWriterProcessor());
            lastWriteCounter = m_WriteCounter.load(std::memory_order_seq_cst);
            m_Reader.limit = ComputeReadLimit();
            if (end <= m_Reader.limit)
                return MakeRange(position, end);
        }
        m_ReaderSleeping.store(1, std::memory_order_seq_cst);
        // A batched publish that looked at the flag before this store may not have made
        // its count visible yet: the barrier does, before the look below. Where it does not
        // run, the reader does not sleep (it takes its own wake) and spins on.
        if (m_LightBatchedPublish && !RunProcessBarrier())
            ClearAndSignal(m_ReaderSleeping, m_ReaderSemaphore);
        if (m_WriteCounter.load(std::memory_order_seq_cst) != lastWriteCounter)
            ClearAndSignal(m_ReaderSleeping, m_ReaderSemaphore);
        ClearAndSignal(m_WriterSleeping, m_WriterSemaphore);
        if (readerSleepNotify != nullptr)
            readerSleepNotify(hookOwner, true);
        CallReaderWaitHook();
        m_ReaderSemaphore->Wait();
        CallReaderWaitHook();
        if (readerSleepNotify != nullptr)
            readerSleepNotify(hookOwner, false);
        lastWriteCounter = m_WriteCounter.load(std::memory_order_seq_cst);
        m_Reader.limit = ComputeReadLimit();
        if (end <= m_Reader.limit)
            return MakeRange(position, end);
    }
}

void ThreadedStreamBuffer::WriteChunkedBlock(const void* data, uint32_t size, uint32_t alignment, uint32_t chunk)
{
    memcpy(ReserveWrite(sizeof(uint32_t)), &size, sizeof(uint32_t));
    uint32_t pieceAlignment = alignment > 4 ? alignment : 4;
    if (chunk == 0 || chunk > static_cast<uint32_t>(m_MaxChunk))
        chunk = static_cast<uint32_t>(m_MaxChunk);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    uint32_t remaining = size;
    while (remaining > 0)
    {
        uint32_t piece = remaining < chunk ? remaining : chunk;
        uint32_t start = alignment > 4 ? RoundUp(m_Writer.position, alignment) : m_Writer.position;
        uint32_t end = start + RoundUp(piece, pieceAlignment);
        if (end > m_Writer.limit)
        {
            uint64_t range = WaitForWriteSpace(MakeRange(start, end));
            start = RangePosition(range);
            end = RangeEnd(range);
        }
        m_Writer.position = end;
        memcpy(m_Writer.buffer + start, source, piece);
        source += piece;
        remaining -= piece;
        PublishWrite();
    }
    PublishWrite();
}

bool ThreadedStreamBuffer::ReadChunkedBlock(void* destination, uint32_t size, uint32_t alignment, uint32_t chunk)
{
    if (ReserveRead(sizeof(uint32_t)) == nullptr)
        return false;
    uint32_t pieceAlignment = alignment > 4 ? alignment : 4;
    if (chunk == 0 || chunk > static_cast<uint32_t>(m_MaxChunk))
        chunk = static_cast<uint32_t>(m_MaxChunk);
    uint8_t* target = static_cast<uint8_t*>(destination);
    uint32_t remaining = size;
    while (remaining > 0)
    {
        uint32_t piece = remaining < chunk ? remaining : chunk;
        uint32_t start = alignment > 4 ? RoundUp(m_Reader.position, alignment) : m_Reader.position;
        uint32_t end = start + RoundUp(piece, pieceAlignment);
        if (end > m_Reader.limit)
        {
            uint64_t range = WaitForReadData(MakeRange(start, end));
            start = RangePosition(range);
            end = RangeEnd(range);
            if (end > m_Reader.limit)
                return false;
        }
        m_Reader.position = end;
        if (target != nullptr)
        {
            memcpy(target, m_Reader.buffer + start, piece);
            target += piece;
        }
        remaining -= piece;
        PublishRead();
    }
    return true;
}

void ThreadedStreamBuffer::RewindRecording()
{
    m_Writer.position = 0;
    PublishWriteCount(0, std::memory_order_relaxed);
}

uint32_t ThreadedStreamBuffer::GetUsedSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.position : m_Writer.size;
}
