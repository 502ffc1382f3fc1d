/*
 * Sets up what a runtime shader build needs and lets a test describe a shader in a few calls.
 * SetUp creates the registries, installs the device and registers the script mapper; TearDown
 * destroys the shaders first and the registries after them. The static helpers fill a description
 * in memory, and Build turns it into a runtime shader through the checked entry point. AddShader
 * and AddBuiltinShader make shaders other descriptions can refer to by name, and the fixture
 * destroys them.
 */
#pragma once
// Test support for the runtime shader: a fixture with a Metal recording device, the
// keyword and tag registries and a script mapper, and builders of small descriptions.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace runtime_shader_test
{
class RuntimeShaderTest : public ObjectModelTest
{
protected:
    // Sets the stage's mask bit along with the variant, because the builder passes over a stage
    // whose bit is clear. Stage 1 gets the Metal vertex type and any other stage the fragment
    // type.
    static SerializedSubProgram& AddVariant(SerializedPass& pass, int stage, const char* keywords = "")
    {
        pass.m_ProgramMask |= 1u << stage;
        SerializedSubProgram& variant = pass.m_Programs[stage].m_SubPrograms.emplace_back();
        variant.m_GpuProgramType = stage == 1 ? kGpuProgramMetalVertex : kGpuProgramMetalFragment;
        variant.m_ShaderHardwareTier = 3;
        ShaderKeywordSet::FromString(keywords, variant.m_KeywordSet);
        return variant;
    }

    // A normal pass with a vertex and a fragment variant; lightMode 0 leaves the tag out.
    static SerializedPass& AddPass(SerializedSubShader& subShader, const char* name, int lightMode = 0, bool vertex = true, bool fragment = true)
    {
        SerializedPass& pass = subShader.m_Passes.emplace_back();
        pass.m_State.m_Name = name;
        if (lightMode != 0)
            pass.m_State.m_Tags.m_Tags[ShaderTagID{kShaderTagLightMode}] = ShaderTagID{lightMode};
        if (vertex)
            AddVariant(pass, 1);
        if (fragment)
            AddVariant(pass, 2);
        return pass;
    }

    // Gives the tag id of a light mode word. It needs the tag registry, so it can be called only
    // between SetUp and TearDown.
    static int LightMode(const char* word)
    {
        return ShaderTag::GetTagID(word).id;
    }

    void RegisterTestClasses() override
    {
        RegisterShaderClasses();
        RegisterScriptMapperClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        InstallShaderGfxDeviceServices();
        ResetGraphicsCaps();
        // The renderer is chosen before the device is installed, and matches the Metal program
        // types that AddVariant sets.
        m_Device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        m_Mapper = NewObject<ScriptMapper>();
        // Name lookups for use passes, fallbacks and dependencies find the shaders that were added
        // to this mapper.
        SetManagerInContext(kScriptMapper, m_Mapper);
        SetGlobalRenderPipelineName("");
        InitPersistentManager();
        ResetBuiltinResourceRegistryForTests();
        GetBuiltinResourceRegistry().RegisterResources();
    }
    void TearDown() override
    {
        // The shaders go before the mapper they were added to, and both go while the device and
        // the registries still exist.
        for (Shader* shader : m_Shaders)
            Object::DestroyPersistentAware(shader);
        Object::DestroyPersistentAware(m_Mapper);
        Shader::HandleErrors();
        Shader::UnloadDefaultShaders();
        ResetBuiltinResourceRegistryForTests();
        CleanupPersistentManager();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        FastPropertyName::CleanupRegistry();
        ObjectModelTest::TearDown();
    }
    // A registered shader whose description the caller fills before it is parsed.
    Shader* AddShader(const char* name)
    {
        Shader* shader = NewObject<Shader>();
        shader->SetName(name);
        shader->GetParsedForm()->m_Name = name;
        m_Mapper->AddShader(*shader);
        m_Shaders.push_back(shader);
        return shader;
    }
    // A registered shader standing for one of the built-in resource file's shaders.
    Shader* AddBuiltinShader(const char* fileName, const char* name)
    {
        // The object is produced under the instance id the registry holds for the file, so that a
        // lookup through the registry arrives at this shader. An id of 0 means the file is not
        // registered and fails the test.
        const int32_t instanceID = GetBuiltinResourceRegistry().GetResourceInstanceID(Shader::GetTypeStatic(), fileName);
        EXPECT_NE(0, instanceID) << fileName;
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), Shader::GetTypeStatic(), instanceID, kMemBaseObject, kCreateObjectDefault));
        shader->SetName(name);
        shader->GetParsedForm()->m_Name = name;
        m_Mapper->AddShader(*shader);
        m_Shaders.push_back(shader);
        return shader;
    }
    // The caller owns the result, which is null if no subshader is left. The dependency list is
    // cleared on each call, so m_Dependencies describes the latest build only.
    RuntimeShader* Build(const SerializedShader& description, Shader* shader = nullptr)
    {
        return CreateRuntimeShaderChecked(description, m_Dependencies, false, shader);
    }

    RecordingGfxDevice m_Device;
    ScriptMapper* m_Mapper = nullptr;
    // Shaders to destroy in TearDown; tests must not delete them.
    std::vector<Shader*> m_Shaders;
    dynamic_array<PPtr<Shader>> m_Dependencies{kMemTempAlloc};
};
} // namespace runtime_shader_test
