/*
 * Checks the ring buffer's byte accounting, wrapping and refusals on one thread, then its ordering
 * with two producer threads. Put reserves and commits a string in one step and Take reads one
 * back, so the single-threaded tests can predict exact offsets. Those predictions rest on one
 * formula: a message uses its length plus a 4-byte length word, rounded up to a multiple of 4.
 * Tests that need a slot left partly filled or refused call Reserve and Commit themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Concurrency/AtomicRingBuffer.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Returns the slot so that callers can test for a refusal or compare addresses. The terminating
// zero is not stored.
void* Put(AtomicRingBuffer& ring, const char* text)
{
    int32_t length = int32_t(std::strlen(text));
    void* slot = ring.Reserve(length);
    if (slot != nullptr)
        ring.Commit(slot, text, 0, length);
    return slot;
}

// The string is sized before Read, because Read advances to the next message. On an empty ring the
// size is 0 and the expectation on Read fails.
std::string Take(AtomicRingBuffer& ring)
{
    std::string text(size_t(ring.PeekSize()), '\0');
    EXPECT_TRUE(ring.Read(text.data()));
    return text;
}
}

TEST(AtomicRingBuffer, CreateNeedsPowerOfTwo)
{
    LogCapture capture;
    AtomicRingBuffer ring;
    EXPECT_FALSE(ring.Create(48));
    // 4 is a power of two but below the minimum of 8, so this reaches the other half of the size
    // check.
    EXPECT_FALSE(ring.Create(4));
    EXPECT_FALSE(ring.Create(-64));
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 3);
    // A failed Create leaves no buffer, and Reserve answers null for that.
    EXPECT_EQ(ring.Reserve(4), nullptr);
    EXPECT_TRUE(ring.Create(64));
    EXPECT_EQ(ring.GetSize(), 64);
}

TEST(AtomicRingBuffer, MessagesOccupyLengthWordAndPaddedPayload)
{
    AtomicRingBuffer ring;
    ASSERT_TRUE(ring.Create(64));
    EXPECT_EQ(ring.PeekSize(), 0);
    // An empty ring returns before touching the destination, so one byte is enough.
    char unused;
    EXPECT_FALSE(ring.Read(&unused));

    // Length 4 takes 8 bytes, length 5 takes 12; the 64 bytes never fill completely.
    void* first = Put(ring, "abcd");
    ASSERT_NE(first, nullptr);
    void* second = Put(ring, "efghi");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<char*>(second) - static_cast<char*>(first), 8);

    // 20 bytes used; a 40-byte message would need 44 and reach the read offset.
    EXPECT_EQ(ring.Reserve(40), nullptr);
    void* third = ring.Reserve(36);
    ASSERT_NE(third, nullptr);
    // With no source, Commit only publishes the slot; its 36 payload bytes stay unwritten, so just
    // the size is checked later.
    ring.Commit(third, nullptr, 0, 0);
    EXPECT_EQ(ring.Reserve(0), nullptr) << "60 of 64 bytes in use: even an empty message would fill it";

    EXPECT_EQ(ring.PeekSize(), 4);
    EXPECT_EQ(Take(ring), "abcd");
    EXPECT_EQ(Take(ring), "efghi");
    EXPECT_EQ(ring.PeekSize(), 36);
}

TEST(AtomicRingBuffer, MessagesWrapAroundTheEnd)
{
    AtomicRingBuffer ring;
    ASSERT_TRUE(ring.Create(32));
    // Walk the offsets round several times with payloads that straddle the end.
    const char* texts[] = {"0123456789", "xyz", "QRSTUVWXYZ", "abcdefghijk", "!", "lmnopqrstu"};
    // The six texts use 16, 8, 16, 16, 8 and 16 bytes. Round 2 starts at offset 24 with its
    // payload at 28, so "QRST" lies at the end and "UVWXYZ" at offset 0. One pass adds 80 bytes,
    // so the second starts at offset 16 instead of 0.
    for (int round = 0; round < 12; ++round)
    {
        const char* text = texts[round % 6];
        ASSERT_NE(Put(ring, text), nullptr) << "round " << round;
        EXPECT_EQ(Take(ring), text) << "round " << round;
        EXPECT_EQ(ring.PeekSize(), 0);
    }
}

TEST(AtomicRingBuffer, CommitWritesAtPayloadOffsetAndRefusesOutOfBounds)
{
    LogCapture capture;
    AtomicRingBuffer ring;
    ASSERT_TRUE(ring.Create(64));
    void* slot = ring.Reserve(8);
    ASSERT_NE(slot, nullptr);
    // Offset 4 plus 4 bytes ends exactly at the 8-byte payload's limit. The first 4 bytes are
    // never written, hence the comparison from payload + 4.
    ring.Commit(slot, "WXYZ", 4, 4);
    void* bad = ring.Reserve(4);
    ring.Commit(bad, "too long", 2, 8);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);

    char payload[8];
    ASSERT_EQ(ring.PeekSize(), 8);
    ASSERT_TRUE(ring.Read(payload));
    EXPECT_EQ(std::memcmp(payload + 4, "WXYZ", 4), 0);
    // The refused slot is still published, so the buffer goes on.
    EXPECT_EQ(ring.PeekSize(), 4);
    ASSERT_TRUE(ring.Read(payload));
    EXPECT_EQ(ring.PeekSize(), 0);
    EXPECT_NE(Put(ring, "next"), nullptr);
}

TEST(AtomicRingBuffer, RefusesLengthsThatCanNeverFit)
{
    AtomicRingBuffer ring;
    ASSERT_TRUE(ring.Create(64));
    EXPECT_EQ(ring.Reserve(-1), nullptr);
    EXPECT_EQ(ring.Reserve(57), nullptr);
    EXPECT_EQ(ring.Reserve(INT32_MAX), nullptr);
    // 56 is the largest length for 64 bytes: it uses 60, which stays below the size.
    EXPECT_NE(ring.Reserve(56), nullptr);
}

TEST(AtomicRingBuffer, ReadCopiesExactlyThePayload)
{
    AtomicRingBuffer ring;
    ASSERT_TRUE(ring.Create(64));
    ASSERT_NE(Put(ring, "abcde"), nullptr);
    char destination[8];
    // The marker bytes would be overwritten if Read copied the 3 padding bytes too.
    std::memset(destination, '#', sizeof(destination));
    ASSERT_TRUE(ring.Read(destination));
    EXPECT_EQ(std::string(destination, 8), "abcde###");
}

TEST(AtomicRingBuffer, SeveralProducersOneConsumer)
{
    constexpr int kPerProducer = 5000;
    AtomicRingBuffer ring;
    ASSERT_TRUE(ring.Create(256));
    struct Producer
    {
        AtomicRingBuffer* ring;
        int id;
        static void* Main(void* data)
        {
            Producer* self = static_cast<Producer*>(data);
            for (int i = 0; i < kPerProducer; ++i)
            {
                int values[2] = {self->id, i};
                void* slot;
                // Each message uses 12 bytes, so at most 21 fit in 256 and producers must retry
                // when the ring is full.
                while ((slot = self->ring->Reserve(sizeof(values))) == nullptr)
                    Thread::YieldProcessor();
                self->ring->Commit(slot, values, 0, sizeof(values));
            }
            return nullptr;
        }
    };
    Producer producers[2] = {{&ring, 0}, {&ring, 1}};
    Thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i].Run(&Producer::Main, &producers[i]);

    int next[2] = {0, 0};
    int received = 0;
    while (received < 2 * kPerProducer)
    {
        if (ring.PeekSize() == 0)
        {
            Thread::YieldProcessor();
            continue;
        }
        // Only this thread advances the read position, so the size seen here belongs to the
        // message Read takes next.
        ASSERT_EQ(ring.PeekSize(), int32_t(2 * sizeof(int)));
        int values[2];
        ASSERT_TRUE(ring.Read(values));
        ASSERT_TRUE(values[0] == 0 || values[0] == 1);
        // Each producer's messages arrive in the order it committed them.
        ASSERT_EQ(values[1], next[values[0]]);
        ++next[values[0]];
        ++received;
    }
    // The threads use the ring and the producers array on this stack frame, so they are waited for
    // before it ends.
    for (Thread& thread : threads)
        thread.WaitForExit(false);
}
