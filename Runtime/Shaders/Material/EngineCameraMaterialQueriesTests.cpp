/*
 * Checks the camera's material queries against small shaders put together in the tests. A shader
 * is described through its parsed form, marked for parsing and turned into a runtime shader before
 * a material is made from it. The three tests cover passes and light modes, queues with
 * replacement subshaders, and instancing variants with applied programs. Each looks at a failing
 * index as well as a good one.
 */
#include "Runtime/Shaders/Material/EngineCameraMaterialQueries.h"

#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
// The queries object is a plain member, so the tests don't touch the shared instance.
class EngineCameraMaterialQueriesTest : public material_test::MaterialTest
{
protected:
    EngineCameraMaterialQueries m_Queries;
};

TEST_F(EngineCameraMaterialQueriesTest, PassesAndLightModesOfTheActiveSubShader)
{
    Shader* shader = AddShader("Test/Lit");
    SerializedSubShader& subShader = shader->GetParsedForm()->m_SubShaders.emplace_back();
    AddPass(subShader, "BASE", LightMode("FORWARDBASE"));
    // No light mode tag here, so this pass should report kPassTypeAlways below.
    AddPass(subShader, "PLAIN");
    shader->SetNeedsParse();
    shader->EnsureRuntimeShader();
    Material* lit = Material::CreateMaterial(shader, 0);
    Material* unlit = Material::CreateMaterial(MakeShader("Test/Unlit", {}), 0);

    EXPECT_EQ(lit, m_Queries.AsMaterial(lit));
    // A shader is an Object too, but not a Material, so the type test has to refuse it.
    EXPECT_EQ(nullptr, m_Queries.AsMaterial(shader));
    EXPECT_EQ(nullptr, m_Queries.AsMaterial(nullptr));
    EXPECT_EQ(2, m_Queries.GetPassCount(*lit));
    EXPECT_TRUE(m_Queries.HasLitPasses(*lit));
    EXPECT_FALSE(m_Queries.HasLitPasses(*unlit));
    EXPECT_EQ(kPassTypeForwardBase, m_Queries.GetPassLightMode(*lit, 0));
    EXPECT_EQ(kPassTypeAlways, m_Queries.GetPassLightMode(*lit, 1));
    EXPECT_TRUE(m_Queries.IsPlainPass(*lit, 1));
    // Only passes 0 and 1 exist: index 5 must be false and not read past the list.
    EXPECT_FALSE(m_Queries.IsPlainPass(*lit, 5));
    EXPECT_TRUE(m_Queries.ApplyPass(*lit, 1, GetDefaultPassContext()));
    // An index out of range makes SetPass return its failure value, which the query turns into
    // false.
    EXPECT_FALSE(m_Queries.ApplyPass(*lit, 7, GetDefaultPassContext()));
}

TEST_F(EngineCameraMaterialQueriesTest, QueuesAndReplacementSubShadersFollowTheRecordAndItsOverrides)
{
    const ShaderTagID renderType{kShaderTagRenderType};
    Shader* opaque = AddShader("Test/Opaque");
    SerializedSubShader& tagged = opaque->GetParsedForm()->m_SubShaders.emplace_back();
    tagged.m_Tags.m_Tags[renderType] = ShaderTag::GetTagID("Opaque");
    AddPass(tagged, "PASS");
    opaque->SetNeedsParse();
    opaque->EnsureRuntimeShader();
    // Set straight on the runtime shader, to show that the queue query reads it from there.
    opaque->GetRuntimeShader()->m_RenderQueue = 2450;

    Shader* replacement = AddShader("Test/Replacement");
    // The order matters for the results below: Transparent becomes subshader 0 and Opaque
    // subshader 1.
    for (const char* value : {"Transparent", "Opaque"})
    {
        SerializedSubShader& subShader = replacement->GetParsedForm()->m_SubShaders.emplace_back();
        subShader.m_Tags.m_Tags[renderType] = ShaderTag::GetTagID(value);
        AddPass(subShader, "PASS");
    }
    replacement->SetNeedsParse();
    replacement->EnsureRuntimeShader();
    ASSERT_EQ(2, replacement->GetRuntimeShader()->GetSubShaderCount());

    Material* material = Material::CreateMaterial(opaque, 0);
    SharedMaterialData* data = material->AcquireSharedData();
    EXPECT_EQ(opaque, m_Queries.GetShader(*data));
    EXPECT_EQ(2450, m_Queries.GetShaderRenderQueue(opaque));
    EXPECT_EQ(kDefaultShaderRenderQueue, m_Queries.GetShaderRenderQueue(nullptr));
    // Subshader 0 exists but was given no queue, and subshader 3 doesn't exist; both come out as
    // -1.
    EXPECT_EQ(-1, m_Queries.GetSubShaderRenderQueue(opaque, 0));
    EXPECT_EQ(-1, m_Queries.GetSubShaderRenderQueue(opaque, 3));
    // The material has no override yet, so its shader's Opaque tag picks subshader 1.
    EXPECT_EQ(1, m_Queries.FindReplacementSubShader(replacement, *data, kShaderTagRenderType));
    // Neither the material nor its shader carries this tag, so there is nothing to match.
    EXPECT_EQ(-1, m_Queries.FindReplacementSubShader(replacement, *data, ShaderTag::GetTagID("Untagged").id));
    EXPECT_FALSE(m_Queries.IsInstancingEnabled(*data));
    // Released before the material changes; the record is acquired again afterwards to see the new
    // values.
    data->Release();

    material->SetTagOverride(renderType, ShaderTag::GetTagID("Transparent"));
    material->SetEnableInstancingVariants(true);
    data = material->AcquireSharedData();
    // The override to Transparent now wins over the shader's Opaque and picks subshader 0.
    EXPECT_EQ(0, m_Queries.FindReplacementSubShader(replacement, *data, kShaderTagRenderType));
    EXPECT_TRUE(m_Queries.IsInstancingEnabled(*data));
    data->Release();
}

TEST_F(EngineCameraMaterialQueriesTest, PassesReportTheirInstancingVariantsAndTheProgramsTheyApply)
{
    Shader* shader = AddShader("Test/Instanced");
    SerializedSubShader& subShader = shader->GetParsedForm()->m_SubShaders.emplace_back();
    // Each of the first two passes gets one variant flag and the third gets none, so a mixed-up
    // flag would show.
    AddPass(subShader, "INSTANCED").m_HasInstancingVariant = true;
    AddPass(subShader, "PROCEDURAL").m_HasProceduralInstancingVariant = true;
    AddPass(subShader, "PLAIN");
    shader->SetNeedsParse();
    shader->EnsureRuntimeShader();
    ASSERT_NE(nullptr, shader->GetRuntimeShader());
    ASSERT_EQ(1, shader->GetRuntimeShader()->GetSubShaderCount());
    ASSERT_EQ(3, m_Queries.GetSubShaderPassCount(shader, 0));
    struct Case
    {
        int pass;
        bool instancing, procedural;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    for (const Case& c : cases)
    {
        ShaderPassDescription description;
        ASSERT_TRUE(m_Queries.GetPassDescription(shader, 0, c.pass, description));
        EXPECT_EQ(c.instancing, description.hasInstancingVariant) << c.pass;
        EXPECT_EQ(c.procedural, description.hasProceduralInstancingVariant) << c.pass;
    }

    Material* material = Material::CreateMaterial(shader, 0);
    SharedMaterialData* data = material->AcquireSharedData();
    PassProgramSets programs;
    // Pass 0 has a vertex and a fragment program, so just stages 1 and 2 should carry parameters.
    ASSERT_NE(kPassNotApplied, m_Queries.ApplyMaterialPassWithPrograms(*data, shader, 0, 0, GetDefaultPassContext(), nullptr, programs));
    EXPECT_EQ(nullptr, programs.stages[0]);
    EXPECT_NE(nullptr, programs.stages[1]) << "the vertex program's parameters";
    EXPECT_NE(nullptr, programs.stages[2]) << "the fragment program's parameters";
    EXPECT_EQ(nullptr, programs.stages[3]);
    // The filled sets are passed in again on purpose: a failed apply must empty them.
    EXPECT_EQ(kPassNotApplied, m_Queries.ApplyMaterialPassWithPrograms(*data, shader, 0, 7, GetDefaultPassContext(), nullptr, programs));
    EXPECT_TRUE(programs == PassProgramSets());
    data->Release();
}
} // namespace
