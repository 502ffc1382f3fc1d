/*
 * Exercises the player settings from their defaults through serialization to what loading does to
 * the cursor, the stack-trace types and the colour space reader. The current layout is checked
 * through its type tree and its written bytes, while old layouts are built by hand with
 * OlderRecord, which yields a tree and matching bytes for the checked read. Each test starts from
 * a new settings object made by the fixture. Some also change process-wide state, such as the
 * cursor or the device query, which tear-down puts back for the next test.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Input/CursorState.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"

namespace
{
class PlayerSettingsTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterPlayerSettingsClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Called by hand so that the former field names are known to the checked reads below;
        // TearDown clears them again, so they do not pile up from test to test.
        InitializePlayerSettingsClass();
        m_Settings = NewObject<PlayerSettings>();
    }
    // Works backwards from SetUp: the settings object goes first and the base tear-down runs last,
    // while the resets between them clear what single tests changed.
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Settings);
        ClearRenamedSerializedFields();
        ResetStackTraceLogTypes();
        // Takes away the query installed by the cursor test. If it stayed, a later OnLoaded in
        // mode 1 or 2 would find a device and touch the shared cursor.
        SetGraphicsDevicePresenceQuery(nullptr);
        GetCursorState() = CursorState();
        ObjectModelTest::TearDown();
    }

    PlayerSettings* m_Settings = nullptr;
};

// A stored record of an older build: Base { fields }, each built by a callback that
// also writes its bytes.
struct OlderRecord
{
    // Must stay declared above build: members are initialised in declaration order, and build is
    // constructed on this tree.
    TypeTree tree;
    StreamWriteTransfer writer;
    TypeTreeTransfer build{tree, 0};

    // Opens the root field and leaves it open, so that the fields added next become its children.
    // The version set here is what version-dependent reads go by.
    explicit OlderRecord(int version)
    {
        build.BeginField("Base", "PlayerSettings", nullptr, 0);
        build.SetVersion(version);
    }
    // Like the other field methods, adds one node to the tree and the matching bytes to the
    // writer. The two must advance together, or the checked read would take later fields from
    // wrong offsets. Returning the record lets calls be chained.
    OlderRecord& Int(const char* name, int32_t value)
    {
        build.TransferBasic(name, "int", nullptr, 4);
        writer.Write<int32_t>(value);
        return *this;
    }
    // The node is marked as aligned and the writer is padded, so a bool takes four bytes here.
    // Dropping only one of the two Align calls would shift the fields that follow.
    OlderRecord& Bool(const char* name, bool value)
    {
        build.TransferBasic(name, "bool", nullptr, 1);
        build.Align();
        writer.Write<uint8_t>(value ? 1 : 0);
        writer.Align();
        return *this;
    }
    // By the stream form, "2.3.1" takes 4 length bytes, 5 characters and 3 bytes of padding, 12 in
    // all.
    OlderRecord& String(const char* name, const char* value)
    {
        build.TransferString(name, nullptr);
        writer.WriteString(std::string(value));
        return *this;
    }
    // A nested field with four float children, whose 16 bytes follow in the same r, g, b, a order.
    // Four-byte values keep the stream aligned, so no padding is needed.
    OlderRecord& Color(const char* name, const ColorRGBAf& value)
    {
        build.BeginField(name, "ColorRGBA", nullptr, 0);
        for (const char* component : {"r", "g", "b", "a"})
            build.TransferBasic(component, "float", nullptr, 4);
        build.EndField();
        for (float component : {value.r, value.g, value.b, value.a})
            writer.Write<float>(component);
        return *this;
    }
    // Closes the root opened by the constructor, so it is called once, after the last field and
    // before the tree is used for reading. The bytes are returned as a copy.
    dynamic_array<uint8_t> Finish()
    {
        build.EndField();
        return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }
};

// The first six values are the ones a reset must keep. The others are set away from their
// defaults, so a field the reset skipped would show: the width has to go from 5 back to 1024 and
// the stack-trace list from 2 entries back to 6.
TEST_F(PlayerSettingsTest, ResetToDefaultsKeepsTheProjectIdentity)
{
    m_Settings->m_ProductGUID = GUID(9, 8, 7, 6);
    m_Settings->m_CompanyName = "Varoks Studio";
    m_Settings->m_ProductName = "Varoklings";
    m_Settings->m_CloudProjectId = "cloud-1";
    m_Settings->m_ProjectName = "Project";
    m_Settings->m_OrganizationId = "org-2";
    m_Settings->m_DefaultScreenWidth = 5;
    m_Settings->m_BundleVersion = "7.7";
    m_Settings->m_StackTraceTypes.assign(size_t(2), 0);
    m_Settings->m_SplashScreen.drawMode = 3;
    m_Settings->m_VRSettings.daydream.maximumSupportedHeadTracking = 9;
    m_Settings->m_SupportedAspectRatios[PlayerSettings::kAspect16by9] = false;

    m_Settings->ResetToDefaults();
    EXPECT_EQ(m_Settings->m_ProductGUID, GUID(9, 8, 7, 6));
    EXPECT_EQ(m_Settings->m_CompanyName, "Varoks Studio");
    EXPECT_EQ(m_Settings->m_ProductName, "Varoklings");
    EXPECT_EQ(m_Settings->m_CloudProjectId, "cloud-1");
    EXPECT_EQ(m_Settings->m_ProjectName, "Project");
    EXPECT_EQ(m_Settings->m_OrganizationId, "org-2");
    EXPECT_EQ(m_Settings->m_DefaultScreenWidth, 1024);
    EXPECT_EQ(m_Settings->m_BundleVersion, "1.0");
    EXPECT_EQ(m_Settings->m_StackTraceTypes.size(), 6u);
    EXPECT_EQ(m_Settings->m_SplashScreen.drawMode, 0);
    EXPECT_EQ(m_Settings->m_VRSettings.daydream.maximumSupportedHeadTracking, 1);
    EXPECT_TRUE(m_Settings->m_SupportedAspectRatios[PlayerSettings::kAspect16by9]);
    EXPECT_EQ(m_Settings->m_MacAppStoreCategory, "public.app-category.games");
    EXPECT_EQ(m_Settings->m_ColorGamuts.size(), 1u);
    EXPECT_FLOAT_EQ(m_Settings->m_SplashScreen.backgroundColor.g, 31.0f / 255.0f);
    // The splash block holds a pointer to its settings. Resetting it must leave that pointer on
    // this object and not on some temporary owner.
    EXPECT_EQ(m_Settings->GetSplashScreen().settings, m_Settings);
}

TEST_F(PlayerSettingsTest, TypeTreeListsTheStoredFieldsInOrderWithTheirAlignMarks)
{
    TypeTree tree;
    BuildTypeTreeForObject(*m_Settings, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 18);
    // Counts direct children only: the parts of vrSettings or of a splash logo are not included.
    // Adding or removing a stored field changes this number.
    EXPECT_EQ(root.GetChildCount(), 127);
    EXPECT_STREQ(root.FirstChild().GetName(), "productGUID");
    EXPECT_STREQ(root.FirstChild().LastSibling().GetName(), "legacyClampBlendShapeWeights");

    // The last column says whether padding follows the field. The first two rows show the pattern:
    // three Android bools are packed into bytes 16 to 18, and only the third carries the mark,
    // which adds the pad byte 19.
    const struct { const char* field; const char* type; bool aligned; } cases[] = {
        {"AndroidFilterTouchesWhenObscured", "bool", false}, {"AndroidEnableSustainedPerformanceMode", "bool", true},
        {"accelerometerFrequency", "int", true}, {"defaultCursor", "PPtr<Texture2D>", false},
        {"m_SplashScreenBackgroundColor", "ColorRGBA", false}, {"m_ShowNuvroSplashLogo", "bool", true},
        {"m_SplashScreenLogos", "vector", true}, {"m_SplashScreenBackgroundPortraitUvs", "Rectf", false},
        {"m_MTRendering", "bool", true}, {"m_StackTraceTypes", "vector", true}, {"Prepare IOS For Recording", "bool", false},
        {"Force IOS Speakers When Recording", "bool", true}, {"xboxSpeechDB", "unsigned int", false},
        {"xboxEnableHeadOrientation", "bool", true}, {"m_SupportedAspectRatios", "AspectRatios", false},
        {"preloadedAssets", "vector", true}, {"vrSettings", "VRSettings", true}, {"androidMaxAspectRatio", "float", true},
        {"legacyClampBlendShapeWeights", "bool", false},
    };
    for (const auto& c : cases)
    {
        const TypeTreeIterator node = root.FindChildByPath(c.field);
        // Stops the test on a missing field, because the checks below read from the node.
        ASSERT_TRUE(node.IsValid()) << c.field;
        EXPECT_STREQ(node.GetTypeName(), c.type) << c.field;
        EXPECT_EQ((node.GetNode().m_MetaFlag & kTypeTreeAlignBytesFlag) != 0, c.aligned) << c.field;
    }
    EXPECT_NE(root.FindChildByPath("cursorHotspot").GetNode().m_MetaFlag & 0x200000u, 0u);
    // A vector node keeps its elements under Array and data, so the path to an element's field has
    // to pass through both.
    EXPECT_STREQ(root.FindChildByPath("m_SplashScreenLogos.Array.data.logo").GetTypeName(), "PPtr<Sprite>");
    // The stored order starts with 4:3, although index 0 in memory is kAspectOthers. The flags
    // therefore cannot be copied as a block in index order.
    EXPECT_STREQ(root.FindChildByPath("m_SupportedAspectRatios").FirstChild().GetName(), "4:3");
    EXPECT_STREQ(root.FindChildByPath("vrSettings.daydream").GetTypeName(), "Google");
    // This block is part of the stored layout although VRSettings has no member for it.
    EXPECT_STREQ(root.FindChildByPath("vrSettings.none").GetTypeName(), "DeviceNone");
}

// Pins the first 48 bytes by offset, then reads the record back by the plain and the checked
// route. Each copy is written out again and compared byte for byte, which covers the whole record
// without listing its fields. A field lost in reading would return as its default, so the values
// set first are what make a loss visible.
TEST_F(PlayerSettingsTest, StreamStartsAsTheLayoutSaysAndRoundTripsThroughBothReads)
{
    m_Settings->m_ProductGUID = GUID(1, 2, 3, 4);
    m_Settings->m_AndroidProfiler = true;
    m_Settings->m_CompanyName = "Varoks";
    m_Settings->m_StackTraceTypes.assign(size_t(6), 2);
    m_Settings->m_SupportedAspectRatios[PlayerSettings::kAspectOthers] = false;
    m_Settings->m_VRSettings.oculus.v2Signing = true;
    m_Settings->m_AndroidMaxAspectRatio = 1.5f;
    m_Settings->m_LegacyClampBlendShapeWeights = true;
    SplashScreenLogo logo;
    logo.logo = PPtr<Object>(44);
    logo.duration = 3.5f;
    m_Settings->m_SplashScreen.logos.push_back(logo);

    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Settings, bytes, 0);
    // The checks below reach up to byte 47: the company name's text starts at offset 40 and takes
    // 8 bytes with its padding.
    ASSERT_GT(bytes.size(), 48u);
    // Copies the four bytes out, since a byte buffer must not be read through an int pointer.
    auto wordAt = [&](size_t offset) { int32_t v; std::memcpy(&v, bytes.data() + offset, 4); return v; };
    // GUID, three bools and a pad, orientation 4, target device 2, a bool padded, frequency 60, "Varoks".
    EXPECT_EQ(wordAt(0), 1);
    EXPECT_EQ(wordAt(12), 4);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[19], 0);
    EXPECT_EQ(wordAt(20), 4);
    EXPECT_EQ(wordAt(24), 2);
    EXPECT_EQ(wordAt(32), 60);
    EXPECT_EQ(wordAt(36), 6);
    EXPECT_EQ(std::memcmp(bytes.data() + 40, "Varoks\0\0", 8), 0);

    PlayerSettings* fast = NewObject<PlayerSettings>();
    ReadObjectFromBytes(*fast, bytes, 0);
    dynamic_array<uint8_t> again;
    WriteObjectToBytes(*fast, again, 0);
    EXPECT_EQ(again, bytes);
    EXPECT_FALSE(fast->m_SupportedAspectRatios[PlayerSettings::kAspectOthers]);
    ASSERT_EQ(fast->m_SplashScreen.logos.size(), 1u);
    EXPECT_EQ(fast->m_SplashScreen.logos[0].logo.GetInstanceID(), 44);

    // The tree describes the same layout as the bytes, so the checked read has nothing to convert
    // and must give the same record as the plain one.
    TypeTree tree;
    BuildTypeTreeForObject(*m_Settings, tree, 0);
    PlayerSettings* checked = NewObject<PlayerSettings>();
    EXPECT_TRUE(ReadObjectChecked(*checked, tree, bytes));
    dynamic_array<uint8_t> fromChecked;
    WriteObjectToBytes(*checked, fromChecked, 0);
    EXPECT_EQ(fromChecked, bytes);
    // TearDown destroys only m_Settings, so the two extra objects have to be destroyed here.
    Object::DestroyPersistentAware(fast);
    Object::DestroyPersistentAware(checked);
}

TEST_F(PlayerSettingsTest, OldDarkSplashColourIsReplacedOnlyInVersion12AndEarlier)
{
    const ColorRGBAf old(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
    const ColorRGBAf other(0.5f, 0.25f, 0.125f, 1.0f);
    // Both conditions must hold for a replacement: version 12 or lower, and exactly the old
    // colour. Red moves from 34/255 to 35/255 in the first two rows, stays in the version 13 row,
    // and a different colour in version 12 is kept at 0.5.
    const struct { int version; ColorRGBAf stored; float expectedRed; } cases[] = {
        {12, old, 35.0f / 255.0f}, {11, old, 35.0f / 255.0f}, {13, old, 34.0f / 255.0f}, {12, other, 0.5f},
    };
    for (const auto& c : cases)
    {
        OlderRecord record(c.version);
        record.Color("m_SplashScreenBackgroundColor", c.stored);
        const dynamic_array<uint8_t> bytes = record.Finish();
        // Starts each row from the defaults, so that a colour left by the row before cannot pass
        // for a result of this read.
        m_Settings->ResetToDefaults();
        EXPECT_TRUE(ReadObjectChecked(*m_Settings, record.tree, bytes));
        EXPECT_EQ(m_Settings->m_SplashScreen.backgroundColor.r, c.expectedRed) << c.version;
    }
}

// The record holds only fields under former names, so each value can reach its current field only
// through the rename table. Fields it lacks keep what the object had before the read, apart from
// the clamp flag, which becomes true.
TEST_F(PlayerSettingsTest, FormerFieldNamesFillTheCurrentFieldsAndAnAbsentClampFlagReadsTrue)
{
    OlderRecord record(17);
    record.Int("defaultWebScreenWidth", 800)
        .Int("defaultWebScreenHeight", 500)
        .String("iPhoneBundleVersion", "2.3.1")
        .Bool("enableHWStatistics", false)
        .Bool("Override IPod Music", true)
        .Int("singlePassStereoRendering", 1);
    const dynamic_array<uint8_t> bytes = record.Finish();
    EXPECT_TRUE(ReadObjectChecked(*m_Settings, record.tree, bytes));
    EXPECT_EQ(m_Settings->m_DefaultScreenWidthWeb, 800);
    EXPECT_EQ(m_Settings->m_DefaultScreenHeightWeb, 500);
    EXPECT_EQ(m_Settings->m_BundleVersion, "2.3.1");
    EXPECT_FALSE(m_Settings->m_SubmitAnalytics);
    EXPECT_TRUE(m_Settings->m_MuteOtherAudioSources);
    EXPECT_EQ(m_Settings->m_StereoRenderingPath, 1);
    EXPECT_TRUE(m_Settings->m_LegacyClampBlendShapeWeights);
    EXPECT_EQ(m_Settings->m_DefaultScreenWidth, 1024); // absent: the default

    // The current name wins over a former one, and a stored false clamp flag stays false.
    OlderRecord current(18);
    // The former name comes first in the record, which shows that the current name wins by being
    // current and not by its position.
    current.String("iPhoneBundleVersion", "old").String("bundleVersion", "new").Bool("legacyClampBlendShapeWeights", false);
    const dynamic_array<uint8_t> currentBytes = current.Finish();
    // Clears the "2.3.1" and the true clamp flag left by the first read, so the checks below see
    // only the second record.
    m_Settings->ResetToDefaults();
    EXPECT_TRUE(ReadObjectChecked(*m_Settings, current.tree, currentBytes));
    EXPECT_EQ(m_Settings->m_BundleVersion, "new");
    EXPECT_FALSE(m_Settings->m_LegacyClampBlendShapeWeights);
}

TEST_F(PlayerSettingsTest, CheckConsistencyClampsOutOfRangeValues)
{
    // The first row is too high in colour space and threshold, too low in density and has too
    // short a trace list; the second has a negative colour space, too high a density and too long
    // a list. The third is in range and must come through unchanged.
    const struct { int32_t colorSpace, density; uint32_t threshold; size_t traces; int32_t wantColor, wantDensity; uint32_t wantThreshold; } cases[] = {
        {7, 0, 250, 4, 1, 30, 100}, {-3, 5000, 100, 8, 0, 1000, 100}, {1, 400, 7, 6, 1, 400, 7},
    };
    for (const auto& c : cases)
    {
        m_Settings->m_ActiveColorSpace = c.colorSpace;
        m_Settings->m_TargetPixelDensity = c.density;
        m_Settings->m_XboxOnePresentImmediateThreshold = c.threshold;
        m_Settings->m_StackTraceTypes.assign(c.traces, 0);
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->m_ActiveColorSpace, c.wantColor);
        EXPECT_EQ(m_Settings->m_TargetPixelDensity, c.wantDensity);
        EXPECT_EQ(m_Settings->m_XboxOnePresentImmediateThreshold, c.wantThreshold);
        ASSERT_EQ(m_Settings->m_StackTraceTypes.size(), 6u);
        // Entries added are 1, the kept ones keep their value.
        EXPECT_EQ(m_Settings->m_StackTraceTypes[3], 0);
        // Only the row with 4 traces had to grow, so its index 5 is an added 1. The list of 8 is
        // cut to 6 and keeps its zeros.
        EXPECT_EQ(m_Settings->m_StackTraceTypes[5], c.traces < 6 ? 1 : 0);
    }
}

TEST_F(PlayerSettingsTest, AllowedAutorotationByOrientationIndex)
{
    m_Settings->m_AllowedAutorotateToPortraitUpsideDown = false;
    m_Settings->m_AllowedAutorotateToLandscapeLeft = false;
    LogCapture log;
    const bool expected[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Settings->GetAllowedAutorotation(i), expected[i]) << i;
    // A valid index that is switched off answers false without logging, which sets it apart from
    // the out-of-range indexes tried next.
    EXPECT_EQ(log.Records().size(), 0u);
    EXPECT_FALSE(m_Settings->GetAllowedAutorotation(4));
    EXPECT_FALSE(m_Settings->GetAllowedAutorotation(-1));
    EXPECT_EQ(log.Count("orientation out of range"), 2);
}

TEST_F(PlayerSettingsTest, OnLoadedSetsStackTraceTypesReadingOnlyTheStoredEntries)
{
    SetStackTraceLogTypeOverride(kLogTypeWarning, kStackTraceLogNone);
    // Stores three of the six entries and does not call CheckConsistency, which would fill up the
    // list. OnLoaded must therefore cope with the short list itself. Mode 0 keeps the cursor step
    // out of this test.
    m_Settings->m_StackTraceTypes.assign(size_t(3), 2);
    m_Settings->OnLoaded(0);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceLogFull);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeAssert), kStackTraceLogFull);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeWarning), kStackTraceLogNone); // the override wins
    EXPECT_EQ(GetStackTraceLogType(kLogTypeLog), kStackTraceLogScriptOnly); // missing entries count as 1
    EXPECT_EQ(GetStackTraceLogType(kLogTypeDebug), kStackTraceLogScriptOnly);
}

// The cursor step needs both a device and load mode 1 or 2. The first two calls each leave one
// condition unmet and must not touch the cursor; only the third meets both.
TEST_F(PlayerSettingsTest, DefaultCursorIsAppliedOnFirstLoadsWhenAGraphicsDeviceExists)
{
    PlayerSettings* texture = NewObject<PlayerSettings>(); // any live object stands for the texture
    m_Settings->m_DefaultCursor = PPtr<Object>(texture->GetInstanceID());
    m_Settings->m_CursorHotspot = Vector2f(3.0f, 4.0f);

    m_Settings->OnLoaded(2);
    EXPECT_EQ(GetCursorState().defaultCursor.textureInstanceID, 0); // no device
    SetGraphicsDevicePresenceQuery([] { return true; });
    m_Settings->OnLoaded(0);
    EXPECT_EQ(GetCursorState().defaultCursor.textureInstanceID, 0); // not a first load
    m_Settings->OnLoaded(1);
    EXPECT_EQ(GetCursorState().defaultCursor.textureInstanceID, texture->GetInstanceID());
    EXPECT_EQ(GetCursorState().defaultCursor.hotspot.y, 4.0f);

    // Cleared so that the last check can succeed only through the post-initialise callback, which
    // finds the settings in the manager slot.
    GetCursorState() = CursorState();
    SetManagerInContext(kPlayerSettings, m_Settings);
    PostInitializePlayerSettingsClass();
    EXPECT_EQ(GetCursorState().defaultCursor.textureInstanceID, texture->GetInstanceID());
    Object::DestroyPersistentAware(texture);
}

TEST_F(PlayerSettingsTest, ActiveColorSpaceIsReadFromSlotZero)
{
    // With no settings in the slot the answer is -1. Once the object is installed, the same call
    // gives its value, so the slot is looked up at the time of the call.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    m_Settings->m_ActiveColorSpace = 1;
    SetManagerInContext(kPlayerSettings, m_Settings);
    EXPECT_EQ(GetPlayerSettings(), m_Settings);
    EXPECT_EQ(GetActiveColorSpace(), 1);
}

// Notes each instance ID it is asked about and returns it unchanged, so the remap leaves the
// references as they were and only the order of visits is recorded.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> seen;
};

// Distinct IDs rise in the expected order of visits, so a swapped, missing or repeated visit shows
// in the final comparison. Two logos are used to show that the elements of a vector are visited in
// sequence, between the cursor and the splash backgrounds.
TEST_F(PlayerSettingsTest, RemapVisitsTheReferencesInFieldOrder)
{
    PlayerSettingsSplashScreen& splash = m_Settings->m_SplashScreen;
    m_Settings->m_DefaultCursor = PPtr<Object>(2);
    SplashScreenLogo logo;
    logo.logo = PPtr<Object>(4);
    splash.logos.push_back(logo);
    logo.logo = PPtr<Object>(6);
    splash.logos.push_back(logo);
    splash.backgroundLandscape = PPtr<Object>(8);
    splash.backgroundPortrait = PPtr<Object>(10);
    splash.virtualRealitySplashScreen = PPtr<Object>(12);
    m_Settings->m_HolographicTrackingLossScreen = PPtr<Object>(14);
    m_Settings->m_PreloadedAssets.push_back(PPtr<Object>(16));

    RecordingFunctor functor;
    RemapTransfer remap(0, true);
    // The functor is handed over by pointer; it is declared before the transfer and so outlives
    // it.
    remap.SetGenerateIDFunctor(&functor);
    m_Settings->RemapReferences(remap);
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{2, 4, 6, 8, 10, 12, 14, 16}));
}
} // namespace
