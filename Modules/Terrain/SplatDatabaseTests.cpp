/*
 * Checks how a splat database builds its alpha textures, what it returns when it has none, and how
 * stored prototypes turn into layers, then that a terrain layer keeps its fields through a store
 * and a read. The fixture registers the object classes these steps need and makes the layers.
 * Alpha weights are read straight from the image bytes, and the old layout is written by a small
 * struct under the database's own type name, then read by the real class.
 */
#include "Modules/Terrain/Public/SplatDatabase.h"

#include <gtest/gtest.h>

#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/StoredFieldsTestSupport.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
class SplatDatabaseTest : public TerrainTest
{
protected:
    // The built-in textures include cubes, volumes and arrays.
    void RegisterMoreTestClasses() override
    {
        // The base registration runs as well, so the classes below are added to the terrain ones
        // instead of replacing them.
        TerrainTest::RegisterMoreTestClasses();
        RegisterSparseTextureClass();
        RegisterCubemapClass();
        RegisterTextureArrayClasses();
    }
    TerrainLayer* MakeLayer() { return Keep(NewObject<TerrainLayer>()); }
    // Puts the first four bytes together with the lowest first, so the result does not depend on
    // the machine's byte order: bytes 00 FF 00 00 give 0x0000FF00. The texture must have image
    // data of at least four bytes.
    static uint32_t FirstTexel(Texture2D* texture)
    {
        const uint8_t* bytes = texture->GetImageDataRecord()->GetData();
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }
};
// Stored as version 1: prototypes in place of layers.
struct LegacySplats
{
    dynamic_array<SplatPrototype> splats;
    int32_t alphamapResolution = 256;
    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        // SplatDatabase itself reads this record back, so the version, the field names and their
        // order have to stay those of the old layout.
        fields.Version(1);
        fields.Array("m_Splats", splats, [&](SplatPrototype& splat) { TransferSplatPrototype(fields, splat); });
        fields.Align();
        fields.Basic("m_AlphamapResolution", alphamapResolution);
    }
};
} // namespace

TEST_F(SplatDatabaseTest, EveryFourLayersGetOneAlphaTextureTheFirstRed)
{
    TerrainData* data = MakeTerrainData();
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    // Five layers at four per texture need a second one: layers 0 to 3 share the first, layer 4
    // starts the second.
    for (int i = 0; i < 5; ++i)
        splats.GetTerrainLayers().push_back(PPtr<TerrainLayer>(MakeLayer()));
    splats.EnsureAlphaTextures();
    ASSERT_EQ(splats.GetAlphaTextures().size(), 2u);
    Texture2D* first = splats.GetAlphaTexture(0);
    Texture2D* second = splats.GetAlphaTexture(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetDataWidth(), 16);
    EXPECT_EQ(first->GetTextureFormat(), kTexFormatARGB32);
    // Bytes A, R, G, B: layer 0 carries the whole weight.
    EXPECT_EQ(FirstTexel(first), 0x0000FF00u);
    // Layer 4 starts without weight, as layer 0 already covers the terrain.
    EXPECT_EQ(FirstTexel(second), 0u);
    // Textures made in one pass keep names of their own.
    EXPECT_STRNE(first->GetName(), second->GetName());
    EXPECT_TRUE(splats.AreBaseMapsDirty());

    // Live textures are kept; the list never shrinks.
    splats.ClearBaseMapsDirty();
    // One layer would need one texture, yet both stay. As no texture is made this time, the dirty
    // flag just cleared must stay clear too.
    splats.GetTerrainLayers().resize(1);
    splats.EnsureAlphaTextures();
    EXPECT_EQ(splats.GetAlphaTextures().size(), 2u);
    EXPECT_EQ(splats.GetAlphaTexture(0), first);
    EXPECT_FALSE(splats.AreBaseMapsDirty());
}

TEST_F(SplatDatabaseTest, AlphaTexturesPastTheListAreTheBuiltInOnes)
{
    GetGraphicsCaps().maxTextureArraySlices = 64;
    GetGraphicsCaps().maxCubeMapSize = 64;
    CreateBuiltinTextures();
    SplatDatabase splats;
    ASSERT_NE(GetBuiltinRedTexture(), nullptr);
    // With no textures of its own the database answers red for index 0, which is full weight for
    // the first layer, and black for index 1, which is no weight.
    EXPECT_EQ(splats.GetAlphaTexture(0), GetBuiltinRedTexture());
    EXPECT_EQ(splats.GetAlphaTexture(1), GetBuiltinBlackTexture());
    EXPECT_EQ(splats.GetTerrainLayer(0), nullptr);
    // The pointers are copied out before the release, because the loop below still needs them to
    // destroy the objects.
    const BuiltinTextureSet set = GetBuiltinTextureSet();
    ReleaseBuiltinTextures();
    for (Object* object : {static_cast<Object*>(set.normalMap), static_cast<Object*>(set.white), static_cast<Object*>(set.black),
                           static_cast<Object*>(set.randomRotation), static_cast<Object*>(set.red), static_cast<Object*>(set.grey),
                           static_cast<Object*>(set.linearGrey), static_cast<Object*>(set.grayscaleRamp), static_cast<Object*>(set.halo),
                           static_cast<Object*>(set.attenuation), static_cast<Object*>(set.default2D), static_cast<Object*>(set.nhxRoughness),
                           static_cast<Object*>(set.blackCube), static_cast<Object*>(set.defaultCube), static_cast<Object*>(set.default3D),
                           static_cast<Object*>(set.default2DArray), static_cast<Object*>(set.defaultCubeArray)})
        if (object != nullptr)
            Object::DestroyPersistentAware(object);
}

TEST_F(SplatDatabaseTest, LegacySplatPrototypesBecomeLayers)
{
    LegacySplats legacy;
    Texture2D* diffuse = Keep(CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTerrain));
    for (int i = 0; i < 3; ++i)
    {
        SplatPrototype prototype;
        prototype.texture = PPtr<Texture2D>(diffuse);
        prototype.tileSize = Vector2f(float(i + 1), 15);
        // The vector carries two values: x, y and z are the specular colour, w is the metallic
        // value. The three prototypes get 0, 0.25 and 0.5 in w, so a mix-up between layers would
        // show.
        prototype.specularMetallic = Vector4f(0.1f, 0.2f, 0.3f, 0.25f * float(i));
        prototype.smoothness = 0.5f;
        legacy.splats.push_back(prototype);
    }
    StoredFields stored;
    StoreFields(legacy, "SplatDatabase", stored);

    SplatDatabase splats;
    ASSERT_TRUE(ReadStoredFields(stored, "SplatDatabase", splats));
    EXPECT_EQ(splats.GetAlphamapResolution(), 256);
    // Reading alone leaves the prototypes as they are. AfterLoad turns them into layers and
    // empties this list.
    ASSERT_EQ(splats.GetSplatPrototypes().size(), 3u);
    splats.SetAlphamapResolution(4);
    splats.AfterLoad();
    EXPECT_TRUE(splats.GetSplatPrototypes().empty());
    ASSERT_EQ(splats.GetTerrainLayers().size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        TerrainLayer* layer = splats.GetTerrainLayer(i);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->m_DiffuseTexture.Get(), diffuse);
        EXPECT_EQ(layer->m_TileSize, Vector2f(float(i + 1), 15));
        // The alpha is 0 here because w went to the metallic field and not into the colour.
        EXPECT_EQ(layer->m_Specular, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.0f));
        EXPECT_EQ(layer->m_Metallic, 0.25f * float(i));
        EXPECT_EQ(layer->m_Smoothness, 0.5f);
    }
    EXPECT_EQ(splats.GetAlphaTextures().size(), 1u);
    splats.Release();
}

TEST_F(SplatDatabaseTest, TerrainLayerReadsBackItsFields)
{
    TerrainLayer* layer = MakeLayer();
    // Starts from known defaults, then changes three fields. The last check, on a field left
    // alone, shows that defaults are carried over too.
    layer->ResetToDefaults();
    EXPECT_EQ(layer->m_TileSize, Vector2f(2, 2));
    EXPECT_EQ(layer->m_NormalScale, 1.0f);
    layer->m_TileOffset = Vector2f(3, 4);
    layer->m_Metallic = 0.75f;
    layer->m_MaskMapRemapMax = Vector4f(0.5f, 1, 1, 1);
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
    StoreObject(*layer, tree, bytes);
    // This layer gets no ResetToDefaults call; the values expected below are to come from the
    // stored bytes.
    TerrainLayer* loaded = MakeLayer();
    ASSERT_TRUE(ReadObjectChecked(*loaded, tree, bytes));
    EXPECT_EQ(loaded->m_TileOffset, Vector2f(3, 4));
    EXPECT_EQ(loaded->m_Metallic, 0.75f);
    EXPECT_EQ(loaded->m_MaskMapRemapMax, Vector4f(0.5f, 1, 1, 1));
    EXPECT_EQ(loaded->m_DiffuseRemapMax, Vector4f(1, 1, 1, 1));
}
