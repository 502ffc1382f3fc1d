/*
 * Checks that a delegate bound to a member function runs the right code on the right object,
 * whether it jumps straight to that code or calls it another way. The script classes record what
 * reaches them in plain fields, and their registrations let some members be bound a second time
 * through a Method found by name. The tests read StraightEntry to learn which way a delegate
 * calls, then compare the recorded fields, results or exceptions. NodeKeeper::s_Static is shared
 * state: the static handler reads it, so it has to be set before a raise and is cleared
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

namespace TestScripts
{
// The total tells which member ran: starting from zero with the argument 2, Add leaves 2, Widen
// leaves 20 and the override of Hit in the derived class leaves 200.
class StraightCallBase : public ScriptRuntime::Object
{
public:
    void Add(int32_t value) { m_Total += value; }
    virtual void Hit(int32_t value) { m_Total += value; }
    // Takes int64_t where Handler passes int32_t, so its signature is not the delegate's own and
    // the argument has to be converted on the way.
    void Widen(int64_t value) { m_Total += static_cast<int32_t>(value) * 10; }
    // Const, so it is matched by the const form of MemberFunctionOf. The result depends on the
    // object as well as the argument, which exposes a wrong `this`.
    int32_t Doubled(int32_t value) const { return m_Total + 2 * value; }
    void Fail(int32_t) { ScriptRuntime::ThrowNullReferenceException(); }
    int32_t m_Total = 0;
};

// A call through the base's member pointer that skipped virtual dispatch would add 2 here instead
// of 200.
class StraightCallDerived : public StraightCallBase
{
public:
    void Hit(int32_t value) override { m_Total += 100 * value; }
};

// A second base after the object's own fields: its members take `this` at an offset.
struct StraightCallCounter
{
    void Count(int32_t value) { m_Count += value; }
    int32_t m_Count = 0;
};

// Object comes first, so Count expects a `this` that differs from the address of the whole object.
// m_Padding has to stay zero: a write at the wrong offset could land in it.
class StraightCallMixed : public ScriptRuntime::Object, public StraightCallCounter
{
public:
    int64_t m_Padding = 0;
};

// Keeps every node it is handed, and the count the node had while it was being handed.
class NodeKeeper : public ScriptRuntime::Object
{
public:
    void Keep(ScriptRuntime::Ref<Node> node) { Record(node); }
    virtual void KeepVirtually(ScriptRuntime::Ref<Node> node) { Record(node); }
    // A static member receives no object, so it finds the keeper through s_Static.
    static void KeepStatically(ScriptRuntime::Ref<Node> node) { s_Static->Record(node); }
    void Record(const ScriptRuntime::Ref<Node>& node)
    {
        // The count is read before the push, so the copy stored by this very call is not part of
        // it.
        m_Counts.push_back(node != nullptr ? node->RefCount() : 0);
        m_Kept.push_back(node);
    }
    std::vector<ScriptRuntime::Ref<Node>> m_Kept;
    std::vector<uint32_t> m_Counts;
    static inline NodeKeeper* s_Static = nullptr;
};
} // namespace TestScripts

// Hit is registered through the base's member pointer; calling that Method on a
// StraightCallDerived still has to reach the override.
NUVRO_SCRIPT_CLASS(TestScripts::StraightCallBase, ScriptRuntime::Object, "Tests.dll", "Tests", "StraightCallBase")
{
    using TestScripts::StraightCallBase;
    c.Method("Add", &StraightCallBase::Add);
    c.Method("Hit", &StraightCallBase::Hit);
    c.Method("Fail", &StraightCallBase::Fail);
    c.Method("Doubled", &StraightCallBase::Doubled);
}
NUVRO_SCRIPT_CLASS(TestScripts::StraightCallDerived, TestScripts::StraightCallBase, "Tests.dll", "Tests", "StraightCallDerived") {}
NUVRO_SCRIPT_CLASS(TestScripts::StraightCallMixed, ScriptRuntime::Object, "Tests.dll", "Tests", "StraightCallMixed") {}
NUVRO_SCRIPT_CLASS(TestScripts::NodeKeeper, ScriptRuntime::Object, "Tests.dll", "Tests", "NodeKeeper")
{
    c.Method("Keep", &TestScripts::NodeKeeper::Keep);
    c.Method("KeepVirtually", &TestScripts::NodeKeeper::KeepVirtually);
}

namespace
{
using namespace ScriptRuntime;
using namespace TestScripts;
using Handler = Delegate<void(int32_t)>;

// The name has to be one registered above with a single parameter, because the result is
// dereferenced.
const Method& Registered(const char* name)
{
    const Method* method = FindMethod(ClassOf<StraightCallBase>(), name, 1);
    EXPECT_NE(nullptr, method) << name;
    return *method;
}

// Every way of binding a member calls the member the language would call, on the right
// object; only non-virtual members of the delegate's own signature jump straight.
TEST_F(ScriptRuntimeTest, BoundMembersCallTheirOwnCodeOnTheRightObject)
{
    Ref<StraightCallBase> base = New<StraightCallBase>();
    Ref<StraightCallDerived> derived = New<StraightCallDerived>();
    Ref<StraightCallMixed> mixed = New<StraightCallMixed>();
    struct Case
    {
        const char* what;
        // A function and not a finished delegate, so that the same binding can be made twice and
        // the two compared for equality.
        std::function<Handler()> make;
        std::function<int32_t()> result;
        bool straight;
    };
    // Pairs by position with the expected array below: a case added here needs its value at the
    // same index there.
    const Case cases[] = {
        {"plain member", [&] { return Handler(base, &StraightCallBase::Add); }, [&] { return base->m_Total; }, true},
        {"base member on a derived target", [&] { return Handler(derived, &StraightCallBase::Add); }, [&] { return derived->m_Total; }, true},
        {"virtual member", [&] { return Handler(Ref<StraightCallBase>(derived.Get()), &StraightCallBase::Hit); }, [&] { return derived->m_Total; }, false},
        {"member of a second base", [&] { return Handler(mixed, &StraightCallCounter::Count); }, [&] { return mixed->m_Count; }, true},
        {"pointer adjusted to the derived class",
         [&] { return Handler(mixed, static_cast<void (StraightCallMixed::*)(int32_t)>(&StraightCallCounter::Count)); },
         [&] { return mixed->m_Count; },
         true},
        {"member of another parameter type", [&] { return Handler(base, &StraightCallBase::Widen); }, [&] { return base->m_Total; }, false},
        {"registered member", [&] { return Handler::ForMethod(base.Get(), Registered("Add")); }, [&] { return base->m_Total; }, true},
        {"registered virtual member", [&] { return Handler::ForMethod(derived.Get(), Registered("Hit")); }, [&] { return derived->m_Total; }, false},
    };
    // The argument is 2 throughout: Add and Count leave 2, Widen leaves 2 * 10 = 20, and the
    // derived Hit leaves 100 * 2 = 200.
    const int32_t expected[] = {2, 2, 200, 2, 2, 20, 2, 200};
    int index = 0;
    for (const Case& c : cases)
    {
        // The cases share three objects, so totals left by one case would add to the next.
        base->m_Total = derived->m_Total = mixed->m_Count = 0;
        const Handler handler = c.make();
        EXPECT_EQ(c.straight, handler.StraightEntry() != nullptr) << c.what;
        handler(2);
        EXPECT_EQ(expected[index++], c.result()) << c.what;
        EXPECT_TRUE(handler == c.make()) << c.what << ": equal to the same binding";
    }
    EXPECT_EQ(0, mixed->m_Padding) << "the second base's member wrote its own field";
}

// A reference raised to several handlers reaches each of them, whichever way each calls:
// a handler's argument is its own counted copy, handed on without being moved out of the
// raise's, and the raise gives every count back when it ends.
TEST_F(ScriptRuntimeTest, AReferenceRaisedToEveryKindOfHandlerReachesEachAndIsCountedBack)
{
    using NodeHandler = Delegate<void(Ref<Node>)>;
    Ref<NodeKeeper> keeper = New<NodeKeeper>();
    NodeKeeper::s_Static = keeper.Get();
    const Method* keep = FindMethod(ClassOf<NodeKeeper>(), "Keep", 1);
    const Method* keepVirtually = FindMethod(ClassOf<NodeKeeper>(), "KeepVirtually", 1);
    ASSERT_NE(nullptr, keep);
    ASSERT_NE(nullptr, keepVirtually);
    const NodeHandler handlers[] = {
        NodeHandler(keeper, &NodeKeeper::Keep),
        NodeHandler(keeper, &NodeKeeper::KeepVirtually),
        NodeHandler(&NodeKeeper::KeepStatically),
        NodeHandler::ForMethod(keeper.Get(), *keep),
        NodeHandler::ForMethod(keeper.Get(), *keepVirtually),
    };
    // Entries 0 and 3 are the non-virtual Keep, bound directly and through its Method. Both have
    // to be straight, or the raises below would not mix the kinds of call.
    ASSERT_NE(nullptr, handlers[0].StraightEntry());
    ASSERT_NE(nullptr, handlers[3].StraightEntry());
    Event<Ref<Node>> plain;
    InterlockedEvent<Ref<Node>> interlocked;
    for (const NodeHandler& handler : handlers)
    {
        plain.Add(handler);
        interlocked.Add(handler);
    }
    Ref<Node> node = New<Node>();
    const uint32_t before = node->RefCount();
    const size_t count = std::size(handlers);
    // Both rounds use the same handlers and node. Clearing the kept references first brings the
    // node's count back to `before`, which the check closing each round counts from.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "plain event" : "interlocked event");
        keeper->m_Kept.clear();
        keeper->m_Counts.clear();
        if (round == 0)
            plain.Invoke(node);
        else
            interlocked.Invoke(node);
        ASSERT_EQ(count, keeper->m_Kept.size());
        // Entry i was recorded when i copies were already kept, so the limit grows along the list:
        // before + 3 for the first entry, before + 7 for the fifth.
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(node.Get(), keeper->m_Kept[i].Get()) << "handler " << i;
            // The caller's, the raise's, this handler's own and those kept before it.
            EXPECT_LE(keeper->m_Counts[i], before + 2 + i + 1) << "handler " << i;
        }
        EXPECT_EQ(before + count, node->RefCount()) << "only what the handlers kept stays counted";
    }
    keeper->m_Kept.clear();
    EXPECT_EQ(before, node->RefCount());
    NodeKeeper::s_Static = nullptr;
}

// A straight call returns the member's result and lets the member's script exception
// leave as it came.
TEST_F(ScriptRuntimeTest, StraightCallsReturnResultsAndPassExceptionsOn)
{
    Ref<StraightCallBase> base = New<StraightCallBase>();
    // A total other than zero makes the result prove that `this` was right: 5 + 2 * 3 = 11.
    base->m_Total = 5;
    const Delegate<int32_t(int32_t)> doubled(base, &StraightCallBase::Doubled);
    ASSERT_NE(nullptr, doubled.StraightEntry());
    EXPECT_EQ(11, doubled(3));
    EXPECT_EQ(11, Delegate<int32_t(int32_t)>::ForMethod(base.Get(), Registered("Doubled"))(3));

    const Handler bound(base, &StraightCallBase::Fail);
    const Handler registered = Handler::ForMethod(base.Get(), Registered("Fail"));
    ASSERT_NE(nullptr, bound.StraightEntry());
    ASSERT_NE(nullptr, registered.StraightEntry());
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([&] { bound(1); }));
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([&] { registered(1); }));
    EXPECT_FALSE(bound == registered) << "a bound and a registered call of one member stay different methods";
}
} // namespace
