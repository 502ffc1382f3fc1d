#pragma once
// Test support for materials: the runtime shader fixture with the material class, a
// loaded error shader, and shaders built from a small table of properties.

#include <initializer_list>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/Asset/RuntimeShaderTestSupport.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/NuvroPropertySheet.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace material_test
{
// Property kinds of a shader description.
enum PropertyKind
{
    kColor = 0,
    kVector = 1,
    kFloat = 2,
    kRange = 3,
    kTexture = 4,
};

struct PropertyDecl
{
    const char* name;
    int kind;
    float value;
};

class MaterialTest : public runtime_shader_test::RuntimeShaderTest
{
protected:
    void RegisterTestClasses() override
    {
        RuntimeShaderTest::RegisterTestClasses();
        RegisterMaterialClass();
    }
    void SetUp() override
    {
        RuntimeShaderTest::SetUp();
        ShaderPassContext::CreateGlobal();
        m_ErrorShader = AddBuiltinShader("Internal-ErrorShader.shader", "Hidden/InternalErrorShader");
        AddPass(m_ErrorShader->GetParsedForm()->m_SubShaders.emplace_back(), "ERROR");
        ASSERT_EQ(m_ErrorShader, Shader::GetErrorShader());
    }
    void TearDown() override
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindAllDerivedObjects(Material::GetTypeStatic(), materials, false);
        for (Object* material : materials)
            Object::DestroyPersistentAware(material);
        Material::ForgetBuiltinMaterials();
        SharedMaterialData::FreePooledRecords();
        SetShaderTextureResolver(nullptr);
        GetLastSetPassState() = LastSetPassState();
        ShaderPassContext::DestroyGlobal();
        RuntimeShaderTest::TearDown();
    }

    // A parsed shader with one subshader of passCount plain passes and the properties.
    Shader* MakeShader(const char* name, std::initializer_list<PropertyDecl> properties, int passCount = 1)
    {
        Shader* shader = AddShader(name);
        SerializedShader& description = *shader->GetParsedForm();
        SerializedSubShader& subShader = description.m_SubShaders.emplace_back();
        for (int i = 0; i < passCount; ++i)
            AddPass(subShader, "PASS");
        for (const PropertyDecl& declared : properties)
        {
            SerializedProperty& property = description.m_PropInfo.m_Props.emplace_back();
            property.m_Name = declared.name;
            property.m_Type = declared.kind;
            property.m_Flags = declared.kind == kColor ? 0x10 : 0; // linear colours: values stay as given
            for (float& component : property.m_DefValue)
                component = declared.value;
            if (declared.kind == kTexture)
                property.m_DefTexture.m_TexDim = 2;
        }
        // Shaders made after the error shader start on its runtime form.
        shader->SetNeedsParse();
        shader->EnsureRuntimeShader();
        EXPECT_TRUE(shader->IsSupported()) << name;
        return shader;
    }

    static int32_t ID(const char* name) { return GetPropertyNameID(name); }

    Shader* m_ErrorShader = nullptr;
};
} // namespace material_test
