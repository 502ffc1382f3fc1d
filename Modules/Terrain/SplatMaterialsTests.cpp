/*
 * Checks that the terrain materials follow their shaders, layers, templates, base maps and
 * instancing state. The fixture replaces the material blit with a recorder and installs a device
 * that keeps the rectangles of region copies, so the tests can look at what would be drawn without
 * reading pixels. Most tests build parsed shaders with chosen tags, dependencies and properties,
 * call Update with changed settings, and compare the materials before and after. The recorded
 * blits are shared by the whole file and are emptied for each test.
 */
#include "Modules/Terrain/Public/SplatMaterials.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/TerrainShaderProperties.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// What the normal-map generator was drawn with.
struct NormalMapBlit
{
    // The blit table passes materials by instance ID; the tests turn it back into an object
    // through a PPtr.
    int32_t materialID = 0;
    Texture* source = nullptr;
    RenderTexture* destination = nullptr;
    Vector2f scale, offset;
};
// Global because the blit hook is a plain function pointer and has no object to write to. Base-map
// draws are recorded here too, as they use the same hook.
std::vector<NormalMapBlit> s_NormalMapBlits;

// Stands in the blit table, so its parameters must match that entry. It draws nothing and reports
// success, which means that the contents of the destination textures cannot be tested here.
bool RecordBlitWithMaterial(Texture* source, RenderTexture* destination, int, int32_t materialID, int, uint32_t, int, const Vector2f& scale,
                            const Vector2f& offset, const char*)
{
    s_NormalMapBlits.push_back({materialID, source, destination, scale, offset});
    return true;
}

// The rectangle is in the source texture and the last two numbers are the corner it goes to in the
// destination. The element and mip arguments and the destination texture are not kept.
struct RegionCopy
{
    TextureID source;
    int x, y, w, h, toX, toY;
};

// The recording device, keeping the rectangles of region copies.
class RegionRecordingDevice : public RecordingGfxDevice
{
public:
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width, int height, TextureID destination,
                           int destinationElement, int destinationMip, int destinationExtra, int destinationX, int destinationY) override
    {
        // Noted first, then passed on, so the base device still sees the copy with the same
        // arguments.
        copies.push_back({source, x, y, width, height, destinationX, destinationY});
        RecordingGfxDevice::CopyTextureRegion(source, sourceElement, sourceMip, sourceExtra, x, y, width, height, destination, destinationElement,
                                              destinationMip, destinationExtra, destinationX, destinationY);
    }
    std::vector<RegionCopy> copies;
};

class SplatMaterialsTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        // The base setup comes first; the device and the blit table are then put in place on top
        // of it.
        TerrainTest::SetUp();
        UseShaderPrograms(m_RegionDevice);
        GraphicsBlitFunctions blits;
        blits.blitWithMaterial = &RecordBlitWithMaterial;
        SetGraphicsBlitFunctions(blits);
        s_NormalMapBlits.clear();
    }
    void TearDown() override
    {
        // The table is reset here so that the recorder is not called once this test is over.
        SetGraphicsBlitFunctions(GraphicsBlitFunctions());
        TerrainTest::TearDown();
    }

    // The standard set: a pass shader with an add-pass and a base-map shader.
    Shader* MakeStandardSet(const char* splatCount = nullptr)
    {
        // The property lists differ on purpose. The pass shaders have no _Shininess and the base
        // map does, and only the pass shaders have _MainTex; the flag and specular checks below
        // depend on that.
        MakeParsedShader("Test/AddPass", splatCount, {}, {{"_MainTex", 4}, {"_SpecColor", 0}, {"_TerrainHeightmapTexture", 4}});
        MakeParsedShader("Test/BaseMap", nullptr, {}, {{"_SpecColor", 0}, {"_Shininess", 2}, {"_TerrainNormalmapTexture", 4}});
        return MakeParsedShader("Test/Terrain", splatCount, {{"AddPassShader", "Test/AddPass"}, {"BaseMapShader", "Test/BaseMap"}},
                                 {{"_MainTex", 4}, {"_SpecColor", 0}, {"_TerrainHeightmapTexture", 4}});
    }
    void AddLayers(TerrainData& data, int count)
    {
        // Layers are appended to those already there, so a test that wants an exact number has to
        // clear the list first.
        for (int i = 0; i < count; ++i)
        {
            TerrainLayer* layer = Keep(NewObject<TerrainLayer>());
            layer->ResetToDefaults();
            data.GetSplatDatabase().GetTerrainLayers().push_back(PPtr<TerrainLayer>(layer));
        }
        // Makes the alpha textures for the new number of layers, so that the passes find a control
        // texture to bind.
        data.GetSplatDatabase().EnsureAlphaTextures();
    }
    void EnableInstancing()
    {
        // Meets the device side of the test in UpdateInstancingTextures: instancing is on, and
        // setting every usage bit makes the heightmap format count as supported. The terrain still
        // has to ask for it with drawInstanced.
        GetGraphicsCaps().hasInstancing = true;
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        for (uint32_t& word : GetGraphicsCaps().formatUsage)
            word = ~0u;
    }
    static bool HasKeyword(Material& material, const char* keyword)
    {
        // The data is a counted reference, so the answer is read into a local before the release.
        SharedMaterialData* data = material.AcquireSharedData();
        const bool on = data->keywords.IsEnabled(ShaderKeywordRegistry::GetOrCreate(keyword));
        data->Release();
        return on;
    }
    static bool HasProperty(Material& material, const char* name, int type)
    {
        SharedMaterialData* data = material.AcquireSharedData();
        // The name has to be there with the given type; a negative index means that it is not.
        const bool has = data->properties.FindPropertyIndex(GetPropertyNameID(name), type) >= 0;
        data->Release();
        return has;
    }

    RegionRecordingDevice m_RegionDevice;
};
} // namespace

TEST_F(SplatMaterialsTest, TheShaderSetComesFromTheShadersDependenciesAndTag)
{
    Shader* terrainShader = MakeStandardSet("6");
    // Starts capturing before the call, because the warning about the tag is written while the set
    // is being read.
    LogCapture log;
    const TerrainShaderSet set = GetTerrainShaderSet(terrainShader);
    EXPECT_EQ(set.shader, terrainShader);
    ASSERT_NE(set.addPassShader, nullptr);
    EXPECT_STREQ(set.addPassShader->GetName(), "Test/AddPass");
    ASSERT_NE(set.baseMapShader, nullptr);
    EXPECT_STREQ(set.baseMapShader->GetName(), "Test/BaseMap");
    EXPECT_EQ(set.baseMapGenShader, nullptr) << "no dependency and no standard generator";
    // A tag of 6 is not accepted as it is and goes up to 8, with the warning checked below.
    EXPECT_EQ(set.splatCount, 8);
    EXPECT_TRUE(log.Contains("Invalid SplatCount value '6' in shader 'Test/Terrain': Use '8' instead."));

    // Made only now, so the check above saw a set without any generator, while the same lookup now
    // finds this one by name.
    Shader* generator = MakeShader("Hidden/TerrainEngine/Splatmap/Standard-BaseGen", true);
    EXPECT_EQ(GetBaseMapGenShader(terrainShader), generator) << "the standard generator by name";
    EXPECT_EQ(GetBaseMapGenShader(nullptr), nullptr);
    const TerrainShaderSet none = GetTerrainShaderSet(nullptr);
    EXPECT_EQ(none.addPassShader, nullptr);
    EXPECT_EQ(none.baseMapGenShader, nullptr);
    // With neither shader nor tag the count falls back to four layers per pass.
    EXPECT_EQ(none.splatCount, 4);
    EXPECT_EQ(GetTerrainShaderSet(MakeParsedShader("Test/Plain", nullptr)).splatCount, 4) << "no tag: four layers per pass";
}

TEST_F(SplatMaterialsTest, NineLayersDrawInThreePassesQueuedOneAfterAnother)
{
    Shader* terrainShader = MakeStandardSet();
    TerrainData* data = MakeTerrainData();
    // At four layers per pass this gives passes of 4, 4 and 1 layers.
    AddLayers(*data, 9);
    SplatMaterials materials;
    SplatMaterialSettings settings;
    settings.shader = terrainShader;
    materials.Update(data, TerrainNeighborhood(), settings);

    const dynamic_array<Material*>& passes = materials.GetPassMaterials();
    ASSERT_EQ(passes.size(), 3u);
    // The first pass gives the base queue, and the others are expected at base + 1 and base + 2.
    const int queue = passes[0]->GetRenderQueue();
    for (size_t i = 0; i < passes.size(); ++i)
    {
        EXPECT_EQ(passes[i]->GetShader(), i == 0 ? terrainShader : materials.GetShader(1)) << i;
        EXPECT_EQ(passes[i]->GetRenderQueue(), queue + int(i)) << i;
        EXPECT_EQ(passes[i]->GetHideFlags(), 61u) << i;
        EXPECT_TRUE(HasProperty(*passes[i], "_Control", kShaderPropTexture)) << i;
        // The last pass has only layer 8, yet its fourth slot is expected too: slots without a
        // layer are written as well.
        EXPECT_TRUE(HasProperty(*passes[i], "_Smoothness3", kShaderPropFloat)) << i;
    }
    ASSERT_NE(materials.GetBaseMapMaterial(), nullptr);
    EXPECT_EQ(materials.GetBaseMapMaterial()->GetShader(), materials.GetShader(2));
    EXPECT_EQ(data->GetSplatDatabase().GetBaseMapUserCount(nullptr, nullptr), 0) << "no generator, no base-map user";

    // The same settings again keep the materials; fewer layers destroy the last pass.
    Material* first = passes[0];
    // An equal pointer shows that the first material was reused and not made again.
    materials.Update(data, TerrainNeighborhood(), settings);
    EXPECT_EQ(materials.GetPassMaterials()[0], first);
    // Five layers at four per pass leave two passes, so the third material has to go.
    data->GetSplatDatabase().GetTerrainLayers().resize_uninitialized(5);
    materials.Update(data, TerrainNeighborhood(), settings);
    EXPECT_EQ(materials.GetPassMaterials().size(), 2u);

    // Without an add-pass shader one pass draws every layer; without data nothing is made.
    settings.shader = MakeParsedShader("Test/Single", nullptr);
    // There are still five layers. The count of one comes from the missing add-pass shader.
    materials.Update(data, TerrainNeighborhood(), settings);
    EXPECT_EQ(materials.GetPassMaterials().size(), 1u);
    EXPECT_EQ(materials.GetBaseMapMaterial(), nullptr) << "no base-map shader";
    // Losing the data empties the list, though the shader is unchanged.
    materials.Update(nullptr, TerrainNeighborhood(), settings);
    EXPECT_EQ(materials.GetPassMaterials().size(), 0u);
}

TEST_F(SplatMaterialsTest, EightLayersPerPassSwitchOnTheSecondControlTexturesKeyword)
{
    Shader* terrainShader = MakeParsedShader("Test/Eight", "8");
    TerrainData* data = MakeTerrainData();
    SplatMaterials materials;
    SplatMaterialSettings settings;
    settings.shader = terrainShader;
    struct Case
    {
        int layers;
        bool eightLayers;
    };
    // Both cases use the same SplatMaterials, and the order matters: six layers switch the keyword
    // on, and three layers must then switch it off on a material that already has it.
    for (const Case& c : {Case{6, true}, Case{3, false}})
    {
        // AddLayers appends, so without this the second case would have nine layers.
        data->GetSplatDatabase().GetTerrainLayers().clear();
        AddLayers(*data, c.layers);
        materials.Update(data, TerrainNeighborhood(), settings);
        ASSERT_EQ(materials.GetPassMaterials().size(), 1u);
        Material& pass = *materials.GetPassMaterials()[0];
        const TerrainShaderProperties* table = GetTerrainShaderProperties();
        ASSERT_NE(table, nullptr);
        ASSERT_GE(table->controlIDs.size(), 2u);
        // Ties the second entry of the ID table to its name, so that the _Control1 check below is
        // known to test the slot the code fills.
        EXPECT_EQ(table->controlIDs[1], GetPropertyNameID("_Control1"));
        EXPECT_TRUE(HasProperty(pass, "_Control0", kShaderPropTexture)) << c.layers;
        EXPECT_TRUE(HasProperty(pass, "_Control1", kShaderPropTexture)) << c.layers;
        // Slot 7 is expected even with three layers, so the keyword alone tells the two cases
        // apart.
        EXPECT_TRUE(HasProperty(pass, "_Smoothness7", kShaderPropFloat)) << c.layers;
        EXPECT_EQ(HasKeyword(pass, "_TERRAIN_8_LAYERS"), c.eightLayers) << c.layers;
    }
}

TEST_F(SplatMaterialsTest, LegacySpecularAndTemplatesFollowTheShadersProperties)
{
    Shader* terrainShader = MakeStandardSet();
    TerrainData* data = MakeTerrainData();
    AddLayers(*data, 4);
    SplatMaterials materials;
    SplatMaterialSettings settings;
    settings.shader = terrainShader;
    // Bytes 255, 0, 51, 255 come out as 1, 0, 0.2, 1, since 51 / 255 is 0.2.
    settings.legacySpecular = ColorRGBA32(255, 0, 51, 255);
    settings.legacyShininess = 0.5f;
    materials.Update(data, TerrainNeighborhood(), settings);
    // The pass shininess flag is missing because neither pass shader has that property, while the
    // base-map shader supplies its own flag for it.
    EXPECT_EQ(materials.GetPropertyFlags(), SplatMaterials::kPassHasMainTex | SplatMaterials::kPassHasSpecColor | SplatMaterials::kBaseMapHasSpecColor |
                                                SplatMaterials::kBaseMapHasShininess);
    Material& pass = *materials.GetPassMaterials()[0];
    EXPECT_EQ(pass.GetColor(GetPropertyNameID("_SpecColor")), ColorRGBAf(1, 0, 0.2f, 1));
    EXPECT_FALSE(pass.HasProperty(GetPropertyNameID("_Shininess"))) << "the pass shaders have no shininess";
    EXPECT_EQ(materials.GetBaseMapMaterial()->GetFloat(GetPropertyNameID("_Shininess")), 0.5f);

    // A template's values are copied into every material, and again when they change.
    Material* materialTemplate = Keep(Material::CreateMaterial(terrainShader, 0));
    materialTemplate->SetColor(GetPropertyNameID("_SpecColor"), ColorRGBAf(0, 1, 0, 1));
    // The colour goes into the live values and the saved ones. The later change uses SetColor
    // alone and still has to reach the passes.
    materialTemplate->GetSavedProperties().m_Colors[GetPropertyNameID("_SpecColor")] = ColorRGBAf(0, 1, 0, 1);
    settings.materialTemplate = materialTemplate;
    // The shader set is the same, so this update keeps the materials and only copies the
    // template's values into them.
    materials.Update(data, TerrainNeighborhood(), settings);
    EXPECT_EQ(materials.GetPassMaterials()[0]->GetColor(GetPropertyNameID("_SpecColor")), ColorRGBAf(0, 1, 0, 1)) << "no legacy values with a template";
    EXPECT_EQ(materials.GetPassMaterials()[0]->GetRenderQueue(), pass.GetRenderQueue()) << "the template keeps the pass's queue";
    // The template pointer does not change here, so only its content hash can tell Update that
    // there is something to copy.
    materialTemplate->SetColor(GetPropertyNameID("_SpecColor"), ColorRGBAf(0, 0, 1, 1));
    materials.Update(data, TerrainNeighborhood(), settings);
    EXPECT_EQ(materials.GetPassMaterials()[0]->GetColor(GetPropertyNameID("_SpecColor")), ColorRGBAf(0, 0, 1, 1));
}

TEST_F(SplatMaterialsTest, BaseMapUsersFollowTheGeneratorTemplateAndData)
{
    Shader* generator = MakeParsedShader("Test/BaseGen", nullptr);
    Shader* terrainShader = MakeParsedShader("Test/WithGen", nullptr, {{"BaseMapGenShader", "Test/BaseGen"}});
    TerrainData* first = MakeTerrainData();
    TerrainData* second = MakeTerrainData();
    // Two sets of materials share one terrain data and one (generator, template) pair, so that
    // entry is expected to count two users.
    SplatMaterials a, b;
    SplatMaterialSettings settings;
    settings.shader = terrainShader;
    a.Update(first, TerrainNeighborhood(), settings);
    b.Update(first, TerrainNeighborhood(), settings);
    EXPECT_EQ(first->GetSplatDatabase().GetBaseMapUserCount(generator, nullptr), 2);
    a.Update(first, TerrainNeighborhood(), settings);
    EXPECT_EQ(first->GetSplatDatabase().GetBaseMapUserCount(generator, nullptr), 2) << "an unchanged update adds nobody";
    // Moving to other data takes the user off the old data and adds one to the new, which the two
    // counts below check.
    b.Update(second, TerrainNeighborhood(), settings);
    EXPECT_EQ(first->GetSplatDatabase().GetBaseMapUserCount(generator, nullptr), 1);
    EXPECT_EQ(second->GetSplatDatabase().GetBaseMapUserCount(generator, nullptr), 1);
    // a still draws this data, so the call takes away its one remaining user.
    a.RemoveTerrainData(first);
    EXPECT_EQ(first->GetSplatDatabase().GetBaseMapUserCount(generator, nullptr), 0);
}

TEST_F(SplatMaterialsTest, DistantPatchesDrawWithTheGeneratedBaseMap)
{
    // The base map is a render texture, so the size limit and the format bits have to allow one
    // before Update runs.
    GetGraphicsCaps().maxRenderTextureSize = 4096;
    for (uint32_t& word : GetGraphicsCaps().formatUsage)
        word = ~0u;
    CreateTerrainShaderProperties();
    Shader* generator = MakeParsedShader("Test/BaseGen", "4");
    MakeParsedShader("Test/AddPass", nullptr, {}, {{"_MainTex", 4}});
    MakeParsedShader("Test/BaseMap", nullptr, {}, {{"_MainTex", 4}});
    Shader* terrainShader = MakeParsedShader("Test/Terrain", nullptr,
                                             {{"AddPassShader", "Test/AddPass"}, {"BaseMapShader", "Test/BaseMap"}, {"BaseMapGenShader", "Test/BaseGen"}},
                                             {{"_MainTex", 4}});
    TerrainData* data = MakeTerrainData();
    // Two layers fit into one batch of the generator, whose tag says four, so a single draw fills
    // the base map.
    AddLayers(*data, 2);
    SplatMaterials materials;
    SplatMaterialSettings settings;
    settings.shader = terrainShader;
    s_NormalMapBlits.clear();
    materials.Update(data, TerrainNeighborhood(), settings);

    // The entry is found by generator and template together; null here stands for no template.
    const SplatDatabase::BaseMapEntry* entry = data->GetSplatDatabase().FindBaseMapEntry(generator, nullptr);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->passes.size(), 1u);
    RenderTexture* baseMap = entry->passes[0].texture;
    ASSERT_NE(baseMap, nullptr);
    // The texture's name joins the generator's name and the property it is drawn for.
    EXPECT_STREQ(baseMap->GetName(), "BaseMap-Test/BaseGen-_MainTex");
    ASSERT_EQ(s_NormalMapBlits.size(), 1u) << "two layers, four a pass: one batch";
    EXPECT_EQ(s_NormalMapBlits[0].destination, baseMap);
    EXPECT_EQ(s_NormalMapBlits[0].materialID, entry->material->GetInstanceID());
    const int32_t mainTex = GetPropertyNameID("_MainTex");
    // The same texture must reach the base-map material and each pass, since both kinds of shader
    // have _MainTex here.
    EXPECT_EQ(materials.GetBaseMapMaterial()->GetTexture(mainTex), baseMap->GetInstanceID());
    for (Material* pass : materials.GetPassMaterials())
        EXPECT_EQ(pass->GetTexture(mainTex), baseMap->GetInstanceID());

    // Nothing changed: the base map is not drawn again.
    materials.Update(data, TerrainNeighborhood(), settings);
    // The count is the total so far, so 1 means that the second update drew nothing.
    EXPECT_EQ(s_NormalMapBlits.size(), 1u);
    materials.RemoveTerrainData(data);
}

TEST_F(SplatMaterialsTest, InstancedTerrainsBindTheHeightmapAndAGeneratedNormalMap)
{
    Shader* terrainShader = MakeStandardSet();
    TerrainData* data = MakeTerrainData(33);
    // Each axis has a different scale, so a mix-up would show: x = 2 must turn into 0.5, z = 4
    // into 0.25, and y = 600 must go only into the height factor.
    data->GetHeightmap().SetScale(Vector3f(2, 600, 4));
    AddLayers(*data, 4);
    Terrain* terrain = MakeTerrain(data);
    TerrainNeighborhood neighborhood;
    neighborhood.center = terrain;
    // The neighbourhood holds only the centre, so the normal map takes the path without a border.
    SplatMaterials materials;
    SplatMaterialSettings settings;
    settings.shader = terrainShader;
    settings.drawInstanced = true;

    // Instancing off: nothing bound, no normal map.
    materials.Update(data, neighborhood, settings);
    EXPECT_EQ(materials.GetNormalMap(), nullptr);
    EXPECT_FALSE(materials.GetPassMaterials()[0]->GetEnableInstancingVariants());

    EnableInstancing();
    // Without the generator shader no normal map is made, the heightmap is still bound.
    materials.Update(data, neighborhood, settings);
    EXPECT_EQ(materials.GetNormalMap(), nullptr);
    Material& pass = *materials.GetPassMaterials()[0];
    EXPECT_TRUE(pass.GetEnableInstancingVariants());
    EXPECT_EQ(pass.GetTexture(GetPropertyNameID("_TerrainHeightmapTexture")), data->GetHeightmap().GetHeightmapTexture()->GetInstanceID());

    // The generator is looked up by this name only when a normal map is needed, so making it now
    // is enough for the next update.
    Shader* generator = MakeParsedShader("Hidden/TerrainEngine/GenerateNormalmap", nullptr);
    materials.MarkForRegeneration();
    materials.Update(data, neighborhood, settings);
    RenderTexture* normalMap = materials.GetNormalMap();
    ASSERT_NE(normalMap, nullptr);
    EXPECT_STREQ(normalMap->GetName(), "TerrainNormalMap");
    EXPECT_EQ(normalMap->GetHideFlags(), 125u);
    EXPECT_EQ(normalMap->GetDataWidth(), 33);
    EXPECT_EQ(normalMap->GetDesc().colorFormat, 8);
    EXPECT_EQ(materials.GetBaseMapMaterial()->GetTexture(GetPropertyNameID("_TerrainNormalmapTexture")), normalMap->GetInstanceID());
    // The earlier updates ended before drawing, so the single blit belongs to this one.
    ASSERT_EQ(s_NormalMapBlits.size(), 1u);
    const NormalMapBlit& blit = s_NormalMapBlits[0];
    EXPECT_EQ(blit.source, data->GetHeightmap().GetHeightmapTexture()) << "no neighbours: the heightmap as it is";
    EXPECT_EQ(blit.destination, normalMap);
    EXPECT_EQ(blit.scale, Vector2f(1, 1));
    Material* generatorMaterial = PPtr<Material>(blit.materialID).Get();
    ASSERT_NE(generatorMaterial, nullptr);
    EXPECT_EQ(generatorMaterial->GetShader(), generator);
    SharedMaterialData* shared = generatorMaterial->AcquireSharedData();
    const int tiles = shared->properties.FindPropertyIndex(GetPropertyNameID("_TerrainTilesScaleOffsets"), kShaderPropVector);
    ASSERT_GE(tiles, 0);
    // The vectors lie one after another as plain floats, four to each, so tile i starts at i · 4.
    const float* values = shared->properties.GetValueFloats(tiles);
    for (int i = 0; i < 9; ++i)
    {
        // 600 · 65535 / 32766 is about 1200.05. The nine tiles carry the centre's factor because
        // there is no neighbour to differ.
        EXPECT_FLOAT_EQ(values[i * 4], 600.0f * 65535.0f / 32766.0f) << i;
        EXPECT_EQ(values[i * 4 + 1], 0.0f) << i;
    }
    const int genSize = shared->properties.FindPropertyIndex(GetPropertyNameID("_TerrainNormalmapGenSize"), kShaderPropVector);
    ASSERT_GE(genSize, 0);
    EXPECT_EQ(shared->properties.GetVector(genSize), Vector4f(1.0f / 33, 1.0f / 33, 0.5f, 0.25f));
    // The float pointer and the property indices above belong to this data, so it is released only
    // after the last of them is read.
    shared->Release();

    // Up to date: nothing regenerated; instancing off destroys the map.
    materials.Update(data, neighborhood, settings);
    EXPECT_EQ(s_NormalMapBlits.size(), 1u);
    settings.drawInstanced = false;
    materials.Update(data, neighborhood, settings);
    EXPECT_EQ(materials.GetNormalMap(), nullptr);
    // The pass material itself survived the switch, so the old reference still serves; 0 means
    // that no texture is bound.
    EXPECT_EQ(pass.GetTexture(GetPropertyNameID("_TerrainHeightmapTexture")), 0);
}

TEST_F(SplatMaterialsTest, NormalMapSeamsCopyTheNeighboursEdgeTexels)
{
    MakeParsedShader("Hidden/TerrainEngine/GenerateNormalmap", nullptr);
    Shader* terrainShader = MakeStandardSet();
    EnableInstancing();
    TerrainData* data = MakeTerrainData(33);
    TerrainData* rightData = MakeTerrainData(33);
    // The centre keeps a vertical scale of 1, so a factor built from 300 can only come from the
    // right neighbour.
    rightData->GetHeightmap().SetScale(Vector3f(1, 300, 1));
    Terrain* center = MakeTerrain(data);
    Terrain* right = MakeTerrain(rightData);
    // 33 samples one unit apart span 32 units, so at x = 32 the neighbour's first column lies on
    // the centre's last. The height of 5 is there to be found again in the neighbour's tile.
    right->GetGameObject()->QueryComponent<Transform>()->SetPosition(Vector3f(32, 5, 0));
    TerrainNeighborhood neighborhood;
    neighborhood.center = center;
    neighborhood.right = right;
    SplatMaterials materials;
    SplatMaterialSettings settings;
    settings.shader = terrainShader;
    settings.drawInstanced = true;
    // Drops whatever was copied while the terrains were being set up, so that the count below
    // covers this update alone.
    m_RegionDevice.copies.clear();
    materials.Update(data, neighborhood, settings);

    const TextureID own = data->GetHeightmap().GetHeightmapTexture()->GetTextureID();
    const TextureID neighbour = rightData->GetHeightmap().GetHeightmapTexture()->GetTextureID();
    // One copy for the interior, four for the edges and four for the corners.
    ASSERT_EQ(m_RegionDevice.copies.size(), 9u);
    struct Expected
    {
        bool fromNeighbour;
        int x, y, w, h, toX, toY;
    };
    // In the order they are made: interior, top, bottom, left, right, then the corners bottom
    // left, bottom right, top left, top right. Only the right edge has a neighbour, whose column 1
    // goes to column 34. The others repeat the centre: the top edge copies row 32 to row 34, and
    // the right corners use the centre's column 32, as the diagonal neighbours are missing.
    const Expected expected[9] = {
        {false, 0, 0, 33, 33, 1, 1},  {false, 0, 32, 33, 1, 1, 34}, {false, 0, 0, 33, 1, 1, 0},  {false, 0, 0, 1, 33, 0, 1},  {true, 1, 0, 1, 33, 34, 1},
        {false, 0, 0, 1, 1, 0, 0},    {false, 32, 0, 1, 1, 34, 0},  {false, 0, 32, 1, 1, 0, 34}, {false, 32, 32, 1, 1, 34, 34},
    };
    for (int i = 0; i < 9; ++i)
    {
        const RegionCopy& copy = m_RegionDevice.copies[size_t(i)];
        const Expected& e = expected[i];
        EXPECT_EQ(copy.source, e.fromNeighbour ? neighbour : own) << i;
        // Compared as one list, so a failure prints all six numbers together.
        EXPECT_EQ(std::vector<int>({copy.x, copy.y, copy.w, copy.h, copy.toX, copy.toY}), std::vector<int>({e.x, e.y, e.w, e.h, e.toX, e.toY})) << i;
    }
    ASSERT_EQ(s_NormalMapBlits.size(), 1u);
    // The bordered source is 33 + 2 = 35 texels wide. Starting at 1/35 and spanning 33/35 selects
    // its inner 33.
    EXPECT_EQ(s_NormalMapBlits[0].scale, Vector2f(33.0f / 35.0f, 33.0f / 35.0f));
    EXPECT_EQ(s_NormalMapBlits[0].offset, Vector2f(1.0f / 35.0f, 1.0f / 35.0f));
    Material* generatorMaterial = PPtr<Material>(s_NormalMapBlits[0].materialID).Get();
    ASSERT_NE(generatorMaterial, nullptr);
    SharedMaterialData* shared = generatorMaterial->AcquireSharedData();
    // Tile n starts at float n · 4 in the order of the neighbourhood, where 3 is left, 4 the
    // centre and 5 right.
    const float* tiles = shared->properties.GetValueFloats(shared->properties.FindPropertyIndex(GetPropertyNameID("_TerrainTilesScaleOffsets"), kShaderPropVector));
    EXPECT_FLOAT_EQ(tiles[5 * 4], 300.0f * 65535.0f / 32766.0f) << "the right neighbour's own height scale";
    // The second float is the terrain's world height, here the 5 set through its transform.
    EXPECT_EQ(tiles[5 * 4 + 1], 5.0f) << "and its height";
    EXPECT_FLOAT_EQ(tiles[4 * 4], 65535.0f / 32766.0f) << "the centre's";
    EXPECT_FLOAT_EQ(tiles[3 * 4], 65535.0f / 32766.0f) << "a missing neighbour stands in with the centre's";
    shared->Release();
}
