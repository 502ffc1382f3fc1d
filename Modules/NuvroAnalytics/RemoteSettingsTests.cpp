#include "Modules/NuvroAnalytics/RemoteSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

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
TEST(RemoteSettings, IntegerReadsConvertEachKindOrAnswerTheDefault)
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
        RemoteSettings store;
        store.SetConfiguration({{"key", entry.value}});
        EXPECT_EQ(entry.expected, RemoteSettings::GetInt(&store, "key", 42));
        EXPECT_EQ(entry.expected != 42 ? entry.expected != 0 : true, RemoteSettings::GetBool(&store, "key", true));
    }
}

TEST(RemoteSettings, EveryReadAnswersItsDefaultWithoutAStoreAConfigurationOrTheKey)
{
    RemoteSettings store;
    EXPECT_FALSE(store.HasConfiguration());
    for (RemoteSettings* source : {static_cast<RemoteSettings*>(nullptr), &store})
    {
        EXPECT_EQ(42, RemoteSettings::GetInt(source, "level", 42));
        EXPECT_EQ(0.5f, RemoteSettings::GetFloat(source, "speed", 0.5f));
        EXPECT_TRUE(RemoteSettings::GetBool(source, "on", true));
        EXPECT_EQ("none", std::string(RemoteSettings::GetString(source, "hero", "none").c_str()));
        EXPECT_FALSE(RemoteSettings::HasKey(source, "level"));
        store.SetConfiguration({{"other", Integer(1)}});
    }
    EXPECT_TRUE(store.HasConfiguration());
    EXPECT_TRUE(RemoteSettings::HasKey(&store, "other"));
    EXPECT_FALSE(RemoteSettings::HasKey(&store, nullptr));
    EXPECT_EQ(42, RemoteSettings::GetInt(&store, nullptr, 42));
}

TEST(RemoteSettings, FloatsAndStringsReadOnlyTheirKinds)
{
    RemoteSettings store;
    store.SetConfiguration({{"speed", Double(0.25)}, {"count", Integer(3)}, {"hero", Text("ana")}, {"on", Bool(true)}});
    EXPECT_EQ(0.25f, RemoteSettings::GetFloat(&store, "speed", 9.0f));
    EXPECT_EQ(3.0f, RemoteSettings::GetFloat(&store, "count", 9.0f));
    EXPECT_EQ(1.0f, RemoteSettings::GetFloat(&store, "on", 9.0f));
    EXPECT_EQ(9.0f, RemoteSettings::GetFloat(&store, "hero", 9.0f));
    EXPECT_EQ("ana", std::string(RemoteSettings::GetString(&store, "hero", "none").c_str()));
    EXPECT_EQ("none", std::string(RemoteSettings::GetString(&store, "count", "none").c_str()));
    EXPECT_TRUE(RemoteSettings::HasKey(&store, "hero"));
}
} // namespace
