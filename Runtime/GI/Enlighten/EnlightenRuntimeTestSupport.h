#pragma once
// Test support of the realtime GI manager: the object model with the texture classes and
// the recording device, GI data files of whole systems and probe sets in an in-memory
// file system ("gi:"), the kit's allocator (checked for leaks at the end), the test
// services and a manager over them.

#include <memory>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIFileTestSupport.h"
#include "Runtime/GI/Enlighten/TestEnlightenRuntimeServices.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

class EnlightenRuntimeTest : public TextureTest
{
public:
    static Hash128 MakeHash(uint64_t a, uint64_t b)
    {
        Hash128 hash;
        hash.u64[0] = a;
        hash.u64[1] = b;
        return hash;
    }

protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        CreateGlobalFileSystem();
        GetFileSystem().Mount(&m_Files);
        Geo::SetMemoryAllocator(&m_Allocator);
        ChooseRealtimeGIOutputFormat();
        m_Manager = std::make_unique<EnlightenRuntimeManager>(m_Services);
    }
    void TearDown() override
    {
        m_Manager.reset();
        Geo::SetMemoryAllocator(nullptr);
        EXPECT_EQ(m_Allocator.GetLiveAllocations(), 0u);
        GetFileSystem().Unmount(&m_Files);
        DestroyGlobalFileSystem();
        TextureTest::TearDown();
    }

    // The six files of a system whose kit GUID is `guid`, output width x height.
    void WriteSystem(const char* folder, const Hash128& dataHash, const Hash128& guid, int32_t width, int32_t height)
    {
        const GISystemDescription system = MakeGISystem(HashToGuid(guid), width, height);
        Write(folder, dataHash, "iws.neo", WriteInputWorkspaceFile(system));
        Write(folder, dataHash, "vis", WriteVisibilityFile(GIFileBytes(24, 0x33)));
        Write(folder, dataHash, "rsc.neo", WriteRadSystemCoreFile(system));
        Write(folder, dataHash, "rgb", WriteRGBXTextureFile(width, height, GIFileBytes(size_t(width) * size_t(height) * 4, 0x44)));
        Write(folder, dataHash, "ecm", WriteChartIndexMapFile(width, height, std::vector<int32_t>(size_t(width) * size_t(height), 0)));
        Write(folder, dataHash, "caw", WriteClusterAlbedoFile(system));
    }
    void WriteProbeSet(const char* folder, const Hash128& hash, const Hash128& guid, uint32_t probes)
    {
        Write(folder, hash, "rpc.neo", WriteProbeSetCoreFile(HashToGuid(guid), probes));
        Write(folder, hash, "pos", WriteProbePositionsFile(std::vector<float>(size_t(probes) * 4, 0.0f)));
    }
    void Write(const char* folder, const Hash128& hash, const char* extension, const GIFileBytes& bytes)
    {
        m_Files.WriteFile(core::string(folder) + "/" + MakeGIFilePath(hash, extension), bytes);
    }

    // A mapping entry for a system placed in atlas `atlas` at the offset.
    static void AddSystem(EnlightenSceneMapping& mapping, const Hash128& guid, const Hash128& dataHash, int32_t atlas, int32_t x, int32_t y)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = int32_t(mapping.m_Renderers.size());
        system.rendererSize = 0;
        system.atlasIndex = atlas;
        system.atlasOffsetX = x;
        system.atlasOffsetY = y;
        system.inputSystemHash = guid;
        system.radiositySystemHash = dataHash;
        mapping.m_Systems.push_back(system);
    }
    static void AddAtlas(EnlightenSceneMapping& mapping, int32_t size, const Hash128& hash, int32_t firstSystem)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = size;
        atlas.atlasHash = hash;
        atlas.firstSystemId = firstSystem;
        mapping.m_SystemAtlases.push_back(atlas);
    }

    // Loads and activates the scene's data with the mapping the services hold.
    void LoadScene(int32_t handle, const char* folder)
    {
        m_Manager->SuspendUpdates();
        m_Manager->LoadSceneData(handle, folder, m_Services.mapping);
        m_Manager->SyncScene(handle, m_Services.mapping);
    }
    void FlushKit()
    {
        if (HLRTManager* kit = m_Manager->PeekUpdateManager())
            kit->FlushCommands();
    }

    CountingGIFileSystem m_Files;
    Geo::AnsiAllocator m_Allocator;
    TestEnlightenRuntimeServices m_Services;
    std::unique_ptr<EnlightenRuntimeManager> m_Manager;
};

// The systems most tests use: two kit GUIDs with their data hashes, one atlas and the
// scene folder their files are written to.
namespace gi_fixture
{
inline const Hash128 kGuidA = EnlightenRuntimeTest::MakeHash(0x1000, 0xA);
inline const Hash128 kGuidB = EnlightenRuntimeTest::MakeHash(0x2000, 0xB);
inline const Hash128 kDataA = EnlightenRuntimeTest::MakeHash(0xDA7A, 0x1);
inline const Hash128 kDataB = EnlightenRuntimeTest::MakeHash(0xDA7A, 0x2);
inline const Hash128 kAtlas = EnlightenRuntimeTest::MakeHash(0xA71A5, 0x5);
inline constexpr const char* kFolder = "gi:/Levels/GI/Forest";
}
