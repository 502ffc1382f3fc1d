// The core families' internal calls as scripts reach them: preferences over the
// application's store, property names, the list helpers, analytics with and without a
// service, the inert player connection and the forced crashes.

#include "PlatformBindings/Core/CoreBindings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

#include "Modules/NuvroAnalytics/TestAnalyticsService.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Logging/LogAssert.h"
#include "PlatformBindings/Core/ManagedTempMem.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

// The address and thread checkers catch a fault themselves, report it and exit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORE_BINDINGS_TEST_SANITIZER_CATCHES_FAULTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The feature test sits in a nested condition because a compiler without __has_feature could not
// parse it in the line above. Where neither branch applies the macro stays undefined, which the
// #if in the death test reads as 0.
#define CORE_BINDINGS_TEST_SANITIZER_CATCHES_FAULTS 1
#endif
#endif

namespace CoreBindingsTestHelpers
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;
using ObjectPtr = ScriptRuntime::Object*;
using ObjectRef = Ref<ScriptRuntime::Object>;

// Texts handed to the calls as raw pointers, kept alive until the test's runtime shuts down:
// a text released after that would reach a runtime that is gone.
std::vector<Ref<System::String>> s_KeptTexts;

// The reference stored in s_KeptTexts owns the text, so the raw pointer outlives this call. Growth
// of the vector moves the references, not the texts they refer to, so pointers handed out earlier
// stay good.
ObjectPtr Text(const char* text)
{
    s_KeptTexts.push_back(System::String::New(text));
    return s_KeptTexts.back().Get();
}

// A null reference gives "(null)" so that a comparison with "" tells an empty text from no text.
// The cast is unchecked: pass only results that are strings.
std::string Utf8Of(const ObjectRef& text)
{
    return text.Get() != nullptr ? static_cast<System::String*>(text.Get())->ToUtf8() : "(null)";
}

// Gives the full class name of the script exception the body throws, namespace included, or ""
// when it throws none. Any other C++ exception passes through and fails the test.
std::string CoreRaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}

// One entry per callback, made of the step number and the state of the store at that moment, so
// the order and the timing are checked together. It outlives a test, hence the clear in SetUp.
std::vector<std::string> s_DeleteAllSteps;
void NoteDeleteAll(int32_t step)
{
    s_DeleteAllSteps.push_back(std::to_string(step) + (NSUserDefaults::standardUserDefaults().dictionaryRepresentationKeys().empty() ? " empty" : " filled"));
}

// Serves as the debug-break hook, so that the break ends the process by a signal the death test
// can name.
void TrapForDeath()
{
    std::raise(SIGTRAP);
}

// An event-data object whose first field is its native record.
class EventData : public ScriptRuntime::Object
{
public:
    // Holds either null or the address of a test's local variable; nothing here owns or frees it.
    void* m_Ptr;
};
} // namespace CoreBindingsTestHelpers

using namespace CoreBindingsTestHelpers;

NUVRO_SCRIPT_CLASS(EventData, ScriptRuntime::Object, "Tests.dll", "Tests", "CoreBindingsEventData")
{
    c.Field("m_Ptr", &EventData::m_Ptr);
}

namespace
{
class CoreBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        s_DeleteAllSteps.clear();
    }
    void TearDown() override
    {
        ManagedTempMem::RemoveScopeHooks();
        // Has to come before the base TearDown, which ends the runtime these texts are released
        // into.
        s_KeptTexts.clear();
        ScriptHostTest::TearDown();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so its folders stand for
    // as long as the preferences are in use.
    FoundationTestFolders m_Folders;
};

// These objects are constructed before main, ahead of the registration in SetUp, so the names can
// only be resolved later, when a call is made. Script strings go in as raw object pointers, and a
// returned object comes back in a counted reference.
InternalCall<bool(ObjectPtr, int32_t)> s_TrySetInt("NuvroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
InternalCall<bool(ObjectPtr, float)> s_TrySetFloat("NuvroEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)");
// The doubled "Set" is part of the registered name, and the text has to match it.
InternalCall<bool(ObjectPtr, ObjectPtr)> s_TrySetString("NuvroEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
InternalCall<int32_t(ObjectPtr, int32_t)> s_GetInt("NuvroEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
InternalCall<float(ObjectPtr, float)> s_GetFloat("NuvroEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
InternalCall<ObjectRef(ObjectPtr, ObjectPtr)> s_GetString("NuvroEngine.PlayerPrefs::GetString(System.String,System.String)");
InternalCall<bool(ObjectPtr)> s_HasKey("NuvroEngine.PlayerPrefs::HasKey(System.String)");
InternalCall<void(ObjectPtr)> s_DeleteKey("NuvroEngine.PlayerPrefs::DeleteKey(System.String)");
InternalCall<void()> s_DeleteAll("NuvroEngine.PlayerPrefs::DeleteAll()");
InternalCall<void()> s_Save("NuvroEngine.PlayerPrefs::Save()");

// Each read passes a default that differs from the stored value, so a returned default shows that
// the value was missing or of another kind.
TEST_F(CoreBindingsTest, PreferenceKeysMapAtSignsAndReadsKeepToTheirKind)
{
    EXPECT_TRUE(s_TrySetInt(Text("level@1"), 5));
    EXPECT_EQ(5, s_GetInt(Text("level_1"), -1)) << "\"@\" and \"_\" address one value";
    EXPECT_TRUE(s_TrySetFloat(Text("volume"), 0.5f));
    EXPECT_EQ(-1, s_GetInt(Text("volume"), -1)) << "a float is not read as an int";
    EXPECT_EQ(-2.0f, s_GetFloat(Text("level_1"), -2.0f)) << "an int is not read as a float";
    EXPECT_EQ(0.5f, s_GetFloat(Text("volume"), 0.0f));

    EXPECT_TRUE(s_TrySetString(Text("name"), nullptr));
    EXPECT_TRUE(s_HasKey(Text("name")));
    EXPECT_EQ("", Utf8Of(s_GetString(Text("name"), Text("fallback")))) << "a null value is stored as \"\"";
    // The key exists but holds the text "", so the int read falls back to its default, 7.
    EXPECT_EQ(7, s_GetInt(Text("name"), 7));
    EXPECT_EQ("", Utf8Of(s_GetString(Text("missing"), nullptr))) << "a null default reads as \"\"";

    // Written under a null key and read under "": getting 9 rather than the default 0 shows that
    // both reach one value.
    EXPECT_TRUE(s_TrySetInt(nullptr, 9));
    EXPECT_EQ(9, s_GetInt(Text(""), 0)) << "a null key is the empty key";
    // Deleted under "@" and looked up under "_", so the mapping is shown to hold for deletion too.
    s_DeleteKey(Text("level@1"));
    EXPECT_FALSE(s_HasKey(Text("level_1")));
    // Deleting an absent key has no result to check; the test needs it to return without raising.
    s_DeleteKey(Text("never written"));
}

TEST_F(CoreBindingsTest, DeleteAllEmptiesTheApplicationsWholeStoreBetweenItsObservers)
{
    s_TrySetInt(Text("score"), 3);
    // Written past the PlayerPrefs calls, straight into the application's defaults. DeleteAll has
    // to remove this key as well, which the empty key list at the end confirms.
    NSUserDefaults::standardUserDefaults().setInteger(1, "written.elsewhere.in.the.application");
    // Puts the two values on disk first. Without this the store might be found empty after the
    // reset merely because nothing had ever been written.
    s_Save();
    // Lies in the preferences folder of the same test home, under another application's name, so a
    // deletion reaching beyond the application's own file would show here.
    const std::string otherApplication = m_Folders.Home() + "/Library/Preferences/com.other.application.plist";
    const std::string otherBytes = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><integer>1</integer></dict></plist>";
    FoundationTestFolders::WriteFile(otherApplication, otherBytes);

    // The callback hears step 0 while the store is still filled and step 1 once it is empty. It is
    // removed right after the call because the callback list is global and would carry it into
    // later tests.
    GetPlayerPrefsDeleteAllCallbacks().Register(&NoteDeleteAll);
    s_DeleteAll();
    GetPlayerPrefsDeleteAllCallbacks().Unregister(&NoteDeleteAll);
    EXPECT_EQ((std::vector<std::string>{"0 filled", "1 empty"}), s_DeleteAllSteps);
    EXPECT_FALSE(s_HasKey(Text("score")));

    NSUserDefaults::resetStandardUserDefaults();  // as after a restart: the store was written
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().dictionaryRepresentationKeys().empty());
    std::ifstream other(otherApplication, std::ios::binary);
    EXPECT_EQ(otherBytes, std::string(std::istreambuf_iterator<char>(other), std::istreambuf_iterator<char>()))
        << "another application's defaults are left alone";
}

TEST_F(CoreBindingsTest, PropertyNamesAreTheCrcOfTheUtf8Bytes)
{
    InternalCall<void(ObjectPtr, int32_t*)> fromString("NuvroEngine.PropertyNameUtils::PropertyNameFromString_Injected(System.String,NuvroEngine.PropertyName&)");
    // Computes the expected value independently with zlib. The unsigned 32-bit checksum is
    // reinterpreted as signed because the script side keeps the id as an int; the checksum of no
    // bytes is 0, which matches the null and empty cases below.
    const auto crcOf = [](const std::string& bytes) {
        return static_cast<int32_t>(static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()))));
    };
    // Starts at -1 so that the expected 0 must have been written by the call.
    int32_t id = -1;
    fromString(nullptr, &id);
    EXPECT_EQ(0, id);
    id = -1;
    fromString(Text(""), &id);
    EXPECT_EQ(0, id);
    const std::string longText(700, 'q');
    // The second text has four characters but five UTF-8 bytes, so a checksum over characters
    // would differ. The 700-byte text shows that the whole length is covered.
    for (const std::string& text : {std::string("_MainTex"), std::string("caf\xc3\xa9"), longText})
    {
        fromString(Text(text.c_str()), &id);
        EXPECT_EQ(crcOf(text), id) << text.substr(0, 12);
    }
}

TEST_F(CoreBindingsTest, ResizingAListStaysWithinItsItems)
{
    using IntList = System::Collections::Generic::List<int32_t>;
    InternalCall<void(ObjectPtr, int32_t)> resize("NuvroEngine.NoAllocHelpers::Internal_ResizeList(System.Object,System.Int32)");
    InternalCall<ObjectRef(ObjectPtr)> extract("NuvroEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)");
    Ref<IntList> list = ScriptRuntime::New<IntList>();
    for (int32_t i = 0; i < 3; ++i)
        list->Add(i);
    // Read from the list rather than assumed, since growth decides how much room three items get.
    const int32_t capacity = list->Capacity();
    // The count may rise up to the capacity without an Add, and the capacity itself is still
    // accepted.
    resize(list.Get(), capacity);
    EXPECT_EQ(capacity, list->Count());
    resize(list.Get(), 1);
    EXPECT_EQ(1, list->Count());
    // The nearest values outside the accepted range on either side: one below 0 and one above the
    // capacity.
    for (int32_t bad : {-1, capacity + 1})
    {
        EXPECT_EQ("System.ArgumentOutOfRangeException", CoreRaisedBy([&] { resize(list.Get(), bad); })) << bad;
        EXPECT_EQ(1, list->Count()) << "the list is unchanged";
    }
    // The extracted array is the list's storage, so its length is the capacity although the count
    // is 1 by now.
    ObjectRef items = extract(list.Get());
    ASSERT_NE(nullptr, items.Get());
    EXPECT_EQ(capacity, static_cast<ScriptRuntime::ArrayObject*>(items.Get())->Length());
    EXPECT_EQ(nullptr, extract(nullptr).Get());
    // The two calls treat a null list differently: extracting gives null, resizing raises.
    EXPECT_EQ("System.NullReferenceException", CoreRaisedBy([&] { resize(nullptr, 0); }));
}

TEST_F(CoreBindingsTest, WithoutAnAnalyticsServiceEventsAreRefusedAndTheConnectionIsInert)
{
    InternalCall<bool()> isInitialized("NuvroEngine.Analytics.Analytics::IsInitialized()");
    InternalCall<int32_t(ObjectPtr)> sendEvent("NuvroEngine.Analytics.Analytics::SendCustomEvent(NuvroEngine.Analytics.CustomEventData)");
    InternalCall<int32_t(ObjectPtr)> sendName("NuvroEngine.Analytics.Analytics::SendCustomEventName(System.String)");
    EXPECT_FALSE(isInitialized());
    Ref<EventData> empty = ScriptRuntime::New<EventData>();
    // Event data with a null record and no event data at all are answered with the same result, 6.
    EXPECT_EQ(6, sendEvent(empty.Get())) << "event data without its native record";
    EXPECT_EQ(6, sendEvent(nullptr));
    // Only a result other than 0 is required here; the exact refusal is left open.
    EXPECT_NE(0, sendName(Text("battle_won")));

    InternalCall<bool()> isConnected("NuvroEngine.PlayerConnectionInternal::IsConnected()");
    InternalCall<bool(ObjectPtr, ObjectPtr, int32_t)> trySend("NuvroEngine.PlayerConnectionInternal::TrySendMessage(System.String,System.Byte[],System.Int32)");
    InternalCall<void(ObjectPtr, ObjectPtr, int32_t)> send("NuvroEngine.PlayerConnectionInternal::SendMessage(System.String,System.Byte[],System.Int32)");
    InternalCall<void(ObjectPtr)> registerName("NuvroEngine.PlayerConnectionInternal::RegisterInternal(System.String)");
    EXPECT_FALSE(isConnected());
    EXPECT_FALSE(trySend(Text("4fa3"), nullptr, 0));
    // This call and the next return nothing, so the test only shows that they come back without
    // raising, even for a null name.
    send(Text("4fa3"), nullptr, 0);
    registerName(nullptr);
}

TEST_F(CoreBindingsTest, AnInstalledAnalyticsServiceReceivesTheEventsAndAnswersThem)
{
    InternalCall<bool()> isInitialized("NuvroEngine.Analytics.Analytics::IsInitialized()");
    InternalCall<int32_t(ObjectPtr)> sendEvent("NuvroEngine.Analytics.Analytics::SendCustomEvent(NuvroEngine.Analytics.CustomEventData)");
    InternalCall<int32_t(ObjectPtr)> sendName("NuvroEngine.Analytics.Analytics::SendCustomEventName(System.String)");
    // Constructing the service is enough to install it: nothing else happens before IsInitialized
    // answers true.
    TestAnalyticsService service;
    // The service answers with this value, and the 5 expected below is the same value passed
    // through to the script unchanged.
    service.result = kAnalyticsResultTooManyRequests;
    EXPECT_TRUE(isInitialized());
    EXPECT_EQ(5, sendName(Text("battle_won")));
    EXPECT_EQ(5, sendName(nullptr));
    EXPECT_EQ((std::vector<std::string>{"battle_won", ""}), service.names) << "a null name is the empty name";

    // Only the address matters: the last check compares it with the pointer the service received.
    int nativeRecord = 0;
    Ref<EventData> data = ScriptRuntime::New<EventData>();
    data->m_Ptr = &nativeRecord;
    EXPECT_EQ(5, sendEvent(data.Get()));
    data->m_Ptr = nullptr;
    EXPECT_EQ(6, sendEvent(data.Get())) << "no native record: refused before the service";
    // Still one event after two sends, since the second was turned away with 6.
    ASSERT_EQ(1u, service.events.size());
    EXPECT_EQ(static_cast<const void*>(&nativeRecord), static_cast<const void*>(service.events[0]));
}

TEST_F(CoreBindingsTest, AnUnknownCrashCategoryIsAnArgumentError)
{
    ScriptingExceptionPtr exception = nullptr;
    // 4 is the first value past the categories 0 to 3 that the death test runs. The call returns
    // and hands its exception back through the pointer.
    DiagnosticsUtils_Bindings::ForceCrash(4, &exception);
    ASSERT_NE(nullptr, exception);
    Ref<ScriptRuntime::Object> held(exception);
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::GetObjectClass(exception)->FullName());
    EXPECT_EQ("Invalid crash type: 4", static_cast<System::Exception*>(exception)->m_Message->ToUtf8());
}

// A plain test without the script fixture, so no runtime is started for the children that are
// about to die.
TEST(CoreBindingsDeathTest, TheCrashCategoriesEndTheProcess)
{
    // This style runs the test binary anew for each death check instead of continuing in a bare
    // fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The crash texts go to the standard output and the log, not to the stream a death
    // test reads: the categories are told apart by how they end.
#if CORE_BINDINGS_TEST_SANITIZER_CATCHES_FAULTS
    EXPECT_DEATH(DiagnosticsUtils_Bindings::ForceCrash(0, nullptr), "SEGV");
#else
    EXPECT_EXIT(DiagnosticsUtils_Bindings::ForceCrash(0, nullptr), testing::KilledBySignal(SIGSEGV), "");
#endif
    // The block runs in the child process, so the hook it sets is gone with that process and does
    // not reach other tests.
    EXPECT_EXIT(
        {
            SetDebugBreakHook(&TrapForDeath);
            DiagnosticsUtils_Bindings::ForceCrash(1, nullptr);
        },
        testing::KilledBySignal(SIGTRAP), "");
    EXPECT_EXIT(DiagnosticsUtils_Bindings::ForceCrash(2, nullptr), testing::KilledBySignal(SIGABRT), "");
    // Accepts any signal or nonzero exit code, and the empty pattern matches any output: for
    // category 3 the test fixes only that the process ends badly.
    EXPECT_DEATH(DiagnosticsUtils_Bindings::ForceCrash(3, nullptr), "");
}
} // namespace
