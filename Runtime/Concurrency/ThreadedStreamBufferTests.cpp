#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Concurrency/ThreadedStreamBuffer.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
TEST(ThreadedStreamBuffer, ABlockThatWouldPassTheEndStartsAtOffsetZero)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemDefault);
    EXPECT_EQ(stream.GetMaxChunk(), 512);
    uint8_t* first = static_cast<uint8_t*>(stream.ReserveWrite(964));
    memset(first, 1, 964);
    stream.PublishWrite();
    ASSERT_NE(stream.ReserveRead(964), nullptr);
    stream.PublishRead();

    uint8_t* wrapped = static_cast<uint8_t*>(stream.ReserveWrite(100));
    EXPECT_EQ(wrapped, first);
    EXPECT_EQ(stream.GetWriteBase(), 1024u);
    EXPECT_EQ(stream.GetWritePosition(), 100u);
    memset(wrapped, 2, 100);
    stream.PublishWrite();

    const uint8_t* read = static_cast<const uint8_t*>(stream.ReserveRead(100));
    EXPECT_EQ(read, first);
    EXPECT_EQ(stream.GetReadBase(), 1024u);
    EXPECT_EQ(read[99], 2);
    stream.PublishRead();
}

// A batched publish makes the written bytes visible only once `batch` of them wait, counts
// from the last publish of either kind, and after a wrap counts the gap the wrap skipped;
// streams without a second thread never publish through it.
TEST(ThreadedStreamBuffer, ABatchedPublishWaitsForAWholeBatch)
{
    const struct
    {
        ThreadedStreamBuffer::Mode mode;
        uint32_t publishedFirst;  // bytes written and published before the test's writes
        uint32_t written;
        uint32_t batch;
        uint32_t expectedPublished;
    } cases[] = {
        {ThreadedStreamBuffer::kModeThreaded, 0, 0, 64, 0},         // nothing written
        {ThreadedStreamBuffer::kModeThreaded, 0, 60, 64, 0},        // 4 short of a batch
        {ThreadedStreamBuffer::kModeThreaded, 0, 64, 64, 64},       // exactly a batch
        {ThreadedStreamBuffer::kModeThreaded, 0, 100, 64, 100},     // more: all of it goes
        {ThreadedStreamBuffer::kModeThreaded, 200, 60, 64, 200},    // counted from the last publish
        {ThreadedStreamBuffer::kModeThreaded, 200, 64, 64, 264},
        {ThreadedStreamBuffer::kModeThreaded, 0, 4, 0, 4},          // a batch of 0 always publishes
        {ThreadedStreamBuffer::kModeGrowable, 0, 100, 64, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.publishedFirst << " + " << c.written << " / " << c.batch);
        ThreadedStreamBuffer stream(c.mode, 1024, kMemDefault);
        if (c.publishedFirst > 0)
        {
            stream.ReserveWrite(c.publishedFirst);
            stream.PublishWrite();
        }
        const uint32_t before = stream.GetPublishedWriteCount();
        if (c.written > 0)
            stream.ReserveWrite(c.written);
        stream.PublishWriteBatched(c.batch);
        EXPECT_EQ(stream.GetPublishedWriteCount(), c.mode == ThreadedStreamBuffer::kModeThreaded ? c.expectedPublished : before);
    }

    // A block that wrapped to the start leaves a gap the reader skips: it counts as written.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
    stream.ReserveWrite(200);
    stream.PublishWrite();
    ASSERT_NE(stream.ReserveRead(200), nullptr);
    stream.PublishRead();
    stream.ReserveWrite(80);  // 200 + 80 passes the end: it lies at 0, the 56 bytes after 200 are skipped
    ASSERT_EQ(stream.GetWriteBase(), 256u);
    stream.PublishWriteBatched(137);
    EXPECT_EQ(stream.GetPublishedWriteCount(), 200u);
    stream.PublishWriteBatched(136);
    EXPECT_EQ(stream.GetPublishedWriteCount(), 336u);
}

// The batch counts from the last publish of any kind: the one a wait for room makes, and
// none once the stream starts anew.
TEST(ThreadedStreamBuffer, ABatchCountsFromAWaitsPublishAndFromANewStart)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
    stream.ReserveWrite(200);  // not published
    std::thread reader([&stream] {
        if (stream.ReserveRead(200) != nullptr)
            stream.PublishRead();
    });
    // Past the end it lies at 0 once the reader gives the ring back; the wait publishes the
    // 200 bytes first.
    stream.ReserveWrite(100);
    reader.join();
    ASSERT_EQ(stream.GetPublishedWriteCount(), 200u);
    stream.PublishWriteBatched(157);  // 56 skipped and 100 written since
    EXPECT_EQ(stream.GetPublishedWriteCount(), 200u);
    stream.PublishWriteBatched(156);
    EXPECT_EQ(stream.GetPublishedWriteCount(), 356u);

    stream.Create(ThreadedStreamBuffer::kModeThreaded, 256);
    stream.ReserveWrite(60);
    stream.PublishWriteBatched(64);
    EXPECT_EQ(stream.GetPublishedWriteCount(), 0u);
    stream.PublishWriteBatched(60);
    EXPECT_EQ(stream.GetPublishedWriteCount(), 60u);
}

// A command's room publishes what came before it when the command would take the bytes
// waiting unpublished past the batch, counted from the last publish of any kind and over
// bytes written without a room; streams without a second thread never publish through it.
TEST(ThreadedStreamBuffer, ACommandsRoomPublishesBeforeItWouldPassTheBatch)
{
    enum Step
    {
        kRoom,     // a command's room of `size` bytes, filled
        kReserve,  // `size` bytes written slot by slot
        kPublish,  // an explicit publish
    };
    struct Write
    {
        Step step;
        uint32_t size;
        uint32_t publishedAfter;  // the published count after the step
    };
    const struct
    {
        const char* name;
        ThreadedStreamBuffer::Mode mode;
        uint32_t batch;
        std::vector<Write> writes;
    } cases[] = {
        {"a run of 40-byte commands", ThreadedStreamBuffer::kModeThreaded, 100,
            {{kRoom, 40, 0}, {kRoom, 40, 0}, {kRoom, 40, 80}, {kRoom, 40, 80}, {kRoom, 40, 160}, {kRoom, 40, 160}}},
        {"commands that fill the batch exactly", ThreadedStreamBuffer::kModeThreaded, 100, {{kRoom, 50, 0}, {kRoom, 50, 0}, {kRoom, 50, 100}, {kRoom, 50, 100}, {kRoom, 50, 200}}},
        {"commands larger than the batch", ThreadedStreamBuffer::kModeThreaded, 100, {{kRoom, 120, 0}, {kRoom, 120, 120}, {kRoom, 120, 240}}},
        {"bytes written slot by slot count", ThreadedStreamBuffer::kModeThreaded, 100, {{kRoom, 40, 0}, {kReserve, 300, 0}, {kRoom, 40, 340}, {kRoom, 40, 340}}},
        {"a command that ends the batch exactly", ThreadedStreamBuffer::kModeThreaded, 100, {{kReserve, 60, 0}, {kRoom, 40, 0}, {kRoom, 40, 100}}},
        {"from an explicit publish", ThreadedStreamBuffer::kModeThreaded, 100,
            {{kRoom, 40, 0}, {kPublish, 0, 40}, {kRoom, 40, 40}, {kRoom, 40, 40}, {kRoom, 40, 120}, {kRoom, 40, 120}}},
        {"a recorder", ThreadedStreamBuffer::kModeGrowable, 100, {{kRoom, 40, 0}, {kRoom, 40, 0}, {kRoom, 40, 0}, {kRoom, 120, 0}}},
    };
    for (const auto& c : cases)
    {
        ThreadedStreamBuffer stream(c.mode, 1024, kMemDefault);
        for (size_t i = 0; i < c.writes.size(); ++i)
        {
            const Write& w = c.writes[i];
            const uint32_t position = stream.GetWritePosition();
            if (w.step == kRoom)
            {
                uint8_t* room = stream.GetWriteRoom(w.size, c.batch);
                ASSERT_EQ(room, stream.GetReadBuffer() + position) << c.name << ", write " << i;
                memset(room, int(i), w.size);
                stream.CommitWrite(w.size);
            }
            else if (w.step == kReserve)
                memset(stream.ReserveWrite(w.size), int(i), w.size);
            else
                stream.PublishWrite();
            EXPECT_EQ(stream.GetPublishedWriteCount(), w.publishedAfter) << c.name << ", write " << i;
        }
    }
}

// With a publish lag a batched publish leaves the last bytes written to the writer, so the
// reader stays behind the lines being filled; every explicit publish (a finish, a flush, a
// lone command's submit) still hands over everything, however little was written since.
TEST(ThreadedStreamBuffer, ABatchedPublishLeavesTheLagAndAnExplicitOneNothing)
{
    enum Step
    {
        kRoom,     // a command's room of `size` bytes, filled
        kReserve,  // `size` bytes written slot by slot
        kBatched,  // a publish when a batch is due
        kPublish,  // an explicit publish
    };
    struct Write
    {
        Step step;
        uint32_t size;
        uint32_t publishedAfter;  // the published count after the step
    };
    constexpr uint32_t kBatch = 100;
    constexpr uint32_t kLag = 64;
    const struct
    {
        const char* name;
        std::vector<Write> writes;
    } cases[] = {
        {"a lone command, then a submit", {{kRoom, 8, 0}, {kPublish, 0, 8}}},
        {"a lone command, then nothing due", {{kRoom, 8, 0}, {kBatched, 0, 0}, {kPublish, 0, 8}}},
        {"fewer bytes than the lag, then a flush", {{kRoom, 40, 0}, {kReserve, 20, 0}, {kBatched, 0, 0}, {kPublish, 0, 60}}},
        {"a batch is due after as many bytes as without a lag",
            {{kReserve, 99, 0}, {kBatched, 0, 0}, {kReserve, 1, 0}, {kBatched, 0, 36}, {kBatched, 0, 36}, {kReserve, 99, 36}, {kBatched, 0, 36}, {kReserve, 1, 36}, {kBatched, 0, 136},
                {kPublish, 0, 200}}},
        {"a run of commands publishes all but the lag, a batch at a time",
            {{kRoom, 40, 0}, {kRoom, 40, 0}, {kRoom, 40, 16}, {kRoom, 40, 16}, {kRoom, 40, 96}, {kRoom, 40, 96}, {kRoom, 40, 176}, {kPublish, 0, 280}}},
        {"a finish after a batched publish", {{kReserve, 200, 0}, {kBatched, 0, 136}, {kRoom, 40, 136}, {kPublish, 0, 240}}},
        {"a command larger than the batch right after a flush", {{kReserve, 300, 0}, {kPublish, 0, 300}, {kRoom, 200, 300}, {kRoom, 200, 436}, {kPublish, 0, 700}}},
        // The lag then reaches back past the stream's start: the wrapped total is behind.
        {"a first command larger than the batch", {{kRoom, 200, 0}, {kBatched, 0, 136}, {kPublish, 0, 200}}},
    };
    for (const auto& c : cases)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemDefault);
        stream.SetPublishLag(kLag);
        for (size_t i = 0; i < c.writes.size(); ++i)
        {
            const Write& w = c.writes[i];
            const uint32_t position = stream.GetWritePosition();
            if (w.step == kRoom)
            {
                uint8_t* room = stream.GetWriteRoom(w.size, kBatch);
                ASSERT_EQ(room, stream.GetReadBuffer() + position) << c.name << ", write " << i;
                memset(room, int(i), w.size);
                stream.CommitWrite(w.size);
            }
            else if (w.step == kReserve)
                memset(stream.ReserveWrite(w.size), int(i), w.size);
            else if (w.step == kBatched)
                stream.PublishWriteBatched(kBatch);
            else
                stream.PublishWrite();
            EXPECT_EQ(stream.GetPublishedWriteCount(), w.publishedAfter) << c.name << ", write " << i;
        }
    }
}

// Commands of the short batch publish once their own batch would pass, leaving their own
// lag, and the other commands at theirs; either kind's batch counts from the last publish,
// whichever kind made it, so a run of one kind after the other's publish keeps its cadence.
// With a first batch, the batch after a publish of everything is at most that, for either
// kind, and the batches after the next publish are the usual ones.
TEST(ThreadedStreamBuffer, EachKindOfCommandPublishesAtItsOwnBatch)
{
    enum Step
    {
        kLong,     // a room of the long batch, `size` bytes, filled
        kShort,    // a room of the short batch, filled
        kPublish,  // an explicit publish
    };
    struct Write
    {
        Step step;
        uint32_t size;
        uint32_t publishedAfter;  // the published count after the step
    };
    constexpr uint32_t kBatch = 100;
    constexpr uint32_t kLag = 20;
    constexpr uint32_t kShortBatch = 40;
    constexpr uint32_t kShortLag = 8;
    const struct
    {
        const char* name;
        ThreadedStreamBuffer::Mode mode;
        std::vector<Write> writes;
        uint32_t firstBatch = 0;
    } cases[] = {
        {"a run of short commands", ThreadedStreamBuffer::kModeThreaded, {{kShort, 16, 0}, {kShort, 16, 0}, {kShort, 16, 24}, {kShort, 16, 24}, {kShort, 16, 56}}},
        {"a run of long commands", ThreadedStreamBuffer::kModeThreaded, {{kLong, 40, 0}, {kLong, 40, 0}, {kLong, 40, 60}, {kLong, 40, 60}, {kLong, 40, 140}}},
        // A long command's room reaches its own batch; the short ones after it still stop
        // at theirs.
        {"short commands after a long one", ThreadedStreamBuffer::kModeThreaded, {{kLong, 40, 0}, {kShort, 16, 32}, {kShort, 16, 32}, {kShort, 16, 64}}},
        {"long commands after a short one's publish", ThreadedStreamBuffer::kModeThreaded,
            {{kShort, 16, 0}, {kShort, 16, 0}, {kShort, 16, 24}, {kLong, 40, 24}, {kLong, 40, 24}, {kLong, 40, 108}}},
        {"short commands just past a long one's publish", ThreadedStreamBuffer::kModeThreaded, {{kLong, 90, 0}, {kLong, 20, 70}, {kShort, 16, 70}, {kShort, 16, 118}}},
        {"both kinds from an explicit publish", ThreadedStreamBuffer::kModeThreaded,
            {{kShort, 16, 0}, {kPublish, 0, 16}, {kShort, 16, 16}, {kShort, 16, 16}, {kShort, 16, 40}, {kPublish, 0, 64}, {kLong, 40, 64}, {kLong, 40, 64}, {kLong, 40, 124}}},
        {"a recorder", ThreadedStreamBuffer::kModeGrowable, {{kShort, 16, 0}, {kShort, 16, 0}, {kShort, 16, 0}, {kLong, 120, 0}, {kShort, 16, 0}}},
        {"short commands in the first batch after a publish", ThreadedStreamBuffer::kModeThreaded,
            {{kShort, 16, 0}, {kPublish, 0, 16}, {kShort, 16, 16}, {kShort, 16, 24}, {kShort, 16, 24}, {kShort, 16, 56}}, 24},
        {"long commands in the first batch after a publish", ThreadedStreamBuffer::kModeThreaded,
            {{kLong, 40, 0}, {kPublish, 0, 40}, {kLong, 30, 40}, {kLong, 30, 50}, {kLong, 30, 50}, {kLong, 30, 50}, {kLong, 30, 140}}, 24},
        {"a first batch above the batch", ThreadedStreamBuffer::kModeThreaded, {{kShort, 16, 0}, {kPublish, 0, 16}, {kShort, 16, 16}, {kShort, 16, 16}, {kShort, 16, 40}}, 200},
    };
    for (const auto& c : cases)
    {
        ThreadedStreamBuffer stream(c.mode, 1024, kMemDefault);
        stream.SetPublishLag(kLag);
        stream.SetShortBatch(kShortBatch, kShortLag);
        stream.SetFirstBatch(c.firstBatch);
        for (size_t i = 0; i < c.writes.size(); ++i)
        {
            const Write& w = c.writes[i];
            const uint32_t position = stream.GetWritePosition();
            if (w.step == kPublish)
                stream.PublishWrite();
            else
            {
                uint8_t* room = w.step == kShort ? stream.GetShortBatchWriteRoom(w.size) : stream.GetWriteRoom(w.size, kBatch);
                ASSERT_EQ(room, stream.GetReadBuffer() + position) << c.name << ", write " << i;
                memset(room, int(i), w.size);
                stream.CommitWrite(w.size);
            }
            EXPECT_EQ(stream.GetPublishedWriteCount(), w.publishedAfter) << c.name << ", write " << i;
        }
    }
}

// A command's room never reaches bytes the reader has not given back: not before the end,
// and not after a wrap, where fewer bytes are free than before it; for either kind of room.
TEST(ThreadedStreamBuffer, ACommandsRoomStopsAtTheWriteLimitAlsoAfterAWrap)
{
    constexpr uint32_t kBatch = 4096;
    for (const bool shortBatch : {false, true})
    {
        SCOPED_TRACE(shortBatch ? "short batch" : "long batch");
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
        stream.SetShortBatch(kBatch, 0);
        auto room = [&](uint32_t size) { return shortBatch ? stream.GetShortBatchWriteRoom(size) : stream.GetWriteRoom(size, kBatch); };
        ASSERT_NE(room(200), nullptr);
        stream.CommitWrite(200);
        stream.PublishWrite();
        ASSERT_NE(stream.ReserveRead(200), nullptr);
        stream.PublishRead();
        ASSERT_NE(room(40), nullptr);
        stream.CommitWrite(40);
        // 40 more would pass the end: no room, and the checked write places them at 0.
        EXPECT_EQ(room(40), nullptr);
        stream.ReserveWrite(40);
        ASSERT_EQ(stream.GetWriteBase(), 256u);
        // The reader gave back the first 200 bytes only; the 40 after them are still its.
        EXPECT_EQ(room(161), nullptr);
        EXPECT_EQ(room(160), stream.GetReadBuffer() + 40);
    }
}

// A reservation that may not wait takes the place a waiting one would take, and only when
// the reader has given that room back; otherwise it leaves the writer where it was.
TEST(ThreadedStreamBuffer, AReservationThatMayNotWaitTakesRoomOnlyWhenItIsFree)
{
    const struct
    {
        uint32_t written;
        uint32_t givenBack;
        uint32_t size;
        int64_t offset; // -1: no room
        uint32_t base;
    } cases[] = {
        {0, 0, 256, 0, 0},      // the whole empty ring
        {200, 0, 56, 200, 0},   // the rest before the end
        {200, 0, 57, -1, 0},    // would wrap onto bytes the reader holds
        {200, 100, 100, 0, 256}, // wraps onto exactly the room given back
        {200, 100, 101, -1, 0},
        {200, 200, 200, 0, 256},
    };
    for (const auto& c : cases)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
        if (c.written > 0)
        {
            stream.ReserveWrite(c.written);
            stream.PublishWrite();
        }
        if (c.givenBack > 0)
        {
            ASSERT_NE(stream.ReserveRead(c.givenBack), nullptr);
            stream.PublishRead();
        }
        uint8_t* room = static_cast<uint8_t*>(stream.TryReserveWrite(c.size));
        const uint32_t position = c.offset < 0 ? c.written : static_cast<uint32_t>(c.offset) + c.size;
        if (c.offset < 0)
            EXPECT_EQ(room, nullptr) << c.written << " " << c.givenBack << " " << c.size;
        else
            EXPECT_EQ(room, stream.GetReadBuffer() + c.offset) << c.written << " " << c.givenBack << " " << c.size;
        EXPECT_EQ(stream.GetWriteBase(), c.base) << c.size;
        EXPECT_EQ(stream.GetWritePosition(), position) << c.size;
    }
}

TEST(ThreadedStreamBuffer, AGrowableBufferDoublesOrTakesWhatTheBlockNeeds)
{
    const struct
    {
        uint32_t size, end, expected;
    } cases[] = {{1000, 1500, 4096}, {4096, 5000, 8192}, {0, 10, 4096}, {8192, 20000, 20000}};
    for (const auto& c : cases)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, c.size, kMemDefault);
        stream.ReserveWrite(c.end);
        EXPECT_EQ(stream.GetBufferSize(), c.expected) << c.size << " -> " << c.end;
        EXPECT_EQ(stream.GetUsedSize(), c.end);
    }
}

TEST(ThreadedStreamBuffer, AlignedBlocksPlaceEveryPieceOnTheAlignmentAndReplay)
{
    ThreadedStreamBuffer recorder(ThreadedStreamBuffer::kModeGrowable, 64, kMemDefault);
    uint32_t marker = 0xabcdef01u;
    memcpy(recorder.ReserveWrite(4), &marker, 4);
    uint8_t data[40];
    for (int i = 0; i < 40; ++i)
        data[i] = static_cast<uint8_t>(i * 3);
    recorder.WriteChunkedBlock(data, 40, 16, 16);
    // Header at 4..8, pieces at 16, 32 and 48.
    EXPECT_EQ(recorder.GetUsedSize(), 64u);

    ThreadedStreamBuffer replay(recorder.GetReadBuffer(), recorder.GetUsedSize());
    uint32_t readMarker;
    memcpy(&readMarker, replay.ReserveRead(4), 4);
    EXPECT_EQ(readMarker, marker);
    uint8_t copy[40] = {};
    EXPECT_TRUE(replay.ReadChunkedBlock(copy, 40, 16, 16));
    EXPECT_EQ(memcmp(copy, data, 40), 0);
    EXPECT_EQ(replay.GetReadPosition(), 64u);

    recorder.RewindRecording();
    EXPECT_EQ(recorder.GetUsedSize(), 0u);
}

TEST(ThreadedStreamBuffer, ReadingPastTheEndOfReadOnlyDataFails)
{
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ThreadedStreamBuffer stream(bytes, 8);
    ASSERT_NE(stream.ReserveRead(6), nullptr);
    LogCapture capture;
    EXPECT_EQ(stream.ReserveRead(4), nullptr);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);
    ThreadedStreamBuffer shortBlock(bytes, 8);
    uint8_t copy[16];
    EXPECT_FALSE(shortBlock.ReadChunkedBlock(copy, 16, 4, 16));
}

struct Transfer
{
    ThreadedStreamBuffer* stream;
    std::vector<uint8_t>* data;
};

TEST(ThreadedStreamBuffer, ABlockLargerThanTheRingStreamsWhileTheReaderConsumes)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096, kMemDefault);
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    Transfer transfer{&stream, &data};
    Thread writer;
    writer.Run(
        [](void* user) -> void* {
            Transfer* t = static_cast<Transfer*>(user);
            for (int round = 0; round < 3; ++round)
                t->stream->WriteChunkedBlock(t->data->data(), 10000, 4, 2048);
            return nullptr;
        },
        &transfer);
    for (int round = 0; round < 3; ++round)
    {
        std::vector<uint8_t> copy(10000);
        ASSERT_TRUE(stream.ReadChunkedBlock(copy.data(), 10000, 4, 2048));
        EXPECT_EQ(copy, data) << round;
    }
    writer.WaitForExit(false);
}

struct SleepCounter
{
    std::atomic<int> writerSleeps{0};
};

TEST(ThreadedStreamBuffer, AWriterBlockedOnAFullRingWakesWhenTheReaderReleases)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
    SleepCounter counter;
    stream.hookOwner = &counter;
    stream.writerSleepNotify = [](void* owner, bool sleeping) {
        if (sleeping)
            static_cast<SleepCounter*>(owner)->writerSleeps.fetch_add(1);
    };
    Thread writer;
    writer.Run(
        [](void* user) -> void* {
            ThreadedStreamBuffer* s = static_cast<ThreadedStreamBuffer*>(user);
            for (uint32_t i = 0; i < 64; ++i)
            {
                memcpy(s->ReserveWrite(64), &i, sizeof(i));
                s->PublishWrite();
            }
            return nullptr;
        },
        &stream);
    // The ring holds 4 blocks; the writer must go to sleep on the 5th.
    ASSERT_TRUE(SpinUntil([&] { return counter.writerSleeps.load() > 0; }));
    for (uint32_t i = 0; i < 64; ++i)
    {
        uint32_t value;
        memcpy(&value, stream.ReserveRead(64), sizeof(value));
        EXPECT_EQ(value, i);
        stream.PublishRead();
    }
    writer.WaitForExit(false);
}

// Each side's processor as the fake system call reports it (the threads set their own).
thread_local int t_FakeProcessor = -1;
int FakeProcessor() { return t_FakeProcessor; }

struct ProcessorNoteCase
{
    ThreadedStreamBuffer* stream;
    bool writerWaits;
};

// The side that waits: the reader for a block not written yet, or the writer for a fifth
// block of a ring that holds four, each on fake processor 7.
void* WaitOnFakeProcessor(void* user)
{
    const ProcessorNoteCase* c = static_cast<const ProcessorNoteCase*>(user);
    t_FakeProcessor = 7;
    if (c->writerWaits)
        for (uint32_t i = 0; i < 5; ++i)
        {
            c->stream->ReserveWrite(64);
            c->stream->PublishWrite();
        }
    else
        c->stream->ReserveRead(64);
    return nullptr;
}

// A spinning side yields its processor only to a side last seen there, so a side that
// begins to wait must say where it is, whichever side it is, and the other side's note
// stays as it was.
TEST(ThreadedStreamBuffer, ASideThatBeginsToWaitNotesItsProcessor)
{
    struct PlatformCallsReset
    {
        ~PlatformCallsReset() { ResetThreadPlatformCalls(); }
    } reset;
    GetThreadPlatformCalls().getCurrentProcessor = &FakeProcessor;
    for (const bool writerWaits : {false, true})
    {
        SCOPED_TRACE(writerWaits ? "writer" : "reader");
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
        EXPECT_EQ(stream.GetWriterProcessor(), -1);
        EXPECT_EQ(stream.GetReaderProcessor(), -1);
        ProcessorNoteCase c{&stream, writerWaits};
        Thread waiter;
        waiter.Run(&WaitOnFakeProcessor, &c);
        ASSERT_TRUE(SpinUntil([&] { return (writerWaits ? stream.GetWriterProcessor() : stream.GetReaderProcessor()) == 7; }));
        EXPECT_EQ(writerWaits ? stream.GetReaderProcessor() : stream.GetWriterProcessor(), -1);
        if (writerWaits)
            for (uint32_t i = 0; i < 5; ++i)
            {
                stream.ReserveRead(64);
                stream.PublishRead();
            }
        else
        {
            stream.ReserveWrite(64);
            stream.PublishWrite();
        }
        waiter.WaitForExit(false);
    }
}

int t_Yields = 0;
void CountYield() { ++t_Yields; }

// A pass yields only at its turn, and then only where the side waited for may need this very
// processor: last seen on it, or not seen yet.
TEST(ThreadedStreamBuffer, ASpinningPassYieldsOnlyToASideThatMayNeedItsProcessor)
{
    struct PlatformCallsReset
    {
        ~PlatformCallsReset() { ResetThreadPlatformCalls(); }
    } reset;
    GetThreadPlatformCalls().getCurrentProcessor = &FakeProcessor;
    GetThreadPlatformCalls().yieldProcessor = &CountYield;
    const int turn = ThreadedStreamBuffer::kSpinsPerYield;
    struct Case
    {
        int spin;
        int otherProcessor;
        bool yields;
    };
    const Case cases[] = {
        {turn, -1, true},         // the other side not seen yet
        {turn, 3, true},          // seen on this processor
        {2 * turn, 3, true},
        {turn, 4, false},         // seen on another one
        {turn - 1, 3, false},     // not a yield's turn
        {turn + 1, -1, false},
        {1, -1, false},
    };
    t_FakeProcessor = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "spin " << c.spin << ", other side on " << c.otherProcessor);
        t_Yields = 0;
        ThreadedStreamBuffer::SpinOrYield(c.spin, c.otherProcessor);
        EXPECT_EQ(t_Yields, c.yields ? 1 : 0);
    }
    t_FakeProcessor = -1;
}

struct UnpublishedWrites
{
    ThreadedStreamBuffer* stream;
    uint32_t blockSize;
    uint32_t blockCount;
};

// The writer records blocks without publishing any until the end, as state commands
// recorded without a submit do.
void* WriteWithoutPublishing(void* user)
{
    const UnpublishedWrites* writes = static_cast<const UnpublishedWrites*>(user);
    for (uint32_t i = 0; i < writes->blockCount; ++i)
        memcpy(writes->stream->ReserveWrite(writes->blockSize), &i, sizeof(i));
    writes->stream->PublishWrite();
    return nullptr;
}

struct BatchedWrites
{
    ThreadedStreamBuffer* stream;
    uint32_t blockSize;
    uint32_t blockCount;
    uint32_t batch;
};

// The writer writes each block in a command's room, publishing a batch at a time, and
// takes the checked reservation (which waits for room) where the room is not free; one
// publish at the end, as a finish makes.
void* WriteInBatches(void* user)
{
    const BatchedWrites* writes = static_cast<const BatchedWrites*>(user);
    ThreadedStreamBuffer& stream = *writes->stream;
    for (uint32_t i = 0; i < writes->blockCount; ++i)
    {
        if (uint8_t* room = stream.GetWriteRoom(writes->blockSize, writes->batch))
        {
            memcpy(room, &i, sizeof(i));
            stream.CommitWrite(writes->blockSize);
        }
        else
            memcpy(stream.ReserveWrite(writes->blockSize), &i, sizeof(i));
    }
    stream.PublishWrite();
    return nullptr;
}

// A writer that must wait for room publishes everything it wrote first, also the bytes its
// batched publishes left unpublished for the lag.
TEST(ThreadedStreamBuffer, AWriterOutOfSpacePublishesWhatItWroteBeforeItSleeps)
{
    const struct
    {
        uint32_t ringSize;
        uint32_t blockSize;
        uint32_t batch;  // 0: blocks reserved with no batched publish
        uint32_t lag;
    } cases[] = {
        {256, 64, 0, 0},  // the ring fills exactly
        {256, 48, 0, 0},  // the next block wraps, leaving a gap at the end
        {1024, 8, 0, 0},
        {256, 48, 100, 64},
        {1024, 8, 100, 64},
        {256, 64, 100, 512},  // a lag of the whole ring
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ringSize << " / " << c.blockSize << ", batch " << c.batch << ", lag " << c.lag);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, c.ringSize, kMemDefault);
        stream.SetPublishLag(c.lag);
        SleepCounter counter;
        stream.hookOwner = &counter;
        stream.writerSleepNotify = [](void* owner, bool sleeping) {
            if (sleeping)
                static_cast<SleepCounter*>(owner)->writerSleeps.fetch_add(1);
        };
        const uint32_t fitting = c.ringSize / c.blockSize;
        UnpublishedWrites unpublished{&stream, c.blockSize, fitting + 1};
        BatchedWrites batched{&stream, c.blockSize, fitting + 1, c.batch};
        Thread writer;
        if (c.batch == 0)
            writer.Run(&WriteWithoutPublishing, &unpublished);
        else
            writer.Run(&WriteInBatches, &batched);
        ASSERT_TRUE(SpinUntil([&] { return counter.writerSleeps.load() > 0; }));
        EXPECT_EQ(stream.GetPublishedWriteCount(), fitting * c.blockSize);
        // Without its bytes the reader below would wait for ever; the writer sleeps on its
        // semaphore and touches no position until the reader wakes it.
        if (stream.GetPublishedWriteCount() == 0)
            stream.PublishWrite();
        for (uint32_t i = 0; i <= fitting; ++i)
        {
            uint32_t value;
            memcpy(&value, stream.ReserveRead(c.blockSize), sizeof(value));
            EXPECT_EQ(value, i);
            stream.PublishRead();
        }
        writer.WaitForExit(false);
    }
}

// Reads `count` blocks numbered from 0 in their first word, giving each back once read;
// returns how many carry another number than their place.
uint32_t CountBlocksOutOfOrder(ThreadedStreamBuffer& stream, uint32_t blockSize, uint32_t count)
{
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t value;
        memcpy(&value, stream.ReserveRead(blockSize), sizeof(value));
        wrong += value != i ? 1 : 0;
        stream.PublishRead();
    }
    return wrong;
}

// Many more small unpublished blocks than the ring holds reach a reader on its own thread.
TEST(ThreadedStreamBuffer, UnpublishedBlocksMuchLargerThanTheRingAllArrive)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 512, kMemDefault);
    UnpublishedWrites writes{&stream, 12, 5000};
    Thread writer;
    writer.Run(&WriteWithoutPublishing, &writes);
    EXPECT_EQ(CountBlocksOutOfOrder(stream, writes.blockSize, writes.blockCount), 0u);
    writer.WaitForExit(false);
}

// Through a ring many times smaller than what passes, a writer whose batched publishes
// keep a lag back (a lag near the ring's size included, and a block that leaves a gap at
// the ring's end) hands every block over in order; the waits for room publish what the
// lag kept, so neither side waits for the other for ever.
TEST(ThreadedStreamBuffer, BatchesThatKeepALagBackAllArriveThroughASmallRing)
{
    const struct
    {
        uint32_t lag;
        uint32_t blockSize;
    } cases[] = {
        {0, 12},
        {64, 12},
        {64, 40},   // 512 is no multiple of 40: each lap ends in a gap
        {448, 12},  // the lag and a batch more than the ring
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lag " << c.lag << ", blocks of " << c.blockSize);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 512, kMemDefault);
        stream.SetPublishLag(c.lag);
        BatchedWrites writes{&stream, c.blockSize, 5000, 100};
        Thread writer;
        writer.Run(&WriteInBatches, &writes);
        EXPECT_EQ(CountBlocksOutOfOrder(stream, writes.blockSize, writes.blockCount), 0u);
        writer.WaitForExit(false);
    }
}

struct SleepingReader
{
    ThreadedStreamBuffer* stream;
    uint32_t blockCount;
    std::atomic<uint32_t> sleeps{0};
    std::atomic<uint32_t> taken{0};
};

// Reads numbered 16-byte blocks, counting each one it took.
void* ReadNumberedBlocks(void* user)
{
    SleepingReader* reads = static_cast<SleepingReader*>(user);
    for (uint32_t i = 0; i < reads->blockCount; ++i)
    {
        uint32_t value = 0;
        memcpy(&value, reads->stream->ReserveRead(16), sizeof(value));
        EXPECT_EQ(value, i);
        reads->taken.store(i + 1);
    }
    return nullptr;
}

// A reader that went to sleep for want of data is woken by a batched publish alone: the
// writer publishes each block by a batch (the lag's blocks written ahead of it) and then
// stops until the reader has taken it. Only the last blocks, which the lag keeps, come
// with an explicit publish.
TEST(ThreadedStreamBuffer, AReaderAsleepWakesForABatchedPublish)
{
    for (const uint32_t lag : {0u, 64u})
    {
        SCOPED_TRACE(testing::Message() << "lag " << lag);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemDefault);
        stream.SetPublishLag(lag);
        SleepingReader reads{&stream, 6 + lag / 16};
        stream.hookOwner = &reads;
        stream.readerSleepNotify = [](void* owner, bool sleeping) {
            if (sleeping)
                static_cast<SleepingReader*>(owner)->sleeps.fetch_add(1);
        };
        Thread reader;
        reader.Run(&ReadNumberedBlocks, &reads);
        const auto writeBlock = [&](uint32_t i) {
            uint8_t* room = stream.GetWriteRoom(16, 16);
            ASSERT_NE(room, nullptr);
            memcpy(room, &i, sizeof(i));
            stream.CommitWrite(16);
        };
        uint32_t written = 0;
        while (written < lag / 16)
            writeBlock(written++);
        for (uint32_t i = 0; written < reads.blockCount; ++i)
        {
            const bool asleep = SpinUntil([&] { return reads.sleeps.load() > i; });
            EXPECT_TRUE(asleep);
            writeBlock(written++);
            stream.PublishWriteBatched(16);
            const bool taken = asleep && SpinUntil([&] { return reads.taken.load() > i; });
            EXPECT_TRUE(taken) << "block " << i;
            if (!taken)
                break;
        }
        // After a failure the blocks not yet written go out too, so that the reader, woken
        // by the explicit publish, finishes instead of waiting for ever.
        while (written < reads.blockCount)
            writeBlock(written++);
        stream.PublishWrite();
        reader.WaitForExit(false);
        EXPECT_EQ(reads.taken.load(), reads.blockCount);
    }
}

struct MarkedReads
{
    ThreadedStreamBuffer* stream;
    uint32_t readThenMarked;
    uint32_t readAfterMark;
    bool publishAfter;
    uint32_t waitFor;
    std::atomic<bool> waiting{false};
};

// Runs `body` with `reads` on a reader thread of its own, expects the published read count
// `whileWaiting` once the reader waits for `reads.waitFor` more bytes, then writes them and
// expects `atEnd` once the reader is done.
void ExpectReadCountsAroundTheReadersWait(ThreadedStreamBuffer& stream, MarkedReads& reads, void* (*body)(void*), uint32_t whileWaiting, uint32_t atEnd)
{
    stream.hookOwner = &reads;
    stream.readerWaitHook.store([](ThreadedStreamBuffer* s) { static_cast<MarkedReads*>(s->hookOwner)->waiting.store(true); });
    Thread reader;
    reader.Run(body, &reads);
    EXPECT_TRUE(SpinUntil([&] { return reads.waiting.load(); }));
    EXPECT_EQ(stream.GetPublishedReadCount(), whileWaiting);
    memset(stream.ReserveWrite(reads.waitFor), 2, reads.waitFor);
    stream.PublishWrite();
    reader.WaitForExit(false);
    EXPECT_EQ(stream.GetPublishedReadCount(), atEnd);
}

// A reader that waits for data gives back what it marked done before it waits (the
// writer may be waiting for that room), but never less than it already published, and
// keeps what it read after the mark. The counts are totals over the ring's laps: after
// 800 bytes of a 1024-byte ring went through, a block of more than 224 bytes starts the
// next lap at offset 0 and the gap before it counts as read.
TEST(ThreadedStreamBuffer, AReaderWaitingForDataGivesBackWhatItMarkedDone)
{
    const struct
    {
        uint32_t before;  // written, read and published first
        uint32_t readThenMarked;
        uint32_t readAfterMark;
        bool publishAfter;
        uint32_t expectedWhileWaiting;
        uint32_t expectedAtEnd;
    } cases[] = {
        {0, 0, 0, false, 0, 64},
        {0, 0, 200, false, 0, 264},     // nothing marked: nothing goes back
        {0, 400, 0, false, 400, 464},
        {0, 400, 100, false, 400, 564},  // read after the mark: still the reader's
        {0, 400, 100, true, 500, 564},   // published past the mark: the mark does not take it back
        {0, 0, 500, true, 500, 564},
        {800, 0, 200, false, 800, 1088},      // the mark is what was published: nothing more goes
        {800, 400, 0, false, 1424, 1488},     // marked on the next lap: the gap and the block
        {800, 400, 100, false, 1424, 1588},
        {800, 200, 300, false, 1000, 1388},   // marked before the lap ends, read past it
        {800, 200, 300, true, 1324, 1388},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " before, " << c.readThenMarked << " marked, " << c.readAfterMark << " more, published " << c.publishAfter);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemDefault);
        if (c.before > 0)
        {
            memset(stream.ReserveWrite(c.before), 3, c.before);
            stream.PublishWrite();
            stream.ReserveRead(c.before);
            stream.PublishRead();
        }
        if (c.readThenMarked > 0)
            memset(stream.ReserveWrite(c.readThenMarked), 1, c.readThenMarked);
        if (c.readAfterMark > 0)
            memset(stream.ReserveWrite(c.readAfterMark), 1, c.readAfterMark);
        stream.PublishWrite();
        MarkedReads reads{&stream, c.readThenMarked, c.readAfterMark, c.publishAfter, 64};
        ExpectReadCountsAroundTheReadersWait(
            stream, reads,
            [](void* user) -> void* {
                MarkedReads* r = static_cast<MarkedReads*>(user);
                if (r->readThenMarked > 0)
                    r->stream->ReserveRead(r->readThenMarked);
                r->stream->MarkReadDone();
                if (r->readAfterMark > 0)
                    r->stream->ReserveRead(r->readAfterMark);
                if (r->publishAfter)
                    r->stream->PublishRead();
                r->stream->ReserveRead(r->waitFor);
                r->stream->PublishRead();
                return nullptr;
            },
            c.expectedWhileWaiting, c.expectedAtEnd);
    }
}

// A reader that never marks anything done (it publishes as it reads) keeps the count it
// published when it waits for data, also once the totals have passed half the counters'
// range, where an old mark of 0 lies ahead of them in wrapping arithmetic.
TEST(ThreadedStreamBuffer, AReaderThatNeverMarksKeepsItsCountPastHalfTheCountersRange)
{
    // Odd numbers of half rings, so that both sides stop halfway through the ring and the
    // last write fits in the room the writer already has, whatever the reader published.
    const struct
    {
        uint32_t through;  // bytes written, read and published before the wait
    } cases[] = {
        {0x00180000u},
        {0x80180000u},
        {0xFFF80000u},
    };
    constexpr uint32_t kRing = 1u << 20;
    constexpr uint32_t kBlock = kRing / 2;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.through << " bytes through");
        ASSERT_EQ(c.through / kBlock % 2, 1u);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRing, kMemDefault);
        // The blocks are never touched: only the counts matter here.
        for (uint32_t total = 0; total < c.through; total += kBlock)
        {
            stream.ReserveWrite(kBlock);
            stream.PublishWrite();
            stream.ReserveRead(kBlock);
            stream.PublishRead();
        }
        ASSERT_EQ(stream.GetPublishedReadCount(), c.through);
        MarkedReads reads{&stream, 0, 0, false, 64};
        ExpectReadCountsAroundTheReadersWait(
            stream, reads,
            [](void* user) -> void* {
                MarkedReads* r = static_cast<MarkedReads*>(user);
                r->stream->ReserveRead(r->waitFor);
                r->stream->PublishRead();
                return nullptr;
            },
            c.through, c.through + reads.waitFor);
    }
}
}
