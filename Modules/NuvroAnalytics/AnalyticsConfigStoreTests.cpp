#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct SectionCall
{
    std::string section;
    bool fromResponse;
    bool present;
    bool rootIsObject;
};

struct AppliedCall
{
    bool fromResponse;
    bool changed;
    int32_t status;
};

class AnalyticsConfigStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Store = CreateConfigStore();
        m_Store->GetAppliedCallbacks().Register(&OnApplied, this);
    }
    void TearDown() override { ReleaseConfigStore(m_Store); }

    void Listen(const char* section) { m_Store->RegisterSectionListener(section, &OnSection, this); }

    static void OnSection(const void* self, const char* section, const AnalyticsConfigJson& document, bool fromResponse, bool present)
    {
        auto* test = static_cast<AnalyticsConfigStoreTest*>(const_cast<void*>(self));
        test->m_Sections.push_back({section, fromResponse, present, document.IsObject()});
    }
    static void OnApplied(const void* self, bool fromResponse, bool changed, int32_t status)
    {
        static_cast<AnalyticsConfigStoreTest*>(const_cast<void*>(self))->m_Applied.push_back({fromResponse, changed, status});
    }

    AnalyticsConfigStore* m_Store = nullptr;
    std::vector<SectionCall> m_Sections;
    std::vector<AppliedCall> m_Applied;
};

TEST_F(AnalyticsConfigStoreTest, TheSameTextIsParsedOnceButEveryArrivalIsAnnounced)
{
    Listen("connect");
    const char* text = R"({"connect": {"enabled": true}})";
    m_Store->ApplyConfig(text, true, true, 200);
    m_Store->ApplyConfig(text, false, true, 304);
    ASSERT_EQ(1u, m_Sections.size());
    EXPECT_EQ("connect", m_Sections[0].section);
    EXPECT_TRUE(m_Sections[0].present);
    EXPECT_TRUE(m_Sections[0].fromResponse);
    ASSERT_EQ(2u, m_Applied.size());
    EXPECT_TRUE(m_Applied[0].changed);
    EXPECT_EQ(200, m_Applied[0].status);
    EXPECT_FALSE(m_Applied[1].changed);
    EXPECT_FALSE(m_Applied[1].fromResponse);
    EXPECT_EQ(304, m_Applied[1].status);

    m_Store->ClearLastHash();
    m_Store->ApplyConfig(text, false, true, 200);
    EXPECT_EQ(2u, m_Sections.size()) << "a cleared hash applies the same text again";
    EXPECT_TRUE(m_Applied.back().changed);
    EXPECT_FALSE(m_Store->IsFromResponse());
}

TEST_F(AnalyticsConfigStoreTest, SectionsHearInNameOrderWhetherTheTextHoldsThem)
{
    Listen("prefs");
    Listen("analytics");
    Listen("connect");
    m_Store->ApplyConfig(R"({"connect": {}, "prefs": 1})", false, true, 0);
    ASSERT_EQ(3u, m_Sections.size());
    EXPECT_EQ("analytics", m_Sections[0].section);
    EXPECT_FALSE(m_Sections[0].present);
    EXPECT_EQ("connect", m_Sections[1].section);
    EXPECT_TRUE(m_Sections[1].present);
    EXPECT_EQ("prefs", m_Sections[2].section);
    EXPECT_TRUE(m_Sections[2].present);
}

TEST_F(AnalyticsConfigStoreTest, ARootThatIsNoObjectLeavesNoValuesAndNoSectionPresent)
{
    Listen("connect");
    for (const char* text : {R"(["connect"])", "not json at all", ""})
    {
        m_Store->ApplyConfig(R"({"connect": 1})", false, true, 0);
        m_Sections.clear();
        m_Store->ApplyConfig(text, false, true, 0);
        ASSERT_EQ(1u, m_Sections.size()) << text;
        EXPECT_FALSE(m_Sections[0].present) << text;
        Mutex::AutoLock lock(m_Store->GetLock());
        EXPECT_TRUE(m_Store->GetValues().empty()) << text;
    }
}

TEST_F(AnalyticsConfigStoreTest, AnUnsuccessfulLoadChangesNothingButIsAnnounced)
{
    Listen("connect");
    m_Store->ApplyConfig(R"({"a": 1})", false, true, 200);
    m_Store->ApplyConfig(R"({"a": 2})", true, false, 500);
    EXPECT_EQ(1u, m_Sections.size());
    ASSERT_EQ(2u, m_Applied.size());
    EXPECT_FALSE(m_Applied[1].changed);
    EXPECT_EQ(500, m_Applied[1].status);
    Mutex::AutoLock lock(m_Store->GetLock());
    EXPECT_EQ(1, m_Store->GetConfigInt64("a", 0));
}

TEST_F(AnalyticsConfigStoreTest, MembersKeepTheKindOfTheirValue)
{
    m_Store->ApplyConfig(R"({"small": -1, "wide": 3000000000, "negative_wide": -3000000000, "huge": 18446744073709551615,
        "real": 1.5, "flag": true, "text": "abc", "list": [1, "x", null], "object": {"inner": 2}, "nothing": null,
        "twice": 1, "twice": "second"})",
                        false, true, 0);
    Mutex::AutoLock lock(m_Store->GetLock());
    const struct
    {
        const char* key;
        int32_t kind;
    } cases[] = {
        {"small", kConfigValueInt32}, {"wide", kConfigValueInt64},    {"negative_wide", kConfigValueInt64}, {"huge", kConfigValueUInt64},
        {"real", kConfigValueDouble}, {"flag", kConfigValueBool},     {"text", kConfigValueString},         {"list", kConfigValueArray},
        {"object", kConfigValueObject}, {"nothing", kConfigValueNull}, {"twice", kConfigValueString},
    };
    for (const auto& c : cases)
    {
        const AnalyticsConfigValue* value = m_Store->FindConfigValue(c.key);
        ASSERT_NE(nullptr, value) << c.key;
        EXPECT_EQ(c.kind, value->kind) << c.key;
    }
    EXPECT_EQ(nullptr, m_Store->FindConfigValue("missing"));
    EXPECT_EQ("second", m_Store->GetConfigString("twice", "")) << "a later duplicate replaces the earlier";
    const AnalyticsConfigValue& list = *m_Store->FindConfigValue("list");
    ASSERT_EQ(3u, list.arrayValue.size());
    EXPECT_EQ(kConfigValueInt32, list.arrayValue[0].kind);
    EXPECT_EQ(kConfigValueString, list.arrayValue[1].kind);
    EXPECT_EQ(kConfigValueNull, list.arrayValue[2].kind);
    const auto* object = m_Store->GetConfigObject("object");
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(2, object->at("inner").intValue);
    EXPECT_EQ(nullptr, m_Store->GetConfigObject("list"));
    EXPECT_EQ(18446744073709551615ull, m_Store->FindConfigValue("huge")->uintValue);
}

TEST_F(AnalyticsConfigStoreTest, NumbersReadAsIntegersAndDoubles)
{
    m_Store->ApplyConfig(R"({"a": 1.5, "b": -2.5, "c": -1, "d": 3000000000, "e": true, "f": false, "g": "5", "h": 1e300})",
                        false, true, 0);
    Mutex::AutoLock lock(m_Store->GetLock());
    const struct
    {
        const char* key;
        int64_t asInt;
        double asDouble;
    } cases[] = {
        {"a", 1, 1.5},
        {"b", -2, -2.5},
        {"c", -1, -1.0},
        {"d", 3000000000, 3000000000.0},
        {"e", 1, 1.0},
        {"f", 0, 0.0},
        {"g", 77, 7.5},         // a string is no number: the default
        {"h", 77, 1e300},       // beyond the integer range: the default
        {"missing", 77, 7.5},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.asInt, m_Store->GetConfigInt64(c.key, 77)) << c.key;
        EXPECT_EQ(c.asDouble, m_Store->GetConfigDouble(c.key, 7.5)) << c.key;
    }
    EXPECT_EQ("fallback", m_Store->GetConfigString("a", "fallback"));
}

TEST_F(AnalyticsConfigStoreTest, DeepNestingIsCutOffInsteadOfRecursingWithoutBound)
{
    std::string text = R"({"deep": )";
    for (int i = 0; i < 10000; ++i)
        text += "[";
    for (int i = 0; i < 10000; ++i)
        text += "]";
    text += "}";
    m_Store->ApplyConfig(text, false, true, 0);
    Mutex::AutoLock lock(m_Store->GetLock());
    const AnalyticsConfigValue* value = m_Store->FindConfigValue("deep");
    ASSERT_NE(nullptr, value);
    int depth = 1;
    while (value->kind == kConfigValueArray && !value->arrayValue.empty())
    {
        value = &value->arrayValue[0];
        ++depth;
    }
    EXPECT_EQ(kConfigValueNull, value->kind);
    EXPECT_EQ(kMaxConfigValueDepth, depth);
}

TEST(AnalyticsConfigStoreLifetimeTest, TheStoreLivesUntilItsLastOwnerReleasesIt)
{
    // The leak and use-after-free checks of the sanitizer build watch the two releases.
    AnalyticsConfigStore* store = CreateConfigStore();
    RetainConfigStore(store);
    ReleaseConfigStore(store);
    store->ApplyConfig(R"({"a": 1})", false, true, 0);
    {
        Mutex::AutoLock lock(store->GetLock());
        EXPECT_EQ(1, store->GetConfigInt64("a", 0));
    }
    ReleaseConfigStore(store);
}
} // namespace
