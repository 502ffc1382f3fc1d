/*
 * Checks that script calls made directly with no arguments end as a prepared ScriptMethodCall of
 * the same method does. Two small script classes are registered with the runtime, and each
 * scenario runs once prepared and then once per direct way of calling, with every run boiled down
 * to an Outcome of plain strings that can be compared. The scenarios share one stepper whose count
 * grows as Step runs, so their order matters. A second test makes the exception log itself throw
 * and checks that the thread's frame stack is back at its earlier depth.
 */
#include "Runtime/Scripting/ScriptDirectCall.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

using ScriptRuntime::Ref;

namespace ScriptDirectCallTestClasses
{
class Stepper : public ScriptRuntime::Object
{
public:
    void Step() { ++m_Steps; }
    virtual bool Ready() { return m_Steps > 0; }
    Ref<ScriptRuntime::Object> Current() { return m_Current; }
    // The three failing methods raise three different exception classes, so the class name in an
    // outcome also tells which body threw.
    void Fail() { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "step refused"); }
    bool FailBool() { ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "no answer"); }
    Ref<ScriptRuntime::Object> FailObject() { ScriptRuntime::RaiseCorlibException("System", "NotSupportedException", "no current"); }
    // Its one parameter is the point: the calls here pass no argument, so they must be refused
    // before this body runs.
    void Scaled(int32_t factor) { m_Steps *= factor; }
    static bool Always() { return true; }

    // The visible proof that a body ran: Step raises it by one, and Ready turns true once it is
    // above zero.
    int32_t m_Steps;
    Ref<ScriptRuntime::Object> m_Current;
};
// Answers true whatever the step count is. On a target without steps the base would answer false,
// so the answer alone shows which of the two bodies a virtual call reached.
class EagerStepper : public Stepper
{
public:
    bool Ready() override { return true; }
};
} // namespace ScriptDirectCallTestClasses

using namespace ScriptDirectCallTestClasses;

// The registered strings are what Method() looks up, so a method missing from this list can't be
// found by name. Ready is marked virtual here and again in the derived class, which lets a call
// through the base's method reach the override.
NUVRO_SCRIPT_CLASS(Stepper, ScriptRuntime::Object, "DirectCall.Tests.dll", "Tests", "Stepper")
{
    c.Field("m_Steps", &Stepper::m_Steps);
    c.Field("m_Current", &Stepper::m_Current);
    c.Method("Step", &Stepper::Step);
    c.Method("Ready", &Stepper::Ready).Virtual();
    c.Method("Current", &Stepper::Current);
    c.Method("Fail", &Stepper::Fail);
    c.Method("FailBool", &Stepper::FailBool);
    c.Method("FailObject", &Stepper::FailObject);
    c.Method("Scaled", &Stepper::Scaled);
    c.Method("Always", &Stepper::Always);
}
NUVRO_SCRIPT_CLASS(EagerStepper, Stepper, "DirectCall.Tests.dll", "Tests", "EagerStepper")
{
    c.Method("Ready", &EagerStepper::Ready).Virtual();
}

namespace
{
class ScriptDirectCallTest : public ScriptHostTest
{
protected:
    // Looks on Stepper even when the target is an EagerStepper, so a test that expects the
    // override depends on the call dispatching by the target's own class. Parameter counts are
    // ignored, which is how Scaled is found for a call without arguments.
    static ScriptingMethodPtr Method(const char* name) { return Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<Stepper>(), name); }
};

// What one call left behind: its answer, its exception's class and its log records.
struct Outcome
{
    // Stays empty for void calls, where there is nothing to compare.
    std::string answer;
    // Empty when the call left no exception in its slot.
    std::string exceptionClass;
    std::string log;
};

// One line per record, in the order logged: context instance, mode and message. Only the message's
// first line is kept, so "step refused\nmore" logged against 77 gives "77/", the mode, ": step
// refused". Text after the first line break may differ between two ways of calling without failing
// a comparison.
std::string Describe(const LogCapture& log)
{
    std::string text;
    for (const CapturedLog& record : log.Records())
        text += std::to_string(record.instanceID) + "/" + std::to_string(record.mode) + ": " + record.message.substr(0, record.message.find('\n')) + "\n";
    return text;
}

// Turns a null exception into an empty string, so outcomes with and without an exception compare
// as text.
std::string ExceptionClass(ScriptingExceptionPtr exception)
{
    return exception != nullptr ? Scripting::GetClassName(Scripting::GetObjectClass(exception)) : "";
}

// An object is described by its class name and not its identity, so two instances of one class
// count as the same answer. A boxed bool read as an object gives the name of the box's class.
template<typename R>
std::string AnswerText(R value)
{
    if constexpr (std::is_same_v<R, bool>)
        return value ? "true" : "false";
    else
        return value != nullptr ? Scripting::GetClassName(Scripting::GetObjectClass(value)) : "null";
}

// The reference outcome. The context is 77, the same number CallOneWay passes, because the
// instance is part of the compared log text.
template<typename R>
Outcome Prepared(ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    LogCapture log;
    ScriptMethodCall call(target, method);
    call.contextInstanceID = 77;
    // The slot starts as a non-null dummy, so a call has to write it even when nothing is thrown.
    // Were it left alone, ExceptionClass would take the dummy for an exception object.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    Outcome outcome;
    if constexpr (std::is_void_v<R>)
        call.Invoke(&exception);
    else if constexpr (std::is_same_v<R, bool>)
        outcome.answer = AnswerText(call.InvokeReturningBool(&exception));
    else
        outcome.answer = AnswerText(call.Invoke(&exception));
    outcome.exceptionClass = ExceptionClass(exception);
    outcome.log = Describe(log);
    return outcome;
}

// The ways the engine makes the call: taking its own hold on the target, with the target
// held by the caller, and through a callee resolved beforehand for the held target.
enum class Way
{
    kTakesHold,
    kHeldByCaller,
    kThroughCallee,
};

const char* WayText(Way way)
{
    switch (way)
    {
    case Way::kTakesHold: return "";
    case Way::kHeldByCaller: return ", target held by the caller";
    case Way::kThroughCallee: return ", through a resolved callee";
    }
    return "";
}

// Holding the target itself leaves the switch and uses the last return. The callee is resolved
// anew on each call, for exactly this target and result type R; callers must have checked that it
// resolves.
template<typename R>
R CallOneWay(Way way, ScriptingObjectPtr target, ScriptingMethodPtr method, ScriptingExceptionPtr* exception)
{
    switch (way)
    {
    case Way::kTakesHold: break;
    case Way::kHeldByCaller: return Scripting::CallWithoutArgumentsOnHeldTarget<R>(target, method, 77, exception);
    case Way::kThroughCallee:
        return Scripting::CallDirectCalleeOnHeldTarget<R>(target, Scripting::ResolveDirectCallee<R>(target, method), 77, exception);
    }
    return Scripting::CallWithoutArguments<R>(target, method, 77, exception);
}

template<typename R>
Outcome Direct(ScriptingObjectPtr target, ScriptingMethodPtr method, Way way = Way::kTakesHold)
{
    // The capture opens before the call, so a record logged while resolving the callee would also
    // count as a difference.
    LogCapture log;
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    Outcome outcome;
    if constexpr (std::is_void_v<R>)
        CallOneWay<void>(way, target, method, &exception);
    else
        outcome.answer = AnswerText(CallOneWay<R>(way, target, method, &exception));
    outcome.exceptionClass = ExceptionClass(exception);
    outcome.log = Describe(log);
    return outcome;
}

// Runs the method once prepared and then up to three times directly, so its side effects add up. A
// method whose answer changes from one run to the next can't be compared this way.
template<typename R>
void ExpectSameAsPrepared(const char* description, ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    const Outcome prepared = Prepared<R>(target, method);
    for (Way way : {Way::kTakesHold, Way::kHeldByCaller, Way::kThroughCallee})
    {
        // A callee is resolved only for a call that runs through a typed entry.
        if (way == Way::kThroughCallee && (target == nullptr || Scripting::ResolveDirectCallee<R>(target, method) == nullptr))
            continue;
        // A null target or method still goes through the first two ways, which must handle it as
        // the prepared call does.
        const Outcome direct = Direct<R>(target, method, way);
        EXPECT_EQ(prepared.answer, direct.answer) << description << WayText(way);
        EXPECT_EQ(prepared.exceptionClass, direct.exceptionClass) << description << WayText(way);
        EXPECT_EQ(prepared.log, direct.log) << description << WayText(way);
    }
}

// Every way a parameterless call can go ends as the prepared call's would: the same
// answer, the same exception in the slot, the same records logged against the context.
TEST_F(ScriptDirectCallTest, CallsWithoutArgumentsEndAsAPreparedCallOfTheSameMethod)
{
    Ref<Stepper> stepper = ScriptRuntime::New<Stepper>();
    Ref<EagerStepper> eager = ScriptRuntime::New<EagerStepper>();
    // Gives Current an object of the derived class to return, so the expected answer is
    // "EagerStepper". The eager object's own field is left unset and supplies the null result.
    stepper->m_Current = ScriptRuntime::New<EagerStepper>();

    // Has to come before the Step row, which raises the count and would turn this answer to true.
    ExpectSameAsPrepared<bool>("a virtual bool before any step", stepper.Get(), Method("Ready"));
    ExpectSameAsPrepared<bool>("the override of the target's class", eager.Get(), Method("Ready"));
    ExpectSameAsPrepared<bool>("a static method", nullptr, Method("Always"));
    ExpectSameAsPrepared<bool>("a throwing bool", stepper.Get(), Method("FailBool"));
    ExpectSameAsPrepared<bool>("a null target", nullptr, Method("Ready"));
    ExpectSameAsPrepared<bool>("a missing method", stepper.Get(), nullptr);
    ExpectSameAsPrepared<ScriptingObjectPtr>("an object result", stepper.Get(), Method("Current"));
    ExpectSameAsPrepared<ScriptingObjectPtr>("a null object result", eager.Get(), Method("Current"));
    ExpectSameAsPrepared<ScriptingObjectPtr>("a throwing object result", stepper.Get(), Method("FailObject"));
    ExpectSameAsPrepared<ScriptingObjectPtr>("a bool read as an object", stepper.Get(), Method("Ready"));
    ExpectSameAsPrepared<void>("a throwing void", stepper.Get(), Method("Fail"));
    ExpectSameAsPrepared<void>("a void that returns", stepper.Get(), Method("Step"));
    // Zero arguments against one parameter: the prepared call goes to the runtime's counted
    // invoke, which refuses it, so the count is not multiplied.
    ExpectSameAsPrepared<void>("a method that wants an argument", stepper.Get(), Method("Scaled"));
    ExpectSameAsPrepared<void>("a missing void method", stepper.Get(), nullptr);

    // The outcomes the table compares are the ones a caller relies on.
    const Outcome thrown = Direct<void>(stepper.Get(), Method("Fail"));
    EXPECT_EQ("InvalidOperationException", thrown.exceptionClass);
    EXPECT_NE(std::string::npos, thrown.log.find("77/")) << thrown.log;
    EXPECT_NE(std::string::npos, thrown.log.find("step refused")) << thrown.log;
    EXPECT_EQ("TargetParameterCountException", Direct<void>(stepper.Get(), Method("Scaled")).exceptionClass);
    EXPECT_NE(std::string::npos, Direct<void>(stepper.Get(), nullptr).log.find("Failed to call function because it was null"));

    const Outcome thrownThroughCallee = Direct<void>(stepper.Get(), Method("Fail"), Way::kThroughCallee);
    EXPECT_EQ("InvalidOperationException", thrownThroughCallee.exceptionClass);
    EXPECT_NE(std::string::npos, thrownThroughCallee.log.find("77/")) << thrownThroughCallee.log;

    // Read here because the Step row has already run the method several times; only the two calls
    // that follow are measured.
    const int32_t before = stepper->m_Steps;
    Scripting::CallWithoutArguments<void>(stepper.Get(), Method("Step"), 0);
    EXPECT_EQ(before + 1, stepper->m_Steps);
    Scripting::CallDirectCalleeOnHeldTarget<void>(stepper.Get(), Scripting::ResolveDirectCallee<void>(stepper.Get(), Method("Step")), 0);
    EXPECT_EQ(before + 2, stepper->m_Steps);
    EXPECT_TRUE(Scripting::CallWithoutArguments<bool>(stepper.Get(), Method("Ready"), 0));
}
// A log listener that refuses the record it is handed.
void RefusingListener(const LogRecord&, LogType, bool)
{
    throw std::runtime_error("listener refused the record");
}

// A run whose call throws logs outside its frame. However that log ends, the thread's frames
// end as they were before the run: the frame below stays the innermost one. A call after a
// log that returned still runs; a log that throws ends the run.
TEST_F(ScriptDirectCallTest, ARunLeavesTheFramesBelowItAsTheyWereWhenItsLogThrows)
{
    // What one row sets up and expects: the listener in place during the log, whether its
    // exception leaves the run, and how many steps the second call adds.
    struct Row
    {
        const char* description;
        LogListenersHook listener;
        bool escapes;
        int32_t steps;
    };
    const Row rows[] = {
        {"a log that returns", nullptr, false, 1},
        {"a log whose listener throws", &RefusingListener, true, 0},
    };
    Ref<Stepper> stepper = ScriptRuntime::New<Stepper>();
    ScriptingMethodPtr fail = Scripting::ResolveDirectCallee<void>(stepper.Get(), Method("Fail"));
    ScriptingMethodPtr step = Scripting::ResolveDirectCallee<void>(stepper.Get(), Method("Step"));
    // The run is handed these callees directly, so the test stops here if either did not resolve.
    ASSERT_NE(nullptr, fail);
    ASSERT_NE(nullptr, step);
    // Only marks the frame below so it can be recognised afterwards; the method itself is not
    // called in this test.
    ScriptingMethodPtr below = Method("Ready");
    ScriptRuntime::ThreadFrameStack& stack = ScriptRuntime::t_ThreadFrames;
    const LogListenersHook previous = GetLogListenersHook();
    for (const Row& row : rows)
    {
        // The depth is read after this frame is pushed, so it includes the frame, which sits at
        // index depth - 1.
        const ScriptRuntime::StackFrameScope frameBelow(below);
        const uint32_t depth = stack.count;
        const int32_t stepsBefore = stepper->m_Steps;
        bool escaped = false;
        SetLogListenersHook(row.listener);
        {
            LogCapture log;
            try
            {
                // The run is declared inside the try, so it is destroyed before the depth is
                // checked, whether the calls return or throw. With the throwing listener the first
                // call does not return and Step is not reached, hence 0 steps; otherwise Step adds
                // 1.
                Scripting::DirectCalleeRun run;
                run.Call(stepper.Get(), fail, 77);
                run.Call(stepper.Get(), step, 77);
            }
            catch (const std::runtime_error&)
            {
                escaped = true;
            }
        }
        SetLogListenersHook(previous);
        EXPECT_EQ(row.escapes, escaped) << row.description;
        EXPECT_EQ(row.steps, stepper->m_Steps - stepsBefore) << row.description;
        EXPECT_EQ(depth, stack.count) << row.description;
        // The entry is compared only when the depth matches; at another depth it would not be the
        // innermost frame.
        if (stack.count == depth)
        {
            EXPECT_EQ(below, stack.frames[depth - 1].method) << row.description;
        }
        // A row that failed leaves the frames below whole for the rows after it.
        stack.count = depth;
    }
}
} // namespace
