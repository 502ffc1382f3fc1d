/*
 * Checks path building, the archive fallback and the two readers against in-memory files and
 * hand-made damaged input. The fixture mounts two counting file systems, one standing for loose
 * files and one for an asset archive, so that a test can see which path was tried and whether a
 * file was left open. The reader tests need neither: they feed bytes straight into a memory
 * stream, mixing well-formed files from the data writer with headers that claim more than follows.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/GIFileTestSupport.h"
#include "Runtime/Interfaces/TestAssetBundleInterface.h"
#include "Runtime/Logging/LogCapture.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
// Copies the bytes in memory order, so the expected hex digits read in the same order as the list.
// The list has to hold 16 bytes, since the copy length is fixed.
Hash128 HashOfBytes(std::initializer_list<uint8_t> bytes)
{
    Hash128 hash;
    std::memcpy(hash.u64, std::data(bytes), 16);
    return hash;
}

class GIDataFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        GetFileSystem().Mount(&m_Files);
        GetFileSystem().Mount(&m_Archive);
    }
    // Both file systems are fixture members, so they are unmounted while they and the global file
    // system still exist.
    void TearDown() override
    {
        GetFileSystem().Unmount(&m_Archive);
        GetFileSystem().Unmount(&m_Files);
        DestroyGlobalFileSystem();
    }
    CountingGIFileSystem m_Files;
    CountingGIFileSystem m_Archive{"archive:"};
};
}

TEST(GIDataFiles, PlatformNamesAndFilePaths)
{
    // The indices sit on both sides of each limit: 5 is the last table entry and 6 the first past
    // it, while -1 is a special case that -2 does not share.
    const std::pair<int32_t, const char*> names[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {4, "nil"}, {5, "neo"}, {6, "nil"}, {-2, "nil"}, {1000, "nil"}};
    for (const auto& [index, name] : names)
        EXPECT_STREQ(GetGIPlatformName(index), name) << index;
    // The cast picks the overload for a system core. "ref" stands only at index 0, so a null core
    // has to report platform 0.
    EXPECT_STREQ(GetGIPlatformName(static_cast<const Enlighten::RadSystemCore*>(nullptr)), "ref");

    const Hash128 hash = HashOfBytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef});
    EXPECT_EQ(MakeGIFilePath(hash, "vis"), "01/0123456789abcdef0123456789abcdef.vis");
    // Zero bytes must keep both digits, or the name would be shorter than 32, and an extension may
    // itself contain a dot.
    EXPECT_EQ(MakeGIFilePath(HashOfBytes({0, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}), "iws.neo"), "00/00ff0000000000000000000000000010.iws.neo");
}

TEST_F(GIDataFilesTest, OpenGIFileFallsBackToTheArchivesLightmapsFolderAndReportsTheLastPath)
{
    m_Files.WriteFile("gi:/Scene/GI/ab/plain.vis", {1});
    m_Archive.WriteFile("archive:/CAB-1/Lightmaps/ab/packed.vis", {2});
    LogCapture capture;
    FileAccessor file;
    EXPECT_TRUE(OpenGIFile(file, "gi:/Scene/GI", "ab/plain.vis", false));
    file.Close();

    // Without the asset-bundle interface there is no fallback.
    EXPECT_FALSE(OpenGIFile(file, "archive:/CAB-1/Level/GI", "ab/packed.vis", false));
    {
        // The interface exists only in this block, and the packed file lies only in the Lightmaps
        // folder, so the same call that failed above now succeeds through the fallback.
        TestAssetBundleInterface bundles;
        EXPECT_TRUE(OpenGIFile(file, "archive:/CAB-1/Level/GI", "ab/packed.vis", false));
        file.Close();
        EXPECT_FALSE(OpenGIFile(file, "archive:/CAB-1/Level/GI", "ab/missing.vis", false));
        EXPECT_FALSE(OpenGIFile(file, "archive:/CAB-1/Level/GI", "ab/missing.vis", true));
    }
    // Three opens failed, but the quiet one logs nothing.
    ASSERT_EQ(capture.Records().size(), 2u);
    EXPECT_EQ(capture.Records()[0].message,
              "Failed opening GI file at relative path: 'ab/packed.vis'. Absolute path: 'archive:/CAB-1/Level/GI/ab/packed.vis'.\n");
    // With the fallback active, the reported absolute path is the Lightmaps one, not the GI folder
    // tried first.
    EXPECT_EQ(capture.Records()[1].message,
              "Failed opening GI file at relative path: 'ab/missing.vis'. Absolute path: 'archive:/CAB-1/Lightmaps/ab/missing.vis'.\n");
    EXPECT_EQ(capture.Records()[1].mode & kLogModeError, kLogModeError);
    // Failed opens must not leave a handle behind; the successful ones were closed by hand.
    EXPECT_EQ(m_Files.openFiles + m_Archive.openFiles, 0);
}

TEST(GIDataFiles, ChartIndexMapsReadTheirSizeAndCheckItAgainstTheStream)
{
    struct Case
    {
        const char* name;
        GIFileBytes bytes;
        bool ok;
        int32_t width, height;
        bool hasData;
    };
    auto raw = [](std::initializer_list<int32_t> words) {
        GIFileBytes bytes(words.size() * 4);
        std::memcpy(bytes.data(), std::data(words), bytes.size());
        return bytes;
    };
    // Each bad entry stops at its own check. "short" needs 16 bytes of indices and has 12; "only
    // the width" fails on the second header read; 65536 exceeds kMaxSide; 16384 is allowed, but
    // the 1 GiB it implies is not in the stream, where 4 bytes remain.
    const Case cases[] = {
        {"2x2", WriteChartIndexMapFile(2, 2, {0, 1, 1, 2}), true, 2, 2, true},
        {"width 0", WriteChartIndexMapFile(0, 5, {}), true, 0, 5, false},
        {"short", WriteChartIndexMapFile(2, 2, {0, 1, 1}), false, 0, 0, false},
        {"only the width", raw({3}), false, 0, 0, false},
        {"negative sizes", raw({-1, -1, 7}), false, 0, 0, false},
        // 65536 x 65536 x 4 bytes overflows 32 bits; the file holds none of them.
        {"huge", raw({65536, 65536, 0}), false, 0, 0, false},
        {"large but missing", raw({16384, 16384, 0}), false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        ChartIndexMap* map = ChartIndexMap::Create(0, 0);
        Geo::GeoMemoryStream stream(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(map->Read(stream), c.ok) << c.name;
        // The size is compared only after a successful read, as the expected values of a refused
        // file are placeholders.
        if (c.ok)
        {
            EXPECT_EQ(map->m_Width, c.width) << c.name;
            EXPECT_EQ(map->m_Height, c.height) << c.name;
            EXPECT_EQ(map->m_Data != nullptr, c.hasData) << c.name;
        }
        if (c.hasData)
        {
            EXPECT_EQ(map->m_Data[3], 2);
        }
        ChartIndexMap::Destroy(map);
    }
    EXPECT_EQ(ChartIndexMap::Create(-1, 2), nullptr);
    ChartIndexMap* created = ChartIndexMap::Create(3, 2);
    // 3 x 2 gives six texels, so index 5 is the last one and shows that zeroing reaches the end.
    EXPECT_EQ(created->m_Data[5], 0);
    ChartIndexMap::Destroy(created);
    ChartIndexMap::Destroy(nullptr);
}

TEST(GIDataFiles, ProbePositionsReadTheirCountAndCheckItAgainstTheStream)
{
    Geo::AnsiAllocator allocator;
    Geo::SetMemoryAllocator(&allocator);
    const GIFileBytes good = WriteProbePositionsFile({1, 2, 3, 0, 4, 5, 6, 0});
    // Two probes make a file of 4 + 32 bytes. On a little-endian machine the patched count becomes
    // 0x0F0000FF, which would need about 4 GB of positions. The other bad case drops the last
    // byte, leaving 31 of the 32 that the true count needs.
    GIFileBytes lying = good;
    lying[0] = 0xff;
    lying[3] = 0x0f;
    for (const auto& [bytes, ok] : {std::pair{good, true}, std::pair{GIFileBytes(good.begin(), good.end() - 1), false}, std::pair{lying, false}})
    {
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        Geo::GeoMemoryStream stream(bytes.data(), bytes.size());
        EXPECT_EQ(positions->Read(stream), ok);
        if (ok)
        {
            ASSERT_EQ(positions->m_Positions.size(), 2u);
            // The second probe starts at the fifth float, so its y is the sixth value, 5.
            EXPECT_EQ(positions->m_Positions[1].y, 5.0f);
        }
        ProbeSetPositions::Destroy(positions);
    }
    // The allocator is a local, so it is detached before it goes out of scope; its count then
    // shows whether each record was given back.
    Geo::SetMemoryAllocator(nullptr);
    EXPECT_EQ(allocator.GetLiveAllocations(), 0u);
}
