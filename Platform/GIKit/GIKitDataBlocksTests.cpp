/*
 * Drives the data block readers over file images held in memory and checks the objects, stream
 * position and messages that come back. One image is written byte by byte, so the layout is tested
 * apart from the data writer; the others come from the writer and are then cut or patched. The
 * fixture routes kit memory and errors to its own allocator and recorder, so a reader that fails
 * without freeing what it had read shows up as a live allocation at teardown.
 */
#include "Platform/GIKit/GIKitDataBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
// Lives outside the fixture because the error handler is a plain function and cannot reach a
// fixture object. It therefore outlasts each test and has to be cleared.
std::vector<std::string> s_DataBlockMessages;
void RecordDataBlockMessage(Geo::GeoErrorSeverity severity, const char* message)
{
    // The prefix puts the severity into the recorded string, so one string comparison checks both
    // severity and text.
    s_DataBlockMessages.push_back(std::string(severity == Geo::eSeverityError ? "error: " : "other: ") + message);
}

// Collects the kit's messages and checks that every allocation was given back.
class GIKitDataBlocksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_DataBlockMessages.clear();
        Geo::SetMemoryAllocator(&m_Allocator);
        Geo::SetErrorHandler(&RecordDataBlockMessage);
    }
    void TearDown() override
    {
        // The handler and allocator are global to the kit and m_Allocator dies with the fixture,
        // so both are reset before the object goes away. The count is read from the member itself
        // and still works after the reset.
        Geo::SetErrorHandler(nullptr);
        Geo::SetMemoryAllocator(nullptr);
        EXPECT_EQ(m_Allocator.GetLiveAllocations(), 0u);
    }
    Geo::AnsiAllocator m_Allocator;
};

// On a little-endian device these two integers lie in memory as the bytes 0 to 15, the same run
// the hand-written file uses for its GUID.
const Geo::GeoGuid kSystem{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};

GIFileBytes Little32(uint32_t value)
{
    // Lowest byte first: 17 becomes 17, 0, 0, 0 and the magic 0xAD105174 becomes 74 51 10 AD.
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

GIFileBytes Concat(std::initializer_list<GIFileBytes> parts)
{
    GIFileBytes bytes;
    for (const GIFileBytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}
}

TEST_F(GIKitDataBlocksTest, InputWorkspaceReadsEveryBlockOfAHandWrittenFile)
{
    // Straight from the layout: magic, version 17, the GUID, then four blocks with
    // type/platform/length headers; block 1 is empty.
    const GIFileBytes file = Concat({Little32(0xAD105174), Little32(17), GIFileBytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                     GIFileBytes{7, 0, 5, 0}, Little32(3), GIFileBytes{0xa, 0xb, 0xc},
                                     GIFileBytes{8, 0, 5, 0}, Little32(0),
                                     GIFileBytes{9, 0, 1, 0}, Little32(1), GIFileBytes{0xd},
                                     GIFileBytes{10, 0, 0, 0}, Little32(2), GIFileBytes{0xe, 0xf}});
    Geo::GeoMemoryStream stream(file.data(), file.size());
    Enlighten::InputWorkspace* workspace = Enlighten::ReadInputWorkspace(stream, Enlighten::kInputWorkspaceAllSections);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->m_SystemId, kSystem);
    // The whole image must be consumed: 8 bytes of magic and version, 16 of GUID, four 8-byte
    // block headers and 3 + 0 + 1 + 2 data bytes, 62 in all.
    EXPECT_EQ(stream.Tell(), file.size());
    const int32_t lengths[] = {3, 0, 1, 2};
    const uint16_t types[] = {7, 8, 9, 10};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(workspace->m_Blocks[i].m_Length, lengths[i]) << i;
        EXPECT_EQ(workspace->m_Blocks[i].m_BlockType, types[i]) << i;
        // Memory is expected exactly where the length is not zero, so block 1 must keep its type
        // but have a null pointer.
        EXPECT_EQ(workspace->m_Blocks[i].m_Data == nullptr, lengths[i] == 0) << i;
        // A null pointer gives 0 here as well, so the empty block passes the alignment check.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(workspace->m_Blocks[i].m_Data) % 16, 0u) << i;
    }
    EXPECT_EQ(static_cast<const uint8_t*>(workspace->m_Blocks[0].m_Data)[2], 0xc);
    // The blocks carry the platforms 5, 5, 1 and 0; the answer 5 is that of block 0.
    EXPECT_EQ(Enlighten::GetPlatform(workspace), 5);
    EXPECT_EQ(Enlighten::GetPlatform(static_cast<Enlighten::InputWorkspace*>(nullptr)), 0);
    Enlighten::FreeInputWorkspace(workspace);
    Enlighten::FreeInputWorkspace(nullptr);
    EXPECT_TRUE(s_DataBlockMessages.empty());
}

TEST_F(GIKitDataBlocksTest, SectionMaskSkipsBlocksAndKeepsTheStreamInPlace)
{
    GISystemDescription system = MakeGISystem(kSystem, 4, 2);
    GIFileBytes file = WriteRadSystemCoreFile(system);
    // One foreign byte after the file, so that a reader going too far would move the stream past
    // it instead of just meeting the end.
    const GIFileBytes tail = {0x99};
    file.insert(file.end(), tail.begin(), tail.end());
    Geo::GeoMemoryStream stream(file.data(), file.size());
    Enlighten::RadSystemCore* core = Enlighten::ReadRadSystemCore(stream, Enlighten::kRadSystemCoreSectionBlock2);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->m_OutputWidth, 4);
    EXPECT_EQ(core->m_OutputHeight, 2);
    // Block 0 has no section bit in this core and is loaded although the mask names only block 2.
    EXPECT_NE(core->m_Blocks[0].m_Data, nullptr);
    EXPECT_EQ(core->m_Blocks[1].m_Data, nullptr);
    EXPECT_EQ(core->m_Blocks[1].m_Length, 0);
    // The 4 x 2 output gives 8 texels of 4 bytes each, so 32 bytes.
    EXPECT_EQ(core->m_Blocks[2].m_Length, 4 * 2 * 4);
    EXPECT_EQ(core->m_Blocks[3].m_Data, nullptr);
    // The skipped blocks were stepped over: the next byte is the one after the file.
    EXPECT_EQ(stream.Tell(), file.size() - 1);
    Enlighten::FreeRadSystemCore(core);
}

TEST_F(GIKitDataBlocksTest, BadHeadersAndShortFilesGiveTheKindsMessageAndNoObject)
{
    GISystemDescription system = MakeGISystem(kSystem, 2, 2);
    const GIFileBytes workspace = WriteInputWorkspaceFile(system);
    const GIFileBytes core = WriteRadSystemCoreFile(system);
    const GIFileBytes probes = WriteProbeSetCoreFile(kSystem, 3);
    const GIFileBytes materials = WriteClusterAlbedoFile(system);
    // These helpers take the bytes by value and return the changed copy, so the images above stay
    // intact and can serve several cases. The magic sits at offset 0 and the version at offset 4.
    auto withMagic = [](GIFileBytes bytes, uint32_t magic) { std::memcpy(bytes.data(), &magic, 4); return bytes; };
    auto withVersion = [](GIFileBytes bytes, uint32_t version) { std::memcpy(bytes.data() + 4, &version, 4); return bytes; };
    auto cut = [](GIFileBytes bytes, size_t drop) { bytes.resize(bytes.size() - drop); return bytes; };
    // A block length that points past the end of the file (at offset 24: the first block's length).
    auto hugeBlock = [](GIFileBytes bytes, size_t lengthOffset) { int32_t length = 0x7ffffff0; std::memcpy(bytes.data() + lengthOffset, &length, 4); return bytes; };
    // A negative length has to be refused as such; converted to an unsigned size it would become a
    // huge one.
    auto negativeBlock = [](GIFileBytes bytes, size_t lengthOffset) { int32_t length = -4; std::memcpy(bytes.data() + lengthOffset, &length, 4); return bytes; };

    enum Kind { kWorkspace, kCore, kProbes, kMaterials };
    struct Case
    {
        const char* name;
        Kind kind;
        GIFileBytes bytes;
        const char* message;  // null: silent
    };
    // In the block cases the first sum term is where the first block header starts: 8 + 16 = 24
    // after a bare GUID, 8 + 48 = 56 after the core's header. The length follows 4 bytes later,
    // behind type and platform. The case cut to 30 bytes ends inside the core's 48-byte header,
    // with 22 bytes of it present. An empty file counts as a wrong magic, not as corrupt data.
    const Case cases[] = {
        {"workspace magic", kWorkspace, withMagic(workspace, 0xAD105175), "error: ReadInputWorkspace failed : invalid data format"},
        {"core magic", kCore, withMagic(core, 0), "error: ReadRadSystemCore failed : invalid data format"},
        {"probe magic", kProbes, withMagic(probes, 1), "error: ReadRadProbeSetCore failed : invalid data format"},
        {"material magic", kMaterials, withMagic(materials, 2), "error: ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format"},
        {"empty file", kWorkspace, GIFileBytes(), "error: ReadInputWorkspace failed : invalid data format"},
        {"workspace version 16", kWorkspace, withVersion(workspace, 16), nullptr},
        {"core version", kCore, withVersion(core, 36), nullptr},
        {"probe version", kProbes, withVersion(probes, 41), nullptr},
        {"material version", kMaterials, withVersion(materials, 11), nullptr},
        {"workspace cut", kWorkspace, cut(workspace, 1), "error: ReadInputWorkspace failed : corrupt data"},
        {"core cut in a skipped block", kCore, cut(core, 1), "error: ReadRadSystemCore failed : corrupt data"},
        {"core header only", kCore, cut(core, core.size() - 30), "error: ReadRadSystemCore failed : corrupt data"},
        {"probe cut", kProbes, cut(probes, 3), "error: ReadRadProbeSetCore failed : corrupt data"},
        {"material cut", kMaterials, cut(materials, 1), "error: ReadClusterAlbedoWorkspaceMaterialData failed : corrupt data"},
        {"workspace huge block", kWorkspace, hugeBlock(workspace, 24 + 4), "error: ReadInputWorkspace failed : corrupt data"},
        {"core huge block", kCore, hugeBlock(core, 56 + 4), "error: ReadRadSystemCore failed : corrupt data"},
        {"material negative block", kMaterials, negativeBlock(materials, 24 + 4), "error: ReadClusterAlbedoWorkspaceMaterialData failed : corrupt data"},
    };
    for (const Case& c : cases)
    {
        // Each case is judged on its own messages, so those of the case before must go first.
        s_DataBlockMessages.clear();
        Geo::GeoMemoryStream stream(c.bytes.data(), c.bytes.size());
        void* object = nullptr;
        switch (c.kind)
        {
            case kWorkspace: object = Enlighten::ReadInputWorkspace(stream, Enlighten::kInputWorkspaceAllSections); break;
            // Only block 2 is requested, so the core with its last byte cut loses it from block 3,
            // which is skipped. Stepping over a block must check its length just as reading does.
            case kCore: object = Enlighten::ReadRadSystemCore(stream, Enlighten::kRadSystemCoreSectionBlock2); break;
            case kProbes: object = Enlighten::ReadRadProbeSetCore(stream, Enlighten::kRadProbeSetCoreAllSections); break;
            case kMaterials: object = Enlighten::ReadClusterAlbedoWorkspaceMaterialData(stream); break;
        }
        EXPECT_EQ(object, nullptr) << c.name;
        // Comparing whole lists demands exactly one message, or none for the version cases; an
        // extra message fails too.
        const std::vector<std::string> expected = c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{};
        EXPECT_EQ(s_DataBlockMessages, expected) << c.name;
    }
}

TEST_F(GIKitDataBlocksTest, VisibilityDataIsALengthAndThatManyBytes)
{
    const GIFileBytes whole = WriteVisibilityFile(GIFileBytes(40, 0x5a));
    Geo::GeoMemoryStream stream(whole.data(), whole.size());
    void* data = Enlighten::ReadVisibilityData(stream);
    ASSERT_NE(data, nullptr);
    // Index 39 is the last of the 40 bytes, so this shows the data arrived to its end. The length
    // itself is not handed back.
    EXPECT_EQ(static_cast<uint8_t*>(data)[39], 0x5a);
    Enlighten::FreeVisibilityData(data);

    // Short, or a length far beyond the file: null without a message and no allocation.
    for (const GIFileBytes& bad : {GIFileBytes(whole.begin(), whole.end() - 1), Concat({Little32(0xfffffff0u), GIFileBytes(8, 0)}), GIFileBytes{1, 0}})
    {
        // The three inputs fail at different points: one data byte missing, a length of almost 4
        // GiB with 8 bytes behind it, and 2 bytes where the 4-byte length should be.
        Geo::GeoMemoryStream badStream(bad.data(), bad.size());
        EXPECT_EQ(Enlighten::ReadVisibilityData(badStream), nullptr);
    }
    EXPECT_TRUE(s_DataBlockMessages.empty());
}
