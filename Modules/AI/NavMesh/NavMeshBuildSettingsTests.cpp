/*
 * Checks that a bake settings record starts with the expected defaults, keeps a fixed byte layout
 * when streamed, and describes itself with the expected names and types. The layout and type tree
 * tests run the same field visitor code with different field adapters, so a change to the field
 * order or types there shows up in both. The layout test fills a record with known values, writes
 * it, inspects the raw bytes and reads them into a second record.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Modules/AI/NavMesh/NavMeshBuildSettings.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
uint32_t SettingsFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Each value differs from the default that a fresh record holds, so a field skipped on reading
// would keep its default and fail the comparison.
NavMeshBuildSettings SettingsWithEveryFieldSet()
{
    NavMeshBuildSettings s;
    s.agentTypeID = -7;
    s.agentRadius = 0.25f;
    s.agentHeight = 1.5f;
    s.agentSlope = 30.0f;
    s.agentClimb = 0.75f;
    s.ledgeDropHeight = 3.0f;
    s.maxJumpAcrossDistance = 4.0f;
    s.minRegionArea = 5.0f;
    s.manualCellSize = 1;
    s.cellSize = 0.125f;
    s.manualTileSize = 1;
    s.tileSize = 64;
    s.accuratePlacement = 1;
    s.debug.m_Flags = 0xa5;
    return s;
}
}

TEST(NavMeshBuildSettings, DefaultsOfAFreshRecord)
{
    const NavMeshBuildSettings s;
    EXPECT_EQ(s.agentTypeID, 0);
    EXPECT_EQ(s.agentRadius, 0.5f);
    EXPECT_EQ(s.agentHeight, 2.0f);
    EXPECT_EQ(s.agentSlope, 45.0f);
    EXPECT_EQ(s.agentClimb, 0.4f);
    EXPECT_EQ(s.ledgeDropHeight, 0.0f);
    EXPECT_EQ(s.maxJumpAcrossDistance, 0.0f);
    EXPECT_EQ(s.minRegionArea, 2.0f);
    EXPECT_EQ(s.manualCellSize, 0);
    // The bits are compared to pin the exact float: 0x3e2aaaab is the one nearest to 1/6, the
    // default radius 0.5 divided by 3.
    EXPECT_EQ(SettingsFloatBits(s.cellSize), 0x3e2aaaabu);
    EXPECT_EQ(s.manualTileSize, 0);
    EXPECT_EQ(s.tileSize, 256);
    EXPECT_EQ(s.accuratePlacement, 0);
    EXPECT_EQ(s.debug.m_Flags, 0);
}

TEST(NavMeshBuildSettings, StreamFormIsFiftySixBytesInFieldOrderAndReadsBack)
{
    NavMeshBuildSettings written = SettingsWithEveryFieldSet();
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    TransferNavMeshBuildSettings(out, written);
    const std::vector<unsigned char>& bytes = writer.GetData();
    // A fatal assertion, because the checks after it read at fixed offsets up to byte 52. The size
    // is 13 * 4 = 52, plus one flags byte and three bytes of padding.
    ASSERT_EQ(bytes.size(), 56u);
    // Thirteen four-byte values in order, then the flags byte and its padding.
    const uint32_t expected[13] = {uint32_t(-7), SettingsFloatBits(0.25f), SettingsFloatBits(1.5f), SettingsFloatBits(30.0f),
                                   SettingsFloatBits(0.75f), SettingsFloatBits(3.0f), SettingsFloatBits(4.0f),
                                   SettingsFloatBits(5.0f), 1, SettingsFloatBits(0.125f), 1, 64, 1};
    for (int i = 0; i < 13; ++i)
    {
        uint32_t value;
        // Copied out rather than read through a cast pointer, which avoids alignment and aliasing
        // trouble with the byte buffer.
        std::memcpy(&value, bytes.data() + 4 * i, 4);
        EXPECT_EQ(value, expected[i]) << i;
    }
    EXPECT_EQ(bytes[52], 0xa5);

    NavMeshBuildSettings read;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    TransferNavMeshBuildSettings(in, read);
    // Every field, up to the padding after the flags byte.
    EXPECT_EQ(std::memcmp(&read, &written, offsetof(NavMeshBuildSettings, debug) + sizeof(read.debug)), 0);
}

TEST(NavMeshBuildSettings, TypeTreeNamesAndTypes)
{
    NavMeshBuildSettings settings;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    TypeTreeFields fields(transfer);
    // The visitor adds its record below a field that is already open, so a root is opened first
    // and closed afterwards. The paths below are relative to that root.
    transfer.BeginField("Base", "Holder", nullptr, 0);
    TransferNavMeshBuildSettingsField(fields, "m_NavMeshBuildSettings", settings);
    transfer.EndField();

    struct Case { const char* path; const char* typeName; } cases[] = {
        {"m_NavMeshBuildSettings", "NavMeshBuildSettings"},
        {"m_NavMeshBuildSettings.agentTypeID", "int"},
        {"m_NavMeshBuildSettings.agentRadius", "float"},
        {"m_NavMeshBuildSettings.minRegionArea", "float"},
        {"m_NavMeshBuildSettings.manualCellSize", "int"},
        {"m_NavMeshBuildSettings.cellSize", "float"},
        {"m_NavMeshBuildSettings.manualTileSize", "int"},
        {"m_NavMeshBuildSettings.tileSize", "int"},
        {"m_NavMeshBuildSettings.accuratePlacement", "int"},
        {"m_NavMeshBuildSettings.debug", "NavMeshBuildDebugSettings"},
        {"m_NavMeshBuildSettings.debug.m_Flags", "UInt8"},
    };
    for (const Case& c : cases)
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        // Fatal, so that no type name is asked of a node that was not found.
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.GetTypeName(), c.typeName) << c.path;
    }
    // The 13 plain fields and "debug". Its m_Flags is a grandchild and does not count here.
    EXPECT_EQ(tree.Root().FindChildByPath("m_NavMeshBuildSettings").GetChildCount(), 14);
}
