/*
 * Checks that the typed call path gives the same answers, exceptions, object lifetimes and stack
 * frames as the general Invoke path. Small native classes are registered as script classes, their
 * methods are looked up by name and parameter count, and the lookups are then called through
 * InvokeDirect, InvokeDirectOnHeldTarget and, for comparison, Invoke. The classes report on the
 * call from inside it: their own reference count, the innermost frame, and how many instances have
 * been destroyed. That last count is static and grows across tests, so a test that relies on it
 * resets it first.
 */
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptDirectInvoke.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using namespace ScriptRuntime;

namespace DirectInvokeScripts
{
// Left incomplete here: it serves as a type to name the interface in the registration and in
// ClassOf.
struct IGauge;  // interface tag

// Each method covers one case of the typed call: plain, virtual, static, with an argument, void,
// bool, object result, or throwing.
class Gauge : public Object
{
public:
    int32_t Level() { return m_Level; }
    virtual int32_t Reading() { return 1; }
    bool IsFull() { return m_Level >= 10; }
    void Fill() { m_Level = 10; }
    int32_t Scaled(int32_t factor) { return m_Level * factor; }
    Ref<TestScripts::Node> MakeNode()
    {
        Ref<TestScripts::Node> node = New<TestScripts::Node>();
        node->m_Value = m_Level;
        return node;
    }
    static int32_t Twice(int32_t value) { return 2 * value; }
    // Fail and FailBool throw the same way but differ in signature, so both the void and the
    // value-returning branch of the typed call meet an exception.
    void Fail() { RaiseCorlibException("System", "InvalidOperationException", "the gauge broke"); }
    bool FailBool() { RaiseCorlibException("System", "ArgumentException", "no answer"); }
    // Drops the only outside reference to itself, then answers whether it still stands.
    int32_t DropOnlyReference()
    {
        // From here on the object lives only by the hold the call took, so this method must be
        // reached through a call that takes one.
        s_Only = nullptr;
        return s_Destroyed;
    }
    // The method of the innermost frame while it runs.
    int32_t CountDuringCall() { return static_cast<int32_t>(RefCount()); }
    int32_t InnermostFrameIsOwn()
    {
        const std::vector<StackFrameRecord> frames = CaptureStackFrames(0);
        // Entry 0 is the innermost frame. The result is 1 or 0 rather than a bool so that the
        // tests can call it with the int32_t signature.
        return !frames.empty() && frames[0].method == FindMethod(ClassOf<Gauge>(), "InnermostFrameIsOwn", 0) ? 1 : 0;
    }
    ~Gauge() override { ++s_Destroyed; }

    int32_t m_Level;
    static inline Ref<Gauge> s_Only;
    static inline int32_t s_Destroyed = 0;
};

// Overrides Reading alone; the level and the other methods are inherited, which lets one target
// exercise both an override and an inherited member.
class BigGauge : public Gauge
{
public:
    int32_t Reading() override { return 2; }
};
} // namespace DirectInvokeScripts

using namespace DirectInvokeScripts;

NUVRO_SCRIPT_INTERFACE(IGauge, "DirectInvoke.Tests.dll", "Tests", "IGauge")
{
    c.AbstractMethod<int32_t>("Reading");
}
NUVRO_SCRIPT_CLASS(Gauge, Object, "DirectInvoke.Tests.dll", "Tests", "Gauge")
{
    // Needed for the interface's Reading to resolve on a Gauge or a BigGauge; a Node, which lacks
    // it, gets a MissingMethodException.
    c.Implements<IGauge>();
    c.Field("m_Level", &Gauge::m_Level);
    c.Method("Level", &Gauge::Level);
    // DirectCallee looks up the target class's override only for methods flagged virtual or
    // abstract; for others it keeps the method it was given.
    c.Method("Reading", &Gauge::Reading).Virtual();
    c.Method("IsFull", &Gauge::IsFull);
    c.Method("Fill", &Gauge::Fill);
    c.Method("Scaled", &Gauge::Scaled);
    c.Method("MakeNode", &Gauge::MakeNode);
    c.Method("Twice", &Gauge::Twice);
    c.Method("Fail", &Gauge::Fail);
    c.Method("FailBool", &Gauge::FailBool);
    c.Method("DropOnlyReference", &Gauge::DropOnlyReference);
    c.Method("InnermostFrameIsOwn", &Gauge::InnermostFrameIsOwn);
    c.Method("CountDuringCall", &Gauge::CountDuringCall);
}
NUVRO_SCRIPT_CLASS(BigGauge, Gauge, "DirectInvoke.Tests.dll", "Tests", "BigGauge")
{
    c.Method("Reading", &BigGauge::Reading).Virtual();
}

namespace
{
// The parameter count is part of the lookup, so Scaled and Twice need 1. A failed lookup is
// recorded but does not stop the test, and null is passed on.
const Method* GaugeMethod(const char* name, int parameters = 0)
{
    const Method* method = FindMethod(ClassOf<Gauge>(), name, parameters);
    EXPECT_NE(nullptr, method) << name;
    return method;
}

int32_t BoxedInt(Object* boxed)
{
    // The -1 stands for a missing result and matches none of the expected values, so a failed
    // Invoke cannot pass as a right answer.
    return boxed != nullptr ? *static_cast<int32_t*>(Unbox(boxed)) : -1;
}

// The typed call answers what Invoke answers, whichever way the method is reached.
TEST_F(ScriptRuntimeTest, TypedCallsAnswerAsInvokeDoes)
{
    Ref<Gauge> gauge = New<Gauge>();
    gauge->m_Level = 4;
    Ref<BigGauge> big = New<BigGauge>();
    big->m_Level = 12;
    struct Case
    {
        const char* description;
        const Method* method;
        Object* target;
        int32_t expected;
    };
    const Case cases[] = {
        {"a plain member", GaugeMethod("Level"), gauge.Get(), 4},
        {"a virtual member on its own class", GaugeMethod("Reading"), gauge.Get(), 1},
        {"a virtual member overridden by the target's class", GaugeMethod("Reading"), big.Get(), 2},
        {"an interface method", FindMethod(ClassOf<IGauge>(), "Reading", 0), big.Get(), 2},
        {"an inherited member", GaugeMethod("Level"), big.Get(), 12},
    };
    for (const Case& test : cases)
    {
        // A non-null marker that is never dereferenced; it shows that the call itself writes null
        // to the slot on success.
        Object* exception = reinterpret_cast<Object*>(1);
        EXPECT_EQ(test.expected, InvokeDirect<int32_t>(test.method, test.target, &exception)) << test.description;
        EXPECT_EQ(nullptr, exception) << test.description << ": the slot is cleared";
        EXPECT_EQ(test.expected, BoxedInt(Invoke(test.method, test.target, nullptr, nullptr))) << test.description;
        exception = reinterpret_cast<Object*>(1);
        EXPECT_EQ(test.expected, InvokeDirectOnHeldTarget<int32_t>(test.method, test.target, &exception)) << test.description << ", held by the caller";
        EXPECT_EQ(nullptr, exception) << test.description << ", held by the caller";
    }

    // An argument, a bool, a void method's effect, a static method (run by the invoker).
    EXPECT_EQ(12, InvokeDirect<int32_t>(GaugeMethod("Scaled", 1), gauge.Get(), nullptr, int32_t{3}));
    EXPECT_FALSE(InvokeDirect<bool>(GaugeMethod("IsFull"), gauge.Get(), nullptr));
    InvokeDirect<void>(GaugeMethod("Fill"), gauge.Get(), nullptr);
    EXPECT_EQ(10, gauge->m_Level);
    EXPECT_TRUE(InvokeDirect<bool>(GaugeMethod("IsFull"), gauge.Get(), nullptr));
    // A null target is fine for a static method: DirectCallee answers null for it and Invoke runs
    // the method, giving 2 * 21 = 42.
    EXPECT_EQ(42, InvokeDirect<int32_t>(GaugeMethod("Twice", 1), nullptr, nullptr, int32_t{21}));
    // A signature other than the method's own goes through the invoker with the same answer.
    const int32_t factor = 5;
    // The explicit const int32_t& makes the signature differ from Scaled's int32_t(int32_t), so
    // the tags do not match and the call falls back to Invoke. Fill has set the level to 10, hence
    // 10 * 5 = 50.
    EXPECT_EQ(50, (InvokeDirect<int32_t, const int32_t&>(GaugeMethod("Scaled", 1), gauge.Get(), nullptr, factor)));
}

TEST_F(ScriptRuntimeTest, ATypedObjectResultComesBackFloatingAsInvokeAnswersIt)
{
    Ref<Gauge> gauge = New<Gauge>();
    gauge->m_Level = 6;
    // Taken after the gauge exists, so the difference later counts just the two nodes.
    const size_t before = Live();
    Object* direct = InvokeDirect<Ref<Object>>(GaugeMethod("MakeNode"), gauge.Get(), nullptr);
    Object* invoked = Invoke(GaugeMethod("MakeNode"), gauge.Get(), nullptr, nullptr);
    ASSERT_NE(nullptr, direct);
    ASSERT_NE(nullptr, invoked);
    EXPECT_EQ(6, static_cast<TestScripts::Node*>(direct)->m_Value);
    EXPECT_EQ(invoked->RefCount(), direct->RefCount()) << "both floating";
    // Floating means a count of zero on an object that is still alive; it stays readable here
    // because no collection has run yet.
    EXPECT_EQ(0u, direct->RefCount());
    EXPECT_EQ(before + 2, Live());
    CollectGarbage();
    EXPECT_EQ(before, Live()) << "a floating result goes at the next collection";
}

TEST_F(ScriptRuntimeTest, TypedCallsPutErrorsAndScriptExceptionsInTheSlot)
{
    Ref<Gauge> gauge = New<Gauge>();
    gauge->m_Level = 4;
    struct Case
    {
        const char* description;
        const Method* method;
        Object* target;
        const char* exceptionClass;
    };
    // All rows are called with a bool result. FailBool is the one whose registered signature fits
    // that, so the others reach their exception through Invoke.
    const Case cases[] = {
        {"a null method", nullptr, gauge.Get(), "System.MissingMethodException"},
        {"a null target", GaugeMethod("Level"), nullptr, "System.NullReferenceException"},
        {"a class without the interface", FindMethod(ClassOf<IGauge>(), "Reading", 0), New<TestScripts::Node>().DetachFloating(),
         "System.MissingMethodException"},
        {"a script exception", GaugeMethod("FailBool"), gauge.Get(), "System.ArgumentException"},
    };
    for (const Case& test : cases)
    {
        Object* exception = nullptr;
        EXPECT_FALSE(InvokeDirect<bool>(test.method, test.target, &exception)) << test.description << ": the zero value";
        EXPECT_EQ(test.exceptionClass, ExceptionClassName(exception)) << test.description;
    }
    Object* exception = nullptr;
    InvokeDirect<void>(GaugeMethod("Fail"), gauge.Get(), &exception);
    EXPECT_EQ("System.InvalidOperationException", ExceptionClassName(exception));
    EXPECT_EQ("the gauge broke", ExceptionMessage(exception));
    // The slot still holds the previous exception; the new one replaces it, and the object result
    // is null.
    EXPECT_EQ(nullptr, InvokeDirect<Ref<Object>>(GaugeMethod("Level"), nullptr, &exception));
    EXPECT_EQ("System.NullReferenceException", ExceptionClassName(exception));
}

TEST_F(ScriptRuntimeTest, ATypedCallHoldsItsTargetAndRunsInAFrameOfItsOwn)
{
    // Gauges destroyed in other tests have already raised this count.
    Gauge::s_Destroyed = 0;
    Gauge::s_Only = New<Gauge>();
    // A raw pointer, so s_Only stays the single counted reference.
    Gauge* target = Gauge::s_Only.Get();
    Object* exception = nullptr;
    // The count goes from 1 to 2 with the call's hold, then back to 1 when s_Only is cleared, so
    // the method still reads 0 destroyed.
    EXPECT_EQ(0, InvokeDirect<int32_t>(GaugeMethod("DropOnlyReference"), target, &exception)) << "the target outlives the call that drops it";
    EXPECT_EQ(nullptr, exception);
    // The call gives up its hold without destroying the object, so the destructor runs at this
    // collection and not before.
    CollectGarbage();
    EXPECT_EQ(1, Gauge::s_Destroyed);

    Ref<Gauge> gauge = New<Gauge>();
    EXPECT_EQ(1, InvokeDirect<int32_t>(GaugeMethod("InnermostFrameIsOwn"), gauge.Get(), nullptr));
    EXPECT_TRUE(CaptureStackFrames(0).empty()) << "the frame ends with the call";
    // A thrown call leaves its frame too.
    InvokeDirect<void>(GaugeMethod("Fail"), gauge.Get(), &exception);
    // The frame scope sits inside the try block, so unwinding removes it before the exception is
    // reported.
    EXPECT_TRUE(CaptureStackFrames(0).empty());
}

// A caller that holds the target itself: the call adds no hold of its own, and still runs
// in its own frame and reports a thrown exception.
TEST_F(ScriptRuntimeTest, ATypedCallOnACallerHeldTargetTakesNoHoldOfItsOwn)
{
    Ref<Gauge> gauge = New<Gauge>();
    Object* exception = nullptr;
    // One reference from gauge plus the call's own hold; the next line sees gauge's alone.
    EXPECT_EQ(2, InvokeDirect<int32_t>(GaugeMethod("CountDuringCall"), gauge.Get(), nullptr));
    EXPECT_EQ(1, InvokeDirectOnHeldTarget<int32_t>(GaugeMethod("CountDuringCall"), gauge.Get(), nullptr));
    EXPECT_EQ(1, InvokeDirectOnHeldTarget<int32_t>(GaugeMethod("InnermostFrameIsOwn"), gauge.Get(), nullptr));
    InvokeDirectOnHeldTarget<void>(GaugeMethod("Fail"), gauge.Get(), &exception);
    EXPECT_EQ("System.InvalidOperationException", ExceptionClassName(exception));
    EXPECT_TRUE(CaptureStackFrames(0).empty());
    // The count is back to gauge's single reference, even after a call that threw.
    EXPECT_EQ(1u, gauge->RefCount());
}
} // namespace
