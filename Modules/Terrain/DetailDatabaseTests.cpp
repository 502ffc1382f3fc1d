/*
 * Checks how DetailDatabase repairs stored detail data, reads an older stored form and turns
 * prototypes into drawable geometry with atlas uvs. The damage tests set patch arrays directly or
 * store a database through StoredFields and read it back, then call CheckConsistency and look at
 * what is left. The prototype tests fill GetDetailPrototypes, call RefreshPrototypes and inspect
 * the vertices, colours and uvs it leaves on the prototypes. A TreeDatabase is declared before the
 * databases that take its address, so it outlives them. The overflow test covers
 * StoredCountProduct, which multiplies counts and yields no value when it refuses them.
 */
#include "Modules/Terrain/Public/DetailDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "Modules/Terrain/Public/StoredCountProduct.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/Terrain/StoredFieldsTestSupport.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Builds the meshes, textures and prefabs the prototype tests need. MakeDetailPrefab creates its
// materials from m_DetailShader, so a test calls UseDetailShader before it.
class DetailDatabaseTest : public TerrainTest
{
protected:
    // A triangle mesh with the channels (bits of kShaderChannel...) besides positions.
    Mesh* MakeDetailMesh(uint32_t channels)
    {
        Mesh* mesh = Keep(NewObject<Mesh>());
        // The position bit is added here, so callers pass just the extra channels. Texture
        // coordinates and colours get values below; a requested normal channel is given none, so
        // tests should not expect particular normals from it.
        mesh->ResizeVertices(3, (1u << kShaderChannelVertex) | channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
        const StrideIterator vertices = mesh->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
        for (uint32_t v = 0; v < 3; ++v)
            *vertices.As<Vector3f>(v) = positions[v];
        // A channel that was not requested gives an iterator that tests false, which skips the
        // writes. The uvs repeat x and y of the positions, so vertex 2 at (1, 0, 0) has uv (1, 0),
        // a value the prefab test compares against.
        if (const StrideIterator uvs = mesh->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2))
            for (uint32_t v = 0; v < 3; ++v)
                *uvs.As<Vector2f>(v) = Vector2f(positions[v].x, positions[v].y);
        // The four bytes are red, green, blue and alpha in memory order, read back later as
        // ColorRGBA32(0x10, 0x20, 0x30, 0x40).
        if (const StrideIterator colors = mesh->GetChannel(kShaderChannelColor, kVertexFormatColor, 4))
            for (uint32_t v = 0; v < 3; ++v)
                std::memcpy(colors.As<uint8_t>(v), "\x10\x20\x30\x40", 4);
        const uint16_t indices[3] = {0, 1, 2};
        SubMesh subMesh;
        subMesh.indexCount = 3;
        subMesh.topology = kMeshTopologyTriangles;
        mesh->SetIndexData(kMeshIndexFormat16, indices, 3, &subMesh, 1);
        return mesh;
    }
    // A prefab drawing the mesh with that many materials of a shader with "_MainTex".
    GameObject* MakeDetailPrefab(Mesh* mesh, int materialCount, Texture2D* mainTexture)
    {
        GameObject* prefab = MakeGameObject("Bush");
        Add<MeshFilter>(prefab)->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer = Add<MeshRenderer>(prefab);
        renderer->SetMaterialCount(uint32_t(materialCount));
        for (int i = 0; i < materialCount; ++i)
        {
            Material* material = Keep(Material::CreateMaterial(m_DetailShader, 0));
            // A null texture is stored as instance ID 0, which gives a material that has the
            // property but no texture to pack.
            material->SetTexture(GetPropertyNameID("_MainTex"), mainTexture != nullptr ? mainTexture->GetInstanceID() : 0);
            renderer->SetMaterialID(material->GetInstanceID(), uint32_t(i));
        }
        return prefab;
    }
    void UseDetailShader()
    {
        UseShaderPrograms(m_Device);
        m_DetailShader = MakeParsedShader("Test/Detail", nullptr, {}, {{"_MainTex", 4}});
    }
    // Null until UseDetailShader has run.
    Shader* m_DetailShader = nullptr;

    Texture2D* MakeDetailTexture(int size)
    {
        Texture2D* texture = Keep(CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTerrain));
        // Just the storage is set up and no pixels are written: the tests look at atlas rectangles
        // and uvs, not at colours sampled from them.
        texture->InitializeStorage(size, size, kTexFormatARGB32, 0, 1);
        return texture;
    }
};

// A detail block stored as version 1: prototypes without "usePrototypeMesh".
struct StoredDetailDatabaseV1
{
    // The old block holds one prefab reference per prototype and nothing else, so whatever else a
    // prototype has must come from the reader.
    dynamic_array<PPtr<GameObject>> prefabs;
    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        fields.Version(1);
        // The array and field names have to match those DetailDatabase reads, since this struct is
        // stored under the same type name and read back into one.
        fields.Array("m_DetailPrototypes", prefabs, [&](PPtr<GameObject>& prefab) {
            fields.Record("data", "DetailPrototype", &prefab, [&] {
                fields.Version(1);
                fields.Reference("prototype", prefab, "GameObject");
            });
        });
    }
};
} // namespace

TEST_F(DetailDatabaseTest, LayersOfMissingPrototypesAreRemovedWithOneErrorEach)
{
    TreeDatabase trees;
    DetailDatabase details(42, &trees);
    // The arguments are patches per side, then samples per patch side: 2 × 2 patches of 2 × 2
    // cells, so each layer owns four consecutive entries of numberOfObjects.
    details.SetDetailResolution(2, 2);
    // Three prototypes make 0 to 2 the valid layers, so layer 5 refers to nothing.
    details.GetDetailPrototypes().resize(3);
    // Patch 0 lists layers 1 and 5, patch 1 layer 5 again and layer 2.
    DetailPatch& first = details.GetPatches()[0];
    first.layerIndices = dynamic_array<uint8_t>{1, 5};
    first.numberOfObjects = dynamic_array<uint8_t>{1, 2, 3, 4, 9, 9, 9, 9};
    // Both references are read again after CheckConsistency, so the test relies on the patch array
    // staying where it is.
    DetailPatch& second = details.GetPatches()[1];
    second.layerIndices = dynamic_array<uint8_t>{5, 2};
    // The invalid layer comes first here, so removing it must also move layer 2's counts 5 to 8 to
    // the front. In patch 0 it comes last and cutting the tail is enough.
    second.numberOfObjects = dynamic_array<uint8_t>{9, 9, 9, 9, 5, 6, 7, 8};
    LogCapture log;
    details.CheckConsistency();
    EXPECT_EQ(first.layerIndices, (dynamic_array<uint8_t>{1}));
    EXPECT_EQ(first.numberOfObjects, (dynamic_array<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(second.layerIndices, (dynamic_array<uint8_t>{2}));
    EXPECT_EQ(second.numberOfObjects, (dynamic_array<uint8_t>{5, 6, 7, 8}));
    // Two patches list layer 5, yet one message is expected. The assertion also guards the access
    // to the first record below.
    ASSERT_EQ(log.Count("Detail removed: invalid detail layer"), 1);
    EXPECT_EQ(log.Records()[0].message, "Detail removed: invalid detail layer 5");
    EXPECT_EQ(log.Records()[0].instanceID, 42);
    EXPECT_FALSE(details.IsPatchEmpty(0, 0));
    // Patch 1 still holds layer 2, so (0, 1) being empty shows that the second argument steps over
    // a whole row: it names patch 2, not patch 1.
    EXPECT_TRUE(details.IsPatchEmpty(0, 1));
    // A position outside the 2 × 2 grid counts as empty instead of being an error.
    EXPECT_TRUE(details.IsPatchEmpty(5, 0));
}

TEST_F(DetailDatabaseTest, StoredSizesThatDisagreeWithTheStoredCountsAreCutBack)
{
    TreeDatabase trees;
    DetailDatabase details(0, &trees);
    details.SetDetailResolution(1, 4);
    details.GetDetailPrototypes().resize(1);
    // One layer needs 16 counts; three are stored.
    details.GetPatches()[0].layerIndices = dynamic_array<uint8_t>{0};
    details.GetPatches()[0].numberOfObjects = dynamic_array<uint8_t>{1, 2, 3};
    details.CheckConsistency();
    EXPECT_TRUE(details.IsPatchEmpty(0, 0));

    // A grid larger than the patches stored has no patches at all.
    StoredFields stored;
    DetailDatabase source(0, &trees);
    source.SetDetailResolution(2, 1);
    source.GetPatches().resize(1); // one patch stored for a 2 × 2 grid
    StoreFields(source, "DetailDatabase", stored);
    DetailDatabase damaged(0, &trees);
    ASSERT_TRUE(ReadStoredFields(stored, "DetailDatabase", damaged));
    // Reading keeps the stored grid size as it is; the mismatch of one patch against 2 × 2 = 4 is
    // resolved by CheckConsistency, which drops the grid to zero.
    EXPECT_EQ(damaged.GetPatchCount(), 2);
    damaged.CheckConsistency();
    EXPECT_EQ(damaged.GetPatchCount(), 0);
    EXPECT_EQ(damaged.GetPatch(0, 0), nullptr);
}

TEST_F(DetailDatabaseTest, NegativeStoredSizesLeaveNoPatches)
{
    // The stored grid size and patch samples are written as (1, marker) and overwritten
    // in the stored bytes, where they lie side by side.
    constexpr int32_t kMarker = 0x1EADBEEF;
    const struct
    {
        // Printed with a failure, to tell which row of the table it came from.
        const char* what;
        // INT32_MIN squared is 2^62, and four layers of that make 2^64, which is 0 in 64 bits: an
        // unchecked size test would accept the empty count array. Likewise -3 widened to unsigned
        // 64 bits squares to 9, which looks like an ordinary patch of 3 × 3 cells.
        int32_t patchCount, patchSamples;
    } cases[] = {
        {"samples whose square wraps to 2^62, four layers to 0", 1, INT32_MIN},
        {"samples whose square wraps to 9", 1, -3},
        {"negative grid", -1, 2},
        {"most negative grid", INT32_MIN, 2},
    };
    for (const auto& c : cases)
    {
        TreeDatabase trees;
        DetailDatabase source(0, &trees);
        source.SetDetailResolution(1, kMarker);
        // With one prototype, layer 0 is valid and layer 9 is not, so the four listed layers
        // include one that would have to be removed.
        source.GetDetailPrototypes().resize(1);
        // Layer 9 has no prototype: its removal would move counts of 2^62 cells.
        source.GetPatches()[0].layerIndices = dynamic_array<uint8_t>{0, 0, 0, 9};
        StoredFields stored;
        StoreFields(source, "DetailDatabase", stored);
        const int32_t from[2] = {1, kMarker};
        const int32_t to[2] = {c.patchCount, c.patchSamples};
        // The pair is searched as eight raw bytes, which works because the stored integers have
        // the same byte order and spacing as this array.
        uint8_t* at = std::search(stored.bytes.begin(), stored.bytes.end(), reinterpret_cast<const uint8_t*>(from), reinterpret_cast<const uint8_t*>(from) + 8);
        // Stops before the copy below would write past the end of the stored bytes.
        ASSERT_NE(at, stored.bytes.end()) << c.what;
        std::memcpy(at, to, 8);

        DetailDatabase damaged(0, &trees);
        ASSERT_TRUE(ReadStoredFields(stored, "DetailDatabase", damaged)) << c.what;
        damaged.CheckConsistency();
        EXPECT_EQ(damaged.GetPatchCount(), 0) << c.what;
        // The sample count is brought back to at least 1 even though the grid becomes empty.
        EXPECT_GE(damaged.GetPatchSamples(), 1) << c.what;
        EXPECT_TRUE(damaged.GetPatches().empty()) << c.what;
        EXPECT_EQ(damaged.GetPatch(0, 0), nullptr) << c.what;
        EXPECT_TRUE(damaged.IsPatchEmpty(0, 0)) << c.what;
    }
}

// Negative counts are refused wherever they stand, even beside a zero that would make the product
// 0. The limit is exact: 4 × 2^62 = 2^64 is refused, while INT64_MAX × 2 = 2^64 - 2 still fits and
// equals UINT64_MAX - 1.
TEST(StoredCountProduct, RefusesNegativeCountsAndProductsPastSixtyFourBits)
{
    const struct
    {
        const char* what;
        // No value means refused, which keeps a refusal distinct from a true product of 0.
        std::optional<uint64_t> product, expected;
    } cases[] = {
        {"no counts", StoredCountProduct({}), 1},
        {"a heightmap", StoredCountProduct({33, 33}), 1089},
        {"a negative count after zero", StoredCountProduct({0, -1}), std::nullopt},
        {"a negative count before zero", StoredCountProduct({-1, 0}), std::nullopt},
        {"two most negative counts", StoredCountProduct({INT32_MIN, INT32_MIN}), std::nullopt},
        {"two largest counts", StoredCountProduct({INT32_MAX, INT32_MAX}), uint64_t(INT32_MAX) * uint64_t(INT32_MAX)},
        {"four layers of 2^62 cells", StoredCountProduct({4, int64_t(1) << 62}), std::nullopt},
        {"two layers of 2^62 cells", StoredCountProduct({2, int64_t(1) << 62}), uint64_t(1) << 63},
        {"just below 2^64", StoredCountProduct({INT64_MAX, 2}), UINT64_MAX - 1},
        {"just past 2^64", StoredCountProduct({INT64_MAX, 3}), std::nullopt},
        {"zero before huge counts", StoredCountProduct({0, INT64_MAX, INT64_MAX}), 0},
    };
    // Comparing the optionals covers both outcomes: two empty ones are equal, and an empty one
    // never equals a number.
    for (const auto& c : cases)
        EXPECT_EQ(c.product, c.expected) << c.what;
}

TEST_F(DetailDatabaseTest, OldPrototypesUseTheirPrefabWhenItIsLoaded)
{
    GameObject* prefab = MakeGameObject("Grass");
    StoredDetailDatabaseV1 old;
    old.prefabs.push_back(PPtr<GameObject>(prefab));
    old.prefabs.push_back(PPtr<GameObject>(123456)); // not loaded
    StoredFields stored;
    StoreFields(old, "DetailDatabase", stored);

    // Reading the details also changes this object through the pointer they are given, which the
    // last expectation checks.
    TreeDatabase trees;
    DetailDatabase details(0, &trees);
    ASSERT_TRUE(ReadStoredFields(stored, "DetailDatabase", details));
    ASSERT_EQ(details.GetDetailPrototypes().size(), 2u);
    // The old record has no such flag, so it is derived from the reference: 1 for the prefab that
    // resolves, 0 for the one that does not.
    EXPECT_EQ(details.GetDetailPrototypes()[0].usePrototypeMesh, 1);
    EXPECT_EQ(details.GetDetailPrototypes()[1].usePrototypeMesh, 0);
    // Fields the old record lacks keep their defaults.
    EXPECT_EQ(details.GetDetailPrototypes()[0].maxWidth, 2.0f);
    EXPECT_EQ(details.GetDetailPrototypes()[0].renderMode, int32_t(kDetailMeshGrass));
    // Trees stored beside an old detail block use unit prototype scales.
    EXPECT_TRUE(trees.UsesUnitPrototypeScale());
}

TEST_F(DetailDatabaseTest, TexturePrototypesAreQuadsMappedIntoTheAtlas)
{
    TreeDatabase trees;
    DetailDatabase details(0, &trees);
    Texture2D* grass = MakeDetailTexture(8);
    Texture2D* flower = MakeDetailTexture(4);
    details.GetDetailPrototypes().resize(3);
    details.GetDetailPrototypes()[0].prototypeTexture = PPtr<Texture2D>(grass);
    details.GetDetailPrototypes()[1].prototypeTexture = PPtr<Texture2D>(flower);
    details.GetDetailPrototypes()[2].usePrototypeMesh = 1; // no prefab: nothing to draw
    // PackPreloadedAtlas is not called here, so RefreshPrototypes does the packing itself and
    // still empties the preload list.
    details.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(grass));
    details.RefreshPrototypes();
    ASSERT_NE(details.GetAtlas(), nullptr);
    EXPECT_EQ(details.GetAtlas()->GetHideFlags(), 61u);
    EXPECT_TRUE(details.GetPreloadTextureAtlasData().empty());
    EXPECT_FALSE(details.ArePrototypesDirty());

    const DetailPrototype& quad = details.GetDetailPrototypes()[0];
    ASSERT_EQ(quad.vertices.size(), 4u);
    // Corner 1 is the upper left of a quad one unit wide and high that stands on its origin, so an
    // object's width and height scale it directly.
    EXPECT_EQ(quad.vertices[1], Vector3f(-0.5f, 1, 0));
    // The lower corner is darker with zero alpha and the upper one is full white. When a patch is
    // built these are multiplied by the object's colour: for a channel of 255, (255 + 1) × 160 >>
    // 8 = 160 leaves the shade unchanged.
    EXPECT_EQ(quad.colors[0], ColorRGBA32(160, 160, 160, 0));
    EXPECT_EQ(quad.colors[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(quad.triangles, (dynamic_array<uint16_t>{0, 1, 2, 2, 3, 0}));
    // Texture quads carry no normals; FillPatchMesh gives grass and billboard vertices the ground
    // normal instead.
    EXPECT_TRUE(quad.normals.empty());
    // The two textures take apart rectangles of the atlas; every uv lies in its own.
    float minimum[2][2] = {{1, 1}, {1, 1}}, maximum[2][2] = {{0, 0}, {0, 0}};
    // The bounds start inverted, minimum 1 and maximum 0, so a prototype without uvs fails the
    // minimum < maximum check below instead of passing unnoticed.
    for (int p = 0; p < 2; ++p)
        for (const Vector2f& uv : details.GetDetailPrototypes()[p].uvs)
            for (int axis = 0; axis < 2; ++axis)
            {
                minimum[p][axis] = std::min(minimum[p][axis], uv[axis]);
                maximum[p][axis] = std::max(maximum[p][axis], uv[axis]);
            }
    for (int p = 0; p < 2; ++p)
        for (int axis = 0; axis < 2; ++axis)
        {
            EXPECT_GE(minimum[p][axis], 0.0f);
            EXPECT_LE(maximum[p][axis], 1.0f);
            EXPECT_LT(minimum[p][axis], maximum[p][axis]);
        }
    // Two rectangles are apart when, on at least one axis, one ends before or exactly where the
    // other begins; shared edges are allowed.
    const bool apart = maximum[0][0] <= minimum[1][0] || maximum[1][0] <= minimum[0][0] || maximum[0][1] <= minimum[1][1] ||
                       maximum[1][1] <= minimum[0][1];
    EXPECT_TRUE(apart);
    EXPECT_TRUE(details.GetDetailPrototypes()[2].vertices.empty());
}

TEST_F(DetailDatabaseTest, PrefabPrototypesTakeTheirMeshWhenTheyHaveOneMaterial)
{
    // Must come before the case table, whose prefabs create materials from this shader.
    UseDetailShader();
    Texture2D* leaves = MakeDetailTexture(8);
    const uint32_t uv = 1u << kShaderChannelTexCoord0, normal = 1u << kShaderChannelNormal, color = 1u << kShaderChannelColor;
    TreeDatabase trees;
    DetailDatabase details(0, &trees);
    struct Case
    {
        GameObject* prefab;
        // Whether the refresh should leave vertices on the prototype; a refused prefab leaves it
        // empty.
        bool drawn;
    };
    const Case cases[] = {
        {MakeDetailPrefab(MakeDetailMesh(uv), 1, leaves), true},           // white, (0, 1, 0) normals
        {MakeDetailPrefab(MakeDetailMesh(uv | normal | color), 1, nullptr), true},
        {MakeDetailPrefab(MakeDetailMesh(uv), 2, leaves), false},          // two materials
        {MakeDetailPrefab(MakeDetailMesh(normal), 1, leaves), false},      // no texture coordinates
        {nullptr, false},                                                  // no prefab
    };
    for (const Case& c : cases)
    {
        // The reference is used up within this pass, because the next emplace_back may move the
        // array.
        DetailPrototype& prototype = details.GetDetailPrototypes().emplace_back();
        prototype.usePrototypeMesh = 1;
        prototype.prototype = PPtr<GameObject>(c.prefab);
        prototype.prototypeTexture = PPtr<Texture2D>(leaves); // ignored for mesh prototypes
    }
    details.RefreshPrototypes();
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(!details.GetDetailPrototypes()[i].vertices.empty(), cases[i].drawn) << i;

    const DetailPrototype& plain = details.GetDetailPrototypes()[0];
    ASSERT_EQ(plain.vertices.size(), 3u);
    EXPECT_EQ(plain.vertices[1], Vector3f(0, 1, 0));
    // This mesh has no colour channel, so its vertices are filled with white.
    EXPECT_EQ(plain.colors[2], ColorRGBA32(255, 255, 255, 255));
    // It has no normals either and gets ones pointing straight up.
    EXPECT_EQ(plain.normals[0], Vector3f(0, 1, 0));
    EXPECT_EQ(plain.triangles, (dynamic_array<uint16_t>{0, 1, 2}));
    // Its texture is the material's: the atlas holds only it, so the uvs keep their place.
    EXPECT_EQ(plain.uvs[2], Vector2f(1, 0));
    const DetailPrototype& coloured = details.GetDetailPrototypes()[1];
    EXPECT_EQ(coloured.colors[0], ColorRGBA32(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(coloured.uvs[2], Vector2f(0, 0)) << "no texture: the empty rectangle";
}

TEST_F(DetailDatabaseTest, TheFirstRefreshAfterLoadingUsesThePreloadedPacking)
{
    TreeDatabase trees;
    DetailDatabase details(0, &trees);
    Texture2D* grass = MakeDetailTexture(8);
    Texture2D* flower = MakeDetailTexture(4);
    details.GetDetailPrototypes().resize(2);
    details.GetDetailPrototypes()[0].prototypeTexture = PPtr<Texture2D>(grass);
    details.GetDetailPrototypes()[1].prototypeTexture = PPtr<Texture2D>(flower);
    details.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(grass));
    details.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(flower));
    // Has to run before the refresh. It builds the atlas from the preload list but leaves the
    // prototypes dirty, since their vertices and uvs are still to be made.
    details.PackPreloadedAtlas();
    EXPECT_TRUE(details.ArePrototypesDirty());
    Texture2D* atlas = details.GetAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetHideFlags(), 61u);
    details.RefreshPrototypes();
    EXPECT_EQ(details.GetAtlas(), atlas) << "kept, not packed again";
    EXPECT_TRUE(details.GetPreloadTextureAtlasData().empty());
    EXPECT_FALSE(details.ArePrototypesDirty());
    // Both quads were mapped into rectangles of their own.
    EXPECT_NE(details.GetDetailPrototypes()[0].uvs[2], details.GetDetailPrototypes()[1].uvs[2]);
    // Corner 2 is the upper right of the quad, so its uv lies above zero in whichever rectangle
    // the texture was given.
    EXPECT_GT(details.GetDetailPrototypes()[0].uvs[2].x, 0.0f);

    // A preloaded entry that does not resolve leaves the packing to the refresh.
    DetailDatabase other(0, &trees);
    other.GetDetailPrototypes().resize(1);
    other.GetDetailPrototypes()[0].prototypeTexture = PPtr<Texture2D>(grass);
    other.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(grass));
    // This one unresolved entry makes the preload build no atlas at all, although the entry before
    // it is a live texture.
    other.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(987654));
    other.PackPreloadedAtlas();
    EXPECT_EQ(other.GetAtlas(), nullptr);
    other.RefreshPrototypes();
    ASSERT_NE(other.GetAtlas(), nullptr);
    EXPECT_EQ(other.GetDetailPrototypes()[0].uvs[2], Vector2f(1, 1)) << "the one texture fills the atlas";
}
