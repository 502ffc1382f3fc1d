/*
 * Exercises the argument and array conversions against a running script host, with a small wrapper
 * class registered for the purpose. The raising functions are run through RaisedByMarshalling,
 * which turns a script exception into plain strings that the tests compare. Other tests look at
 * addresses and allocation counts, because the promise there is that nothing is copied or
 * allocated. Tests that depend on a class lookup by assembly name first open a manager listing the
 * assemblies they need.
 */
#include "Runtime/Scripting/ScriptingMarshalling.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

using ScriptRuntime::Ref;

namespace ScriptingMarshallingTestClasses
{
// A wrapper class of engine objects, as the core module's Object is.
class MarshalledObject : public ScriptRuntime::Object
{
public:
    // Registered by name below; the object array test sets it by hand.
    void* m_CachedPtr;
};

// What a raise carried, copied into strings so that it can be compared after the exception has
// been handled.
struct Raised
{
    std::string className;
    std::string message;
    std::string parameter;
};

// Runs body and reports the script exception it threw, or the class name "(none)" when it threw
// nothing. Only ScriptException is caught; other C++ exceptions pass through to the test
// framework.
template<typename Body>
Raised RaisedByMarshalling(Body&& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        Raised raised;
        raised.className = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
        const auto* thrown = static_cast<const System::Exception*>(exception.GetException());
        // A null message and an empty one both become "", so the cases cannot tell them apart.
        raised.message = thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "";
        // The cast below is unchecked, so the parameter name is read only after the class name
        // shows an argument exception. For other classes parameter stays empty.
        if (raised.className == "System.ArgumentNullException" || raised.className == "System.ArgumentException")
        {
            const auto* argument = static_cast<const System::ArgumentException*>(exception.GetException());
            raised.parameter = argument->m_ParamName.Get() != nullptr ? argument->m_ParamName->ToUtf8() : "";
        }
        return raised;
    }
    return Raised{"(none)", "", ""};
}

// The length is in UTF-16 units, the measure in which the stack buffer's limit is given.
Ref<System::String> UnitsOf(size_t count, char16_t unit)
{
    return System::String::NewUtf16(std::u16string(count, unit));
}
} // namespace ScriptingMarshallingTestClasses

using namespace ScriptingMarshallingTestClasses;

NUVRO_SCRIPT_CLASS(MarshalledObject, ScriptRuntime::Object, "Tests.dll", "Tests", "MarshalledObject")
{
    c.Field("m_CachedPtr", &MarshalledObject::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}

namespace
{
class ScriptingMarshallingTest : public ScriptHostTest
{
};

TEST_F(ScriptingMarshallingTest, StringArgumentsAreNullTextOrEmptyStringAndConvertOnFirstUse)
{
    ScriptStringArgument none(nullptr);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(nullptr, none.GetText()) << "a call that forwards the text sees null";
    EXPECT_STREQ("", none.GetString().c_str()) << "a call that forwards the engine string sees \"\"";

    // An empty script string is not a null one: its text is a valid pointer to "".
    Ref<System::String> emptyText = System::String::New("");
    ScriptStringArgument empty(emptyText.Get());
    ASSERT_NE(nullptr, empty.GetText());
    EXPECT_STREQ("", empty.GetText());

    // The accented letter is one UTF-16 unit and two UTF-8 bytes; the last character is a
    // surrogate pair that must be joined into one sequence of four bytes.
    Ref<System::String> accented = System::String::NewUtf16(u"caf\u00e9 \U0001F600");
    ScriptStringArgument text(accented.Get());
    EXPECT_EQ(std::string("caf\xc3\xa9 \xf0\x9f\x98\x80"), text.GetString().c_str());
    // Both sides are char pointers, so this compares addresses: equal ones show that the second
    // call returned the buffer already made.
    EXPECT_EQ(text.GetText(), text.GetString().c_str()) << "converted once";
}

TEST_F(ScriptingMarshallingTest, StringsUpTo499UnitsConvertOnTheStack)
{
    struct Case
    {
        size_t units;
        char16_t unit;
        uint64_t temporaryAllocations;
    };
    // The cases sit on both sides of the limit, 499 being the last length without a temporary
    // allocation and 500 the first with one. The euro sign takes three bytes, so its 499 units
    // give 1497 bytes and still allocate nothing: units count, not bytes.
    const Case cases[] = {{499, u'a', 0}, {499, u'\u20ac', 0}, {500, u'a', 1}, {2000, u'\u20ac', 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.units);
        Ref<System::String> text = UnitsOf(c.units, c.unit);
        // Opened after the script string is built, so that only allocations of the conversion are
        // counted.
        AllocationCountScope counts;
        ScriptStringArgument argument(text.Get());
        // The conversion happens in this call and not in the constructor, so it has to come before
        // the count is read.
        const size_t bytes = argument.GetString().size();
        EXPECT_EQ(c.temporaryAllocations, counts.Count(kMemTempAlloc));
        EXPECT_EQ(c.units * (c.unit == u'a' ? 1 : 3), bytes);
    }
}

TEST_F(ScriptingMarshallingTest, ArrayViewsPointIntoScriptMemoryAndFreeNothing)
{
    ScriptingArrayView<int64_t> none(nullptr);
    EXPECT_EQ(0u, none.size());
    EXPECT_EQ(nullptr, none.data());

    ScriptingClassPtr longClass = ScriptRuntime::FindClass(ScriptRuntime::FindImage("corlib.dll"), "System", "Int64");
    ASSERT_NE(nullptr, longClass);
    // An array of length 0 is a different input from a null reference, but must give the same
    // empty view.
    Ref<ScriptRuntime::ArrayObject> emptyArray(ScriptRuntime::AllocateArray(longClass, 0));
    ScriptingArrayView<int64_t> empty(emptyArray.Get());
    EXPECT_EQ(0u, empty.size());
    EXPECT_EQ(nullptr, empty.data());

    Ref<ScriptRuntime::ArrayObject> values(ScriptRuntime::AllocateArray(longClass, 3));
    // Set before the view exists; reading 77 again at the end shows that neither making nor
    // destroying the view disturbed the elements.
    static_cast<int64_t*>(values->Data())[2] = 77;
    {
        // The inner scope ends the view before the last checks, while values still holds the
        // array.
        ScriptingArrayView<int64_t> view(values.Get());
        ASSERT_EQ(3u, view.size());
        EXPECT_EQ(values->Data(), view.data()) << "no copy";
        EXPECT_FALSE(view.Get().owns_data());
        view.data()[0] = 5;
    }
    EXPECT_EQ(5, static_cast<int64_t*>(values->Data())[0]) << "the view wrote into the script array, which outlives it";
    EXPECT_EQ(77, static_cast<int64_t*>(values->Data())[2]);
}

TEST_F(ScriptingMarshallingTest, ReceiverChecksRaiseTheirOwnKinds)
{
    Ref<MarshalledObject> unbound = ScriptRuntime::New<MarshalledObject>();
    struct Case
    {
        const char* name;
        std::function<void()> call;
        Raised expected;
    };
    // The first two cases differ in input but expect the same exception, and the last two differ
    // from them in parameter name or message.
    const Case cases[] = {
        {"null engine object", [] { Scripting::RequireNativeObject(nullptr); }, {"System.NullReferenceException", "", ""}},
        {"unbound engine object", [&] { Scripting::RequireNativeObject(unbound.Get()); }, {"System.NullReferenceException", "", ""}},
        {"null self pointer", [] { Scripting::RequireSelfPointer(nullptr); }, {"System.ArgumentNullException", "", "_nuvro_self"}},
        {"null pointer check", [] { Scripting::CheckNullPointer(nullptr); }, {"System.NullReferenceException", "(null)", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Raised raised = RaisedByMarshalling(c.call);
        EXPECT_EQ(c.expected.className, raised.className);
        // The message of ArgumentNullException is not compared, so the empty text in that case's
        // row is only a filler.
        if (c.expected.className != "System.ArgumentNullException")
        {
            EXPECT_EQ(c.expected.message, raised.message);
        }
        EXPECT_EQ(c.expected.parameter, raised.parameter);
    }
    // The passing side of the checks: a pointer or reference that is not null comes back
    // unchanged.
    int self = 0;
    EXPECT_EQ(&self, Scripting::RequireSelfPointer(&self));
    Ref<MarshalledObject> named = ScriptRuntime::New<MarshalledObject>();
    EXPECT_EQ(named.Get(), Scripting::CheckNullPointer(named.Get()));
}

TEST_F(ScriptingMarshallingTest, ObjectArraysBecomeCachedPointersInIndexOrder)
{
    ScriptingClassPtr objectClass = ScriptRuntime::ClassOf<MarshalledObject>();
    Ref<ScriptRuntime::ArrayObject> array(ScriptRuntime::AllocateArray(objectClass, 3));
    // The addresses of two ints take the place of native objects. The conversion copies the cached
    // pointers without following them, so no engine object is needed.
    int first = 0;
    int third = 0;
    Ref<MarshalledObject> a = ScriptRuntime::New<MarshalledObject>();
    Ref<MarshalledObject> c = ScriptRuntime::New<MarshalledObject>();
    a->m_CachedPtr = &first;
    c->m_CachedPtr = &third;
    Scripting::SetArrayElementPointer(array.Get(), 0, a.Get());
    // Index 1 is left unset to serve as the null element between two bound ones; it must keep its
    // place so that the third stays at index 2.
    Scripting::SetArrayElementPointer(array.Get(), 2, c.Get());

    dynamic_array<::Object*> natives(kMemTempAlloc);
    Scripting::ScriptingObjectArrayToNative(array.Get(), natives);
    ASSERT_EQ(3u, natives.size());
    EXPECT_EQ(reinterpret_cast<::Object*>(&first), natives[0]);
    EXPECT_EQ(nullptr, natives[1]) << "a null element";
    EXPECT_EQ(reinterpret_cast<::Object*>(&third), natives[2]);
    // Cleared while the ints still exist, so that no wrapper is left holding the address of a
    // local variable.
    a->m_CachedPtr = nullptr;
    c->m_CachedPtr = nullptr;

    dynamic_array<::Object*> untouched(kMemTempAlloc);
    Scripting::ScriptingObjectArrayToNative(nullptr, untouched);
    EXPECT_TRUE(untouched.empty());
}

TEST_F(ScriptingMarshallingTest, AMissingElementClassIsLoggedThenRefused)
{
    // The core module is left out of the list, which is what makes the lookup of Plane fail.
    MakeOpenManager({"corlib.dll", "Tests.dll"});
    const float planes[2][4] = {{0, 1, 0, 2}, {1, 0, 0, 3}};
    ScriptingClassPtr floatClass = ScriptRuntime::FindClass(ScriptRuntime::FindImage("corlib.dll"), "System", "Single");
    // Eight floats are room for exactly two planes of four.
    Ref<ScriptRuntime::ArrayObject> out(ScriptRuntime::AllocateArray(floatClass, 8));

    LogCapture log;
    const Raised raised = RaisedByMarshalling(
        [&] { Scripting::StructArrayToScripting(planes, 2, sizeof(planes[0]), out.Get(), "NuvroEngine.CoreModule.dll", "NuvroEngine", "Plane"); });
    EXPECT_EQ("System.ArgumentException", raised.className);
    EXPECT_EQ("Cannot unmarshal. No scripting class type for element!", raised.message);
    ASSERT_EQ(1, log.Count("Unable to find type"));
    EXPECT_EQ("Unable to find type [NuvroEngine.CoreModule.dll]NuvroEngine.Plane", log.Records()[0].message);

    // With the class there the values land at the start of the array.
    Scripting::StructArrayToScripting(planes, 2, sizeof(planes[0]), out.Get(), "Tests.dll", "Tests", "MarshalledObject");
    // Two values of 16 bytes fill all eight floats, so element 7 is planes[1][3], which is 3. The
    // named class only has to exist, so a class unrelated to planes will do.
    EXPECT_EQ(3.0f, static_cast<float*>(out->Data())[7]);
    // With a count of 0 the function returns before it uses the array, so null is accepted here.
    Scripting::StructArrayToScripting(planes, 0, sizeof(planes[0]), nullptr, "Tests.dll", "Tests", "MarshalledObject");
}

TEST_F(ScriptingMarshallingTest, StringListsBecomeScriptStringArraysOfTheirCount)
{
    // The string class is looked up in the core library, so that assembly has to be listed.
    MakeOpenManager({"corlib.dll"});
    dynamic_array<core::string> strings(kMemTempAlloc);
    strings.push_back(core::string("caf\xc3\xa9", kMemString));
    strings.push_back(core::string("", kMemString));
    ScriptingArrayPtr array = Scripting::StringArrayToScripting(strings);
    // Keeps the new array referenced during the checks.
    Ref<ScriptRuntime::Object> held(array);
    ASSERT_EQ(2, Scripting::GetArrayLength(array));
    // The five UTF-8 bytes of the source become four UTF-16 units.
    EXPECT_EQ(u"caf\u00e9", std::u16string(Scripting::GetStringChars(Scripting::GetArrayElementPointer(array, 0))));
    EXPECT_EQ(0, Scripting::GetStringLength(Scripting::GetArrayElementPointer(array, 1)));
}
} // namespace
