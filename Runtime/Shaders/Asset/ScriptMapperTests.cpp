/*
 * Checks the name lookup of the script mapper against real shader objects: the choice between
 * visible and hidden copies, the renamed built-in shaders, the stored form with and without the
 * shader map, and the use-pass lookup. The fixture puts a fresh mapper into the manager context
 * for each test, and its AddShader helper creates, names and registers shaders that TearDown
 * destroys.
 */
#include "Runtime/Shaders/Asset/ScriptMapper.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
class ScriptMapperTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterShaderClasses();
        RegisterScriptMapperClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Both registries are set up before any shader is created and are taken down only after
        // the last one is destroyed in TearDown.
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        m_Mapper = NewObject<ScriptMapper>();
        // FindShaderForUsePass fetches the mapper from this slot and not from m_Mapper, so without
        // this step its lookups would find nothing.
        SetManagerInContext(kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        for (Shader* shader : m_Shaders)
            Object::DestroyPersistentAware(shader);
        Object::DestroyPersistentAware(m_Mapper);
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        FastPropertyName::CleanupRegistry();
        ObjectModelTest::TearDown();
    }
    Shader* AddShader(const char* name, bool hiddenAndUnsaved = false)
    {
        Shader* shader = NewObject<Shader>();
        // The name has to be set before registration, because the mapper copies it then. The hide
        // flags are read at each lookup, so their place matters less.
        shader->SetName(name);
        if (hiddenAndUnsaved)
            shader->SetHideFlags(61);
        m_Mapper->AddShader(*shader);
        m_Shaders.push_back(shader);
        return shader;
    }

    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
};

TEST_F(ScriptMapperTest, AVisibleShaderWinsOverAHiddenCopyInEitherOrder)
{
    Shader* hidden = AddShader("Standard", true);
    Shader* visible = AddShader("Standard");
    EXPECT_EQ(visible, m_Mapper->FindShader("Standard"));

    Shader* visibleFirst = AddShader("Unlit/Color");
    AddShader("Unlit/Color", true);
    EXPECT_EQ(visibleFirst, m_Mapper->FindShader("Unlit/Color"));

    // With only hidden copies, the first is taken; a destroyed shader is skipped.
    Shader* onlyHidden = AddShader("Hidden/Internal", true);
    AddShader("Hidden/Internal", true);
    EXPECT_EQ(onlyHidden, m_Mapper->FindShader("Hidden/Internal"));
    EXPECT_EQ(nullptr, m_Mapper->FindShader("Missing"));
    (void)hidden;
}

TEST_F(ScriptMapperTest, OldBuiltinNamesFindTheirNewNames)
{
    // This is the only shader registered, and under its new name, so the old names below can reach
    // it only through the legacy table.
    Shader* diffuse = AddShader("Legacy Shaders/Diffuse");
    struct Case
    {
        const char* name;
        const char* mapped;
    } cases[] = {
        {"Diffuse", "Legacy Shaders/Diffuse"},
        {" Diffuse", "Legacy Shaders/Diffuse"},
        {"Diffuse ", nullptr},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
        {"Legacy Shaders/Diffuse", nullptr},
    };
    for (const Case& c : cases)
    {
        const char* mapped = ScriptMapper::MapLegacyShaderName(c.name);
        if (c.mapped == nullptr)
            EXPECT_EQ(nullptr, mapped) << c.name;
        else
            EXPECT_STREQ(c.mapped, mapped) << c.name;
    }
    EXPECT_EQ(diffuse, m_Mapper->FindShader("Diffuse"));
    EXPECT_EQ(diffuse, m_Mapper->FindShader(" Diffuse"));
    EXPECT_EQ(nullptr, m_Mapper->FindShader("Diffuse "));
}

TEST_F(ScriptMapperTest, ReadingRebuildsTheNameIndexAndTheOptionCanLeaveShadersOut)
{
    Shader* standard = AddShader("Standard");
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Mapper, bytes, 0);

    ScriptMapper* back = NewObject<ScriptMapper>();
    // The second mapper never had AddShader called, so finding the shader by name proves that the
    // read rebuilt the index.
    ReadObjectFromBytes(*back, bytes, 0);
    EXPECT_EQ(standard, back->FindShader("Standard"));
    EXPECT_EQ(1u, back->GetObjectToName().size());

    dynamic_array<uint8_t> without;
    // m_PreloadShaders is still false, so the option leaves the map out. The read below passes the
    // same option, as it would otherwise look for the map in the single byte written.
    WriteObjectToBytes(*m_Mapper, without, 0x2000000);
    EXPECT_EQ(1u, without.size()); // only the flag
    ScriptMapper* empty = NewObject<ScriptMapper>();
    ReadObjectFromBytes(*empty, without, 0x2000000);
    EXPECT_TRUE(empty->GetObjectToName().empty());
    EXPECT_EQ(nullptr, empty->FindShader("Standard"));
    Object::DestroyPersistentAware(back);
    Object::DestroyPersistentAware(empty);
}

TEST_F(ScriptMapperTest, UsePassLookupAddsTheShaderToTheDependencies)
{
    Shader* base = AddShader("Legacy Shaders/VertexLit");
    dynamic_array<PPtr<Shader>> dependencies(kMemTempAlloc);
    // The mapper knows the shader, but the dependency list is still empty, and with searchListOnly
    // set only the list counts.
    EXPECT_EQ(nullptr, FindShaderForUsePass("VertexLit", dependencies, true));
    EXPECT_EQ(base, FindShaderForUsePass("VertexLit", dependencies, false));
    // The same shader reached by its new name must not be appended again, hence the single entry
    // expected below.
    EXPECT_EQ(base, FindShaderForUsePass("Legacy Shaders/VertexLit", dependencies, false));
    ASSERT_EQ(1u, dependencies.size());
    EXPECT_EQ(base->GetInstanceID(), dependencies[0].GetInstanceID());
    // Now the list alone is enough: the entry appended above matches through the newer name of "
    // VertexLit".
    EXPECT_EQ(base, FindShaderForUsePass(" VertexLit", dependencies, true));
    EXPECT_EQ(nullptr, FindShaderForUsePass("Other", dependencies, false));
}
} // namespace
