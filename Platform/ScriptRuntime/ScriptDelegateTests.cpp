// Delegates made from an object's own `this`: how many references they hold, what keeps
// their target alive (a released target, a handler that takes itself out while it runs),
// and their equality with delegates made from a reference, which removal relies on.
// Delegates as parameters and results of registered methods: their classes, calls by
// name in both directions, refused objects, and the collector's view of their targets.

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

    // Counting destructions lets a test see when a target went, even after it has no reference
    // left to ask.
    ~SelfSubscriber() override { ++s_Gone; }

    // Makes a new delegate per call, which counts this object once for as long as the delegate
    // lasts. Called on a floating object, it takes the first reference.
    HitHandler Own() { return HitHandler(this, &SelfSubscriber::OnHit); }
    // Writes the value before the optional leave step and its negative after it, so a call that
    // ran to its end shows as a pair such as 7, -7.
    void OnHit(int32_t value)
    {
        m_Heard.push_back(value);
        if (m_LeaveWhenHit != nullptr)
        {
            m_LeaveWhenHit(this);
            // Taken inside the call: 0 here means that dropping the handler and the outside
            // reference has not destroyed the object yet.
            s_GoneWhenLeft = s_Gone;
        }
        // Still the live object: the raise holds it until the call returns.
        m_Heard.push_back(-value);
    }
    // Has the signature of OnHit, so delegates of the two on one target differ in nothing but the
    // method.
    void OnOther(int32_t) {}

    std::vector<int32_t> m_Heard;
    void (*m_LeaveWhenHit)(SelfSubscriber*) = nullptr;
    static inline int s_Gone = 0;
    // Stays -1 until a leave step has run, which tells "did not happen" apart from "nothing
    // destroyed".
    static inline int s_GoneWhenLeft = -1;
};
}

namespace TestScripts
{
// Takes delegates in and hands them out through registered methods.
class CallbackTaker : public Object
{
public:
    using Heard = Delegate<void(int32_t, Ref<System::String>)>;
    using Transform = Delegate<int32_t(int32_t)>;

    // The copy kept in m_Heard counts the callback's target, so the target outlives the caller's
    // delegate. An empty callback clears the earlier one.
    void Listen(Heard callback) { m_Heard = callback; }
    // Another C++ signature than Listen, though script code sees the same parameter class; the
    // tests use the pair to compare both forms.
    void ListenByReference(const Heard& callback) { m_Heard = callback; }
    bool IsListened() const { return static_cast<bool>(m_Heard); }
    // With no callback stored, the call raises System.NullReferenceException, as calling an empty
    // delegate does.
    void Fire(int32_t value) { m_Heard(value, System::String::New("fired")); }
    // The result counts this object; storing it in m_Kept therefore closes a reference cycle.
    Transform Multiplier() { return Transform(this, &CallbackTaker::Times); }
    Transform Nothing() { return Transform(); }
    static int32_t Apply(Transform transform, int32_t value) { return transform(value); }
    static Transform Negation() { return Transform(&CallbackTaker::Negate); }
    int32_t Times(int32_t value) { return value * m_Factor; }
    static int32_t Negate(int32_t value) { return -value; }

    // Not a registered field, so the collector learns of its target through Traverse.
    Heard m_Heard;
    int32_t m_Factor = 2;
    Ref<Object> m_Kept;
    static void Traverse(Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        // Without this visit, a cycle running through the callback's target would not be
        // reclaimed.
        static_cast<CallbackTaker*>(object)->m_Heard.VisitReferences(visitor);
    }
};

// Records what a delegate passed by name delivers.
class CallbackRecorder : public Object
{
public:
    void OnHeard(int32_t value, Ref<System::String> text)
    {
        m_Values.push_back(value);
        // Kept as UTF-8 text, so the record holds no reference to a script string that would count
        // as a live object.
        m_Texts.push_back(System::String::Utf8Of(text));
    }
    // Serves as a method whose signature, lacking the string, does not fit what Listen takes.
    void OnValue(int32_t) {}

    std::vector<int32_t> m_Values;
    std::vector<std::string> m_Texts;
};
}

// No members are registered: the tests bind the methods from C++ by member pointer, which needs no
// entry by name.
NUVRO_SCRIPT_CLASS(TestScripts::SelfSubscriber, ScriptRuntime::Object, "Tests.dll", "Tests", "SelfSubscriber") {}
NUVRO_SCRIPT_CLASS(TestScripts::CallbackTaker, ScriptRuntime::Object, "Tests.dll", "Tests", "CallbackTaker")
{
    // Registered as a field, so the collector can follow it to the delegate object it holds.
    c.Field("m_Kept", &CallbackTaker::m_Kept);
    c.Traverse(&CallbackTaker::Traverse);
    // Times and Negate have no entry here: they are reached through the delegates that Multiplier
    // and Negation return.
    c.Method("Listen", &CallbackTaker::Listen);
    c.Method("ListenByReference", &CallbackTaker::ListenByReference);
    c.Method("Fire", &CallbackTaker::Fire);
    c.Method("Multiplier", &CallbackTaker::Multiplier);
    c.Method("Nothing", &CallbackTaker::Nothing);
    c.Method("Apply", &CallbackTaker::Apply);
    c.Method("Negation", &CallbackTaker::Negation);
}
NUVRO_SCRIPT_CLASS(TestScripts::CallbackRecorder, ScriptRuntime::Object, "Tests.dll", "Tests", "CallbackRecorder") {}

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
        // The counter is static and would carry over the objects destroyed by earlier tests. It is
        // reset after the base set-up.
        SelfSubscriber::s_Gone = 0;
    }
};

TEST_F(SelfDelegateTest, AHandlerFromThisHoldsOneReferenceAndEqualsTheOneFromAReference)
{
    Ref<SelfSubscriber> first = New<SelfSubscriber>();
    Ref<SelfSubscriber> second = New<SelfSubscriber>();
    // The later counts are compared with this one, so the test does not depend on what New itself
    // leaves.
    const uint32_t count = first->RefCount();
    {
        const SelfHandler own = first->Own();
        EXPECT_EQ(count + 1, first->RefCount());
        // Copying a delegate counts the target once more; both counts go at the end of the block.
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
    // Equality compares the forwarding function, the target and the method's bytes. The
    // constructor taking a Ref passes its raw pointer on to the one taking a pointer, so both
    // forms store the same three parts.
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
        // Compared in both orders, since removal from an event may have either side as the stored
        // handler.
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
    // One handler is made from a reference and the later one from `this`; removal has to treat
    // them as equal.
    plain.Add(SelfHandler(listener, &SelfSubscriber::OnHit));
    plain.Add(other->Own());
    plain.Add(listener->Own());
    interlocked.Add(SelfHandler(listener, &SelfSubscriber::OnHit));
    interlocked.Add(other->Own());
    interlocked.Add(listener->Own());
    // Two events hold two handlers each on the listener. The temporaries passed to Add have
    // already given their counts back.
    EXPECT_EQ(count + 4, listener->RefCount());

    // Each removal takes out one handler even though two are equal, so one per event stays.
    plain.Remove(listener->Own());
    interlocked.Remove(listener->Own());
    // The same target with another method matches nothing, and the count must not move.
    plain.Remove(SelfHandler(listener.Get(), &SelfSubscriber::OnOther));
    interlocked.Remove(SelfHandler(listener.Get(), &SelfSubscriber::OnOther));
    EXPECT_EQ(count + 2, listener->RefCount());
    plain.Invoke(1);
    interlocked.Invoke(2);
    // One pair per event shows that a single handler was left in each; a second one would have
    // doubled the pairs.
    EXPECT_EQ((std::vector<int32_t>{1, -1, 2, -2}), listener->m_Heard);
    EXPECT_EQ((std::vector<int32_t>{1, -1, 2, -2}), other->m_Heard);

    plain.Remove(listener->Own());
    interlocked.Remove(listener->Own());
    EXPECT_EQ(count, listener->RefCount());
    // The handler that remains is the one on the other object, which no removal named.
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
        // The target is taken over without adding a count, unlike a handler made by Own.
        EXPECT_EQ(count, listener->RefCount());
        // The conversion yields a reference to the delegate inside, so no copy is made that would
        // count.
        const SelfHandler& asDelegate = hit;
        EXPECT_TRUE(asDelegate == listener->Own()) << "equal to the counted handler of the same member";
        EXPECT_FALSE(asDelegate == other->Own());
        EXPECT_FALSE(asDelegate == SelfHandler(listener.Get(), &SelfSubscriber::OnOther));
        plain.Add(hit);
        interlocked.Add(hit);
        plain.Add(hit);
        // The plain event keeps two copies and the interlocked one keeps one, which makes three.
        EXPECT_EQ(count + 3, listener->RefCount()) << "each copy an event keeps counts";
    }
    // The handler detaches its target when it ends. Releasing it instead would take away a count
    // it never added and leave count + 2 here.
    EXPECT_EQ(count + 3, listener->RefCount()) << "the uncounted handler gave nothing back";
    plain.Invoke(1);
    interlocked.Invoke(2);
    // The plain event calls its two copies with 1, then the interlocked event calls its one copy
    // with 2.
    EXPECT_EQ((std::vector<int32_t>{1, -1, 1, -1, 2, -2}), listener->m_Heard);

    // Removal by an uncounted handler takes out one counted copy, the last one, and lets
    // go of its count; a handler of another member or target takes out nothing.
    {
        const UncountedHandler hit(listener.Get(), &SelfSubscriber::OnHit);
        const UncountedHandler otherMember(listener.Get(), &SelfSubscriber::OnOther);
        const UncountedHandler otherTarget(other.Get(), &SelfSubscriber::OnHit);
        // Neither handler has an equal in its event: one differs in the method, the other in the
        // target.
        plain.Remove(otherMember);
        interlocked.Remove(otherTarget);
        EXPECT_EQ(count + 3, listener->RefCount());
        plain.Remove(hit);
        interlocked.Remove(hit);
        // Three counted copies less one from each event leave one, in the plain event.
        EXPECT_EQ(count + 1, listener->RefCount());
        EXPECT_EQ(1u, plain.Count());
        EXPECT_TRUE(interlocked.IsEmpty());
        plain.Remove(hit);
    }
    EXPECT_EQ(count, listener->RefCount());
    EXPECT_TRUE(plain.IsEmpty());
    EXPECT_EQ(0, SelfSubscriber::s_Gone);
    // A null target is refused while the handler is being made, so no handler exists afterwards.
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
        // A raw pointer that counts nothing. It stays valid while one of the events holds a
        // handler, and is not used after the last removal.
        target = listener.Get();
        plain.Add(listener->Own());
        interlocked.Add(listener->Own());
    }
    // The test's own reference is gone, so the two handlers are what keeps the object.
    EXPECT_EQ(0, SelfSubscriber::s_Gone);
    plain.Invoke(3);
    interlocked.Invoke(4);
    EXPECT_EQ((std::vector<int32_t>{3, -3, 4, -4}), target->m_Heard);

    plain.Remove(target->Own());
    EXPECT_EQ(0, SelfSubscriber::s_Gone) << "the interlocked event still holds it";
    // The temporary handler itself counts the target until the statement ends, so the object goes
    // after Remove has returned and not during it.
    interlocked.Remove(target->Own());
    EXPECT_EQ(1, SelfSubscriber::s_Gone);
    EXPECT_EQ(0u, Live());

    // A floating object (no reference taken yet) is taken by the handler made from it,
    // and goes with that handler.
    auto* floating = static_cast<SelfSubscriber*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<SelfSubscriber>()));
    {
        const SelfHandler own = floating->Own();
        // The first reference to a floating object takes it over, so the count is 1 and not 2.
        EXPECT_EQ(1u, floating->RefCount());
    }
    // One destruction from the first half of the test and one for the floating object.
    EXPECT_EQ(2, SelfSubscriber::s_Gone);
}

// The handler's target takes itself out while the event calls it, after its last other
// reference went: it lives until its call returns, then goes.
Event<int32_t>* s_PlainEvent = nullptr;
// The leave steps are lambdas without captures, used as plain function pointers; they reach the
// events and the listener through these variables.
InterlockedEvent<int32_t>* s_InterlockedEvent = nullptr;
// Points at the test's own Ref, so that a leave step can drop it while the handler is running.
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
             // Own makes a new delegate, which equals the stored one and so removes it. During the
             // call the object is held by the list of handlers that Invoke copied.
             s_PlainEvent->Remove(self->Own());
         }, false},
        {"interlocked event", [](SelfSubscriber* self) {
             *s_OutsideReference = nullptr;
             s_InterlockedEvent->Remove(self->Own());
         }, true},
    };
    for (const Case& c : cases)
    {
        // Both cases run in one test, so the counters start afresh for each.
        SelfSubscriber::s_Gone = 0;
        SelfSubscriber::s_GoneWhenLeft = -1;
        Event<int32_t> plain;
        InterlockedEvent<int32_t> interlocked;
        s_PlainEvent = &plain;
        s_InterlockedEvent = &interlocked;
        Ref<SelfSubscriber> listener = New<SelfSubscriber>();
        // Subscribed behind the listener, to show that the raise still reaches the next handler
        // after the first has removed itself.
        Ref<SelfSubscriber> after = New<SelfSubscriber>();
        s_OutsideReference = &listener;
        listener->m_LeaveWhenHit = c.leave;
        if (c.interlocked)
        {
            interlocked.Add(listener->Own());
            interlocked.Add(after->Own());
            interlocked.Invoke(7);
            EXPECT_EQ(1u, interlocked.Count()) << c.what;
            // The listener has been destroyed by now, so this raise must reach the second object
            // alone.
            interlocked.Invoke(8);
        }
        else
        {
            plain.Add(listener->Own());
            plain.Add(after->Own());
            // Invoke walks a copy of the list; without it, the erase made by the handler would
            // change the vector during the loop.
            plain.Invoke(7);
            EXPECT_EQ(1u, plain.Count()) << c.what;
            plain.Invoke(8);
        }
        // Null because the leave step cleared it, which also proves that the step ran.
        EXPECT_EQ(nullptr, listener.Get()) << c.what;
        // Neither -1, which would mean the step was skipped, nor 1, which would mean the object
        // went while its method was still running.
        EXPECT_EQ(0, SelfSubscriber::s_GoneWhenLeft) << c.what << ": not gone inside its own call";
        EXPECT_EQ(1, SelfSubscriber::s_Gone) << c.what << ": gone once the raise ended";
        EXPECT_EQ((std::vector<int32_t>{7, -7, 8, -8}), after->m_Heard) << c.what;
    }
    // The events and the reference were local to the loop body, so the pointers are not left aimed
    // at objects that have ended.
    s_PlainEvent = nullptr;
    s_InterlockedEvent = nullptr;
    s_OutsideReference = nullptr;
}

class DelegateParameterTest : public ScriptRuntimeTest
{
protected:
    static const ScriptRuntime::Method* MethodNamed(const char* name)
    {
        // -1 stands where a parameter count would go. Methods with none, one and two parameters
        // are found this way, as each name is registered once.
        return ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<TestScripts::CallbackTaker>(), name, -1);
    }
    // Writes a class as name and arguments, for example System.Func`2[System.Int32,System.String];
    // a class without generic arguments gets no brackets.
    static std::string ClassText(const ScriptRuntime::Class* klass)
    {
        std::string text = klass->nameSpace + "." + klass->name;
        for (size_t i = 0; i < klass->genericArguments.size(); ++i)
            text += (i == 0 ? "[" : ",") + klass->genericArguments[i]->nameSpace + "." + klass->genericArguments[i]->name;
        return klass->genericArguments.empty() ? text : text + "]";
    }
};

TEST_F(DelegateParameterTest, DelegateTypesAreTheCoreLibrarysActionAndFuncClassesOverTheirArguments)
{
    struct Case
    {
        const char* method;
        int parameter;  // -1: the result
        const char* expected;
    };
    // For Func the last argument is the result, so a delegate taking one integer and returning one
    // is Func`2, while Action`2 has two parameters.
    const Case cases[] = {
        {"Listen", 0, "System.Action`2[System.Int32,System.String]"},
        {"ListenByReference", 0, "System.Action`2[System.Int32,System.String]"},
        {"Multiplier", -1, "System.Func`2[System.Int32,System.Int32]"},
        {"Apply", 0, "System.Func`2[System.Int32,System.Int32]"},
    };
    for (const Case& c : cases)
    {
        const ScriptRuntime::Method* method = MethodNamed(c.method);
        ASSERT_NE(nullptr, method) << c.method;
        // The index is converted only when it is not negative, so -1 selects the result and does
        // not become a huge index.
        const ScriptRuntime::Type& type = c.parameter < 0 ? method->returnType : method->parameters[static_cast<size_t>(c.parameter)];
        ASSERT_NE(nullptr, type.klass) << c.method;
        EXPECT_EQ(c.expected, ClassText(type.klass)) << c.method;
        // A `const Heard&` parameter is a plain delegate parameter for script code, not one passed
        // by reference.
        EXPECT_FALSE(type.byRef) << c.method;
        EXPECT_TRUE(ScriptRuntime::IsSubclassOf(type.klass, ScriptRuntime::FindCorlibClass("System", "MulticastDelegate"))) << c.method;
    }
    EXPECT_EQ("System.Action", ClassText(ScriptRuntime::DelegateClassOf<void()>::Get()));
    // Compares class pointers: both spellings of the string parameter must lead to one shared
    // class, not to two alike.
    EXPECT_EQ(ScriptRuntime::DelegateClassOf<void(int32_t, Ref<System::String>)>::Get(),
              ScriptRuntime::DelegateClassOf<void(int32_t, const Ref<System::String>&)>::Get())
        << "the same script signature is the same class";
}

TEST_F(DelegateParameterTest, ADelegatePassedByNameIsCalledAndADelegateResultCallsBack)
{
    Ref<TestScripts::CallbackTaker> taker = New<TestScripts::CallbackTaker>();
    Ref<TestScripts::CallbackRecorder> recorder = New<TestScripts::CallbackRecorder>();
    for (const char* name : {"Listen", "ListenByReference"})
    {
        // The Ref keeps the boxed delegate alive across the call; Listen then stores its own copy.
        Ref<ScriptRuntime::Object> callback(
            ScriptRuntime::BoxDelegate(TestScripts::CallbackTaker::Heard(recorder, &TestScripts::CallbackRecorder::OnHeard)));
        ScriptRuntime::Object* exception = nullptr;
        // An object goes into the argument array as itself, while a value such as the 7 below goes
        // as its address.
        void* listenArguments[] = {callback.Get()};
        ScriptRuntime::Invoke(MethodNamed(name), taker.Get(), listenArguments, &exception);
        ASSERT_EQ(nullptr, exception) << name;
        int32_t value = 7;
        void* fireArguments[] = {&value};
        ScriptRuntime::Invoke(MethodNamed("Fire"), taker.Get(), fireArguments, &exception);
        ASSERT_EQ(nullptr, exception) << name;
    }
    // The second Listen replaces the first callback, so each Fire delivers once and the total is
    // two entries.
    EXPECT_EQ((std::vector<int32_t>{7, 7}), recorder->m_Values);
    EXPECT_EQ((std::vector<std::string>{"fired", "fired"}), recorder->m_Texts);

    // Null is an empty delegate; an empty result is null.
    ScriptRuntime::Object* exception = nullptr;
    // An array with one null entry passes a null argument; the null array given to Nothing below
    // means that there are no parameters.
    void* nullArguments[] = {nullptr};
    ScriptRuntime::Invoke(MethodNamed("Listen"), taker.Get(), nullArguments, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_FALSE(taker->IsListened());
    EXPECT_EQ(nullptr, ScriptRuntime::Invoke(MethodNamed("Nothing"), taker.Get(), nullptr, &exception));

    // A result calls back on its target; handed back in, it is the same delegate.
    taker->m_Factor = 3;
    Ref<ScriptRuntime::Object> multiplier(ScriptRuntime::Invoke(MethodNamed("Multiplier"), taker.Get(), nullptr, &exception));
    ASSERT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, multiplier.Get());
    EXPECT_EQ(ScriptRuntime::DelegateClassOf<int32_t(int32_t)>::Get(), ScriptRuntime::GetObjectClass(multiplier.Get()));
    // The factor is 3, so 4 comes back as 12. Apply below gets the same delegate object and turns
    // 5 into 15.
    EXPECT_EQ(12, ScriptRuntime::DelegateOfObject<int32_t(int32_t)>(multiplier.Get())(4));
    int32_t value = 5;
    void* applyArguments[] = {multiplier.Get(), &value};
    // Apply is static and takes a null target. Its integer result comes back boxed, hence the
    // Unbox.
    Ref<ScriptRuntime::Object> applied(ScriptRuntime::Invoke(MethodNamed("Apply"), nullptr, applyArguments, &exception));
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(15, *static_cast<const int32_t*>(ScriptRuntime::Unbox(applied.Get())));
}

TEST_F(DelegateParameterTest, AnObjectOfAnotherSignatureOrClassIsRefusedWithAnInvalidCast)
{
    Ref<TestScripts::CallbackTaker> taker = New<TestScripts::CallbackTaker>();
    Ref<TestScripts::CallbackRecorder> recorder = New<TestScripts::CallbackRecorder>();
    struct Case
    {
        const char* what;
        Ref<ScriptRuntime::Object> argument;
    };
    // The second case shares the script class but carries another signature tag. The string fails
    // the class check before its storage is read as a delegate. The last object was allocated
    // without a delegate, so its tag is null and matches no signature.
    const Case cases[] = {
        {"a delegate of another signature",
         Ref<ScriptRuntime::Object>(ScriptRuntime::BoxDelegate(Delegate<void(int32_t)>(recorder, &TestScripts::CallbackRecorder::OnValue)))},
        {"a delegate of the same script class but another C++ signature",
         Ref<ScriptRuntime::Object>(ScriptRuntime::BoxDelegate(Delegate<void(int32_t, const Ref<System::String>&)>(
             [](int32_t, const Ref<System::String>&) {})))},
        {"a string", Ref<ScriptRuntime::Object>(System::String::New("no delegate").Get())},
        {"an object of the delegate's class with nothing in it",
         Ref<ScriptRuntime::Object>(ScriptRuntime::AllocateObject(ScriptRuntime::DelegateClassOf<void(int32_t, Ref<System::String>)>::Get()))},
    };
    for (const Case& c : cases)
    {
        ScriptRuntime::Object* exception = nullptr;
        void* arguments[] = {c.argument.Get()};
        ScriptRuntime::Invoke(MethodNamed("Listen"), taker.Get(), arguments, &exception);
        EXPECT_EQ("System.InvalidCastException", ExceptionClassName(exception)) << c.what;
        // The refusal comes while the argument is converted, before the body of Listen could store
        // it.
        EXPECT_FALSE(taker->IsListened()) << c.what;
    }
    // The opposite direction: putting a delegate into a class that is no delegate class. The
    // delegate must not be empty, since an empty one returns null before the class is checked.
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] {
                  (void)ScriptRuntime::MakeDelegateObject(ScriptRuntime::ClassOf<TestScripts::CallbackRecorder>(),
                                                          Delegate<void(int32_t)>(recorder, &TestScripts::CallbackRecorder::OnValue));
              }));
}

TEST_F(DelegateParameterTest, ADelegateOfARegisteredMethodOfAnotherSignatureBoxesAndUnboxesDelegates)
{
    // The method takes `const Heard&` and this delegate passes `Heard`: the call goes
    // through the invoker's argument array, the delegate as an object of the parameter's class.
    Ref<TestScripts::CallbackTaker> taker = New<TestScripts::CallbackTaker>();
    Ref<TestScripts::CallbackRecorder> recorder = New<TestScripts::CallbackRecorder>();
    auto listen = Delegate<void(TestScripts::CallbackTaker::Heard)>::ForMethod(taker.Get(), *MethodNamed("ListenByReference"));
    // The signature tags differ, so ForMethod chooses the invoker and stores no code address to
    // jump to.
    ASSERT_EQ(nullptr, listen.StraightEntry());
    listen(TestScripts::CallbackTaker::Heard(recorder, &TestScripts::CallbackRecorder::OnHeard));
    // The object made for the argument lasted for the call alone; the callback still works because
    // the taker kept a copy of the delegate.
    taker->Fire(9);
    EXPECT_EQ((std::vector<int32_t>{9}), recorder->m_Values);

    // With a null target a call goes through the forwarding function. The first pair of brackets
    // fetches the delegate, the second calls it with 6.
    auto negation = Delegate<TestScripts::CallbackTaker::Transform()>::ForMethod(nullptr, *MethodNamed("Negation"));
    EXPECT_EQ(-6, negation()(6));
    auto apply = Delegate<int32_t(TestScripts::CallbackTaker::Transform, int32_t)>::ForMethod(nullptr, *MethodNamed("Apply"));
    // Passes a delegate and a plain value together: Negate is applied to 8.
    EXPECT_EQ(-8, apply(TestScripts::CallbackTaker::Transform(&TestScripts::CallbackTaker::Negate), 8));
}

TEST_F(DelegateParameterTest, TheCollectorSeesADelegateObjectsTargetSoACycleThroughItIsReclaimed)
{
    {
        Ref<TestScripts::CallbackTaker> taker = New<TestScripts::CallbackTaker>();
        // The taker keeps a delegate object that calls the taker itself.
        taker->m_Kept = Ref<ScriptRuntime::Object>(ScriptRuntime::BoxDelegate(taker->Multiplier()));
        Ref<ScriptRuntime::Object> kept = taker->m_Kept;
        // The factor is still its default of 2, so 4 gives 8.
        EXPECT_EQ(8, ScriptRuntime::DelegateOfObject<int32_t(int32_t)>(kept.Get())(4));
    }
    // The taker holds the delegate object through m_Kept, and that object counts the taker, so
    // neither count reaches zero when the local references end.
    EXPECT_NE(0u, Live()) << "the cycle holds itself";
    // The collector follows the registered field to the delegate object, and that object's own
    // Traverse back to the taker.
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(0u, Live());

    // A delegate object that nobody else holds keeps its target alive.
    Ref<ScriptRuntime::Object> multiplier;
    {
        Ref<TestScripts::CallbackTaker> taker = New<TestScripts::CallbackTaker>();
        taker->m_Factor = 5;
        multiplier = Ref<ScriptRuntime::Object>(ScriptRuntime::BoxDelegate(taker->Multiplier()));
    }
    // The taker has no reference but the one inside the delegate object, which is held from
    // outside, so the collection must leave both.
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(10, ScriptRuntime::DelegateOfObject<int32_t(int32_t)>(multiplier.Get())(2));
    // Here there is no cycle: the delegate object's destructor releases the taker, and both go
    // without a collection.
    multiplier = nullptr;
    EXPECT_EQ(0u, Live());
}
} // namespace
