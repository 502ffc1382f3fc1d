// The event hub: every event calls its callbacks in subscription order with the raised
// arguments, and a reset drops the subscriptions of all of them.

#include "ScriptApi/RichText/TextInfo/RichTextEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace
{
using RichText::RichTextEvents;
using ObjectRef = RichTextEvents::ObjectRef;

// Arguments are compared by address, so a call matches only if it received the very same objects
// in the same order.
struct EventCall
{
    char subscriber;
    std::vector<const NuvroEngine::Object*> arguments;
    bool operator==(const EventCall&) const = default;
};

// Global because the callbacks are plain functions with no object to keep their record in.
std::vector<EventCall> s_eventCalls;

// Each Subscriber letter instantiates a separate function with its own address, which gives the
// lists distinct callbacks to tell apart. For an event without arguments the pack is empty and so
// is the recorded vector.
template<char Subscriber, typename... A>
void RecordEventCall(A... arguments)
{
    s_eventCalls.push_back(EventCall{Subscriber, {static_cast<const NuvroEngine::Object*>(arguments.Get())...}});
}

class RichTextEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The domain has to be up before the script objects below are created.
        ScriptRuntime::InitializeDomain("Rich text event tests");
        RichTextEvents::ResetForTests();
        s_eventCalls.clear();
        for (ObjectRef& object : objects)
            object = ScriptRuntime::New<NuvroEngine::Object>();
    }
    void TearDown() override
    {
        // Subscriptions and object references are let go before the domain shuts down, so neither
        // outlives it.
        RichTextEvents::ResetForTests();
        for (ObjectRef& object : objects)
            object = nullptr;
        ScriptRuntime::Shutdown();
    }

    // Three are enough for the event with the longest argument list; the raise functions index
    // this array directly.
    ObjectRef objects[3];
};

// Hides the differing list types behind plain functions, so that one loop can test events with
// zero to three arguments.
struct EventCase
{
    std::string name;
    int32_t argumentCount;
    // Subscribes B, then A, then B again (ignored), so the order is not the alphabet.
    std::function<void()> subscribe;
    std::function<int32_t()> count;
    std::function<void(ObjectRef*)> raise;
};

// The types in A must match the list's signature: they select the callback instantiation and their
// number becomes argumentCount. The lambdas keep the accessor and not a list reference, because a
// reference would dangle once a test resets the hub.
template<typename List, typename... A>
EventCase MakeEventCase(std::string name, List& (*event)(), std::function<void(ObjectRef*)> raise)
{
    return EventCase{std::move(name), static_cast<int32_t>(sizeof...(A)),
                     [event] {
                         event().Add(typename List::Callback(&RecordEventCall<'B', A...>));
                         event().Add(typename List::Callback(&RecordEventCall<'A', A...>));
                         // Built anew from the same function as the first, so the list has to
                         // recognise it by equality for the count to stay at 2.
                         event().Add(typename List::Callback(&RecordEventCall<'B', A...>));
                     },
                     [event] { return event().Count(); }, std::move(raise)};
}

// A new event needs a row here and a higher expected size in the test below.
std::vector<EventCase> AllEvents()
{
    using E = RichTextEvents;
    using Two = E::TwoArgumentList;
    using One = E::OneArgumentList;
    using None = E::NoArgumentList;
    return {
        MakeEventCase<Two, ObjectRef, ObjectRef>("0", &E::Event0, [](ObjectRef* o) { E::RaiseEvent0(o[0], o[1]); }),
        MakeEventCase<Two, ObjectRef, ObjectRef>("1", &E::Event1, [](ObjectRef* o) { E::RaiseEvent1(o[0], o[1]); }),
        MakeEventCase<Two, ObjectRef, ObjectRef>("2", &E::Event2, [](ObjectRef* o) { E::RaiseEvent2(o[0], o[1]); }),
        MakeEventCase<Two, ObjectRef, ObjectRef>("3", &E::Event3, [](ObjectRef* o) { E::RaiseEvent3(o[0], o[1]); }),
        MakeEventCase<Two, ObjectRef, ObjectRef>("4", &E::Event4, [](ObjectRef* o) { E::RaiseEvent4(o[0], o[1]); }),
        MakeEventCase<E::ThreeArgumentList, ObjectRef, ObjectRef, ObjectRef>("5", &E::Event5,
                                                                             [](ObjectRef* o) { E::RaiseEvent5(o[0], o[1], o[2]); }),
        MakeEventCase<One, ObjectRef>("6", &E::Event6, [](ObjectRef* o) { E::RaiseEvent6(o[0]); }),
        MakeEventCase<One, ObjectRef>("7", &E::Event7, [](ObjectRef* o) { E::RaiseEvent7(o[0]); }),
        MakeEventCase<None>("8", &E::Event8, [](ObjectRef*) { E::RaiseEvent8(); }),
        MakeEventCase<None>("9", &E::Event9, [](ObjectRef*) { E::RaiseEvent9(); }),
        MakeEventCase<Two, ObjectRef, ObjectRef>("10", &E::Event10, [](ObjectRef* o) { E::RaiseEvent10(o[0], o[1]); }),
        MakeEventCase<None>("11", &E::Event11, [](ObjectRef*) { E::RaiseEvent11(); }),
        MakeEventCase<One, ObjectRef>("TextRegenerated", &E::TextRegenerated, [](ObjectRef* o) { E::RaiseTextRegenerated(o[0]); }),
    };
}

TEST_F(RichTextEventsTest, EveryEventCallsItsSubscribersInOrderWithTheRaisedArguments)
{
    std::vector<EventCase> events = AllEvents();
    ASSERT_EQ(13u, events.size());
    // All are subscribed before the first raise, so an accessor or raise wired to the wrong list
    // shows up as a wrong count or a wrong call.
    for (const EventCase& event : events)
        event.subscribe();
    for (const EventCase& event : events)
    {
        SCOPED_TRACE(event.name);
        EXPECT_EQ(2, event.count());
        s_eventCalls.clear();
        event.raise(objects);
        // Takes the leading objects: event 5 expects all three, event 8 an empty vector.
        std::vector<const NuvroEngine::Object*> expected;
        for (int32_t i = 0; i < event.argumentCount; ++i)
            expected.push_back(objects[i].Get());
        // Only this event's subscribers run: the others were subscribed but not raised.
        EXPECT_EQ((std::vector<EventCall>{{'B', expected}, {'A', expected}}), s_eventCalls);
    }
}

TEST_F(RichTextEventsTest, ResetDropsTheSubscriptionsOfEveryEvent)
{
    std::vector<EventCase> events = AllEvents();
    for (const EventCase& event : events)
        event.subscribe();
    RichTextEvents::ResetForTests();
    for (const EventCase& event : events)
    {
        SCOPED_TRACE(event.name);
        EXPECT_EQ(0, event.count());
        // Raising goes through newly created lists; a callback that survived the reset would leave
        // a record and fail the final check.
        event.raise(objects);
    }
    EXPECT_TRUE(s_eventCalls.empty());
}
} // namespace
