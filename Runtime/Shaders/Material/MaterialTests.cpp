/*
 * Checks materials from saved values through to what the device is handed: property building,
 * shader changes, keywords, render queue, pass application, renderer copies, streaming lists,
 * built-in materials and the loss of a shader. The tests run on the MaterialTest fixture, whose
 * error shader stands in wherever a shader can't be resolved and whose teardown destroys the
 * materials a test leaves behind. Several tests also change global state, such as the texture
 * resolver, the streaming data, the soft vegetation query or the persistent manager. The fixture
 * clears the resolver and the last-set-pass record; the rest is put back by the test that changed
 * it.
 */
#include "Runtime/Shaders/Material/Material.h"

#include <string>
#include <vector>

#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"
#include "Runtime/Shaders/NuvroPropertySheet.h"
#include "Runtime/Shaders/PropertySheetGpuValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureStreamingData.h"
#include "Runtime/Utilities/Word.h"

namespace
{
using namespace material_test;

// Textures of the material tests: instance ID n stands for device texture 1000 + n.
class MaterialTestTexture final : public ShaderTextureSource
{
public:
    // Rewritten by the resolver at each lookup.
    ShaderTextureID id = 0;
    bool IsUnavailableForBinding() const override { return false; }
    ShaderTextureID GetStoredTextureID() const override { return id; }
    ShaderTextureID GetTextureID() const override { return id; }
    ShaderTextureID GetSecondaryTextureID() const override { return 0; }
    int GetDimension() const override { return kShaderTexDim2D; }
    int GetBindingValue() const override { return 0; }
    int GetBindingFlag() const override { return 0; }
    int GetDataWidth() const override { return 4; }
    int GetDataHeight() const override { return 2; }
    int GetGLWidth() const override { return 4; }
    int GetGLHeight() const override { return 2; }
    // One over the 4 by 2 size above: 1/4 and 1/2. The texel size test below expects these
    // together with 4 and 2.
    float GetTexelSizeX() const override { return 0.25f; }
    float GetTexelSizeY() const override { return 0.5f; }
    Vector4f GetHDRDecodeValues(bool) const override { return kDefaultHDRDecodeValues; }
};

const ShaderTextureSource* ResolveMaterialTestTexture(int32_t instanceID)
{
    // One object serves every lookup, so a returned pointer describes only the latest instance ID.
    // Code that needs two textures at once can't keep both pointers.
    static MaterialTestTexture s_Texture;
    s_Texture.id = ShaderTextureID(1000 + instanceID);
    // Only 1 to 99 resolve. Instance ID 7 gives device texture 1007, while 0 (no texture) and 500
    // (a dangling reference) give null.
    return instanceID > 0 && instanceID < 100 ? &s_Texture : nullptr;
}

// What the device was handed for a texture: its id, or 0 when the sheets answer none.
uint32_t BoundTexture(const ShaderPropertySheet* sheet, int32_t name)
{
    TextureID texture;
    int dimension = 0;
    // The lookup's own answer decides, so a property without a texture gives 0, which can't be
    // confused with the resolver's 1001 to 1099.
    return PropertySheetGpuValues(sheet).FindTexture(name, texture, dimension) ? texture.m_ID : 0u;
}

Vector4f BoundVector(const ShaderPropertySheet* sheet, int32_t name)
{
    const void* elements = nullptr;
    int count = 0;
    // No test here expects minus ones, so a vector the sheet lacks fails its comparison.
    if (!PropertySheetGpuValues(sheet).FindValues(name, kShaderPropVector, elements, count))
        return Vector4f(-1, -1, -1, -1);
    const float* value = static_cast<const float*>(elements);
    return Vector4f(value[0], value[1], value[2], value[3]);
}

TEST_F(MaterialTest, ALoadedMaterialsTextureAndColourReachTheDeviceWhenItsPassIsApplied)
{
    // Installed before OnLoaded, because references are resolved while the sheet is built; the
    // last part of this test shows a build without a resolver.
    SetShaderTextureResolver(&ResolveMaterialTestTexture);
    Shader* shader = MakeShader("Test/Textured", {{"_MainTex", kTexture, 0.0f}, {"_Color", kColor, 1.0f}});
    Material* material = Material::CreateMaterial(shader, 0);
    // As a load leaves it: the saved form names the texture, then the material is built.
    material->GetSavedProperties().GetOrAddTexEnv(ID("_MainTex")).m_Texture = 7;
    // Like the texture above, this is written straight into the saved form and not through a
    // setter, so it is OnLoaded that must carry both values into the sheet.
    material->GetSavedProperties().m_Colors[ID("_Color")] = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    material->OnLoaded(0);
    ShaderPassContext& context = *GetGlobalShaderPassContext();
    // What the device was handed when the pass was applied (the programs may be the error
    // shader's: the recording device refuses some of this fixture's).
    auto applied = [&]() -> const ShaderPropertySheet* {
        // Forgetting earlier calls makes the count below cover this one SetPass.
        m_Device.ClearCalls();
        material->SetPass(0, context, 0);
        if (m_Device.CountCalls("SetShadersMainThread") != 1)
        {
            ADD_FAILURE() << "the pass bound no programs";
            return nullptr;
        }
        // The pass context's properties go in as the global sheet and the material's own as the
        // local one; the caller gets the local one to look into.
        EXPECT_EQ(&context.properties, m_Device.GetLastGlobalProperties());
        return m_Device.GetLastLocalProperties();
    };
    const ShaderPropertySheet* sheet = applied();
    ASSERT_NE(nullptr, sheet);
    // Pointer equality: the device is handed the shared data's sheet itself, not a copy of it.
    EXPECT_EQ(&material->PeekSharedData()->properties, sheet);
    EXPECT_EQ(1007u, BoundTexture(sheet, ID("_MainTex")));
    EXPECT_EQ(Vector4f(0.25f, 0.5f, 0.75f, 1.0f), BoundVector(sheet, ID("_Color")));
    // Nothing in the test sets this property. It comes with the texture: 1/4, 1/2, 4, 2.
    EXPECT_EQ(Vector4f(0.25f, 0.5f, 4, 2), BoundVector(sheet, ID("_MainTex_TexelSize")));

    // Script changes reach the next application; a reference that resolves to nothing
    // leaves the property without a texture.
    const struct
    {
        int32_t texture;
        uint32_t bound;
    } cases[] = {{9, 1009u}, {0, 0u}, {500, 0u}, {7, 1007u}};
    // Setting 500 shows the two sides apart: GetTexture still answers 500, while the device gets
    // 0. The last case returns to 7, which the checks after the loop start from.
    for (const auto& c : cases)
    {
        material->SetTexture(ID("_MainTex"), c.texture);
        EXPECT_EQ(c.texture, material->GetTexture(ID("_MainTex")));
        EXPECT_EQ(c.bound, BoundTexture(applied(), ID("_MainTex"))) << c.texture;
    }
    material->SetColor(ID("_Color"), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(Vector4f(1, 0, 0, 1), BoundVector(applied(), ID("_Color")));
    // The texel-size form takes only a reference that gives a device texture.
    material->SetTextureAndTexelSize(ID("_MainTex"), 500);
    // 500 doesn't resolve, so the call changes nothing and the 7 left by the loop is still there,
    // both as the reference and on the device.
    EXPECT_EQ(7, material->GetTexture(ID("_MainTex")));
    EXPECT_EQ(1007u, BoundTexture(applied(), ID("_MainTex")));
    material->SetTextureAndTexelSize(ID("_MainTex"), 9);
    EXPECT_EQ(9, material->GetTexture(ID("_MainTex")));
    EXPECT_EQ(1009u, BoundTexture(applied(), ID("_MainTex")));
    // Back to 7, so the reload below has a reference that would resolve if a resolver were there.
    material->SetTexture(ID("_MainTex"), 7);

    // Without a resolver the saved form keeps the reference and the sheet gets no texture.
    SetShaderTextureResolver(nullptr);
    // Loading again rebuilds the sheet, this time with nothing to turn instance ID 7 into a device
    // texture.
    material->OnLoaded(0);
    EXPECT_EQ(7, material->GetTexture(ID("_MainTex")));
    EXPECT_EQ(0u, BoundTexture(applied(), ID("_MainTex")));
}

TEST_F(MaterialTest, UndeclaredFloatReachesTheSheetButNotTheSavedFormAndIsGoneAfterAShaderChangeOrReload)
{
    Shader* shader = MakeShader("Test/Plain", {{"_Glossiness", kFloat, 0.5f}});
    // Each step starts with a fresh material: step 0 drops the extra value by changing the shader,
    // step 1 by loading again.
    for (int step = 0; step < 2; ++step)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetFloat(ID("_Extra"), 3.0f);
        EXPECT_TRUE(material->HasProperty(ID("_Extra")));
        EXPECT_EQ(3.0f, material->GetFloat(ID("_Extra")));
        // The shader declares only _Glossiness, so _Extra lives in the built sheet alone. That is
        // why a rebuild from the saved form loses it.
        EXPECT_EQ(0u, material->GetSavedProperties().m_Floats.count(ID("_Extra")));
        if (step == 0)
            material->SetShader(MakeShader("Test/Other", {{"_Glossiness", kFloat, 0.25f}}));
        else
            material->OnLoaded(0);
        EXPECT_FALSE(material->HasProperty(ID("_Extra"))) << step;
    }
}

TEST_F(MaterialTest, ChangingTheShaderKeepsSameNameValuesAndResetsQueueAndRenderType)
{
    // _Color exists in both shaders and _OnlyA only in the first, which gives one value to carry
    // over and one that the new shader can't show.
    Material* material = Material::CreateMaterial(MakeShader("Test/A", {{"_Color", kColor, 1.0f}, {"_OnlyA", kFloat, 1.0f}}), 0);
    material->SetColor(ID("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    material->SetRenderQueue(3000);
    material->SetTagOverride(ShaderTag::GetTagID("RenderType"), ShaderTag::GetTagID("Opaque"));
    // A second override shows that the shader change clears RenderType alone and not the whole tag
    // table.
    material->SetTagOverride(ShaderTag::GetTagID("Other"), ShaderTag::GetTagID("Kept"));

    material->SetShader(MakeShader("Test/B", {{"_Color", kColor, 1.0f}}));
    const ColorRGBAf color = material->GetColor(ID("_Color"));
    // Exact comparison is fine here: the fixture declares its colours as linear, so the components
    // are stored as given and not converted.
    EXPECT_EQ(0.1f, color.r);
    EXPECT_EQ(0.4f, color.a);
    // -1 is the state without an override, so the 3000 set above is gone and the queue follows the
    // new shader.
    EXPECT_EQ(-1, material->GetCustomRenderQueue());
    EXPECT_EQ(0, material->GetTagOverride(ShaderTag::GetTagID("RenderType")).id);
    EXPECT_EQ(ShaderTag::GetTagID("Kept"), material->GetTagOverride(ShaderTag::GetTagID("Other")));
    // The saved value of a property the new shader lacks stays in the saved form.
    EXPECT_EQ(1u, material->GetSavedProperties().m_Floats.count(ID("_OnlyA")));
}

TEST_F(MaterialTest, RenderQueueOverrideOnlyFromZeroUp)
{
    Shader* shader = MakeShader("Test/Queue", {});
    // Put directly on the runtime shader; this is the value GetRenderQueue falls back to when the
    // material has no override.
    shader->GetRuntimeShader()->m_RenderQueue = 2450;
    Material* material = Material::CreateMaterial(shader, 0);
    const struct
    {
        int set;
        int read;
    } cases[] = {{-5, 2450}, {-1, 2450}, {0, 0}, {4000, 4000}};
    for (const auto& c : cases)
    {
        material->SetRenderQueue(c.set);
        EXPECT_EQ(c.set, material->GetCustomRenderQueue());
        EXPECT_EQ(c.read, material->GetRenderQueue()) << c.set;
    }
}

TEST_F(MaterialTest, MissingPropertiesLogAndGiveNeutralValuesWhileADeclaredTextureIsSilent)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Tex", {{"_MainTex", kTexture, 0.0f}}), 0);
    {
        // The inner scope ends this capture before the next one starts, so the silent reads and
        // the reported ones are counted apart.
        LogCapture capture;
        EXPECT_EQ(0, material->GetTexture(ID("_MainTex")));
        const Vector4f scaleOffset = material->GetTextureScaleAndOffset(ID("_MainTex"));
        // The neutral transform: scale 1, 1 in the first two components and offset 0, 0 in the
        // last two.
        EXPECT_EQ(Vector4f(1, 1, 0, 0), scaleOffset);
        EXPECT_TRUE(capture.Records().empty());
    }
    LogCapture capture;
    EXPECT_EQ(0.0f, material->GetFloat(ID("_Missing")));
    const ColorRGBAf color = material->GetColor(ID("_Missing"));
    EXPECT_EQ(0.0f, color.r + color.g + color.b + color.a);
    EXPECT_EQ(0, material->GetTexture(ID("_Missing")));
    EXPECT_EQ(Vector4f(1, 1, 0, 0), material->GetTextureScaleAndOffset(ID("_Missing")));
    EXPECT_EQ(1, capture.Count("Material doesn't have a float or range property '_Missing'"));
    EXPECT_EQ(1, capture.Count("Material doesn't have a color property '_Missing'"));
    // Two, because GetTexture and GetTextureScaleAndOffset each report the missing property once.
    EXPECT_EQ(2, capture.Count("Material doesn't have a texture property '_Missing'"));
}

TEST_F(MaterialTest, AnUnresolvableShaderIsTheErrorShaderEverywhere)
{
    Material* material = Material::CreateMaterial(nullptr, 0);
    // An instance ID that no object in this test has, so the reference is set but leads to no
    // shader.
    material->SetShaderReference(PPtr<Shader>(123456));
    material->OnLoaded(0);
    EXPECT_EQ(m_ErrorShader, material->GetShader());
    EXPECT_EQ(m_ErrorShader, material->PeekSharedData()->shader);
    EXPECT_TRUE(material->PeekSharedData()->ArePropertiesBuilt());
    // The one pass is the "ERROR" pass the fixture gave the error shader.
    EXPECT_EQ(1, material->GetPassCount());
    // The error shader is not supported, so missing properties are not reported.
    LogCapture capture;
    EXPECT_EQ(0.0f, material->GetFloat(ID("_Anything")));
    EXPECT_EQ(0, capture.Count("Material doesn't have"));
}

TEST_F(MaterialTest, KeywordsChangeNothingWhenTheSetStaysTheSame)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Keywords", {}), 0);
    // Enabled in reverse order on purpose: the string comes back sorted, so the order of calls
    // doesn't show in it.
    material->EnableKeyword("_B_ON");
    material->EnableKeyword("_A_ON");
    EXPECT_EQ("_A_ON _B_ON", std::string(material->GetShaderKeywordString().c_str()));
    // Holds a reference, as a draw would, so the state key and keywords can be compared after the
    // calls that should change nothing. The Release below balances it.
    SharedMaterialData* held = material->AcquireSharedData();
    const uint32_t stateKey = held->stateKey;
    EXPECT_TRUE(held->IsReady());

    material->EnableKeyword("_A_ON");
    dynamic_array<core::string> reordered(kMemTempAlloc);
    reordered.push_back("_B_ON");
    reordered.push_back("_A_ON");
    // The same two keywords in another order make the same set, so this must count as no change,
    // just like enabling one that is already on.
    material->SetShaderKeywords(reordered);
    // No state refresh was asked for and the keys are the ones the draw holds.
    EXPECT_TRUE(material->IsSharedDataReady());
    EXPECT_EQ(stateKey, material->PeekSharedData()->stateKey);
    EXPECT_EQ(held->keywords, material->PeekSharedData()->keywords);
    EXPECT_EQ("_A_ON _B_ON", std::string(material->GetShaderKeywordString().c_str()));
    held->Release();

    // A real change, in contrast to the calls above: the set shrinks to _B_ON and the shared data
    // stops being ready.
    material->DisableKeyword("_A_ON");
    EXPECT_EQ("_B_ON", std::string(material->GetShaderKeywordString().c_str()));
    EXPECT_FALSE(material->IsKeywordEnabled("_A_ON"));
    EXPECT_FALSE(material->IsSharedDataReady()) << "a keyword change asks for new state keys";
}

TEST_F(MaterialTest, ScriptSetPassOutOfRangeLogsAndFails)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/TwoPasses", {}, 2), 0);
    material->SetName("Mat");
    // The two values just outside the valid range of 0 to 1.
    for (int pass : {-1, 2})
    {
        LogCapture capture;
        EXPECT_FALSE(material->SetPassFromScript(pass));
        EXPECT_EQ(1, capture.Count(FormatString("Trying to access pass %d, but material 'Mat' subshader (0) has only 2 valid passes.", pass).c_str())) << pass;
    }
    EXPECT_TRUE(material->SetPassFromScript(1));
    // A successful call records the shader it applied. The soft vegetation check below relies on
    // that record.
    EXPECT_EQ(material->GetShader()->GetInstanceID(), GetLastSetPassState().shaderInstanceID);
    EXPECT_NE(-1, GetLastSetPassState().result);

    // A soft-vegetation pass is refused while the quality level has the option off.
    material->GetShader()->GetRuntimeShader()->GetSubShader(0).GetPass(0).m_PassFlags |= kPassFlagSoftVegetation;
    SetSoftVegetationQuery([] { return false; });
    // Cleared first, since the successful pass 1 above left this shader's ID in the record.
    // Without the reset, the zero expected below would not show whether the refused pass was
    // applied.
    GetLastSetPassState() = LastSetPassState();
    EXPECT_FALSE(material->SetPassFromScript(0));
    EXPECT_EQ(0, GetLastSetPassState().shaderInstanceID) << "nothing was applied";
    SetSoftVegetationQuery([] { return true; });
    EXPECT_TRUE(material->SetPassFromScript(0));
    // The query is global, so it is removed before the next test.
    SetSoftVegetationQuery(nullptr);
}

TEST_F(MaterialTest, InstantiatingForOneRendererTwiceGivesOneCopy)
{
    Material* source = Material::CreateMaterial(MakeShader("Test/Instance", {{"_Glossiness", kFloat, 0.5f}}), 0);
    source->SetName("Shared");
    source->SetFloat(ID("_Glossiness"), 0.75f);
    source->EnableKeyword("_FOG");
    // 77 is the renderer's instance ID, which the copy remembers as its owner.
    Material* copy = Material::InstantiateForRenderer(source, 77, 1);
    ASSERT_NE(source, copy);
    EXPECT_STREQ("Shared (Instance)", copy->GetName());
    EXPECT_EQ(77, copy->GetOwnerRendererID());
    EXPECT_EQ(0.75f, copy->GetFloat(ID("_Glossiness")));
    EXPECT_TRUE(copy->IsKeywordEnabled("_FOG"));
    EXPECT_EQ(copy->GetInstanceID(), copy->PeekSharedData()->ownerMaterial);
    // The copy has shared data of its own, so later changes to it don't reach the source material.
    EXPECT_NE(source->PeekSharedData(), copy->PeekSharedData());
    // The copy already belongs to renderer 77, so asking again returns it unchanged. A second copy
    // would also show in the name, which must carry "(Instance)" just once.
    EXPECT_EQ(copy, Material::InstantiateForRenderer(copy, 77, 1));
    EXPECT_STREQ("Shared (Instance)", copy->GetName());
}

// A texture set on a renderer's own copy makes the streaming system gather that
// renderer's textures again; shared materials and inactive streaming ask nothing.
TEST_F(MaterialTest, ATextureSetOnARenderersCopyRefreshesItsStreamedTextures)
{
    Material* shared = Material::CreateMaterial(MakeShader("Test/Streamed", {{"_MainTex", kTexture, 0.0f}}), 0);
    Material* copy = Material::InstantiateForRenderer(shared, 77, 1);
    // Global data, switched on for this test and reset to its defaults at the end so that later
    // tests see streaming off.
    TextureStreamingData& streaming = GetTextureStreamingData();
    streaming.supported = true;
    streaming.enabled = true;
    shared->SetTexture(ID("_MainTex"), 0);
    EXPECT_TRUE(streaming.renderersToRefresh.empty());
    // The texture was already 0, so it is the set itself that asks for the refresh, not a
    // different texture.
    copy->SetTexture(ID("_MainTex"), 0);
    EXPECT_EQ(std::vector<int32_t>{77}, streaming.renderersToRefresh);
    streaming.enabled = false;
    copy->SetTexture(ID("_MainTex"), 0);
    // Still the one entry from the call before: with streaming disabled nothing is added.
    EXPECT_EQ(1u, streaming.renderersToRefresh.size());
    streaming = TextureStreamingData();
}

// The streaming system reads a material's saved textures in stored order (by property
// name) with their scales; an ID that is no material answers false.
TEST_F(MaterialTest, TheStreamingSystemListsTheSavedTexturesInStoredOrder)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Listed", {{"_MainTex", kTexture, 0.0f}}), 0);
    NuvroTexEnv& main = material->GetSavedProperties().GetOrAddTexEnv(ID("_MainTex"));
    main.m_Texture = 41;
    main.m_Scale = Vector2f(2, 3);
    // Added second but expected first in the list. The shader doesn't declare _BumpMap, so the
    // list follows the saved form and not the shader's properties.
    material->GetSavedProperties().GetOrAddTexEnv(ID("_BumpMap")).m_Texture = 42;
    ASSERT_NE(StreamingMaterialTextures(), nullptr);
    std::vector<StreamingMaterialTexture> listed;
    ASSERT_TRUE(StreamingMaterialTextures()(material->GetInstanceID(), listed));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].textureID, 42);
    EXPECT_EQ(listed[1].textureID, 41);
    EXPECT_EQ(listed[1].scaleX, 2.0f);
    EXPECT_EQ(listed[1].scaleY, 3.0f);
    // The vector still holds the two entries from the call above; a failed lookup must also empty
    // it, so a caller never works on another material's textures.
    EXPECT_FALSE(StreamingMaterialTextures()(0x7FFFF000, listed));
    EXPECT_TRUE(listed.empty());
}

TEST_F(MaterialTest, ContentHashFollowsSavedValues)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Hash", {{"_MainTex", kTexture, 0.0f}, {"_Glossiness", kFloat, 0.5f}}), 0);
    const uint32_t initial = material->ComputeContentHash();
    // 0.5 is the shader's default, so the saved value stays the same and the hash must not depend
    // on a setter having been called.
    material->SetFloat(ID("_Glossiness"), 0.5f);
    EXPECT_EQ(initial, material->ComputeContentHash()) << "a value set to what it was";
    // Only the offset changes, with no texture set: scale and offset count towards the hash too.
    material->SetTextureOffset(ID("_MainTex"), Vector2f(0.5f, 0));
    EXPECT_NE(initial, material->ComputeContentHash());
}

TEST_F(MaterialTest, CopiesOfPropertiesKeepTheShaderAndTakeTheValues)
{
    Material* source = Material::CreateMaterial(MakeShader("Test/Source", {{"_Glossiness", kFloat, 0.5f}}), 0);
    source->SetFloat(ID("_Glossiness"), 0.9f);
    source->SetRenderQueue(2100);
    // The default of 0.1 differs from the source's 0.9, so the value read after the copy can only
    // have come from the source.
    Shader* other = MakeShader("Test/Target", {{"_Glossiness", kFloat, 0.1f}});
    Material* target = Material::CreateMaterial(other, 0);
    target->CopyPropertiesFrom(*source);
    EXPECT_EQ(other, target->GetShader());
    EXPECT_EQ(0.9f, target->GetFloat(ID("_Glossiness")));
    EXPECT_EQ(2100, target->GetCustomRenderQueue());

    // Unlike CopyPropertiesFrom, this takes the shader along as well, and the content hashes of
    // the two materials agree.
    Material* copy = Material::CreateMaterialCopy(*source, 0);
    EXPECT_EQ(source->GetShader(), copy->GetShader());
    EXPECT_EQ(0.9f, copy->GetFloat(ID("_Glossiness")));
    EXPECT_EQ(source->ComputeContentHash(), copy->ComputeContentHash());
}

TEST_F(MaterialTest, BuiltinMaterialsAreMadeOnceWithTheirShaders)
{
    // Must exist before the first GetDefaultMaterial call: the material is made once and then
    // kept, together with the shader found at that time.
    Shader* standard = MakeShader("Standard", {});
    Material* defaultMaterial = Material::GetDefaultMaterial();
    EXPECT_EQ(standard, defaultMaterial->GetShader());
    EXPECT_EQ(kBuiltinMaterialHideFlags, defaultMaterial->GetHideFlags());
    EXPECT_EQ(defaultMaterial, Material::GetDefaultMaterial());
    // No stencil-write shader is registered: the error shader stands in.
    EXPECT_EQ(m_ErrorShader, Material::GetStencilWriteMaterial()->GetShader());
    Material* fallback = Material::GetFallbackMaterial();
    ASSERT_NE(nullptr, fallback);
    EXPECT_EQ(fallback, Material::GetFallbackMaterial());
    EXPECT_EQ(m_ErrorShader, fallback->GetShader());
    // The fallback material holds no shader reference of its own; GetShader answers with the error
    // shader in its place.
    EXPECT_EQ(0, fallback->GetShaderInstanceID());
}

TEST_F(MaterialTest, ADestroyedShaderLeavesItsMaterialsOnTheErrorShader)
{
    Shader* shader = MakeShader("Test/Dying", {});
    Material* material = Material::CreateMaterial(shader, 0);
    Material* other = Material::CreateMaterial(MakeShader("Test/Living", {}), 0);
    // Pretends that the last applied pass came from the dying shader. The result of 5 has to
    // become -1, or a later draw could take the state of a shader that is gone for current.
    GetLastSetPassState() = LastSetPassState{shader->GetInstanceID(), 5};
    // Called directly, without destroying the shader, so this checks the replacement alone. The
    // next test goes through real destruction.
    Material::ReplaceDestroyedShader(shader);
    EXPECT_EQ(m_ErrorShader, material->PeekSharedData()->shader);
    EXPECT_NE(m_ErrorShader, other->PeekSharedData()->shader);
    EXPECT_EQ(-1, GetLastSetPassState().result);
}

TEST_F(MaterialTest, DestroyingTheErrorShaderLeavesItsMaterialsWithoutAShaderAndLoadsNothing)
{
    // Destruction runs under the object registry's lock: a load from there would take the
    // persistent manager's lock in the reverse of the load path's order.
    struct CountingManager : NullPersistentManager
    {
        // Counts load attempts; the test expects none.
        int reads = 0;
        Object* ReadObject(int32_t) override
        {
            ++reads;
            return nullptr;
        }
    } manager;
    Material* material = Material::CreateMaterial(m_ErrorShader, 0);
    // With the callback installed, destroying the shader below reaches ReplaceDestroyedShader the
    // way it does in the engine.
    Shader::SetShaderGoneCallback(&Material::ReplaceDestroyedShader);
    SetPersistentManager(&manager);
    // Taken out of the fixture's list first, so the list doesn't keep a pointer to a destroyed
    // shader.
    std::erase(m_Shaders, m_ErrorShader);
    Object::DestroyPersistentAware(m_ErrorShader);
    // The manager is a local object, so it is uninstalled before the test returns.
    SetPersistentManager(nullptr);
    Shader::SetShaderGoneCallback(nullptr);
    EXPECT_EQ(0, manager.reads);
    // With the error shader itself gone there is nothing to move to, so the material is left with
    // a null shader and not with a pointer to the destroyed one.
    EXPECT_EQ(nullptr, material->PeekSharedData()->shader);
    EXPECT_EQ(nullptr, Shader::GetLoadedErrorShader());
}
} // namespace
