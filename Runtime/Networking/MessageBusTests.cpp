#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Networking/MessageBus.h"

namespace NNET
{
TEST(MessageBusTest, BuffersComeClearedAndReturnThroughTheRecycleQueue)
{
    MessageBus bus("ReceivedMessagesBus", 2000, 4);
    PacketBuffer* buffer = bus.Take();
    ASSERT_NE(buffer, nullptr);
    bus.AddInUse();
    EXPECT_EQ(buffer->capacity, 2000);
    EXPECT_EQ(buffer->length, 0);
    EXPECT_EQ(buffer->addressLength, kPacketAddressAreaSize);
    EXPECT_EQ(buffer->referenceCount.load(), 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 16, 0u);
    buffer->length = 12;
    ASSERT_TRUE(bus.Delivery().Push(buffer));

    // The consumer takes it and releases it: it comes back for the next take.
    PacketBuffer* delivered = bus.Delivery().Pop();
    ASSERT_EQ(delivered, buffer);
    bus.GiveBack(delivered, true);
    EXPECT_EQ(bus.InUse(), 0u);
    PacketBuffer* again = bus.Take();
    EXPECT_EQ(again, buffer);
    EXPECT_EQ(again->length, 0);
    bus.AddInUse();

    // A second reference keeps it out of circulation until both are given back.
    again->referenceCount.fetch_add(1);
    bus.AddInUse();
    bus.GiveBack(again, false);
    EXPECT_EQ(again->referenceCount.load(), 1);
    bus.GiveBack(again, false);
    EXPECT_EQ(bus.InUse(), 0u);
}

// A buffer with a second holder stays out of circulation until the last holder gives it
// back, whichever thread each holder gives it back on, and the in-use count sums both
// threads' give-backs.
TEST(MessageBusTest, EveryBufferOfABlockStartsAlignedWhateverThePayloadSize)
{
    // Packet sizes are the library's setting: elements of a block must stay on the header's
    // alignment for sizes that are not a multiple of it, and never overlap.
    const uint32_t payloadSizes[] = {1, 15, 1000, 1400, 1472, 1500, 2000};
    for (uint32_t payloadSize : payloadSizes)
    {
        SCOPED_TRACE(payloadSize);
        MessageBus bus("ReceivedMessagesBus", payloadSize, 0);
        std::vector<PacketBuffer*> taken;
        for (int i = 0; i < 5; ++i)
        {
            PacketBuffer* buffer = bus.Take();
            ASSERT_NE(buffer, nullptr);
            bus.AddInUse();
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % alignof(PacketBuffer), 0u);
            EXPECT_EQ(buffer->capacity, payloadSize);
            taken.push_back(buffer);
        }
        for (size_t i = 1; i < taken.size(); ++i)
        {
            const uintptr_t distance = reinterpret_cast<uintptr_t>(taken[i]) > reinterpret_cast<uintptr_t>(taken[i - 1])
                                           ? reinterpret_cast<uintptr_t>(taken[i]) - reinterpret_cast<uintptr_t>(taken[i - 1])
                                           : reinterpret_cast<uintptr_t>(taken[i - 1]) - reinterpret_cast<uintptr_t>(taken[i]);
            EXPECT_GE(distance, sizeof(PacketBuffer) + payloadSize);
        }
        for (PacketBuffer* buffer : taken)
            bus.GiveBack(buffer, true);
    }
}

TEST(MessageBusTest, ASharedBufferComesBackOnlyAfterItsLastHolder)
{
    struct Case
    {
        bool firstOnConsumer;
        bool lastOnConsumer;
    };
    const Case cases[] = {
        {false, false},
        {false, true},
        {true, false},
        {true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "first on " << (c.firstOnConsumer ? "consumer" : "producer") << ", last on "
                                        << (c.lastOnConsumer ? "consumer" : "producer"));
        MessageBus bus("ReceivedMessagesBus", 64, 0);
        PacketBuffer* shared = bus.Take();
        ASSERT_NE(shared, nullptr);
        bus.AddInUse();
        bus.AddReference(shared);
        EXPECT_EQ(bus.InUse(), 2u);

        bus.GiveBack(shared, c.firstOnConsumer);
        EXPECT_EQ(bus.InUse(), 1u);
        PacketBuffer* other = bus.Take();
        EXPECT_NE(other, shared) << "taken again while it still has a holder";
        bus.ReturnUnused(other);

        bus.GiveBack(shared, c.lastOnConsumer);
        EXPECT_EQ(bus.InUse(), 0u);
        EXPECT_EQ(bus.Take(), shared) << "the last give-back returns it for the next take";
    }
}

TEST(MessageBusTest, ALimitedTakeRefusesOnlyPastTheLimitAndZeroMeansNone)
{
    MessageBus limited("SentMessagesBus", 64, 2);
    std::vector<PacketBuffer*> taken;
    while (PacketBuffer* buffer = limited.TakeLimited())
    {
        limited.AddInUse();
        taken.push_back(buffer);
        ASSERT_LT(taken.size(), 10u);
    }
    EXPECT_EQ(taken.size(), 3u) << "refused once the in-use count exceeds the limit";
    for (PacketBuffer* buffer : taken)
        limited.GiveBack(buffer, false);

    MessageBus unlimited("SentPacketBus", 64, 0);
    EXPECT_EQ(unlimited.Limit(), 0xFFFFFFFFu);
    std::vector<PacketBuffer*> many;
    for (int i = 0; i < 3000; ++i)
    {
        PacketBuffer* buffer = unlimited.TakeLimited();
        ASSERT_NE(buffer, nullptr) << i;
        unlimited.AddInUse();
        many.push_back(buffer);
    }
    for (PacketBuffer* buffer : many)
        unlimited.GiveBack(buffer, false);
    EXPECT_EQ(unlimited.InUse(), 0u);
}
// An event bus made with a message bus carries a buffer back with its event when the event
// held the buffer alone: the producer's next take asked for it gets that buffer, a take not
// asked for returns it to its pool, a shared buffer goes back on its own, and a carried
// buffer left in the event bus when it goes returns to its message bus.
TEST(MessageBusTest, AnEventCarriesItsBufferBackWhenItHeldItAlone)
{
    enum Ending
    {
        kTakeAskingForIt,
        kTakeNotAsking,
        kEventBusGoes,
    };
    struct Case
    {
        const char* name;
        bool shared;
        Ending ending;
    };
    const Case cases[] = {
        {"held alone, taken again with the event", false, kTakeAskingForIt},
        {"held alone, the event taken for something else", false, kTakeNotAsking},
        {"held alone, the event bus goes first", false, kEventBusGoes},
        {"shared, so given back on its own", true, kTakeAskingForIt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageBus buffers("SentMessagesBus", 1000, 8);
        PacketBuffer* buffer = buffers.Take();
        ASSERT_NE(buffer, nullptr);
        buffers.AddInUse();
        buffer->length = 40;
        if (c.shared)
            buffers.AddReference(buffer);
        PacketBuffer* carried = nullptr;
        {
            EventBus events("SentEventBus", 8, &buffers);
            MessageEvent* event = events.Take();
            ASSERT_NE(event, nullptr);
            event->buffer = buffer;
            // The consumer gives the event back as the transport does.
            if (buffers.ReleaseToCarry(buffer))
                events.GiveBackCarrying(event);
            else
            {
                buffers.GiveBack(buffer, true);
                event->buffer = nullptr;
                events.GiveBack(event, true);
            }
            EXPECT_EQ(events.InUse(), 0u);
            EXPECT_EQ(buffers.InUse(), c.shared ? 1u : 0u);
            if (c.ending == kEventBusGoes)
                continue;
            MessageEvent* again = events.Take(c.ending == kTakeAskingForIt ? &carried : nullptr);
            ASSERT_EQ(again, event);
            EXPECT_EQ(again->buffer, nullptr) << "the event comes cleared";
        }
        if (c.ending == kTakeAskingForIt)
        {
            EXPECT_EQ(carried, c.shared ? nullptr : buffer);
            if (carried != nullptr)
            {
                PacketBuffer* taken = buffers.TakeCarried(carried);
                EXPECT_EQ(taken->length, 0);
                EXPECT_EQ(taken->capacity, 1000);
                EXPECT_EQ(taken->referenceCount.load(), 1);
            }
            else
            {
                EXPECT_EQ(buffer->referenceCount.load(), 1);
                buffers.GiveBack(buffer, false);
            }
        }
        else
            // Back in the pool or the bus's recycle queue: the next take has it.
            EXPECT_EQ(buffers.Take(), buffer);
    }
}

// A carried buffer that no take asked for stays with the producer and is the next take's,
// before any buffer in the recycle queue: when the event is taken for something else, and
// when the event bus goes on the thread that takes its events. An event bus that goes on the
// thread that gave the events back hands the buffer to the recycle queue, behind the one
// already waiting there.
TEST(MessageBusTest, ABufferCarriedBackUnaskedIsKeptForTheProducersNextTake)
{
    struct Case
    {
        const char* name;
        bool eventBusGoes;  // else the event is taken again without asking for its buffer
        EventBus::GoesOn goesOn;
        bool carriedFirst;
    };
    const Case cases[] = {
        {"the event taken for something else", false, EventBus::GoesOn::kConsumer, true},
        {"the event bus goes on the taking thread", true, EventBus::GoesOn::kProducer, true},
        {"the event bus goes on the giving thread", true, EventBus::GoesOn::kConsumer, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageBus buffers("ReceivedMessagesBus", 1000, 8);
        PacketBuffer* carried = buffers.Take();
        PacketBuffer* waiting = buffers.Take();
        ASSERT_NE(carried, nullptr);
        ASSERT_NE(waiting, nullptr);
        buffers.AddInUse();
        buffers.AddInUse();
        {
            EventBus events("ReceivedEventBus", 8, &buffers, c.goesOn);
            MessageEvent* event = events.Take();
            ASSERT_NE(event, nullptr);
            event->buffer = carried;
            buffers.GiveBack(waiting, true);
            ASSERT_TRUE(buffers.ReleaseToCarry(carried));
            events.GiveBackCarrying(event);
            EXPECT_EQ(buffers.InUse(), 0u);
            if (!c.eventBusGoes)
            {
                EXPECT_EQ(events.Take(), event);
            }
        }
        PacketBuffer* first = buffers.Take();
        PacketBuffer* second = buffers.Take();
        EXPECT_EQ(first, c.carriedFirst ? carried : waiting);
        EXPECT_EQ(second, c.carriedFirst ? waiting : carried);
        EXPECT_EQ(first->referenceCount.load(), 1);
        EXPECT_EQ(second->referenceCount.load(), 1);
    }
}

} // namespace NNET
