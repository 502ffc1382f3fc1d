// The event slot whose list is replaced whole: order, removal of the last equal handler,
// handlers changed by a handler, reused lists, targets whose destruction writes to the
// event, and raisers and writers on other threads.

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

namespace TestScripts
{
// A handler's target that subscribes a plain handler to an event when it is destroyed, as
// an object whose destruction takes itself out of or into other events does.
class EventWriterOnDestroy : public Object
{
public:
    // Runs on whichever thread lets go of the last reference. Add takes the event's writers' lock,
    // so a destruction that happened while a writer still held it would spin in Lock forever.
    ~EventWriterOnDestroy() override
    {
        if (s_Event != nullptr)
            s_Event->Add(s_Added);
        ++s_Gone;
    }
    // Does nothing when raised; it gives a handler a method to bind, so that the event holds a
    // counted reference to the object.
    void Hear(int) {}

    // Not owned: it must point at a live event whenever an object of this class can be destroyed,
    // and null turns the subscription off.
    static inline ScriptRuntime::InterlockedEvent<int>* s_Event = nullptr;
    static inline void (*s_Added)(int) = nullptr;
    static inline int s_Gone = 0;
};
}

NUVRO_SCRIPT_CLASS(TestScripts::EventWriterOnDestroy, ScriptRuntime::Object, "Tests.dll", "Tests", "EventWriterOnDestroy") {}

namespace
{
using ScriptRuntime::InterlockedEvent;

// Plain function handlers carry no state of their own, so what they hear goes into this shared
// list, in call order.
std::vector<std::string> s_InterlockedHeard;
void InterlockedHearA(int value) { s_InterlockedHeard.push_back("a" + std::to_string(value)); }
void InterlockedHearB(int value) { s_InterlockedHeard.push_back("b" + std::to_string(value)); }

class InterlockedEventTest : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        // The list is static and outlives each test, so an earlier test's entries would otherwise
        // show up in the next comparison.
        s_InterlockedHeard.clear();
    }
};

TEST_F(InterlockedEventTest, HandlersRunInSubscriptionOrderAndRemovalTakesTheLastEqualOne)
{
    InterlockedEvent<int> event;
    event.Invoke(0);
    EXPECT_TRUE(event.IsEmpty());
    event.Add(&InterlockedHearA);
    event.Add(&InterlockedHearB);
    event.Add(&InterlockedHearA);
    // Makes a handler without a target, which Add turns away before it takes the lock; the count
    // below stays at 3.
    event.Add(nullptr);
    EXPECT_EQ(3u, event.Count());
    event.Invoke(1);
    // The list is a, b, a, and the search runs from the end, so a, b is left and the second raise
    // gives a2, b2. Taking out the first one instead would give b2, a2.
    event.Remove(&InterlockedHearA);
    event.Invoke(2);
    event.Remove(&InterlockedHearA);
    // No equal handler is left by now, so this must put the list back unchanged and only let go of
    // the lock.
    event.Remove(&InterlockedHearA);
    event.Invoke(3);
    // Taking out the only handler stores a null list rather than an empty one, which is what
    // IsEmpty tests.
    event.Remove(&InterlockedHearB);
    EXPECT_TRUE(event.IsEmpty());
    event.Invoke(4);
    EXPECT_EQ((std::vector<std::string>{"a1", "b1", "a1", "a2", "b2", "b3"}), s_InterlockedHeard);
}

InterlockedEvent<int>* s_SelfChangingEvent = nullptr;
// Both writes happen inside the raise. They don't deadlock because a raiser holds no lock, and
// since it is counted in, both replaced lists are retired instead of being emptied under it.
void AddAnotherWhileRaised(int value)
{
    s_InterlockedHeard.push_back("adder" + std::to_string(value));
    s_SelfChangingEvent->Add(&InterlockedHearB);
    s_SelfChangingEvent->Remove(&AddAnotherWhileRaised);
}

TEST_F(InterlockedEventTest, AHandlerThatChangesTheListTakesEffectFromTheNextRaise)
{
    InterlockedEvent<int> event;
    s_SelfChangingEvent = &event;
    event.Add(&AddAnotherWhileRaised);
    event.Add(&InterlockedHearA);
    event.Invoke(1);
    event.Invoke(2);
    // The first raise walks the two handlers it began with, so b is not heard as b1. The second
    // walks the list left by the changes: a, then b.
    EXPECT_EQ((std::vector<std::string>{"adder1", "a1", "a2", "b2"}), s_InterlockedHeard);
    s_SelfChangingEvent = nullptr;
}

TEST_F(InterlockedEventTest, HandlersThatComeAndGoKeepTheirOrderAndLetGoOfTheirTargets)
{
    // Replaced lists are emptied and reused: what a removed handler held must go with it,
    // and a reused list must hold exactly the handlers of the latest change.
    InterlockedEvent<ScriptRuntime::Ref<Node>*, int32_t> targets;
    ScriptRuntime::Ref<Calculator> first = ScriptRuntime::New<Calculator>();
    ScriptRuntime::Ref<Calculator> second = ScriptRuntime::New<Calculator>();
    using MakeNodeHandler = InterlockedEvent<ScriptRuntime::Ref<Node>*, int32_t>::Handler;
    // Later checks compare against this baseline, so they don't depend on how many references a
    // new object starts with.
    const uint32_t firstCount = first->RefCount();
    const uint32_t secondCount = second->RefCount();
    // The first round starts without a spare; later rounds begin with the list left over from the
    // round before, so a stale entry in it would show up here.
    for (int round = 0; round < 3; ++round)
    {
        targets.Add(MakeNodeHandler(first, &Calculator::MakeNode));
        targets.Add(MakeNodeHandler(second, &Calculator::MakeNode));
        // A handler built anew from the same target and method compares equal to the subscribed
        // one. The temporary is gone at the end of the statement, so the count below sees only
        // what the event holds.
        targets.Remove(MakeNodeHandler(first, &Calculator::MakeNode));
        EXPECT_EQ(firstCount, first->RefCount()) << "round " << round;
        EXPECT_EQ(1u, targets.Count());
        targets.Remove(MakeNodeHandler(second, &Calculator::MakeNode));
        EXPECT_TRUE(targets.IsEmpty());
        EXPECT_EQ(secondCount, second->RefCount()) << "round " << round;
    }

    InterlockedEvent<int> event;
    event.Add(&InterlockedHearA);
    event.Add(&InterlockedHearB);
    event.Remove(&InterlockedHearA);
    // Subscribing again puts a at the end, behind b, so the raise gives b1, a1.
    event.Add(&InterlockedHearA);
    event.Invoke(1);
    event.Remove(&InterlockedHearB);
    event.Remove(&InterlockedHearB);
    event.Add(&InterlockedHearB);
    event.Add(&InterlockedHearB);
    event.Invoke(2);
    event.Clear();
    event.Add(&InterlockedHearB);
    event.Invoke(3);
    EXPECT_EQ((std::vector<std::string>{"b1", "a1", "a2", "b2", "b2", "b3"}), s_InterlockedHeard);
}

using NodeEvent = InterlockedEvent<ScriptRuntime::Ref<Node>*, int32_t>;
NodeEvent* s_TargetsEvent = nullptr;
ScriptRuntime::Ref<Calculator>* s_RemovedTarget = nullptr;
void RemoveTargetWhileRaised(ScriptRuntime::Ref<Node>*, int32_t)
{
    s_TargetsEvent->Remove(NodeEvent::Handler(*s_RemovedTarget, &Calculator::MakeNode));
}

TEST_F(InterlockedEventTest, AHandlerTakenOutDuringARaiseIsLetGoOfWhenTheRaiseEnds)
{
    NodeEvent targets;
    ScriptRuntime::Ref<Calculator> target = ScriptRuntime::New<Calculator>();
    const uint32_t count = target->RefCount();
    s_TargetsEvent = &targets;
    s_RemovedTarget = &target;
    // Subscribed first, so that the target's handler is still to be called in the raise when it is
    // taken out.
    targets.Add(&RemoveTargetWhileRaised);
    targets.Add(NodeEvent::Handler(target, &Calculator::MakeNode));
    ScriptRuntime::Ref<Node> made;
    targets.Invoke(&made, 1);
    EXPECT_EQ(1u, targets.Count());
    // The removal retired the list because the raise was inside. Invoke counts itself out, sees
    // the retired list and frees it, which drops the one target that list still counted.
    EXPECT_EQ(count, target->RefCount()) << "no later write is needed to free the list the raise replaced";
    s_TargetsEvent = nullptr;
    s_RemovedTarget = nullptr;
}

ScriptRuntime::Ref<Calculator>* s_AddedTarget = nullptr;
std::vector<uint32_t> s_CountsInside;
// Clears the result written by the handler before it, so a non-null result after the raise can
// only come from the handler called after it.
void ChangeTheListWhileRaised(ScriptRuntime::Ref<Node>* made, int32_t)
{
    *made = nullptr;
    s_TargetsEvent->Add(NodeEvent::Handler(*s_AddedTarget, &Calculator::MakeNode));
    s_TargetsEvent->Remove(NodeEvent::Handler(*s_RemovedTarget, &Calculator::MakeNode));
    // The raise walks the first list, whose entry for this target only borrows by now. The count
    // is held by the second retired list, the one Add made and Remove replaced.
    s_CountsInside.push_back((*s_RemovedTarget)->RefCount());
}

TEST_F(InterlockedEventTest, EachHandlerCountsItsTargetOnceHoweverOftenItsListIsReplaced)
{
    // A new list takes the handlers it keeps over from the one it replaces; a replaced list
    // that a raise is inside keeps them borrowed until the raise ends, and lets go only of
    // what the replacement took out.
    NodeEvent targets;
    ScriptRuntime::Ref<Calculator> kept = ScriptRuntime::New<Calculator>();
    ScriptRuntime::Ref<Calculator> removed = ScriptRuntime::New<Calculator>();
    ScriptRuntime::Ref<Calculator> added = ScriptRuntime::New<Calculator>();
    const uint32_t keptCount = kept->RefCount();
    const uint32_t removedCount = removed->RefCount();
    const uint32_t addedCount = added->RefCount();
    s_TargetsEvent = &targets;
    s_RemovedTarget = &removed;
    s_AddedTarget = &added;
    s_CountsInside.clear();
    targets.Add(NodeEvent::Handler(kept, &Calculator::MakeNode));
    targets.Add(&ChangeTheListWhileRaised);
    targets.Add(NodeEvent::Handler(removed, &Calculator::MakeNode));
    for (int round = 0; round < 3; ++round)
    {
        targets.Add(NodeEvent::Handler(added, &Calculator::MakeNode));
        targets.Add(NodeEvent::Handler(added, &Calculator::MakeNode));
        // Two equal handlers count their target twice, once each, although the second addition
        // also carried the first over into a new list.
        EXPECT_EQ(addedCount + 2, added->RefCount()) << "round " << round;
        targets.Remove(NodeEvent::Handler(added, &Calculator::MakeNode));
        targets.Remove(NodeEvent::Handler(added, &Calculator::MakeNode));
        EXPECT_EQ(keptCount + 1, kept->RefCount()) << "round " << round;
        EXPECT_EQ(removedCount + 1, removed->RefCount()) << "round " << round;
        EXPECT_EQ(addedCount, added->RefCount()) << "round " << round;
    }

    ScriptRuntime::Ref<Node> made;
    targets.Invoke(&made, 1);
    EXPECT_EQ(std::vector<uint32_t>{removedCount + 1}, s_CountsInside) << "a handler taken out during a raise is kept until it ends";
    EXPECT_NE(nullptr, made) << "and the raise still called it, after the handler that took it out";
    EXPECT_EQ(keptCount + 1, kept->RefCount());
    EXPECT_EQ(removedCount, removed->RefCount());
    EXPECT_EQ(addedCount + 1, added->RefCount());
    EXPECT_EQ(3u, targets.Count());

    targets.Clear();
    EXPECT_EQ(keptCount, kept->RefCount());
    EXPECT_EQ(addedCount, added->RefCount());
    s_TargetsEvent = nullptr;
    s_RemovedTarget = nullptr;
    s_AddedTarget = nullptr;
}

using NodeArgumentEvent = InterlockedEvent<ScriptRuntime::Ref<Node>>;
ScriptRuntime::Ref<Node>* s_CallersNode = nullptr;
std::vector<int32_t> s_NodesHeard;
void ForgetTheCallersNode(ScriptRuntime::Ref<Node> node)
{
    // The value is read from the parameter, which is a reference of its own, before the caller's
    // variable is cleared.
    s_NodesHeard.push_back(node != nullptr ? node->m_Value : -1);
    *s_CallersNode = nullptr;
}
void HearNode(ScriptRuntime::Ref<Node> node) { s_NodesHeard.push_back(node != nullptr ? node->m_Value : -1); }

TEST_F(InterlockedEventTest, EveryHandlerHearsTheArgumentsTheRaiseStartedWith)
{
    // A handler that lets go of the caller's reference changes neither what later handlers
    // hear nor whether the object lives through the raise.
    NodeArgumentEvent event;
    // Three handlers cover both ways of passing arguments: the first two get copies and the last
    // gets the raise's own copy by move. Moving too early would show as -1.
    event.Add(&ForgetTheCallersNode);
    event.Add(&HearNode);
    event.Add(&HearNode);
    ScriptRuntime::Ref<Node> node = ScriptRuntime::New<Node>();
    node->m_Value = 7;
    s_CallersNode = &node;
    s_NodesHeard.clear();
    event.Invoke(node);
    EXPECT_EQ((std::vector<int32_t>{7, 7, 7}), s_NodesHeard);
    EXPECT_EQ(1, Node::s_Destroyed) << "the raise's own copy went with it";
    s_CallersNode = nullptr;
}

using TestScripts::EventWriterOnDestroy;
using IntEvent = InterlockedEvent<int>;
IntEvent* s_RaisedEvent = nullptr;
void TakeOutEveryHandlerWhileRaised(int) { s_RaisedEvent->Clear(); }

TEST_F(InterlockedEventTest, ATargetLetGoOfLastMayWriteToTheEventItsHandlerLeft)
{
    // Each way the last reference to a handler's target goes: its removal, the event
    // cleared, and the list a raise was inside freed when the raise ends.
    enum class Way { Removed, Cleared, ClearedDuringARaise };
    for (const Way way : {Way::Removed, Way::Cleared, Way::ClearedDuringARaise})
    {
        IntEvent event;
        EventWriterOnDestroy::s_Event = &event;
        EventWriterOnDestroy::s_Added = &InterlockedHearB;
        EventWriterOnDestroy::s_Gone = 0;
        s_InterlockedHeard.clear();
        s_RaisedEvent = &event;
        {
            // The inner block ends this reference, leaving the event's handler as the only one
            // that keeps the target alive.
            ScriptRuntime::Ref<EventWriterOnDestroy> target = ScriptRuntime::New<EventWriterOnDestroy>();
            if (way == Way::ClearedDuringARaise)
                event.Add(&TakeOutEveryHandlerWhileRaised);
            event.Add(IntEvent::Handler(target, &EventWriterOnDestroy::Hear));
        }
        if (way == Way::Removed)
        {
            // A handler equal to the kept one, made without counting the target again.
            auto* target = static_cast<EventWriterOnDestroy*>(nullptr);
            // The walk has to end before the removal: inside it this thread would count as a
            // raiser, and the replaced list would be retired with the target still alive.
            event.ForEachHandler([&](const IntEvent::Handler& handler) { target = static_cast<EventWriterOnDestroy*>(handler.Target()); });
            const ScriptRuntime::UncountedDelegate<void(int)> same(target, &EventWriterOnDestroy::Hear);
            event.Remove(same);
        }
        else if (way == Way::Cleared)
            event.Clear();
        else
            event.Invoke(1);
        EXPECT_EQ(1, EventWriterOnDestroy::s_Gone) << static_cast<int>(way);
        // The one handler is the b that the target's destructor subscribed after the old list was
        // replaced.
        EXPECT_EQ(1u, event.Count()) << static_cast<int>(way);
        event.Invoke(2);
        EXPECT_EQ(std::vector<std::string>{"b2"}, s_InterlockedHeard) << static_cast<int>(way);
    }
    // The event is gone with its round, so a target destroyed later must not write through this
    // pointer.
    EventWriterOnDestroy::s_Event = nullptr;
    s_RaisedEvent = nullptr;
}

std::atomic<int> s_InterlockedCount{0};
void InterlockedCountIt(int value) { s_InterlockedCount += value; }
void InterlockedIgnore(int) {}

TEST_F(InterlockedEventTest, ARaiserOnAnotherThreadSeesWholeListsWhileThisThreadSubscribes)
{
    InterlockedEvent<int> event;
    s_InterlockedCount = 0;
    // Subscribed before the thread starts and never taken out, so every list a raise can find
    // holds it once and 2000 raises add exactly 2000.
    event.Add(&InterlockedCountIt);
    std::thread raiser([&] {
        for (int i = 0; i < 2000; ++i)
            event.Invoke(1);
    });
    for (int i = 0; i < 2000; ++i)
    {
        event.Add(&InterlockedIgnore);
        event.Remove(&InterlockedIgnore);
    }
    raiser.join();
    EXPECT_EQ(2000, s_InterlockedCount.load());
    EXPECT_EQ(1u, event.Count());
}

void InterlockedOther(int) {}

TEST_F(InterlockedEventTest, WritersOnManyThreadsAtOnceNeitherLoseNorDoubleAHandlerNorReadAFreedList)
{
    InterlockedEvent<int> event;
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&event, t] {
            for (int i = 0; i < kRounds; ++i)
            {
                // Each removal follows an addition of the same handler by the same thread, so one
                // is always there to take out, though it may be another thread's.
                event.Add(&InterlockedIgnore);
                event.Add(&InterlockedOther);
                if (t % 2 == 0)
                    event.Remove(&InterlockedOther);
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    // All 4 * 500 = 2000 ignoring handlers stay; of the 2000 others, the two even-numbered threads
    // take out 1000, which leaves 3000.
    EXPECT_EQ(static_cast<size_t>(kThreads * kRounds + kThreads / 2 * kRounds), event.Count());
}
} // namespace
