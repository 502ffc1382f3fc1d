/*
 * Exercises the scripting layer against a real runtime, with a few script classes registered here
 * under one test assembly. The fixture installs the hooks and starts a domain for each test, then
 * shuts the runtime down before taking the hooks away. Most tests make objects, strings or arrays
 * through the layer and compare what it reports with the known C++ layout, with handle records or
 * with the captured log. The last test runs without the fixture and covers handle records when no
 * runtime was started.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"

using ScriptRuntime::Ref;

namespace ScriptingTestClasses
{
// A script object standing for a native record: the record's address is its first field.
class TrackedState : public ScriptRuntime::Object
{
public:
    void* m_Record;
    // Ends at byte 28 of the object, after a 16-byte header and an 8-byte pointer; the class query
    // test expects the size rounded up to 32.
    float m_Weight;
};

// m_Built stays 0 until ctor has run, which tells an object that was only allocated from a
// constructed one.
class Sentinel : public ScriptRuntime::Object
{
public:
    void ctor() { m_Built = 1; }
    void* m_CachedPtr;
    int32_t m_Built;
};

// Its constructor always throws, for the tests of how constructor exceptions are returned or
// logged.
class Refusing : public ScriptRuntime::Object
{
public:
    void ctor() { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "not today"); }
};

// Two 4-byte integers make 8 bytes, the element size that the array test passes and computes
// addresses with.
struct Point
{
    int32_t x;
    int32_t y;
};
}

using namespace ScriptingTestClasses;

NUVRO_SCRIPT_CLASS(TrackedState, ScriptRuntime::Object, "Scripting.Tests.dll", "Tests", "TrackedState")
{
    // The fields are expected back from GetClassFields in this order, m_Record at index 0 and
    // m_Weight at index 1.
    c.Field("m_Record", &TrackedState::m_Record);
    c.Field("m_Weight", &TrackedState::m_Weight);
}
NUVRO_SCRIPT_CLASS(Sentinel, ScriptRuntime::Object, "Scripting.Tests.dll", "Tests", "Sentinel")
{
    c.Field("m_CachedPtr", &Sentinel::m_CachedPtr);
    c.Field("m_Built", &Sentinel::m_Built);
}
NUVRO_SCRIPT_CLASS(Refusing, ScriptRuntime::Object, "Scripting.Tests.dll", "Tests", "Refusing") {}
// Registered as a struct, so the layer must report it as a value type, unlike the classes above.
NUVRO_SCRIPT_STRUCT(Point, "Scripting.Tests.dll", "Tests", "Point")
{
    c.Field("x", &Point::x);
    c.Field("y", &Point::y);
}

namespace
{
class ScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks come first because the runtime takes its memory through them as soon as the
        // domain is set up.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Scripting Tests");
    }
    void TearDown() override
    {
        // The runtime must stop while the hooks are still in place: shutting down frees its heap
        // and forgets the engine's wrappers through them.
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    // Looks the class up anew on each call, as the domain is started and shut down around every
    // test.
    static ScriptingClassPtr Find(const char* name) { return Scripting::ClassFromName(ScriptRuntime::FindImage("Scripting.Tests.dll"), "Tests", name); }
};

// Fixes what callers may rely on when they pass null without checking: zero, null or an empty
// string, and no crash.
TEST_F(ScriptingTest, NullInputsGiveTheirStatedResults)
{
    EXPECT_EQ(0, Scripting::GetArrayLength(nullptr));
    EXPECT_EQ(0, ScriptArrays::GetLength(nullptr));
    EXPECT_EQ(nullptr, Scripting::ClassFromSystemType(nullptr));
    EXPECT_EQ(nullptr, Scripting::GetClassTypeObject(nullptr));
    EXPECT_EQ("", ScriptStrings::ToCoreString(static_cast<ScriptingStringPtr>(nullptr)));
    // Even the empty result for a null string carries the string label, so callers get the same
    // label on every path.
    EXPECT_EQ(kMemString, ScriptStrings::ToCoreString(static_cast<ScriptingStringPtr>(nullptr)).get_memory_label());
    EXPECT_EQ(nullptr, Scripting::GetOrCreateTrackedReference(nullptr, Find("TrackedState")));
    EXPECT_EQ(nullptr, Scripting::NewObject(nullptr));
    EXPECT_EQ(nullptr, Scripting::NewObjectForNative(nullptr, nullptr));
    EXPECT_EQ(nullptr, Scripting::GetHandleTarget(0));
    // Has no result to compare; the check is that the call returns.
    Scripting::RunConstructorLogged(nullptr);
    // Point is a plain struct and not an enum, so it has no enum base type.
    EXPECT_EQ(nullptr, Scripting::GetEnumBaseType(Find("Point")));
}

TEST_F(ScriptingTest, ClassQueriesForwardTheRuntimesMetadata)
{
    ScriptingClassPtr point = Find("Point");
    ScriptingClassPtr state = Find("TrackedState");
    ASSERT_NE(nullptr, point);
    EXPECT_STREQ("Point", Scripting::GetClassName(point));
    EXPECT_STREQ("Tests", Scripting::GetClassNamespace(point));
    // The assembly name comes without the .dll ending that the registration uses.
    EXPECT_STREQ("Scripting.Tests", Scripting::GetClassAssemblyName(point));
    EXPECT_TRUE(Scripting::ClassIsValueType(point));
    EXPECT_FALSE(Scripting::ClassIsValueType(state));
    // Both sizes are 8 for different reasons: Point is stored in the array by value as two 4-byte
    // integers, while a TrackedState element is a reference.
    EXPECT_EQ(8, Scripting::GetClassArrayElementSize(point));
    EXPECT_EQ(8, Scripting::GetClassArrayElementSize(state)) << "references take a pointer";
    EXPECT_EQ(32, Scripting::GetClassInstanceSize(state));
    EXPECT_EQ(8, Scripting::GetArrayClassElementSize(Scripting::GetArrayClass(point, 1)));
    // The parent is the runtime's base object class, which belongs to the core library's image and
    // not to the test assembly.
    EXPECT_EQ(Scripting::GetCorlibImage(), Scripting::GetClassImage(Scripting::GetClassParent(state)));
    EXPECT_EQ(nullptr, Scripting::GetClassDeclaringType(state));
    EXPECT_TRUE(ScriptClasses::IsSubclassOf(state, Scripting::GetClassParent(state)));

    ScriptingSystemTypeObjectPtr typeObject = Scripting::GetClassTypeObject(state);
    ASSERT_NE(nullptr, typeObject);
    EXPECT_EQ(typeObject, Scripting::GetClassTypeObject(state)) << "one type object per class";
    EXPECT_EQ(state, Scripting::ClassFromSystemType(typeObject));
    // An ordinary object is passed where a type object is expected; the answer must be null and
    // not a misread class.
    EXPECT_EQ(nullptr, Scripting::ClassFromSystemType(Scripting::NewObject(state))) << "not a System.Type";

    dynamic_array<ScriptingFieldPtr> fields;
    Scripting::GetClassFields(state, fields);
    ASSERT_EQ(2u, fields.size());
    EXPECT_STREQ("m_Record", Scripting::GetFieldName(fields[0]));
    // The first field follows the 16-byte object header, and the second follows the 8-byte
    // pointer: 16 + 8 = 24.
    EXPECT_EQ(16, Scripting::GetFieldOffset(fields[0]));
    EXPECT_EQ(24, Scripting::GetFieldOffset(fields[1]));
    EXPECT_EQ(fields[1], Scripting::GetFieldByName(state, "m_Weight"));
    EXPECT_EQ(ScriptRuntime::kTypeR4, Scripting::GetTypeKind(Scripting::GetFieldType(fields[1])));
    EXPECT_EQ(state, Scripting::GetFieldParent(fields[1]));
}

TEST_F(ScriptingTest, TypeNamesAndOutParameters)
{
    // The method's signature is put together by hand so that the out attribute can also be placed
    // on a by-value type.
    ScriptRuntime::ClassBuilder builder("Scripting.Tests.dll", "Tests", "Signatures");
    ScriptRuntime::Type byValueOut = ScriptRuntime::TypeOf<int32_t>();
    byValueOut.attributes = ScriptRuntime::kParamOut;
    ScriptRuntime::Type byRef = ScriptRuntime::TypeOf<int32_t*>();
    // Differs from byRef only in the attribute, so the pair shows that a reference alone does not
    // make an out parameter.
    ScriptRuntime::Type byRefOut = byRef;
    byRefOut.attributes = ScriptRuntime::kParamOut;
    ScriptRuntime::Type pointArray = ScriptRuntime::TypeOfClass(Scripting::GetArrayClass(Find("Point"), 1));
    ScriptingMethodPtr method =
        &builder.AddMethod("Fill", ScriptRuntime::TypeOf<void>(), {byValueOut, byRef, byRefOut, pointArray}, ScriptRuntime::kMethodStatic);

    struct Case
    {
        int index;
        bool byReference;
        bool out;
        const char* name;
    };
    const Case cases[] = {
        {0, false, false, "System.Int32"},  // attribute bit set on a by-value type: not out
        {1, true, false, "System.Int32&"},
        {2, true, true, "System.Int32&"},
        {3, false, false, "Tests.Point[]"},
    };
    for (const Case& test : cases)
    {
        ScriptingTypePtr type = Scripting::GetMethodParamType(method, test.index);
        EXPECT_EQ(test.byReference, Scripting::TypeIsByRef(type)) << test.index;
        EXPECT_EQ(test.out, Scripting::TypeIsOutParameter(type)) << test.index;
        // The name is handed over as a buffer of the caller's, so each turn gives it back through
        // Scripting::Free.
        char* name = Scripting::GetTypeName(type);
        EXPECT_STREQ(test.name, name);
        Scripting::Free(name);
    }
    // For the array parameter the query gives the element class, Point, and not the array class.
    EXPECT_EQ(Find("Point"), Scripting::GetTypeClassOrElementClass(Scripting::GetMethodParamType(method, 3)));
    // The four parameters have indices 0 to 3; one past the end gives null.
    EXPECT_EQ(nullptr, Scripting::GetMethodParamType(method, 4));
    EXPECT_EQ(4, Scripting::GetMethodParamCount(method));
    EXPECT_FALSE(Scripting::MethodIsInstance(method));
}

TEST_F(ScriptingTest, ObjectHandlesFollowTheirKinds)
{
    ScriptObjectHandle empty;
    // Acquiring null takes no handle, and releasing such a record afterwards must leave it empty.
    ScriptObjectHandle::Acquire(empty, nullptr, ScriptObjectHandle::kStrong);
    EXPECT_EQ(ScriptObjectHandle::kNoHandle, empty.handle);
    EXPECT_EQ(nullptr, empty.object);
    EXPECT_EQ(nullptr, empty.Resolve());
    ScriptObjectHandle::Release(empty);
    EXPECT_EQ(0, empty.kind);

    ScriptObjectHandle strong, weak, odd;
    {
        // The two raw pointers end with this block, so afterwards kept is held by the strong and
        // odd records, while lost has only a weak one.
        ScriptingObjectPtr kept = Scripting::NewObject(Find("Sentinel"));
        ScriptingObjectPtr lost = Scripting::NewObject(Find("Sentinel"));
        ScriptObjectHandle::AcquireStrong(strong, kept);
        ScriptObjectHandle::AcquireWeak(weak, lost);
        // 3 stands for a kind that is neither the strong nor the weak one.
        ScriptObjectHandle::Acquire(odd, kept, 3);
        EXPECT_EQ(nullptr, weak.object) << "weak records cache nothing";
        EXPECT_EQ(lost, weak.Resolve());
        EXPECT_EQ(3, odd.kind) << "the kind is kept as given";
        EXPECT_EQ(kept, odd.object) << "any kind but weak is strong";
    }
    ScriptingObjectPtr before = strong.Resolve();
    Scripting::CollectGarbage(Scripting::GetMaxGCGeneration());
    EXPECT_EQ(before, strong.Resolve());
    EXPECT_EQ(nullptr, weak.Resolve());
    // The object is gone but the handle is still taken, so a weak record needs its Release even
    // when it resolves to null.
    EXPECT_NE(ScriptObjectHandle::kNoHandle, weak.handle);
    ScriptObjectHandle::Release(strong);
    ScriptObjectHandle::Release(odd);
    ScriptObjectHandle::Release(weak);
    EXPECT_EQ(ScriptObjectHandle::kNoHandle, strong.handle);
    // With the strong and odd records released nothing holds the first object, and the count
    // reaches 0 without another collection being asked for.
    EXPECT_EQ(0u, ScriptRuntime::GetLiveObjectCount());
}

TEST_F(ScriptingTest, FreeHandleLeavesTheSlotAlone)
{
    ScriptObjectHandle record;
    ScriptObjectHandle::AcquireWeak(record, Scripting::NewObject(Find("Sentinel")));
    // FreeHandle gets this copy, so the record can show afterwards that neither value was changed.
    uint64_t slot = record.handle;
    Scripting::FreeHandle(slot);
    EXPECT_EQ(record.handle, slot);
    uint64_t none = ScriptObjectHandle::kNoHandle;
    // Freeing the empty handle value is allowed and does nothing to it.
    Scripting::FreeHandle(none);
    EXPECT_EQ(ScriptObjectHandle::kNoHandle, none);
}

// Covers both ways through GetOrCreateTrackedReference: a record that still resolves gives its
// object back, and one that does not gets a new object.
TEST_F(ScriptingTest, TrackedReferencesAreReusedOrMadeAgain)
{
    ScriptingClassPtr klass = Find("TrackedState");
    ScriptObjectHandle record;
    ScriptingObjectPtr first = Scripting::GetOrCreateTrackedReference(&record, klass);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(ScriptObjectHandle::kStrong, record.kind);
    // The new object points back at its record through its first field, which is why TrackedState
    // declares m_Record first.
    EXPECT_EQ(&record, static_cast<TrackedState*>(first)->m_Record);
    EXPECT_EQ(first, Scripting::GetOrCreateTrackedReference(&record, klass));

    // A weak record whose object died gets a new, strongly held object.
    ScriptObjectHandle::Release(record);
    ScriptObjectHandle::AcquireWeak(record, Scripting::NewObject(klass));
    // Only the weak record knows the object made above, so the collection takes it and leaves a
    // record that has a handle but no target.
    Scripting::CollectGarbage(0);
    ASSERT_EQ(nullptr, record.Resolve());
    ScriptingObjectPtr second = Scripting::GetOrCreateTrackedReference(&record, klass);
    ASSERT_NE(nullptr, second);
    // The record was weak before the call; making the object again also turns it into a strong
    // one.
    EXPECT_EQ(ScriptObjectHandle::kStrong, record.kind);
    EXPECT_EQ(second, record.object);
    EXPECT_EQ(&record, static_cast<TrackedState*>(second)->m_Record);
    EXPECT_EQ(0.0f, static_cast<TrackedState*>(second)->m_Weight) << "made without constructor";
    ScriptObjectHandle::Release(record);
}

TEST_F(ScriptingTest, ConstructorsRunOnRequestAndTheirExceptionsStayInScripts)
{
    ScriptingObjectPtr plain = Scripting::NewObject(Find("Sentinel"));
    // NewObject only allocates: the fields are zero and ctor has not run.
    EXPECT_EQ(0, static_cast<Sentinel*>(plain)->m_Built);
    // Begins as a made-up non-null value, so the null seen later proves that a successful call
    // clears it.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    ScriptingObjectPtr built = Scripting::NewObjectWithConstructor(Find("Sentinel"), &exception);
    EXPECT_EQ(1, static_cast<Sentinel*>(built)->m_Built);
    EXPECT_EQ(nullptr, exception);

    ScriptingObjectPtr refused = Scripting::NewObjectWithConstructor(Find("Refusing"), &exception);
    // The object is returned even though its constructor threw, so a caller has to test the
    // exception and not the result.
    EXPECT_NE(nullptr, refused);
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("InvalidOperationException", Scripting::GetClassName(Scripting::GetObjectClass(exception)));

    LogCapture capture;
    EXPECT_NE(nullptr, Scripting::NewObjectWithConstructorLogged(Find("Refusing")));
    EXPECT_EQ(1, capture.Count("not today"));
    Scripting::RunConstructorLogged(Scripting::NewObject(Find("Refusing")));
    // The capture has been open since before the first logged refusal, so the count covers both
    // calls.
    EXPECT_EQ(2, capture.Count("InvalidOperationException: not today"));

    ::Object native(kMemBaseObject);
    // Links the pair in both directions: the wrapper holds the native address, and the native
    // object's handle resolves to the wrapper.
    ScriptingObjectPtr wrapper = Scripting::NewObjectForNativeWithConstructor(Find("Sentinel"), &native, &exception);
    EXPECT_EQ(&native, Scripting::GetCachedPtr(wrapper));
    EXPECT_EQ(wrapper, native.GetScriptObjectHandle().Resolve());
    EXPECT_EQ(1, static_cast<Sentinel*>(wrapper)->m_Built);
    // The native side holds the wrapper's only reference: the test keeps one of its own to
    // look at the wrapper after the native side lets go.
    const ScriptRuntime::Ref<ScriptRuntime::Object> kept(wrapper);
    native.SetScriptWrapper(nullptr);
    // Letting go of the wrapper also clears its pointer to the native object, so a script that
    // still holds the wrapper cannot reach a native object that may be gone.
    EXPECT_EQ(nullptr, Scripting::GetCachedPtr(wrapper));
}

TEST_F(ScriptingTest, StringsConvertToEngineStrings)
{
    std::string longAscii(2000, 'x');
    // Lengths of 499 and 500 test both sides of that boundary, and 2000 lies well past it.
    std::string nearLimit(499, 'y');
    std::string atLimit(500, 'z');
    std::string wide;
    for (int i = 0; i < 300; ++i)
        wide += "\xE2\x82\xAC\xF0\x9F\x98\x80";  // 300 euro signs and 300 pairs: 900 units
    // The third text is split before its last letter because "e" is a hex digit and would
    // otherwise be read as part of the escape.
    const std::string cases[] = {"", "short", "Gr\xC3\xBC\xC3\x9F" "e", nearLimit, atLimit, longAscii, wide};
    for (const std::string& text : cases)
    {
        ScriptingStringPtr string = Scripting::NewStringWithLength(text.data(), static_cast<int>(text.size()));
        core::string converted = ScriptStrings::ToCoreString(string);
        EXPECT_EQ(text, converted) << text.size();
        EXPECT_EQ(kMemString, converted.get_memory_label());
        // The overload that takes the address of a string reference must give the same text.
        EXPECT_EQ(text, ScriptStrings::ToCoreString(&string));
    }
    ScriptingStringPtr euro = Scripting::NewString("\xE2\x82\xAC!");
    // Lengths count UTF-16 units: the euro sign is 3 bytes and the exclamation mark 1, yet the
    // string has 2 units.
    ASSERT_EQ(2, Scripting::GetStringLength(euro));
    EXPECT_EQ(u'\u20AC', Scripting::GetStringChars(euro)[0]);
    EXPECT_EQ(3, Scripting::GetStringLength(Scripting::NewStringWithLength("abcdef", 3)));
    // A null C string makes an empty script string and not a null one.
    EXPECT_EQ(0, Scripting::GetStringLength(Scripting::NewString(nullptr)));
}

TEST_F(ScriptingTest, ArraysLayElementsOutAfterTheHeader)
{
    ScriptingClassPtr point = Find("Point");
    ScriptingArrayPtr points = Scripting::NewArray(point, 8, 3);
    ASSERT_NE(nullptr, points);
    EXPECT_EQ(3, Scripting::GetArrayLength(points));
    EXPECT_EQ(3, Scripting::GetArrayLengthUnchecked(points));
    auto* second = static_cast<Point*>(Scripting::GetArrayElementAddress(points, 1, 8));
    // The elements begin 32 bytes into the array, so element 1 of 8 bytes lies at 32 + 1 * 8 = 40.
    EXPECT_EQ(reinterpret_cast<char*>(points) + 40, reinterpret_cast<char*>(second));
    // A new array starts with zeroed elements.
    EXPECT_EQ(0, second->x);
    {
        LogCapture capture;
        // A negative length gives null and one log line that names the length.
        EXPECT_EQ(nullptr, Scripting::NewArray(point, 8, -1));
        EXPECT_EQ(1, capture.Count("Could not create a script array of -1 elements."));
    }

    ScriptingClassPtr sentinel = Find("Sentinel");
    // The null in the middle must keep its place, so that the later items are not moved forward.
    ScriptingObjectPtr items[] = {Scripting::NewObject(sentinel), nullptr, Scripting::NewObject(sentinel)};
    ScriptingArrayPtr list = Scripting::NewObjectArrayFromList(items, 3, sentinel);
    EXPECT_EQ(items[0], Scripting::GetArrayElementPointer(list, 0));
    EXPECT_EQ(nullptr, Scripting::GetArrayElementPointer(list, 1));
    EXPECT_EQ(items[2], Scripting::GetArrayElementPointer(list, 2));
    EXPECT_EQ(Scripting::GetArrayClass(sentinel, 1), Scripting::GetObjectClass(list));

    // Elements written through the layer are held by the array.
    ScriptObjectHandle holder;
    // The strong record keeps the array alive through the collection; the array in turn has to
    // keep its elements.
    ScriptObjectHandle::AcquireStrong(holder, list);
    Scripting::SetArrayElementString(list, 1, Scripting::NewString("kept"));
    Scripting::CollectGarbage(0);
    EXPECT_EQ("kept", ScriptStrings::ToCoreString(Scripting::GetArrayElementPointer(list, 1)));
    // The one reference left on the first item is the array's own; the local items list holds raw
    // pointers that do not count.
    EXPECT_EQ(1u, Scripting::GetArrayElementPointer(list, 0)->RefCount());
    ScriptObjectHandle::Release(holder);
}

// In an array of one element only index 0 is valid. Writes just above and just below are logged
// and dropped, and the element keeps its null.
TEST_F(ScriptingTest, OutOfRangeElementWritesAreRefused)
{
    ScriptingArrayPtr list = Scripting::NewArray(Find("Sentinel"), 8, 1);
    LogCapture capture;
    Scripting::SetArrayElementPointer(list, 1, list);
    Scripting::SetArrayElementPointer(list, -1, list);
    EXPECT_EQ(2, capture.Count("Script array element index out of range"));
    EXPECT_EQ(nullptr, Scripting::GetArrayElementPointer(list, 0));
}

TEST_F(ScriptingTest, AttachScopeAttachesAWorkerThreadOnce)
{
    // The thread that started the domain counts as attached without a scope.
    EXPECT_TRUE(Scripting::IsThreadAttached());
    // Each flag starts as the opposite of what is expected, so a worker that did not get as far as
    // setting it fails the test.
    bool before = true, inside = false, same = false, after = false;
    // The worker only records what it sees; the checks follow on the test's own thread after join,
    // when the flags can be read without a race.
    std::thread worker([&] {
        before = Scripting::IsThreadAttached();
        ScriptingThreadPtr first;
        {
            ScriptingThreadAttachScope scope(Scripting::GetDomain());
            inside = Scripting::IsThreadAttached();
            first = Scripting::AttachThread(Scripting::GetDomain());
            // An attached worker must be able to allocate script objects.
            Scripting::NewObject(Find("Sentinel"));
        }
        {
            ScriptingThreadAttachScope again(Scripting::GetDomain());
            // The second scope finds the thread attached already, and attaching again gives the
            // same thread record as before.
            same = first == Scripting::AttachThread(Scripting::GetDomain());
        }
        after = Scripting::IsThreadAttached();
    });
    worker.join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(inside);
    EXPECT_TRUE(same);
    EXPECT_TRUE(after) << "the thread stays attached";
}

TEST_F(ScriptingTest, AttachScopeOpensAndClosesTheTemporaryMemoryScope)
{
    // The hooks are plain function pointers, so their lambdas cannot capture and the counters have
    // to be static.
    static int opened = 0, closed = 0;
    static int token = 0;
    Scripting::TempMemoryScopeHooks hooks;
    hooks.open = []() -> void* { ++opened; return &token; };
    // A close with the wrong scope adds 100, so the expected total of 1 checks the token as well
    // as the number of calls.
    hooks.close = [](void* scope) { closed += scope == &token ? 1 : 100; };
    Scripting::SetTempMemoryScopeHooks(hooks);
    {
        ScriptingThreadAttachScope scope(Scripting::GetDomain());
        EXPECT_EQ(1, opened);
        EXPECT_EQ(0, closed);
    }
    EXPECT_EQ(1, closed);
    // RemoveRuntimeHooks does not reset these hooks; left in place, they would be called by every
    // attach scope opened later.
    Scripting::SetTempMemoryScopeHooks(Scripting::TempMemoryScopeHooks());
}

TEST_F(ScriptingTest, LivenessWalkReportsObjectsOfTheFilterClass)
{
    ScriptingClassPtr sentinel = Find("Sentinel");
    ScriptingObjectPtr items[] = {Scripting::NewObject(sentinel), Scripting::NewObject(Find("TrackedState")), Scripting::NewObject(sentinel)};
    // The array is made for the parent class of Sentinel, so that it can hold the TrackedState
    // object as well.
    ScriptingArrayPtr root = Scripting::NewObjectArrayFromList(items, 3, Scripting::GetClassParent(sentinel));
    static int stops = 0, starts = 0;
    std::vector<ScriptingObjectPtr> found;
    ScriptingLivenessState state = Scripting::BeginLivenessCalculation(
        sentinel, 8, [](ScriptingObjectPtr* objects, int count, void* data) { static_cast<std::vector<ScriptingObjectPtr>*>(data)->insert(static_cast<std::vector<ScriptingObjectPtr>*>(data)->end(), objects, objects + count); },
        &found, [] { ++stops; }, [] { ++starts; });
    Scripting::CalculateLivenessFromRoot(root, state);
    Scripting::EndLivenessCalculation(state);
    // Of the three items only the two Sentinel objects match the filter; the TrackedState object
    // and the root array are left out.
    EXPECT_EQ(2u, found.size());
    // The walk must stop and restart the world once each, so that the two calls balance.
    EXPECT_EQ(1, stops);
    EXPECT_EQ(1, starts);
}

// Uses no fixture, so no runtime hooks are installed and the records work with the default
// backend.
TEST(ScriptingWithoutRuntime, HandleRecordsRememberTheirObject)
{
    // Engine code that never starts scripts still keeps its records consistent.
    ScriptObjectHandle record;
    // The address is made up, so the test holds only as long as the records compare and return the
    // pointer without reading through it.
    ScriptingObjectPtr fake = reinterpret_cast<ScriptingObjectPtr>(0x1000);
    ScriptObjectHandle::AcquireStrong(record, fake);
    EXPECT_TRUE(record.HasTarget());
    EXPECT_EQ(fake, record.Resolve());
    ScriptObjectHandle::Release(record);
    EXPECT_FALSE(record.HasTarget());
    // With no runtime started there is no domain, and attaching to a null one gives null.
    EXPECT_EQ(nullptr, Scripting::GetDomain());
    EXPECT_EQ(nullptr, Scripting::AttachThread(nullptr));
}
}
