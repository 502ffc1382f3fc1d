/*
 * Builds small serialized shaders in memory, loads them and checks the status and tables that the
 * analysis leaves behind. A test declares properties, adds passes to one subshader and fills their
 * vertex or fragment variants with buffers, vectors and textures. Analyze then loads the shader
 * and gives the status of subshader 0, so the description has to be complete before that call. The
 * cases cover a range of error statuses, a compatible layout, a shader without buffers and one
 * with too many textures.
 */
#include "Runtime/Shaders/Asset/Shader.h"

#include "Runtime/Shaders/Asset/RuntimeShaderTestSupport.h"

namespace
{
class PerMaterialBufferAnalysisTest : public runtime_shader_test::RuntimeShaderTest
{
public:
    void SetUp() override
    {
        RuntimeShaderTest::SetUp();
        // The test with 65 textures binds registers 0 to 64 in one variant, which 128 units leave
        // room for.
        GetGraphicsCaps().maxTextureUnits = 128;
        m_Shader = AddShader("Custom/Material");
    }
    SerializedShader& Description() { return *m_Shader->GetParsedForm(); }
    // Textures are declared with type 4 here; the other properties use 0 or 2.
    void Declare(const char* name, int type)
    {
        SerializedProperty& property = Description().m_PropInfo.m_Props.emplace_back();
        property.m_Name = name;
        property.m_Type = type;
    }
    // The bind index lives in a separate list, so both entries carry the name. The result refers
    // into the variant's list: fill the buffer before adding another one to the same variant,
    // which may move it.
    static ConstantBuffer& AddBuffer(SerializedSubProgram& variant, const char* name, int size, int bindIndex = 0)
    {
        ConstantBuffer& buffer = variant.m_ConstantBuffers.emplace_back();
        buffer.m_Name = name;
        buffer.m_Size = size;
        BufferBinding& binding = variant.m_ConstantBufferBindings.emplace_back();
        binding.m_Name = name;
        binding.m_Index = bindIndex;
        return buffer;
    }
    // The list may be a buffer's or the variant's own. In the second case the value lies in no
    // buffer, which is how the loose uniform case is made.
    static void AddVector(dynamic_array<VectorParameter>& list, const char* name, int offset, int type = 0)
    {
        VectorParameter& parameter = list.emplace_back();
        parameter.m_Name = name;
        parameter.m_Index = offset;
        parameter.m_Type = type;
        parameter.m_Dim = 4;
    }
    static void AddTexture(SerializedSubProgram& variant, const char* name, int index, int sampler = 0)
    {
        TextureParameter& texture = variant.m_TextureParams.emplace_back();
        texture.m_Name = name;
        texture.m_Index = index;
        texture.m_SamplerIndex = sampler;
        texture.m_Dim = 2;
    }
    // Creates the subshader on the first call and reuses it afterwards, so the passes of one test
    // share one analysis and can conflict with each other.
    SerializedPass& NewPass() { return AddPass(Description().m_SubShaders.empty() ? Description().m_SubShaders.emplace_back() : Description().m_SubShaders[0], "P"); }
    static SerializedSubProgram& Vertex(SerializedPass& pass) { return pass.m_Programs[1].m_SubPrograms[0]; }
    static SerializedSubProgram& Fragment(SerializedPass& pass) { return pass.m_Programs[2].m_SubPrograms[0]; }
    int Analyze()
    {
        m_Shader->OnLoaded(0);
        EXPECT_TRUE(m_Shader->IsSupported());
        return m_Shader->GetRuntimeShader()->GetSubShader(0).m_PerDrawStatus;
    }

    Shader* m_Shader = nullptr;
};

TEST_F(PerMaterialBufferAnalysisTest, IncompatibleLayoutsGiveTheirStatus)
{
    // The builders capture nothing, so they convert to plain function pointers and work on the
    // fixture passed to them.
    const struct
    {
        const char* what;
        void (*build)(PerMaterialBufferAnalysisTest& test);
        int status;
    } cases[] = {
        {"buffer sizes differ",
         [](PerMaterialBufferAnalysisTest& t) {
             // The first pass sets the shader's buffer size to 64; the second brings 80 and fails
             // the comparison.
             AddVector(AddBuffer(Fragment(t.NewPass()), "NuvroPerMaterial", 64).m_VectorParams, "_Color", 0);
             AddVector(AddBuffer(Fragment(t.NewPass()), "NuvroPerMaterial", 80).m_VectorParams, "_Color", 0);
         },
         14},
        {"loose uniforms",
         [](PerMaterialBufferAnalysisTest& t) { AddVector(Fragment(t.NewPass()).m_VectorParams, "_Color", 0); }, 10},
        {"built-in textures in two stages",
         [](PerMaterialBufferAnalysisTest& t) {
             // The vertex texture sets the remembered stage, then the fragment texture finds a
             // different one.
             SerializedPass& pass = t.NewPass();
             AddTexture(Vertex(pass), "nuvro_Lightmap", 0);
             AddTexture(Fragment(pass), "nuvro_SpecCube0", 1);
         },
         11},
        {"property in another buffer",
         [](PerMaterialBufferAnalysisTest& t) { AddVector(AddBuffer(Fragment(t.NewPass()), "Globals", 16).m_VectorParams, "_Color", 0); }, 9},
        {"per-draw value outside its buffer",
         [](PerMaterialBufferAnalysisTest& t) { AddVector(AddBuffer(Fragment(t.NewPass()), "Globals", 16).m_VectorParams, "nuvro_LODFade", 0); }, 8},
        {"integer-free base type",
         [](PerMaterialBufferAnalysisTest& t) { AddVector(AddBuffer(Fragment(t.NewPass()), "NuvroPerMaterial", 16).m_VectorParams, "_Color", 0, 3); }, 13},
    };
    for (const auto& c : cases)
    {
        // A new shader for each case, so that passes and properties of the case before do not mix
        // in.
        m_Shader = AddShader("Custom/Material");
        Declare("_Color", 0);
        c.build(*this);
        EXPECT_EQ(c.status, Analyze()) << c.what;
        EXPECT_FALSE(m_Shader->IsPerMaterialCompatible()) << c.what;
    }
}

TEST_F(PerMaterialBufferAnalysisTest, LayoutTakesEachPropertyOnceAtItsFirstOffset)
{
    Declare("_Color", 0);
    Declare("_Gloss", 2);
    Declare("_MainTex", 4);
    SerializedSubProgram& first = Fragment(NewPass());
    ConstantBuffer& one = AddBuffer(first, "NuvroPerMaterial", 32, 3);
    AddVector(one.m_VectorParams, "_Color", 0);
    AddTexture(first, "_MainTex", 2, 1);
    AddTexture(first, "nuvro_Lightmap", 4, 2);
    SerializedSubProgram& second = Fragment(NewPass());
    ConstantBuffer& two = AddBuffer(second, "NuvroPerMaterial", 32, 3);
    // _Gloss has type 1, so its entry is marked integer. _Color returns at 16 but is already
    // listed at 0.
    AddVector(two.m_VectorParams, "_Gloss", 0, 1);
    AddVector(two.m_VectorParams, "_Color", 16);
    AddTexture(second, "_MainTex", 5);
    AddTexture(second, "_Undeclared", 6);
    EXPECT_EQ(0, Analyze());
    EXPECT_TRUE(m_Shader->IsPerMaterialCompatible());
    EXPECT_EQ(32, m_Shader->GetPerMaterialBufferSize());

    const dynamic_array<Shader::PerMaterialLayoutEntry>& layout = m_Shader->GetPerMaterialLayout();
    ASSERT_EQ(2u, layout.size());
    // The order follows the name IDs, not the offsets, so the loop below tells entries apart by
    // name and not by position.
    EXPECT_LT(layout[0].name, layout[1].name);
    for (const Shader::PerMaterialLayoutEntry& entry : layout)
    {
        if (entry.name == GetPropertyNameID("_Color"))
        {
            EXPECT_EQ(0, entry.offset);
            EXPECT_FALSE(entry.integer);
        }
        else
            EXPECT_TRUE(entry.integer);
    }
    EXPECT_EQ(1, m_Shader->GetPerMaterialTextures().count);

    const RuntimeSubShader& subShader = m_Shader->GetRuntimeShader()->GetSubShader(0);
    const RuntimeSubProgram& firstVariant = subShader.GetPass(0).m_State.programs[2]->GetSubProgram(0);
    EXPECT_EQ(3, firstVariant.perMaterialBufferSlot);
    // nuvro_Lightmap has slot 2; its sampler 2 and register 4 pack to 131076.
    EXPECT_EQ(2 * 65536 + 4, firstVariant.builtinTextures[2]);
    EXPECT_EQ(1, firstVariant.builtinTextureCount);
    ASSERT_EQ(1, firstVariant.materialTextureCount);
    EXPECT_EQ(0, firstVariant.materialTextures[0].tableIndex);
    EXPECT_EQ(2, firstVariant.materialTextures[0].textureRegister);
    EXPECT_EQ(1, firstVariant.materialTextures[0].samplerIndex);
}

// With no buffer the size keeps its initial -1 and the layout stays empty, yet nothing sets an
// error.
TEST_F(PerMaterialBufferAnalysisTest, WithoutAnyBufferTheSubShaderCanStillBeCompatible)
{
    Declare("_MainTex", 4);
    AddTexture(Fragment(NewPass()), "_MainTex", 0);
    EXPECT_EQ(0, Analyze());
    EXPECT_TRUE(m_Shader->IsPerMaterialCompatible());
    EXPECT_EQ(-1, m_Shader->GetPerMaterialBufferSize());
    EXPECT_TRUE(m_Shader->GetPerMaterialLayout().empty());
}

TEST_F(PerMaterialBufferAnalysisTest, MoreThanSixtyFourMaterialTexturesEndTheAnalysis)
{
    SerializedSubProgram& variant = Fragment(NewPass());
    // Textures 0 to 63 fill the table; the 65th finds no room and ends the analysis, so the count
    // stays at 64.
    for (int i = 0; i < 65; ++i)
    {
        const std::string name = "_Tex" + std::to_string(i);
        Declare(name.c_str(), 4);
        AddTexture(variant, name.c_str(), i);
    }
    EXPECT_EQ(kPerMaterialTooManyTextures, Analyze());
    EXPECT_FALSE(m_Shader->IsPerMaterialCompatible());
    EXPECT_EQ(Shader::kMaxPerMaterialTextures, m_Shader->GetPerMaterialTextures().count);
}
} // namespace
