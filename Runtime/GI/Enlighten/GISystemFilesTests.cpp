/*
 * Loads systems and probe sets from files that the tests write into a mounted counting file
 * system. The writer functions produce valid files, and the failure cases then truncate, replace
 * or delete one of them. The fixture checks after each test that no GI allocation is alive and no
 * file is open, so a test has to release each record it loaded. Log captures check which failures
 * are reported and which stay silent.
 */
#include "Runtime/GI/Enlighten/GISystemFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/GIFileTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
const Geo::GeoGuid kSystemGuid{0x1111111111111100ull, 0x2222222222222222ull};

// The argument fills the lowest byte of the hash, which comes first in the file path: 0x00 gives
// the folder "00/". Different values keep the files of different cases apart.
Hash128 DataHash(uint8_t first)
{
    Hash128 hash;
    hash.u64[0] = 0x8877665544332200ull | first;
    hash.u64[1] = 0xffeeddccbbaa9988ull;
    return hash;
}

class GISystemFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        GetFileSystem().Mount(&m_Files);
        Geo::SetMemoryAllocator(&m_Allocator);
    }
    // The counts are checked before the file system is taken down. A record that a test forgot to
    // release shows up here as a live allocation.
    void TearDown() override
    {
        Geo::SetMemoryAllocator(nullptr);
        EXPECT_EQ(m_Allocator.GetLiveAllocations(), 0u);
        EXPECT_EQ(m_Files.openFiles, 0);
        GetFileSystem().Unmount(&m_Files);
        DestroyGlobalFileSystem();
    }

    // Builds the path with the same function as the loader, under the folder the tests pass to it,
    // so both agree on where a file is.
    void Write(const Hash128& hash, const char* extension, const GIFileBytes& bytes)
    {
        m_Files.WriteFile(core::string("gi:/Scene/GI/") + MakeGIFilePath(hash, extension), bytes);
    }

    // The six files of a whole system.
    void WriteSystem(const Hash128& hash, const GISystemDescription& system)
    {
        // The ".neo" suffix is the platform name that the loads arrive at for platform -1, which
        // the set loaders pass.
        Write(hash, "iws.neo", WriteInputWorkspaceFile(system));
        Write(hash, "vis", WriteVisibilityFile(GIFileBytes(24, 0x33)));
        Write(hash, "rsc.neo", WriteRadSystemCoreFile(system));
        // Two texels by one with 8 bytes of data, so 4 bytes a texel.
        Write(hash, "rgb", WriteRGBXTextureFile(2, 1, GIFileBytes(8, 0x44)));
        Write(hash, "ecm", WriteChartIndexMapFile(2, 2, {0, 0, 1, 1}));
        Write(hash, "caw", WriteClusterAlbedoFile(system));
    }

    CountingGIFileSystem m_Files;
    Geo::AnsiAllocator m_Allocator;
};
}

TEST_F(GISystemFilesTest, AWholeSystemLoadsEveryKindAndClosesEveryFile)
{
    const Hash128 hash = DataHash(0x00);
    WriteSystem(hash, MakeGISystem(kSystemGuid, 4, 2));
    // The capture covers the load only, so an empty list below means that the load itself logged
    // nothing.
    LogCapture capture;
    RadiosityData data;
    ASSERT_TRUE(LoadSystemFiles("gi:/Scene/GI", hash, data));
    EXPECT_TRUE(capture.Records().empty());
    ASSERT_NE(data.m_InputWorkspace, nullptr);
    // Comparing the id with the one written shows that the content was parsed, not merely that an
    // object was made.
    EXPECT_EQ(data.m_InputWorkspace->m_SystemId, kSystemGuid);
    EXPECT_NE(data.m_VisibilityData, nullptr);
    ASSERT_NE(data.m_RadSystemCore, nullptr);
    EXPECT_EQ(data.m_RadSystemCore->m_OutputWidth, 4);
    // Only the runtime section of the core is loaded.
    EXPECT_EQ(data.m_RadSystemCore->m_Blocks[1].m_Data, nullptr);
    EXPECT_NE(data.m_RadSystemCore->m_Blocks[2].m_Data, nullptr);
    ASSERT_NE(data.m_RGBXTexture, nullptr);
    EXPECT_EQ(data.m_RGBXTexture->GetWidth(), 2);
    ASSERT_NE(data.m_ChartIndexMap, nullptr);
    // The map was written as 0, 0, 1, 1 in a 2 x 2 grid, so index 2 is the first entry of the
    // second row.
    EXPECT_EQ(data.m_ChartIndexMap->m_Data[2], 1);
    EXPECT_NE(data.m_ClusterAlbedoMaterialData, nullptr);
    // The hash starts with 00: the files sit in the sub-folder 00.
    EXPECT_EQ(MakeGIFilePath(hash, "vis").substr(0, 3), "00/");
    // Must come before TearDown, which expects no live allocations.
    data.Release();
}

TEST_F(GISystemFilesTest, ACorruptFileFailsTheSystemWithOneMessageAndTheRestStillLoads)
{
    struct Case
    {
        const char* name;
        const char* extension;
        GIFileBytes replacement;  // empty: the file is missing
        const char* message;
    };
    GISystemDescription system = MakeGISystem(kSystemGuid, 4, 2);
    GIFileBytes truncatedMaterials = WriteClusterAlbedoFile(system);
    // Dropping the last two bytes leaves the start of the file valid, so the reader fails part way
    // and has to clean up after itself.
    truncatedMaterials.resize(truncatedMaterials.size() - 2);
    GIFileBytes truncatedCore = WriteRadSystemCoreFile(system);
    truncatedCore.resize(70);
    const Case cases[] = {
        {"truncated caw", "caw", truncatedMaterials, "Failed reading from: '%s'.\n"},
        {"truncated core", "rsc.neo", truncatedCore, "Failed reading from: '%s'.\n"},
        {"short chart map", "ecm", WriteChartIndexMapFile(4, 4, {1}), "Failed reading from: '%s'.\n"},
        {"short texture", "rgb", WriteRGBXTextureFile(4, 4, GIFileBytes(3)), "Failed reading from: '%s'.\n"},
        {"missing visibility", "vis", GIFileBytes(), "Failed opening GI file at relative path: '%s'."},
    };
    // Each case takes the next hash, 0x10 to 0x14, so a damaged file from one case cannot affect
    // the next.
    uint8_t first = 0x10;
    for (const Case& c : cases)
    {
        const Hash128 hash = DataHash(first++);
        WriteSystem(hash, system);
        const core::string relative = MakeGIFilePath(hash, c.extension);
        // WriteSystem has already written all six files, so the missing file case deletes its own
        // again. That makes the open fail instead of the read, which has a different message.
        if (c.replacement.empty())
            FileEntry((core::string("gi:/Scene/GI/") + relative).c_str()).Delete(false);
        else
            Write(hash, c.extension, c.replacement);

        LogCapture capture;
        RadiosityData data;
        EXPECT_FALSE(LoadSystemFiles("gi:/Scene/GI", hash, data)) << c.name;
        char expected[256];
        std::snprintf(expected, sizeof(expected), c.message, relative.c_str());
        ASSERT_EQ(capture.Records().size(), 1u) << c.name;
        // rfind with position 0 matches only at the start, so this is a prefix test and the log
        // may add text after the message.
        EXPECT_EQ(capture.Records()[0].message.rfind(expected, 0), 0u) << c.name << ": " << capture.Records()[0].message;
        // Every other kind still loaded (the loader never stops early), for the caller to release.
        int loaded = (data.m_InputWorkspace != nullptr) + (data.m_VisibilityData != nullptr) + (data.m_RadSystemCore != nullptr) +
                     (data.m_RGBXTexture != nullptr) + (data.m_ChartIndexMap != nullptr) + (data.m_ClusterAlbedoMaterialData != nullptr);
        EXPECT_EQ(loaded, 5) << c.name;
        data.Release();
    }
}

TEST_F(GISystemFilesTest, QuietLoadsAndProbeSets)
{
    const Hash128 hash = DataHash(0x42);
    // Five bytes that the reader does not accept as visibility data, while the file itself exists
    // and opens.
    Write(hash, "vis", GIFileBytes{9, 0, 0, 0, 1});
    LogCapture capture;
    // Starts as a non-null pointer to show that the load clears the slot itself.
    void* visibility = &capture;
    // Quiet: a file that does not parse succeeds with nothing, a missing one fails; no message.
    EXPECT_TRUE(LoadVisibilityData(visibility, "gi:/Scene/GI", hash, -1, true));
    EXPECT_EQ(visibility, nullptr);
    Enlighten::RadProbeSetCore* core = nullptr;
    // No core file has been written for this hash yet, so opening it fails.
    EXPECT_FALSE(LoadRadProbeSetCore(core, "gi:/Scene/GI", hash, -1, true));
    EXPECT_TRUE(capture.Records().empty());

    Write(hash, "rpc.neo", WriteProbeSetCoreFile(kSystemGuid, 3));
    // Twelve floats, four for each probe, make the three positions expected below.
    Write(hash, "pos", WriteProbePositionsFile({0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1}));
    ProbeSetData probes;
    ASSERT_TRUE(LoadProbeSetFiles("gi:/Scene/GI", hash, probes));
    EXPECT_EQ(probes.m_RadProbeSetCore->m_NumProbes, 3u);
    EXPECT_EQ(probes.m_Positions->m_Positions.size(), 3u);
    probes.Release();
    // The second release must do nothing, which requires the first one to have set the slots to
    // null.
    probes.Release();
    EXPECT_EQ(probes.m_RadProbeSetCore, nullptr);

    // A probe set without positions fails, its core loaded for the caller to release.
    FileEntry((core::string("gi:/Scene/GI/") + MakeGIFilePath(hash, "pos")).c_str()).Delete(false);
    // The record can be filled again because its release left it empty.
    EXPECT_FALSE(LoadProbeSetFiles("gi:/Scene/GI", hash, probes));
    EXPECT_NE(probes.m_RadProbeSetCore, nullptr);
    EXPECT_EQ(probes.m_Positions, nullptr);
    probes.Release();
}
