#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// One line per thing the path did, in order: camera events, applied passes (with the
// light properties of the shading passes), stencil states bound, nodes and quads drawn.
std::vector<std::string> s_Log;

// A node draw with the number of colour targets bound for it.
void LogNodeDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int)
{
    s_Log.push_back("node " + std::to_string(nodeIndex) + " targets " + std::to_string(GetGfxDevice().GetActiveRenderTargetCount()));
}

alignas(8) char s_DeferredShaderStandIns[4][8];
Shader* DeferredStandInShader(int i) { return reinterpret_cast<Shader*>(s_DeferredShaderStandIns[i]); }
int32_t s_ShadingMaterialObject = 0;

float SheetFloat(const ShaderPassContext& context, const char* name)
{
    const int index = context.properties.FindPropertyIndex(GetPropertyNameID(name), kShaderPropFloat);
    return index >= 0 ? context.properties.GetFloat(index) : -1.0f;
}

std::string DescribeStencil(const GfxStencilState& state, int reference)
{
    if (!state.stencilEnable)
        return "stencil off";
    return "stencil ref " + std::to_string(reference) + " read " + std::to_string(state.readMask) + " write " + std::to_string(state.writeMask) + " func " +
           std::to_string(state.stencilFuncFront) + " pass " + std::to_string(state.stencilPassOpFront) + " zfail " + std::to_string(state.stencilZFailOpFront);
}

class DeferredRenderLoopTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
        RegisterShaderClasses();
        RegisterMaterialClass();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        s_Log.clear();
        InstallCameraRenderLoops();
        SetRenderLoopPasses(&GetForwardRenderLoopPasses());
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = ~0u;
        SetRenderBufferManager(&pool);
        InstallCameraRenderTargetFunctions();
        settings = MakeObject<GraphicsSettings>();
        SetManagerInContext(kGraphicsSettings, settings);

        // The deferred shading shader: pass 0 lights, pass 1 is the LDR final pass.
        shadingShader = MakeObject<Shader>();
        settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredShading).m_Shader = PPtr<Object>(shadingShader->GetInstanceID());
        materials.loopShaders[shadingShader] = TestLoopShader::Forward({0, 0});
        shadingData = new SharedMaterialData();
        materials.loopMaterials[shadingData].shader = shadingShader;
        shadingMaterial.sharedData = shadingData;
        GameObject* materialObject = MakeGameObject("deferred shading material");
        materials.skyObjects[materialObject] = &shadingMaterial;
        s_ShadingMaterialObject = materialObject->GetInstanceID();
        BuiltinShaderMaterialServices services;
        services.getActivePassCount = [](int32_t) { return 2; };
        services.createMaterial = [](int32_t) { return s_ShadingMaterialObject; };
        SetBuiltinShaderMaterialServices(services);

        // The stencil-write material of the mark passes.
        stencilShader = DeferredStandInShader(3);
        materials.loopShaders[stencilShader] = TestLoopShader::Forward({0});
        stencilData = new SharedMaterialData();
        materials.loopMaterials[stencilData].shader = stencilShader;
        stencilMaterial.sharedData = stencilData;
        materials.skyObjects[Material::GetStencilWriteMaterial()] = &stencilMaterial;

        materials.onApply = [this](const ShaderPassContext& context, int pass) {
            const TestAppliedPass& applied = materials.appliedPasses.back();
            if (applied.material == shadingData && pass == 0)
                s_Log.push_back("light pass quad " + std::to_string(int(SheetFloat(context, "_LightAsQuad"))) + " blend " +
                                std::to_string(int(SheetFloat(context, "_SrcBlend"))) + "/" + std::to_string(int(SheetFloat(context, "_DstBlend"))));
            else if (applied.material == shadingData)
                s_Log.push_back("final pass " + std::to_string(pass));
            else if (applied.material == stencilData)
                s_Log.push_back("mark pass");
            else
                s_Log.push_back("object pass " + std::to_string(pass));
        };
        device.onCall = [this](const char* call) {
            const std::string name = call;
            if (name == "SetStencilState")
                s_Log.push_back(DescribeStencil(device.GetBoundStencilState(), device.GetBoundStencilRef()));
            else if (name == "ImmediateEnd")
                s_Log.push_back("quad");
        };
        GetCameraRenderHooks().runCommandBuffers = [](Camera&, int event) { s_Log.push_back("event " + std::to_string(event)); };

        camera = MakeRenderCamera();
        GetRenderManager()->SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        device.onCall = nullptr;
        materials.onApply = nullptr;
        RenderTexture::SetActive(nullptr);
        if (slot != nullptr)
            slot->Release();
        GetRenderManager()->SetCurrentCamera(nullptr);
        pool.Cleanup();
        ReleaseSharedMaterialData(shadingData);
        ReleaseSharedMaterialData(stencilData);
        for (SharedMaterialData* material : materialsMade)
            delete material;
        Material::ForgetBuiltinMaterials();
        SetBuiltinShaderMaterialServices(BuiltinShaderMaterialServices());
        SetManagerInContext(kGraphicsSettings, nullptr);
        SetRenderBufferManager(nullptr);
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
        SetRenderLoopPasses(nullptr);
        UninstallCameraRenderLoops();
    }

    // A material of a shader whose deferred subshader has one DEFERRED pass, or (deferred
    // false) a forward-only shader.
    SharedMaterialData* MakeMaterial(int shaderIndex, bool deferred)
    {
        SharedMaterialData* material = new SharedMaterialData();
        materialsMade.push_back(material);
        materials.loopMaterials[material].shader = DeferredStandInShader(shaderIndex);
        TestLoopShader shader = TestLoopShader::Forward({deferred ? kLightModeDeferred : 4});
        if (deferred)
            shader.pathSubShaders[kSubShaderDeferred] = 0;
        materials.loopShaders[DeferredStandInShader(shaderIndex)] = shader;
        return material;
    }
    RenderLoopContext& MakeContext(const std::vector<SharedMaterialData*>& nodeMaterials)
    {
        SharedCameraRenderData* data = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        data->mainQueue.nodes.resize(nodeMaterials.size());
        data->mainQueue.filledCount = uint32_t(nodeMaterials.size());
        entries.resize(nodeMaterials.size());
        for (size_t i = 0; i < nodeMaterials.size(); ++i)
        {
            RenderNode& node = data->mainQueue.nodes[i];
            node.materialCount = 1;
            entries[i] = {AcquireSharedMaterialData(nodeMaterials[i]), -1};
            node.materialEntries = &entries[i];
            const Vector3f position(float(i), 0, 5);
            node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
            node.localToWorld.SetTranslate(position);
            node.draw = &LogNodeDraw;
        }
        RenderLoopContext* context = CreateRenderLoopContext(*camera, *data, slot);
        data->Release();
        context->viewMatrix = camera->GetWorldToCameraMatrix();
        context->cameraPosition = camera->GetPosition();
        BuildRenderObjectLists(*context, nullptr, 0);
        return *context;
    }
    static ActiveLight& AddLight(SharedCameraRenderData& shared, int type, bool intersectsNear, bool intersectsFar)
    {
        ActiveLight& active = shared.lights.Append();
        active.light = new SharedLightData();
        active.light->type = type;
        active.type = type;
        active.cullingMask = 0xFFFFFFFFu;
        active.onScreen = 1;
        active.intersectsNear = intersectsNear ? 1 : 0;
        active.intersectsFar = intersectsFar ? 1 : 0;
        active.range = 2.0f;
        active.screenRects[0] = active.screenRects[1] = Rectf(0, 0, 1, 1);
        return active;
    }

    RenderBufferManager pool;
    GraphicsSettings* settings = nullptr;
    Shader* shadingShader = nullptr;
    Shader* stencilShader = nullptr;
    SharedMaterialData* shadingData = nullptr;
    SharedMaterialData* stencilData = nullptr;
    TestSkyMaterial shadingMaterial;
    TestSkyMaterial stencilMaterial;
    Camera* camera = nullptr;
    RenderLoopContext* slot = nullptr;
    std::vector<RenderNodeMaterialEntry> entries;
    std::vector<SharedMaterialData*> materialsMade;
};

// An LDR camera: the G-buffer pass draws the object that has a deferred pass with the
// G-buffer stencil, the other lights and then the main light draw with the stencil their
// plans name (a mark pass first for the light whose volume lies between the planes), and
// the final pass turns the light buffer into the target. The forward-only object is
// handed back.
TEST_F(DeferredRenderLoopTest, TheGBufferThenTheLightsThenTheFinalPassWithThePlannedStates)
{
    SharedMaterialData* deferred = MakeMaterial(0, true);
    SharedMaterialData* forwardOnly = MakeMaterial(1, false);
    RenderLoopContext& context = MakeContext({deferred, forwardOnly});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    shared.lights.hasMainLight = 1;
    AddLight(shared, kLightDirectional, false, false);
    AddLight(shared, kLightPoint, true, true);   // spans the view: a quad
    AddLight(shared, kLightPoint, false, false); // wholly inside: marked first
    ASSERT_EQ(context.opaque.size(), 2u);

    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);

    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(leftovers[0].nodeIndex, 1u);
    // 192: a G-buffer pixel of an object lit neither by a lightmap nor by probes.
    const std::string gbufferStencil = "stencil ref 192 read 255 write 207 func 8 pass 2 zfail 0";
    const std::string lightStencil = "stencil ref 128 read 128 write 255 func 3 pass 0 zfail 0";
    const std::vector<std::string> expected = {
        "event 4", "object pass 0", gbufferStencil, "node 0 targets 4", "event 5",
        "event 6",
        // The quad light.
        "light pass quad 1 blend 2/0", lightStencil, "quad",
        // The marked light: its volume inverts bit 4 behind its faces, then the light
        // draws where bit 4 is set and clears it again (its volume mesh is not loaded here).
        "mark pass", "stencil ref 192 read 255 write 16 func 8 pass 0 zfail 5",
        "light pass quad 0 blend 2/0", "stencil ref 144 read 144 write 16 func 3 pass 1 zfail 1",
        // The main light.
        "light pass quad 1 blend 2/0", lightStencil, "quad",
        "stencil off", "event 7",
        "event 8", "final pass 1", "quad", "event 9",
    };
    EXPECT_EQ(s_Log, expected);
}

// A deferred shading shader of one pass gives no material: nothing is drawn, nothing is
// handed back.
TEST_F(DeferredRenderLoopTest, AShadingShaderWithOnePassDrawsNothing)
{
    BuiltinShaderMaterialServices services;
    services.getActivePassCount = [](int32_t) { return 1; };
    services.createMaterial = [](int32_t) { return s_ShadingMaterialObject; };
    SetBuiltinShaderMaterialServices(services);
    materials.loopShaders[shadingShader] = TestLoopShader::Forward({0});
    SharedMaterialData* deferred = MakeMaterial(0, true);
    SharedMaterialData* forwardOnly = MakeMaterial(1, false);
    RenderLoopContext& context = MakeContext({deferred, forwardOnly});
    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    LogCapture log;
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
    EXPECT_EQ(log.Count("This custom render path shader needs to have at least 2 passes."), 1);
    EXPECT_TRUE(leftovers.empty());
    EXPECT_TRUE(s_Log.empty());
}
} // namespace
