/*
 * Runs the kit's update managers through whole steps on a system of 4 by 2 texels and checks the
 * written texels and probe values against figures worked out by hand. SystemFixture writes a
 * description to file bytes and reads it back as workspace and core; StepOnce adds that system and
 * a probe set to a manager, runs one step and releases them again. The kit writes into plain
 * memory held by the test updaters, where Texel reads it. A test that makes a manager releases it
 * before its fixture frees the workspace and core.
 */
#include "Platform/GIKit/GIKitUpdateManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Base/RGB9e5.h"
#include "Platform/GIKit/GIKitBase.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
// Texture memory the kit writes a system's output into, with counted notifications.
class TestTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    // The buffer is pitch times height bytes: a pitch above 4 bytes per texel leaves padding at
    // each row's end, and one below it makes rows too short for the width.
    TestTextureUpdater(int32_t format, int32_t width, int32_t height, int32_t pitch) : m_Format(format), m_Pitch(pitch), m_Texels(size_t(pitch) * size_t(height), 0)
    {
        (void)width;
    }
    // The updaters are members or locals of the tests, so a release by the kit has nothing to
    // free.
    void Release() override {}
    void* GetTextureData(int32_t) override { return m_Texels.data(); }
    int32_t GetRowPitch() override { return m_Pitch; }
    int32_t GetSlicePitch() override { return 0; }
    int32_t GetNumFaces() override { return 1; }
    void OnOutputWritten() override { ++written; }
    void OnOutputCommitted() override { ++committed; }
    void OnMarkedForWriting() override {}
    void OnOutputDiscarded() override {}
    bool IsFormat(int32_t format) override { return format == m_Format; }

    uint32_t Texel(int32_t x, int32_t y) const
    {
        uint32_t texel;
        // Rows are stepped by pitch, not width: with a pitch of 32, texel (1, 1) starts at byte 1
        // x 32 + 1 x 4 = 36. Copying the bytes avoids reading them through a pointer of another
        // type.
        std::memcpy(&texel, m_Texels.data() + size_t(y) * size_t(m_Pitch) + size_t(x) * 4, 4);
        return texel;
    }

    int32_t m_Format;
    int32_t m_Pitch;
    std::vector<uint8_t> m_Texels;
    int written = 0;
    int committed = 0;
};

class TestTexture : public Enlighten::IGpuTexture
{
public:
    explicit TestTexture(TestTextureUpdater& updater) : m_Updater(updater) {}
    void Release() override {}
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return &m_Updater; }
    TestTextureUpdater& m_Updater;
};

// Runs every share on the calling thread and records what the kit asked of it.
class RecordingThreadGroup : public Enlighten::IThreadGroup
{
public:
    explicit RecordingThreadGroup(int32_t threads) : m_Threads(threads) {}
    // Only noted, not deleted: the test still reads the counters after the manager has let go,
    // then deletes the group itself.
    void Release() override { released = true; }
    void StartThreads() override
    {
        ++starts;
        startThread = std::this_thread::get_id();
    }
    void StopThreads() override { ++stops; }
    int32_t GetNumThreads() const override { return m_Threads; }
    // Drains the processors one after another, each until ExecuteTaskStep returns false. The array
    // must hold m_Threads entries, and no share may wait for a later one, which has not started
    // yet.
    void ExecuteTaskProcessors(Enlighten::TaskProcessor* processors, const char* phaseName) override
    {
        phases.push_back(phaseName);
        for (int32_t i = 0; i < m_Threads; ++i)
            while (processors[i].m_Worker->ExecuteTaskStep(processors[i].m_ThreadIndex))
            {
            }
    }
    int32_t m_Threads;
    int starts = 0;
    int stops = 0;
    bool released = false;
    std::thread::id startThread;
    std::vector<std::string> phases;
};

std::vector<std::string> s_UpdateManagerMessages;
void RecordUpdateManagerMessage(Geo::GeoErrorSeverity, const char* message)
{
    s_UpdateManagerMessages.push_back(message);
}

const Geo::GeoGuid kSystemId{0x53595354454d0001ull, 7};

// One system's data, read from the writer's files, with its textures.
struct SystemFixture
{
    // Irradiance rows take 32 bytes for 16 bytes of texels, so output written without regard to
    // the pitch would land in the wrong place; directionality rows are tight at 16.
    explicit SystemFixture(int32_t format)
        : description(MakeGISystem(kSystemId, 4, 2)),
          irradianceUpdater(format == Enlighten::kIrradianceOutputRGB9E5 ? Enlighten::kGpuTextureFormatRGB9E5 : Enlighten::kGpuTextureFormatRGBA8, 4, 2, 32),
          directionalityUpdater(Enlighten::kGpuTextureFormatRGBA8, 4, 2, 16), irradiance(irradianceUpdater), directionality(directionalityUpdater)
    {
        // Texel 5 gathers nothing; the others their own point.
        description.gather = {0, 1, 2, 3, 4, -1, 6, 7};
        // Turns point 2 to face down, away from a light above. Like the gather list, this has to
        // be set before the files are written, because workspace and core are read from those
        // bytes and not from the description.
        description.points[2].m_Normal[1] = -1.0f;
        const GIFileBytes workspaceFile = WriteInputWorkspaceFile(description);
        const GIFileBytes coreFile = WriteRadSystemCoreFile(description);
        Geo::GeoMemoryStream workspaceStream(workspaceFile.data(), workspaceFile.size());
        Geo::GeoMemoryStream coreStream(coreFile.data(), coreFile.size());
        workspace = Enlighten::ReadInputWorkspace(workspaceStream, Enlighten::kInputWorkspaceAllSections);
        core = Enlighten::ReadRadSystemCore(coreStream, Enlighten::kRadSystemCoreSectionBlock2);
    }
    ~SystemFixture()
    {
        Enlighten::FreeInputWorkspace(workspace);
        Enlighten::FreeRadSystemCore(core);
    }

    GISystemDescription description;
    // The updaters stand before the textures that keep references to them, so they are built first
    // and destroyed last.
    TestTextureUpdater irradianceUpdater;
    TestTextureUpdater directionalityUpdater;
    TestTexture irradiance;
    TestTexture directionality;
    Enlighten::InputWorkspace* workspace = nullptr;
    Enlighten::RadSystemCore* core = nullptr;
};

// Adds the fixture's system lit by one directional light straight down, steps once and
// returns what the probe set got.
std::vector<float> StepOnce(Enlighten::BaseUpdateManager& manager, SystemFixture& fixture, int32_t format)
{
    Enlighten::BaseSystem* system = manager.AllocateSystem(fixture.workspace, nullptr);
    EXPECT_NE(system, nullptr);
    // StepOnce never releases the space itself; once set, it is left to go with the system.
    system->SetSolutionSpace(Enlighten::AllocateSystemSolutionSpace(fixture.core, &fixture.irradiance, &fixture.directionality, format));
    EXPECT_NE(system->GetSolutionSpace(), nullptr);
    EXPECT_TRUE(manager.AddSystem(system));
    // A second add under an id already present is refused, and the first system stays in place.
    EXPECT_FALSE(manager.AddSystem(system));
    EXPECT_TRUE(manager.HasSystem(kSystemId));

    const GIFileBytes probeFile = WriteProbeSetCoreFile(Geo::GeoGuid{9, 9}, 2);
    Geo::GeoMemoryStream probeStream(probeFile.data(), probeFile.size());
    Enlighten::RadProbeSetCore* probeCore = Enlighten::ReadRadProbeSetCore(probeStream, Enlighten::kRadProbeSetCoreAllSections);
    // Filled with -1 so that a coefficient nobody wrote cannot pass for a computed zero. The probe
    // set writes here, so the memory has to last until its release is flushed.
    std::vector<float> probes(2 * Enlighten::ProbeSet::kCoefficientsPerProbe, -1.0f);
    Enlighten::ProbeSet* probeSet = manager.AllocateProbeSet(probeCore, nullptr, probes.data());
    EXPECT_TRUE(manager.AddProbeSet(probeSet));
    EXPECT_TRUE(manager.HasProbeSet(Geo::GeoGuid{9, 9}));

    Enlighten::DirectionalLight sun{Geo::GeoGuid{1, 1}, {2.0f, 1.0f, 0.5f}, {0.0f, -1.0f, 0.0f}};
    // Queued ahead of Update so that the step already sees the light. The test keeps no pointer to
    // the command and never deletes it.
    manager.EnqueueCommand(Geo::GeoNew<Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>>("Command", sun));
    manager.SetWorkerProperties(1.0f, 1.0f);
    // Read before Update, since an update thread may change the version at any moment after it.
    const uint32_t versionBefore = probeSet->GetOutputVersion();
    manager.Update();
    // With an update thread the step may still be running when Update returns, so results are
    // looked at only after the flush.
    manager.FlushCommands();
    EXPECT_FALSE(manager.IsUpdateBusy());
    EXPECT_NE(probeSet->GetOutputVersion(), versionBefore);
    EXPECT_TRUE(system->GetSolutionSpace()->HasFreshOutput());
    EXPECT_TRUE(system->GetSolutionSpace()->IsOutputValid());
    EXPECT_FALSE(system->HasPendingWork());

    std::vector<float> input(8 * 3, -1.0f);
    // The command below carries raw pointers to this flag and to input, so both must outlive it;
    // the flush sees to that. Input has room for 8 points of 3 channels, which puts the red of
    // point 2 at index 6.
    std::atomic<bool> copied{false};
    manager.EnqueueCommand(Geo::GeoNew<Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>>(
        "Command", Enlighten::CopyInputLightingBufferInfo{kSystemId, input.data(), input.size(), &copied}));
    manager.FlushCommands();
    EXPECT_TRUE(copied.load());
    EXPECT_EQ(input[0], 2.0f);  // facing the light fully
    EXPECT_EQ(input[2 * 3], 0.0f);  // point 2 faces away

    // Committing clears the fresh mark. It is also the one commit the calling test later counts on
    // the irradiance texture.
    system->GetSolutionSpace()->Commit();
    EXPECT_FALSE(system->GetSolutionSpace()->HasFreshOutput());
    manager.ReleaseSystem(system);
    manager.ReleaseProbeSet(probeSet);
    // The probe core may be freed only after this flush, because the release of the probe set made
    // from it can still be queued until then.
    manager.FlushCommands();
    EXPECT_FALSE(manager.HasSystem(kSystemId));
    Enlighten::FreeRadProbeSetCore(probeCore);
    return probes;
}

class GIKitUpdateManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The allocator has to be in place before a test makes its first kit object. The message
        // list is global, so it is emptied here or it would carry over from the test before.
        Geo::SetMemoryAllocator(&m_Allocator);
        Geo::SetErrorHandler(&RecordUpdateManagerMessage);
        s_UpdateManagerMessages.clear();
    }
    void TearDown() override
    {
        Geo::SetErrorHandler(nullptr);
        Geo::SetMemoryAllocator(nullptr);
        // The test body's locals are gone by now, fixture included, so an allocation still counted
        // was never given back.
        EXPECT_EQ(m_Allocator.GetLiveAllocations(), 0u);
    }
    Geo::AnsiAllocator m_Allocator;
};
}

TEST_F(GIKitUpdateManagerTest, AStepSolvesEveryTexelTheSameWithOrWithoutTheUpdateThread)
{
    std::vector<std::vector<uint8_t>> outputs;
    std::vector<std::vector<float>> probeOutputs;
    for (bool threaded : {false, true})
    {
        // A new fixture each round starts from zeroed texels, so the second round cannot pass on
        // the output of the first.
        SystemFixture fixture(Enlighten::kIrradianceOutputRGB9E5);
        RecordingThreadGroup* group = new RecordingThreadGroup(3);
        Enlighten::UpdateManagerProperties properties;
        properties.m_ThreadGroup = group;
        properties.m_UseUpdateThread = threaded;
        Enlighten::MultithreadCpuUpdateManager* manager = Geo::GeoNew<Enlighten::MultithreadCpuUpdateManager>("Manager", properties);
        probeOutputs.push_back(StepOnce(*manager, fixture, Enlighten::kIrradianceOutputRGB9E5));
        outputs.push_back(fixture.irradianceUpdater.m_Texels);

        // Texel 0: lit 2, 1, 0.5 with no albedo; texel 5 gathers nothing; the light points
        // down, so the dominant direction is up.
        EXPECT_EQ(fixture.irradianceUpdater.Texel(0, 0), EncodeRGB9e5(2.0f, 1.0f, 0.5f));
        // Texels count row by row, so (1, 1) is 1 x 4 + 1 = 5, the one whose gather entry is -1.
        EXPECT_EQ(fixture.irradianceUpdater.Texel(1, 1), EncodeRGB9e5(0.0f, 0.0f, 0.0f));
        // Texel 2 gathers point 2, whose normal was turned down, so the light from above gives it
        // nothing.
        EXPECT_EQ(fixture.irradianceUpdater.Texel(2, 0), EncodeRGB9e5(0.0f, 0.0f, 0.0f));
        // Lowest byte first this is 0x80, 0xff, 0x80, 0xff: x and z at the middle value that
        // stands for zero, y at its positive end, and the last byte full.
        EXPECT_EQ(fixture.directionalityUpdater.Texel(3, 1), 0xff80ff80u);
        EXPECT_EQ(fixture.irradianceUpdater.written, 1);
        EXPECT_EQ(fixture.irradianceUpdater.committed, 1);
        manager->Release();
        if (threaded)
        {
            // The update thread started and stopped the group once, on itself, and ran
            // the three phases of the one step through it.
            EXPECT_EQ(group->starts, 1);
            EXPECT_EQ(group->stops, 1);
            EXPECT_NE(group->startThread, std::this_thread::get_id());
            EXPECT_EQ(group->phases, (std::vector<std::string>{"Enlighten Input Lighting", "Enlighten Solvers", "Enlighten Dynamic Object Interpolation"}));
        }
        else
        {
            // The group was handed over in this round too, but without the update thread it must
            // stay idle.
            EXPECT_EQ(group->starts, 0);
            EXPECT_TRUE(group->phases.empty());
        }
        EXPECT_TRUE(group->released);
        delete group;
    }
    // Whole buffers are compared, row padding included, and the probe floats below must match
    // exactly, not just closely.
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(probeOutputs[0], probeOutputs[1]);
    // SH of a light from above: the constant term of red is 2 x 2.956793 x 0.2820948^2.
    EXPECT_NEAR(probeOutputs[0][0], 2.0f * 2.956793f * 0.2820948f * 0.2820948f, 1e-6f);
}

TEST_F(GIKitUpdateManagerTest, SolutionSpacesCheckTheirTexturesAndFormats)
{
    SystemFixture fixture(Enlighten::kIrradianceOutputRGBM);
    // Four texels of 4 bytes need 16 bytes a row, so a pitch of 12 is refused although the format
    // is right.
    TestTextureUpdater narrow(Enlighten::kGpuTextureFormatRGBA8, 4, 2, 12);
    TestTexture narrowTexture(narrow);
    EXPECT_EQ(Enlighten::SolutionSpace::Allocate(fixture.core, &narrowTexture, &fixture.directionality, Enlighten::kIrradianceOutputRGBM), nullptr);
    EXPECT_EQ(Enlighten::SolutionSpace::Allocate(fixture.core, &fixture.irradiance, &fixture.directionality, 7), nullptr);
    EXPECT_EQ(Enlighten::SolutionSpace::Allocate(nullptr, &fixture.irradiance, &fixture.directionality, Enlighten::kIrradianceOutputRGBM), nullptr);
    EXPECT_EQ(Enlighten::SolutionSpace::Allocate(fixture.core, nullptr, &fixture.directionality, Enlighten::kIrradianceOutputRGBM), nullptr);

    Enlighten::SolutionSpace* space = Enlighten::SolutionSpace::Allocate(fixture.core, &fixture.irradiance, &fixture.directionality, Enlighten::kIrradianceOutputRGBM);
    ASSERT_NE(space, nullptr);
    TestTextureUpdater sharedExponent(Enlighten::kGpuTextureFormatRGB9E5, 4, 2, 16);
    TestTexture sharedExponentTexture(sharedExponent);
    // Slot 0 is the irradiance texture, and an RGBM space does not take the shared exponent format
    // there. Slot 1, used below, is the directionality texture.
    EXPECT_FALSE(space->SetGpuTexture(0, &sharedExponentTexture));
    // The list is compared as a whole, so the four refused Allocate calls above must not have
    // reported anything.
    EXPECT_EQ(s_UpdateManagerMessages, std::vector<std::string>{"SetGpuTexture: incompatible texture format"});
    TestTextureUpdater replacement(Enlighten::kGpuTextureFormatRGBA8, 4, 2, 16);
    TestTexture replacementTexture(replacement);
    EXPECT_TRUE(space->SetGpuTexture(1, &replacementTexture));
    // No system took this space over, so the test releases it by hand.
    space->Release();

    float table[16];
    Enlighten::GetDefaultLightFalloffTable(table);
    EXPECT_EQ(table[0], 1.0f);
    EXPECT_EQ(table[15], 0.0f);
    for (int i = 1; i < 16; ++i)
        EXPECT_LT(table[i], table[i - 1]) << i;
}

TEST_F(GIKitUpdateManagerTest, RGBMOutputAlbedoEmissionAndEnvironment)
{
    SystemFixture fixture(Enlighten::kIrradianceOutputRGBM);
    Enlighten::UpdateManagerProperties properties;
    // Without the thread the step is done when Update returns, which is why the texels below are
    // read with no flush in between.
    properties.m_UseUpdateThread = false;
    Enlighten::CpuUpdateManager* manager = Geo::GeoNew<Enlighten::CpuUpdateManager>("Manager", properties);
    Enlighten::BaseSystem* system = manager->AllocateSystem(fixture.workspace, nullptr);
    system->SetSolutionSpace(Enlighten::AllocateSystemSolutionSpace(fixture.core, &fixture.irradiance, &fixture.directionality, Enlighten::kIrradianceOutputRGBM));
    ASSERT_TRUE(manager->AddSystem(system));

    // A grey environment of 0.5 lights every point; albedo 255 doubles it with bounce 1;
    // emission adds on top.
    std::vector<float> cube(6 * 2 * 2 * 4, 0.5f);
    manager->UpdateEnvironment(Geo::GeoGuid{4, 4}, 2, cube.data());
    // A resolution of 0 must be refused and leave the environment just stored under the same id as
    // it was; the grey texel below depends on it.
    manager->UpdateEnvironment(Geo::GeoGuid{4, 4}, 0, cube.data());
    EXPECT_EQ(s_UpdateManagerMessages, std::vector<std::string>{"UpdateEnvironment: invalid resolution 0"});
    manager->SetSystemEnvironment(kSystemId, Geo::GeoGuid{4, 4});
    // The albedo buffer is built inside memory the caller supplies, so this vector has to outlive
    // the manager's use of it. The same goes for the emission memory.
    std::vector<uint8_t> albedoMemory(Enlighten::CalcAlbedoBufferSize(fixture.workspace));
    Enlighten::AlbedoBuffer* albedo = Enlighten::CreateAlbedoBuffer(fixture.workspace, albedoMemory.data());
    std::memset(albedo->Values(), 255, size_t(albedo->m_NumPoints) * 4);
    manager->SetSystemAlbedo(kSystemId, albedo);
    std::vector<uint8_t> emissionMemory(Enlighten::CalcEmissiveBufferSize(fixture.workspace));
    Enlighten::EmissiveBuffer* emission = Enlighten::CreateEmissiveBuffer(fixture.workspace, emissionMemory.data());
    // Each point has four floats, so index 4 is the red of point 1, which texel 1 gathers.
    emission->Values()[4 * 1 + 0] = 4.0f;
    manager->SetSystemEmission(kSystemId, emission);
    manager->Update();

    // Texel 0: 0.5 x 2 = 1 in every channel -> multiplier 1/5 rounded up to 51/255.
    const uint32_t grey = fixture.irradianceUpdater.Texel(0, 0);
    EXPECT_EQ(grey >> 24, 51u);
    // Red is divided by what the multiplier stands for: 51 / 255 x 5 = 1, so 1 / 1 is stored as
    // 255.
    EXPECT_EQ(grey & 0xff, uint32_t(std::lround(1.0f / (51.0f / 255.0f * 5.0f) * 255.0f)));
    // Texel 1: red 1 + 4 = 5, the full range.
    EXPECT_EQ(fixture.irradianceUpdater.Texel(1, 0) >> 24, 255u);
    // Here the multiplier is 255 / 255 x 5 = 5, and red 5 / 5 = 1 is again stored as 255.
    EXPECT_EQ(fixture.irradianceUpdater.Texel(1, 0) & 0xff, 255u);
    // No directional light: no dominant direction.
    EXPECT_EQ(fixture.directionalityUpdater.Texel(0, 0) >> 24, 0u);

    // Nothing changed: the system is not solved again unless it updates every frame.
    fixture.irradianceUpdater.written = 0;
    manager->Update();
    EXPECT_EQ(fixture.irradianceUpdater.written, 0);
    system->SetUpdateEveryFrame(true);
    manager->Update();
    EXPECT_EQ(fixture.irradianceUpdater.written, 1);
    // Switched off before Refresh, so that the pending work seen next can come only from Refresh.
    system->SetUpdateEveryFrame(false);
    manager->Refresh();
    EXPECT_TRUE(system->HasPendingWork());
    // With a limit of 0 the step solves no system, and the request must stay pending, not be
    // dropped.
    manager->SetMaxSystemsPerStep(0);
    manager->Update();
    EXPECT_TRUE(system->HasPendingWork());

    // Removal takes the system out of the manager without freeing it: a second removal finds
    // nothing, yet ReleaseSystem still has to follow.
    EXPECT_TRUE(manager->RemoveSystem(kSystemId));
    EXPECT_FALSE(manager->RemoveSystem(kSystemId));
    manager->ReleaseSystem(system);
    manager->Release();
}
