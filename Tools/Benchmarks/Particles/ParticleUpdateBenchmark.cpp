// The frame's particle update, each figure beside its anchor from the same run:
//   a frame of 50 systems of 1,000 particles through the player loop's two phases
//   (ParticleSystem::BeginUpdateAll and EndUpdateAll: transform refresh, job trees on
//   the workers, completion), with 1 and with 2 workers
//                                  vs the same frame's job bodies called one after the
//                                     other on the main thread
//   gathering 48 force fields (each named twice) into the force-field pointer set
//                                  vs the same into a std::unordered_set of pointers
// After the table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <unordered_set>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ForceFieldSet.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemUpdate.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kSystems = 50;
constexpr int kParticlesPerSystem = 1000;
constexpr int kFramesPerSecond = 60;

// Passed to the model as a function pointer, so the model decides when these classes are
// registered.
void RegisterUpdateClasses()
{
    RegisterTimeManagerClass();
    RegisterRendererClass();
    RegisterParticleSystemClass();
}

// One scene serves all three frame rows, so each row goes on from the state the previous one left.
// The constructor runs the systems until they are full, so the timed frames work on a steady
// particle count.
struct UpdateScene
{
    // Declared first and so destroyed last: the destructor's body still finds the managers and
    // game objects alive.
    BenchmarkObjectModel model{&RegisterUpdateClasses};
    TimeManager* time = nullptr;
    std::vector<ParticleSystem*> systems;
    // Matches no real count, so the constructor's first UseWorkers call cannot return early.
    int workers = -1;

    UpdateScene()
    {
        time = model.AddManager<TimeManager>(kTimeManager);
        // Ties the simulated step to 1/60 s instead of the wall clock, so a slow frame does not
        // simulate more time than a fast one.
        time->SetCaptureFramerate(kFramesPerSecond);
        InitializeParticleSystemManager();
        for (int i = 0; i < kSystems; ++i)
        {
            GameObject* gameObject = NewObject<GameObject>();
            AddComponentInternal(*gameObject, Transform::GetTypeStatic(), nullptr, nullptr);
            ParticleSystem* system = static_cast<ParticleSystem*>(AddComponentInternal(*gameObject, ParticleSystem::GetTypeStatic(), nullptr, nullptr));
            // Set before Activate, so that only the explicit Play below starts the system. The
            // fixed seed per system repeats the same particles in every run.
            system->GetReadOnlyState().playOnAwake = false;
            system->GetReadOnlyState().randomSeed = i;
            system->GetReadOnlyState().autoRandomSeed = false;
            ParticleSystemModuleSet& modules = system->GetModules();
            // Twice the rate the lifetime needs: the systems stay full.
            modules.initial.startLifetime.Reset(kMMCScalar, 1.0f);
            modules.initial.gravityModifier.Reset(kMMCScalar, 1.0f);
            modules.initial.SetMaxNumParticles(kParticlesPerSystem);
            // 2,000 particles a second living 1 s would hold 2,000 alive, but the maximum stops
            // each system at 1,000, reached after about half a second.
            modules.emission.GetData().rateOverTime.Reset(kMMCScalar, 2.0f * kParticlesPerSystem);
            gameObject->Activate();
            system->Play();
            systems.push_back(system);
        }
        // The warm-up frames go through the job path, so workers must exist first. Its 120 frames
        // are 2 s of simulated time, well past the filling.
        UseWorkers(1);
        for (int frame = 0; frame < 2 * kFramesPerSecond; ++frame)
            PlayerLoopFrame();
    }
    ~UpdateScene()
    {
        // Zero stops the job system without starting another, before the particle manager is
        // cleaned up.
        UseWorkers(0);
        CleanupParticleSystemManager();
    }

    // Changes the worker count by tearing the job system down and starting it anew; an unchanged
    // count costs nothing. Call it only between frames, when no update is in flight.
    void UseWorkers(int count)
    {
        if (count == workers)
            return;
        if (JobSystemExists())
        {
            ShutdownJobSystem();
            CleanupJobSystem();
        }
        if (count > 0)
        {
            // The override has to be in place before InitJobSystem, which starts the workers.
            SetJobWorkerCountOverride(count);
            InitJobSystem();
        }
        workers = count;
    }
    void PlayerLoopFrame()
    {
        time->Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    // Does by hand what the two phases spread over workers: it fills each system's update data
    // from the same clock and runs UpdateSystem to its end before taking the next system.
    void SerialFrame()
    {
        time->Update();
        for (ParticleSystem* system : systems)
        {
            ParticleSystemUpdateData data(*system);
            data.deltaTime = time->GetDeltaTime();
            data.maximumStep = time->GetMaximumParticleDeltaTime();
            ParticleSystem::UpdateSystem(data, 0, 0);
        }
    }
    int64_t ParticleCount() const
    {
        int64_t count = 0;
        for (const ParticleSystem* system : systems)
            count += system->GetParticleCount();
        return count;
    }
};

UpdateScene& Scene()
{
    // Built on first use, ahead of the caller's timed loop, and kept until exit. A run filtered to
    // the force-field rows never builds it.
    static UpdateScene scene;
    return scene;
}

void RunPlayerLoop(benchmark::State& state, int workers)
{
    UpdateScene& scene = Scene();
    // Outside the timed loop, so restarting the workers is not measured.
    scene.UseWorkers(workers);
    for (auto _ : state)
        scene.PlayerLoopFrame();
    // The count is taken once, after the loop, and stands for every iteration. That holds because
    // the systems stay full: 50 x 1,000 = 50,000 particles a frame.
    state.SetItemsProcessed(int64_t(state.iterations()) * scene.ParticleCount());
}

void BM_FrameThroughPlayerLoop1Worker(benchmark::State& state)
{
    RunPlayerLoop(state, 1);
}

void BM_FrameThroughPlayerLoop2Workers(benchmark::State& state)
{
    RunPlayerLoop(state, 2);
}

void BM_FrameOfJobBodiesInASerialLoop(benchmark::State& state)
{
    UpdateScene& scene = Scene();
    for (auto _ : state)
        scene.SerialFrame();
    state.SetItemsProcessed(int64_t(state.iterations()) * scene.ParticleCount());
}

std::vector<int>& ForceFields()
{
    // Only the addresses of the elements are used, never their values. The vector must not be
    // resized, so both sets receive the same 48 pointers.
    static std::vector<int> fields(48);
    return fields;
}

void BM_ForceFieldSetGather(benchmark::State& state)
{
    std::vector<int>& fields = ForceFields();
    for (auto _ : state)
    {
        // Made anew in each iteration, so building and destroying the set is part of the time, as
        // it is for the anchor. The second pass inserts only pointers already present.
        ForceFieldSet set;
        for (int pass = 0; pass < 2; ++pass)
            for (int& field : fields)
                set.Insert(&field);
        benchmark::DoNotOptimize(set.GetCount());
    }
    // Counts insert calls, not distinct fields: 2 x 48 = 96 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * int64_t(fields.size()));
}

void BM_UnorderedSetGather(benchmark::State& state)
{
    std::vector<int>& fields = ForceFields();
    for (auto _ : state)
    {
        // No reserve, so the allocations and rehashing of growth are included in the figure.
        std::unordered_set<const void*> set;
        for (int pass = 0; pass < 2; ++pass)
            for (int& field : fields)
                set.insert(&field);
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * int64_t(fields.size()));
}
} // namespace

int main(int argc, char** argv)
{
    // The serial row shares a group with both worker rows because it anchors each of them. The
    // names must match the strings given to PrintPair below.
    RegisterAlternatingRounds({{"BM_FrameThroughPlayerLoop1Worker", &BM_FrameThroughPlayerLoop1Worker},
                               {"BM_FrameThroughPlayerLoop2Workers", &BM_FrameThroughPlayerLoop2Workers},
                               {"BM_FrameOfJobBodiesInASerialLoop", &BM_FrameOfJobBodiesInASerialLoop}});
    RegisterAlternatingRounds({{"BM_ForceFieldSetGather", &BM_ForceFieldSetGather}, {"BM_UnorderedSetGather", &BM_UnorderedSetGather}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_FrameThroughPlayerLoop1Worker", "BM_FrameOfJobBodiesInASerialLoop");
        reporter.PrintPair("BM_FrameThroughPlayerLoop2Workers", "BM_FrameOfJobBodiesInASerialLoop");
        reporter.PrintPair("BM_ForceFieldSetGather", "BM_UnorderedSetGather");
    });
}
