/*
 * Drives ScriptMethodCall against a small script class whose methods are native functions,
 * checking how arguments are stored, counted, copied and passed on, and how results and exceptions
 * come back. The registration blocks bind Receiver's functions to names, the fixture turns a name
 * into a method handle, and a test then adds arguments in parameter order and invokes. Some
 * receiver functions report through the shared string s_Seen, the others through a return value or
 * an exception. s_Seen is overwritten, never cleared, so a test has to compare it right after the
 * call that wrote it.
 */
#include "Runtime/Scripting/ScriptMethodCall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

using ScriptRuntime::Ref;

namespace ScriptMethodCallTestClasses
{
// Passed by value to TakeReferences, while the tests hand AddStruct its address. Both fields show
// up in s_Seen, so 4 and 9 must arrive as "4,9".
struct Pair
{
    int32_t a;
    int32_t b;
};
enum class Shade : int32_t
{
    // Not zero, so an enum argument that arrived as an empty slot would read 0 in s_Seen instead
    // of 7.
    Dark = 7,
};

// Holds the text of the latest TakeValues or TakeReferences call. It keeps the old text if an
// invoke never reaches the method.
std::string s_Seen;

// The static functions are called without a target; Scaled is the one that needs an instance.
class Receiver : public ScriptRuntime::Object
{
public:
    // Mixes integer and floating parameters of different widths, so a value read from the wrong
    // slot or at the wrong width changes the text. std::to_string writes true as 1 and floating
    // values with six decimals.
    static void TakeValues(bool flag, int32_t number, float single, double wide, Shade shade, int64_t big, intptr_t address, uint64_t huge)
    {
        s_Seen = std::to_string(flag) + " " + std::to_string(number) + " " + std::to_string(single) + " " + std::to_string(wide) + " " +
                 std::to_string(static_cast<int32_t>(shade)) + " " + std::to_string(big) + " " + std::to_string(address) + " " + std::to_string(huge);
    }
    // Accepts null for text and other, reported as "null" and 0, but reads numbers and writes
    // through out directly, so callers must supply an array and an out slot.
    static void TakeReferences(Ref<System::String> text, Ref<Receiver> other, Pair pair, Ref<ScriptRuntime::Array<int32_t>> numbers,
                               Ref<System::String>* out)
    {
        s_Seen = (text.Get() != nullptr ? text->ToUtf8() : std::string("null")) + " " + std::to_string(other.Get() != nullptr) + " " +
                 std::to_string(pair.a) + "," + std::to_string(pair.b) + " " + std::to_string(numbers->Length());
        *out = System::String::New("filled");
    }
    static bool IsPositive(int32_t value) { return value > 0; }
    static int32_t Twice(int32_t value) { return value * 2; }
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    // Has no return value to give: it ends by raising, which leaves the caller of
    // InvokeReturningBool with the fallback answer.
    static bool FailBool() { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no bool"); }
    static void Fail() { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "refused"); }
    // Has as many parameters as a call has argument slots, and every one counts in the sum: 1 to
    // 12 give 78.
    static int32_t Twelve(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h, int32_t i, int32_t j, int32_t k,
                          int32_t l)
    {
        return a + b + c + d + e + f + g + h + i + j + k + l;
    }
    // Reads the target's field, so a right answer also proves that the target object arrived: 6
    // times 7 is 42.
    int32_t Scaled(int32_t factor) { return m_Value * factor; }

    int32_t m_Value;
};
}

using namespace ScriptMethodCallTestClasses;

// Fields are bound by member pointer, so the registered names and the C++ members have to be
// changed together.
NUVRO_SCRIPT_STRUCT(Pair, "MethodCall.Tests.dll", "Tests", "Pair")
{
    c.Field("a", &Pair::a);
    c.Field("b", &Pair::b);
}
// The body is empty because an enum has no fields to bind; TakeValues uses the type as a
// parameter.
NUVRO_SCRIPT_STRUCT(Shade, "MethodCall.Tests.dll", "Tests", "Shade") {}
// The names bound here are the ones the tests look up, so renaming a method means changing both
// this list and the string in the test.
NUVRO_SCRIPT_CLASS(Receiver, ScriptRuntime::Object, "MethodCall.Tests.dll", "Tests", "Receiver")
{
    c.Field("m_Value", &Receiver::m_Value);
    c.Method("TakeValues", &Receiver::TakeValues);
    c.Method("TakeReferences", &Receiver::TakeReferences);
    c.Method("IsPositive", &Receiver::IsPositive);
    c.Method("Twice", &Receiver::Twice);
    c.Method("Add", &Receiver::Add);
    c.Method("FailBool", &Receiver::FailBool);
    c.Method("Fail", &Receiver::Fail);
    c.Method("Twelve", &Receiver::Twelve);
    c.Method("Scaled", &Receiver::Scaled);
}

namespace
{
// Resolves the registered class and its methods for the tests.
class ScriptMethodCallTest : public ScriptHostTest
{
protected:
    static ScriptingClassPtr ReceiverClass() { return ScriptRuntime::ClassOf<Receiver>(); }
    // Looks up by name whatever the parameters are, so a second overload under the same name on
    // Receiver would make the result ambiguous.
    static ScriptingMethodPtr Method(const char* name) { return Scripting::GetMethodByNameAnyParams(ReceiverClass(), name); }
};

// Adds one argument of each value kind, in the parameter order of TakeValues, then compares the
// received text and the recorded kinds.
TEST_F(ScriptMethodCallTest, ValueArgumentsArriveFromTheCallsOwnSlots)
{
    ScriptMethodCall call(Method("TakeValues"));
    call.AddBool(true);
    call.AddInt(-3);
    // This value and the 2.25 below are exact in binary, so their six-decimal texts have no
    // rounding in them.
    call.AddFloat(1.5f);
    call.AddDouble(2.25);
    call.AddEnum(7);
    // Outside the 32-bit range, so a slot cut to 32 bits would print another number.
    call.AddInt64(-5000000000);
    call.AddIntPtr(4096);
    // Above 9223372036854775807, the largest signed 64-bit value, so treating it as signed would
    // print a negative number.
    call.AddUInt64(18000000000000000000ull);
    // Starts as a non-null marker that is never dereferenced: finding null afterwards proves that
    // Invoke wrote the slot, which a slot starting at null could not show.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    EXPECT_EQ(nullptr, call.Invoke(&exception)) << "void methods answer null";
    EXPECT_EQ(nullptr, exception) << "the slot is cleared";
    EXPECT_EQ("1 -3 1.500000 2.250000 7 -5000000000 4096 18000000000000000000", s_Seen);
    const ScriptMethodCall::ArgumentKind kinds[] = {ScriptMethodCall::kArgumentBool,  ScriptMethodCall::kArgumentInt,   ScriptMethodCall::kArgumentFloat,
                                                    ScriptMethodCall::kArgumentDouble, ScriptMethodCall::kArgumentEnum, ScriptMethodCall::kArgumentInt64,
                                                    ScriptMethodCall::kArgumentIntPtr, ScriptMethodCall::kArgumentUInt64};
    // The kinds stay readable after the invoke and follow the order of adding.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kinds[i], call.GetArgumentKind(i)) << i;
}

// Covers arguments that are passed by address or as objects, first with all of them present, then
// with an existing script string and a null object.
TEST_F(ScriptMethodCallTest, ReferenceArgumentsArePassedAsTheyAre)
{
    Ref<Receiver> other = ScriptRuntime::New<Receiver>();
    Pair pair{4, 9};
    Ref<ScriptRuntime::Array<int32_t>> numbers = ScriptRuntime::NewArray<int32_t>(3);
    ScriptingObjectPtr out = nullptr;

    ScriptMethodCall call(Method("TakeReferences"));
    call.AddString("text");
    call.AddObject(other.Get());
    call.AddStruct(&pair);
    call.AddArray(numbers.Get());
    // TakeReferences stores its new string through this address, so out changes during Invoke.
    call.AddOutArgument(&out);
    call.Invoke();
    EXPECT_EQ("text 1 4,9 3", s_Seen);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ("filled", ScriptStrings::ToCoreString(out));
    // The same variable serves as out slot for the second call, so this string is released before
    // the pointer is overwritten.
    ScriptRuntime::Release(out);

    ScriptMethodCall managed(Method("TakeReferences"));
    Ref<System::String> existing = System::String::New("kept");
    managed.AddManagedString(existing.Get());
    // Fills the place of the Receiver parameter. A null string is passed as a null pointer, so the
    // method sees no object and reports 0.
    managed.AddString(nullptr);
    managed.AddStruct(&pair);
    managed.AddArray(numbers.Get());
    managed.AddOutArgument(&out);
    managed.Invoke();
    EXPECT_EQ("kept 0 4,9 3", s_Seen);
    ScriptRuntime::Release(out);
}

// Both constructors taking a name do their own lookup: one on the class of a target object, the
// other on a class given directly, which suits the static Twice.
TEST_F(ScriptMethodCallTest, InstanceCallsFindTheirMethodByNameOnTheTargetsClass)
{
    Ref<Receiver> receiver = ScriptRuntime::New<Receiver>();
    receiver->m_Value = 6;
    ScriptMethodCall call(receiver.Get(), "Scaled");
    call.AddInt(7);
    EXPECT_EQ(42, call.InvokeReturningInt());

    ScriptMethodCall byClass(ReceiverClass(), "Twice");
    byClass.AddInt(21);
    EXPECT_EQ(42, byClass.InvokeReturningInt());
}

// The slots are full after twelve arguments. Further ones are dropped with a log entry each and
// leave the count and the stored values untouched.
TEST_F(ScriptMethodCallTest, AThirteenthArgumentIsRefusedAndNothingIsWrittenPastTheSlots)
{
    ScriptMethodCall call(Method("Twelve"));
    // Distinct values that add up to 78, so a slot overwritten by a later add would alter the sum.
    for (int i = 1; i <= 12; ++i)
        call.AddInt(i);
    LogCapture log;
    call.AddInt(1000);
    call.AddString("also refused");
    // One entry for the refused integer and one for the refused string: the limit holds for
    // different kinds of argument.
    EXPECT_EQ(2, log.Count("at most 12 arguments"));
    EXPECT_EQ(12, call.GetArgumentCount());
    EXPECT_EQ(78, call.InvokeReturningInt());
}

// Add has two parameters, so neither zero nor three arguments make it callable. Clamping drops the
// third argument, answers the new count of 2, and the call then gives 1 + 2 = 3.
TEST_F(ScriptMethodCallTest, CallabilityComparesTheArgumentCountAndClampingLowersIt)
{
    ScriptMethodCall none(Method("Add"));
    EXPECT_FALSE(none.IsCallable());
    ScriptMethodCall three(Method("Add"));
    three.AddInt(1);
    three.AddInt(2);
    three.AddInt(3);
    EXPECT_FALSE(three.IsCallable());
    EXPECT_EQ(2, three.ClampArgumentCount());
    EXPECT_EQ(2, three.GetArgumentCount());
    EXPECT_TRUE(three.IsCallable());
    EXPECT_EQ(3, three.InvokeReturningInt());
}

// The count and the kinds are kept together: every kind reads back as added, in every
// position, also after the count was lowered or the arguments replaced by a copy's, and
// the values added after that arrive.
TEST_F(ScriptMethodCallTest, KindsReadBackAsAddedAfterClampingAndCopying)
{
    // This and s_Slot are static because the build functions are plain function pointers: a lambda
    // converts to one only without captures, and such a lambda can still name static variables.
    static int32_t s_Int = 0;
    static ScriptingObjectPtr s_Slot = nullptr;
    struct Case
    {
        const char* name;
        const char* method;
        // Performs the adds, clamps and copies of one case on a call that is already bound to the
        // case's method.
        void (*build)(ScriptMethodCall& call);
        std::vector<ScriptMethodCall::ArgumentKind> kinds;
        int result; // of the Add method; -1 when not invoked
    };
    const Case cases[] = {
        {"the first twelve kinds", "Twelve",
         [](ScriptMethodCall& c) {
             // Twelve different kinds, one per slot. They do not match the integer parameters of
             // Twelve, so the case is only read back and not invoked.
             c.AddBool(true);
             c.AddInt(1);
             c.AddFloat(2);
             c.AddDouble(3);
             c.AddManagedString(nullptr);
             c.AddObject(nullptr);
             c.AddStruct(&s_Int);
             c.AddArray(nullptr);
             c.AddEnum(4);
             c.AddInt64(5);
             c.AddIntPtr(6);
             c.AddUInt64(7);
         },
         {ScriptMethodCall::kArgumentBool, ScriptMethodCall::kArgumentInt, ScriptMethodCall::kArgumentFloat, ScriptMethodCall::kArgumentDouble,
          ScriptMethodCall::kArgumentString, ScriptMethodCall::kArgumentObject, ScriptMethodCall::kArgumentStruct, ScriptMethodCall::kArgumentArray,
          ScriptMethodCall::kArgumentEnum, ScriptMethodCall::kArgumentInt64, ScriptMethodCall::kArgumentIntPtr, ScriptMethodCall::kArgumentUInt64},
         -1},
        {"the last kind in the last place, a thirteenth refused", "Twelve",
         [](ScriptMethodCall& c) {
             // Eleven equal kinds and then the out kind in slot twelve show that the last position
             // is stored without disturbing its neighbours; the integer after it is refused,
             // leaving twelve kinds.
             for (int i = 0; i < 11; ++i)
                 c.AddUInt64(uint64_t(i));
             c.AddOutArgument(&s_Slot);
             c.AddInt(13);
         },
         {ScriptMethodCall::kArgumentUInt64, ScriptMethodCall::kArgumentUInt64, ScriptMethodCall::kArgumentUInt64, ScriptMethodCall::kArgumentUInt64,
          ScriptMethodCall::kArgumentUInt64, ScriptMethodCall::kArgumentUInt64, ScriptMethodCall::kArgumentUInt64, ScriptMethodCall::kArgumentUInt64,
          ScriptMethodCall::kArgumentUInt64, ScriptMethodCall::kArgumentUInt64, ScriptMethodCall::kArgumentUInt64, ScriptMethodCall::kArgumentOut},
         -1},
        {"clamped, then one added in the dropped one's place", "Add",
         [](ScriptMethodCall& c) {
             // Clamping to Add's two parameters drops the 9, and the 2 takes its place as an
             // integer. Three arguments are then held, but Add uses the first two: 40 + 1 = 41.
             c.AddInt(40);
             c.AddInt(1);
             c.AddUInt64(9);
             c.ClampArgumentCount();
             c.AddInt(2);
         },
         {ScriptMethodCall::kArgumentInt, ScriptMethodCall::kArgumentInt, ScriptMethodCall::kArgumentInt},
         41},
        {"clamped, emptied by an empty copy, then refilled", "Add",
         [](ScriptMethodCall& c) {
             // Four out arguments are clamped to two, and copying from a call without arguments
             // brings the count to 0. The integers then start at slot 0 again and give 30 + 12 =
             // 42, with no out kind left behind.
             c.AddOutArgument(&s_Slot);
             c.AddOutArgument(&s_Slot);
             c.AddOutArgument(&s_Slot);
             c.AddOutArgument(&s_Slot);
             c.ClampArgumentCount();
             c.CopyArguments(ScriptMethodCall(nullptr));
             c.AddInt(30);
             c.AddInt(12);
         },
         {ScriptMethodCall::kArgumentInt, ScriptMethodCall::kArgumentInt},
         42},
        {"a copy of fewer onto more, then one added", "Add",
         [](ScriptMethodCall& c) {
             // Copying a single argument over three lowers the count to 1, so the 6 lands in slot
             // 1, where an out argument was before: 5 + 6 = 11.
             c.AddOutArgument(&s_Slot);
             c.AddOutArgument(&s_Slot);
             c.AddOutArgument(&s_Slot);
             ScriptMethodCall source(nullptr);
             source.AddInt(5);
             c.CopyArguments(source);
             c.AddInt(6);
         },
         {ScriptMethodCall::kArgumentInt, ScriptMethodCall::kArgumentInt},
         11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptMethodCall call(Method(c.method));
        LogCapture log;
        c.build(call);
        // Stops the test on a mismatch because the loop below uses the call's count to index the
        // expected kinds.
        ASSERT_EQ(int(c.kinds.size()), call.GetArgumentCount());
        for (int i = 0; i < call.GetArgumentCount(); ++i)
            EXPECT_EQ(c.kinds[size_t(i)], call.GetArgumentKind(i)) << i;
        if (c.result >= 0)
        {
            EXPECT_EQ(c.result, call.InvokeReturningInt());
        }
    }
}

// One argument for two parameters: Invoke reports the mismatch through the exception slot, whereas
// InvokeIfCallable skips the call without raising.
TEST_F(ScriptMethodCallTest, TooFewArgumentsRaiseAParameterCountExceptionInsteadOfRunning)
{
    ScriptMethodCall call(Method("Add"));
    call.AddInt(1);
    call.logExceptions = false;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, call.Invoke(&exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("TargetParameterCountException", Scripting::GetClassName(Scripting::GetObjectClass(exception)));
    // The slot still holds the exception of the previous call here, so the null found below shows
    // that a skipped call clears it too.
    EXPECT_EQ(nullptr, call.InvokeIfCallable(&exception)) << "not callable";
    EXPECT_EQ(nullptr, exception);
}

// A call that once held more arguments keeps their old pointers past its count: none
// of them may reach a method whose parameters outnumber the arguments now held.
TEST_F(ScriptMethodCallTest, ArgumentsForgottenByACopyAreNeverPassed)
{
    struct Case
    {
        const char* name;
        // Passed on to InvokeReturningInt, where it says that the arguments are boxed objects to
        // be converted first.
        bool convertArguments;
    } const cases[] = {{"prepared arguments", false}, {"boxed arguments", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t one = 1;
        ScriptMethodCall shorter(Method("Add"));
        // The argument has to match the chosen mode: a boxed integer for conversion, a plain one
        // otherwise.
        if (c.convertArguments)
            shorter.AddObject(ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &one));
        else
            shorter.AddInt(one);
        ScriptMethodCall call(Method("Add"));
        call.AddInt(20);
        call.AddInt(22);
        // Leaves one argument where two were. If the old pointer to 22 were still passed, Add
        // would answer 1 + 22 = 23 instead of raising.
        call.CopyArguments(shorter);
        call.logExceptions = false;
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(0, call.InvokeReturningInt(&exception, c.convertArguments));
        ASSERT_NE(nullptr, exception);
        EXPECT_STREQ("TargetParameterCountException", Scripting::GetClassName(Scripting::GetObjectClass(exception)));
    }
}

// A call without a method can still take arguments. Each of the five operations before the log
// check adds one entry and gives its empty answer; clamping answers 0 although an argument was
// added.
TEST_F(ScriptMethodCallTest, AnEmptyMethodLogsAndAnswersNullZeroOrFalse)
{
    LogCapture log;
    ScriptMethodCall call(static_cast<ScriptingMethodPtr>(nullptr));
    call.AddInt(3);
    EXPECT_EQ(nullptr, call.Invoke());
    EXPECT_FALSE(call.InvokeReturningBool());
    EXPECT_EQ(0, call.InvokeReturningInt());
    EXPECT_FALSE(call.IsCallable());
    EXPECT_EQ(0, call.ClampArgumentCount());
    EXPECT_EQ(5, log.Count("Failed to call function because it was null"));
    // An unknown name gives a call with a null method, not a failure in the constructor. A null
    // target below ends the same way.
    ScriptMethodCall missing(ReceiverClass(), "NoSuchMethod");
    EXPECT_EQ(nullptr, missing.GetMethod());
    // The cast selects the constructor that takes an object; a class can be given in the same
    // place.
    ScriptMethodCall nullTarget(static_cast<ScriptingObjectPtr>(nullptr), "Scaled");
    EXPECT_EQ(nullptr, nullTarget.GetMethod());
}

// Each half has its own LogCapture scope, so the record counts are not mixed up.
TEST_F(ScriptMethodCallTest, AnExceptionIsLoggedAgainstTheContextUnlessLoggingIsOff)
{
    {
        LogCapture log;
        ScriptMethodCall call(Method("Fail"));
        call.contextInstanceID = 1234;
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(nullptr, call.Invoke(&exception));
        EXPECT_NE(nullptr, exception) << "the exception stays in the slot";
        // Has to stop the test when it fails, since the checks below read the first record.
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ(1234, log.Records()[0].instanceID);
        EXPECT_EQ(0x420100, log.Records()[0].mode);
        EXPECT_NE(std::string::npos, log.Records()[0].message.find("refused"));
    }
    {
        LogCapture log;
        ScriptMethodCall call(Method("Fail"));
        // Switches off the log entry only; the exception is still handed back through the slot.
        call.logExceptions = false;
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(nullptr, call.Invoke(&exception));
        ASSERT_NE(nullptr, exception);
        EXPECT_STREQ("InvalidOperationException", Scripting::GetClassName(Scripting::GetObjectClass(exception)));
        EXPECT_TRUE(log.Records().empty());
    }
}

// The wrappers turn the returned box into a plain value. When the method raises there is no box,
// so false or 0 is answered and the slot tells this apart from a real false or 0.
TEST_F(ScriptMethodCallTest, ReturnedValuesAreReadFromTheBoxAndExceptionsGiveFalseOrZero)
{
    ScriptMethodCall positive(Method("IsPositive"));
    positive.AddInt(5);
    EXPECT_TRUE(positive.InvokeReturningBool());
    ScriptMethodCall negative(Method("IsPositive"));
    negative.AddInt(-5);
    EXPECT_FALSE(negative.InvokeReturningBool());

    ScriptMethodCall failing(Method("FailBool"));
    failing.logExceptions = false;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_FALSE(failing.InvokeReturningBool(&exception));
    EXPECT_NE(nullptr, exception);
    ScriptMethodCall failingInt(Method("Fail"));
    failingInt.logExceptions = false;
    // Fail returns void, yet the integer wrapper still answers 0. Invoking clears the slot first,
    // so the exception found below is from this call and not from FailBool.
    EXPECT_EQ(0, failingInt.InvokeReturningInt(&exception));
    EXPECT_NE(nullptr, exception);
}

TEST_F(ScriptMethodCallTest, ConvertedArgumentsAreBoxedValues)
{
    int32_t a = 40;
    int32_t b = 2;
    ScriptingObjectPtr boxedA = ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &a);
    ScriptingObjectPtr boxedB = ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &b);
    ScriptMethodCall call(Method("Add"));
    call.AddObject(boxedA);
    call.AddObject(boxedB);
    // The second argument asks for conversion, so Add receives 40 and 2 and not the addresses of
    // the boxes; null means that no exception is wanted back.
    EXPECT_EQ(42, call.InvokeReturningInt(nullptr, true));
}

// Copying replaces the arguments already held. Values move into the copy's own slots, while for
// objects the same pointer is carried over.
TEST_F(ScriptMethodCallTest, CopiedArgumentsOwnTheirValues)
{
    ScriptMethodCall source(Method("Add"));
    source.AddInt(30);
    source.AddInt(12);
    ScriptMethodCall copy(Method("Add"));
    // Replaced by the copy and not kept in front: otherwise the count would be 3 and the sum 1 +
    // 30.
    copy.AddInt(1);
    copy.CopyArguments(source);
    source.ClampArgumentCount();
    EXPECT_EQ(2, copy.GetArgumentCount());
    EXPECT_NE(source.GetArgumentPointers()[0], copy.GetArgumentPointers()[0]) << "values point at the copy's own slots";
    EXPECT_EQ(42, copy.InvokeReturningInt());

    copy.CopyArguments(copy);
    EXPECT_EQ(2, copy.GetArgumentCount()) << "copying onto itself changes nothing";

    // Written over the stored bool through its argument pointer, to give a byte that is neither 0
    // nor 1. The copy then holds 0, so a bool is compared with 1 and not copied bit by bit.
    uint8_t notOne = 2;
    ScriptMethodCall flags(Method("IsPositive"));
    flags.AddBool(true);
    *static_cast<uint8_t*>(const_cast<void*>(flags.GetArgumentPointers()[0])) = notOne;
    ScriptMethodCall flagsCopy(Method("IsPositive"));
    flagsCopy.CopyArguments(flags);
    EXPECT_EQ(0, *static_cast<const uint8_t*>(flagsCopy.GetArgumentPointers()[0])) << "only a byte of 1 copies as true";

    Ref<Receiver> object = ScriptRuntime::New<Receiver>();
    ScriptMethodCall references(Method("TakeReferences"));
    references.AddObject(object.Get());
    ScriptMethodCall referencesCopy(Method("TakeReferences"));
    referencesCopy.CopyArguments(references);
    // For an object the argument pointer is the object's address, not that of a slot, so both
    // calls have to show the same one.
    EXPECT_EQ(static_cast<void*>(object.Get()), referencesCopy.GetArgumentPointers()[0]);
    EXPECT_EQ(ScriptMethodCall::kArgumentObject, referencesCopy.GetArgumentKind(0));
}
} // namespace
