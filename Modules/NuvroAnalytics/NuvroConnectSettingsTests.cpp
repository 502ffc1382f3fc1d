/*
 * Checks the connected services' settings as an object: its child records, reset, fallbacks,
 * stored form and manager slot. Most tests create an instance through the fixture, which registers
 * the class first, and destroy it themselves at the end. SetEverySwitch moves the fields away from
 * their defaults, so that a reset or a read that misses one shows up. Stored data is tried with a
 * matching type tree, as a plain stream, and with a tree that holds only two of the fields.
 */
#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TestStoredTypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
class NuvroConnectSettingsTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterNuvroConnectClasses(); }

    // Returns an instance in its default state. The caller owns it and ends with
    // DestroyPersistentAware.
    static NuvroConnectSettings* NewSettings()
    {
        NuvroConnectSettings* settings = NewObject<NuvroConnectSettings>();
        settings->ResetToDefaults();
        return settings;
    }

    // Each value differs from the default, which is why the two initialise-on-startup switches
    // become false while the other switches become true, and the log buffer gets 50 instead of 10.
    static void SetEverySwitch(NuvroConnectSettings& settings)
    {
        settings.m_Enabled = true;
        settings.m_TestMode = true;
        settings.m_TestInitMode = 2;
        settings.m_EventOldUrl = "https://old.example.test/events";
        settings.m_EventUrl = "https://events.example.test/v1";
        settings.m_ConfigUrl = "https://config.example.test/v1";
        settings.GetCrashReportingSettings().m_EventUrl = "https://crash.example.test/";
        settings.GetCrashReportingSettings().m_Enabled = true;
        settings.GetCrashReportingSettings().m_LogBufferSize = 50;
        settings.GetNuvroAnalyticsSettings().m_Enabled = true;
        settings.GetNuvroAnalyticsSettings().m_TestMode = true;
        settings.GetNuvroAnalyticsSettings().m_InitializeOnStartup = false;
        settings.GetNuvroAdsSettings().m_Enabled = true;
        settings.GetNuvroAdsSettings().m_InitializeOnStartup = false;
        settings.GetNuvroAdsSettings().m_TestMode = true;
        settings.GetNuvroAdsSettings().m_GameId = "12345";
        settings.GetPerformanceReportingSettings().m_Enabled = true;
    }
};

TEST_F(NuvroConnectSettingsTest, ChildrenAreOwnedInTheirOrder)
{
    NuvroConnectSettings* settings = NewSettings();
    const dynamic_array<BaseConnectSettings*>& children = settings->GetChildren();
    // Asserted before the indexing below, which needs all four entries.
    ASSERT_EQ(4u, children.size());
    EXPECT_EQ(&settings->GetCrashReportingSettings(), children[0]);
    EXPECT_EQ(&settings->GetNuvroAnalyticsSettings(), children[1]);
    EXPECT_EQ(&settings->GetNuvroAdsSettings(), children[2]);
    EXPECT_EQ(&settings->GetPerformanceReportingSettings(), children[3]);
    for (BaseConnectSettings* child : children)
        EXPECT_EQ(settings, child->GetOwner());
    // These two defaults are not zero or false, so they would be the first to show a reset that
    // merely clears.
    EXPECT_TRUE(settings->GetNuvroAnalyticsSettings().m_InitializeOnStartup);
    EXPECT_EQ(10u, settings->GetCrashReportingSettings().m_LogBufferSize);
    Object::DestroyPersistentAware(settings);
}

// Fills everything first, so the check separates what a reset restores from what it leaves alone:
// the three endpoints and the crash reporting endpoint stay.
TEST_F(NuvroConnectSettingsTest, ResetRestoresTheSwitchesAndKeepsTheEndpoints)
{
    NuvroConnectSettings* settings = NewSettings();
    SetEverySwitch(*settings);
    settings->ResetToDefaults();

    EXPECT_FALSE(settings->m_Enabled);
    EXPECT_FALSE(settings->m_TestMode);
    EXPECT_EQ(0, settings->m_TestInitMode);
    EXPECT_EQ("https://old.example.test/events", settings->m_EventOldUrl);
    EXPECT_EQ("https://events.example.test/v1", settings->m_EventUrl);
    EXPECT_EQ("https://config.example.test/v1", settings->m_ConfigUrl);
    const CrashReportingSettings& crash = settings->GetCrashReportingSettings();
    EXPECT_EQ("https://crash.example.test/", crash.m_EventUrl);
    EXPECT_FALSE(crash.m_Enabled);
    EXPECT_EQ(10u, crash.m_LogBufferSize);
    const NuvroAnalyticsSettings& analytics = settings->GetNuvroAnalyticsSettings();
    EXPECT_FALSE(analytics.m_Enabled);
    EXPECT_FALSE(analytics.m_TestMode);
    EXPECT_TRUE(analytics.m_InitializeOnStartup);
    const NuvroAdsSettings& ads = settings->GetNuvroAdsSettings();
    EXPECT_FALSE(ads.m_Enabled);
    EXPECT_TRUE(ads.m_InitializeOnStartup);
    EXPECT_FALSE(ads.m_TestMode);
    // Unlike the endpoints, the game ID is cleared by the reset.
    EXPECT_EQ("", ads.m_GameId);
    EXPECT_FALSE(settings->GetPerformanceReportingSettings().m_Enabled);
    Object::DestroyPersistentAware(settings);
}

TEST_F(NuvroConnectSettingsTest, OnlyInitModesZeroToTwoAreTaken)
{
    NuvroConnectSettings* settings = NewSettings();
    // Covers the values just outside the range on both sides, the range itself and the smallest
    // integer; everything outside gives 0 and is not clamped to the nearest mode, so 3 does not
    // become 2.
    const struct
    {
        int32_t stored;
        int32_t taken;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases)
    {
        settings->m_TestInitMode = c.stored;
        EXPECT_EQ(c.taken, settings->GetTestInitMode()) << c.stored;
    }
    Object::DestroyPersistentAware(settings);
}

TEST_F(NuvroConnectSettingsTest, TheOldEventEndpointFallsBackToTheEventEndpoint)
{
    NuvroConnectSettings* settings = NewSettings();
    // The old endpoint is still empty in a new instance, so the getter hands out this one until
    // the old endpoint is set below.
    settings->m_EventUrl = "https://events.example.test/v1";
    EXPECT_EQ("https://events.example.test/v1", settings->GetEventOldUrl());
    settings->m_EventOldUrl = "https://old.example.test/";
    EXPECT_EQ("https://old.example.test/", settings->GetEventOldUrl());
    Object::DestroyPersistentAware(settings);
}

// Writes one filled object, then reads its bytes back in two ways into new objects. Those start
// from the defaults, so a value that matches must have come from the bytes.
TEST_F(NuvroConnectSettingsTest, EveryFieldSurvivesTheStreamAndTheTypeTreeRead)
{
    NuvroConnectSettings* written = NewSettings();
    SetEverySwitch(*written);
    // Replaces the 2 from SetEverySwitch; 1 is also a valid mode and differs from the default 0.
    written->m_TestInitMode = 1;
    StreamWriteTransfer writer;
    written->WriteToStream(writer);
    // One copy of the written bytes feeds both reads below.
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    TypeTree tree;
    {
        // The tree is built by the same class that wrote the bytes, so it describes exactly their
        // layout. The outer "Base" field is its root and must be closed after the members are
        // added.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "NuvroConnectSettings", nullptr, 0);
        written->BuildTypeTree(build);
        build.EndField();
    }

    NuvroConnectSettings* read = NewSettings();
    ASSERT_TRUE(ReadObjectChecked(*read, tree, bytes));
    EXPECT_TRUE(read->m_Enabled);
    EXPECT_TRUE(read->m_TestMode);
    EXPECT_EQ(1, read->m_TestInitMode);
    EXPECT_EQ(written->m_EventOldUrl, read->m_EventOldUrl);
    EXPECT_EQ(written->m_EventUrl, read->m_EventUrl);
    EXPECT_EQ(written->m_ConfigUrl, read->m_ConfigUrl);
    EXPECT_EQ("https://crash.example.test/", read->GetCrashReportingSettings().m_EventUrl);
    EXPECT_TRUE(read->GetCrashReportingSettings().m_Enabled);
    EXPECT_EQ(50u, read->GetCrashReportingSettings().m_LogBufferSize);
    EXPECT_TRUE(read->GetNuvroAnalyticsSettings().m_TestMode);
    EXPECT_FALSE(read->GetNuvroAnalyticsSettings().m_InitializeOnStartup);
    EXPECT_FALSE(read->GetNuvroAdsSettings().m_InitializeOnStartup);
    EXPECT_TRUE(read->GetNuvroAdsSettings().m_TestMode);
    EXPECT_EQ("12345", read->GetNuvroAdsSettings().m_GameId);
    EXPECT_TRUE(read->GetPerformanceReportingSettings().m_Enabled);

    // The plain stream read takes the same bytes.
    NuvroConnectSettings* streamed = NewSettings();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    streamed->ReadFromStream(reader);
    EXPECT_EQ(written->m_ConfigUrl, streamed->m_ConfigUrl);
    EXPECT_EQ("12345", streamed->GetNuvroAdsSettings().m_GameId);
    EXPECT_TRUE(streamed->GetPerformanceReportingSettings().m_Enabled);
    Object::DestroyPersistentAware(written);
    Object::DestroyPersistentAware(read);
    Object::DestroyPersistentAware(streamed);
}

// Reads data whose tree knows only the test mode and the init mode. Fields absent from the tree
// must keep what the object held before.
TEST_F(NuvroConnectSettingsTest, AStoredInitModeOutOfRangeCountsAsZeroAndMissingFieldsKeepTheirValues)
{
    for (int32_t stored : {3, -1})
    {
        TestStoredTypeTree storedTree("NuvroConnectSettings");
        const TypeTreeIterator testMode = storedTree.Node(1, "m_TestMode", "bool", 1);
        // The flag tells the reader that padding follows the one-byte bool. It has to match the
        // Align call on the bytes below, or the integer would be read from the wrong place.
        storedTree.tree.GetNode(testMode).m_MetaFlag |= kTypeTreeAlignBytesFlag;
        storedTree.Node(1, "m_TestInitMode", "int", 4);
        storedTree.Value<uint8_t>(1);
        storedTree.Align();
        storedTree.Value<int32_t>(stored);

        NuvroConnectSettings* settings = NewSettings();
        // Set before the read and different from the empty default, so its survival shows that the
        // missing field was left untouched.
        settings->m_ConfigUrl = "https://config.example.test/v1";
        ASSERT_TRUE(ReadObjectChecked(*settings, storedTree.tree, storedTree.bytes));
        EXPECT_TRUE(settings->m_TestMode);
        // The read keeps the stored number, 3 or -1, as it is; the range is applied only by the
        // getter on the next line.
        EXPECT_EQ(stored, settings->m_TestInitMode);
        EXPECT_EQ(0, settings->GetTestInitMode());
        EXPECT_EQ("https://config.example.test/v1", settings->m_ConfigUrl);
        EXPECT_EQ(10u, settings->GetCrashReportingSettings().m_LogBufferSize);
        Object::DestroyPersistentAware(settings);
    }
}

TEST_F(NuvroConnectSettingsTest, TheSettingsAreFoundOnlyInTheirManagerSlot)
{
    // The slot must start out empty, and creating an instance does not fill it: the test puts the
    // object there itself.
    EXPECT_FALSE(HasConnectSettings());
    NuvroConnectSettings* settings = NewSettings();
    SetManagerInContext(kNuvroConnectSettings, settings);
    ASSERT_TRUE(HasConnectSettings());
    // Addresses are compared, so the free functions must return the records inside this very
    // instance and not copies.
    EXPECT_EQ(settings, &GetConnectSettings());
    EXPECT_EQ(&settings->GetNuvroAnalyticsSettings(), &GetNuvroAnalyticsSettings());
    EXPECT_EQ(&settings->GetCrashReportingSettings(), &GetCrashReportingSettings());
    EXPECT_EQ(&settings->GetNuvroAdsSettings(), &GetNuvroAdsSettings());
    EXPECT_EQ(&settings->GetPerformanceReportingSettings(), &GetPerformanceReportingSettings());
    // Emptied before the object is destroyed, since the slot would otherwise keep pointing at a
    // destroyed instance.
    SetManagerInContext(kNuvroConnectSettings, nullptr);
    EXPECT_FALSE(HasConnectSettings());
    Object::DestroyPersistentAware(settings);
}

TEST(BaseConnectSettingsTest, SettersStoreTheSwitch)
{
    // A record works without an owner, so no manager object or class registration is needed here.
    // The ads record is used because it overrides SetEnabled and passes the call on to the base.
    NuvroAdsSettings ads;
    ads.SetEnabled(true);
    EXPECT_TRUE(ads.m_Enabled);
    ads.SetEnabledChecked(false);
    EXPECT_FALSE(ads.m_Enabled);
    ads.SetEnabledUnchecked(true);
    EXPECT_TRUE(ads.m_Enabled);
}
} // namespace
