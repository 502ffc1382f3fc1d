// The deferred shading path's G-buffer beside the forward loop on the same list:
//   Engine/GBuffer: DoDeferredRenderLoop over 20000 opaque objects of 8 materials without
//   lights: the deferred order, the split between the G-buffer and the forward leftovers,
//   the targets from the pool, and the G-buffer pass's render job (a pass set up per
//   material run, each object's stencil reference and per-object state), then the final
//   pass's quad
//   Forward/OpaqueLoop: DoForwardShaderRenderLoop over the same 20000 objects (entries
//   made from the same shaders, the opaque sort, each object's light block and the draw
//   job with the same batcher)
// Both draw into the recording device with material queries that apply every pass. After
// the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

// Both benchmarks draw one scene that is built on first use and then kept for the life of the
// process. The fixture's constructor registers the engine types, installs its own device, material
// queries and target pool as the engine's globals, and fills one node queue and one object list.
// The render loops ask the queries about shaders and passes, and the answers rest on pointer
// identity and fixed numbers, with no shader asset loaded. The forward run therefore gets the list
// and render context that the deferred run used. The main function runs the benchmarks and looks
// up the two results by name for the summary.
void RegisterGameObjectClasses();

namespace
{
constexpr int kObjects = 20000;
constexpr int kMaterials = 8;
constexpr int kLightModeForwardBasePass = 4;

// Only the addresses matter: an entry's address is cast to a shader pointer and serves as its
// identity, so nothing may read a Shader through it. The first two entries also lend their
// addresses as pass pointers.
alignas(8) char s_Shaders[kMaterials + 1][8];
Shader* StandIn(int i) { return reinterpret_cast<Shader*>(s_Shaders[i]); }
// The last stand-in is the deferred shading shader.
Shader* ShadingStandIn() { return StandIn(kMaterials); }
int32_t s_ShadingMaterialObject = 0;

// The objects' shaders have a forward base pass and a deferred pass in their one
// subshader, which serves both paths; the shading shader has two passes. Every pass applies.
class BenchmarkQueries : public CameraMaterialQueries
{
public:
    Material* AsMaterial(Object* object) override
    {
        // The object behind this ID is really a GameObject, so the cast pointer is only a token.
        // The queries below leave their Material arguments unnamed and unread; one that read a
        // member would be reading GameObject memory.
        return object != nullptr && object->GetInstanceID() == s_ShadingMaterialObject ? reinterpret_cast<Material*>(object) : nullptr;
    }
    SharedMaterialData* AcquireMaterialData(Material&) override { return AcquireSharedMaterialData(shading); }
    int GetPassCount(Material&) override { return 2; }
    bool HasLitPasses(Material&) override { return true; }
    int GetPassLightMode(Material&, int) override { return 0; }
    bool IsPlainPass(Material&, int) override { return true; }
    bool ApplyPass(Material&, int, ShaderPassContext&) override { return true; }
    // Compares addresses, so only the shading material yields a shader here. The scene's eight
    // materials get null; their shader travels in each object's render data instead.
    Shader* GetShader(const SharedMaterialData& material) override { return &material == shading ? ShadingStandIn() : nullptr; }
    int GetShaderRenderQueue(const Shader*) override { return kDefaultShaderRenderQueue; }
    int FindReplacementSubShader(const Shader*, const SharedMaterialData&, int32_t) override { return -1; }
    int GetSubShaderRenderQueue(const Shader*, int) override { return -1; }
    int GetLightingSubShader(const Shader*, int path) override { return path == kSubShaderForward || path == kSubShaderDeferred ? 0 : -1; }
    int GetSubShaderPassCount(const Shader*, int subShader) override { return subShader == 0 ? 2 : 0; }
    // Pass 0 of an object shader is the forward base pass and pass 1 the deferred one, while both
    // passes of the shading shader report light mode 0. Pass pointers are shared between shaders,
    // so a pass address alone does not tell which shader it belongs to.
    bool GetPassDescription(const Shader* shader, int subShader, int pass, ShaderPassDescription& out) override
    {
        if (subShader != 0 || pass < 0 || pass > 1)
            return false;
        out = ShaderPassDescription();
        out.pass = &s_Shaders[pass];
        out.lightMode = shader == ShadingStandIn() ? 0 : (pass == 0 ? kLightModeForwardBasePass : kLightModeDeferred);
        return true;
    }
    // Subtracting pointers to 8-byte arrays gives the index in the table: the shader 24 bytes in
    // has order 3, and the shading shader comes last with 8.
    int32_t GetShaderOrder(const Shader* shader) override { return int32_t(reinterpret_cast<const char(*)[8]>(shader) - s_Shaders); }
    uint32_t ApplyMaterialPass(const SharedMaterialData&, const Shader*, int, int, ShaderPassContext&, GrabPassMap*) override { return 1; }

    SharedMaterialData* shading = nullptr;
};

struct GBufferFixture
{
    GBufferFixture()
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterGameObjectClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
        RegisterSkyboxClass();
        RegisterShaderClasses();
        RegisterRenderTextureClass();
        // Runs after the class registrations above; a newly registered class belongs before this
        // line.
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        ClearManagerContext();
        ManagerSlots::Resolve();
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Build();
        InitBuiltinShaderParamNames();
        SetGfxDevice(&device);
        SetCameraMaterialQueries(&queries);
        SetRenderBufferManager(&pool);
        InstallCameraRenderTargetFunctions();
        SetCameraScreenSizeFunction([] { return Vector2f(1280, 720); });
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = ~0u;
        GetGraphicsCaps().maxTextureSize = GetGraphicsCaps().maxRenderTextureSize = 4096;
        GetGraphicsCaps().maxMRTs = 8;

        // The deferred shading material of the graphics settings.
        settings = NewObject<GraphicsSettings>();
        settings->ResetToDefaults();
        SetManagerInContext(kGraphicsSettings, settings);
        Shader* shadingShader = NewObject<Shader>();
        // The settings refer to the shader by instance ID, so this object only supplies an ID. The
        // shader that the queries return for the shading material is the last table entry.
        settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredShading).m_Shader = PPtr<Object>(shadingShader->GetInstanceID());
        queries.shading = new SharedMaterialData();
        GameObject* materialObject = NewObject<GameObject>();
        materialObject->ResetToDefaults();
        s_ShadingMaterialObject = materialObject->GetInstanceID();
        BuiltinShaderMaterialServices services;
        // This count has to agree with the 2 that the queries report for the shading material and
        // its subshader.
        services.getActivePassCount = [](int32_t) { return 2; };
        services.createMaterial = [](int32_t) { return s_ShadingMaterialObject; };
        SetBuiltinShaderMaterialServices(services);

        gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Transform* transform = NewObject<Transform>();
        transform->ResetToDefaults();
        gameObject->InsertComponentFirst(transform);
        camera = NewObject<Camera>();
        camera->ResetToDefaults();
        camera->SetClearFlags(kCameraClearSolidColor);
        gameObject->AppendComponent(camera);
        gameObject->SetActive(true);
        GetRenderManager()->SetCurrentCamera(camera);

        shared = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        RenderNodeQueue& queue = shared->mainQueue;
        // The size is settled before the context takes the raw node pointer further down; growing
        // the queue afterwards could leave that pointer dangling.
        queue.nodes.resize(kObjects);
        queue.filledCount = kObjects;
        for (int m = 0; m < kMaterials; ++m)
            materials[m] = new SharedMaterialData();
        for (int i = 0; i < kObjects; ++i)
        {
            RenderNode& node = queue.nodes[size_t(i)];
            // Lays out a 100 by 100 grid with 0.2 spacing, used twice over, at depths 60 to 66.
            // Object 12345 lands in column 45 and row 23 with remainder 4, so its center is (-1,
            // -5.4, 64).
            const Vector3f center(float(i % 100) * 0.2f - 10.0f, float((i / 100) % 100) * 0.2f - 10.0f, 60.0f + float(i % 7));
            node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
            node.localToWorld.SetTranslate(center);
            node.materialCount = 1;
            // As 7 and 8 share no factor, the material index runs 0, 7, 6, 5 and so on: neighbours
            // in the list never share a material, and each material gets 2500 objects. Material
            // runs thus come only from sorting. Shader and batch key use the same index and must
            // change with it.
            node.materials = AcquireSharedMaterialData(materials[(i * 7) % kMaterials]);
            RenderObjectData object{};
            object.shader = StandIn((i * 7) % kMaterials);
            object.nodeIndex = uint32_t(i);
            // Cycles through queues 2000, 2050 and 2100, which together with the eight materials
            // gives 24 combinations.
            object.renderQueue = int16_t(2000 + (i % 3) * 50);
            object.subShaderIndex = -1;
            // Scatters the keys over 0 to -999 without a random generator: objects 1 and 2 get
            // -919 and -838. The largest product, about 158 million, still fits an int.
            object.distanceKey = -float((i * 7919) % 1000);
            object.viewDepth = 60.0f + float(i % 7);
            object.batchKey = uint32_t((i * 7) % kMaterials);
            objects.push_back(object);
        }
        context.camera = camera;
        context.sharedRenderData = shared;
        context.nodes = queue.nodes.data();
        context.viewMatrix = camera->GetWorldToCameraMatrix();
    }

    // The engine globals hold raw pointers to this device, the queries and the pool, so the
    // fixture must neither move nor be destroyed while rendering can still happen.
    RecordingGfxDevice device;
    BenchmarkQueries queries;
    RenderBufferManager pool;
    GraphicsSettings* settings = nullptr;
    GameObject* gameObject = nullptr;
    Camera* camera = nullptr;
    SharedCameraRenderData* shared = nullptr;
    SharedMaterialData* materials[kMaterials] = {};
    RenderLoopContext context;
    dynamic_array<RenderObjectData> objects{kMemTempJobAlloc};
};

GBufferFixture& Fixture()
{
    // Allocated once and never deleted, which keeps the installed pointers valid until the process
    // ends. The library may call a benchmark function several times while it settles the iteration
    // count, and those calls reuse the same scene.
    static GBufferFixture* s_Fixture = new GBufferFixture();
    return *s_Fixture;
}

void BM_GBuffer(benchmark::State& state)
{
    GBufferFixture& f = Fixture();
    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    for (auto _ : state)
    {
        DoDeferredRenderLoop(f.context, f.objects, leftovers);
        // Drops the recorded calls so that they don't pile up across iterations. This is inside
        // the timed region in both benchmarks, so each time includes clearing its own recording.
        f.device.ClearCalls();
        benchmark::DoNotOptimize(leftovers.data());
    }
    // Every object shader offers a deferred pass, so a leftover means that the run did not measure
    // the full G-buffer work; it is then reported as an error instead of a time. The check sits
    // outside the loop to stay untimed.
    if (!leftovers.empty())
        state.SkipWithError("the G-buffer handed objects back");
    state.SetItemsProcessed(state.iterations() * kObjects);
}
// Wall-clock time also covers waiting for work done on other threads, which the main thread's CPU
// time would miss.
BENCHMARK(BM_GBuffer)->Name("Engine/GBuffer")->UseRealTime();

void BM_ForwardOpaque(benchmark::State& state)
{
    GBufferFixture& f = Fixture();
    for (auto _ : state)
    {
        DoForwardShaderRenderLoop(f.context, f.objects, nullptr, true, false, true, 0);
        f.device.ClearCalls();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ForwardOpaque)->Name("Forward/OpaqueLoop")->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The library appends "/real_time" to the names of benchmarks registered with UseRealTime,
        // so these strings must follow any change to the registered names or to that option.
        reporter.PrintPair("Engine/GBuffer/real_time", "Forward/OpaqueLoop/real_time");
    });
}
