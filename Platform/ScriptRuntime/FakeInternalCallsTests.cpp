// The fake call table that binding tests run against: what it records, what it returns,
// the records it leaves alone, the missing-method error of names nobody added and the
// engine's null-reference error for a receiver that is gone.

#include "Platform/ScriptRuntime/FakeInternalCalls.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using namespace ScriptRuntime;
using namespace TestScripts;

namespace
{
// Not derived from Object, so a pointer to it is logged as "&" rather than by class name.
struct FakeRecord
{
    int32_t first;
    float second;
};

class FakeInternalCallsTest : public ScriptRuntimeTest
{
protected:
    // What the body raised: "class: message", or "" when it returned.
    static std::string RaisedBy(const std::function<void()>& body)
    {
        // An empty error message still leaves "class: ", so it can't be mistaken for the "" of a
        // body that returned. Exceptions of other types pass through to the test framework.
        try
        {
            body();
        }
        catch (const ScriptException& exception)
        {
            return ExceptionClassName(exception.GetException()) + ": " + ExceptionMessage(exception.GetException());
        }
        return "";
    }
};

TEST_F(FakeInternalCallsTest, CallsAreRecordedWithReceiverAndArgumentsAndGiveTheScriptedResult)
{
    FakeInternalCalls fakes;
    // The receiver is the first C++ parameter but has no place in the signature text, which lists
    // three arguments for four parameters.
    fakes.Add<void(Object*, int32_t, int32_t, float)>("Tests.Light::Play(System.Int32,System.Int32,System.Single)");
    fakes.Add<int32_t(System::String*)>("Tests.Light::Hash(System.String)", [](System::String* text) {
        return text != nullptr ? text->Length() : -1;
    });
    fakes.Add<void(Object*, uint64_t, bool, double, Object*)>("Tests.Light::Mixed(System.UInt64,System.Boolean,System.Double,Tests.Node)");
    static InternalCall<void(Object*, int32_t, int32_t, float)> play("Tests.Light::Play(System.Int32,System.Int32,System.Single)");
    static InternalCall<int32_t(System::String*)> hash("Tests.Light::Hash(System.String)");
    static InternalCall<void(Object*, uint64_t, bool, double, Object*)> mixed("Tests.Light::Mixed(System.UInt64,System.Boolean,System.Double,Tests.Node)");

    Ref<Light> light = New<Light>();
    // A non-null pointer is enough to count as bound for the receiver check; the handle's own
    // address merely serves as one.
    light->m_CachedPtr = &light;
    Ref<Node> node = New<Node>();
    EXPECT_EQ(3, hash(System::String::New("Run").Get()));
    EXPECT_EQ(-1, hash(nullptr));
    play(light.Get(), 12, -1, -INFINITY);
    play(light.Get(), 0, 2, 0.25f);
    mixed(light.Get(), 44100, true, std::nan(""), node.Get());
    // Only the first parameter is checked as a receiver, so a null script object in last place is
    // logged as "null" and raises nothing.
    mixed(light.Get(), 0, false, 1e30, nullptr);

    // The texts follow call order and leave the receiver out, which is why the Play lines start at
    // 12 and 0.
    const std::vector<std::string> expected = {
        "Tests.Light::Hash(System.String) \"Run\"",
        "Tests.Light::Hash(System.String) null",
        "Tests.Light::Play(System.Int32,System.Int32,System.Single) 12 -1 -inf",
        "Tests.Light::Play(System.Int32,System.Int32,System.Single) 0 2 0.25",
        "Tests.Light::Mixed(System.UInt64,System.Boolean,System.Double,Tests.Node) 44100 true nan Tests.Node",
        "Tests.Light::Mixed(System.UInt64,System.Boolean,System.Double,Tests.Node) 0 false 1e+30 null",
    };
    EXPECT_EQ(expected, fakes.CallTexts());
    const std::vector<FakeCallRecord> calls = fakes.Calls();
    EXPECT_EQ(nullptr, calls[0].receiver) << "a string first is an argument, not a receiver";
    // Index 2 is the first Play call, after the two Hash calls.
    EXPECT_EQ(light.Get(), calls[2].receiver);
    EXPECT_EQ(2u, fakes.CountOf("Tests.Light::Play(System.Int32,System.Int32,System.Single)"));
    fakes.ClearCalls();
    EXPECT_TRUE(fakes.Calls().empty());
}

TEST_F(FakeInternalCallsTest, RecordsHandedByPointerAreLeftAsTheCallerMadeThemUnlessTheHandlerWrites)
{
    FakeInternalCalls fakes;
    fakes.Add<bool(Object*, int32_t, FakeRecord*)>("Tests.Light::Query(System.Int32,Tests.Record&)");
    fakes.Add<bool(Object*, int32_t, FakeRecord*)>("Tests.Light::Fill(System.Int32,Tests.Record&)", [](Object*, int32_t layer, FakeRecord* record) {
        record->first = layer;
        return true;
    });
    static InternalCall<bool(Object*, int32_t, FakeRecord*)> query("Tests.Light::Query(System.Int32,Tests.Record&)");
    static InternalCall<bool(Object*, int32_t, FakeRecord*)> fill("Tests.Light::Fill(System.Int32,Tests.Record&)");
    Ref<Light> light = New<Light>();
    light->m_CachedPtr = &light;

    // Both fields start non-zero, so a fake that cleared the record would be noticed as well as
    // one that wrote to it.
    FakeRecord record{5, 2.5f};
    EXPECT_FALSE(query(light.Get(), 3, &record)) << "no handler: the default result";
    EXPECT_EQ(5, record.first);
    EXPECT_EQ(2.5f, record.second);
    EXPECT_TRUE(fill(light.Get(), 3, &record));
    // The handler copies the layer, 3, over the 5 that the first call left in place.
    EXPECT_EQ(3, record.first);
    EXPECT_EQ("Tests.Light::Query(System.Int32,Tests.Record&) 3 &", fakes.CallTexts()[0]);
}

TEST_F(FakeInternalCallsTest, ANameNobodyAddedRaisesTheMissingMethodErrorUntilItIsAdded)
{
    FakeInternalCalls fakes;
    static InternalCall<int32_t(int32_t)> later("Tests.Light::Later(System.Int32)");
    // Two attempts show that a failed lookup isn't remembered as final: the second raises the same
    // error, and the slot can still resolve once the name is added.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ("System.MissingMethodException: Tests.Light::Later(System.Int32)", RaisedBy([] { later(1); })) << attempt;
    fakes.Add<int32_t(int32_t)>("Tests.Light::Later(System.Int32)", [](int32_t value) { return value * 2; });
    EXPECT_EQ(8, later(4)) << "the next call finds the call added meanwhile";
}

TEST_F(FakeInternalCallsTest, AReceiverThatIsGoneRaisesTheEnginesEmptyNullReferenceError)
{
    FakeInternalCalls fakes;
    // Counts handler runs, so the test can tell a call that was refused from one that was
    // answered.
    int calls = 0;
    fakes.Add<float(Object*)>("Tests.Light::get_range()", [&](Object*) {
        ++calls;
        return 2.0f;
    });
    // Static() sets a flag on the entry after registration. That is early enough, because the
    // trampoline reads the flag on each call.
    fakes.Add<float(Object*)>("Tests.Light::Static(Tests.Light)", [&](Object*) { return 3.0f; }).Static();
    fakes.Add<float(Object*)>("Tests.Node::get_value()", [&](Object*) { return 4.0f; });
    static InternalCall<float(Object*)> range("Tests.Light::get_range()");
    static InternalCall<float(Object*)> isStatic("Tests.Light::Static(Tests.Light)");
    static InternalCall<float(Object*)> value("Tests.Node::get_value()");

    Ref<Light> light = New<Light>();
    light->m_CachedPtr = &light;
    // Its native pointer is never set, which must count the same as one that has been cleared.
    Ref<Light> unbound = New<Light>();
    Ref<Node> node = New<Node>();
    EXPECT_EQ(2.0f, range(light.Get()));
    // Clearing the pointer imitates an engine object destroyed while its script object is still
    // referenced.
    light->m_CachedPtr = nullptr;
    const struct
    {
        const char* what;
        std::function<void()> body;
        std::string raised;
    } cases[] = {
        {"destroyed", [&] { range(light.Get()); }, "System.NullReferenceException: "},
        {"never bound", [&] { range(unbound.Get()); }, "System.NullReferenceException: "},
        {"null", [&] { range(nullptr); }, "System.NullReferenceException: "},
        {"static call", [&] { EXPECT_EQ(3.0f, isStatic(nullptr)); }, ""},
        {"plain script object", [&] { EXPECT_EQ(4.0f, value(node.Get())); }, ""},
    };
    // A body that returns normally gives "", which is what the last two cases expect.
    for (const auto& c : cases)
        EXPECT_EQ(c.raised, RaisedBy(c.body)) << c.what;
    EXPECT_EQ(1, calls) << "the handler never runs for a missing receiver";
    // One answered call before the table plus five cases make six. The three that raise are
    // included because the trampoline records before it raises.
    EXPECT_EQ(6u, fakes.Calls().size()) << "calls that raise are recorded too";
}

TEST_F(FakeInternalCallsTest, WithRecordingOffCallsStillAnswerAndCheckTheirReceiverButLeaveNoRecord)
{
    FakeInternalCalls fakes;
    fakes.Add<float(Object*, int32_t)>("Tests.Light::Scaled(System.Int32)", [](Object*, int32_t value) { return 2.0f * float(value); });
    static InternalCall<float(Object*, int32_t)> scaled("Tests.Light::Scaled(System.Int32)");
    Ref<Light> light = New<Light>();
    light->m_CachedPtr = &light;

    fakes.SetRecording(false);
    // The handler still runs and gives 2 * 3 = 6, although no record is kept.
    EXPECT_EQ(6.0f, scaled(light.Get(), 3));
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { scaled(nullptr, 1); }));
    EXPECT_TRUE(fakes.Calls().empty());
    fakes.SetRecording(true);
    EXPECT_EQ(8.0f, scaled(light.Get(), 4));
    // Only the call made after recording was switched back on appears; the two before it aren't
    // added later.
    EXPECT_EQ(std::vector<std::string>{"Tests.Light::Scaled(System.Int32) 4"}, fakes.CallTexts());
}

TEST_F(FakeInternalCallsTest, ATableGivesUpItsTrampolinesSoTheNextTableStartsAfresh)
{
    // Three rounds of 40 fakes need 120 slots, but a signature has 48. If tables kept their slots,
    // the ninth Add of the second round would raise "too many fake internal calls of one
    // signature".
    for (int round = 0; round < 3; ++round)
    {
        // Declared inside the loop so that its destructor frees the slots before the next round
        // begins.
        FakeInternalCalls fakes;
        for (int i = 0; i < 40; ++i)
            fakes.Add<int32_t(int32_t)>(("Tests.Light::Call" + std::to_string(i) + "(System.Int32)").c_str(), [i](int32_t value) { return value + i; });
        // The static slot keeps the function it resolved in the first round. Add takes the lowest
        // free slot, so once the slots are freed Call39 lands on the same trampoline again, and
        // the kept function reaches the new round's handler.
        static InternalCall<int32_t(int32_t)> last("Tests.Light::Call39(System.Int32)");
        // Call39 adds 39 to its argument: 1 + 39 = 40 in round 0, then 41 and 42.
        EXPECT_EQ(40 + round, last(1 + round));
    }
}
} // namespace
