/*
 * Exercises the analytics script calls the way script reaches them: the fixture starts a script
 * host and registers the calls, and the tests find them by their full script names. One test
 * follows a custom event from creation through its parameters to destruction, using a small script
 * class that mimics the real object's layout. The other queries remote settings without a store,
 * with an empty store and with a configuration.
 */
#include "PlatformBindings/NuvroAnalytics/AnalyticsBindings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/RemoteSettingsBinding.h"
#include "Modules/NuvroAnalytics/TestAnalyticsService.h"
#include "Modules/NuvroAnalytics/UserCustomEvent.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace AnalyticsBindingsTestHelpers
{
// A script custom event: its first field is its native event.
class EventData : public ScriptRuntime::Object
{
public:
    // Must remain the first field: the bindings read the event's address right behind the base
    // object, and that is where this member lands.
    void* m_Ptr;
};
} // namespace AnalyticsBindingsTestHelpers

using namespace AnalyticsBindingsTestHelpers;

NUVRO_SCRIPT_CLASS(EventData, ScriptRuntime::Object, "Tests.dll", "Tests", "AnalyticsBindingsEventData")
{
    c.Field("m_Ptr", &EventData::m_Ptr);
}

namespace
{
using ScriptRuntime::Ref;
using Self = ScriptRuntime::Object*;
using Text = System::String*;

class AnalyticsBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterAnalyticsInternalCalls();
    }
    // Callers hold raw string pointers, so m_Texts keeps a reference to each string for the length
    // of the test. Growing the vector moves the references, not the strings, so pointers returned
    // earlier stay usable.
    Text Keep(const char* text)
    {
        m_Texts.push_back(System::String::New(text));
        return m_Texts.back().Get();
    }
    void TearDown() override
    {
        // The references are dropped while the script host is still up.
        m_Texts.clear();
        ScriptHostTest::TearDown();
    }
    std::vector<Ref<System::String>> m_Texts;
};

// Yields the full class name of the script exception that body raises, or an empty string when
// nothing is raised; other C++ exceptions pass through.
std::string RaisedBy(const std::function<void()>& body)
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

TEST_F(AnalyticsBindingsTest, CustomEventsCollectTheirParametersOnce)
{
    auto* create = ScriptRuntime::FindInternalCall<System::IntPtr(Self, Text)>("NuvroEngine.Analytics.CustomEventData::Internal_Create");
    auto* destroy = ScriptRuntime::FindInternalCall<void(System::IntPtr)>("NuvroEngine.Analytics.CustomEventData::Internal_Destroy");
    auto* addInt32 = ScriptRuntime::FindInternalCall<bool(Self, Text, int32_t)>("NuvroEngine.Analytics.CustomEventData::AddInt32");
    auto* addString = ScriptRuntime::FindInternalCall<bool(Self, Text, Text)>("NuvroEngine.Analytics.CustomEventData::AddString");
    auto* addBool = ScriptRuntime::FindInternalCall<bool(Self, Text, bool)>("NuvroEngine.Analytics.CustomEventData::AddBool");
    auto* addDouble = ScriptRuntime::FindInternalCall<bool(Self, Text, double)>("NuvroEngine.Analytics.CustomEventData::AddDouble");
    auto* addUInt64 = ScriptRuntime::FindInternalCall<bool(Self, Text, uint64_t)>("NuvroEngine.Analytics.CustomEventData::AddUInt64");
    ASSERT_NE(nullptr, create);
    ASSERT_NE(nullptr, destroy);
    ASSERT_NE(nullptr, addInt32);
    ASSERT_NE(nullptr, addString);
    ASSERT_NE(nullptr, addBool);
    ASSERT_NE(nullptr, addDouble);
    ASSERT_NE(nullptr, addUInt64);

    Ref<EventData> data = ScriptRuntime::New<EventData>();
    // The create call only returns the address. Storing it in the first field is the caller's
    // part, and without it the Add calls would raise.
    data->m_Ptr = create(data.Get(), Keep("battle_won")).m_value;
    ASSERT_NE(nullptr, data->m_Ptr);
    const UserCustomEvent& event = *static_cast<UserCustomEvent*>(data->m_Ptr);
    EXPECT_EQ("battle_won", std::string(event.GetName().c_str()));

    EXPECT_TRUE(addInt32(data.Get(), Keep("level"), 3));
    // The size counts key bytes plus value bytes: "level" is 5 and an int32 is 4, giving 9. Below,
    // "hero" with "ana" adds 4 + 3 for 16, "won" with a bool adds 3 + 1 for 20, "t" with a double
    // adds 1 + 8 for 29, and "n" with empty text adds 1 for 30.
    EXPECT_EQ(9u, event.GetParameterSize());
    // A key that is already present is refused: the size stays 9, and the JSON below still shows
    // 3, not 4.
    EXPECT_FALSE(addInt32(data.Get(), Keep("level"), 4));
    EXPECT_EQ(9u, event.GetParameterSize());
    EXPECT_TRUE(addString(data.Get(), Keep("hero"), Keep("ana")));
    EXPECT_EQ(16u, event.GetParameterSize());
    EXPECT_TRUE(addBool(data.Get(), Keep("won"), true));
    EXPECT_EQ(20u, event.GetParameterSize());
    EXPECT_TRUE(addDouble(data.Get(), Keep("t"), 1.5));
    EXPECT_EQ(29u, event.GetParameterSize());
    EXPECT_TRUE(addString(data.Get(), Keep("n"), nullptr)) << "a null value is the empty string";
    EXPECT_EQ(30u, event.GetParameterSize());
    EXPECT_TRUE(addUInt64(data.Get(), Keep("id"), 7));
    EXPECT_EQ("{\"level\":3,\"hero\":\"ana\",\"won\":true,\"t\":1.5,\"n\":\"\",\"id\":7}", std::string(event.ParametersToJson().c_str()));

    destroy(System::IntPtr{data->m_Ptr});
    destroy(System::IntPtr{nullptr});
    // Destroy took the address by value and left the field as it was, so it is cleared by hand;
    // the next call then raises instead of touching freed memory.
    data->m_Ptr = nullptr;
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { addInt32(data.Get(), Keep("level"), 1); })) << "a destroyed event";
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { addBool(nullptr, Keep("won"), true); }));
}

TEST_F(AnalyticsBindingsTest, RemoteSettingsAnswerDefaultsUntilAConfigurationArrives)
{
    auto* getInt = ScriptRuntime::FindInternalCall<int32_t(Text, int32_t)>("NuvroEngine.RemoteSettings::GetInt");
    auto* getFloat = ScriptRuntime::FindInternalCall<float(Text, float)>("NuvroEngine.RemoteSettings::GetFloat");
    auto* getBool = ScriptRuntime::FindInternalCall<bool(Text, bool)>("NuvroEngine.RemoteSettings::GetBool");
    auto* getString = ScriptRuntime::FindInternalCall<Text(Text, Text)>("NuvroEngine.RemoteSettings::GetString");
    auto* hasKey = ScriptRuntime::FindInternalCall<bool(Text)>("NuvroEngine.RemoteSettings::HasKey");
    auto* destroyConfig = ScriptRuntime::FindInternalCall<void(System::IntPtr)>("NuvroEngine.RemoteConfigSettings::Internal_Destroy");
    ASSERT_NE(nullptr, getInt);
    ASSERT_NE(nullptr, getFloat);
    ASSERT_NE(nullptr, getBool);
    ASSERT_NE(nullptr, getString);
    ASSERT_NE(nullptr, hasKey);
    ASSERT_NE(nullptr, destroyConfig);
    // The Ref holds the returned string while it is converted, and "(null)" tells a null result
    // from an empty one, which the null default check below relies on.
    auto stringOf = [&](Text key, Text fallback) {
        Ref<System::String> text(getString(key, fallback));
        return text.Get() != nullptr ? text->ToUtf8() : std::string("(null)");
    };

    // The null service has no store; an installed service none until it sets one up.
    EXPECT_EQ(42, getInt(Keep("level"), 42));
    TestAnalyticsService service;
    EXPECT_EQ(42, getInt(Keep("level"), 42));
    RemoteSettingsBinding store{"prefs", true};
    service.remoteSettings = &store;
    EXPECT_EQ(42, getInt(Keep("level"), 42)) << "before the first configuration";
    EXPECT_FALSE(hasKey(Keep("level")));
    EXPECT_EQ("none", stringOf(Keep("hero"), Keep("none")));

    AnalyticsConfigValue level;
    level.kind = kConfigValueDouble;
    level.doubleValue = 2.9;
    AnalyticsConfigValue hero;
    hero.kind = kConfigValueString;
    hero.stringValue = "ana";
    store.SetConfiguration({{"level", level}, {"hero", hero}});
    // The stored double 2.9 is truncated to 2 for an integer lookup, while the float lookup below
    // sees 2.9 and the bool lookup takes the non-zero value as true.
    EXPECT_EQ(2, getInt(Keep("level"), 42));
    EXPECT_EQ(42, getInt(Keep("hero"), 42)) << "a string is no integer";
    EXPECT_EQ(42, getInt(Keep("missing"), 42));
    EXPECT_EQ(42, getInt(nullptr, 42)) << "a null key is absent";
    EXPECT_EQ(2.9f, getFloat(Keep("level"), 0.0f));
    EXPECT_TRUE(getBool(Keep("level"), false));
    EXPECT_EQ("ana", stringOf(Keep("hero"), Keep("none")));
    EXPECT_EQ("", stringOf(Keep("missing"), nullptr)) << "a null default is the empty text";
    EXPECT_TRUE(hasKey(Keep("hero")));
    EXPECT_FALSE(hasKey(nullptr));

    // Allocated with NuvroNew and kMemDefault because the destroy call frees with that label.
    destroyConfig(System::IntPtr{NuvroNew<RemoteConfigSettings>(kMemDefault, core::string_ref("shop"))});
    destroyConfig(System::IntPtr{nullptr});
}
} // namespace
