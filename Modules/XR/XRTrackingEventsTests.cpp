/*
 * Exercises the tracking event queue end to end: events go in through Queue, and Deliver moves
 * them to a recording receiver whose list the tests inspect. The tests never install a receiver
 * themselves, so they rely on the one in scope being the one the queue finds. They pin down
 * delivery order, single delivery, queuing from inside a delivery, and the loss of events
 * delivered with no receiver.
 */
#include "Modules/XR/XRTrackingEvents.h"

#include <gtest/gtest.h>

#include "Modules/XR/RecordingXRTrackingEventReceiver.h"

namespace
{
XRTrackingEvent Event(int32_t type, int32_t node, uint64_t handle, bool tracked)
{
    XRTrackingEvent event;
    event.eventType = type;
    event.nodeType = node;
    event.deviceHandle = handle;
    event.tracked = tracked;
    return event;
}

TEST(XRTrackingEventQueueTest, PendingEventsReachTheReceiverOnceInQueueOrder)
{
    RecordingXRTrackingEventReceiver receiver;
    XRTrackingEventQueue queue;
    queue.Queue(Event(XRTrackingEvent::kNodeAdded, 3, 7, false));
    queue.Queue(Event(XRTrackingEvent::kTrackingAcquired, 3, 7, true));
    queue.Queue(Event(XRTrackingEvent::kNodeAdded, 4, 9, false));
    EXPECT_TRUE(receiver.received.empty()) << "nothing goes out before the delivery";
    queue.Deliver();
    ASSERT_EQ(3u, receiver.received.size());
    const int32_t expectedTypes[] = {XRTrackingEvent::kNodeAdded, XRTrackingEvent::kTrackingAcquired, XRTrackingEvent::kNodeAdded};
    const int32_t expectedNodes[] = {3, 3, 4};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expectedTypes[i], receiver.received[i].eventType) << i;
        EXPECT_EQ(expectedNodes[i], receiver.received[i].nodeType) << i;
    }
    EXPECT_TRUE(receiver.received[1].tracked);
    EXPECT_EQ(9u, receiver.received[2].deviceHandle);
    EXPECT_EQ(0u, queue.GetPendingCount());
    // The pending list is empty by now, so this call returns before it looks for a receiver and
    // the count stays at three.
    queue.Deliver();
    EXPECT_EQ(3u, receiver.received.size()) << "a delivered event is not sent again";
}

TEST(XRTrackingEventQueueTest, AnEventQueuedDuringADeliveryWaitsForTheNext)
{
    RecordingXRTrackingEventReceiver receiver;
    XRTrackingEventQueue queue;
    // Queues from inside the delivery. Deliver has already swapped the pending list into a local
    // one, so the new event lands in the queue's own list and the loop under way does not see it.
    receiver.onEvent = [&](const XRTrackingEvent& event) {
        if (event.eventType == XRTrackingEvent::kTrackingLost)
            queue.Queue(Event(XRTrackingEvent::kNodeRemoved, event.nodeType, event.deviceHandle, false));
    };
    queue.Queue(Event(XRTrackingEvent::kTrackingLost, 5, 2, false));
    queue.Deliver();
    ASSERT_EQ(1u, receiver.received.size());
    EXPECT_EQ(1u, queue.GetPendingCount());
    queue.Deliver();
    ASSERT_EQ(2u, receiver.received.size());
    EXPECT_EQ(XRTrackingEvent::kNodeRemoved, receiver.received[1].eventType);
}

TEST(XRTrackingEventQueueTest, WithoutAReceiverTheDeliveredEventsAreDropped)
{
    XRTrackingEventQueue queue;
    queue.Queue(Event(XRTrackingEvent::kNodeAdded, 3, 1, false));
    queue.Deliver();
    EXPECT_EQ(0u, queue.GetPendingCount());
    // Comes into being after the first delivery, so that delivery found nobody to give its event
    // to.
    RecordingXRTrackingEventReceiver receiver;
    queue.Deliver();
    EXPECT_TRUE(receiver.received.empty()) << "dropped, not kept for a later receiver";
}
} // namespace
