/*
 * Drives the GI manager from serialized input data to solved texels, once with one worker and once
 * with four. The test builds a small system, points its two outputs at plain CPU memory through
 * texture objects, queues a light and steps the manager three times. A recording thread group
 * notes each phase it is handed, and the console capture shows how often workers were set up.
 * Teardown then checks that the kit's allocator has nothing left alive, so each object the test
 * creates or reads must be released in the body.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/NuvroGPUTextureUpdater.h"
#include "Runtime/Logging/LogCapture.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
// The engine's thread group, recording the phases the kit hands it (into the test's list:
// the kit releases the group with the manager).
class CountingThreadGroup : public HLRTThreadGroup
{
public:
    CountingThreadGroup(int32_t threads, std::vector<std::string>& phases) : HLRTThreadGroup(threads), m_Phases(phases) {}
    void ExecuteTaskProcessors(Enlighten::TaskProcessor* processors, const char* phaseName) override
    {
        // Recorded before the shares run and without a lock; the test reads the list only after
        // the manager is released.
        m_Phases.push_back(phaseName);
        HLRTThreadGroup::ExecuteTaskProcessors(processors, phaseName);
    }
    // The test makes this group with plain new, so it must not reach the base Release, which frees
    // with the kMemGI label.
    void Release() override { delete this; }

private:
    // A reference, because the group is gone by the time the test counts the phases; the list must
    // outlive the manager.
    std::vector<std::string>& m_Phases;
};

int Occurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class HLRTManagerTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { Geo::SetMemoryAllocator(&m_Allocator); }
    void TearDown() override
    {
        // The allocator is detached first and counted afterwards; a kit object still alive at this
        // point fails the test.
        Geo::SetMemoryAllocator(nullptr);
        EXPECT_EQ(m_Allocator.GetLiveAllocations(), 0u);
    }
    Geo::AnsiAllocator m_Allocator;
};
}

TEST_P(HLRTManagerTest, TheKitSolvesOnEnlightenWorkersIntoTheEnginesTexelMemory)
{
    const int threads = GetParam();
    LogCapture capture;
    const Geo::GeoGuid id{0xabcdef, 0x123456};
    const GISystemDescription description = MakeGISystem(id, 8, 4);
    const GIFileBytes workspaceFile = WriteInputWorkspaceFile(description);
    const GIFileBytes coreFile = WriteRadSystemCoreFile(description);
    Geo::GeoMemoryStream workspaceStream(workspaceFile.data(), workspaceFile.size());
    Geo::GeoMemoryStream coreStream(coreFile.data(), coreFile.size());
    Enlighten::InputWorkspace* workspace = Enlighten::ReadInputWorkspace(workspaceStream, Enlighten::kInputWorkspaceAllSections);
    Enlighten::RadSystemCore* core = Enlighten::ReadRadSystemCore(coreStream, Enlighten::kRadSystemCoreSectionBlock2);

    // The outputs sit in a wider atlas: row pitch 16 texels.
    std::vector<uint8_t> irradianceTexels(16 * 4 * 4, 0), directionTexels(16 * 4 * 4, 0);
    const int32_t kitFormat = NuvroGPUTextureUpdater::KitFormatFor(NuvroGPUTextureUpdater::kOutputIrradiance, 0);
    // The pitch is in bytes: 16 texels of 4 bytes make 64. Width and height cover only the left 8
    // texels of each of the 4 rows, so a solver that took the width for the pitch would light the
    // wrong texels.
    NuvroGPUTexture* irradiance = NuvroGPUTexture::Create(NuvroGPUTextureUpdater::Create(kitFormat, 64, 8, 4, irradianceTexels.data(), 1, 0));
    NuvroGPUTexture* direction = NuvroGPUTexture::Create(NuvroGPUTextureUpdater::Create(3, 64, 8, 4, directionTexels.data(), 1, 1));

    std::vector<std::string> phases;
    CountingThreadGroup* group = new CountingThreadGroup(threads, phases);
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    HLRTManager* manager = HLRTManager::Create(properties);
    ASSERT_NE(manager, nullptr);

    Enlighten::BaseSystem* system = manager->AllocateSystem(workspace, nullptr);
    AtlasedSystem* atlased = dynamic_cast<AtlasedSystem*>(system);
    // A null cast ends the test here, before the fields are read through the pointer.
    ASSERT_NE(atlased, nullptr);
    EXPECT_EQ(atlased->m_AtlasRecord, nullptr);
    EXPECT_EQ(atlased->GetInputLightingPrecisionHint(), 0);
    // The output format is derived from the same kit format the irradiance texture was made with,
    // so the two cannot disagree.
    system->SetSolutionSpace(Enlighten::AllocateSystemSolutionSpace(core, irradiance, direction, NuvroGPUTextureUpdater::IrradianceOutputFormatFor(kitFormat)));
    ASSERT_TRUE(manager->AddSystem(system));
    manager->EnqueueCommand(Geo::GeoNew<Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>>(
        "Command", Enlighten::DirectionalLight{Geo::GeoGuid{1, 2}, {1.0f, 1.0f, 1.0f}, {0.0f, -1.0f, 0.0f}}));
    for (int step = 0; step < 3; ++step)
    {
        system->SetUpdateEveryFrame(true);
        manager->Update();
        manager->FlushCommands();
    }
    // Every texel of the system's 8 x 4 corner of the atlas is lit; the rest untouched.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(irradianceTexels[size_t(y) * 64 + size_t(x) * 4 + 3] != 0, x < 8) << x << ", " << y;
    // The system and then the manager are released before the textures, workspace and core below,
    // which the system was built on.
    manager->ReleaseSystem(system);
    manager->FlushCommands();
    manager->Release();

    // Three phases per step, each handed to the workers; the workers were set up once.
    EXPECT_EQ(phases.size(), 9u);
    const std::string setUp = "Setting up " + std::to_string(threads) + " worker threads for Enlighten.\n";
    // One set-up line for all three steps shows that the workers are kept between updates and not
    // started again for each one.
    EXPECT_EQ(Occurrences(capture.ConsoleText(), setUp), 1);
    EXPECT_EQ(Occurrences(capture.ConsoleText(), "  Thread -> id: "), threads);

    irradiance->Release();
    direction->Release();
    Enlighten::FreeInputWorkspace(workspace);
    Enlighten::FreeRadSystemCore(core);
}

INSTANTIATE_TEST_SUITE_P(WorkerCounts, HLRTManagerTest, ::testing::Values(1, 4));
