/*
 * Tests the navigation data asset on its own, with no manager or live mesh: how a rebuild is
 * merged into its tile list, what a new asset holds, and what survives being stored and read back.
 * The fixture registers the class, and small helpers turn short texts into tiles so that order and
 * content compare as strings. The storage tests write an asset to a byte stream and read it twice,
 * directly and through a type tree, because the two paths must agree. Older data is imitated by a
 * separate struct that writes the version 1 fields. Assets made with NewObject are destroyed by
 * each test itself.
 */
#include "Modules/AI/Manager/NavMeshData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshBuildSettings.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
class NavMeshDataTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterNavMeshDataClass(); }

    // Takes the bytes by value and moves them into the tile, so a caller that passes a temporary
    // keeps the same buffer. hashByte fills the low word of the hash only.
    static NavMeshTileData Tile(std::vector<uint8_t> bytes, uint8_t hashByte = 0)
    {
        NavMeshTileData tile;
        tile.m_MeshData = std::move(bytes);
        tile.m_Hash.u64[0] = hashByte;
        return tile;
    }
    // The length stops at the terminating zero, so "" gives an empty vector, which the asset
    // treats as no tile.
    static std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + std::char_traits<char>::length(text)); }
    // Yields one string per tile, empty tiles included: an empty tile that should have been
    // dropped shows up as "" and fails the comparison.
    static std::vector<std::string> TileTexts(const NavMeshData& data)
    {
        std::vector<std::string> texts;
        for (const NavMeshTileData& tile : data.m_NavMeshTiles)
            texts.emplace_back(tile.m_MeshData.begin(), tile.m_MeshData.end());
        return texts;
    }
    // A small valid tile block in the byte order of the running machine. The byte-order test needs
    // a real block, since conversion has to find a proper header and a body of the matching
    // length.
    static std::vector<unsigned char> SampleBlock()
    {
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(2, 1, 1));
        builder.AddQuad(0, 0, 1, 1);
        builder.AddQuad(1, 0, 2, 1, 0.0f, 3);
        return builder.Build();
    }
};

// The stored form of a version 1 asset: the current fields, then the four old settings.
struct StoredDataV1
{
    NavMeshBuildSettings settings;
    // Height, radius, climb and cell size, in the order in which the record below names them.
    float params[4] = {2.0f, 0.5f, 0.4f, 0.1f};
    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        // Marks the data as version 1, which is what makes the asset look for the old parameter
        // record.
        fields.Version(1);
        TransferNavMeshBuildSettingsField(fields, "m_NavMeshBuildSettings", settings);
        fields.Record("m_NavMeshParams", "NavMeshParams", params, [&] {
            fields.Basic("walkableHeight", params[0]);
            fields.Basic("walkableRadius", params[1]);
            fields.Basic("walkableClimb", params[2]);
            fields.Basic("cellSize", params[3]);
        });
    }
};

// Runs one field list twice, first to describe the layout as a type tree and then to write the
// bytes, so that the two cannot disagree. The object is then read from that pair as it would be
// from older data. Returns whether the checked read succeeded.
template<typename Stored>
bool ReadStoredInto(Object& object, Stored& stored, const char* className)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0, &stored, sizeof(stored));
        // className names the root type of the tree; EndField below closes this root after the
        // fields are in, and the scope ends the builder before the tree is used.
        build.BeginField("Base", className, &stored, 0);
        TypeTreeFields fields(build);
        stored.TransferFields(fields);
        build.EndField();
    }
    StreamWriteTransfer writer(0);
    StreamWriteFields writeFields(writer);
    stored.TransferFields(writeFields);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    return ReadObjectChecked(object, tree, bytes);
}
} // namespace

// Each case is one rebuild on a fresh asset. In the first, dropping index 1 from A, B, C leaves A,
// C, and D lands at index 2, so the added list is {2}: indices count in the new list, not the old
// one.
TEST_F(NavMeshDataTest, UpdateTilesDropsRemovedAndEmptyTilesKeepsTheOrderAndAppendsTheNewOnes)
{
    const struct
    {
        std::vector<const char*> tiles;  // "" is a tile without bytes
        std::vector<int32_t> removed;
        std::vector<const char*> added;
        std::vector<std::string> expected;
        std::vector<int32_t> expectedAdded;
    } cases[] = {
        {{"A", "B", "C"}, {1}, {"D"}, {"A", "C", "D"}, {2}},
        {{"A", "", "C"}, {}, {}, {"A", "C"}, {}},        // already empty, not listed
        {{"A", "B"}, {0, 1}, {"E", "F"}, {"E", "F"}, {0, 1}},
        {{"A", "B"}, {7, -1}, {}, {"A", "B"}, {}},        // indices naming no tile
        {{}, {}, {"N"}, {"N"}, {0}},
    };
    for (const auto& c : cases)
    {
        NavMeshData* data = NewObject<NavMeshData>();
        for (const char* text : c.tiles)
            data->m_NavMeshTiles.push_back(Tile(Bytes(text), 1));
        std::vector<NavMeshTileData> newTiles;
        for (const char* text : c.added)
            newTiles.push_back(Tile(Bytes(text)));
        // The stale 99 must be gone afterwards: UpdateTiles replaces the contents of the index
        // list and does not append to them.
        std::vector<int32_t> added = {99};
        data->UpdateTiles(c.removed, newTiles, added);
        EXPECT_EQ(TileTexts(*data), c.expected);
        EXPECT_EQ(added, c.expectedAdded);
        EXPECT_TRUE(newTiles.empty());
        Object::DestroyPersistentAware(data);
    }
}

// The addresses matter beyond speed: the mesh uses tile bytes in place, and the manager recognises
// a kept tile by the address of its bytes. Copying a kept tile would make it look like a different
// one. Moving a vector hands over its buffer, so data() must stay equal.
TEST_F(NavMeshDataTest, UpdateTilesMovesTheBytesInsteadOfCopyingThem)
{
    NavMeshData* data = NewObject<NavMeshData>();
    data->m_NavMeshTiles.push_back(Tile(std::vector<uint8_t>(64, 1)));
    const uint8_t* kept = data->m_NavMeshTiles[0].m_MeshData.data();
    std::vector<NavMeshTileData> newTiles;
    newTiles.push_back(Tile(std::vector<uint8_t>(64, 2)));
    const uint8_t* added = newTiles[0].m_MeshData.data();
    std::vector<int32_t> addedIndices;
    data->UpdateTiles({}, newTiles, addedIndices);
    ASSERT_EQ(data->m_NavMeshTiles.size(), 2u);
    EXPECT_EQ(data->m_NavMeshTiles[0].m_MeshData.data(), kept);
    EXPECT_EQ(data->m_NavMeshTiles[1].m_MeshData.data(), added);
    Object::DestroyPersistentAware(data);
}

// The pose must start as the identity, because the manager places a scene's surface with exactly
// these two fields.
TEST_F(NavMeshDataTest, DefaultsOfANewAsset)
{
    NavMeshData* data = NewObject<NavMeshData>();
    EXPECT_TRUE(data->m_NavMeshTiles.empty());
    EXPECT_EQ(data->m_NavMeshBuildSettings.agentRadius, 0.5f);
    EXPECT_EQ(data->m_NavMeshBuildSettings.tileSize, 256);
    EXPECT_EQ(data->m_Rotation, Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(data->m_Position, Vector3f(0, 0, 0));
    EXPECT_EQ(data->m_SourceBounds.m_Extent, Vector3f(0, 0, 0));
    EXPECT_EQ(data->m_AgentTypeID, 0);
    Object::DestroyPersistentAware(data);
}

namespace
{
// Gives the fields values that differ from their defaults, so that a field left out of the
// transfer shows up as a default after reading. The values are repeated as literals in
// ExpectEveryField; change both together.
void FillEveryField(NavMeshData& data)
{
    NavMeshTileData odd;
    // 4097 is one more than a multiple of four, which forces three bytes of padding. The cast
    // keeps the low eight bits: i = 37 gives 259, stored as 3.
    for (int i = 0; i < 4097; ++i)
        odd.m_MeshData.push_back(uint8_t(i * 7));
    // Sixteen different bytes, 1 to 16, make a shifted or reordered hash visible. The stream check
    // below looks for the leading 1.
    for (int b = 0; b < 16; ++b)
        reinterpret_cast<uint8_t*>(odd.m_Hash.u64)[b] = uint8_t(b + 1);
    data.m_NavMeshTiles.push_back(odd);
    data.m_NavMeshTiles.push_back(NavMeshTileData{{1, 2, 3}, Hash128()});
    data.m_NavMeshBuildSettings.agentTypeID = 4;
    data.m_NavMeshBuildSettings.cellSize = 0.25f;
    data.m_NavMeshBuildSettings.debug.m_Flags = 3;
    HeightmapData heightmap;
    heightmap.position = Vector3f(1, 2, 3);
    data.m_Heightmaps.push_back(heightmap);
    // One triangle with one leaf node: i = 0 and n = 1 cover triangle 0. The bounds are centre and
    // extent, so 0.5 and 0.5 span 0 to 1 in x and z.
    HeightMeshData mesh;
    mesh.m_Vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)};
    mesh.m_Indices = {0, 2, 1};
    mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0, 0), Vector3f(1, 0, 1), 0, 1});
    mesh.m_Bounds = AABB(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f));
    data.m_HeightMeshes.push_back(mesh);
    data.m_OffMeshLinks.push_back(AutoOffMeshLinkData{Vector3f(1, 0, 0), Vector3f(2, -1, 0), 0.3f, 2, 5, 1});
    data.m_SourceBounds = AABB(Vector3f(1, 1, 1), Vector3f(4, 5, 6));
    // A unit quaternion, since 0.36 + 0.64 = 1.
    data.m_Rotation = Quaternionf(0, 0.6f, 0, 0.8f);
    data.m_Position = Vector3f(-1, -2, -3);
    data.m_AgentTypeID = 4;
}

// Sizes are asserted before elements are indexed. A failing ASSERT leaves this helper only, so the
// calling test still runs on to its cleanup.
void ExpectEveryField(const NavMeshData& read, const NavMeshData& written)
{
    ASSERT_EQ(read.m_NavMeshTiles.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(read.m_NavMeshTiles[i].m_MeshData, written.m_NavMeshTiles[i].m_MeshData);
        EXPECT_EQ(read.m_NavMeshTiles[i].m_Hash, written.m_NavMeshTiles[i].m_Hash);
    }
    EXPECT_EQ(read.m_NavMeshBuildSettings.agentTypeID, 4);
    EXPECT_EQ(read.m_NavMeshBuildSettings.cellSize, 0.25f);
    EXPECT_EQ(read.m_NavMeshBuildSettings.debug.m_Flags, 3);
    ASSERT_EQ(read.m_Heightmaps.size(), 1u);
    EXPECT_EQ(read.m_Heightmaps[0].position, Vector3f(1, 2, 3));
    ASSERT_EQ(read.m_HeightMeshes.size(), 1u);
    EXPECT_EQ(read.m_HeightMeshes[0].m_Vertices, written.m_HeightMeshes[0].m_Vertices);
    EXPECT_EQ(read.m_HeightMeshes[0].m_Indices, written.m_HeightMeshes[0].m_Indices);
    ASSERT_EQ(read.m_HeightMeshes[0].m_Nodes.size(), 1u);
    EXPECT_EQ(read.m_HeightMeshes[0].m_Nodes[0].max, Vector3f(1, 0, 1));
    EXPECT_EQ(read.m_HeightMeshes[0].m_Nodes[0].n, 1);
    EXPECT_EQ(read.m_HeightMeshes[0].m_Bounds.m_Center, Vector3f(0.5f, 0, 0.5f));
    ASSERT_EQ(read.m_OffMeshLinks.size(), 1u);
    EXPECT_EQ(read.m_OffMeshLinks[0].m_End, Vector3f(2, -1, 0));
    // Exact comparison of floats is right here, because the stored form keeps their bits and never
    // goes through text.
    EXPECT_EQ(read.m_OffMeshLinks[0].m_Radius, 0.3f);
    EXPECT_EQ(read.m_OffMeshLinks[0].m_LinkType, 2);
    EXPECT_EQ(read.m_OffMeshLinks[0].m_Area, 5);
    EXPECT_EQ(read.m_OffMeshLinks[0].m_LinkDirection, 1);
    EXPECT_EQ(read.m_SourceBounds.m_Extent, Vector3f(4, 5, 6));
    EXPECT_EQ(read.m_Rotation, written.m_Rotation);
    EXPECT_EQ(read.m_Position, Vector3f(-1, -2, -3));
    EXPECT_EQ(read.m_AgentTypeID, 4);
}
} // namespace

// One set of bytes is read by both paths. The layout is also checked at fixed offsets, because a
// writer and a reader that share the same mistake would still agree with each other.
TEST_F(NavMeshDataTest, StreamAndTypeTreeFormsReadBackEveryField)
{
    NavMeshData* written = NewObject<NavMeshData>();
    FillEveryField(*written);
    StreamWriteTransfer writer(0);
    written->WriteToStream(writer);
    const std::vector<unsigned char>& bytes = writer.GetData();
    // The name, then the tile count and the first tile's byte count.
    ASSERT_GE(bytes.size(), 12u);
    // The empty name takes 4 bytes, its length alone. The tile count is therefore at 4, the first
    // tile's byte count at 8 and its bytes from 12 on.
    int32_t count, size;
    std::memcpy(&count, bytes.data() + 4, 4);
    std::memcpy(&size, bytes.data() + 8, 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(size, 4097);
    // 4097 bytes padded to 4100, then the hash.
    EXPECT_EQ(bytes[12 + 4100], 1);

    NavMeshData* streamed = NewObject<NavMeshData>();
    StreamReadTransfer reader(bytes.data(), bytes.size());
    streamed->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    ExpectEveryField(*streamed, *written);

    TypeTree tree;
    // The tree is built from the written asset, so it describes the very bytes handed to the
    // checked read.
    BuildTypeTreeForObject(*written, tree, 0);
    NavMeshData* checked = NewObject<NavMeshData>();
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, dynamic_array<uint8_t>(bytes.begin(), bytes.end())));
    ExpectEveryField(*checked, *written);
    for (Object* o : std::initializer_list<Object*>{written, streamed, checked})
        Object::DestroyPersistentAware(o);
}

// The old record must win for height, radius, climb and cell size, while the other settings come
// from the settings record. The slope of 30 is not among the four, so it proves that the record
// itself was read as well.
TEST_F(NavMeshDataTest, VersionOneParametersReplaceFourBuildSettings)
{
    StoredDataV1 stored;
    stored.settings.agentSlope = 30.0f;
    NavMeshData* data = NewObject<NavMeshData>();
    ASSERT_TRUE(ReadStoredInto(*data, stored, "NavMeshData"));
    const NavMeshBuildSettings& s = data->m_NavMeshBuildSettings;
    EXPECT_EQ(s.agentHeight, 2.0f);
    EXPECT_EQ(s.agentRadius, 0.5f);
    EXPECT_EQ(s.agentClimb, 0.4f);
    EXPECT_EQ(s.cellSize, 0.1f);
    EXPECT_EQ(s.agentSlope, 30.0f);
    EXPECT_EQ(s.tileSize, 256);
    // Absent lists stay empty.
    EXPECT_TRUE(data->m_Heightmaps.empty());
    EXPECT_TRUE(data->m_NavMeshTiles.empty());
    Object::DestroyPersistentAware(data);
}

// A tile block is opaque to the field transfer, so swapping counts and floats is not enough: the
// block has to be converted separately on reading. A block that cannot be converted is reported
// once and its tile stays in the list.
TEST_F(NavMeshDataTest, TilesStoredInTheOtherByteOrderAreConvertedAndBadOnesReported)
{
    const std::vector<unsigned char> native = SampleBlock();
    std::vector<unsigned char> swapped = native;
    // The body is swapped while the header is still in native order, as its counts tell how the
    // body is laid out.
    NavMeshDataSwapEndian(swapped.data(), swapped.size());
    NavMeshHeaderSwapEndian(swapped.data());

    // The first case converts fully. The 80 equal bytes and the 8-byte stub fail at the header and
    // stay as stored. The last block lacks its final 4 bytes: the header converts and the body
    // does not.
    const struct
    {
        std::vector<uint8_t> stored;
        std::vector<uint8_t> expected;
        const char* error;
    } cases[] = {
        {swapped, native, nullptr},
        {std::vector<uint8_t>(80, 0x11), std::vector<uint8_t>(80, 0x11), "!NavMeshHeaderSwapEndian(&data[0])"},
        {std::vector<uint8_t>(swapped.begin(), swapped.begin() + 8), std::vector<uint8_t>(swapped.begin(), swapped.begin() + 8),
         "!NavMeshHeaderSwapEndian(&data[0])"},  // too short for a header
        {std::vector<uint8_t>(swapped.begin(), swapped.end() - 4), {}, "!NavMeshDataSwapEndian(&data[0], data.size())"},
    };
    for (const auto& c : cases)
    {
        NavMeshData* written = NewObject<NavMeshData>();
        written->m_NavMeshTiles.push_back(NavMeshTileData{c.stored, Hash128()});
        // The writer swaps the counts and other fields but passes tile bytes through, which is why
        // the cases hold blocks that are already swapped.
        StreamWriteTransfer writer(kSwapEndianess);
        written->WriteToStream(writer);
        const std::vector<unsigned char>& bytes = writer.GetData();
        for (bool checked : {false, true})
        {
            NavMeshData* read = NewObject<NavMeshData>();
            // Set up before the read, so that it holds the messages of this one read only.
            LogCapture log;
            if (checked)
            {
                TypeTree tree;
                BuildTypeTreeForObject(*read, tree, 0);
                ReadObjectChecked(*read, tree, dynamic_array<uint8_t>(bytes.begin(), bytes.end()), kSwapEndianess);
            }
            else
            {
                StreamReadTransfer reader(bytes.data(), bytes.size(), kSwapEndianess);
                read->ReadFromStream(reader);
            }
            ASSERT_EQ(read->m_NavMeshTiles.size(), 1u);
            if (c.error == nullptr)
            {
                EXPECT_EQ(read->m_NavMeshTiles[0].m_MeshData, c.expected);
                EXPECT_TRUE(log.Records().empty());
            }
            else
            {
                EXPECT_EQ(log.Count(c.error), 1) << c.error;
                // An empty expectation means the bytes are not compared: once the header has been
                // converted and the body has failed, the block is neither the stored nor the
                // native one.
                if (!c.expected.empty())
                {
                    EXPECT_EQ(read->m_NavMeshTiles[0].m_MeshData, c.expected);
                }
            }
            Object::DestroyPersistentAware(read);
        }
        Object::DestroyPersistentAware(written);
    }
}
