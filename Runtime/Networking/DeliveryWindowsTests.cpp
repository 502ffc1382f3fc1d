#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/ConnectionBandwidth.h"
#include "Runtime/Networking/DeliveryWindows.h"
#include "Runtime/Networking/TransportRandom.h"

namespace NNET
{
namespace
{
typedef std::vector<uint8_t> Bytes;

void CollectUnit(void* unit, void* context)
{
    static_cast<std::vector<void*>*>(context)->push_back(unit);
}

void* UnitTag(uintptr_t tag)
{
    return reinterpret_cast<void*>(tag);
}
} // namespace

TEST(DeliveryWindows, PacketNumbersFindDuplicatesLossesAndOldPackets)
{
    PacketWindow window;
    // Not yet started: everything is new.
    EXPECT_EQ(CheckPacketNumber(window, 40000).result, kPacketNumberNew);
    window.Start(0);
    // 100 ahead: the 99 skipped numbers are clear in the window, nothing has left it yet.
    PacketNumberCheck check = CheckPacketNumber(window, 100);
    EXPECT_EQ(check.result, kPacketNumberNew);
    EXPECT_EQ(check.lost, 0);
    struct Case
    {
        uint16_t number;
        PacketNumberResult result;
    };
    const Case cases[] = {
        {50, kPacketNumberNew},                     // skipped before, arrives late
        {50, kPacketNumberDuplicate},
        {100, kPacketNumberDuplicate},              // the newest again
        {uint16_t(100 - 511), kPacketNumberDuplicate},  // 511 behind: checked against the set
        {uint16_t(100 - 512), kPacketNumberTooOld},     // 512 behind: left the window
        {uint16_t(100 + 0x7fff), kPacketNumberTooOld},  // half the range ahead counts as behind
        {uint16_t(100 + 513), kPacketNumberTooFarAhead},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPacketNumber(window, c.number).result, c.result) << c.number;
    EXPECT_EQ(window.newest, 100);

    // 512 ahead: the whole window leaves it; 98 numbers between 0 and 100 never arrived.
    check = CheckPacketNumber(window, 612);
    EXPECT_EQ(check.result, kPacketNumberNew);
    EXPECT_EQ(check.lost, 98);
    EXPECT_EQ(CheckPacketNumber(window, 612).result, kPacketNumberDuplicate);
    EXPECT_EQ(CheckPacketNumber(window, 611).result, kPacketNumberNew);

    // Steps of less than a word count the clear bits that leave among set ones, and runs of
    // places cross words: 500 ahead of 0 leaves 1 to 499 clear, then 28, 29 and 471 arrive
    // late; 40 further, 1 to 27 leave unreceived (28, 0 and the numbers before 0 received).
    window.Reset();
    window.Start(0);
    EXPECT_EQ(CheckPacketNumber(window, 500).lost, 0);
    for (const uint16_t late : {28, 29, 471})
        EXPECT_EQ(CheckPacketNumber(window, late).result, kPacketNumberNew) << late;
    EXPECT_EQ(CheckPacketNumber(window, 540).lost, 27);
    EXPECT_EQ(CheckPacketNumber(window, 541).lost, 0);
    const Case shifted[] = {
        {29, kPacketNumberTooOld}, {30, kPacketNumberNew}, {471, kPacketNumberDuplicate}, {470, kPacketNumberNew}, {500, kPacketNumberDuplicate}};
    for (const Case& c : shifted)
        EXPECT_EQ(CheckPacketNumber(window, c.number).result, c.result) << c.number;

    // Across the wrap, steps that are not whole words.
    window.Start(65530);
    check = CheckPacketNumber(window, 3);  // 9 ahead
    EXPECT_EQ(check.result, kPacketNumberNew);
    EXPECT_EQ(CheckPacketNumber(window, 65535).result, kPacketNumberNew);
    EXPECT_EQ(CheckPacketNumber(window, 65530).result, kPacketNumberDuplicate);
    EXPECT_EQ(CheckPacketNumber(window, 70).result, kPacketNumberNew);  // 67 ahead
    EXPECT_EQ(CheckPacketNumber(window, 65535).result, kPacketNumberDuplicate);
    EXPECT_EQ(CheckPacketNumber(window, 2).result, kPacketNumberNew);
    EXPECT_EQ(CheckPacketNumber(window, 2).result, kPacketNumberDuplicate);
}

TEST(DeliveryWindows, PacketNumbersAgreeWithAWindowOfSeparateFlags)
{
    // Seeded streams whose moves span the word edges (63, 64, 65), the window's edge (511,
    // 512, 513) and the wrap of the numbers, against a flag per number: bit work that
    // drops, doubles or misplaces one bit changes a result or a lost count.
    struct Stream
    {
        uint16_t start;
        std::vector<int> moves; // each draw picks one; negative moves go back
    };
    const Stream streams[] = {
        {0, {1, 2, 63, 64, 65, -1, -30, -63, -64, -65, -200}},
        {65000, {1, 7, 127, 128, 129, 511, 512, 513, -5, -511, -512}},
        {65535, {3, 62, 63, 64, 190, 191, 192, 193, -1, -64, -300, -520}},
    };
    for (const Stream& stream : streams)
    {
        std::mt19937 random(stream.start + 1u);
        PacketWindow window;
        window.Reset();
        window.Start(stream.start);
        std::vector<bool> received(65536, false);
        uint16_t newest = stream.start;
        for (int back = 0; back < PacketWindow::kSize; ++back)
            received[uint16_t(newest - back)] = true;
        for (int step = 0; step < 3000; ++step)
        {
            const int move = stream.moves[random() % stream.moves.size()];
            const uint16_t number = uint16_t(newest + move);
            PacketNumberCheck expected;
            if (move <= 0)
            {
                if (-move >= PacketWindow::kSize)
                    expected.result = kPacketNumberTooOld;
                else
                {
                    expected.result = received[number] ? kPacketNumberDuplicate : kPacketNumberNew;
                    received[number] = true;
                }
            }
            else if (move > PacketWindow::kSize)
            {
                expected.result = kPacketNumberTooFarAhead;
                expected.lost = -1;
            }
            else
            {
                for (int k = 0; k < move; ++k)
                    expected.lost += received[uint16_t(newest - (PacketWindow::kSize - 1) + k)] ? 0 : 1;
                for (int k = 1; k < move; ++k)
                    received[uint16_t(newest + k)] = false;
                received[number] = true;
                newest = number;
            }
            const PacketNumberCheck check = CheckPacketNumber(window, number);
            ASSERT_EQ(check.result, expected.result) << stream.start << ", step " << step << ", move " << move;
            ASSERT_EQ(check.lost, expected.lost) << stream.start << ", step " << step << ", move " << move;
        }
    }
}

TEST(DeliveryWindows, LossRateCountsSinceThePreviousCall)
{
    PacketLossCounters counters;
    EXPECT_EQ(counters.LossRate(), 0);  // nothing expected yet
    PacketNumberCheck check;
    check.lost = 3;
    counters.CountReceived(check);  // 4 expected, 3 lost
    EXPECT_EQ(counters.LossRate(), 75);
    check.lost = 0;
    for (int i = 0; i < 3; ++i)
        counters.CountReceived(check);
    EXPECT_EQ(counters.LossRate(), 0);
    check.lost = 1;
    counters.CountReceived(check);
    counters.CountReceived(PacketNumberCheck());
    EXPECT_EQ(counters.LossRate(), 33);  // 1 of 3, truncated
}

TEST(DeliveryWindows, ReceiveWindowAcceptsIdsOnceAndMovesOverCompleteBytes)
{
    ReceiveWindow window(1);  // 4 bytes, 32 ids, top 32
    EXPECT_EQ(window.Top(), 32);
    EXPECT_TRUE(window.Accept(1));
    EXPECT_FALSE(window.Accept(1));
    EXPECT_FALSE(window.Accept(32 + 33));  // beyond the window
    EXPECT_FALSE(window.Accept(40));       // 8 ahead while ids 1-8 are not all there
    EXPECT_FALSE(window.Accept(uint16_t(32 - 32)));  // just behind the window
    for (uint16_t id = 2; id <= 8; ++id)
        EXPECT_TRUE(window.Accept(id)) << id;
    EXPECT_TRUE(window.Accept(40));
    EXPECT_EQ(window.Top(), 40);
    EXPECT_TRUE(window.Accept(33));
    EXPECT_FALSE(window.Accept(8));  // left the window with its byte
    // Top, then the bytes oldest first; in a byte the oldest id is the most significant bit.
    uint8_t block[2 + kMaxAcknowledgementBytes];
    ASSERT_EQ(window.WriteBlock(block), 6u);
    EXPECT_EQ(Bytes(block, block + 6), (Bytes{0x00, 0x28, 0x00, 0x00, 0x00, 0x81}));
    for (int acksType = 1; acksType <= 4; ++acksType)
        EXPECT_EQ(ReceiveWindow(acksType).ByteCount(), 4 * acksType);
}

TEST(DeliveryWindows, AcknowledgementsReleaseEveryUnitOnceThroughLossAndWrap)
{
    // A sender and a receiver over a channel that loses 30% of what is sent, run past the
    // wrap of the 16-bit ids: every unit is acknowledged exactly once and accepted exactly
    // once, whatever the window's size.
    for (int acksType = 1; acksType <= 4; ++acksType)
    {
        SendWindow sender(acksType);
        ReceiveWindow receiver(acksType);
        std::mt19937 random(uint32_t(1234 + acksType));
        const uintptr_t units = 70000;
        std::vector<std::pair<uint16_t, uintptr_t>> waiting;  // id, unit
        std::vector<uint8_t> accepted(units + 1), acknowledged(units + 1);
        size_t acceptedCount = 0, acknowledgedCount = 0;
        uintptr_t nextUnit = 1;
        int rounds = 0;
        while (acknowledgedCount < units && rounds++ < 100000)
        {
            while (nextUnit <= units && sender.FreeIds() > 0)
            {
                uint16_t id = 0;
                ASSERT_TRUE(sender.Add(UnitTag(nextUnit), id));
                waiting.push_back({id, nextUnit++});
            }
            uint16_t refused = 0;
            if (sender.FreeIds() == 0)
            {
                EXPECT_FALSE(sender.Add(UnitTag(1), refused));
            }
            for (const auto& entry : waiting)
            {
                if (random() % 10 < 3 || !receiver.Accept(entry.first))
                    continue;
                ASSERT_FALSE(accepted[entry.second]) << "unit accepted twice " << entry.second;
                accepted[entry.second] = 1;
                ++acceptedCount;
            }
            uint8_t block[2 + kMaxAcknowledgementBytes];
            receiver.WriteBlock(block);
            if (random() % 10 < 3)
                continue;  // the acknowledgement is lost too
            std::vector<void*> released;
            ASSERT_TRUE(sender.OnAcknowledgement(uint16_t((block[0] << 8) | block[1]), block + 2, CollectUnit, &released));
            for (void* unit : released)
            {
                const uintptr_t tag = reinterpret_cast<uintptr_t>(unit);
                ASSERT_FALSE(acknowledged[tag]) << "unit acknowledged twice " << tag;
                ASSERT_TRUE(accepted[tag]) << "acknowledged before it arrived " << tag;
                acknowledged[tag] = 1;
                ++acknowledgedCount;
            }
            std::erase_if(waiting, [&](const std::pair<uint16_t, uintptr_t>& entry) { return acknowledged[entry.second] != 0; });
        }
        EXPECT_EQ(acknowledgedCount, units) << acksType;
        EXPECT_EQ(acceptedCount, units) << acksType;
    }
}

TEST(DeliveryWindows, AcknowledgementBlocksThatCannotBeRight)
{
    SendWindow sender(1);  // top 32
    std::vector<void*> released;
    const uint8_t all[4] = {0xff, 0xff, 0xff, 0xff};
    struct Case
    {
        uint16_t top;
        bool valid;
    };
    // Ahead of the window, also exactly half the range away; far behind is old news.
    const Case cases[] = {{33, false}, {uint16_t(32 + 0x7fff), false}, {uint16_t(32 - 0x8000), false}, {uint16_t(32 - 0x7fff), true}, {uint16_t(32 - 40), true}};
    for (const Case& c : cases)
        EXPECT_EQ(sender.OnAcknowledgement(c.top, all, CollectUnit, &released), c.valid) << c.top;
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(sender.Top(), 32);

    // A block that claims ids not sent yet acknowledges only the units that were sent; the
    // units sent later wait for their own acknowledgement.
    uint16_t id = 0;
    ASSERT_TRUE(sender.Add(UnitTag(1), id));
    ASSERT_TRUE(sender.Add(UnitTag(2), id));
    ASSERT_TRUE(sender.OnAcknowledgement(32, all, CollectUnit, &released));
    EXPECT_EQ(released, (std::vector<void*>{UnitTag(1), UnitTag(2)}));
    EXPECT_EQ(sender.Top(), 32);
    ASSERT_TRUE(sender.Add(UnitTag(3), id));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(sender.Unit(3), UnitTag(3));
    released.clear();
    const uint8_t third[4] = {0xe0, 0, 0, 0};
    ASSERT_TRUE(sender.OnAcknowledgement(32, third, CollectUnit, &released));
    EXPECT_EQ(released, (std::vector<void*>{UnitTag(3)}));
    EXPECT_EQ(sender.Unit(3), nullptr);
}

TEST(DeliveryWindows, BandwidthBucket)
{
    ConnectionBandwidth bandwidth;
    bandwidth.SetUp(150000, 2.0f, 1000);
    EXPECT_EQ(bandwidth.maximumRate, 150000u);
    EXPECT_EQ(bandwidth.allowedRate, 150000u);
    EXPECT_EQ(bandwidth.capacity, 300000u);
    EXPECT_EQ(bandwidth.tokens, 300000u);
    EXPECT_EQ(bandwidth.Take(1000, 300000), 0u);
    EXPECT_EQ(bandwidth.Take(1000, 1500), 10u);  // 1500 bytes at 150 per millisecond
    EXPECT_EQ(bandwidth.tokens, 0u);
    EXPECT_EQ(bandwidth.Take(1010, 1500), 0u);
    bandwidth.GiveBack(1000000);
    EXPECT_EQ(bandwidth.tokens, bandwidth.capacity);
    bandwidth.tokens = 30;
    bandwidth.TakePacketHeaders();
    EXPECT_EQ(bandwidth.tokens, 0u);

    // A peak below 1 counts as 1; 2^28 peaks or more are lowered with a warning.
    {
        LogCapture log;
        bandwidth.SetUp(1000, 0.5f, 0);
        EXPECT_EQ(bandwidth.capacity, 1000u);
        bandwidth.SetUp(0xffffffffu, 1.0f, 0);
        EXPECT_EQ(bandwidth.maximumRate, 0xfffffffu);
        EXPECT_TRUE(log.Contains("initial bandwidth is to high {4294967295} and will be set to 0xFFFFFFF bytes per sec"));
        EXPECT_EQ(log.CountOfType(kLogTypeWarning), 1);
    }
    // A bucket of many peaks stops at the largest 32-bit value.
    bandwidth.SetUp(200000000, 100.0f, 0);
    EXPECT_EQ(bandwidth.capacity, 0xffffffffu);

    // 100 ms at 2e8 bytes per second: the refill product needs more than 32 bits.
    bandwidth.SetUp(200000000, 1.0f, 0);
    EXPECT_EQ(bandwidth.Take(0, 200000000), 0u);
    EXPECT_EQ(bandwidth.Take(100, 20000000), 0u);
}

// A bucket short of the bytes takes none of them and names a wait of at least 1 ms, also when
// it is short by less than a millisecond's refill; after the wait the bytes are taken, or a
// new wait is named when the truncated wait was not enough.
TEST(DeliveryWindows, ABucketShortOfBytesTakesNoneAndWaitsAtLeastAMillisecond)
{
    struct Case
    {
        uint32_t rate;
        uint32_t tokens;
        uint32_t bytes;
        uint32_t wait;       // the first Take's answer
        uint32_t waitAgain;  // a second Take's, after that wait; 0 when it takes the bytes
    };
    const Case cases[] = {
        {150000, 0, 1500, 10, 0},        // ten whole milliseconds
        {150000, 1499, 1500, 1, 0},      // short by a byte
        {150000, 1351, 1500, 1, 0},      // short by a byte less than a millisecond's 150
        {150000, 1350, 1500, 1, 0},      // short by one millisecond's bytes
        {150000, 1349, 1500, 1, 1},      // a millisecond and a byte: the second wait is short by a byte
        {150000, 0, 1000, 6, 1},         // 6.67 ms truncated to 6
        {1000, 0, 1, 1, 0},              // a byte a millisecond
        {0xfffffffu, 0, 1000, 1, 0},     // the highest rate: far less than a millisecond
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " B/s, " << c.tokens << " of " << c.bytes);
        ConnectionBandwidth bandwidth;
        bandwidth.SetUp(c.rate, 1.0f, 0);
        bandwidth.tokens = c.tokens;
        EXPECT_EQ(bandwidth.Take(0, c.bytes), c.wait);
        EXPECT_EQ(bandwidth.tokens, c.tokens);
        const uint32_t refilled = c.tokens + uint32_t(uint64_t(c.rate) * c.wait / 1000);
        EXPECT_EQ(bandwidth.Take(c.wait, c.bytes), c.waitAgain);
        EXPECT_EQ(bandwidth.tokens, c.waitAgain == 0 ? refilled - c.bytes : refilled);
    }
}

// A refill adds the elapsed milliseconds' bytes truncated to whole bytes, and stops at the
// bucket's capacity, also after an idle stretch whose bytes need more than 32 bits.
TEST(DeliveryWindows, ARefillAddsWholeBytesUpToTheCapacity)
{
    struct Case
    {
        uint32_t rate;
        uint32_t elapsed;  // milliseconds since the bucket was emptied
        uint32_t tokens;   // what a take of nothing leaves
    };
    const Case cases[] = {
        {150000, 1, 150},
        {150999, 1, 150},                   // 150.999 bytes: truncated
        {999, 1, 0},                        // less than a byte a millisecond
        {999, 3, 2},                        // 2.997 bytes
        {1001, 1000, 1001},                 // one second: the rate's bytes
        {0xfffffffu, 1, 268435},            // the highest rate
        {0xfffffffu, 0xfffffff0u, 0xfffffffu},  // seven weeks idle: the capacity
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " B/s for " << c.elapsed << " ms");
        ConnectionBandwidth bandwidth;
        bandwidth.SetUp(c.rate, 1.0f, 0);
        bandwidth.tokens = 0;
        EXPECT_EQ(bandwidth.Take(c.elapsed, 0), 0u);
        EXPECT_EQ(bandwidth.tokens, c.tokens);
    }
}

// Takes within one millisecond share what the bucket held at its start: only a later
// millisecond refills, and bytes given back are all a take in the same millisecond finds on
// top. 100 bytes a millisecond, a bucket of one second, empty at 0 ms.
TEST(DeliveryWindows, TakesInOneMillisecondShareItsRefill)
{
    struct Step
    {
        uint32_t now;
        uint32_t giveBack;  // given back before the take
        uint32_t bytes;
        uint32_t wait;
        uint32_t tokens;  // after the take
    };
    const Step steps[] = {
        {0, 0, 1, 1, 0},       // nothing in the first millisecond
        {1, 0, 60, 0, 40},     // a millisecond's 100
        {1, 0, 40, 0, 0},      // the rest of it
        {1, 0, 1, 1, 0},       // a third take in the same millisecond finds none
        {1, 30, 31, 1, 30},    // what was given back, and no more
        {1, 0, 30, 0, 0},
        {2, 0, 101, 1, 100},   // the next millisecond refills once
        {2, 0, 100, 0, 0},
        {2, 0, 100, 1, 0},
        {5, 0, 301, 1, 300},   // three milliseconds at once
        {5, 0, 300, 0, 0},
        {5, 0, 1, 1, 0},
    };
    ConnectionBandwidth bandwidth;
    bandwidth.SetUp(100000, 1.0f, 0);
    bandwidth.tokens = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.bytes << " bytes at " << step.now << " ms");
        if (step.giveBack > 0)
            bandwidth.GiveBack(step.giveBack);
        EXPECT_EQ(bandwidth.Take(step.now, step.bytes), step.wait);
        EXPECT_EQ(bandwidth.tokens, step.tokens);
    }

    // However takes, waits and give-backs of unused estimates fall within the milliseconds,
    // what was kept never exceeds the full bucket and the rate's refill since.
    std::mt19937 random(7);
    bandwidth.SetUp(150000, 1.0f, 0);
    uint64_t kept = 0;
    uint32_t now = 0;
    for (int i = 0; i < 20000; ++i)
    {
        now += random() % 4 == 0 ? 1 : 0;
        const uint32_t bytes = 1 + random() % 3000;
        if (bandwidth.Take(now, bytes) != 0)
            continue;
        const uint32_t unused = random() % 2 == 0 ? uint32_t(random() % bytes) : 0;
        bandwidth.GiveBack(unused);
        kept += bytes - unused;
        ASSERT_LE(kept, 150000u + uint64_t(150) * now) << "at " << now << " ms";
    }
}

TEST(DeliveryWindows, PingsMoveTheAllowedRate)
{
    struct Case
    {
        uint32_t rate, maximum;
        uint8_t peerOverflow;
        uint32_t expected;
        bool alive;
    };
    // Threshold 5: a peer overflow below it is a good ping.
    const Case cases[] = {
        {7, 1000, 0, 14, true},   // 7 x 1.125 truncates to 7: doubled
        {8, 1000, 4, 9, true},
        {100, 105, 0, 105, true},  // never above the maximum
        {8, 1000, 5, 7, true},
        {1, 1000, 50, 0, false},   // nothing left: the connection ends
    };
    for (const Case& c : cases)
    {
        ConnectionBandwidth bandwidth;
        bandwidth.allowedRate = c.rate;
        bandwidth.maximumRate = c.maximum;
        EXPECT_EQ(bandwidth.AdjustToPeer(5, c.peerOverflow), c.alive) << c.rate;
        EXPECT_EQ(bandwidth.allowedRate, c.expected) << c.rate;
    }
}

TEST(DeliveryWindows, TransportRandomIsXorshift128AndSessionsAreNeverZero)
{
    TransportRandom random(123456789, 362436069, 521288629, 88675123);
    EXPECT_EQ(random.Next(), 3701687786u);
    EXPECT_EQ(random.Next(), 458299110u);
    random.Seed(123456789, 362436069, 521288629, 88675123);
    EXPECT_EQ(random.NextSession(), 0xeb45);
    EXPECT_EQ(random.NextSession(), 0xe716);
    EXPECT_EQ(random.NextSession(), 0xab49);
    for (int i = 0; i < 1000; ++i)
        ASSERT_NE(random.NextSession(), 0);

    // The user thread and the reactor thread draw at once: together they see the one stream.
    random.Seed(1, 2, 3, 4);
    std::vector<uint32_t> expected;
    {
        TransportRandom alone(1, 2, 3, 4);
        for (int i = 0; i < 2000; ++i)
            expected.push_back(alone.Next());
    }
    std::vector<uint32_t> first, second;
    std::thread other([&] {
        for (int i = 0; i < 1000; ++i)
            second.push_back(random.Next());
    });
    for (int i = 0; i < 1000; ++i)
        first.push_back(random.Next());
    other.join();
    std::multiset<uint32_t> drawn(first.begin(), first.end());
    drawn.insert(second.begin(), second.end());
    EXPECT_EQ(drawn, std::multiset<uint32_t>(expected.begin(), expected.end()));
}
} // namespace NNET
