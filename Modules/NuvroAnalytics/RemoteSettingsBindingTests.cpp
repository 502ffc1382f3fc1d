#include "Modules/NuvroAnalytics/RemoteSettingsBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
AnalyticsConfigValue Integer(int64_t value)
{
    AnalyticsConfigValue result;
    result.kind = value >= INT32_MIN && value <= INT32_MAX ? kConfigValueInt32 : kConfigValueInt64;
    result.intValue = value;
    return result;
}

AnalyticsConfigValue Unsigned(uint64_t value)
{
    AnalyticsConfigValue result;
    result.kind = kConfigValueUInt64;
    result.uintValue = value;
    return result;
}

AnalyticsConfigValue Double(double value)
{
    AnalyticsConfigValue result;
    result.kind = kConfigValueDouble;
    result.doubleValue = value;
    return result;
}

AnalyticsConfigValue Bool(bool value)
{
    AnalyticsConfigValue result;
    result.kind = kConfigValueBool;
    result.boolValue = value;
    return result;
}

AnalyticsConfigValue Text(const char* value)
{
    AnalyticsConfigValue result;
    result.kind = kConfigValueString;
    result.stringValue = value;
    return result;
}

// Integers as they are or cut to 32 bits, doubles truncated through 64 bits, bools 0 or 1;
// strings, NaN, the infinities and doubles beyond 64 bits give the default.
TEST(RemoteSettingsBinding, IntegerReadsConvertEachKindOrAnswerTheDefault)
{
    const struct
    {
        const char* what;
        AnalyticsConfigValue value;
        int32_t expected;
    } cases[] = {
        {"int32", Integer(-7), -7},
        {"int64 cut to its low bits", Integer(0x100000005), 5},
        {"uint64 cut", Unsigned(0xFFFFFFFFFFFFFFFFu), -1},
        {"double 2.9", Double(2.9), 2},
        {"double -2.9", Double(-2.9), -2},
        {"double 2^32 + 3", Double(4294967299.0), 3},
        {"double beyond int64", Double(1e30), 42},
        {"double -2^63 fits", Double(-9223372036854775808.0), 0},
        {"NaN", Double(std::nan("")), 42},
        {"infinity", Double(std::numeric_limits<double>::infinity()), 42},
        {"true", Bool(true), 1},
        {"false", Bool(false), 0},
        {"string", Text("12"), 42},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        RemoteSettingsBinding binding{"prefs", true};
        binding.SetConfiguration({{"key", entry.value}});
        EXPECT_EQ(entry.expected, RemoteSettingsBinding::GetInt(&binding, "key", 42));
        EXPECT_EQ(entry.expected != 42 ? entry.expected != 0 : true, RemoteSettingsBinding::GetBool(&binding, "key", true));
    }
}

TEST(RemoteSettingsBinding, EveryReadAnswersItsDefaultWithoutAStoreAConfigurationOrTheKey)
{
    RemoteSettingsBinding binding{"prefs", true};
    EXPECT_FALSE(binding.HasConfiguration());
    for (RemoteSettingsBinding* source : {static_cast<RemoteSettingsBinding*>(nullptr), &binding})
    {
        EXPECT_EQ(42, RemoteSettingsBinding::GetInt(source, "level", 42));
        EXPECT_EQ(0.5f, RemoteSettingsBinding::GetFloat(source, "speed", 0.5f));
        EXPECT_TRUE(RemoteSettingsBinding::GetBool(source, "on", true));
        EXPECT_EQ("none", std::string(RemoteSettingsBinding::GetString(source, "hero", "none").c_str()));
        EXPECT_FALSE(RemoteSettingsBinding::HasKey(source, "level"));
        binding.SetConfiguration({{"other", Integer(1)}});
    }
    EXPECT_TRUE(binding.HasConfiguration());
    EXPECT_TRUE(RemoteSettingsBinding::HasKey(&binding, "other"));
    EXPECT_FALSE(RemoteSettingsBinding::HasKey(&binding, nullptr));
    EXPECT_EQ(42, RemoteSettingsBinding::GetInt(&binding, nullptr, 42));
}

TEST(RemoteSettingsBinding, FloatsAndStringsReadOnlyTheirKinds)
{
    RemoteSettingsBinding binding{"prefs", true};
    binding.SetConfiguration({{"speed", Double(0.25)}, {"count", Integer(3)}, {"hero", Text("ana")}, {"on", Bool(true)}});
    EXPECT_EQ(0.25f, RemoteSettingsBinding::GetFloat(&binding, "speed", 9.0f));
    EXPECT_EQ(3.0f, RemoteSettingsBinding::GetFloat(&binding, "count", 9.0f));
    EXPECT_EQ(1.0f, RemoteSettingsBinding::GetFloat(&binding, "on", 9.0f));
    EXPECT_EQ(9.0f, RemoteSettingsBinding::GetFloat(&binding, "hero", 9.0f));
    EXPECT_EQ("ana", std::string(RemoteSettingsBinding::GetString(&binding, "hero", "none").c_str()));
    EXPECT_EQ("none", std::string(RemoteSettingsBinding::GetString(&binding, "count", "none").c_str()));
    EXPECT_TRUE(RemoteSettingsBinding::HasKey(&binding, "hero"));
}

std::vector<std::string> s_BindingNotices;

void HearBeforeFetch()
{
    s_BindingNotices.push_back("before");
}

void HearUpdated(bool fromResponse)
{
    s_BindingNotices.push_back("updated " + std::to_string(fromResponse));
}

void HearCompleted(bool fromResponse, bool changed, int32_t status)
{
    s_BindingNotices.push_back("completed " + std::to_string(fromResponse) + " " + std::to_string(changed) + " " + std::to_string(status));
}

// Only the main binding hears of the requests and of every applied text; any binding
// tells of its own section, at attach time too, and goes quiet once detached.
TEST(RemoteSettingsBinding, AnAttachedBindingFollowsItsSectionUntilItIsDetached)
{
    const struct
    {
        const char* section;
        bool main;
        std::vector<std::string> attached;
        std::vector<std::string> followed;
    } rows[] = {
        {"prefs", true, {"updated 0"}, {"before", "updated 1", "completed 1 1 200", "completed 1 0 200"}},
        {"prefs", false, {"updated 0"}, {"updated 1"}},
        {"shop", true, {}, {"before", "completed 1 1 200", "completed 1 0 200"}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.section + std::string(row.main ? " main" : ""));
        s_BindingNotices.clear();
        AnalyticsConfigStore store;
        store.ApplyConfig(R"({"prefs":{"speed":2}})", false, true, 0);
        s_BindingNotices.clear();
        RemoteSettingsBinding binding{row.section, row.main};
        RemoteSettingsNotices notices;
        notices.beforeFetch = &HearBeforeFetch;
        notices.updated = &HearUpdated;
        notices.completed = &HearCompleted;
        binding.SetNotices(notices);
        binding.Attach(nullptr);
        EXPECT_FALSE(binding.IsAttached());
        binding.Attach(&store);
        binding.Attach(&store);
        EXPECT_EQ(s_BindingNotices, row.attached) << "a second attach is ignored";
        EXPECT_EQ(RemoteSettingsBinding::GetInt(&binding, "speed", 7), row.attached.empty() ? 7 : 2);

        s_BindingNotices.clear();
        store.GetBeforeRequestCallbacks().Invoke();
        store.ApplyConfig(R"({"prefs":{"speed":3},"shop":1})", true, true, 200);
        store.ApplyConfig(R"({"prefs":{"speed":3},"shop":1})", true, true, 200);
        EXPECT_EQ(s_BindingNotices, row.followed);

        binding.Detach();
        EXPECT_FALSE(binding.IsAttached());
        EXPECT_FALSE(RemoteSettingsBinding::HasKey(&binding, "speed")) << "the settings go with the store";
        s_BindingNotices.clear();
        store.GetBeforeRequestCallbacks().Invoke();
        store.ApplyConfig(R"({"prefs":{"speed":4}})", true, true, 200);
        EXPECT_TRUE(s_BindingNotices.empty());
    }
}
} // namespace
