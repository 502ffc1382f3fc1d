// Script events: stored listeners built on the first invocation and called before the
// run-time ones, the argument modes, method lookup up the target's classes, removal,
// exceptions, nested invocations, and the calls' argument checks.

#include "ScriptApi/CoreModule/Events/NuvroEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace EventTests
{
using NuvroEngine::Events::ActionCall;
using NuvroEngine::Events::ArgumentArray;
using NuvroEngine::Events::FixedArgumentCall;
using NuvroEngine::Events::ListenerArgumentMode;
using NuvroEngine::Events::ListenerState;
using NuvroEngine::Events::NuvroAction;
using NuvroEngine::Events::NuvroEvent;
using NuvroEngine::Events::PersistentListener;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Shared log of what the listeners did, in call order. TakeHeard empties it on each reading, so an
// expectation covers only what was heard since the one before.
std::vector<std::string> s_EventHeard;

void Heard(const std::string& text)
{
    s_EventHeard.push_back(text);
}

// Targets of stored listeners: engine objects of the game's own classes.
class EventTargetBase : public NuvroEngine::Object
{
public:
    // Registered as private below. The lookup test expects a stored listener to reach it all the
    // same, because it belongs to a game class.
    void Secret() { Heard("base Secret"); }
    void Value(float value) { Heard("base float " + std::to_string(static_cast<int>(value))); }
    void ValueInt(int32_t value) { Heard("base int " + std::to_string(value)); }
    void ValueBool(bool value) { Heard(value ? "base bool true" : "base bool false"); }
};

// m_CachedPtr decides whether the object counts as alive: ctor points it at the object, Destroy
// clears it and Revive sets it again. The script object and its label stay, so a reference to a
// destroyed target can be kept and used again after Revive.
class EventTarget : public EventTargetBase
{
public:
    void ctor() { m_CachedPtr = this; }
    void Destroy() { m_CachedPtr = nullptr; }
    void Revive() { m_CachedPtr = this; }

    void Ping() { Heard(m_Label + " Ping"); }
    void TakeInt(int32_t value) { Heard(m_Label + " int " + std::to_string(value)); }
    // The cast cuts off the fraction, so a float such as 3.5 is logged as 3 and the expected texts
    // stay free of decimals.
    void TakeFloat(float value) { Heard(m_Label + " float " + std::to_string(static_cast<int>(value))); }
    void TakeString(Ref<System::String> value) { Heard(m_Label + " string " + (value.Get() != nullptr ? value->ToUtf8() : "null")); }
    void TakeBool(bool value) { Heard(m_Label + (value ? " bool true" : " bool false")); }
    void TakeObject(Ref<NuvroEngine::Object> value) { Heard(m_Label + (value.Get() == nullptr ? " object null" : " object")); }
    void TakeTarget(Ref<EventTarget> value) { Heard(m_Label + " target " + (value.Get() != nullptr ? value->m_Label : "null")); }
    void TakePair(Ref<System::String> text, int32_t number) { Heard(m_Label + " pair " + text->ToUtf8() + " " + std::to_string(number)); }
    void TakeThree(Ref<System::String> text, int32_t first, int32_t second)
    {
        Heard(m_Label + " three " + text->ToUtf8() + " " + std::to_string(first) + " " + std::to_string(second));
    }
    void TakeVector(NuvroEngine::Vector2 value) { Heard(m_Label + " vector " + std::to_string(static_cast<int>(value.x))); }
    // Accepts anything: the runtime's binding would take it for a float, an int or a bool.
    void ValueObject(Ref<ScriptRuntime::Object>) { Heard(m_Label + " object value"); }
    static void Lonely() { Heard("static Lonely"); }
    void Throw()
    {
        Heard(m_Label + " throws");
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "listener failed");
    }

    std::string m_Label = "target";
};

// A class of the engine: stored data may name its public members only.
class EngineSideTarget : public NuvroEngine::Object
{
public:
    void ctor() { m_CachedPtr = this; }
    void Visible() { Heard("engine Visible"); }
    void Internal() { Heard("engine Internal"); }
};
} // namespace EventTests

NUVRO_SCRIPT_CLASS(EventTests::EventTargetBase, NuvroEngine::Object, "Game.EventTests.dll", "EventTests", "EventTargetBase")
{
    using EventTests::EventTargetBase;
    c.Method("Secret", &EventTargetBase::Secret, ScriptRuntime::kMethodPrivate);
    // The three overloads share the script name Value and differ only in parameter type, so the
    // lookup has to choose by the listener's argument mode.
    c.Method("Value", &EventTargetBase::Value);
    c.Method("Value", &EventTargetBase::ValueInt);
    c.Method("Value", &EventTargetBase::ValueBool);
}
NUVRO_SCRIPT_CLASS(EventTests::EventTarget, EventTests::EventTargetBase, "Game.EventTests.dll", "EventTests", "EventTarget")
{
    using EventTests::EventTarget;
    c.Method("Ping", &EventTarget::Ping);
    c.Method("TakeInt", &EventTarget::TakeInt);
    c.Method("TakeFloat", &EventTarget::TakeFloat);
    c.Method("TakeString", &EventTarget::TakeString);
    c.Method("TakeBool", &EventTarget::TakeBool);
    c.Method("TakeObject", &EventTarget::TakeObject);
    c.Method("TakeTarget", &EventTarget::TakeTarget);
    c.Method("TakePair", &EventTarget::TakePair);
    c.Method("TakeThree", &EventTarget::TakeThree);
    c.Method("TakeVector", &EventTarget::TakeVector);
    // Same script name as the base class's three overloads, so a lookup that starts at this class
    // meets this method before them.
    c.Method("Value", &EventTarget::ValueObject);
    // A static method does not run on a target; the lookup test expects a stored listener naming
    // it to get no call.
    c.Method("Lonely", &EventTarget::Lonely);
    c.Method("Throw", &EventTarget::Throw);
}
// The assembly and the namespace are the engine's here, while the other targets are registered
// under Game.EventTests.dll. Internal is private like the base target's Secret, so the two
// together show the rule for private methods on both sides.
NUVRO_SCRIPT_CLASS(EventTests::EngineSideTarget, NuvroEngine::Object, "NuvroEngine.EventTests.dll", "NuvroEngine", "EngineSideTarget")
{
    using EventTests::EngineSideTarget;
    c.Method("Visible", &EngineSideTarget::Visible);
    c.Method("Internal", &EngineSideTarget::Internal, ScriptRuntime::kMethodPrivate);
}

namespace EventTests
{
namespace
{
// Each test of this fixture gets a script domain of its own, started before the first New and shut
// down after the body. Ref locals of a test body are gone by then, since they leave scope before
// TearDown runs.
class NuvroEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Event Tests");
        s_EventHeard.clear();
    }
    void TearDown() override
    {
        s_EventHeard.clear();
        ScriptRuntime::Shutdown();
    }

    static Ref<EventTarget> MakeTarget(const char* label)
    {
        Ref<EventTarget> target = New<EventTarget>();
        target->m_Label = label;
        return target;
    }
    // A stored listener as reading stored data makes it.
    static Ref<PersistentListener> AddStored(NuvroEngine::Events::NuvroEventBase& event, Ref<NuvroEngine::Object> target, const char* method,
                                             ListenerArgumentMode mode, ListenerState state = ListenerState::On)
    {
        // The listener's ctor supplies the argument-values object. A test that needs stored values
        // fills them in through the returned listener, before the first invocation builds the call
        // from them.
        Ref<PersistentListener> listener = New<PersistentListener>();
        listener->m_TargetObject = std::move(target);
        listener->m_MethodName = System::String::New(method);
        listener->m_ArgumentMode = mode;
        listener->m_State = state;
        event.PersistentListeners().m_Entries->Add(listener);
        // Makes the event take up the new entry on its next invocation even if its calls were
        // built already. Without it, a listener stored after an Invoke would not be heard.
        event.OnAfterDeserialize();
        return listener;
    }
    static std::vector<std::string> TakeHeard() { return std::exchange(s_EventHeard, {}); }
};

using Heards = std::vector<std::string>;

TEST_F(NuvroEventTest, StoredListenersRunBeforeRunTimeOnesInEveryForm)
{
    Ref<EventTarget> stored = MakeTarget("stored");
    Ref<EventTarget> added = MakeTarget("added");

    Ref<NuvroEvent<>> plain = New<NuvroEvent<>>();
    plain->AddListener(NuvroAction<>(added, &EventTarget::Ping));
    AddStored(*plain.Get(), stored, "Ping", ListenerArgumentMode::EventArguments);
    plain->Invoke();
    EXPECT_EQ((Heards{"stored Ping", "added Ping"}), TakeHeard()) << "added before the first invocation, still called after";

    Ref<NuvroEvent<int32_t>> one = New<NuvroEvent<int32_t>>();
    one->AddListener(NuvroAction<int32_t>(added, &EventTarget::TakeInt));
    AddStored(*one.Get(), stored, "TakeInt", ListenerArgumentMode::EventArguments);
    one->Invoke(7);
    EXPECT_EQ((Heards{"stored int 7", "added int 7"}), TakeHeard());

    Ref<NuvroEvent<Ref<System::String>, int32_t>> two = New<NuvroEvent<Ref<System::String>, int32_t>>();
    // The call is built from a method found by name and parameter count and is handed to AddCall
    // as it is. It still runs after the stored listener, like one added through AddListener.
    two->AddCall(New<ActionCall<Ref<System::String>, int32_t>>(Ref<ScriptRuntime::Object>(added),
                                                               ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<EventTarget>(), "TakePair", 2)));
    AddStored(*two.Get(), stored, "TakePair", ListenerArgumentMode::EventArguments);
    two->Invoke(System::String::New("a"), 2);
    EXPECT_EQ((Heards{"stored pair a 2", "added pair a 2"}), TakeHeard());

    Ref<NuvroEvent<Ref<System::String>, int32_t, int32_t>> three = New<NuvroEvent<Ref<System::String>, int32_t, int32_t>>();
    AddStored(*three.Get(), stored, "TakeThree", ListenerArgumentMode::EventArguments);
    AddStored(*three.Get(), stored, "Ping", ListenerArgumentMode::NoArgument);
    three->Invoke(System::String::New("b"), 3, 4);
    EXPECT_EQ((Heards{"stored three b 3 4", "stored Ping"}), TakeHeard()) << "the no-argument mode ignores the event's arguments";

    Ref<NuvroEvent<Ref<System::String>, int32_t, int32_t, int32_t>> four = New<NuvroEvent<Ref<System::String>, int32_t, int32_t, int32_t>>();
    AddStored(*four.Get(), stored, "TakeThree", ListenerArgumentMode::EventArguments);
    // PrepareCalls gives the list without running it. The stored listener finds no method with
    // matching parameters, so it is left out of the list and nothing is raised.
    EXPECT_EQ(0, four->PrepareCalls()->Count()) << "three parameters do not fit four arguments";
}

TEST_F(NuvroEventTest, StoredListenerTargetsStatesAndModes)
{
    // A target destroyed before the first invocation is never built; one destroyed
    // after it is skipped but kept.
    {
        Ref<EventTarget> early = MakeTarget("early");
        Ref<EventTarget> late = MakeTarget("late");
        Ref<NuvroEvent<>> event = New<NuvroEvent<>>();
        AddStored(*event.Get(), early, "Ping", ListenerArgumentMode::NoArgument);
        AddStored(*event.Get(), late, "Ping", ListenerArgumentMode::NoArgument);
        early->Destroy();
        event->Invoke();
        EXPECT_EQ((Heards{"late Ping"}), TakeHeard());
        late->Destroy();
        // Coming back to life does not mark the event's calls for rebuilding, so early stays
        // unheard; it would take something like OnAfterDeserialize to bring it in.
        early->Revive();
        event->Invoke();
        EXPECT_EQ(Heards{}, TakeHeard()) << "the early one was left out when the calls were built";
        late->Revive();
        event->Invoke();
        EXPECT_EQ((Heards{"late Ping"}), TakeHeard()) << "the skipped call stayed in the list";
    }

    struct StateCase
    {
        ListenerState state;
        bool called;
    };
    // BuildCall singles out Off alone and builds no call for it. OnAtRunTime and On are treated
    // alike there.
    for (const StateCase& test : {StateCase{ListenerState::Off, false}, StateCase{ListenerState::OnAtRunTime, true}, StateCase{ListenerState::On, true}})
    {
        Ref<NuvroEvent<>> event = New<NuvroEvent<>>();
        AddStored(*event.Get(), MakeTarget("t"), "Ping", ListenerArgumentMode::NoArgument, test.state);
        event->Invoke();
        EXPECT_EQ(test.called ? Heards{"t Ping"} : Heards{}, TakeHeard()) << "state " << static_cast<int>(test.state);
    }

    // Each stored-value mode passes its stored value, whatever the event passes.
    Ref<EventTarget> target = MakeTarget("t");
    Ref<EventTarget> other = MakeTarget("other");
    struct ModeCase
    {
        ListenerArgumentMode mode;
        const char* method;
        // Null when no call is expected to be built for the case.
        const char* heard;
    };
    // The stored float is 3.5 and is logged as 3. The last row's mode is none that BuildCall
    // handles, so it gives no call even though TakeInt exists.
    const ModeCase modes[] = {
        {ListenerArgumentMode::IntArgument, "TakeInt", "t int 42"},
        {ListenerArgumentMode::FloatArgument, "TakeFloat", "t float 3"},
        {ListenerArgumentMode::StringArgument, "TakeString", "t string stored"},
        {ListenerArgumentMode::BoolArgument, "TakeBool", "t bool true"},
        {ListenerArgumentMode::ObjectArgument, "TakeTarget", "t target other"},
        {static_cast<ListenerArgumentMode>(7), "TakeInt", nullptr},
    };
    for (const ModeCase& test : modes)
    {
        Ref<NuvroEvent<>> plain = New<NuvroEvent<>>();
        Ref<NuvroEvent<float>> floats = New<NuvroEvent<float>>();
        Ref<NuvroEvent<int32_t>> ints = New<NuvroEvent<int32_t>>();
        NuvroEngine::Events::NuvroEventBase* const events[] = {plain.Get(), floats.Get(), ints.Get()};
        for (NuvroEngine::Events::NuvroEventBase* event : events)
        {
            Ref<PersistentListener> listener = AddStored(*event, target, test.method, test.mode);
            // Filling in the values after AddStored is early enough: the first Invoke below builds
            // the call, and only then are the values read.
            listener->m_ArgumentValues->m_IntValue = 42;
            listener->m_ArgumentValues->m_FloatValue = 3.5f;
            listener->m_ArgumentValues->m_StringValue = System::String::New("stored");
            listener->m_ArgumentValues->m_BoolValue = true;
            listener->m_ArgumentValues->m_ObjectValue = other;
            listener->m_ArgumentValues->m_ObjectTypeName = System::String::New("EventTests.EventTarget, Game.EventTests");
        }
        plain->Invoke();
        // 9 differs from the stored 42 and 3.5, so an event argument that slipped through would
        // show up in the log as "t int 9" or "t float 9".
        floats->Invoke(9.0f);
        ints->Invoke(9);
        const Heards expected = test.heard != nullptr ? Heards{test.heard, test.heard, test.heard} : Heards{};
        EXPECT_EQ(expected, TakeHeard()) << test.method;
    }

    // An object of another type than the stored one is passed as null.
    Ref<NuvroEvent<>> event = New<NuvroEvent<>>();
    // TakeObject takes the engine's Object, so it could accept an EngineSideTarget; the null comes
    // from the stored type name and not from the parameter type.
    Ref<PersistentListener> listener = AddStored(*event.Get(), target, "TakeObject", ListenerArgumentMode::ObjectArgument);
    listener->m_ArgumentValues->m_ObjectValue = New<EngineSideTarget>();
    listener->m_ArgumentValues->m_ObjectTypeName = System::String::New("EventTests.EventTarget, Game.EventTests");
    event->Invoke();
    EXPECT_EQ((Heards{"t object null"}), TakeHeard()) << "the stored object is no EventTarget";
    listener->m_ArgumentValues->m_ObjectTypeName = nullptr;
    // The built call still holds the null chosen earlier. Changing the stored type name has no
    // effect until the event is told to build its calls again.
    event->OnAfterDeserialize();
    event->Invoke();
    EXPECT_EQ((Heards{"t object"}), TakeHeard()) << "no type name: the engine's Object";
}

TEST_F(NuvroEventTest, MethodLookupWalksTheClassesAndRefusesMismatchedParameters)
{
    Ref<EventTarget> target = MakeTarget("t");
    Ref<EngineSideTarget> engineSide = New<EngineSideTarget>();
    struct Case
    {
        Ref<NuvroEngine::Object> target;
        const char* method;
        ListenerArgumentMode mode;
        const char* heard;
    };
    // The stored values are left at their defaults, hence 0 and false in the texts. In string mode
    // the derived Value wins, as a string is an object that the root type can hold. TakeInt in
    // float mode is refused and not converted.
    const Case cases[] = {
        // The derived class's method takes the root object type: refused for the
        // primitive modes, so the base class's own overload is found.
        {target, "Value", ListenerArgumentMode::FloatArgument, "base float 0"},
        {target, "Value", ListenerArgumentMode::IntArgument, "base int 0"},
        {target, "Value", ListenerArgumentMode::BoolArgument, "base bool false"},
        {target, "Value", ListenerArgumentMode::StringArgument, "t object value"},
        {target, "Secret", ListenerArgumentMode::NoArgument, "base Secret"},
        {target, "Lonely", ListenerArgumentMode::NoArgument, nullptr},
        {target, "Missing", ListenerArgumentMode::NoArgument, nullptr},
        {target, "TakeInt", ListenerArgumentMode::FloatArgument, nullptr},
        {engineSide, "Visible", ListenerArgumentMode::NoArgument, "engine Visible"},
        {engineSide, "Internal", ListenerArgumentMode::NoArgument, nullptr},
    };
    for (const Case& test : cases)
    {
        Ref<NuvroEvent<>> event = New<NuvroEvent<>>();
        AddStored(*event.Get(), test.target, test.method, test.mode);
        event->Invoke();
        EXPECT_EQ(test.heard != nullptr ? Heards{test.heard} : Heards{}, TakeHeard()) << test.method << " mode " << static_cast<int>(test.mode);
    }
}

TEST_F(NuvroEventTest, RemovingListeners)
{
    Ref<EventTarget> stored = MakeTarget("stored");
    Ref<EventTarget> added = MakeTarget("added");
    Ref<NuvroEvent<int32_t>> event = New<NuvroEvent<int32_t>>();
    AddStored(*event.Get(), stored, "TakeInt", ListenerArgumentMode::EventArguments);
    const NuvroAction<int32_t> callback(added, &EventTarget::TakeInt);
    for (int i = 0; i < 3; ++i)
        event->AddListener(callback);
    // This action has the same target and method as the stored listener. It is heard separately,
    // at the end, and goes with RemoveRuntimeListeners while the stored one stays.
    event->AddListener(NuvroAction<int32_t>(stored, &EventTarget::TakeInt));
    event->Invoke(1);
    EXPECT_EQ((Heards{"stored int 1", "added int 1", "added int 1", "added int 1", "stored int 1"}), TakeHeard());

    // One removal takes out each copy of the callback: the five calls of the first pass become
    // two, the stored one and the run-time one on the same target.
    event->RemoveListener(callback);
    event->Invoke(2);
    EXPECT_EQ((Heards{"stored int 2", "stored int 2"}), TakeHeard()) << "all three copies go";

    // An equal action made anew. No listener on its target is left in the event, so the calls stay
    // the same and only the rebuild mark shows that a removal was asked for.
    event->RemoveListener(NuvroAction<int32_t>(added, &EventTarget::TakeInt));
    EXPECT_TRUE(event->Calls().m_NeedsRebuild) << "removing what is not there still marks the list";
    event->Invoke(3);
    EXPECT_EQ((Heards{"stored int 3", "stored int 3"}), TakeHeard());

    event->RemoveRuntimeListeners();
    event->Invoke(4);
    EXPECT_EQ((Heards{"stored int 4"}), TakeHeard()) << "stored listeners stay";

    // An empty action raises here, unlike in AddListener, which takes one quietly and adds no
    // call.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { event->RemoveListener(NuvroAction<int32_t>()); }));
}

TEST_F(NuvroEventTest, AThrowingListenerEndsThePassAndLeavesTheEventAsItWas)
{
    Ref<EventTarget> first = MakeTarget("first");
    Ref<EventTarget> second = MakeTarget("second");
    Ref<EventTarget> third = MakeTarget("third");
    Ref<NuvroEvent<NuvroEngine::Vector2>> event = New<NuvroEvent<NuvroEngine::Vector2>>();
    AddStored(*event.Get(), first, "TakeInt", ListenerArgumentMode::IntArgument);
    event->AddListener(NuvroAction<NuvroEngine::Vector2>(second, &EventTarget::TakeVector));
    // A call without parameters can sit in an event that passes a vector. It is placed between two
    // vector listeners: the one before it must be heard, the one after it must not.
    event->AddCall(New<ActionCall<>>(NuvroAction<>(second, &EventTarget::Throw)));
    event->AddListener(NuvroAction<NuvroEngine::Vector2>(third, &EventTarget::TakeVector));

    // The second pass must give the same log as the first: an exception neither drops the throwing
    // call nor moves the place where the next pass starts.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ("System.InvalidOperationException", ScriptRuntime::ScriptExceptionRaisedBy([&] { event->Invoke(NuvroEngine::Vector2{5.0f, 0.0f}); }));
        EXPECT_EQ((Heards{"first int 0", "second vector 5", "second throws"}), TakeHeard()) << "pass " << pass;
    }
    EXPECT_FALSE(event->Calls().m_NeedsRebuild);
}

TEST_F(NuvroEventTest, TheArgumentArrayIsMadeOnceForCallsOfAnotherFormAndKeepsTheLastArguments)
{
    Ref<EventTarget> target = MakeTarget("t");
    Ref<NuvroEvent<NuvroEngine::Vector2>> event = New<NuvroEvent<NuvroEngine::Vector2>>();
    event->AddListener(NuvroAction<NuvroEngine::Vector2>(target, &EventTarget::TakeVector));
    event->Invoke(NuvroEngine::Vector2{1.0f, 0.0f});
    EXPECT_EQ(nullptr, event->m_ArgumentArray.Get()) << "calls of the event's own form take the arguments directly";

    // Both stored listeners need calls of a form other than the event's own: one without
    // parameters and one with a stored int. Such calls go through the general argument array, so
    // the next Invoke has to make it.
    AddStored(*event.Get(), target, "Ping", ListenerArgumentMode::NoArgument);
    AddStored(*event.Get(), target, "TakeInt", ListenerArgumentMode::IntArgument);
    event->Invoke(NuvroEngine::Vector2{2.0f, 0.0f});
    ArgumentArray* array = event->m_ArgumentArray.Get();
    ASSERT_NE(nullptr, array);
    event->Invoke(NuvroEngine::Vector2{3.0f, 4.0f});
    // The same object again: the event keeps the array and refills it on an invocation that needs
    // it, so its elements hold the latest arguments, here 3 and 4.
    EXPECT_EQ(array, event->m_ArgumentArray.Get());
    ASSERT_EQ(1, array->Length());
    const auto* stored = static_cast<const NuvroEngine::Vector2*>(ScriptRuntime::Unbox((*array)[0].Get()));
    EXPECT_EQ(3.0f, stored->x);
    EXPECT_EQ(4.0f, stored->y);
    // The stored listeners come first from the second pass on, although the run-time one was there
    // before them.
    EXPECT_EQ((Heards{"t vector 1", "t Ping", "t int 0", "t vector 2", "t Ping", "t int 0", "t vector 3"}), TakeHeard());
}

// A listener that changes its event while it runs.
class EventMeddler : public ScriptRuntime::Object
{
public:
    void AddAndInvokeAgain()
    {
        Heard("meddler");
        // The counter is not reset, so only the first call adds a listener and invokes again.
        // Without the guard each nested pass would call the meddler again and the recursion would
        // not end.
        if (m_Nested++ != 0)
            return;
        m_Event->AddListener(NuvroAction<>(m_Late, &EventTarget::Ping));
        m_Event->Invoke();
    }
    Ref<NuvroEvent<>> m_Event;
    Ref<EventTarget> m_Late;
    int m_Nested = 0;
};
} // namespace
} // namespace EventTests

NUVRO_SCRIPT_CLASS(EventTests::EventMeddler, ScriptRuntime::Object, "Game.EventTests.dll", "EventTests", "EventMeddler")
{
    c.Field("m_Event", &EventTests::EventMeddler::m_Event);
    c.Field("m_Late", &EventTests::EventMeddler::m_Late);
}

namespace EventTests
{
namespace
{
TEST_F(NuvroEventTest, ANestedInvocationLeavesTheOuterPassOnItsOwnList)
{
    Ref<NuvroEvent<>> event = New<NuvroEvent<>>();
    Ref<EventMeddler> meddler = New<EventMeddler>();
    meddler->m_Event = event;
    meddler->m_Late = MakeTarget("late");
    Ref<EventTarget> after = MakeTarget("after");
    event->AddListener(NuvroAction<>(meddler, &EventMeddler::AddAndInvokeAgain));
    event->AddListener(NuvroAction<>(after, &EventTarget::Ping));

    // The outer pass runs over meddler and after. Inside its first call, late is added and the
    // nested pass runs over meddler, after and late. Back in the outer pass only after remains,
    // which gives the five texts.
    event->Invoke();
    EXPECT_EQ((Heards{"meddler", "meddler", "after Ping", "late Ping", "after Ping"}), TakeHeard())
        << "the nested pass sees the new listener, the outer one finishes its own list";
    // By now the counter is above zero, so the meddler only logs, and late takes its turn in the
    // outer pass too.
    event->Invoke();
    EXPECT_EQ((Heards{"meddler", "after Ping", "late Ping"}), TakeHeard());
    // The event's listener refers to the meddler and the meddler to the event; clearing the field
    // breaks the ring before the test ends.
    meddler->m_Event = nullptr;
}

TEST_F(NuvroEventTest, ANullCallbackAddsNoCall)
{
    Ref<NuvroEvent<>> plain = New<NuvroEvent<>>();
    Ref<NuvroEvent<int32_t>> one = New<NuvroEvent<int32_t>>();
    Ref<EventTarget> target = MakeTarget("t");
    // The empty action goes in ahead of a real one, so a call made from it would be reached before
    // the real listener.
    plain->AddListener(NuvroAction<>());
    plain->AddListener(NuvroAction<>(target, &EventTarget::Ping));
    one->AddListener(NuvroAction<int32_t>());
    one->AddListener(NuvroAction<int32_t>(target, &EventTarget::TakeInt));
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] {
        plain->Invoke();
        one->Invoke(1);
    }));
    EXPECT_EQ((Heards{"t Ping", "t int 1"}), TakeHeard());
    // One run-time call for two additions: the empty action was dropped when it was added and is
    // not merely skipped in the pass.
    EXPECT_EQ(1, plain->Calls().m_Runtime->Count());
}

TEST_F(NuvroEventTest, CallsCheckTheirArgumentArrays)
{
    Ref<EventTarget> target = MakeTarget("t");
    const ScriptRuntime::Method* pair = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<EventTarget>(), "TakePair", 2);
    ASSERT_NE(nullptr, pair);
    // The call is used without an event, so that Invoke can be handed arrays of the wrong length
    // or content.
    Ref<ActionCall<Ref<System::String>, int32_t>> call = New<ActionCall<Ref<System::String>, int32_t>>(Ref<ScriptRuntime::Object>(target), pair);
    int32_t seven = 7;
    Ref<ScriptRuntime::Object> boxedSeven(ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &seven));
    Ref<ScriptRuntime::Object> text(System::String::New("x").Get());

    auto arrayOf = [](std::vector<Ref<ScriptRuntime::Object>> elements) {
        Ref<ArgumentArray> array = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(static_cast<int32_t>(elements.size()));
        for (size_t i = 0; i < elements.size(); ++i)
            (*array.Get())[static_cast<int32_t>(i)] = elements[i];
        return array;
    };
    struct Case
    {
        Ref<ArgumentArray> arguments;
        const char* raised;
        const char* heard;
    };
    // The null in the third row stands where an int32_t is needed. A value type cannot be null, so
    // the call raises and does not pass 0 in its place.
    const Case cases[] = {
        {arrayOf({boxedSeven}), "System.ArgumentException", nullptr},  // the length before the types
        {arrayOf({boxedSeven, boxedSeven}), "System.ArgumentException", nullptr},
        {arrayOf({text, nullptr}), "System.NullReferenceException", nullptr},
        {nullptr, "System.NullReferenceException", nullptr},
        {arrayOf({text, boxedSeven}), "", "t pair x 7"},
    };
    for (const Case& test : cases)
    {
        // No case but the last may reach the method; the log must stay empty even when only the
        // second argument is at fault.
        EXPECT_EQ(test.raised, ScriptRuntime::ScriptExceptionRaisedBy([&] { call->Invoke(test.arguments.Get()); }));
        EXPECT_EQ(test.heard != nullptr ? Heards{test.heard} : Heards{}, TakeHeard());
    }

    // The wrong-type message names the element's type and the expected one.
    try
    {
        call->Invoke(arrayOf({boxedSeven, boxedSeven}).Get());
        FAIL() << "no exception";
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const std::string message = static_cast<System::Exception*>(exception.GetException())->m_Message->ToUtf8();
        EXPECT_NE(std::string::npos, message.find("System.Int32")) << message;
        EXPECT_NE(std::string::npos, message.find("System.String")) << message;
    }

    // Building a call checks its target and method, target first, and that the method
    // takes the call's arguments.
    const ScriptRuntime::Method* ping = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<EventTarget>(), "Ping", 0);
    // Gives the exception's class name without its namespace, followed by the parameter name if
    // there is one, or an empty text if nothing was raised. The cast holds only for
    // ArgumentException and classes derived from it, so body must not raise others.
    auto parameterRaised = [](auto&& body) -> std::string {
        try
        {
            body();
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            auto* argument = static_cast<System::ArgumentException*>(exception.GetException());
            return ScriptRuntime::GetObjectClass(argument)->name + (argument->m_ParamName.Get() != nullptr ? " " + argument->m_ParamName->ToUtf8() : "");
        }
        return "";
    };
    // Target and method are both null, and the report names the target, which shows the order of
    // the checks.
    EXPECT_EQ("ArgumentNullException target", parameterRaised([&] { New<ActionCall<>>(Ref<ScriptRuntime::Object>(), static_cast<const ScriptRuntime::Method*>(nullptr)); }));
    EXPECT_EQ("ArgumentNullException method", parameterRaised([&] { New<ActionCall<>>(Ref<ScriptRuntime::Object>(target), static_cast<const ScriptRuntime::Method*>(nullptr)); }));
    // Ping has no parameters and the call would pass one int. The exception names no parameter, so
    // the expected text is the class name alone.
    EXPECT_EQ("ArgumentException", parameterRaised([&] { New<ActionCall<int32_t>>(Ref<ScriptRuntime::Object>(target), ping); }));
}

TEST_F(NuvroEventTest, StoredTypeNamesAreTidied)
{
    struct Case
    {
        const char* stored;
        const char* tidied;
    };
    // The second row has the details in another order, so the cut must be made at the earliest
    // one, wherever it stands. The third names the facade assembly and is rewritten; the fourth
    // already names the core module and must come out unchanged.
    const Case cases[] = {
        {"EventTests.EventTarget, Game.EventTests, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", "EventTests.EventTarget, Game.EventTests"},
        {"A.B, Game, PublicKeyToken=null, Version=2", "A.B, Game"},
        {"NuvroEngine.GameObject, NuvroEngine", "NuvroEngine.GameObject, NuvroEngine.CoreModule"},
        {"NuvroEngine.GameObject, NuvroEngine.CoreModule", "NuvroEngine.GameObject, NuvroEngine.CoreModule"},
        {"", ""},
    };
    for (const Case& test : cases)
    {
        Ref<NuvroEngine::Events::ListenerArguments> arguments = New<NuvroEngine::Events::ListenerArguments>();
        arguments->m_ObjectTypeName = System::String::New(test.stored);
        arguments->OnBeforeSerialize();
        EXPECT_EQ(test.tidied, arguments->m_ObjectTypeName->ToUtf8());
    }
    EXPECT_EQ(ScriptRuntime::ClassOf<EventTarget>(), NuvroEngine::Events::ResolveArgumentClass(System::String::New("EventTests.EventTarget, Game.EventTests").Get()));
    // No class has this name, so the answer is the engine's Object and not null.
    EXPECT_EQ(ScriptRuntime::ClassOf<NuvroEngine::Object>(), NuvroEngine::Events::ResolveArgumentClass(System::String::New("Nowhere.Nothing").Get()));
    EXPECT_EQ(ScriptRuntime::ClassOf<PersistentListener>(), NuvroEngine::Events::ResolveArgumentClass(System::String::New("NuvroEngine.Events.PersistentListener").Get()))
        << "qualified with the core module";
}
} // namespace
} // namespace EventTests
