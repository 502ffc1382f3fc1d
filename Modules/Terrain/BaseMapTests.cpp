/*
 * Checks how a splat database turns terrain layers into base-map textures by means of a generator
 * shader. The fixture builds generators whose tags choose the name, format and size of each
 * texture and the number of layers per draw, and fills the database with layers. No blit is
 * carried out: a recording function is installed in its place, which notes the material's state at
 * each draw in a global list that the tests read. An entry has to be added for a generator before
 * anything can be generated with it, and each test releases its database before the fixture is
 * torn down.
 */
#include "Modules/Terrain/Public/SplatDatabase.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/TextureProperty.h"

namespace
{
// One draw of the generator: its pass and target, and the material as it was then.
struct BaseMapDraw
{
    RenderTexture* target = nullptr;
    int pass = -1;
    // Stays at -1 when the material has no such property, which keeps that case apart from the
    // blend values 0 and 1.
    float dstBlend = -1.0f;
    std::vector<uint32_t> splatTextures;  // "_Splat0" .. "_Splat3"
    std::vector<Vector4f> splatScaleOffsets;
    bool eightLayers = false;
    // Each flag tells whether a texture with a non-zero id was set under that name.
    bool control0 = false, control1 = false, control = false;
};
// The recorder and the colour space reader are plain functions without access to the fixture, so
// what they share with the tests is global. SetUp resets both variables.
std::vector<BaseMapDraw> s_BaseMapDraws;
int s_ColorSpace = 0;

// Gives 0 both for a property that is not in the sheet and for one whose texture id is 0; the
// callers treat the two alike.
uint32_t SheetTexture(const ShaderPropertySheet& sheet, const char* name)
{
    const int index = sheet.FindPropertyIndex(GetPropertyNameID(name), kShaderPropTexture);
    return index >= 0 ? sheet.GetTextureValue(index)->textureID : 0;
}

// The parameters follow the signature of the blit hook; those that the record does not need are
// left unnamed.
bool RecordBaseMapDraw(Texture*, RenderTexture* destination, int, int32_t materialID, int pass, uint32_t, int, const Vector2f&, const Vector2f&,
                       const char*)
{
    Material* material = static_cast<Material*>(Object::IDToPointer(materialID));
    // The shared data is acquired here and released at the end. The sheet is a reference into it,
    // so everything must be read and copied before the release.
    SharedMaterialData* data = material->AcquireSharedData();
    const ShaderPropertySheet& sheet = data->properties;
    BaseMapDraw draw;
    draw.target = destination;
    draw.pass = pass;
    // The blend factor tells a replacing draw from an adding one: 0 drops what the target holds, 1
    // adds to it.
    const int blend = sheet.FindPropertyIndex(GetPropertyNameID("_DstBlend"), kShaderPropFloat);
    draw.dstBlend = blend >= 0 ? sheet.GetFloat(blend) : -1.0f;
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "_Splat" + std::to_string(i);
        draw.splatTextures.push_back(SheetTexture(sheet, name.c_str()));
        // The tiling and offset of "_Splat0" are kept as the vector "_Splat0_ST", and so on for
        // the other slots. A vector that is not found is recorded as zeros.
        const int st = sheet.FindVectorIndex(GetPropertyNameID((name + "_ST").c_str()));
        draw.splatScaleOffsets.push_back(st >= 0 ? sheet.GetVector(st) : Vector4f(0, 0, 0, 0));
    }
    draw.control = SheetTexture(sheet, "_Control") != 0;
    draw.control0 = SheetTexture(sheet, "_Control0") != 0;
    draw.control1 = SheetTexture(sheet, "_Control1") != 0;
    draw.eightLayers = data->keywords.IsEnabled(ShaderKeywordRegistry::GetOrCreate("_TERRAIN_8_LAYERS"));
    data->Release();
    s_BaseMapDraws.push_back(draw);
    return true;
}

// A null member means that the pass does not carry that tag at all, which is how the tests reach
// the default name, format and size.
struct PassTags
{
    const char* name = nullptr;
    const char* format = nullptr;
    const char* size = nullptr;
};

class BaseMapTest : public TerrainTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TerrainTest::RegisterMoreTestClasses();
        RegisterSparseTextureClass();
        RegisterCubemapClass();
        RegisterTextureArrayClasses();
    }
    void SetUp() override
    {
        TerrainTest::SetUp();
        UseShaderPrograms(m_Device);
        // The limits are set by hand so that they do not depend on the test device. The largest
        // base map made here is 1024 wide, well below the 4096 allowed.
        GetGraphicsCaps().maxTextureArraySlices = 64;
        GetGraphicsCaps().maxCubeMapSize = 64;
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        // With all bits set, each format counts as supported for each use, so the format checks
        // see what the tags asked for.
        for (uint32_t& word : GetGraphicsCaps().formatUsage)
            word = ~0u;
        CreateBuiltinTextures();
        CreateTerrainShaderProperties();
        GraphicsBlitFunctions blits;
        // Only the blit with a material is replaced; the other functions keep their default
        // values.
        blits.blitWithMaterial = &RecordBaseMapDraw;
        SetGraphicsBlitFunctions(blits);
        s_BaseMapDraws.clear();
        // Any object stands for the player settings; the reader gives the test's value.
        s_ColorSpace = 0;
        SetManagerInContext(kPlayerSettings, m_Mapper);
        // The lambda captures nothing, so it can be passed as a plain function, and it reads the
        // global at each call. A test can therefore switch the colour space between two
        // generations.
        SetActiveColorSpaceReader([](const Object*) { return s_ColorSpace; });
    }
    void TearDown() override
    {
        // The hooks are taken off before the base fixture is torn down, so nothing in that
        // teardown can end up in the recorder.
        SetActiveColorSpaceReader(nullptr);
        SetManagerInContext(kPlayerSettings, nullptr);
        SetGraphicsBlitFunctions(GraphicsBlitFunctions());
        TerrainTest::TearDown();
    }
    // A parsed generator with one pass per tag set, and the "SplatCount" tag when given.
    Shader* MakeGenerator(const char* name, const char* splatCount, std::initializer_list<PassTags> passes)
    {
        Shader* shader = MakeShader(name, true);
        SerializedShader& form = *shader->GetParsedForm();
        form.m_Name = name;
        SerializedSubShader& subShader = form.m_SubShaders.emplace_back();
        if (splatCount != nullptr)
            subShader.m_Tags.m_Tags[ShaderTag::GetTagID("SplatCount")] = ShaderTag::GetTagID(splatCount);
        for (const PassTags& tags : passes)
        {
            // The reference is used only within this round, as adding the next pass may move the
            // earlier ones.
            SerializedPass& pass = subShader.m_Passes.emplace_back();
            pass.m_State.m_Name = "GEN";
            // Names and values of tags both go through the same registry and are stored as ids, so
            // a value's spelling is the one that the registry holds.
            auto& map = pass.m_State.m_Tags.m_Tags;
            if (tags.name != nullptr)
                map[ShaderTag::GetTagID("Name")] = ShaderTag::GetTagID(tags.name);
            if (tags.format != nullptr)
                map[ShaderTag::GetTagID("Format")] = ShaderTag::GetTagID(tags.format);
            if (tags.size != nullptr)
                map[ShaderTag::GetTagID("Size")] = ShaderTag::GetTagID(tags.size);
            // Stage 1 gets a vertex program and stage 2 a fragment program, which makes the mask 2
            // + 4 = 6.
            for (int stage : {1, 2})
            {
                pass.m_ProgramMask |= 1u << stage;
                SerializedSubProgram& variant = pass.m_Programs[stage].m_SubPrograms.emplace_back();
                variant.m_GpuProgramType = stage == 1 ? kGpuProgramMetalVertex : kGpuProgramMetalFragment;
                variant.m_ShaderHardwareTier = 3;
            }
        }
        shader->OnLoaded(0);
        return shader;
    }
    // Layers with a diffuse texture each, and their alpha textures.
    std::vector<Texture2D*> AddLayers(SplatDatabase& splats, int count)
    {
        std::vector<Texture2D*> textures;
        for (int i = 0; i < count; ++i)
        {
            Texture2D* texture = Keep(CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTerrain));
            texture->InitializeStorage(4, 4, kTexFormatRGB24, 0, 1);
            TerrainLayer* layer = Keep(NewObject<TerrainLayer>());
            layer->ResetToDefaults();
            layer->m_DiffuseTexture = PPtr<Texture2D>(texture);
            splats.GetTerrainLayers().push_back(PPtr<TerrainLayer>(layer));
            textures.push_back(texture);
        }
        // The alpha textures are made last, when the layer list is complete.
        splats.SetAlphamapResolution(16);
        splats.EnsureAlphaTextures();
        // The textures are in layer order, so element i belongs to layer i; the batch checks
        // depend on that.
        return textures;
    }
    static uint32_t IDOf(const Texture* texture) { return texture->GetTextureID().m_ID; }

    // Width and depth differ on purpose of the tiling check: a missing layer tiling by two units
    // gives 100 / 2 = 50 one way and 60 / 2 = 30 the other.
    const Vector3f m_TerrainSize = Vector3f(100, 30, 60);
};
} // namespace

TEST_F(BaseMapTest, PassTagsGiveEachTextureItsNameFormatAndSize)
{
    struct Case
    {
        PassTags tags;
        const char* property;
        int format;
        int size;
    };
    // Sizes start from a resolution of 512: "1/2" gives 256, "2" gives 1024 and "1/4" gives 128,
    // while "wide" and "2/4" leave it at 512. Format 0 is expected for "ARGB32" as well as for a
    // missing or unknown name.
    const Case cases[] = {
        {{}, "_MainTex", 0, 512},
        {{"_MetallicTex", "R8", "1/2"}, "_MetallicTex", 16, 256},
        {{"_A", "RG16", "2"}, "_A", 25, 1024},
        {{"_B", "A2R10G10B10", "wide"}, "_B", 8, 512},
        {{"_C", "R8X", "2/4"}, "_C", 0, 512},
        {{"_D", "ARGB32", "1/4"}, "_D", 0, 128},
    };
    // A new case has to be added here too, because pass i is compared with case i.
    std::initializer_list<PassTags> passes = {cases[0].tags, cases[1].tags, cases[2].tags, cases[3].tags, cases[4].tags, cases[5].tags};
    Shader* generator = MakeGenerator("Test/Gen", "4", passes);
    SplatDatabase splats;
    AddLayers(splats, 1);
    splats.AddBaseMapEntry(generator, nullptr);
    const SplatDatabase::BaseMapEntry* entry = splats.GenerateBaseMap(generator, nullptr, false, m_TerrainSize);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->passes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const SplatDatabase::BaseMapPass& pass = entry->passes[i];
        EXPECT_EQ(pass.propertyName, GetPropertyNameID(cases[i].property)) << i;
        EXPECT_EQ(pass.format, cases[i].format) << i;
        ASSERT_NE(pass.texture, nullptr) << i;
        EXPECT_EQ(pass.texture->GetDesc().width, cases[i].size) << i;
        EXPECT_EQ(pass.texture->GetDesc().height, cases[i].size) << i;
        EXPECT_EQ(int(pass.texture->GetColorFormat()), cases[i].format) << i;
        EXPECT_EQ(pass.texture->GetDesc().flags, 129u) << i;
        EXPECT_EQ(int(pass.texture->GetDepthFormat()), 0) << i;
        EXPECT_EQ(pass.texture->GetHideFlags(), 125u) << i;
        // The name joins the shader's name and the property, as in
        // "BaseMap-Test/Gen-_MetallicTex".
        EXPECT_STREQ(pass.texture->GetName(), (std::string("BaseMap-Test/Gen-") + cases[i].property).c_str()) << i;
        EXPECT_TRUE(pass.texture->IsCreated()) << i;
    }
    ASSERT_NE(entry->material, nullptr);
    EXPECT_EQ(entry->material->GetShader(), generator);
    EXPECT_EQ(entry->material->GetHideFlags(), 61u);

    // The textures reach the base-map users by their property names.
    dynamic_array<SplatDatabase::BaseMapTexture> textures;
    // Nothing has changed since the generation, so this has to hand out the textures already made,
    // in the order of the passes.
    splats.GetBaseMaps(generator, nullptr, false, m_TerrainSize, textures);
    ASSERT_EQ(textures.size(), std::size(cases));
    EXPECT_EQ(textures[1].propertyName, GetPropertyNameID("_MetallicTex"));
    EXPECT_EQ(textures[1].texture, entry->passes[1].texture);
    splats.Release();
}

TEST_F(BaseMapTest, AFormatIsComparedAsSpelled)
{
    // The tag registry keeps the first spelling of a word; here "r8" is the first.
    Shader* generator = MakeGenerator("Test/Lower", "4", {PassTags{"_MainTex", "r8", nullptr}});
    SplatDatabase splats;
    AddLayers(splats, 1);
    splats.AddBaseMapEntry(generator, nullptr);
    // The passes are already known once the entry is added, so no generation is needed to look at
    // the format. "R8" in capitals would give 16.
    const SplatDatabase::BaseMapEntry* entry = splats.FindBaseMapEntry(generator, nullptr);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->passes.size(), 1u);
    EXPECT_EQ(entry->passes[0].format, 0);
    splats.Release();
}

TEST_F(BaseMapTest, LayersAreDrawnAPassesCountAtATimeTheFirstBatchReplacing)
{
    // Nine layers at four per pass: three batches per pass, the last with one layer.
    Shader* generator = MakeGenerator("Test/Gen", "4", {PassTags{}, PassTags{"_Second", nullptr, nullptr}});
    SplatDatabase splats;
    const std::vector<Texture2D*> diffuse = AddLayers(splats, 9);
    splats.AddBaseMapEntry(generator, nullptr);
    const SplatDatabase::BaseMapEntry* entry = splats.GenerateBaseMap(generator, nullptr, false, m_TerrainSize);
    ASSERT_NE(entry, nullptr);
    // Two passes with three batches each. All batches of one pass come before the next pass, so
    // draw 4 is pass 1, batch 1, and starts with layer 4.
    ASSERT_EQ(s_BaseMapDraws.size(), 6u);
    for (size_t i = 0; i < s_BaseMapDraws.size(); ++i)
    {
        const BaseMapDraw& draw = s_BaseMapDraws[i];
        const size_t batch = i % 3;
        EXPECT_EQ(draw.pass, int(i / 3)) << i;
        EXPECT_EQ(draw.target, entry->passes[i / 3].texture) << i;
        // The first batch of each pass overwrites what the target held, and the later ones add to
        // it. If a later batch replaced as well, the layers before it would be lost.
        EXPECT_EQ(draw.dstBlend, batch == 0 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(draw.splatTextures[0], IDOf(diffuse[batch * 4])) << i;
    }
    // Draw 2 is the third batch of pass 0. It holds layer 8 in slot 0, and the other three slots
    // have no layer.
    const BaseMapDraw& last = s_BaseMapDraws[2];
    for (int slot = 1; slot < 4; ++slot)
    {
        EXPECT_EQ(last.splatTextures[size_t(slot)], IDOf(GetBuiltinWhiteTexture())) << slot;
        // A missing layer tiles by two units.
        EXPECT_EQ(last.splatScaleOffsets[size_t(slot)], Vector4f(50, 30, 0, 0)) << slot;
    }
    // Batch 1 holds layers 4 to 7, so its slot 3 is layer 7.
    EXPECT_EQ(s_BaseMapDraws[1].splatTextures[3], IDOf(diffuse[7]));
    splats.Release();
}

TEST_F(BaseMapTest, EightLayersPerPassReadTwoControlTexturesAndSwitchTheirKeyword)
{
    Shader* generator = MakeGenerator("Test/Gen8", "8", {PassTags{}});
    SplatDatabase splats;
    // Six layers fit into one draw of eight but need more than one control texture of four
    // channels, so both numbered controls must be set.
    AddLayers(splats, 6);
    splats.AddBaseMapEntry(generator, nullptr);
    ASSERT_NE(splats.GenerateBaseMap(generator, nullptr, false, m_TerrainSize), nullptr);
    ASSERT_EQ(s_BaseMapDraws.size(), 1u);
    EXPECT_TRUE(s_BaseMapDraws[0].control);
    EXPECT_TRUE(s_BaseMapDraws[0].control0);
    EXPECT_TRUE(s_BaseMapDraws[0].control1);
    EXPECT_TRUE(s_BaseMapDraws[0].eightLayers);
    splats.Release();
}

TEST_F(BaseMapTest, AGeneratorWithoutACountDrawsFourLayersAPass)
{
    // The cast gives both elements the type const char*, without which the list's type could not
    // be deduced from a bare null pointer.
    for (const char* count : {static_cast<const char*>(nullptr), "0"})
    {
        Shader* generator = MakeGenerator(count == nullptr ? "Test/NoCount" : "Test/ZeroCount", count, {PassTags{}});
        SplatDatabase splats;
        // Five layers is the smallest number that needs a second draw at four per pass, so the
        // count of two draws shows that four was used for a missing tag and for "0" alike.
        AddLayers(splats, 5);
        splats.AddBaseMapEntry(generator, nullptr);
        // SetUp clears the list only once per test, so the draws of the first round have to be
        // dropped here.
        s_BaseMapDraws.clear();
        ASSERT_NE(splats.GenerateBaseMap(generator, nullptr, false, m_TerrainSize), nullptr);
        EXPECT_EQ(splats.FindBaseMapEntry(generator, nullptr)->layersPerPass, 4);
        EXPECT_EQ(s_BaseMapDraws.size(), 2u) << (count != nullptr ? count : "none");
        splats.Release();
    }
}

TEST_F(BaseMapTest, GenerationRunsOnlyWhenSomethingChanged)
{
    Shader* generator = MakeGenerator("Test/Gen", "4", {PassTags{}});
    SplatDatabase splats;
    AddLayers(splats, 2);
    splats.AddBaseMapEntry(generator, nullptr);
    ASSERT_NE(splats.GenerateBaseMap(generator, nullptr, false, m_TerrainSize), nullptr);
    ASSERT_EQ(s_BaseMapDraws.size(), 1u) << "the first call always draws";
    // The texture's id is kept to tell drawing again into the same texture from making a new one.
    const int32_t first = splats.FindBaseMapEntry(generator, nullptr)->passes[0].texture->GetInstanceID();

    struct Step
    {
        const char* what;
        int colorSpace;
        bool force, markDirty;
        int resolution;
        size_t draws;
        bool sameTexture;
    };
    // The steps build on each other and cannot be reordered. "still linear" draws nothing only
    // because the step before it has already generated in colour space 1, and the last step must
    // replace a texture of 512 by one of 256.
    const Step steps[] = {
        {"unchanged", 0, false, false, 512, 0, true},
        {"linear", 1, false, false, 512, 1, true},
        {"still linear", 1, false, false, 512, 0, true},
        {"forced", 1, true, false, 512, 1, true},
        {"marked dirty", 1, false, true, 512, 1, true},
        {"new resolution", 1, false, true, 256, 1, false},
    };
    for (const Step& step : steps)
    {
        s_ColorSpace = step.colorSpace;
        if (step.markDirty)
            splats.MarkAllDirty();
        splats.SetBaseMapResolution(step.resolution);
        s_BaseMapDraws.clear();
        const SplatDatabase::BaseMapEntry* entry = splats.GenerateBaseMap(generator, nullptr, step.force, m_TerrainSize);
        // An entry is expected even from a step that draws nothing, so a null result means failure
        // and not "up to date".
        ASSERT_NE(entry, nullptr) << step.what;
        EXPECT_EQ(s_BaseMapDraws.size(), step.draws) << step.what;
        EXPECT_EQ(entry->passes[0].texture->GetInstanceID() == first, step.sameTexture) << step.what;
        EXPECT_EQ(entry->passes[0].texture->GetDesc().width, step.resolution) << step.what;
        EXPECT_FALSE(entry->dirty) << step.what;
    }
    EXPECT_EQ(splats.GetColorSpace(), 1);
    splats.Release();
}

TEST_F(BaseMapTest, TheLastUserTakesTheEntrysMaterialAndTexturesAlong)
{
    Shader* generator = MakeGenerator("Test/Gen", "4", {PassTags{}});
    Shader* other = MakeGenerator("Test/Other", "4", {PassTags{}});
    SplatDatabase splats;
    AddLayers(splats, 1);
    // Forcing does not help here: without an entry there is nothing to generate into.
    EXPECT_EQ(splats.GenerateBaseMap(generator, nullptr, true, m_TerrainSize), nullptr) << "no entry";
    splats.AddBaseMapEntry(generator, nullptr);
    // Adding the same pair again counts a second user instead of making a second entry, so it
    // takes two removals to get rid of it.
    splats.AddBaseMapEntry(generator, nullptr);
    splats.AddBaseMapEntry(other, nullptr);
    const SplatDatabase::BaseMapEntry* entry = splats.GenerateBaseMap(generator, nullptr, false, m_TerrainSize);
    ASSERT_NE(entry, nullptr);
    // The ids are read while the entry still exists. After the last removal neither the entry nor
    // its objects may be touched, but an id can still be looked up and gives null.
    const int32_t materialID = entry->material->GetInstanceID(), textureID = entry->passes[0].texture->GetInstanceID();

    splats.RemoveBaseMapEntry(generator, nullptr);
    EXPECT_NE(Object::IDToPointer(materialID), nullptr) << "one user left";
    splats.RemoveBaseMapEntry(generator, nullptr);
    EXPECT_EQ(Object::IDToPointer(materialID), nullptr);
    EXPECT_EQ(Object::IDToPointer(textureID), nullptr);
    EXPECT_EQ(splats.FindBaseMapEntry(generator, nullptr), nullptr);
    // The last entry moved into the freed place and still generates.
    ASSERT_NE(splats.FindBaseMapEntry(other, nullptr), nullptr);
    EXPECT_EQ(splats.FindBaseMapEntry(other, nullptr)->users, 1);
    EXPECT_NE(splats.GenerateBaseMap(other, nullptr, false, m_TerrainSize), nullptr);
    splats.Release();
    // Release drops the entry even though its one user never removed it.
    EXPECT_EQ(splats.FindBaseMapEntry(other, nullptr), nullptr);
}

TEST_F(BaseMapTest, ATemplatesValuesAndKeywordsReachTheGenerationMaterial)
{
    Shader* generator = MakeGenerator("Test/Gen", "4", {PassTags{}});
    Shader* custom = MakeParsedShader("Test/Custom", nullptr, {}, {{"_Tint", 2}});
    Material* materialTemplate = Keep(Material::CreateMaterial(custom, 0));
    // MakeGenerator declares no such property, so the value read back below has to come from the
    // template.
    materialTemplate->SetFloat(GetPropertyNameID("_Tint"), 0.7f);
    materialTemplate->EnableKeyword("_CUSTOM_LOOK");
    SplatDatabase splats;
    AddLayers(splats, 1);
    splats.AddBaseMapEntry(generator, materialTemplate);
    const SplatDatabase::BaseMapEntry* entry = splats.GenerateBaseMap(generator, materialTemplate, false, m_TerrainSize);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->material, nullptr);
    EXPECT_EQ(entry->material->GetShader(), generator) << "the template lends values, not its shader";
    EXPECT_FLOAT_EQ(entry->material->GetFloat(GetPropertyNameID("_Tint")), 0.7f);
    EXPECT_TRUE(entry->material->IsKeywordEnabled("_CUSTOM_LOOK"));
    // The entry was added for the generator together with the template, so looking it up with the
    // generator and no template finds nothing.
    EXPECT_EQ(splats.FindBaseMapEntry(generator, nullptr), nullptr) << "entries are kept per pair";
    splats.Release();
}
