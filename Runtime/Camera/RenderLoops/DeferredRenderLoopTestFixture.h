#pragma once
// Test support for the deferred paths: a camera over the test material queries and the
// recording device, with the graphics settings' deferred shading (and light pre-pass)
// shader set to a stand-in of two passes, the stencil-write material, and a log of what
// the path did in order: camera events, applied passes, stencil states bound, nodes and
// quads drawn.

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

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

// One line per thing the path did, in order: camera events, applied passes (with the
// light properties of the shading passes), stencil states bound, nodes and quads drawn.
inline std::vector<std::string> s_Log;

// A node draw with the number of colour targets bound for it.
inline void LogNodeDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int)
{
    // The count is read from the device at the moment of the draw, so it tells a G-buffer draw
    // from a forward one: node 0 drawn with four colours bound logs "node 0 targets 4".
    s_Log.push_back("node " + std::to_string(nodeIndex) + " targets " + std::to_string(GetGfxDevice().GetActiveRenderTargetCount()));
}

// Raw storage whose addresses serve as shader identities, the keys of materials.loopShaders. No
// Shader is constructed here, so these pointers may be compared and looked up but not
// dereferenced. Slot 3 belongs to the stencil-write shader, which leaves 0 to 2 for the materials
// a test makes.
alignas(8) inline char s_DeferredShaderStandIns[4][8];
inline Shader* DeferredStandInShader(int i) { return reinterpret_cast<Shader*>(s_DeferredShaderStandIns[i]); }
// Instance IDs the createMaterial lambda in SetUp reads; it captures nothing, so they cannot be
// fixture members. Each SetUp writes them again.
inline int32_t s_ShadingMaterialObject = 0;
inline int32_t s_LegacyShader = 0;
inline int32_t s_LegacyMaterialObject = 0;

// Gives -1 for a property the pass context does not hold, so a value that was never set shows up
// in the log as -1 instead of passing for 0.
inline float SheetFloat(const ShaderPassContext& context, const char* name)
{
    const int index = context.properties.FindPropertyIndex(GetPropertyNameID(name), kShaderPropFloat);
    return index >= 0 ? context.properties.GetFloat(index) : -1.0f;
}

// A disabled state drops its reference and masks, so all disabled states log alike. An enabled one
// prints raw enum numbers for the front face; a difference in the back face does not show.
// Reference 5, read mask 15, write mask 0, function 3 and operations 0 give "stencil ref 5 read 15
// write 0 func 3 pass 0 zfail 0".
inline std::string DescribeStencil(const GfxStencilState& state, int reference)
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
        // Every usage bit is set for every format, so no test depends on a format being
        // unsupported by default. TearDown puts a default GraphicsCaps back.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = ~0u;
        // The manager is a fixture member registered globally, so TearDown has to clear the
        // registration before the fixture is destroyed.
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
        // A plain GameObject stands for the material object: it supplies a real instance ID for
        // createMaterial to return, and skyObjects maps it to the TestSkyMaterial that carries the
        // shared data.
        GameObject* materialObject = MakeGameObject("deferred shading material");
        materials.skyObjects[materialObject] = &shadingMaterial;
        s_ShadingMaterialObject = materialObject->GetInstanceID();
        // The light pre-pass's shader: pass 0 lights an LDR camera, pass 1 an HDR one.
        legacyShader = MakeObject<Shader>();
        s_LegacyShader = legacyShader->GetInstanceID();
        settings->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred).m_Shader = PPtr<Object>(s_LegacyShader);
        materials.loopShaders[legacyShader] = TestLoopShader::Forward({0, 0});
        legacyData = new SharedMaterialData();
        materials.loopMaterials[legacyData].shader = legacyShader;
        legacyMaterial.sharedData = legacyData;
        GameObject* legacyObject = MakeGameObject("light pre-pass material");
        materials.skyObjects[legacyObject] = &legacyMaterial;
        s_LegacyMaterialObject = legacyObject->GetInstanceID();
        BuiltinShaderMaterialServices services;
        // Two passes for any shader just meets kDeferredShadingMinimumPasses; a test of the
        // too-few-passes case has to install its own services.
        services.getActivePassCount = [](int32_t) { return 2; };
        // Any shader other than the light pre-pass's gets the shading material, so a test that
        // sets a further built-in shader needs its own createMaterial to tell the two apart.
        services.createMaterial = [](int32_t shader) { return shader == s_LegacyShader ? s_LegacyMaterialObject : s_ShadingMaterialObject; };
        SetBuiltinShaderMaterialServices(services);

        // The stencil-write material of the mark passes.
        stencilShader = DeferredStandInShader(3);
        materials.loopShaders[stencilShader] = TestLoopShader::Forward({0});
        stencilData = new SharedMaterialData();
        materials.loopMaterials[stencilData].shader = stencilShader;
        stencilMaterial.sharedData = stencilData;
        materials.skyObjects[Material::GetStencilWriteMaterial()] = &stencilMaterial;

        // Passes are told apart by the shared data pointer of the newest applied pass, so that
        // entry must be recorded before this callback runs. Data the fixture does not own itself
        // counts as an object's. A light drawn as a quad with both blend factors 1 logs "light
        // pass quad 1 blend 1/1".
        materials.onApply = [this](const ShaderPassContext& context, int pass) {
            const TestAppliedPass& applied = materials.appliedPasses.back();
            if (applied.material == shadingData && pass == 0)
                s_Log.push_back("light pass quad " + std::to_string(int(SheetFloat(context, "_LightAsQuad"))) + " blend " +
                                std::to_string(int(SheetFloat(context, "_SrcBlend"))) + "/" + std::to_string(int(SheetFloat(context, "_DstBlend"))));
            else if (applied.material == shadingData)
                s_Log.push_back("final pass " + std::to_string(pass));
            else if (applied.material == legacyData)
                s_Log.push_back("pre-pass light pass " + std::to_string(pass));
            else if (applied.material == stencilData)
                s_Log.push_back("mark pass");
            else
                s_Log.push_back("object pass " + std::to_string(pass));
        };
        // The stencil line is read back from the device, which must have stored the new state
        // before it reports the call. Other device calls leave no line.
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
        // The callbacks capture the fixture, so they go first; the work below then neither logs
        // nor reaches them.
        device.onCall = nullptr;
        materials.onApply = nullptr;
        // No pooled texture may still be active when pool.Cleanup() runs below.
        RenderTexture::SetActive(nullptr);
        // The context's node entries hold references to the materials deleted further down, so it
        // must be released before them.
        if (slot != nullptr)
            slot->Release();
        GetRenderManager()->SetCurrentCamera(nullptr);
        pool.Cleanup();
        ReleaseSharedMaterialData(shadingData);
        ReleaseSharedMaterialData(stencilData);
        ReleaseSharedMaterialData(legacyData);
        // These are deleted outright whatever their reference count, so nothing may hold one past
        // this point.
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
        // The shader entry is keyed by shaderIndex and overwritten on each call, so materials with
        // the same index share the latest definition: MakeMaterial(0, true) followed by
        // MakeMaterial(0, false) leaves both forward-only. Use different indices to mix the two
        // kinds in one test.
        SharedMaterialData* material = new SharedMaterialData();
        materialsMade.push_back(material);
        materials.loopMaterials[material].shader = DeferredStandInShader(shaderIndex);
        TestLoopShader shader = TestLoopShader::Forward({deferred ? kLightModeDeferred : 4});
        if (deferred)
            shader.pathSubShaders[kSubShaderDeferred] = 0;
        materials.loopShaders[DeferredStandInShader(shaderIndex)] = shader;
        return material;
    }
    // A material of a shader whose pre-pass subshader has a PREPASSBASE and a PREPASSFINAL pass.
    SharedMaterialData* MakePrePassMaterial(int shaderIndex)
    {
        SharedMaterialData* material = new SharedMaterialData();
        materialsMade.push_back(material);
        materials.loopMaterials[material].shader = DeferredStandInShader(shaderIndex);
        // The base pass has index 0 and the final pass index 1, the numbers their "object pass"
        // log lines show.
        TestLoopShader shader = TestLoopShader::Forward({kLightModePrePassBase, kLightModePrePassFinal});
        shader.pathSubShaders[kSubShaderLegacyDeferred] = 0;
        materials.loopShaders[DeferredStandInShader(shaderIndex)] = shader;
        return material;
    }
    RenderLoopContext& MakeContext(const std::vector<SharedMaterialData*>& nodeMaterials)
    {
        // The context made before goes first: its nodes' material entries are the ones
        // refilled below, so it must give back the materials it acquired, not the new ones.
        if (slot != nullptr)
            slot->Release();
        slot = nullptr;
        SharedCameraRenderData* data = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        data->mainQueue.nodes.resize(nodeMaterials.size());
        data->mainQueue.filledCount = uint32_t(nodeMaterials.size());
        // Nodes point into this vector, so it gets its full size before any address is taken and
        // must not be resized while the context lives.
        entries.resize(nodeMaterials.size());
        for (size_t i = 0; i < nodeMaterials.size(); ++i)
        {
            RenderNode& node = data->mainQueue.nodes[i];
            node.materialCount = 1;
            entries[i] = {AcquireSharedMaterialData(nodeMaterials[i]), -1};
            node.materialEntries = &entries[i];
            // Nodes stand one unit apart along x at the same z: index 2 sits at (2, 0, 5), with
            // its box and its matrix at the same place.
            const Vector3f position(float(i), 0, 5);
            node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
            node.localToWorld.SetTranslate(position);
            node.draw = &LogNodeDraw;
        }
        RenderLoopContext* context = CreateRenderLoopContext(*camera, *data, slot);
        // Drops this function's own reference; from here on the data lives through the context.
        data->Release();
        // The camera values go in before the object lists are built, so the build sees this camera
        // and not whatever the new context held.
        context->viewMatrix = camera->GetWorldToCameraMatrix();
        context->cameraPosition = camera->GetPosition();
        BuildRenderObjectLists(*context, nullptr, 0);
        return *context;
    }
    // The two flags set whether the light's volume counts as crossing the near or far plane; the
    // rest makes it pass as visible, on all layers and over the full screen rectangle. Finish
    // changing the returned light before adding another, since appending may move the earlier
    // ones.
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
    Shader* legacyShader = nullptr;
    SharedMaterialData* legacyData = nullptr;
    TestSkyMaterial legacyMaterial;
    TestSkyMaterial stencilMaterial;
    Camera* camera = nullptr;
    // The context of the latest MakeContext call, released by the next call or by TearDown; a
    // reference returned earlier is dead after that.
    RenderLoopContext* slot = nullptr;
    std::vector<RenderNodeMaterialEntry> entries;
    std::vector<SharedMaterialData*> materialsMade;
};
