#pragma once
// Test support of the terrain classes: game objects with the terrain, terrain data and
// terrain layer classes, textures, meshes, mesh renderers, shaders and materials
// registered, the shader registry, a time manager on a fake clock, the terrain manager
// and the recording device.

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/Public/TerrainShaderProperties.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

class TerrainTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterRenderTextureClass();
        RegisterMeshClass();
        RegisterRendererClass();
        RegisterMeshFilterClass();
        RegisterMeshRendererClass();
        RegisterShaderClasses();
        RegisterMaterialClass();
        RegisterScriptMapperClass();
        RegisterTimeManagerClass();
        RegisterTerrainDataClass();
        RegisterTerrainLayerClass();
        RegisterTerrainClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ResetTextureIDRegistry();
        ResetGraphicsCaps();
        Texture::InitializeClass();
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        GetGraphicsCaps().maxTextureSize = 4096;
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        m_Mapper = NewObject<ScriptMapper>();
        SetManagerInContext(kScriptMapper, m_Mapper);
        m_Time = NewObject<TimeManager>();
        SetManagerInContext(kTimeManager, m_Time);
        m_Time->SetClock(&m_Clock);
        CreateTerrainManager();
        ClearLogMessageOnceSet();
        // The default material's shader, so that terrains draw without complaint.
        m_StandardShader = MakeShader("Nature/Terrain/Standard", true);
    }
    void TearDown() override
    {
        // Game objects first (their terrains unbind), then the assets, then the services.
        DestroyCreatedGameObjects();
        for (size_t i = m_Assets.size(); i-- > 0;)
            if (Object::IDToPointer(m_AssetIDs[i]) == m_Assets[i])
                Object::DestroyPersistentAware(m_Assets[i]);
        m_Assets.clear();
        m_AssetIDs.clear();
        DestroyTerrainManager();
        // Its names were interned in this test's registry.
        DestroyTerrainShaderProperties();
        SetManagerInContext(kTimeManager, nullptr);
        Object::DestroyPersistentAware(m_Time);
        SetManagerInContext(kScriptMapper, nullptr);
        Object::DestroyPersistentAware(m_Mapper);
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        FastPropertyName::CleanupRegistry();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        Texture::CleanupClass();
        ResetGfxDeviceServices();
        ResetGraphicsCaps();
        ClearLogMessageOnceSet();
        GameObjectTest::TearDown();
        UnregisterTerrainMessages();
    }

    // A terrain data with a heightmap of the resolution, loaded as code-created data is.
    TerrainData* MakeTerrainData(int resolution = 33)
    {
        TerrainData* data = Keep(NewObject<TerrainData>());
        data->ResetToDefaults();
        data->GetHeightmap().SetResolution(resolution);
        data->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return data;
    }
    // A terrain on a new game object, enabled and active when `activate`.
    Terrain* MakeTerrain(TerrainData* data, bool activate = true)
    {
        GameObject* gameObject = MakeGameObject("Terrain");
        Terrain* terrain = Add<Terrain>(gameObject);
        terrain->ResetToDefaults();
        terrain->SetTerrainData(data != nullptr ? data->GetInstanceID() : 0);
        if (activate)
            gameObject->Activate();
        return terrain;
    }
    Shader* MakeShader(const char* name, bool registered)
    {
        Shader* shader = Keep(NewObject<Shader>());
        shader->SetName(name);
        if (registered)
            m_Mapper->AddShader(*shader);
        return shader;
    }
    // Lets shaders made by MakeParsedShader run: their stand-in programs are made for this
    // device kind.
    void UseShaderPrograms(RecordingGfxDevice& device)
    {
        device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    // A registered, parsed shader (after UseShaderPrograms): a "SplatCount" tag (none when
    // null), dependencies (name, shader name) and properties (name, serialized type:
    // 0 colour, 2 float, 4 texture).
    Shader* MakeParsedShader(const char* name, const char* splatCount, std::initializer_list<std::pair<const char*, const char*>> dependencies = {},
                             std::initializer_list<std::pair<const char*, int>> properties = {})
    {
        Shader* shader = MakeShader(name, true);
        SerializedShader& form = *shader->GetParsedForm();
        form.m_Name = name;
        for (const auto& [from, to] : dependencies)
            form.m_Dependencies.push_back({from, to});
        for (const auto& [property, type] : properties)
        {
            SerializedProperty& entry = form.m_PropInfo.m_Props.emplace_back();
            entry.m_Name = property;
            entry.m_Type = type;
        }
        SerializedSubShader& subShader = form.m_SubShaders.emplace_back();
        if (splatCount != nullptr)
            subShader.m_Tags.m_Tags[ShaderTag::GetTagID("SplatCount")] = ShaderTag::GetTagID(splatCount);
        SerializedPass& pass = subShader.m_Passes.emplace_back();
        pass.m_State.m_Name = "MAIN";
        for (int stage : {1, 2})
        {
            pass.m_ProgramMask |= 1u << stage;
            SerializedSubProgram& variant = pass.m_Programs[stage].m_SubPrograms.emplace_back();
            variant.m_GpuProgramType = stage == 1 ? kGpuProgramMetalVertex : kGpuProgramMetalFragment;
            variant.m_ShaderHardwareTier = 3;
        }
        shader->OnLoaded(0);
        return shader;
    }
    // Destroyed at tear-down unless the test destroyed it first.
    template<typename T>
    T* Keep(T* object)
    {
        m_Assets.push_back(object);
        m_AssetIDs.push_back(object->GetInstanceID());
        return object;
    }
    // Steps the time manager's frame count by `frames`.
    void StepFrames(int frames) { FrameStepper(m_Clock, *m_Time).StepFrames(frames, 0.01); }

    // The object's type tree and stream bytes, as a file stores them.
    static void StoreObject(Object& object, TypeTree& tree, dynamic_array<uint8_t>& bytes)
    {
        TypeTreeTransfer build(tree, 0, &object, 0);
        build.BeginField("Base", object.GetTypeInfo()->className, &object, 0);
        object.BuildTypeTree(build);
        build.EndField();
        StreamWriteTransfer writer(0);
        object.WriteToStream(writer);
        bytes.assign(writer.GetData().begin(), writer.GetData().end());
    }

    RecordingGfxDevice m_Device;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_StandardShader = nullptr;
    TimeManager* m_Time = nullptr;
    FakeClock m_Clock;
    std::vector<Object*> m_Assets;
    std::vector<int32_t> m_AssetIDs;
};

// With the camera class and what the terrain's hidden cameras need: a screen size, shaders
// drawing on the test's device, render textures of every format up to 4096 and the global
// pass context.
class TerrainCameraTest : public TerrainTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TerrainTest::RegisterMoreTestClasses();
        RegisterCameraClass();
    }
    void SetUp() override
    {
        TerrainTest::SetUp();
        SetCameraScreenSizeFunction([] { return Vector2f(100, 100); });
        UseShaderPrograms(ShaderDevice());
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        for (uint32_t& word : GetGraphicsCaps().formatUsage)
            word = ~0u;
        ShaderPassContext::CreateGlobal();
    }
    void TearDown() override
    {
        ShaderPassContext::DestroyGlobal();
        TerrainTest::TearDown();
        SetCameraScreenSizeFunction(nullptr);
    }
    // The device the test's shaders draw on.
    virtual RecordingGfxDevice& ShaderDevice() { return m_Device; }
};
