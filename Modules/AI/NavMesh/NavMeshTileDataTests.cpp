/*
 * Checks the tile block format from several sides: size, layout, fan flags, validation and byte
 * swapping. Most tests start from a two-quad tile made by the builder, then damage or swap a copy
 * and compare the status or the bytes. One block is written by hand from raw offsets, so an error
 * shared by builder and reader would still show. Offsets and status values are mostly spelled out
 * as numbers, which ties the tests to the exact layout.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"

namespace
{
// The quads share the edge at x = 1, so their eight corners merge into six vertices. Quad 0 keeps
// its two-triangle fan, and quad 1 gets four triangles around one extra vertex, which is index 4
// because its own corners are 0 to 3. With a tree there are three nodes: a root and two leaves.
std::vector<unsigned char> TwoQuadTile(bool tree)
{
    NavMeshTileBuilder builder;
    builder.buildTree = tree;
    builder.SetBounds(Vector3f(0, 0, 0), Vector3f(2, 1, 1));
    builder.AddQuad(0, 0, 1, 1);
    builder.AddQuad(1, 0, 2, 1);
    builder.SetDetail(1, {Vector3f(1.5f, 0.2f, 0.5f)}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
    return builder.Build();
}

// Copies the header out instead of casting, since a byte vector's data is not a header object.
NavMeshDataHeader HeaderOf(const std::vector<unsigned char>& block)
{
    NavMeshDataHeader header;
    std::memcpy(&header, block.data(), sizeof(header));
    return header;
}

uint32_t WordAt(const std::vector<unsigned char>& block, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, block.data() + offset, 4);
    return v;
}

// A block built straight from the layout, independent of the builder: one triangle.
std::vector<unsigned char> HandWrittenTriangle()
{
    // Header, three vertices, one polygon, one detail mesh and one detail triangle make 160 bytes.
    // The zero fill supplies every field not written below, including the walls on all three
    // edges.
    std::vector<unsigned char> block(72 + 3 * 12 + 32 + 12 + 8, 0);
    // The words after the eleventh are the bounds and the quantisation factor. They start as zero,
    // and the nonzero ones are stored as floats below.
    const uint32_t header[18] = {0x444e4156, 16, 0, 0, 0, /*polys*/ 1, /*verts*/ 3, 1, 0, 1, 0};
    std::memcpy(block.data(), header, sizeof(header));
    const float bmax[3] = {1, 0, 1};
    // Eleven words and the three of bmin come first, so bmax starts at 14 * 4 = 56 and the factor
    // at 17 * 4 = 68.
    std::memcpy(block.data() + 56, bmax, 12);
    // The inverse of the builder's default cell size of 0.05, which the builder writes even
    // without a tree.
    const float quantFactor = 20.0f;
    std::memcpy(block.data() + 68, &quantFactor, 4);
    const float verts[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
    std::memcpy(block.data() + 72, verts, sizeof(verts));
    // 72 header bytes plus 3 * 12 vertex bytes.
    unsigned char* poly = block.data() + 108;
    const uint16_t polyVerts[3] = {0, 1, 2};
    std::memcpy(poly, polyVerts, 6);
    // What the builder assigns to area 0, 1 << 0.
    const uint32_t flags = 1;
    std::memcpy(poly + 24, &flags, 4);
    poly[28] = 3;
    // Detail mesh {0, 0, 0, 1} and the fan triangle (0, 1, 2) with flags 21.
    const uint16_t triCount = 1;
    // The detail mesh follows the polygon at 108 + 32 = 140, with its triangle count 10 bytes in.
    // The triangle itself comes 12 bytes later, at 152.
    std::memcpy(block.data() + 140 + 10, &triCount, 2);
    const uint16_t tri[4] = {0, 1, 2, 21};
    std::memcpy(block.data() + 152, tri, 8);
    return block;
}
}

TEST(NavMeshTileData, SizeIsTheSumOfTheSections)
{
    const std::vector<unsigned char> block = TwoQuadTile(true);
    const NavMeshDataHeader header = HeaderOf(block);
    EXPECT_EQ(header.magic, 0x444e4156u);
    EXPECT_EQ(header.version, 16u);
    const int64_t expected = 72 + 12 * header.vertCount + 32 * header.polyCount + 12 * header.detailMeshCount +
                             12 * header.detailVertCount + 8 * header.detailTriCount + 16 * header.bvNodeCount;
    EXPECT_EQ(NavMeshDataSize(header), expected);
    EXPECT_EQ(int64_t(block.size()), expected);
    EXPECT_EQ(header.vertCount, 6);
    EXPECT_EQ(header.bvNodeCount, 3);
    EXPECT_EQ(ValidateNavMeshTileData(block.data(), block.size()), kNavMeshSuccess);
}

TEST(NavMeshTileData, HandWrittenBlockMatchesTheBuilder)
{
    std::vector<unsigned char> hand = HandWrittenTriangle();
    EXPECT_EQ(ValidateNavMeshTileData(hand.data(), hand.size()), kNavMeshSuccess);
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(0, 0, 0), Vector3f(1, 0, 1));
    builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)});
    const std::vector<unsigned char> built = builder.Build();
    ASSERT_EQ(built.size(), hand.size());
    // The builder marks the two border edges; the hand-written block has walls there.
    NavMeshTileSections s = GetNavMeshTileSections(const_cast<unsigned char*>(built.data()));
    EXPECT_EQ(s.polys[0].neis[0], 0x8004);  // (0,0)->(0,1) on x = 0 runs towards +z
    EXPECT_EQ(s.polys[0].neis[1], 0);        // the diagonal
    EXPECT_EQ(s.polys[0].neis[2], 0x8006);   // (1,0)->(0,0) on z = 0 runs towards -x
    EXPECT_EQ(s.detailTris[0].flags, 21);
    // Clearing the edge entries removes the one intended difference, so the comparison covers
    // every other byte of the block.
    std::memset(s.polys[0].neis, 0, sizeof(s.polys[0].neis));
    EXPECT_EQ(std::memcmp(built.data(), hand.data(), hand.size()), 0);
}

TEST(NavMeshTileData, FanFlagsMarkTheOutline)
{
    EXPECT_EQ(NavMeshFanTriangleFlags(0, 3), 21);
    // A pentagon has three fan triangles: the first touches the outline with edges 0 and 1, the
    // middle one only with edge 1, the last with edges 1 and 2.
    EXPECT_EQ(NavMeshFanTriangleFlags(0, 5), 5);
    EXPECT_EQ(NavMeshFanTriangleFlags(1, 5), 4);
    EXPECT_EQ(NavMeshFanTriangleFlags(2, 5), 20);
}

// Each case changes one header word, the length, or both, and expects the status of the earliest
// check that fails. Version 17 with an extra byte must report the version. Offset 24 is vertCount
// and offset 40 is bvNodeCount; 0x7fffffff nodes of 16 bytes would wrap to -16 in 32 bits, so the
// size has to be computed in 64.
TEST(NavMeshTileData, ValidationRefusesInOrder)
{
    const std::vector<unsigned char> good = TwoQuadTile(false);
    struct Case
    {
        const char* name;
        size_t offset;  // word to overwrite, or the size change when offset is ~0
        uint32_t value;
        int sizeChange;
        NavMeshStatus expected;
    } cases[] = {
        {"magic", 0, 0x444e4157, 0, 0x80000001},
        {"magic before version", 0, 0, 0, 0x80000001},
        {"version", 4, 15, 0, 0x80000002},
        {"version before size", 4, 17, 1, 0x80000002},
        {"one byte more", ~size_t(0), 0, 1, 0x80000000},
        {"one byte less", ~size_t(0), 0, -1, 0x80000000},
        {"negative count", 24, uint32_t(-1), 0, 0x80000000},
        {"count overflowing 32 bits", 40, 0x7fffffff, 0, 0x80000000},
    };
    for (const Case& k : cases)
    {
        std::vector<unsigned char> block = good;
        if (k.offset != ~size_t(0))
            std::memcpy(block.data() + k.offset, &k.value, 4);
        block.resize(size_t(int64_t(block.size()) + k.sizeChange));
        EXPECT_EQ(ValidateNavMeshTileData(block.data(), block.size()), k.expected) << k.name;
    }
}

TEST(NavMeshTileData, ValidationRefusesBadIndicesInTheSections)
{
    // The tree is needed because the last two cases overwrite node fields.
    const std::vector<unsigned char> good = TwoQuadTile(true);
    const NavMeshDataHeader header = HeaderOf(good);
    // The section starts are added up here by hand instead of being taken from
    // GetNavMeshTileSections. Within a polygon, the edge entries begin at byte 12, the vertex
    // count is byte 28 and the area is byte 29.
    const size_t polys = 72 + 12 * size_t(header.vertCount);
    const size_t details = polys + 32 * size_t(header.polyCount);
    const size_t tris = details + 12 * size_t(header.detailMeshCount) + 12 * size_t(header.detailVertCount);
    const size_t nodes = tris + 8 * size_t(header.detailTriCount);
    // The values sit just outside the allowed range where possible: vertex 6 of 6, neighbour 3
    // with two polygons, area 32, leaf 2 with two polygons, and an escape of 4 with three nodes.
    // Detail vertex 4 is refused because it is written into quad 0, which has no extra vertices.
    struct Case
    {
        const char* name;
        size_t offset;
        size_t bytes;
        uint32_t value;
    } cases[] = {
        {"vertex index", polys + 2, 2, 6},
        {"neighbour index", polys + 12, 2, 3},
        {"border side", polys + 12, 2, 0x8001},
        {"own neighbour", polys + 12 + 3 * 2, 2, 1},                  // quad 0's -z border edge names quad 0
        {"neighbour that does not list back", polys + 32 + 12, 2, 0},  // quad 1 walls off the shared edge
        {"vertex count", polys + 28, 1, 7},
        {"vertex count too small", polys + 28, 1, 2},
        {"area", polys + 29, 1, 32},
        {"detail vertex range", details + 12 + 8, 2, 2},
        {"detail triangle range", details + 4, 4, 0xffffffff},
        {"detail triangle vertex", tris + 2, 2, 4},
        {"tree leaf", nodes + 16 + 12, 4, 2},
        {"tree escape", nodes + 12, 4, uint32_t(-4)},
    };
    for (const Case& k : cases)
    {
        // A fresh copy for each case means that only one field is wrong at a time.
        std::vector<unsigned char> block = good;
        std::memcpy(block.data() + k.offset, &k.value, k.bytes);
        EXPECT_EQ(ValidateNavMeshTileData(block.data(), block.size()), 0x80000008u) << k.name;
    }
}

TEST(NavMeshTileData, HeaderSwapAcceptsEitherOrderAndRefusesMismatchedVersions)
{
    std::vector<unsigned char> block = TwoQuadTile(false);
    std::vector<unsigned char> reversed = block;
    ASSERT_TRUE(NavMeshHeaderSwapEndian(reversed.data()));
    EXPECT_EQ(WordAt(reversed, 0), 0x56414e44u);
    EXPECT_EQ(WordAt(reversed, 4), 0x10000000u);
    ASSERT_TRUE(NavMeshHeaderSwapEndian(reversed.data()));
    EXPECT_EQ(WordAt(reversed, 0), 0x444e4156u);
    EXPECT_EQ(WordAt(reversed, 4), 16u);

    // The first two pairs combine a known magic with the version in the other byte order; the
    // third has an unknown magic.
    const uint32_t mismatched[][2] = {{0x56414e44u, 16u}, {0x444e4156u, 0x10000000u}, {0x12345678u, 16u}};
    for (const auto& words : mismatched)
    {
        std::vector<unsigned char> bad = block;
        std::memcpy(bad.data(), words, 8);
        const std::vector<unsigned char> before = bad;
        EXPECT_FALSE(NavMeshHeaderSwapEndian(bad.data()));
        // A refusal must leave the block untouched, not half swapped.
        EXPECT_EQ(bad, before);
    }
}

TEST(NavMeshTileData, SwappingThereAndBackRestoresEveryByte)
{
    std::vector<unsigned char> block = TwoQuadTile(true);
    // Reserved polygon bytes survive untouched.
    const NavMeshDataHeader header = HeaderOf(block);
    const size_t polys = 72 + 12 * size_t(header.vertCount);
    // Nonzero marks in the reserved bytes would move if the swap treated bytes 28 to 31 as one
    // word.
    block[polys + 30] = 0xab;
    block[polys + 31] = 0xcd;
    const std::vector<unsigned char> original = block;

    // Native to foreign: sections first, header last.
    ASSERT_TRUE(NavMeshDataSwapEndian(block.data(), block.size()));
    ASSERT_TRUE(NavMeshHeaderSwapEndian(block.data()));
    EXPECT_NE(block, original);
    EXPECT_EQ(block[polys + 30], 0xab);
    EXPECT_EQ(block[polys + 28], original[polys + 28]);
    // The foreign block refuses the data swap until its header is native.
    EXPECT_FALSE(NavMeshDataSwapEndian(block.data(), block.size()));
    // On the way back the header goes first, because the section counts can be read only from a
    // native header.
    ASSERT_TRUE(NavMeshHeaderSwapEndian(block.data()));
    ASSERT_TRUE(NavMeshDataSwapEndian(block.data(), block.size()));
    EXPECT_EQ(block, original);

    // A size mismatch is reported after the sections are swapped.
    std::vector<unsigned char> longer = original;
    // The extra byte lies behind the last section, so every section is still swapped although the
    // result is false. The comparison leaves that byte out.
    longer.push_back(0);
    EXPECT_FALSE(NavMeshDataSwapEndian(longer.data(), longer.size()));
    EXPECT_NE(std::vector<unsigned char>(longer.begin(), longer.end() - 1), original);
}
