// Particle render submission over many systems, beside its anchor from the same run:
//   SubmitParticleRenderers for 100 billboard systems of 500 particles (layout, job
//   records, one shared batch of vertex ranges and the quad index list, the geometry
//   jobs, waiting for them), counting the device buffers made after warm-up
//                                  vs the same systems' quads written one after the other
//                                     on the main thread into one buffer
// After the table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleRenderSubmission.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kSystems = 100;
constexpr int kParticlesPerSystem = 500;

void RegisterRenderClasses()
{
    RegisterRendererClass();
    RegisterParticleSystemClass();
}

// Counts the buffers the device makes.
class CountingDevice : public NullGfxDevice
{
public:
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        ++created;
        return NullGfxDevice::CreateBuffer(desc);
    }
    int64_t created = 0;
};

struct RenderScene
{
    BenchmarkObjectModel model{&RegisterRenderClasses};
    CountingDevice device;
    RenderBufferManager buffers;
    std::vector<ParticleSystemRenderer*> renderers;
    std::vector<ParticleSystem*> systems;
    ParticleBatchContext context;

    RenderScene()
    {
        SetJobWorkerCountOverride(2);
        InitJobSystem();
        InitializeParticleSystemManager();
        SetGfxDevice(&device);
        SetRenderBufferManager(&buffers);
        context.cameraMatrix.Get(2, 3) = -10.0f;
        context.viewMatrix = context.cameraMatrix;
        for (int i = 0; i < kSystems; ++i)
        {
            GameObject* gameObject = NewObject<GameObject>();
            AddComponentInternal(*gameObject, Transform::GetTypeStatic(), nullptr, nullptr);
            ParticleSystem* system = static_cast<ParticleSystem*>(AddComponentInternal(*gameObject, ParticleSystem::GetTypeStatic(), nullptr, nullptr));
            system->GetReadOnlyState().playOnAwake = false;
            ParticleSystemRenderer* renderer =
                static_cast<ParticleSystemRenderer*>(AddComponentInternal(*gameObject, ParticleSystemRenderer::GetTypeStatic(), nullptr, nullptr));
            gameObject->Activate();
            std::vector<ScriptParticle> records(kParticlesPerSystem);
            for (int k = 0; k < kParticlesPerSystem; ++k)
            {
                ScriptParticle& r = records[size_t(k)];
                r = ScriptParticle();
                r.position = Vector3f(float(k % 25), float(k / 25), float(i));
                r.startSize = Vector3f(1.0f, 1.0f, 1.0f);
                r.startLifetime = 5.0f;
                r.remainingLifetime = 4.0f;
                r.color = 0xFFFFFFFFu;
                r.randomSeed = uint32_t(k + 1);
            }
            system->SetParticles(records.data(), kParticlesPerSystem, 0);
            if (renderer->GetMaterialCount() == 0)
                renderer->SetMaterialCount(1);
            renderer->SetMaterialID(4242, 0);
            renderers.push_back(renderer);
            systems.push_back(system);
        }
    }
    void EndFrame()
    {
        device.WaitOnAllGeometryJobFences(GfxGeometryJobs::Get().ExchangeFenceCount(0));
        GfxGeometryJobs::Get().Reset();
        RecycleTransientBuffers();
    }
};

// Kept until the program ends: the device, its buffers and the job system go with the
// process.
RenderScene& Scene()
{
    static RenderScene* scene = new RenderScene();
    return *scene;
}

void BM_SubmitManySystems(benchmark::State& state)
{
    RenderScene& scene = Scene();
    // Warm-up: the transient buffers grow to the frame's size once.
    for (int frame = 0; frame < 3; ++frame)
    {
        SubmitParticleRenderers(scene.renderers.data(), scene.renderers.size(), scene.context);
        scene.EndFrame();
    }
    const int64_t before = scene.device.created;
    for (auto _ : state)
    {
        SubmitParticleRenderers(scene.renderers.data(), scene.renderers.size(), scene.context);
        scene.EndFrame();
    }
    state.counters["buffers_made"] = double(scene.device.created - before);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSystems * kParticlesPerSystem);
}

// Each system's parameters and quads in turn, into one buffer.
void BM_GenerateManySystemsSerially(benchmark::State& state)
{
    RenderScene& scene = Scene();
    const uint32_t stride = 36;
    std::vector<uint8_t> vertices(size_t(kSystems) * kParticlesPerSystem * 4 * stride);
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        for (int i = 0; i < kSystems; ++i)
        {
            ParticleSystemGeometryJob job;
            InitParticleGeometryJob(job, scene.systems[size_t(i)]);
            PrepareParticleGeometryParameters(*scene.renderers[size_t(i)], *scene.systems[size_t(i)], scene.context, job.parameters, job.settings);
            out += GenerateParticleGeometry(job, out, nullptr);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSystems * kParticlesPerSystem);
}
} // namespace

BENCHMARK(BM_SubmitManySystems)->Name("Engine/ManySystems100x500")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GenerateManySystemsSerially)->Name("Plain/ManySystems100x500")->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
    });
}
