/*
 * Drives the realtime GI manager through a scene's life: loading, registration with the kit,
 * updates, removal and recreation of the kit. A test usually writes small system files, describes
 * systems and atlases in m_Services.mapping, and calls LoadScene so that the manager registers
 * them. Update hands work to the kit, and FlushKit comes before reading what the kit changes, such
 * as atlas use counts and written flags. LogCapture checks the errors, so the message texts are
 * part of the tested behaviour. The worker count and colour curve tests need no manager.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/EnlightenRuntimeTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/GUID.h"

using namespace gi_fixture;

namespace
{

// Shares the two-system scene and the record lookup between the tests; the fixture with a CPU
// usage parameter further down derives from it as well.
class EnlightenRuntimeManagerTest : public EnlightenRuntimeTest
{
protected:
    // Two 4 x 4 systems side by side in one 16 x 16 atlas.
    void WriteTwoSystemsInOneAtlas()
    {
        // The data hash names the stored system data and the GUID is the identity the kit uses.
        // The files and the mapping must agree on both, or registration finds no data or no atlas.
        WriteSystem(kFolder, kDataA, kGuidA, 4, 4);
        WriteSystem(kFolder, kDataB, kGuidB, 4, 4);
        // The last three numbers are the atlas index and the x and y offset, so A covers columns
        // 0-3 and B columns 4-7 of rows 0-3.
        AddSystem(m_Services.mapping, kGuidA, kDataA, 0, 0, 0);
        AddSystem(m_Services.mapping, kGuidB, kDataB, 0, 4, 0);
        // The last argument is the index of the atlas's first system, through which
        // PublishOutputTextures finds the atlas's textures.
        AddAtlas(m_Services.mapping, 16, kAtlas, 0);
    }
    AtlasTextureRecord* OnlyAtlasRecord()
    {
        // Null stands for no atlas as well as for several, so a test that asserts a non-null
        // result also proves that there is exactly one record.
        auto& atlases = m_Manager->GetAtlasTextures();
        return atlases.size() == 1 ? atlases.begin()->second : nullptr;
    }
};
}

TEST(RealtimeGIWorkers, TheCPUUsageOfFourProcessorsGivesTheWorkerCount)
{
    struct Case
    {
        int32_t usage;
        int32_t workers;
    };
    // 25% of 4 processors is 1 worker and 100% is 4. 150% would be 6 but stays at the 4
    // processors, while 0 and -20 still give one worker.
    const Case cases[] = {{25, 1}, {50, 2}, {100, 4}, {150, 4}, {0, 1}, {-20, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(GetRealtimeGIWorkerCount(4, c.usage), c.workers) << c.usage;
}

TEST(RealtimeGIColour, GammaToLinearFollowsTheBranchesOfTheCurve)
{
    EXPECT_EQ(GammaToLinearSpace(1.0f), 1.0f);
    // 0.04045 is the last input of the linear segment, which divides by 12.92.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.04045f), 0.04045f / 12.92f);
    // Above 1 the curve is a plain power of 2.2, so 2.0 gives about 4.59; 0.5 below takes the
    // segment between, which gives about 0.214.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f));
    EXPECT_NEAR(GammaToLinearSpace(0.5f), 0.214f, 0.001f);
    EXPECT_EQ(GammaToLinearSpace(0.0f), 0.0f);
}

TEST_F(EnlightenRuntimeManagerTest, TheFalloffTableSamplesTheEngineAttenuation)
{
    LightFalloffTable* table = m_Manager->GetInputLightFalloffTable();
    ASSERT_NE(table, nullptr);
    // A second call must return the same table, not build another one.
    EXPECT_EQ(m_Manager->GetInputLightFalloffTable(), table);
    const float expected[13] = {0.0793201f, 0.122807f, 0.1691843f, 0.21875f, 0.2718447f, 0.328859f, 0.3902439f,
                                0.4565217f, 0.5283019f, 0.6062992f, 0.691358f, 0.7844828f, 0.8868778f};
    EXPECT_EQ(table->values[0], 0.0f);
    // Entry i is compared with expected[i - 2]: entry 2 with 0.0793201 and entry 14 with
    // 0.8868778. Entry 0 is zero, and entries 1 and 15 keep the kit's default values, as checked
    // below.
    for (int i = 2; i <= 14; ++i)
        EXPECT_NEAR(table->values[i], expected[i - 2], 1e-6f) << i;
    float defaults[16];
    Enlighten::GetDefaultLightFalloffTable(defaults);
    EXPECT_EQ(table->values[1], defaults[1]);
    EXPECT_EQ(table->values[15], defaults[15]);
}

TEST_F(EnlightenRuntimeManagerTest, ASceneGIFolderSitsBesideTheSceneUnderGI)
{
    m_Services.scenePaths[3] = "Levels/Forest.level";
    // The directory "Levels" gets "GI" appended, then the file name without its extension. Handle
    // 99 has no path, which leaves just "GI".
    EXPECT_EQ(m_Manager->GetSceneGIFolder(3), "Levels/GI/Forest");
    EXPECT_EQ(m_Manager->GetSceneGIFolder(99), "GI");
}

TEST_F(EnlightenRuntimeManagerTest, TwoSystemsInOneAtlasShareOneRecordUntilTheKitDestroyedBoth)
{
    WriteTwoSystemsInOneAtlas();
    LogCapture capture;
    LoadScene(1, kFolder);
    EXPECT_FALSE(m_Manager->IsSuspended());
    EXPECT_TRUE(capture.Records().empty()) << (capture.Records().empty() ? "" : capture.Records()[0].message);

    EXPECT_TRUE(m_Manager->IsSystemRegistered(kDataA));
    EXPECT_TRUE(m_Manager->IsSystemRegistered(kDataB));
    AtlasTextureRecord* record = OnlyAtlasRecord();
    ASSERT_NE(record, nullptr);
    // Two systems with two outputs each take 4 uses. The RGBX copy is filled together with the
    // second output and takes no use of its own.
    EXPECT_EQ(record->useCount.load(), 4);
    Texture2D* irradiance = m_Manager->GetOutputTexture(kDataA, 0);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(m_Manager->GetOutputTexture(kDataB, 0), irradiance);
    EXPECT_EQ(irradiance->GetDataWidth(), 16);
    EXPECT_NE(m_Manager->GetOutputTexture(kDataA, 1), nullptr);
    EXPECT_NE(m_Manager->GetOutputTexture(kDataA, 2), nullptr);
    // Both systems wait for their first albedo.
    EXPECT_EQ(m_Manager->GetQueuedSystemUpdateCount(), 2);
    // One entry per atlas, with the atlas's textures.
    ASSERT_EQ(m_Services.published.size(), 1u);
    EXPECT_EQ(m_Services.published[0].lightmap, irradiance->GetTextureID());

    // The scene leaves: the kit destroys both systems, then the next update frees the record.
    const int32_t ids[3] = {record->textures[0], record->textures[1], record->textures[2]};
    // An empty mapping wants nothing, so SyncSystems finds both registered systems in its removed
    // list and drops their data too.
    EnlightenSceneMapping empty;
    m_Manager->SyncScene(1, empty);
    FlushKit();
    // The record can still be read here because destroying the systems only returns their uses.
    // The Update below frees it, so nothing may go through this pointer afterwards.
    EXPECT_EQ(record->useCount.load(), 0);
    EXPECT_EQ(m_Manager->GetDataStore().GetSystemCount(), 0u);
    EXPECT_TRUE(m_Services.published.empty());
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetAtlasTextures().empty());
    // The ids were copied while the record existed. They must resolve to nothing now, which shows
    // that the texture objects went together with the record.
    for (int32_t id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // ReleaseAtlasRecord logs this text when it is asked to free a record whose use count is still
    // 1 or more.
    EXPECT_FALSE(capture.Contains("in use"));
}

TEST_F(EnlightenRuntimeManagerTest, TheKitsOutputIsUploadedAtTheNextUpdateAndThenAllIsUpToDate)
{
    WriteTwoSystemsInOneAtlas();
    LoadScene(1, kFolder);
    // Registration has just queued both systems, so they cannot be up to date yet.
    EXPECT_FALSE(m_Manager->AreAllSystemsUpToDate());
    const int32_t outputVersion = m_Manager->GetOutputVersion();
    m_Manager->Update(); // the kit's first step
    FlushKit();
    m_Manager->Update(); // uploads what that step wrote
    FlushKit();
    EXPECT_GT(m_Manager->GetOutputVersion(), outputVersion);
    AtlasTextureRecord* record = OnlyAtlasRecord();
    ASSERT_NE(record, nullptr);
    // The flag is set to 0 when the texture is created, so 1 proves that the kit has written
    // irradiance since then.
    EXPECT_EQ(record->written[0].load(), 1);
    // Output written by the second step is uploaded by a third update.
    m_Manager->Update();
    FlushKit();
    EXPECT_EQ(record->dirty[0].load(), 0) << "written again only by a step that solved";
    EXPECT_TRUE(m_Manager->AreAllSystemsUpToDate());
    EXPECT_TRUE(m_Manager->GetAllUpToDate());
}

TEST_F(EnlightenRuntimeManagerTest, NoSystemsMeansAllUpToDate)
{
    // With no system registered there is nothing to wait for, so the answer is true and not "still
    // pending".
    EXPECT_TRUE(m_Manager->AreAllSystemsUpToDate());
}

TEST_F(EnlightenRuntimeManagerTest, ASceneLoadedTwiceKeepsTheFirstDataAndTheKitSeesEachSystemOnce)
{
    WriteTwoSystemsInOneAtlas();
    LoadScene(1, kFolder);
    // The entries are appended to a copy, because growing the mapping's own vector while looping
    // over it would invalidate the iteration.
    EnlightenSceneMapping twice = m_Services.mapping;
    // The second copy merges as a second scene range with the same systems.
    for (const EnlightenSystemInformation& system : m_Services.mapping.m_Systems)
        twice.m_Systems.push_back(system);
    m_Services.mapping = twice;
    LogCapture capture;
    LoadScene(2, kFolder);
    // The four mapping entries name only two systems. Activating scene 2 must use up its pending
    // data even though both systems are loaded already.
    EXPECT_FALSE(m_Manager->GetDataStore().HasPendingScene(2));
    EXPECT_EQ(m_Manager->GetDataStore().GetSystemCount(), 2u);
    EXPECT_EQ(m_Manager->GetRegisteredSystems().size(), 2u);
    EXPECT_EQ(m_Manager->GetSystems().size(), 2u);
    EXPECT_TRUE(capture.Records().empty());
}

TEST_F(EnlightenRuntimeManagerTest, AMappingWithoutDataLogsOncePerSystemAndRegistersNothing)
{
    AddSystem(m_Services.mapping, kGuidA, kDataA, 0, 0, 0);
    AddSystem(m_Services.mapping, kGuidB, kDataB, 0, 4, 0);
    AddAtlas(m_Services.mapping, 16, kAtlas, 0);
    LogCapture capture;
    // SyncScene runs without LoadSceneData, so the data store is empty. Creating the kit and
    // RegisterLoaded then have nothing to try, and only the pass over the wanted systems logs: one
    // error for each system.
    m_Manager->SyncScene(1, m_Services.mapping);
    const std::string missing = "Error adding Enlighten system data: " + std::string(Hash128ToString(kDataA).c_str()) + ". RadiosityData is missing.";
    EXPECT_EQ(capture.Count(missing), 1);
    EXPECT_EQ(capture.Count("RadiosityData is missing."), 2);
    EXPECT_EQ(m_Manager->GetRegisteredSystems().size(), 0u);
    // The atlas has no output: its warning names both hashes, and the entry is black.
    EXPECT_EQ(capture.Count("GI output for inputsystem: " + std::string(Hash128ToString(kGuidA).c_str()) + " (" +
                            std::string(Hash128ToString(kDataA).c_str()) + ") is missing."),
              1);
    ASSERT_EQ(m_Services.published.size(), 1u);
    EXPECT_EQ(m_Services.published[0].lightmap, GetTextureIDOrBlack(nullptr));
}

TEST_F(EnlightenRuntimeManagerTest, ASystemWithoutAnAtlasFailsWholeAndIsAddedOnceWhenItGetsOne)
{
    WriteSystem(kFolder, kDataA, kGuidA, 4, 4);
    AddSystem(m_Services.mapping, kGuidA, kDataA, 5, 0, 0); // no atlas 5
    LogCapture capture;
    LoadScene(1, kFolder);
    EXPECT_TRUE(capture.Contains("Error adding Enlighten system " + std::string(Hash128ToString(kDataA).c_str()) + ": Failed to get the system texture pointer."));
    EXPECT_FALSE(m_Manager->IsSystemRegistered(kDataA));
    // The withdrawn system is destroyed in the kit's queue, so the queue has to run before the kit
    // is asked about it.
    FlushKit();
    EXPECT_EQ(m_Manager->PeekUpdateManager()->HasSystem(HashToGuid(kGuidA)), false);

    // Fixed data: the next sync adds it once, and nothing of the failed try is left behind.
    m_Services.mapping.m_Systems[0].atlasIndex = 0;
    AddAtlas(m_Services.mapping, 8, kAtlas, 0);
    // No reload is needed: the failed system was still wanted, so the first sync kept its data in
    // the store.
    m_Manager->SyncScene(1, m_Services.mapping);
    EXPECT_TRUE(m_Manager->IsSystemRegistered(kDataA));
    ASSERT_NE(OnlyAtlasRecord(), nullptr);
    // One system with two outputs takes 2 uses; a higher number would be left over from the failed
    // try.
    EXPECT_EQ(OnlyAtlasRecord()->useCount.load(), 2);
}

TEST_F(EnlightenRuntimeManagerTest, AFailingSystemIsTriedAtEachRegistrationOfASync)
{
    // A sync tries the system when it creates the kit (registering what is loaded), for
    // the wanted systems and for the loaded ones: each try logs, none leaves a use count.
    WriteSystem(kFolder, kDataA, kGuidA, 4, 4);
    AddSystem(m_Services.mapping, kGuidA, kDataA, 5, 0, 0); // no atlas 5
    const std::string error = "Error adding Enlighten system " + std::string(Hash128ToString(kDataA).c_str()) + ": Failed to get the system texture pointer.";
    // The first sync makes three tries because it also creates the kit. In the second the kit
    // exists, which leaves the wanted and the loaded pass.
    const int expectedTries[] = {3, 2};
    for (int sync = 0; sync < 2; ++sync)
    {
        // A new capture for each sync keeps the errors of the first out of the second count.
        LogCapture capture;
        LoadScene(1, kFolder);
        EXPECT_EQ(capture.Count(error), expectedTries[sync]) << sync;
        EXPECT_FALSE(m_Manager->IsSystemRegistered(kDataA));
        FlushKit();
        EXPECT_TRUE(m_Manager->GetAtlasTextures().empty() || OnlyAtlasRecord()->useCount.load() == 0);
    }
}

TEST_F(EnlightenRuntimeManagerTest, ASystemThatDoesNotFitItsAtlasIsRefused)
{
    WriteSystem(kFolder, kDataA, kGuidA, 4, 4);
    struct Case
    {
        int32_t x, y, size;
    };
    // With a 4 x 4 output, 13 + 4 = 17 passes the edge of 16 in x and then in y. The third case
    // starts at a negative offset, and in the last 4 texels do not fit an atlas of size 3.
    const Case cases[] = {{13, 0, 16}, {0, 13, 16}, {-1, 0, 16}, {0, 0, 3}};
    for (const Case& c : cases)
    {
        m_Services.mapping = EnlightenSceneMapping();
        AddSystem(m_Services.mapping, kGuidA, kDataA, 0, c.x, c.y);
        AddAtlas(m_Services.mapping, c.size, kAtlas, 0);
        LogCapture capture;
        LoadScene(1, kFolder);
        EXPECT_FALSE(m_Manager->IsSystemRegistered(kDataA)) << c.x << "," << c.y << " in " << c.size;
        EXPECT_TRUE(capture.Contains("does not fit its realtime lightmap atlas."));
        // The refused system was never registered, but its data is loaded. Syncing with an empty
        // mapping drops that data, so the next case starts from an empty store.
        m_Manager->SyncScene(1, EnlightenSceneMapping());
    }
}

TEST_F(EnlightenRuntimeManagerTest, AnAtlasNamingAMissingFirstSystemIsReportedNotRead)
{
    WriteSystem(kFolder, kDataA, kGuidA, 4, 4);
    AddSystem(m_Services.mapping, kGuidA, kDataA, 0, 0, 0);
    // The mapping has one system, so index 7 lies outside it.
    AddAtlas(m_Services.mapping, 8, kAtlas, 7);
    LogCapture capture;
    m_Manager->SyncScene(1, m_Services.mapping);
    EXPECT_EQ(capture.Count("names a system the mapping does not have."), 1);
    // The atlas still gets its entry, with black textures, so that the entries stay in step with
    // the mapping's atlases.
    ASSERT_EQ(m_Services.published.size(), 1u);
}

TEST_F(EnlightenRuntimeManagerTest, AGetOutputTextureOfALoadedButUnregisteredSystemIsNull)
{
    WriteSystem(kFolder, kDataA, kGuidA, 4, 4);
    AddSystem(m_Services.mapping, kGuidA, kDataA, 0, 0, 0);
    // Loading leaves the data pending for the scene. Registration comes with SyncScene, which this
    // test leaves out.
    m_Manager->LoadSceneData(1, kFolder, m_Services.mapping);
    EXPECT_EQ(m_Manager->GetOutputTexture(kDataA, 0), nullptr);
    // Index 3 is past the last texture of a record and is refused before any lookup.
    EXPECT_EQ(m_Manager->GetOutputTexture(kDataA, 3), nullptr);
}

TEST_F(EnlightenRuntimeManagerTest, AQueueStuckAtOneLengthLetsTheRestRunEveryFifthUpdate)
{
    WriteTwoSystemsInOneAtlas();
    LoadScene(1, kFolder);
    m_Services.giSettings.updateTimeBudget = 0; // one system per update
    std::vector<uint64_t> steps;
    for (int update = 1; update <= 6; ++update)
    {
        // Queueing everything brings the queue back to 2 before each update, which then handles
        // one system. The queue is thus 1 long after every update and never gets shorter.
        m_Manager->QueueAllSystemUpdates();
        m_Manager->Update();
        FlushKit();
        steps.push_back(m_Manager->GetUpdateCount());
    }
    // The update count moves only when the part after the queue runs: held back four times, let
    // through at the fifth update, and held back again at the sixth.
    EXPECT_EQ(steps, (std::vector<uint64_t>{0, 0, 0, 0, 1, 1}));
}

TEST_F(EnlightenRuntimeManagerTest, AShrinkingQueueHoldsTheRestBackUntilItIsEmpty)
{
    WriteTwoSystemsInOneAtlas();
    LoadScene(1, kFolder);
    m_Services.giSettings.updateTimeBudget = 0;
    m_Manager->Update(); // 2 -> 1
    EXPECT_EQ(m_Manager->GetUpdateCount(), 0u);
    m_Manager->Update(); // 1 -> 0: emptied
    EXPECT_EQ(m_Manager->GetUpdateCount(), 1u);
}

TEST_F(EnlightenRuntimeManagerTest, NothingRunsWithoutRealtimeGIInBatchModeOrWhileSuspended)
{
    WriteTwoSystemsInOneAtlas();
    LoadScene(1, kFolder);
    // Each of the three conditions is tried alone, with the one before it restored first.
    m_Services.giSettings.m_EnableRealtimeLightmaps = false;
    m_Manager->Update();
    m_Services.giSettings.m_EnableRealtimeLightmaps = true;
    m_Services.batchMode = true;
    m_Manager->Update();
    m_Services.batchMode = false;
    m_Manager->SuspendUpdates();
    m_Manager->Update();
    // No update got as far as the kit step, and the untouched queue of 2 shows that no albedo work
    // was done either.
    EXPECT_EQ(m_Manager->GetUpdateCount(), 0u);
    EXPECT_EQ(m_Manager->GetQueuedSystemUpdateCount(), 2);
}

TEST_F(EnlightenRuntimeManagerTest, ALightmapsModeChangeRecreatesTheKitOnceAndRegistersEverySystemAgain)
{
    WriteTwoSystemsInOneAtlas();
    LoadScene(1, kFolder);
    m_Manager->Update();
    FlushKit();
    // The queue is empty before the mode changes, so what is registered and queued afterwards
    // comes from the recreation.
    EXPECT_EQ(m_Manager->GetQueuedSystemUpdateCount(), 0);
    m_Services.lightmapsMode = 0;
    m_Manager->Update();
    FlushKit();
    // Registering again queues both systems for albedo once more.
    EXPECT_EQ(m_Manager->GetRegisteredSystems().size(), 2u);
    EXPECT_TRUE(m_Manager->IsSystemRegistered(kDataA));
    EXPECT_TRUE(m_Manager->IsSystemRegistered(kDataB));
    ASSERT_NE(OnlyAtlasRecord(), nullptr);
    // Nothing changes between this update and the next, so the queue may only stay as it is or
    // drain.
    const int32_t queued = m_Manager->GetQueuedSystemUpdateCount();
    m_Manager->Update();
    EXPECT_LE(m_Manager->GetQueuedSystemUpdateCount(), queued) << "no second recreation";
    EXPECT_TRUE(m_Manager->IsSystemRegistered(kDataA));
}

TEST_F(EnlightenRuntimeManagerTest, WorkerPropertiesAreSentOnceUntilASettingChanges)
{
    m_Manager->GetUpdateManager();
    EXPECT_EQ(m_Manager->GetWorkerProperties().state, 2);
    EXPECT_EQ(m_Manager->GetWorkerProperties().convergence, 0.2f);
    m_Services.giSettings.m_BounceScale = 2.5f;
    // The call passes false, and the changed bounce scale alone is enough for the new value to
    // reach the worker properties.
    m_Manager->SendWorkerProperties(false);
    EXPECT_EQ(m_Manager->GetWorkerProperties().bounceScale, 2.5f);
    EXPECT_EQ(m_Manager->GetWorkerCount(), 1); // 25% of 4 processors
}

TEST_F(EnlightenRuntimeManagerTest, TextureKeysFollowTheVersionsOfTheDataBehindThem)
{
    const Geo::GeoGuid system = HashToGuid(kGuidA);
    // These keys are taken before any data is loaded, to compare with the keys after two updates.
    // Type 0 is charting, 1 albedo and 3 irradiance, and the type itself is part of the key.
    const Hash128 albedo = m_Manager->GetGITextureKey(system, 1);
    const Hash128 irradiance = m_Manager->GetGITextureKey(system, 3);
    const Hash128 charting = m_Manager->GetGITextureKey(system, 0);
    EXPECT_NE(albedo, irradiance);
    EXPECT_EQ(m_Manager->GetGITextureKey(system, 1), albedo);

    WriteTwoSystemsInOneAtlas();
    LoadScene(1, kFolder);
    m_Manager->Update();
    FlushKit();
    m_Manager->Update();
    FlushKit();
    // Updates write new irradiance but leave the charting alone, so one key must stay while the
    // other changes.
    EXPECT_EQ(m_Manager->GetGITextureKey(system, 0), charting);
    EXPECT_NE(m_Manager->GetGITextureKey(system, 3), irradiance);
}

namespace
{
// The parameter is the CPU usage in percent, so the same scene runs with one and with four
// workers.
class EnlightenRuntimeWorkersTest : public EnlightenRuntimeManagerTest, public ::testing::WithParamInterface<int32_t>
{
};
}

TEST_P(EnlightenRuntimeWorkersTest, TheSkyLightsTheSystemsTexelsInTheAtlasWithAnyWorkerCount)
{
    // The usage is set before LoadScene, whose sync creates the kit with its workers.
    m_Services.cpuUsage = GetParam();
    m_Services.ambient.ambientMode = 3;
    m_Services.ambient.skyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    WriteTwoSystemsInOneAtlas();
    LoadScene(1, kFolder);
    EXPECT_EQ(m_Manager->GetWorkerCount(), GetParam() == 100 ? 4 : 1);
    // The first update solves, the second uploads that output, and the third uploads what the
    // second step wrote.
    for (int update = 0; update < 3; ++update)
    {
        m_Manager->Update();
        FlushKit();
    }
    Texture2D* irradiance = m_Manager->GetOutputTexture(kDataA, 0);
    ASSERT_NE(irradiance, nullptr);
    uint64_t size = 0;
    const uint8_t* bytes = irradiance->GetRawTextureBytes(size);
    // The loops below read 16 x 16 texels of 4 bytes, 1024 in all, so a smaller image has to stop
    // the test here.
    ASSERT_GE(size, 16u * 16u * 4u);
    // Rows 0-3 of columns 0-7 hold the two systems; the rest of the atlas stays empty.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Rows follow each other without padding: texel (5, 2) starts at byte (2 * 16 + 5) * 4
            // = 148.
            const uint8_t* texel = bytes + (size_t(y) * 16 + size_t(x)) * 4;
            // A texel counts as lit when one of its bytes is not zero, which avoids decoding the
            // texture format.
            const bool lit = texel[0] != 0 || texel[1] != 0 || texel[2] != 0 || texel[3] != 0;
            EXPECT_EQ(lit, x < 8 && y < 4) << x << "," << y;
        }
    EXPECT_TRUE(m_Manager->AreAllSystemsUpToDate());
}

INSTANTIATE_TEST_SUITE_P(OneAndFourWorkers, EnlightenRuntimeWorkersTest, ::testing::Values(25, 100));

TEST_F(EnlightenRuntimeManagerTest, AFailedAddReturnsTheAtlasUseCountsItTookSoTheRecordIsFreed)
{
    // An atlas too large for a texture: both outputs take a use count, then fail.
    WriteSystem(kFolder, kDataA, kGuidA, 4, 4);
    AddSystem(m_Services.mapping, kGuidA, kDataA, 0, 0, 0);
    // The 4 x 4 system fits this atlas easily, so the fit check passes and the uses are taken; the
    // failure comes later, when the texture is needed.
    AddAtlas(m_Services.mapping, 20000, kAtlas, 0);
    LogCapture capture;
    LoadScene(1, kFolder);
    EXPECT_TRUE(capture.Contains("Failed to get the system texture pointer."));
    EXPECT_FALSE(m_Manager->IsSystemRegistered(kDataA));
    FlushKit();
    // Returning the uses leaves the record in place with a count of 0. It goes with the next
    // update, as after a normal removal.
    ASSERT_NE(OnlyAtlasRecord(), nullptr);
    EXPECT_EQ(OnlyAtlasRecord()->useCount.load(), 0);
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetAtlasTextures().empty());
    EXPECT_FALSE(capture.Contains("in use"));
}
