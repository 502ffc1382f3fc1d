// Custom events and remote settings over the analytics calls (recording fakes here).

#include "ScriptApi/NuvroAnalyticsModule/Analytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptDecimal.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/NuvroAnalyticsModule/RemoteSettings.h"

namespace AnalyticsScriptTests
{
// Sent as an event parameter to show that an enumeration travels as its name and not as its
// number.
enum class Weather : int32_t
{
    Sunny = 1,
    Rainy = 2,
};
} // namespace AnalyticsScriptTests

// These registered names are where the text "Rainy", expected in the parameter test, comes from.
NUVRO_SCRIPT_STRUCT(AnalyticsScriptTests::Weather, "Tests.dll", "Tests", "Weather")
{
    c.EnumValue("Sunny", AnalyticsScriptTests::Weather::Sunny);
    c.EnumValue("Rainy", AnalyticsScriptTests::Weather::Rainy);
}

namespace
{
using namespace NuvroEngine::Analytics;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// Gives each test its own script domain and a set of fakes in place of the engine's calls. The
// fakes return fixed answers and record every call made through them, so a test can compare what
// was called, with which arguments and in what order.
class AnalyticsScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Analytics script tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Reads the member at each call, not when the fake is added, so a test can switch
        // analytics on after SetUp by setting m_Initialized.
        m_Fakes->Add<bool()>("NuvroEngine.Analytics.Analytics::IsInitialized()", [this] { return m_Initialized; });
        // The 0 returned by both send fakes is AnalyticsResult::Ok. With Static() the name shows
        // up in the recorded text, as in the "e" expected further down; the SendCustomEvent fake
        // is added without it, and its recorded text shows no argument.
        m_Fakes->Add<int32_t(Object*)>("NuvroEngine.Analytics.Analytics::SendCustomEventName(System.String)", [](Object*) { return 0; }).Static();
        m_Fakes->Add<int32_t(Object*)>("NuvroEngine.Analytics.Analytics::SendCustomEvent(NuvroEngine.Analytics.CustomEventData)", [](Object*) { return 0; });
        // The pointer 0x40 is never followed. It only has to be non-null, since Destroy skips the
        // Internal_Destroy call for a null one.
        m_Fakes->Add<System::IntPtr(Object*, System::String*)>(
            "NuvroEngine.Analytics.CustomEventData::Internal_Create(NuvroEngine.Analytics.CustomEventData,System.String)",
            [](Object*, System::String*) { return System::IntPtr{reinterpret_cast<void*>(0x40)}; });
        // Added without a function, like the typed adds after it: the tests look at the recorded
        // text of these calls and not at an answer.
        m_Fakes->Add<void(System::IntPtr)>("NuvroEngine.Analytics.CustomEventData::Internal_Destroy(System.IntPtr)");
        m_Fakes->Add<bool(Object*, System::String*, System::String*)>("NuvroEngine.Analytics.CustomEventData::AddString(System.String,System.String)");
        m_Fakes->Add<bool(Object*, System::String*, int32_t)>("NuvroEngine.Analytics.CustomEventData::AddInt32(System.String,System.Int32)");
        m_Fakes->Add<bool(Object*, System::String*, uint32_t)>("NuvroEngine.Analytics.CustomEventData::AddUInt32(System.String,System.UInt32)");
        m_Fakes->Add<bool(Object*, System::String*, int64_t)>("NuvroEngine.Analytics.CustomEventData::AddInt64(System.String,System.Int64)");
        m_Fakes->Add<bool(Object*, System::String*, uint64_t)>("NuvroEngine.Analytics.CustomEventData::AddUInt64(System.String,System.UInt64)");
        m_Fakes->Add<bool(Object*, System::String*, bool)>("NuvroEngine.Analytics.CustomEventData::AddBool(System.String,System.Boolean)");
        m_Fakes->Add<bool(Object*, System::String*, double)>("NuvroEngine.Analytics.CustomEventData::AddDouble(System.String,System.Double)");
        // The remote settings fakes hand back the default they are given, as if no key were set,
        // so a getter's result shows which default it passed on.
        m_Fakes->Add<int32_t(System::String*, int32_t)>("NuvroEngine.RemoteSettings::GetInt(System.String,System.Int32)", [](System::String*, int32_t d) { return d; });
        m_Fakes->Add<float(System::String*, float)>("NuvroEngine.RemoteSettings::GetFloat(System.String,System.Single)", [](System::String*, float d) { return d; });
        m_Fakes->Add<System::String*(System::String*, System::String*)>("NuvroEngine.RemoteSettings::GetString(System.String,System.String)",
                                                                      [](System::String*, System::String* d) { return d; });
        m_Fakes->Add<bool(System::String*, bool)>("NuvroEngine.RemoteSettings::GetBool(System.String,System.Boolean)", [](System::String*, bool d) { return d; });
    }
    // Undoes SetUp in reverse: the fakes go first, then the domain they were made in.
    void TearDown() override
    {
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    // Gives the recorded calls as text in the order they were made, so a single vector comparison
    // covers the calls, their arguments and their sequence.
    std::vector<std::string> CallTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& call : m_Fakes->Calls())
            texts.push_back(call.Text());
        return texts;
    }
    // T decides which add is used, so callers spell it out where a literal would mislead: a plain
    // 65535 would be deduced as int and sent by AddInt32, not AddUInt32.
    template<typename T>
    static Ref<Object> Boxed(T value)
    {
        return Ref<Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<T>(), &value));
    }

    // Starts false, so a test that expects something to be sent has to set it first.
    bool m_Initialized = false;
    // Held by pointer so that it can be created after the domain starts and destroyed before the
    // domain shuts down.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};
} // namespace

// Tries a null and an empty name on both overloads. The empty record at the end shows that the
// name is checked before even IsInitialized is called.
TEST_F(AnalyticsScriptTest, EventNamesAreCheckedEvenWhenNotInitialised)
{
    for (const Ref<System::String>& name : {Ref<System::String>(), System::String::New("")})
    {
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { Analytics::ReportCustomEvent(name); }), "System.ArgumentException");
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { Analytics::ReportCustomEvent(name, ScriptRuntime::New<EventParameters>()); }), "System.ArgumentException");
    }
    EXPECT_TRUE(m_Fakes->Calls().empty());
}

// Two reports leave two IsInitialized calls and nothing else. No Internal_Create appears, although
// the second report carries a parameter.
TEST_F(AnalyticsScriptTest, NotInitialisedSendsAndCreatesNothing)
{
    Ref<EventParameters> parameters = ScriptRuntime::New<EventParameters>();
    parameters->Set(System::String::New("level"), Boxed<int32_t>(3));
    EXPECT_EQ(Analytics::ReportCustomEvent(System::String::New("start")), AnalyticsResult::NotInitialized);
    EXPECT_EQ(Analytics::ReportCustomEvent(System::String::New("start"), parameters), AnalyticsResult::NotInitialized);
    const std::vector<std::string> expected = {"NuvroEngine.Analytics.Analytics::IsInitialized()", "NuvroEngine.Analytics.Analytics::IsInitialized()"};
    EXPECT_EQ(CallTexts(), expected);
}

// Takes one event through several branches of AddEntries until it meets a type that is refused.
// The expected list relies on the dictionary giving its entries in the order they were set.
TEST_F(AnalyticsScriptTest, ParametersAreAddedByTheirExactType)
{
    m_Initialized = true;
    Ref<EventParameters> parameters = ScriptRuntime::New<EventParameters>();
    parameters->Set(System::String::New("short"), Boxed<int16_t>(-5));
    parameters->Set(System::String::New("ushort"), Boxed<uint16_t>(65535));
    // Widened directly, 0.1f would be about 0.10000000149. The 0.1 expected below shows that it
    // was rounded before the add.
    parameters->Set(System::String::New("float"), Boxed<float>(0.1f));
    // The digits 25 with a scale of 1 make 2.5.
    parameters->Set(System::String::New("decimal"), Boxed(System::Decimal::FromParts(25, 0, false, 1)));
    parameters->Set(System::String::New("enum"), Ref<Object>(System::Enum::Of(AnalyticsScriptTests::Weather::Rainy).Get()));
    parameters->Set(System::String::New("none"), Ref<Object>());
    // A list is a reference type other than String, so it raises, and the "after" entry set behind
    // it is never reached.
    parameters->Set(System::String::New("list"), Ref<Object>(ScriptRuntime::New<System::Collections::Generic::List<int32_t>>().Get()));
    parameters->Set(System::String::New("after"), Boxed<int32_t>(1));
    // The event data has already died when this returns, so its Internal_Destroy is in the record
    // by the time the lists are compared.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { Analytics::ReportCustomEvent(System::String::New("shop"), parameters); }), "System.ArgumentException");
    const std::vector<std::string> expected = {
        "NuvroEngine.Analytics.Analytics::IsInitialized()",
        "NuvroEngine.Analytics.CustomEventData::Internal_Create(NuvroEngine.Analytics.CustomEventData,System.String) \"shop\"",
        "NuvroEngine.Analytics.CustomEventData::AddInt32(System.String,System.Int32) \"short\" -5",
        "NuvroEngine.Analytics.CustomEventData::AddUInt32(System.String,System.UInt32) \"ushort\" 65535",
        "NuvroEngine.Analytics.CustomEventData::AddDouble(System.String,System.Double) \"float\" 0.1",
        "NuvroEngine.Analytics.CustomEventData::AddDouble(System.String,System.Double) \"decimal\" 2.5",
        "NuvroEngine.Analytics.CustomEventData::AddString(System.String,System.String) \"enum\" \"Rainy\"",
        "NuvroEngine.Analytics.CustomEventData::AddString(System.String,System.String) \"none\" \"null\"",
        // Not sent: the event data's finaliser releases it when it dies.
        "NuvroEngine.Analytics.CustomEventData::Internal_Destroy(System.IntPtr) value",
    };
    EXPECT_EQ(CallTexts(), expected) << "nothing is sent after the refused list";
}

// The successful path makes seven calls: IsInitialized, Internal_Create, three adds,
// SendCustomEvent and Internal_Destroy. The indices used below count in that order from 0.
TEST_F(AnalyticsScriptTest, ASentEventIsDisposedOf)
{
    m_Initialized = true;
    Ref<EventParameters> parameters = ScriptRuntime::New<EventParameters>();
    // This is 2^64 - 1, the largest unsigned 64-bit value. It does not fit a signed one, so the
    // expected text proves that AddUInt64 was used.
    parameters->Set(System::String::New("big"), Boxed<uint64_t>(18446744073709551615ull));
    parameters->Set(System::String::New("on"), Boxed<bool>(true));
    parameters->Set(System::String::New("c"), Boxed<char16_t>(u'x'));
    EXPECT_EQ(Analytics::ReportCustomEvent(System::String::New("e"), parameters), AnalyticsResult::Ok);
    const std::vector<std::string> calls = CallTexts();
    // ASSERT stops the test on a wrong count, since indexing a shorter vector below would be
    // undefined behaviour.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[2], "NuvroEngine.Analytics.CustomEventData::AddUInt64(System.String,System.UInt64) \"big\" 18446744073709551615");
    EXPECT_EQ(calls[4], "NuvroEngine.Analytics.CustomEventData::AddString(System.String,System.String) \"c\" \"x\"");
    EXPECT_EQ(calls[5], "NuvroEngine.Analytics.Analytics::SendCustomEvent(NuvroEngine.Analytics.CustomEventData)");
    // rfind starting at position 0 can match only there, which makes this a prefix test. The
    // recorded pointer argument is left out of the comparison.
    EXPECT_EQ(calls[6].rfind("NuvroEngine.Analytics.CustomEventData::Internal_Destroy(System.IntPtr)", 0), 0u);
    // A null dictionary takes the route that sends the name alone, so the last recorded call is
    // SendCustomEventName.
    EXPECT_EQ(Analytics::ReportCustomEvent(System::String::New("e"), Ref<EventParameters>()), AnalyticsResult::Ok);
    EXPECT_EQ(CallTexts().back(), "NuvroEngine.Analytics.Analytics::SendCustomEventName(System.String) \"e\"");
}

TEST_F(AnalyticsScriptTest, FloatsRoundToSevenDigits)
{
    struct Case
    {
        float value;
        double sent;
    };
    // One third scales to 3333333.43 and comes back as 0.3333333. 1e-20f is really about
    // 9.9999997e-21, so its exponent is -21; 9999999.7 rounds up to 10000000 and gives 1e-20
    // again. Zero takes the early return, and 3.4e38f lies close to the largest float.
    const Case cases[] = {{0.1f, 0.1}, {1.0f / 3.0f, 0.3333333}, {123456.7f, 123456.7}, {-2.5f, -2.5}, {0.0f, 0.0}, {1e-20f, 1e-20}, {3.4e38f, 3.4e38}};
    // EXPECT_DOUBLE_EQ tolerates four units in the last place, enough for the error of scaling by
    // a power of ten but far too little for a float that was merely widened.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToSevenDigits(c.value), c.sent) << c.value;
}

// The fakes echo the default, so the getters called with a key alone reveal their built-in ones.
// The last check shows that a default given by the caller, 9, is passed through.
TEST_F(AnalyticsScriptTest, RemoteSettingsDefaults)
{
    Ref<System::String> missing = System::String::New("missing");
    EXPECT_EQ(NuvroEngine::RemoteSettings::GetString(missing)->ToUtf8(), "");
    EXPECT_EQ(NuvroEngine::RemoteSettings::GetFloat(missing), 0.0f);
    EXPECT_EQ(NuvroEngine::RemoteSettings::GetInt(missing), 0);
    EXPECT_FALSE(NuvroEngine::RemoteSettings::GetBool(missing));
    EXPECT_EQ(NuvroEngine::RemoteSettings::GetInt(missing, 9), 9);
}

// Calls each notification method directly and gathers what the handlers saw in one list, which
// checks delivery, argument order and removal together.
TEST_F(AnalyticsScriptTest, NotificationsReachTheirHandlers)
{
    // Static storage lets the lambdas use the list without capturing it. It also outlives the test
    // body, so it is cleared in case the test is repeated in one process.
    static std::vector<std::string> s_Seen;
    s_Seen.clear();
    using Updated = ScriptRuntime::Delegate<void()>;
    // Kept in a variable because the same delegate is needed again for Remove.
    const Updated updated([] { s_Seen.push_back("updated"); });
    NuvroEngine::RemoteSettings::SettingsUpdated().Add(updated);
    NuvroEngine::RemoteSettings::BeforeFetch().Add(ScriptRuntime::Delegate<void()>([] { s_Seen.push_back("before"); }));
    NuvroEngine::RemoteSettings::UpdateCompleted().Add(
        ScriptRuntime::Delegate<void(bool, bool, int32_t)>([](bool server, bool changed, int32_t response) {
            // The two flags are written side by side, so "completed 10 200" means server true,
            // changed false and response 200.
            s_Seen.push_back(std::string("completed ") + (server ? "1" : "0") + (changed ? "1" : "0") + " " + std::to_string(response));
        }));
    AnalyticsSessionInfo::sessionStateChanged().Add(
        AnalyticsSessionInfo::SessionStateChangedHandler([](AnalyticsSessionState state, int64_t id, int64_t elapsed, bool changed) {
            s_Seen.push_back("session " + std::to_string(static_cast<int32_t>(state)) + " " + std::to_string(id) + " " + std::to_string(elapsed) + (changed ? " new" : ""));
        }));
    // Raised in a different order from the one the handlers were added in, so the expected list
    // follows the calls and not the registrations.
    NuvroEngine::RemoteSettings::RemoteSettingsBeforeFetchFromServer();
    NuvroEngine::RemoteSettings::RemoteSettingsUpdateCompleted(true, false, 200);
    NuvroEngine::RemoteSettings::RemoteSettingsUpdated(true);
    AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState{2}, 77, 1500, true);
    // With its only handler removed, the next RemoteSettingsUpdated adds nothing, which is why
    // "updated" is expected just once.
    NuvroEngine::RemoteSettings::SettingsUpdated().Remove(updated);
    NuvroEngine::RemoteSettings::RemoteSettingsUpdated(false);
    const std::vector<std::string> expected = {"before", "completed 10 200", "updated", "session 2 77 1500 new"};
    EXPECT_EQ(s_Seen, expected);
    // These events live as long as the process and would carry their handlers into later tests.
    // SettingsUpdated needs no clearing, as its handler was removed above.
    NuvroEngine::RemoteSettings::BeforeFetch().Clear();
    NuvroEngine::RemoteSettings::UpdateCompleted().Clear();
    AnalyticsSessionInfo::sessionStateChanged().Clear();
}
