// Delegates made from an object's own `this`: how many references they hold, what keeps
// their target alive (a released target, a handler that takes itself out while it runs),
// and their equality with delegates made from a reference, which removal relies on.

#include "Platform/ScriptRuntime/ScriptDelegate.h"

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

namespace TestScripts
{
// Subscribes and unsubscribes itself, as a behaviour does from its enable and disable.
class SelfSubscriber : public Object
{
public:
    using HitHandler = Delegate<void(int32_t)>;

    ~SelfSubscriber() override { ++s_Gone; }

    HitHandler Own() { return HitHandler(this, &SelfSubscriber::OnHit); }
    void OnHit(int32_t value)
    {
        m_Heard.push_back(value);
        if (m_LeaveWhenHit != nullptr)
        {
            m_LeaveWhenHit(this);
            s_GoneWhenLeft = s_Gone;
        }
        // Still the live object: the raise holds it until the call returns.
        m_Heard.push_back(-value);
    }
    void OnOther(int32_t) {}

    std::vector<int32_t> m_Heard;
    void (*m_LeaveWhenHit)(SelfSubscriber*) = nullptr;
    static inline int s_Gone = 0;
    static inline int s_GoneWhenLeft = -1;
};
}

NUVRO_SCRIPT_CLASS(TestScripts::SelfSubscriber, ScriptRuntime::Object, "Tests.dll", "Tests", "SelfSubscriber") {}

namespace
{
using ScriptRuntime::Delegate;
using ScriptRuntime::Event;
using ScriptRuntime::InterlockedEvent;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using TestScripts::SelfSubscriber;
using SelfHandler = SelfSubscriber::HitHandler;

class SelfDelegateTest : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        SelfSubscriber::s_Gone = 0;
    }
};

TEST_F(SelfDelegateTest, AHandlerFromThisHoldsOneReferenceAndEqualsTheOneFromAReference)
{
    Ref<SelfSubscriber> first = New<SelfSubscriber>();
    Ref<SelfSubscriber> second = New<SelfSubscriber>();
    const uint32_t count = first->RefCount();
    {
        const SelfHandler own = first->Own();
        EXPECT_EQ(count + 1, first->RefCount());
        const SelfHandler copy = own;
        EXPECT_EQ(count + 2, first->RefCount());
    }
    EXPECT_EQ(count, first->RefCount());

    struct Case
    {
        const char* what;
        SelfHandler left;
        SelfHandler right;
        bool equal;
    };
    const Case cases[] = {
        {"this and a reference to it, same method", first->Own(), SelfHandler(first, &SelfSubscriber::OnHit), true},
        {"this twice", first->Own(), first->Own(), true},
        {"another target", first->Own(), second->Own(), false},
        {"another method", first->Own(), SelfHandler(first.Get(), &SelfSubscriber::OnOther), false},
        {"an empty delegate", first->Own(), SelfHandler(), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.equal, c.left == c.right) << c.what;
        EXPECT_EQ(c.equal, c.right == c.left) << c.what;
    }
}

TEST_F(SelfDelegateTest, RemovalByAHandlerFromThisTakesOutTheLastEqualOneAndLetsGoOfIt)
{
    Ref<SelfSubscriber> listener = New<SelfSubscriber>();
    Ref<SelfSubscriber> other = New<SelfSubscriber>();
    const uint32_t count = listener->RefCount();
    Event<int32_t> plain;
    InterlockedEvent<int32_t> interlocked;
    plain.Add(SelfHandler(listener, &SelfSubscriber::OnHit));
    plain.Add(other->Own());
    plain.Add(listener->Own());
    interlocked.Add(SelfHandler(listener, &SelfSubscriber::OnHit));
    interlocked.Add(other->Own());
    interlocked.Add(listener->Own());
    EXPECT_EQ(count + 4, listener->RefCount());

    plain.Remove(listener->Own());
    interlocked.Remove(listener->Own());
    plain.Remove(SelfHandler(listener.Get(), &SelfSubscriber::OnOther));
    interlocked.Remove(SelfHandler(listener.Get(), &SelfSubscriber::OnOther));
    EXPECT_EQ(count + 2, listener->RefCount());
    plain.Invoke(1);
    interlocked.Invoke(2);
    EXPECT_EQ((std::vector<int32_t>{1, -1, 2, -2}), listener->m_Heard);
    EXPECT_EQ((std::vector<int32_t>{1, -1, 2, -2}), other->m_Heard);

    plain.Remove(listener->Own());
    interlocked.Remove(listener->Own());
    EXPECT_EQ(count, listener->RefCount());
    EXPECT_EQ(1u, plain.Count());
    EXPECT_EQ(1u, interlocked.Count());
}

TEST_F(SelfDelegateTest, AnUncountedHandlerCountsNothingWhileTheCopiesEventsKeepCountAsAlways)
{
    using UncountedHandler = ScriptRuntime::UncountedDelegate<void(int32_t)>;
    Ref<SelfSubscriber> listener = New<SelfSubscriber>();
    Ref<SelfSubscriber> other = New<SelfSubscriber>();
    const uint32_t count = listener->RefCount();
    Event<int32_t> plain;
    InterlockedEvent<int32_t> interlocked;
    {
        const UncountedHandler hit(listener.Get(), &SelfSubscriber::OnHit);
        EXPECT_EQ(count, listener->RefCount());
        const SelfHandler& asDelegate = hit;
        EXPECT_TRUE(asDelegate == listener->Own()) << "equal to the counted handler of the same member";
        EXPECT_FALSE(asDelegate == other->Own());
        EXPECT_FALSE(asDelegate == SelfHandler(listener.Get(), &SelfSubscriber::OnOther));
        plain.Add(hit);
        interlocked.Add(hit);
        plain.Add(hit);
        EXPECT_EQ(count + 3, listener->RefCount()) << "each copy an event keeps counts";
    }
    EXPECT_EQ(count + 3, listener->RefCount()) << "the uncounted handler gave nothing back";
    plain.Invoke(1);
    interlocked.Invoke(2);
    EXPECT_EQ((std::vector<int32_t>{1, -1, 1, -1, 2, -2}), listener->m_Heard);

    // Removal by an uncounted handler takes out one counted copy, the last one, and lets
    // go of its count; a handler of another member or target takes out nothing.
    {
        const UncountedHandler hit(listener.Get(), &SelfSubscriber::OnHit);
        const UncountedHandler otherMember(listener.Get(), &SelfSubscriber::OnOther);
        const UncountedHandler otherTarget(other.Get(), &SelfSubscriber::OnHit);
        plain.Remove(otherMember);
        interlocked.Remove(otherTarget);
        EXPECT_EQ(count + 3, listener->RefCount());
        plain.Remove(hit);
        interlocked.Remove(hit);
        EXPECT_EQ(count + 1, listener->RefCount());
        EXPECT_EQ(1u, plain.Count());
        EXPECT_TRUE(interlocked.IsEmpty());
        plain.Remove(hit);
    }
    EXPECT_EQ(count, listener->RefCount());
    EXPECT_TRUE(plain.IsEmpty());
    EXPECT_EQ(0, SelfSubscriber::s_Gone);
    EXPECT_EQ("System.NullReferenceException",
              ScriptRuntime::ScriptExceptionRaisedBy([] { const UncountedHandler none(static_cast<SelfSubscriber*>(nullptr), &SelfSubscriber::OnHit); }));
}

TEST_F(SelfDelegateTest, AReleasedTargetLivesWhileAHandlerHoldsItAndGoesWithItsRemoval)
{
    Event<int32_t> plain;
    InterlockedEvent<int32_t> interlocked;
    SelfSubscriber* target = nullptr;
    {
        Ref<SelfSubscriber> listener = New<SelfSubscriber>();
        target = listener.Get();
        plain.Add(listener->Own());
        interlocked.Add(listener->Own());
    }
    EXPECT_EQ(0, SelfSubscriber::s_Gone);
    plain.Invoke(3);
    interlocked.Invoke(4);
    EXPECT_EQ((std::vector<int32_t>{3, -3, 4, -4}), target->m_Heard);

    plain.Remove(target->Own());
    EXPECT_EQ(0, SelfSubscriber::s_Gone) << "the interlocked event still holds it";
    interlocked.Remove(target->Own());
    EXPECT_EQ(1, SelfSubscriber::s_Gone);
    EXPECT_EQ(0u, Live());

    // A floating object (no reference taken yet) is taken by the handler made from it,
    // and goes with that handler.
    auto* floating = static_cast<SelfSubscriber*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<SelfSubscriber>()));
    {
        const SelfHandler own = floating->Own();
        EXPECT_EQ(1u, floating->RefCount());
    }
    EXPECT_EQ(2, SelfSubscriber::s_Gone);
}

// The handler's target takes itself out while the event calls it, after its last other
// reference went: it lives until its call returns, then goes.
Event<int32_t>* s_PlainEvent = nullptr;
InterlockedEvent<int32_t>* s_InterlockedEvent = nullptr;
Ref<SelfSubscriber>* s_OutsideReference = nullptr;

TEST_F(SelfDelegateTest, AHandlerRemovedWhileItRunsKeepsItsTargetUntilItsCallReturns)
{
    struct Case
    {
        const char* what;
        void (*leave)(SelfSubscriber*);
        bool interlocked;
    };
    const Case cases[] = {
        {"event", [](SelfSubscriber* self) {
             *s_OutsideReference = nullptr;
             s_PlainEvent->Remove(self->Own());
         }, false},
        {"interlocked event", [](SelfSubscriber* self) {
             *s_OutsideReference = nullptr;
             s_InterlockedEvent->Remove(self->Own());
         }, true},
    };
    for (const Case& c : cases)
    {
        SelfSubscriber::s_Gone = 0;
        SelfSubscriber::s_GoneWhenLeft = -1;
        Event<int32_t> plain;
        InterlockedEvent<int32_t> interlocked;
        s_PlainEvent = &plain;
        s_InterlockedEvent = &interlocked;
        Ref<SelfSubscriber> listener = New<SelfSubscriber>();
        Ref<SelfSubscriber> after = New<SelfSubscriber>();
        s_OutsideReference = &listener;
        listener->m_LeaveWhenHit = c.leave;
        if (c.interlocked)
        {
            interlocked.Add(listener->Own());
            interlocked.Add(after->Own());
            interlocked.Invoke(7);
            EXPECT_EQ(1u, interlocked.Count()) << c.what;
            interlocked.Invoke(8);
        }
        else
        {
            plain.Add(listener->Own());
            plain.Add(after->Own());
            plain.Invoke(7);
            EXPECT_EQ(1u, plain.Count()) << c.what;
            plain.Invoke(8);
        }
        EXPECT_EQ(nullptr, listener.Get()) << c.what;
        EXPECT_EQ(0, SelfSubscriber::s_GoneWhenLeft) << c.what << ": not gone inside its own call";
        EXPECT_EQ(1, SelfSubscriber::s_Gone) << c.what << ": gone once the raise ended";
        EXPECT_EQ((std::vector<int32_t>{7, -7, 8, -8}), after->m_Heard) << c.what;
    }
    s_PlainEvent = nullptr;
    s_InterlockedEvent = nullptr;
    s_OutsideReference = nullptr;
}
} // namespace
