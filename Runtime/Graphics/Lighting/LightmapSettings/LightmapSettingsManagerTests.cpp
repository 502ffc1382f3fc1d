/*
 * Checks the lightmap settings manager against a recording graphics device: defaults, merging and
 * unloading of scenes, the shared record that jobs read, and the stored form with its upgrades.
 * The fixture puts one manager into the active slot and owns every object made through its
 * helpers, so tests can create further managers and textures without cleaning up. Stored data is
 * tested in two ways: current data is written and read back as a stream, while older versions are
 * built by hand as a type tree plus matching bytes. Expected sizes, indices and remap values are
 * spelled out as literals, so a change to the layout or the packing shows up here.
 */
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
class LightmapSettingsTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterLightmapSettingsClass();
    }
    // Callbacks and device are in place before the first manager is made, and the manager goes
    // into the slot last. TearDown undoes this in roughly the opposite order.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        GetTypeRegistry()->CallInitializeCallbacks();
        SetGfxDevice(&m_Device);
        m_Settings = Make();
        SetManagerInContext(kLightmapSettings, m_Settings);
    }
    void TearDown() override
    {
        // The slot is emptied before the objects go, so the context does not keep a pointer to a
        // destroyed manager. The device is detached after them, while m_Device is still alive as a
        // fixture member.
        SetManagerInContext(kLightmapSettings, nullptr);
        for (Object* object : m_Made)
            Object::DestroyPersistentAware(object);
        SetGfxDevice(nullptr);
        GetTypeRegistry()->CallCleanupCallbacks();
        ObjectModelTest::TearDown();
    }
    // A manager from here is owned by m_Made and is not put into the active slot, so a test can
    // use it as a second scene's settings or as a read target.
    LightmapSettingsManager* Make()
    {
        LightmapSettingsManager* settings = NewObject<LightmapSettingsManager>();
        m_Made.push_back(settings);
        return settings;
    }
    Texture2D* MakeTexture()
    {
        Texture2D* texture = NewObject<Texture2D>();
        m_Made.push_back(texture);
        return texture;
    }
    // Entries hold no textures, which is enough for tests that look at counts and ranges.
    static dynamic_array<LightmapData> Lightmaps(size_t count)
    {
        dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
        lightmaps.resize_initialized(count, LightmapData());
        return lightmaps;
    }
    std::vector<unsigned char> Write(LightmapSettingsManager& settings)
    {
        StreamWriteTransfer writer;
        settings.WriteToStream(writer);
        return writer.GetData();
    }

    RecordingGfxDevice m_Device;
    LightmapSettingsManager* m_Settings = nullptr;
    // Everything here is destroyed in TearDown; a test must not destroy an entry itself.
    std::vector<Object*> m_Made;
};

// A stored tree of the settings at a version, with the fields the body adds.
template<typename Body>
TypeTree StoredTree(int version, Body body)
{
    TypeTree tree;
    TypeTreeTransfer build(tree, 0);
    build.BeginField("Base", "LightmapSettings", nullptr, 0);
    // The version belongs to the field opened last, so it is set before the body adds children. A
    // nested record needs its own SetVersion inside the body.
    build.SetVersion(version);
    body(build);
    build.EndField();
    return tree;
}
} // namespace

TEST_F(LightmapSettingsTest, AFreshManagerIsDirectionalWithShadowmaskAndNeutralDecodeValues)
{
    EXPECT_EQ(kLightmapsModeDirectional, m_Settings->GetLightmapsMode());
    EXPECT_TRUE(m_Settings->m_UseShadowmask);
    const GISettings& gi = m_Settings->GetSharedData().giSettings;
    EXPECT_EQ(8, gi.updateTimeBudget);
    EXPECT_TRUE(gi.m_EnableBakedLightmaps);
    EXPECT_TRUE(gi.m_EnableRealtimeLightmaps);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), m_Settings->GetLightmapDecodeValues());
    // The first component tells the output formats apart: 5 for output that is not floating point,
    // 1 for floating point. The second stays 1 outside gamma space.
    EXPECT_EQ(Vector4f(5, 1, 0, 0), m_Settings->GetRealtimeLightmapDecodeValues(false)) << "no player settings: not gamma space";
    EXPECT_EQ(Vector4f(1, 1, 0, 0), m_Settings->GetRealtimeLightmapDecodeValues(true));
    EXPECT_EQ(m_Settings, GetLightmapSettingsSource()->GetActive()) << "scene loading finds the active manager";
}

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLimitWithTheMessageAndChangesNothing)
{
    m_Settings->AppendLightmaps(1, Lightmaps(0));
    EXPECT_TRUE(m_Settings->GetLightmapRanges().empty()) << "nothing appended, no range";

    // 65532 entries and then 1 more give 65533, which is still accepted. The next single entry
    // would make 65534 and is refused as a whole, so scene 3 gets no range either.
    m_Settings->AppendLightmaps(1, Lightmaps(kMaxLightmapCount - 1));
    m_Settings->AppendLightmaps(2, Lightmaps(1));
    EXPECT_EQ(kMaxLightmapCount, m_Settings->GetLightmapCount()) << "exactly the limit";
    // Appending refreshes the shared texture IDs too, one entry per lightmap even where no texture
    // is set.
    EXPECT_EQ(size_t(kMaxLightmapCount), m_Settings->GetSharedData().bakedTextureIDs.size());
    {
        LogCapture log;
        m_Settings->AppendLightmaps(3, Lightmaps(1));
        EXPECT_EQ(1, log.Count("Can't append 1 lightmaps, since that would exceed the 65533 lightmaps limit. "));
    }
    EXPECT_EQ(kMaxLightmapCount, m_Settings->GetLightmapCount());
    EXPECT_EQ(2u, m_Settings->GetLightmapRanges().size());
}

TEST_F(LightmapSettingsTest, UnloadingAMiddleSceneRemapsTheOnesAfterItAndTheLastGivesNoRemap)
{
    m_Settings->AppendLightmaps(10, Lightmaps(2));
    m_Settings->AppendLightmaps(20, Lightmaps(3));
    m_Settings->AppendLightmaps(30, Lightmaps(4));
    // The scenes hold indices 0-1, 2-4 and 5-8. Removing the middle one packs two numbers: the low
    // half is the first old index that moves, 5, and the high half the signed shift, -3. A
    // renderer that used index 5 must now use 2.
    const uint64_t remap = m_Settings->RemoveSceneLightmaps(20);
    EXPECT_EQ(5u, uint32_t(remap)) << "the old first index of the third scene's lightmaps";
    EXPECT_EQ(-3, int32_t(uint32_t(remap >> 32)));
    ASSERT_EQ(2u, m_Settings->GetLightmapRanges().size());
    EXPECT_EQ(2, m_Settings->GetLightmapRanges()[1].firstSystem) << "the third scene starts where the middle one did";
    EXPECT_EQ(6, m_Settings->GetLightmapCount());

    // Scene 30 now holds 2-5 at the end, so nothing behind it moves. The result has all low bits
    // set and a zero shift, the same value as for an unknown scene, so a caller cannot tell from
    // it whether lightmaps were removed.
    EXPECT_EQ(0x00000000FFFFFFFFull, m_Settings->RemoveSceneLightmaps(30));
    EXPECT_EQ(2, m_Settings->GetLightmapCount()) << "its lightmaps went all the same";
    EXPECT_EQ(0x00000000FFFFFFFFull, m_Settings->RemoveSceneLightmaps(99)) << "a scene without a range";
}

TEST_F(LightmapSettingsTest, AJobsAcquiredRecordKeepsWhatItSawWhileTheManagerChanges)
{
    Texture2D* first = MakeTexture();
    Texture2D* second = MakeTexture();
    // The later comparisons prove nothing unless the two textures have different IDs.
    ASSERT_NE(first->GetTextureID(), second->GetTextureID());
    dynamic_array<LightmapData> lightmaps = Lightmaps(1);
    lightmaps[0].m_Lightmap = PPtr<Object>(first->GetInstanceID());
    m_Settings->AppendLightmaps(1, lightmaps);

    const SharedLightmapSettingsData* before = &m_Settings->GetSharedData();
    m_Settings->UnshareData();
    EXPECT_EQ(before, &m_Settings->GetSharedData()) << "a record of one holder is kept";

    // With a second holder the next change has to copy the record first. From here on held and the
    // manager's record are separate objects.
    SharedLightmapSettingsData* held = m_Settings->AcquireSharedData();
    m_Settings->GetLightmaps()[0].m_Lightmap = PPtr<Object>(second->GetInstanceID());
    // GetLightmaps hands out a plain reference, so an edit through it does not reach the shared
    // texture IDs until they are rebuilt.
    m_Settings->RebuildLightmapTextureIDs();
    m_Settings->SetLightmapsMode(kLightmapsModeNonDirectional);
    EXPECT_EQ(first->GetTextureID(), held->bakedTextureIDs[0].lightmap);
    EXPECT_EQ(kLightmapsModeDirectional, held->lightmapsMode);
    EXPECT_EQ(second->GetTextureID(), m_Settings->GetSharedData().bakedTextureIDs[0].lightmap);
    EXPECT_EQ(kLightmapsModeNonDirectional, m_Settings->GetLightmapsMode());
    EXPECT_FALSE(held->hasShadowMask);
    // The manager has moved to its own copy, so this drops the last reference and frees the
    // record; held must not be used afterwards.
    held->Release();
}

TEST_F(LightmapSettingsTest, TakingOverCopiesTheLightmapsButNotTheModeOrGISettings)
{
    LightmapSettingsManager* previous = Make();
    previous->AppendLightmaps(4, Lightmaps(3));
    previous->SetLightmapsMode(kLightmapsModeNonDirectional);
    previous->EditGISettings().m_BounceScale = 3.0f;
    // Three different values, so that mixed-up fields would show when the directional one is
    // compared.
    const LightmapTextureIDs realtime[1] = {{TextureID(7), TextureID(8), TextureID(9)}};
    previous->SetRealtimeLightmapTextureIDs(realtime, 1);
    m_Settings->TakeOverFrom(*previous);
    EXPECT_EQ(3, m_Settings->GetLightmapCount());
    EXPECT_EQ(1u, m_Settings->GetLightmapRanges().size());
    EXPECT_EQ(TextureID(8), m_Settings->GetSharedData().realtimeTextureIDs[0].directional);
    EXPECT_EQ(kLightmapsModeDirectional, m_Settings->GetLightmapsMode());
    EXPECT_EQ(1.0f, m_Settings->GetSharedData().giSettings.m_BounceScale);
}

TEST_F(LightmapSettingsTest, StoredRecordsHaveTheirWidthsAndTheEnvironmentModeIsAdjustedOnTheWayOut)
{
    const size_t empty = Write(*m_Settings).size();
    // In bytes: 20 for the five counts, 12 for the probes reference, 4 for the lightmap count, 4
    // for the mode, 20 for the GI settings (four 4-byte values and two switches padded to 4) and 1
    // for the last switch, which has no padding after it.
    EXPECT_EQ(61u, empty) << "five counts, the probes, a count, the mode, the GI settings and the switch";
    struct Case
    {
        const char* record;
        size_t bytes;
        void (*add)(LightmapSettingsManager&);
    } cases[] = {
        {"renderer", 48, [](LightmapSettingsManager& s) { s.GetEnlightenSceneMapping().m_Renderers.emplace_back(); }},
        {"system", 52, [](LightmapSettingsManager& s) { s.GetEnlightenSceneMapping().m_Systems.emplace_back(); }},
        {"atlas", 24, [](LightmapSettingsManager& s) { s.GetEnlightenSceneMapping().m_SystemAtlases.emplace_back(); }},
        {"terrain chunks", 12, [](LightmapSettingsManager& s) { s.GetEnlightenSceneMapping().m_TerrainChunks.emplace_back(); }},
        {"lightmap", 36, [](LightmapSettingsManager& s) { s.GetLightmaps().emplace_back(); }},
    };
    for (const Case& test : cases)
    {
        // A new manager for each case keeps the added widths from summing up.
        LightmapSettingsManager* settings = Make();
        test.add(*settings);
        EXPECT_EQ(empty + test.bytes, Write(*settings).size()) << test.record;
    }

    // With baked lightmaps off, environment mode 1 is written as 0. The adjustment applies to the
    // stored value, so saving does not alter the live settings.
    GISettings& gi = m_Settings->EditGISettings();
    gi.m_EnvironmentLightingMode = 1;
    gi.m_EnableBakedLightmaps = false;
    m_Settings->GetLightmaps().emplace_back();
    m_Settings->GetLightmaps()[0].m_ShadowMask = PPtr<Object>(MakeTexture()->GetInstanceID());
    const std::vector<unsigned char> bytes = Write(*m_Settings);
    EXPECT_EQ(1u, m_Settings->GetSharedData().giSettings.m_EnvironmentLightingMode) << "the manager keeps its value";
    LightmapSettingsManager* copy = Make();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    copy->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(0u, copy->GetSharedData().giSettings.m_EnvironmentLightingMode);
    EXPECT_FALSE(copy->GetSharedData().giSettings.m_EnableBakedLightmaps);
    EXPECT_EQ(m_Settings->GetLightmaps()[0].m_ShadowMask.GetInstanceID(), copy->GetLightmaps()[0].m_ShadowMask.GetInstanceID());
    // The shadowmask flag sits in the shared record and is derived from the lightmaps, so it is
    // checked after the load step that follows reading.
    copy->OnLoaded(0);
    EXPECT_TRUE(copy->GetSharedData().hasShadowMask);
}

TEST_F(LightmapSettingsTest, OlderVersionsAreUpgraded)
{
    // A value of -1 leaves the field out of both tree and bytes, which tests a missing field
    // rather than a zero one. No case stores m_UseShadowmask, so version 11 keeps the default of
    // true.
    struct Case
    {
        int version;
        int32_t storedMode;     // -1: no m_LightmapsMode stored
        int32_t shadowMaskMode; // -1: no m_ShadowMaskMode stored
        int32_t expectedMode;
        bool expectedShadowmask;
        const char* what;
    } cases[] = {
        {9, 1, 2, 1, true, "shadowmask mode 2"},
        {9, 1, 0, 1, false, "shadowmask mode 0"},
        {9, 1, -1, 1, false, "no shadowmask mode: off although the default is on"},
        {3, 0, -1, 1, false, "version 3: mode 1"},
        {8, 2, -1, 1, false, "version 8: mode 2 becomes 1"},
        {11, 0, -1, 0, true, "version 11 keeps mode 0"},
    };
    for (const Case& test : cases)
    {
        const TypeTree tree = StoredTree(test.version, [&](TypeTreeTransfer& build) {
            if (test.storedMode >= 0)
                build.TransferBasic("m_LightmapsMode", "int", nullptr, 4, 0);
            if (test.shadowMaskMode >= 0)
                build.TransferBasic("m_ShadowMaskMode", "int", nullptr, 4, 0);
        });
        // The bytes carry no names, so they must follow the tree's fields in the same order and
        // with the same ones left out.
        StreamWriteTransfer writer;
        if (test.storedMode >= 0)
            writer.Write<int32_t>(test.storedMode);
        if (test.shadowMaskMode >= 0)
            writer.Write<int32_t>(test.shadowMaskMode);
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        LightmapSettingsManager* settings = Make();
        ASSERT_TRUE(ReadObjectChecked(*settings, tree, bytes)) << test.what;
        EXPECT_EQ(test.expectedMode, settings->GetLightmapsMode()) << test.what;
        EXPECT_EQ(test.expectedShadowmask, settings->m_UseShadowmask) << test.what;
    }
}

TEST_F(LightmapSettingsTest, FirstVersionsOfTheNestedRecordsAreUpgraded)
{
    Texture2D* indirect = MakeTexture();
    // The fields of the first versions differ in name and meaning: the reference in
    // m_IndirectLightmap has to arrive in m_DirLightmap, and m_DynamicEnv turns into an
    // environment mode.
    const TypeTree tree = StoredTree(1, [&](TypeTreeTransfer& build) {
        build.BeginField("m_Lightmaps", "vector", nullptr, 0);
        build.BeginArray("Array", "Array", nullptr, 0);
        build.BeginField("data", "LightmapData", nullptr, 0);
        build.SetVersion(1);
        build.BeginField("m_IndirectLightmap", "PPtr<Texture2D>", nullptr, 0);
        build.TransferBasic("m_FileID", "int", nullptr, 4, 0);
        build.TransferBasic("m_PathID", "SInt64", nullptr, 8, 0);
        build.EndField();
        build.EndField();
        build.EndArray();
        build.EndField();
        build.BeginField("m_GISettings", "GISettings", nullptr, 0);
        build.SetVersion(1);
        build.TransferBasic("m_DynamicEnv", "bool", nullptr, 1, 0);
        build.TransferBasic("m_EnableRealtimeLightmaps", "bool", nullptr, 1, 0);
        build.EndField();
    });
    StreamWriteTransfer writer;
    writer.Write<int32_t>(1); // one lightmap
    // Read outside a file, a reference's first word is the instance ID.
    writer.Write<int32_t>(indirect->GetInstanceID());
    // The second part of the reference, 8 bytes for m_PathID. The tree asks for no alignment, so
    // the two switches follow directly and the data is 18 bytes: 4 + 4 + 8 + 1 + 1.
    writer.Write<int64_t>(0);
    writer.Write<uint8_t>(0); // m_DynamicEnv false
    // Stored as on deliberately, since the upgrade has to switch it off.
    writer.Write<uint8_t>(1);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    LightmapSettingsManager* settings = Make();
    ASSERT_TRUE(ReadObjectChecked(*settings, tree, bytes));
    ASSERT_EQ(1, settings->GetLightmapCount());
    EXPECT_EQ(indirect->GetInstanceID(), settings->GetLightmaps()[0].m_DirLightmap.GetInstanceID());
    const GISettings& gi = settings->GetSharedData().giSettings;
    // False in m_DynamicEnv becomes mode 1. The baked switch is not in the old data and keeps its
    // default of true.
    EXPECT_EQ(1u, gi.m_EnvironmentLightingMode);
    EXPECT_TRUE(gi.m_EnableBakedLightmaps);
    EXPECT_FALSE(gi.m_EnableRealtimeLightmaps) << "version 1 has no realtime lightmaps whatever it stored";
}
