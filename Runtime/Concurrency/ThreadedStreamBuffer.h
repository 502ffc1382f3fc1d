#pragma once
// A byte stream between one writer and one reader.
//   threaded (0): a ring shared by two threads. Each side publishes how far it got in
//                 a 32-bit counter (total bytes; they wrap, only differences count) and
//                 sleeps on its semaphore only after spinning (yielding its processor
//                 now and then, which the other side may be waiting for); a batched publish
//                 stores its count without a barrier where the reader, on its way to sleep,
//                 can make the writer's thread pass one (Linux); the writer publishes
//                 what it reserved before it waits for space, so a reservation is
//                 filled before the next one is made, and the reader gives back what it
//                 has marked done (MarkReadDone) before it waits for data, so neither
//                 side waits for room the other holds while it waits. A block never wraps
//                 around the end: one that would is placed at offset 0 and the reader
//                 skips the same gap.
//   read-only (1): reads memory somebody else filled.
//   growable (2): a single-thread recorder whose buffer doubles on overflow.
// Streamed blocks: a 32-bit total length, then pieces of at most maxChunk bytes, each
// starting at the position rounded up to the block's alignment (when above 4) with its
// length rounded up to max(4, alignment), so a block may be larger than the ring.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class Semaphore;

class ThreadedStreamBuffer
{
public:
    // One pass of a spinning wait (pass numbers from 1): a pause, or now and then a yield,
    // so that the side waited for gets to run where it waits for this very processor: where
    // it was last seen here (`otherProcessor`, see NoteWriterProcessor), or where that is
    // not known (-1). A side seen on another processor is not helped by a yield, which only
    // hands this one to other work: on a busy host that keeps it for a time slice, and the
    // yielding side sees the answer that long after it came.
    static void SpinOrYield(int spin, int otherProcessor = -1);
    enum Mode : int
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };
    // Passes before a side sleeps on its semaphore.
    static constexpr int kSpinCount = 10000;
    // A spinning side yields its processor once every so many passes.
    static constexpr int kSpinsPerYield = 64;

    // {position, end} as one value, position in the low half.
    static uint64_t MakeRange(uint32_t position, uint32_t end) { return static_cast<uint64_t>(end) << 32 | position; }
    static uint32_t RangePosition(uint64_t range) { return static_cast<uint32_t>(range); }
    static uint32_t RangeEnd(uint64_t range) { return static_cast<uint32_t>(range >> 32); }

    ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelId label);
    explicit ThreadedStreamBuffer(MemLabelId label);
    ThreadedStreamBuffer(const void* externalData, uint32_t size);
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    virtual void WakeReader();
    virtual void Reset();
    virtual uint64_t WaitForReadData(uint64_t range);
    virtual uint64_t WaitForWriteSpace(uint64_t range);

    void Create(Mode mode, uint32_t size);

    void* ReserveWrite(uint32_t size)
    {
        uint32_t end = m_Writer.position + size;
        uint32_t position = m_Writer.position;
        if (end > m_Writer.limit)
        {
            uint64_t range = WaitForWriteSpace(MakeRange(position, end));
            position = RangePosition(range);
            end = RangeEnd(range);
        }
        m_Writer.position = end;
        return m_Writer.buffer + position;
    }
    // ReserveWrite that never waits for the reader: null, with nothing reserved, when a
    // threaded ring has no room for the block until the reader gives some back. A caller
    // whose reader reads blocks of other sizes must reserve the same sizes in the same
    // order, so that both sides skip the same gap at the ring's end.
    void* TryReserveWrite(uint32_t size)
    {
        const uint32_t end = m_Writer.position + size;
        if (end > m_Writer.limit)
            return TryReserveWriteSlow(size);
        const uint32_t position = m_Writer.position;
        m_Writer.position = end;
        return m_Writer.buffer + position;
    }
    void PublishWrite();
    // Where the next command's `size` bytes go when they fit before the write limit (no
    // wait and no wrap), else null; a writer that fills fewer of them moves on with
    // CommitWrite. Only between whole commands: a threaded ring first makes a batched
    // publish (see SetPublishLag) when this command would take the bytes written since the
    // last publish past `batch`, so a run of small commands pays one publish per batch. One
    // comparison, with a limit of the writer's own that is the nearer of the write limit
    // and the batch's end, serves both tests; a command past it goes to RenewWriteRoom,
    // which publishes when due and moves the limit. That limit is kept between calls, so
    // every call on one stream passes the same `batch`.
    [[gnu::always_inline]] uint8_t* GetWriteRoom(uint32_t size, uint32_t batch)
    {
        uint8_t* room = GetQuickWriteRoom(size);
        return room != nullptr ? room : RenewWriteRoom(size, batch);
    }
    // GetWriteRoom without the renewal: null also where that would publish or renew, for a
    // path without calls whose fallback takes GetWriteRoom.
    [[gnu::always_inline]] uint8_t* GetQuickWriteRoom(uint32_t size) const { return QuickRoomBefore(m_Writer.roomLimit, size); }
    // GetWriteRoom for the commands of the short batch (SetShortBatch): their room runs to
    // that batch past where the writer stood at the last publish, of whichever kind, and a
    // publish they make leaves that batch's lag. The other commands keep their own batch
    // and lag, so that a stream mixing both publishes each kind's run at its own cadence.
    // The two limits are tested apart, so a command of either kind makes one comparison.
    [[gnu::always_inline]] uint8_t* GetShortBatchWriteRoom(uint32_t size)
    {
        uint8_t* room = GetQuickShortBatchWriteRoom(size);
        return room != nullptr ? room : RenewShortBatchWriteRoom(size);
    }
    [[gnu::always_inline]] uint8_t* GetQuickShortBatchWriteRoom(uint32_t size) const { return QuickRoomBefore(m_Writer.shortRoomLimit, size); }
    // The short batch and its lag (both 0 by default, which Create and Reset bring back: every
    // such command then publishes everything before it).
    void SetShortBatch(uint32_t batch, uint32_t lag);
    [[gnu::always_inline]] void CommitWrite(uint32_t size) { m_Writer.position += size; }
    // Publishes what was written (but the lag, SetPublishLag) once `batch` bytes were written
    // since the last publish, so a run of small commands pays one publish (and one hand-over
    // of the counter's cache line) per batch instead of one each. Only a threaded ring
    // publishes; the caller must be between whole commands, so that every byte published is
    // final.
    // The writer's own copy of its published count is compared, not the counter: the
    // reader polls the counter's line, which a load per command would keep pulling back.
    [[gnu::always_inline]] void PublishWriteBatched(uint32_t batch)
    {
        if (m_Mode == kModeThreaded && m_Writer.base + m_Writer.position - m_Writer.published >= DueBatch(batch) + m_Writer.held)
            PublishWriteBehind(m_Writer.lag);
    }
    // The first batch after a publish of everything (PublishWrite): both kinds' batches are at
    // most `batch` until the next batched publish, so that a reader that has run out of work
    // gets the next commands sooner instead of a whole batch later. 0 (the default, which
    // Create and Reset bring back) leaves the batches as they are.
    void SetFirstBatch(uint32_t batch);
    // A batched publish (PublishWriteBatched, GetWriteRoom) leaves the last `lag` bytes
    // written unpublished, so that the reader stays at least that far behind the lines the
    // writer is filling. A batch is due once `batch` bytes were written since the last
    // publish, as without a lag, so the first one after a full publish hands over `lag`
    // bytes fewer. Every other publish (PublishWrite, a wait for space, a streamed block)
    // publishes everything. 0 (the default, which Create and Reset bring back) leaves
    // nothing. The lagged count may fall inside a block, or in the gap at the ring's end:
    // a reader takes a block only once all of it is published, so it waits there.
    void SetPublishLag(uint32_t lag);
    uint32_t GetPublishLag() const { return m_Writer.lag; }
    // Null (with an error) when a read-only stream has fewer bytes left.
    const void* ReserveRead(uint32_t size)
    {
        uint32_t end = m_Reader.position + size;
        uint32_t position = m_Reader.position;
        if (end > m_Reader.limit)
        {
            uint64_t range = WaitForReadData(MakeRange(position, end));
            position = RangePosition(range);
            end = RangeEnd(range);
            if (end > m_Reader.limit)
                return nullptr;
        }
        m_Reader.position = end;
        return m_Reader.buffer + position;
    }
    void PublishRead();
    // The reader's side of GetWriteRoom: the next `size` bytes when all of them are there.
    [[gnu::always_inline]] const uint8_t* GetReadRoom(uint32_t size) const
    {
        if (m_Reader.position + size > m_Reader.limit)
            return nullptr;
        const uint8_t* room = m_Reader.buffer + m_Reader.position;
        if (size > 0 && room == nullptr)
            __builtin_unreachable();
        return room;
    }
    [[gnu::always_inline]] void CommitRead(uint32_t size) { m_Reader.position += size; }
    // How many bytes GetReadRoom can give now, without a wait: a reader taking several
    // commands from them in one pass keeps its place in a local and commits once.
    [[gnu::always_inline]] uint32_t GetReadRoomSize() const { return m_Reader.limit - m_Reader.position; }
    // Notes that everything read so far is done with, without publishing it: a reader that
    // then waits for data publishes it first (unless it published as much already), since
    // the writer may be waiting for that very room while the reader waits for its next bytes.
    [[gnu::always_inline]] void MarkReadDone() { m_Reader.done = m_Reader.base + m_Reader.position; }
    void WakeWriter();
    // The processor each side was on when it last began to wait, -1 before that (or where
    // the system does not tell): what the other side's spinning waits go by. A ring's own
    // waits note it; a writer that waits elsewhere for the reader's answer notes it there.
    void NoteWriterProcessor() { NoteProcessor(m_Processors.writer); }
    int GetWriterProcessor() const { return m_Processors.writer.load(std::memory_order_relaxed); }
    int GetReaderProcessor() const { return m_Processors.reader.load(std::memory_order_relaxed); }

    void WriteChunkedBlock(const void* data, uint32_t size, uint32_t alignment, uint32_t chunk);
    // A null destination skips the data. False when a read-only stream ends early.
    bool ReadChunkedBlock(void* destination, uint32_t size, uint32_t alignment, uint32_t chunk);

    void RewindRecording();
    uint32_t GetUsedSize() const;
    const uint8_t* GetReadBuffer() const { return m_Reader.buffer; }

    Mode GetMode() const { return m_Mode; }
    int32_t GetMaxChunk() const { return m_MaxChunk; }
    uint32_t GetWritePosition() const { return m_Writer.position; }
    // Where the next bytes written go (for a hint to the processor, never a write: the
    // bytes there may lie past the room a write would get).
    const uint8_t* GetWriteAddress() const { return m_Writer.buffer + m_Writer.position; }
    uint32_t GetWriteBase() const { return m_Writer.base; }
    uint32_t GetReadPosition() const { return m_Reader.position; }
    uint32_t GetReadBase() const { return m_Reader.base; }
    uint32_t GetBufferSize() const { return m_Writer.size; }
    // Bytes the writer has made visible to the reader, as a wrapping total.
    uint32_t GetPublishedWriteCount() const { return m_WriteCounter.load(std::memory_order_seq_cst); }
    // Bytes the reader has given back to the writer, as a wrapping total.
    uint32_t GetPublishedReadCount() const { return m_ReadCounter.load(std::memory_order_seq_cst); }

    // Hooks of the owner; all optional.
    void (*readerSleepNotify)(void* owner, bool sleeping) = nullptr;
    void (*writerSleepNotify)(void* owner, bool sleeping) = nullptr;
    // Work the reader does while it spins; true restarts the spin count.
    bool (*readerSpinWork)(void* owner) = nullptr;
    std::atomic<void (*)(ThreadedStreamBuffer* buffer)> readerWaitHook{nullptr};
    void* hookOwner = nullptr;

private:
    struct alignas(64) Side
    {
        uint8_t* buffer = nullptr;
        uint32_t position = 0;
        uint32_t limit = 0;
        uint32_t size = 0;
        uint32_t base = 0;  // bytes of all completed laps
        // The reader's: bytes done with (MarkReadDone, or published), as a wrapping total.
        uint32_t done = 0;
        // The count this side published last, as a wrapping total: the writer's batch check
        // compares it, the reader's wait publishes `done` only past it.
        uint32_t published = 0;
        // The writer's: GetWriteRoom's limit, never past `limit` (0 makes the next call
        // renew it), and the batch its last call passed.
        uint32_t roomLimit = 0;
        uint32_t batch = 0;
        // The writer's: bytes a batched publish leaves unpublished (SetPublishLag).
        uint32_t lag = 0;
        // The writer's: GetShortBatchWriteRoom's limit, batch and lag (SetShortBatch).
        uint32_t shortRoomLimit = 0;
        uint32_t shortBatch = 0;
        uint32_t shortLag = 0;
        // The writer's: bytes written before the last publish that it left unpublished.
        uint32_t held = 0;
        // The writer's: the first batch after a publish of everything (SetFirstBatch), and
        // the most the batch under way may be: the first batch while that one is under way,
        // else no bound. A batched command then pays one load and one minimum for it.
        uint32_t firstBatch = 0;
        uint32_t batchBound = UINT32_MAX;
    };
    // The batch under way: `batch`, or the first batch where that is less.
    [[gnu::always_inline]] uint32_t DueBatch(uint32_t batch) const { return batch < m_Writer.batchBound ? batch : m_Writer.batchBound; }

    void FreeStorage();
    // A batched publish: everything but the last `lag` bytes, when that is more than was
    // published.
    void PublishWriteBehind(uint32_t lag);
    void* TryReserveWriteSlow(uint32_t size);
    [[gnu::noinline]] uint8_t* RenewWriteRoom(uint32_t size, uint32_t batch);
    [[gnu::noinline]] uint8_t* RenewShortBatchWriteRoom(uint32_t size);
    // Publishes (leaving `lag`) when `size` more bytes would pass `batch` bytes written since
    // the last publish, then sets both room limits from the last publish; the room, or null
    // where the write limit leaves none.
    uint8_t* RenewRooms(uint32_t size, uint32_t batch, uint32_t lag);
    // The position `batch` bytes past where the writer stood at the last publish (its lag
    // included), or the write limit if nearer.
    uint32_t ComputeRoomLimit(uint32_t batch) const;
    [[gnu::always_inline]] uint8_t* QuickRoomBefore(uint32_t roomLimit, uint32_t size) const
    {
        if (m_Writer.position + size > roomLimit)
            return nullptr;
        uint8_t* room = m_Writer.buffer + m_Writer.position;
        // Room for bytes lies in a buffer: said so, a caller's test of the result is the
        // room check alone.
        if (size > 0 && room == nullptr)
            __builtin_unreachable();
        return room;
    }
    // Sets both room limits so that the next command of either kind renews them.
    void ForgetRoomLimits() { m_Writer.roomLimit = m_Writer.shortRoomLimit = 0; }
    uint32_t ComputeWriteLimit() const;
    // The write count the reader sees, and the writer's own copy its batch check compares.
    void PublishWriteCount(uint32_t count, std::memory_order order, uint32_t held = 0)
    {
        m_Writer.published = count;
        m_Writer.held = held;
        m_WriteCounter.store(count, order);
    }
    uint32_t ComputeReadLimit() const;
    void CallReaderWaitHook();
    // Stored only when it changed, so that the line stays shared while neither side moves.
    static void NoteProcessor(std::atomic<int32_t>& processor);
    // Publishes `count` as the reader's count and wakes a sleeping writer.
    void PublishReadCount(uint32_t count);
    static void ClearAndSignal(std::atomic<int32_t>& flag, Semaphore* semaphore);

    Mode m_Mode = kModeReadOnly;
    int32_t m_MaxChunk = 0;
    // A threaded ring whose reader can make the writer pass a barrier before it sleeps
    // (set by Create): batched publishes then store their count without one of their own.
    bool m_LightBatchedPublish = false;
    uint8_t* m_Buffer = nullptr;
    MemLabelId m_Label{kMemDefaultId};
    Semaphore* m_ReaderSemaphore = nullptr;
    Semaphore* m_WriterSemaphore = nullptr;

    // A side's counter shares its cache line with the other side's sleep flag, the one
    // flag a publish looks at: the publish stores and then reads one line it already
    // holds, and the two sides' counters never share a line.
    alignas(64) std::atomic<uint32_t> m_WriteCounter{0};
    std::atomic<int32_t> m_ReaderSleeping{0};
    alignas(64) std::atomic<uint32_t> m_ReadCounter{0};
    std::atomic<int32_t> m_WriterSleeping{0};
    // Read by a waiting side now and then, written as a side begins to wait.
    struct alignas(64) Processors
    {
        std::atomic<int32_t> writer{-1};
        std::atomic<int32_t> reader{-1};
    };
    Processors m_Processors;
    Side m_Reader;
    Side m_Writer;
};
