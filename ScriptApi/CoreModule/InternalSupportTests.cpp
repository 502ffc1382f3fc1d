// The epoch clock's fixed epoch and current time, the internal stack as the class
// library's stack, the type rule from an enumeration value, and delegates from methods.

#include "ScriptApi/CoreModule/InternalSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace InternalSupportTestClasses
{
// Filled by the listener methods in the order they run. It outlives a test, so a test that reads
// it clears it first.
std::vector<std::string> s_DelegateCalls;

class Listener : public ScriptRuntime::Object
{
public:
    void TakeInt(int32_t value) { s_DelegateCalls.push_back("take " + std::to_string(value)); }
    void TakeText(ScriptRuntime::Ref<System::String> text) { s_DelegateCalls.push_back("text " + text->ToUtf8()); }
    static void Announce(int32_t value) { s_DelegateCalls.push_back("announce " + std::to_string(value)); }
};

// The values start at 1 and leave 9 unused, which gives the attribute test a value without a name.
enum class Rule : int32_t
{
    Sealed = 1,
    Open = 2,
};
} // namespace InternalSupportTestClasses

// The names registered here are the texts the enumeration's ToString is expected to give.
NUVRO_SCRIPT_STRUCT(InternalSupportTestClasses::Rule, "Tests.dll", "Tests", "InternalSupportRule")
{
    c.EnumValue("Sealed", InternalSupportTestClasses::Rule::Sealed);
    c.EnumValue("Open", InternalSupportTestClasses::Rule::Open);
}

// FindMethod looks these up by name and parameter count. The three cover the cases a delegate must
// tell apart: a value parameter, an object parameter and a static method.
NUVRO_SCRIPT_CLASS(InternalSupportTestClasses::Listener, ScriptRuntime::Object, "Tests.dll", "Tests", "InternalSupportListener")
{
    c.Method("TakeInt", &InternalSupportTestClasses::Listener::TakeInt);
    c.Method("TakeText", &InternalSupportTestClasses::Listener::TakeText);
    c.Method("Announce", &InternalSupportTestClasses::Listener::Announce);
}

namespace
{
using InternalSupportTestClasses::Listener;
using InternalSupportTestClasses::s_DelegateCalls;
using NuvroEngineInternal::DelegateHelpers;
int64_t s_EpochClockMicroseconds = 0;
// A plain function, because the clock is installed by its address; the time it gives is changed
// through the variable above.
int64_t ReadEpochTestClock()
{
    return s_EpochClockMicroseconds;
}

class InternalSupportTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Internal support tests"); }
    void TearDown() override
    {
        // The clock is set for the whole process, not for one test, so it is taken out here lest a
        // later test read the fixed time.
        System::SetDateTimeClock(nullptr);
        ScriptRuntime::Shutdown();
    }
};

TEST_F(InternalSupportTest, TheEpochIsTheUnixEpochInUtcAndTheCurrentTimeIsLocal)
{
    const ScriptRuntime::Field* epoch = ScriptRuntime::FindField(ScriptRuntime::ClassOf<NuvroEngine::EpochClock>(), "epoch");
    ASSERT_NE(nullptr, epoch);
    // The registered field must have the class library's own DateTime class as its type, not a
    // separate class of the same shape.
    EXPECT_EQ(ScriptRuntime::FindCorlibClass("System", "DateTime"), epoch->type.klass);
    // 719,162 days lie between 0001-01-01 and 1970-01-01; at 864,000,000,000 ticks of 100 ns a day
    // they make this number.
    EXPECT_EQ(621355968000000000, NuvroEngine::EpochClock::epoch.Ticks());
    EXPECT_EQ(System::DateTime::kUtc, NuvroEngine::EpochClock::epoch.GetKind());

    // Ten seconds after the epoch on the test clock, in the tests' zone (UTC).
    System::SetDateTimeClock(&ReadEpochTestClock);
    // 10,000,000 microseconds are 10 seconds, or 100,000,000 ticks, the distance from the epoch
    // expected below.
    s_EpochClockMicroseconds = 10000000;
    const System::DateTime now = NuvroEngine::EpochClock::currentTime();
    EXPECT_EQ(NuvroEngine::EpochClock::epoch.Ticks() + 10 * System::DateTime::kTicksPerSecond, now.Ticks());
    EXPECT_EQ(System::DateTime::kLocal, now.GetKind());
}

TEST_F(InternalSupportTest, TheInternalStackIsTheLibraryStack)
{
    auto stack = ScriptRuntime::New<NuvroEngineInternal::InternalStack>();
    EXPECT_TRUE(ScriptRuntime::ClassHasParent(ScriptRuntime::GetObjectClass(stack.Get()), ScriptRuntime::FindCorlibClass("System.Collections", "Stack")));
    auto item = System::String::New("top");
    stack->Push(item);
    // Compares the references, not the texts: the stack must give back the very object pushed.
    EXPECT_EQ(item.Get(), stack->Pop().Get());
    EXPECT_EQ(0, stack->Count());
}

TEST_F(InternalSupportTest, ATypeRuleFromAnEnumerationValueKeepsTheValuesName)
{
    using InternalSupportTestClasses::Rule;
    // The last row is a number no member has; its text is then the number itself, "9".
    const struct
    {
        Rule value;
        const char* rule;
    } cases[] = {
        {Rule::Open, "Open"},
        {Rule::Sealed, "Sealed"},
        {static_cast<Rule>(9), "9"},
    };
    for (const auto& c : cases)
    {
        // Enum::Of makes an enumeration object of the value, which selects the constructor that
        // stores the value's name rather than the one that takes a string.
        auto attribute = ScriptRuntime::New<NuvroEngineInternal::TypeRuleAttribute>(System::Enum::Of(c.value));
        EXPECT_EQ(c.rule, attribute->ToString()->ToUtf8());
    }
}

TEST_F(InternalSupportTest, DelegatesFromMethodRecordsCallThemAndAreKnownByTheirMethod)
{
    s_DelegateCalls.clear();
    ScriptRuntime::Class* klass = ScriptRuntime::ClassOf<Listener>();
    const ScriptRuntime::Method* takeInt = ScriptRuntime::FindMethod(klass, "TakeInt", 1);
    const ScriptRuntime::Method* takeText = ScriptRuntime::FindMethod(klass, "TakeText", 1);
    const ScriptRuntime::Method* announce = ScriptRuntime::FindMethod(klass, "Announce", 1);
    auto listener = ScriptRuntime::New<Listener>();

    // The argument types are given explicitly, since neither the method record nor the target lets
    // the compiler deduce them.
    auto bound = DelegateHelpers::CreateBoundDelegate<int32_t>(takeInt, listener);
    bound(4);
    DelegateHelpers::CreateBoundDelegate<ScriptRuntime::Ref<System::String>>(takeText, listener)(System::String::New("hi"));
    auto unbound = DelegateHelpers::CreateUnboundDelegate<int32_t>(announce);
    unbound(7);
    EXPECT_EQ((std::vector<std::string>{"take 4", "text hi", "announce 7"}), s_DelegateCalls);

    // The same method on the same target is the same callee; another method is not.
    EXPECT_TRUE(DelegateHelpers::GetMethodOf(bound) == DelegateHelpers::GetMethodOf(DelegateHelpers::CreateBoundDelegate<int32_t>(takeInt, listener)));
    // These two differ in both method and target: TakeInt on the listener, and the static Announce
    // on none.
    EXPECT_FALSE(DelegateHelpers::GetMethodOf(bound) == DelegateHelpers::GetMethodOf(unbound));
    EXPECT_EQ(takeInt, bound.RegisteredMethod());

    // Each row breaks one rule of binding: a missing method or target, an argument of the wrong
    // type, two arguments for a one-parameter method, or a static and an instance method swapped.
    // The calls are held in std::function because the lambdas capture the listener and the method
    // records by reference, which a plain function pointer cannot do.
    const struct
    {
        const char* what;
        std::function<void()> make;
        const char* raised;
    } refusals[] = {
        {"null method", [&] { DelegateHelpers::CreateBoundDelegate<int32_t>(nullptr, listener); }, "System.ArgumentNullException"},
        {"null target", [&] { DelegateHelpers::CreateBoundDelegate<int32_t>(takeInt, nullptr); }, "System.ArgumentNullException"},
        {"value for a text", [&] { DelegateHelpers::CreateBoundDelegate<int32_t>(takeText, listener); }, "System.ArgumentException"},
        {"two arguments", [&] { DelegateHelpers::CreateBoundDelegate<int32_t, int32_t>(takeInt, listener); }, "System.ArgumentException"},
        {"static method bound", [&] { DelegateHelpers::CreateBoundDelegate<int32_t>(announce, listener); }, "System.ArgumentException"},
        {"instance method unbound", [&] { DelegateHelpers::CreateUnboundDelegate<int32_t>(takeInt); }, "System.ArgumentException"},
        {"null method unbound", [&] { DelegateHelpers::CreateUnboundDelegate<int32_t>(nullptr); }, "System.ArgumentNullException"},
        {"method of a null delegate", [&] { DelegateHelpers::GetMethodOf(ScriptRuntime::Delegate<void(int32_t)>()); }, "System.NullReferenceException"},
    };
    // Compares the class name of the exception; the messages are left unchecked.
    for (const auto& c : refusals)
        EXPECT_EQ(c.raised, ScriptRuntime::ScriptExceptionRaisedBy(c.make)) << c.what;
}
} // namespace
