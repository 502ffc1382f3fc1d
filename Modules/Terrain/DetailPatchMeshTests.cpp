#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/DetailPlacement.h"
#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Platform/TestSupport/ByteDigest.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"

namespace
{
class DetailPatchMeshTest : public TerrainTest
{
protected:
    // One patch of samples × samples cells, every cell holding `count` objects of layer 0.
    void FillPatch(DetailDatabase& details, int samples, uint8_t count)
    {
        details.SetDetailResolution(1, samples);
        DetailPatch& patch = details.GetPatches()[0];
        patch.layerIndices = dynamic_array<uint8_t>{0};
        patch.numberOfObjects.resize_initialized(size_t(samples) * size_t(samples), count);
    }
    static DetailPrototype Billboard()
    {
        DetailPrototype prototype;
        prototype.renderMode = kDetailBillboard;
        FillDetailTextureQuad(prototype);
        return prototype;
    }
    Mesh* Build(DetailDatabase& details, int renderMode, float density)
    {
        Mesh* mesh = details.BuildPatchMesh(0, 0, Vector3f(100, 10, 100), renderMode, density);
        if (mesh != nullptr)
            Keep(mesh);
        return mesh;
    }
    static std::vector<Vector3f> Positions(Mesh& mesh)
    {
        std::vector<Vector3f> positions;
        const StrideIterator it = mesh.GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
            positions.push_back(*it.As<Vector3f>(i));
        return positions;
    }

    TreeDatabase m_Trees;
};

// Allows the eight-lane forms again (the default) when a test that switches forms ends.
struct WideLanesRestored
{
    ~WideLanesRestored() { AllowDetailMeshWideLanes(true); }
};
} // namespace

TEST_F(DetailPatchMeshTest, DensityKeepsTheCellsWhoseDitherReachesIt)
{
    struct Case
    {
        float density;
        uint32_t objects;
    };
    // One object per cell at full density; at half density the cells with D ≥ 32, half of them.
    const Case cases[] = {{1.0f, 64}, {0.5f, 32}, {0.0f, 0}};
    for (const Case& c : cases)
    {
        DetailDatabase details(0, &m_Trees);
        details.GetDetailPrototypes().push_back(Billboard());
        FillPatch(details, 8, 1);
        Mesh* mesh = Build(details, kDetailBillboard, c.density);
        EXPECT_EQ(mesh != nullptr ? mesh->GetVertexCount() : 0u, 4 * c.objects) << c.density;
    }
    // Other render modes find nothing in a billboard layer.
    DetailDatabase details(0, &m_Trees);
    details.GetDetailPrototypes().push_back(Billboard());
    FillPatch(details, 8, 1);
    EXPECT_EQ(Build(details, kDetailMeshGrass, 1.0f), nullptr);
}

TEST_F(DetailPatchMeshTest, APatchIsCutAtTheVertexLimitWithOneWarning)
{
    DetailDatabase details(0, &m_Trees);
    DetailPrototype heavy;
    heavy.renderMode = kDetailMeshGrass;
    heavy.vertices.resize_initialized(300, Vector3f(0, 1, 0));
    heavy.uvs.resize_initialized(300, Vector2f(0, 0));
    heavy.colors.resize_initialized(300, ColorRGBA32(255, 255, 255, 255));
    heavy.triangles = dynamic_array<uint16_t>{0, 1, 2};
    details.GetDetailPrototypes().push_back(heavy);
    FillPatch(details, 1, 255);
    LogCapture log;
    uint32_t vertices = 0, indices = 0;
    details.CountPatchVertices(details.GetPatches()[0], kDetailMeshGrass, vertices, indices, 1.0f);
    EXPECT_EQ(vertices, 218u * 300u);
    EXPECT_EQ(indices, 218u * 3u);
    log.Clear();
    Mesh* mesh = Build(details, kDetailMeshGrass, 1.0f);
    ASSERT_NE(mesh, nullptr);
    // The mesh holds exactly what the count reserved, and the layer warns once.
    EXPECT_EQ(mesh->GetVertexCount(), 218u * 300u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 218u * 3u);
    EXPECT_EQ(log.Count("exceeding the limit (65536)"), 1);
}

TEST_F(DetailPatchMeshTest, BillboardsShareTheirFootPointAndCarryTheirCornersInTheTangents)
{
    DetailDatabase details(0, &m_Trees);
    DetailPrototype billboard = Billboard();
    billboard.minWidth = billboard.maxWidth = 2.0f;
    billboard.minHeight = billboard.maxHeight = 3.0f;
    details.GetDetailPrototypes().push_back(billboard);
    FillPatch(details, 2, 1);
    Mesh* mesh = Build(details, kDetailBillboard, 1.0f);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertexCount(), 16u);
    const std::vector<Vector3f> positions = Positions(*mesh);
    const StrideIterator tangents = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelTangent);
    const Vector4f corners[4] = {Vector4f(-1, 0, 0, 0), Vector4f(-1, 3, 0, 0), Vector4f(1, 3, 0, 0), Vector4f(1, 0, 0, 0)};
    for (uint32_t object = 0; object < 4; ++object)
        for (uint32_t corner = 0; corner < 4; ++corner)
        {
            EXPECT_EQ(positions[object * 4 + corner], positions[object * 4]);
            EXPECT_EQ(*tangents.As<Vector4f>(object * 4 + corner), corners[corner]);
        }
    // Each object stands in its own cell: cell (c, r) spans 50 units.
    EXPECT_LT(positions[0].x, 50.0f);
    EXPECT_LT(positions[0].z, 50.0f);
    EXPECT_GE(positions[12].x, 50.0f);
    EXPECT_GE(positions[12].z, 50.0f);
    // Room for the billboards above their foot points.
    EXPECT_GE(mesh->GetLocalAABB().m_Extent.y, 1.5f);
}

TEST_F(DetailPatchMeshTest, TheSamePatchBuildsTheSameMeshAndReportsMissingStreams)
{
    DetailDatabase details(0, &m_Trees);
    DetailPrototype bare;
    bare.renderMode = kDetailMeshLit;
    bare.vertices = dynamic_array<Vector3f>{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    bare.triangles = dynamic_array<uint16_t>{0, 1, 2};
    details.GetDetailPrototypes().push_back(bare);
    FillPatch(details, 4, 3);
    LogCapture log;
    Mesh* first = Build(details, kDetailMeshLit, 1.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(log.Count("Terrain detail prototype '<none>' has the mode of Mesh Vertex Lit but has no mesh normal."), 1);
    EXPECT_EQ(log.Count("Terrain detail prototype '<none>' has no mesh UV."), 1);
    EXPECT_EQ(log.Count("Terrain detail prototype '<none>' has no mesh color."), 1);
    Mesh* second = Build(details, kDetailMeshLit, 1.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Positions(*first), Positions(*second));
    // Without colours every vertex is opaque white; without normals or uvs they are zero.
    const VertexData& vertices = first->GetSharedMeshData().m_VertexData;
    const StrideIterator colors = vertices.GetChannelIterator(kShaderChannelColor);
    const StrideIterator normals = vertices.GetChannelIterator(kShaderChannelNormal);
    const StrideIterator uvs = vertices.GetChannelIterator(kShaderChannelTexCoord0);
    ASSERT_GT(first->GetVertexCount(), 0u);
    for (uint32_t i = 0; i < first->GetVertexCount(); ++i)
    {
        EXPECT_EQ(*colors.As<ColorRGBA32>(i), ColorRGBA32(255, 255, 255, 255)) << i;
        EXPECT_EQ(*normals.As<Vector3f>(i), Vector3f(0, 0, 0)) << i;
        EXPECT_EQ(*uvs.As<Vector2f>(i), Vector2f(0, 0)) << i;
    }
    EXPECT_EQ(first->GetHideFlags(), 61u);
}

TEST_F(DetailPatchMeshTest, TheBoundsAreWhatTheMeshWorksOutFromItsVerticesAndIndices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<uint16_t> triangles;
        Vector3f firstVertex;
    };
    // The sub-mesh takes only the vertices its indices name; a NaN position marks the mesh's box.
    const Case cases[] = {
        {"every vertex named", {0, 1, 2, 2, 1, 3}, Vector3f(0, 0, 0)},
        {"the top vertex unnamed", {0, 1, 2, 0, 2, 1}, Vector3f(0, 0, 0)},
        {"an index into the next object", {0, 1, 2, 2, 1, 5}, Vector3f(0, 0, 0)},
        {"a NaN position", {0, 1, 2, 2, 1, 3}, Vector3f(nan, 0, 0)},
    };
    for (const Case& c : cases)
    {
        DetailDatabase details(0, &m_Trees);
        DetailPrototype grass;
        grass.renderMode = kDetailMeshGrass;
        grass.vertices = dynamic_array<Vector3f>{c.firstVertex, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 3, 0)};
        grass.uvs.resize_initialized(4, Vector2f(0, 0));
        grass.colors.resize_initialized(4, ColorRGBA32(255, 255, 255, 255));
        for (uint16_t index : c.triangles)
            grass.triangles.push_back(index);
        details.GetDetailPrototypes().push_back(grass);
        FillPatch(details, 2, 2);
        Mesh* mesh = Build(details, kDetailMeshGrass, 1.0f);
        ASSERT_NE(mesh, nullptr) << c.name;
        const AABB built = mesh->GetLocalAABB(), builtSubMesh = mesh->GetSubMesh(0).localAABB;
        mesh->RecalculateBounds();
        EXPECT_EQ(std::memcmp(&built, &mesh->GetLocalAABB(), sizeof(AABB)), 0) << c.name;
        EXPECT_EQ(std::memcmp(&builtSubMesh, &mesh->GetSubMesh(0).localAABB, sizeof(AABB)), 0) << c.name;
    }
}

// Over a terrain of size -0 across, prototypes of vertices at the origin or a unit below it
// (x and z +0 in the first half, -0 in the second) are placed at x and z of -0 or +0 by the
// signs of the rotation products that move them, so for some turns the two halves of an
// object put opposite zeros at the box's faces. Of equal coordinates the box keeps the first
// taken; it is compared bit for bit with the mesh's own walk over the vertices in order, for
// every patch of a 4 × 4 grid (each patch draws other turns). The box is kept as a centre and
// an extent, where the low face's zero shows only beside a high face of -0: the vertices below
// the origin give the first half that.
TEST_F(DetailPatchMeshTest, TheBoxOfSignedZeroCoordinatesKeepsTheFirstTaken)
{
    const WideLanesRestored restored;
    const int counts[] = {2, 5, 8, 16};
    for (bool wide : {true, false})
        for (float height : {0.0f, -1.0f})
            for (int count : counts)
            {
                AllowDetailMeshWideLanes(wide);
                DetailDatabase details(0, &m_Trees);
                DetailPrototype grass;
                grass.renderMode = kDetailMeshGrass;
                for (int i = 0; i < count; ++i)
                {
                    const float zero = i < count / 2 ? 0.0f : -0.0f;
                    grass.vertices.push_back(Vector3f(zero, height == 0.0f ? zero : height, zero));
                    grass.uvs.push_back(Vector2f(0, 0));
                    grass.colors.push_back(ColorRGBA32(255, 255, 255, 255));
                    grass.triangles.push_back(uint16_t(i));
                }
                details.GetDetailPrototypes().push_back(grass);
                const int patches = 4, samples = 2;
                details.SetDetailResolution(patches, samples);
                for (DetailPatch& patch : details.GetPatches())
                {
                    patch.layerIndices = dynamic_array<uint8_t>{0};
                    patch.numberOfObjects.resize_initialized(size_t(samples) * size_t(samples), 2);
                }
                for (int row = 0; row < patches; ++row)
                    for (int column = 0; column < patches; ++column)
                    {
                        Mesh* mesh = details.BuildPatchMesh(column, row, Vector3f(-0.0f, 10, -0.0f), kDetailMeshGrass, 1.0f);
                        ASSERT_NE(mesh, nullptr);
                        Keep(mesh);
                        const AABB built = mesh->GetLocalAABB(), builtSubMesh = mesh->GetSubMesh(0).localAABB;
                        mesh->RecalculateBounds();
                        EXPECT_EQ(std::memcmp(&built, &mesh->GetLocalAABB(), sizeof(AABB)), 0)
                            << count << (wide ? " wide" : " narrow") << " at height " << height << " patch " << column << ", " << row;
                        EXPECT_EQ(std::memcmp(&builtSubMesh, &mesh->GetSubMesh(0).localAABB, sizeof(AABB)), 0)
                            << count << (wide ? " wide" : " narrow") << " at height " << height << " patch " << column << ", " << row;
                    }
            }
}

// Each grass object's vertices are its prototype's scaled by the noise blend, turned about
// the up axis by the quaternion of its drawn angle and set at its spot: bit for bit what
// turning each vertex by that quaternion gives, with the box of those positions; its colours
// are the prototype's tinted by the blend of the healthy and dry colours, and it carries the
// ground normal, the prototype's uvs and its spot on the terrain.
TEST_F(DetailPatchMeshTest, GrassVerticesAreTheirPrototypeScaledTurnedAndPlaced)
{
    DetailDatabase details(0, &m_Trees);
    DetailPrototype grass;
    grass.renderMode = kDetailMeshGrass;
    grass.minWidth = 0.5f, grass.maxWidth = 1.75f, grass.minHeight = 0.25f, grass.maxHeight = 3.0f;
    for (int i = 0; i < 7; ++i)
    {
        grass.vertices.push_back(Vector3f(std::sin(float(i) * 1.3f) * 0.7f, float(i) * 0.31f - 0.5f, std::cos(float(i) * 0.9f) * -1.1f));
        grass.uvs.push_back(Vector2f(float(i) * 0.125f, 1.0f - float(i) * 0.0625f));
        grass.colors.push_back(ColorRGBA32(uint8_t(255 - 30 * i), uint8_t(40 * i), uint8_t(i == 3 ? 0 : 255), uint8_t(200 + 7 * i)));
    }
    grass.healthyColor = ColorRGBAf(0.9f, 0.35f, 1.0f, 1.0f);
    grass.dryColor = ColorRGBAf(0.1f, 0.8f, 0.0f, 0.5f);
    grass.triangles = dynamic_array<uint16_t>{0, 1, 2, 2, 3, 4, 4, 5, 6};
    details.GetDetailPrototypes().push_back(grass);
    const int objects = 5;
    FillPatch(details, 1, objects);
    Mesh* mesh = Build(details, kDetailMeshGrass, 1.0f);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertexCount(), uint32_t(objects * 7));

    std::vector<Vector3f> expected;
    std::vector<ColorRGBA32> expectedColors;
    std::vector<Vector2f> expectedSpots;
    auto byte = [](float value) { return uint8_t((value >= 0.0f ? std::min(value, 1.0f) : 0.0f) * 255.0f + 0.5f); };
    auto tint = [](uint8_t instance, uint8_t own) { return uint8_t(((uint32_t(instance) + 1) * own) >> 8); };
    MinMaxAABB box;
    DetailPlacementRandom random;
    random.Seed(DetailCellSeed(0, 0, 1, 1, 0, 0, 0));
    for (int o = 0; o < objects; ++o)
    {
        const float u = 0.0f / 1.0f + (0.0f + random.NextFloat()) / (1.0f * 1.0f);
        const float v = 0.0f / 1.0f + (0.0f + random.NextFloat()) / (1.0f * 1.0f);
        const Vector3f position(u * 100.0f, 0.0f, v * 100.0f);
        const float blend = (PerlinNoise(grass.noiseSpread * position.x, grass.noiseSpread * position.z) + 0.69f) / 1.483f;
        const float turn = random.NextFloat() * 3.14159265358979323846f;
        const Quaternionf rotation(0, std::sin(turn), 0, std::cos(turn));
        const float width = grass.minWidth * (1.0f - blend) + grass.maxWidth * blend;
        const float height = grass.minHeight * (1.0f - blend) + grass.maxHeight * blend;
        const ColorRGBAf mixed = grass.healthyColor * blend + grass.dryColor * (1.0f - blend);
        for (const Vector3f& vertex : grass.vertices)
        {
            expected.push_back(position + RotateVectorByQuat(rotation, Scale(Vector3f(width, height, width), vertex)));
            box.Encapsulate(expected.back());
        }
        expectedSpots.insert(expectedSpots.end(), grass.vertices.size(), Vector2f(u, v));
        for (const ColorRGBA32& own : grass.colors)
            expectedColors.push_back(
                ColorRGBA32(tint(byte(mixed.r), own.r), tint(byte(mixed.g), own.g), tint(byte(mixed.b), own.b), tint(byte(mixed.a), own.a)));
    }
    const std::vector<Vector3f> positions = Positions(*mesh);
    ASSERT_EQ(positions.size(), expected.size());
    EXPECT_EQ(std::memcmp(positions.data(), expected.data(), expected.size() * sizeof(Vector3f)), 0);
    const AABB bounds = mesh->GetLocalAABB(), expectedBounds = box.ToAABB();
    EXPECT_EQ(std::memcmp(&bounds, &expectedBounds, sizeof(AABB)), 0);
    const StrideIterator colors = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelColor);
    const StrideIterator normals = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelNormal);
    const StrideIterator uvs = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelTexCoord0);
    const StrideIterator terrainUVs = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelTexCoord1);
    for (uint32_t i = 0; i < mesh->GetVertexCount(); ++i)
    {
        EXPECT_EQ(*colors.As<ColorRGBA32>(i), expectedColors[i]) << i;
        EXPECT_EQ(*normals.As<Vector3f>(i), Vector3f(0, 1, 0)) << i; // no heightmap: flat ground
        EXPECT_EQ(*uvs.As<Vector2f>(i), grass.uvs[i % grass.uvs.size()]) << i;
        EXPECT_EQ(*terrainUVs.As<Vector2f>(i), expectedSpots[i]) << i;
    }
}

// The tint of a grass object's colours, channel by channel, is ((instance + 1) × vertex) >> 8
// for every instance byte against every vertex byte (0, 1, 127, 128, 254 and 255 among them),
// in each channel: written whole with and without the eight-lane forms, and written stream by
// stream when the prototype is one uv short. The 263 vertices are taken eight, four and one at
// a time; a vertex byte of 255 gives the instance byte back, so the instance colour is checked
// too.
TEST_F(DetailPatchMeshTest, GrassTintIsTheProductsUpperByteForEveryInstanceAndVertexByte)
{
    struct Case
    {
        const char* name;
        bool wide;
        int uvs;
    };
    const int vertices = 263;
    const Case cases[] = {
        {"whole vertices, eight lanes", true, vertices},
        {"whole vertices, four lanes", false, vertices},
        {"stream by stream", true, vertices - 1},
    };
    auto tint = [](uint8_t instance, uint8_t own) { return uint8_t(((uint32_t(instance) + 1) * own) >> 8); };
    // Vertex i's bytes and instance t's bytes, each running over all 256 values in every channel.
    auto vertexColor = [](int i) { return ColorRGBA32(uint8_t(i), uint8_t(255 - i), uint8_t(i * 37), uint8_t(i + 128)); };
    auto instanceColor = [](int t) { return ColorRGBA32(uint8_t(t), uint8_t(255 - t), uint8_t(t ^ 0x55), uint8_t(t + 128)); };
    const WideLanesRestored restored;
    for (const Case& c : cases)
    {
        AllowDetailMeshWideLanes(c.wide);
        for (int t = 0; t < 256; ++t)
        {
            const ColorRGBA32 instance = instanceColor(t);
            DetailDatabase details(0, &m_Trees);
            DetailPrototype grass;
            grass.renderMode = kDetailMeshGrass;
            for (int i = 0; i < vertices; ++i)
            {
                grass.vertices.push_back(Vector3f(float(i) * 0.01f, 0.0f, 0.0f));
                grass.colors.push_back(vertexColor(i));
                grass.triangles.push_back(uint16_t(i));
            }
            for (int i = 0; i < c.uvs; ++i)
                grass.uvs.push_back(Vector2f(0, 0));
            // Healthy and dry alike, so that every blend gives this colour.
            grass.healthyColor = grass.dryColor = ColorRGBAf(instance.r / 255.0f, instance.g / 255.0f, instance.b / 255.0f, instance.a / 255.0f);
            details.GetDetailPrototypes().push_back(grass);
            FillPatch(details, 1, 1);
            Mesh* mesh = Build(details, kDetailMeshGrass, 1.0f);
            ASSERT_NE(mesh, nullptr) << c.name;
            ASSERT_EQ(mesh->GetVertexCount(), uint32_t(vertices)) << c.name;
            const StrideIterator colors = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelColor);
            for (int i = 0; i < vertices; ++i)
            {
                const ColorRGBA32 own = vertexColor(i), built = *colors.As<ColorRGBA32>(uint32_t(i));
                const ColorRGBA32 expected(tint(instance.r, own.r), tint(instance.g, own.g), tint(instance.b, own.b), tint(instance.a, own.a));
                if (!(built == expected))
                {
                    ADD_FAILURE() << c.name << ": instance " << t << ", vertex " << i << std::hex << " tinted to 0x" << built.GetUInt32() << ", not 0x"
                                  << expected.GetUInt32();
                    break;
                }
            }
        }
    }
}

// Whole grass and lit meshes over a hilly heightmap, every stream, index and box as the
// builder wrote them before its vertex writes were merged: prototypes of one to nine and of
// 300 vertices (around the widths vertices are taken in, odd and even), with uvs or colours
// short of the vertices, built with and without the eight-lane forms.
TEST_F(DetailPatchMeshTest, MeshesOverHillsKeepTheirRecordedBytes)
{
    struct Case
    {
        const char* name;
        int renderMode;
        int vertices, uvs, colors;
        uint64_t digest;
    };
    const Case cases[] = {
        {"grass of one vertex", kDetailMeshGrass, 1, 1, 1, 0xfd24d488987ce78bull},
        {"grass of two vertices", kDetailMeshGrass, 2, 2, 2, 0xd93d4a5a1cf1aa92ull},
        {"grass of three vertices", kDetailMeshGrass, 3, 3, 3, 0x604183722c155f1bull},
        {"grass of four vertices", kDetailMeshGrass, 4, 4, 4, 0x92d32f485e9e6f6ull},
        {"grass of five vertices", kDetailMeshGrass, 5, 5, 5, 0x6d0e4fb494a8c477ull},
        {"grass of six vertices", kDetailMeshGrass, 6, 6, 6, 0xf917dfb09c209376ull},
        {"grass of eight vertices", kDetailMeshGrass, 8, 8, 8, 0x915988217c582235ull},
        {"grass of nine vertices", kDetailMeshGrass, 9, 9, 9, 0xcf723fda31e4009cull},
        {"grass of 300 vertices", kDetailMeshGrass, 300, 300, 300, 0xbcd848757467a1d8ull},
        {"grass short of uvs", kDetailMeshGrass, 6, 4, 6, 0xe160f7f75ce93776ull},
        {"grass short of colours", kDetailMeshGrass, 6, 6, 2, 0xdf583444928af0b3ull},
        {"lit mesh of five vertices", kDetailMeshLit, 5, 5, 5, 0x476a5a39cb5c4e4cull},
    };
    Heightmap map(nullptr);
    map.SetResolution(33);
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetSample(x, z, int16_t(9000 + 4000 * std::sin(float(x) * 0.4f) * std::cos(float(z) * 0.3f)));
    const WideLanesRestored restored;
    for (bool wide : {true, false})
        for (const Case& c : cases)
        {
            AllowDetailMeshWideLanes(wide);
            DetailDatabase details(0, &m_Trees, &map);
            DetailPrototype prototype;
            prototype.renderMode = c.renderMode;
            prototype.minWidth = 0.5f, prototype.maxWidth = 1.5f, prototype.minHeight = 0.5f, prototype.maxHeight = 2.5f;
            prototype.healthyColor = ColorRGBAf(0.2f, 0.9f, 0.3f, 1.0f);
            prototype.dryColor = ColorRGBAf(0.8f, 0.6f, 0.1f, 0.75f);
            for (int i = 0; i < c.vertices; ++i)
            {
                prototype.vertices.push_back(Vector3f(std::sin(float(i)) * 0.6f, float(i) * 0.2f, std::cos(float(i) * 1.7f) * -0.4f));
                prototype.normals.push_back(Vector3f(0.0f, std::cos(float(i) * 0.3f), std::sin(float(i) * 0.3f)));
            }
            for (int i = 0; i < c.uvs; ++i)
                prototype.uvs.push_back(Vector2f(float(i) * 0.1f, 1.0f - float(i) * 0.05f));
            for (int i = 0; i < c.colors; ++i)
                prototype.colors.push_back(ColorRGBA32(uint8_t(250 - 20 * i), uint8_t(30 * i), uint8_t(128 + i), uint8_t(255 - 9 * i)));
            for (int i = 0; i < c.vertices; ++i)
                prototype.triangles.push_back(uint16_t(i));
            details.GetDetailPrototypes().push_back(prototype);
            FillPatch(details, 4, 3);
            Mesh* mesh = Build(details, c.renderMode, 1.0f);
            ASSERT_NE(mesh, nullptr) << c.name;
            ByteDigest digest;
            auto add = [&digest](const void* bytes, size_t size) { digest.Add(bytes, size); };
            const VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
            const int channels[] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelColor, kShaderChannelTexCoord0, kShaderChannelTexCoord1};
            const size_t sizes[] = {sizeof(Vector3f), sizeof(Vector3f), sizeof(ColorRGBA32), sizeof(Vector2f), sizeof(Vector2f)};
            for (int k = 0; k < 5; ++k)
            {
                const StrideIterator it = vertices.GetChannelIterator(channels[k]);
                for (uint32_t i = 0; i < mesh->GetVertexCount(); ++i)
                    add(it.As<uint8_t>(i), sizes[k]);
            }
            add(mesh->GetSubMeshIndexPointer(0), mesh->GetSubMesh(0).indexCount * sizeof(uint16_t));
            const AABB bounds = mesh->GetLocalAABB(), subMeshBounds = mesh->GetSubMesh(0).localAABB;
            add(&bounds, sizeof(bounds));
            add(&subMeshBounds, sizeof(subMeshBounds));
            EXPECT_EQ(digest.value, c.digest) << c.name << (wide ? " wide" : " narrow") << ": 0x" << std::hex << digest.value;
            EXPECT_EQ(mesh->GetSharedMeshData().m_IndexBuffer.get_memory_label(), mesh->GetSharedMeshData().m_Label)
                << c.name << ": the indices live in the mesh's memory, not temporary memory";
        }
}
