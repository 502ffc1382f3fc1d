// The animator's whole frame beside the playable evaluations it is built around, each
// figure beside its competitor from the same run:
//   BM_AnimatorFrame/<animators>/<workers>: both passes over every animator's outputs
//   (records, the state-machine and pose traversals as jobs, the transform writes in one
//   job per hierarchy, root motion and properties on the main thread);
//   BM_PlayableEvaluationOnly/<animators>/<workers>: the same animators' two traversals
//   alone, one after the other on the main thread, with nothing collected or written.
// Every animator plays a clip that moves 20 children through a second graph's output, so
// each record has two entries (its own controller playable first). Workers 0 runs without
// a job system.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorFrame.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Assets/Avatar.h"
#include "Runtime/Animation/Binding/ClipCurveGroups.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/MuscleClipBuilder.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Both the number of curves in the clip and the number of children under each owner. The two loops
// that use it build the same names, "Part0" to "Part19", and a curve finds its child by that name,
// so they must stay in step.
constexpr int kChildren = 20;

void RegisterAnimatorBenchmarkClasses()
{
    RegisterAnimationClipClasses();
    RegisterAvatarClass();
    RegisterRuntimeAnimatorControllerClass();
    RegisterAnimatorControllerClass();
    RegisterAnimatorClasses();
}

// Builds everything a frame needs and takes it down again. It creates engine objects from its
// constructor on, so a BenchmarkObjectModel with the animator classes registered must exist before
// it and outlive it; both benchmarks declare theirs first for that reason.
struct AnimatorScene
{
    explicit AnimatorScene(int animatorCount, int workers)
    {
        if (workers > 0)
        {
            // The override has to be in place before InitJobSystem, which starts the workers. With
            // 0 workers neither call is made, and the destructor asks JobSystemExists instead of
            // remembering which case it was.
            SetJobWorkerCountOverride(workers);
            InitJobSystem();
        }
        // The builder is registered by address before EnsureMuscleClip needs it. It is a member,
        // so the scene must not be copied or moved while it is registered.
        SetMuscleClipBuilder(&builder);
        clip = NewObject<AnimationClip>();
        for (int i = 0; i < kChildren; ++i)
        {
            AnimationCurveVec3 curve;
            curve.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(0, 0, 0)));
            // The end key differs per child: Part0 moves in y only, Part19 goes to (19, 1, 0).
            curve.AddKey(AnimationCurveVec3::Keyframe(1, Vector3f(float(i), 1, 0)));
            clip->AddPositionCurve(curve, core::string(("Part" + std::to_string(i)).c_str()));
        }
        // Comes after the last AddPositionCurve, so that the built muscle clip covers all 20
        // curves.
        clip->EnsureMuscleClip();
        controller = NewObject<AnimatorController>();
        controller->SetName("Moves");
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        for (int a = 0; a < animatorCount; ++a)
        {
            GameObject* owner = MakeGameObjectWithTransform();
            owner->SetName("Walker");
            owners.push_back(owner);
            for (int i = 0; i < kChildren; ++i)
            {
                GameObject* child = MakeGameObjectWithTransform();
                child->SetName(("Part" + std::to_string(i)).c_str());
                child->QueryComponent<Transform>()->SetParent(owner->QueryComponent<Transform>());
                children.push_back(child);
            }
            owner->Activate();
            // The list also holds the children of earlier owners, so the check skips those already
            // active. The repeated walk is setup cost and stays outside the timed loop.
            for (GameObject* child : children)
                if (!child->IsActive())
                    child->Activate();
            AnimatorComponent* animator = NewObject<AnimatorComponent>();
            owner->AppendComponent(animator);
            animator->m_Controller = controller;
            const HPlayableGraph handle = GetPlayableGraphManager().CreateGraph("Extra");
            graphs.push_back(handle);
            PlayableGraph& graph = *handle.Resolve();
            AnimationClipPlayable* playable = CreateAnimationPlayable<AnimationClipPlayable>(graph, clip);
            // Half way between the clip's two keys, so the pose is an interpolated one rather than
            // a key.
            playable->SetTime(0.5);
            AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "Extra");
            output->SetSourcePlayable(playable);
            output->SetTarget(animator);
            // Refresh follows the controller and the extra output's target, so that both are in
            // place when the animator's outputs are listed below.
            animator->Refresh(false);
            animators.push_back(animator);
            for (AnimationPlayableOutput* listed : animator->GetOutputs().GetOutputs())
                outputs.push_back(listed);
        }
    }
    // Teardown runs from users to what they use: the job system first, so no worker is left while
    // objects go, then the graphs whose outputs target the animators, the game objects, and the
    // controller and clip they shared. The builder is unregistered before the member itself is
    // destroyed.
    ~AnimatorScene()
    {
        if (JobSystemExists())
        {
            ShutdownJobSystem();
            CleanupJobSystem();
        }
        // Done in the 0-worker case too, so that no case leaves its own worker count to the next.
        SetJobWorkerCountOverride(-1);
        for (HPlayableGraph graph : graphs)
            GetPlayableGraphManager().DestroyGraph(graph);
        for (GameObject* child : children)
            DestroyGameObjectWithComponents(child);
        for (GameObject* owner : owners)
            DestroyGameObjectWithComponents(owner);
        Object::DestroyPersistentAware(controller);
        Object::DestroyPersistentAware(clip);
        DestroyPlayableGraphManager();
        SetMuscleClipBuilder(nullptr);
    }

    kolvex::CurveGroupingClipBuilder builder;
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    std::vector<GameObject*> owners;
    std::vector<GameObject*> children;
    std::vector<AnimatorComponent*> animators;
    // Holds the "Extra" graphs made here, one per animator, and no graph an animator makes for
    // itself.
    std::vector<HPlayableGraph> graphs;
    // The outputs of all animators in one flat list, in animator order; the pointers are borrowed.
    // Both benchmarks start from this list.
    dynamic_array<AnimationPlayableOutput*> outputs{kMemAnimation};
};

void BM_AnimatorFrame(benchmark::State& state)
{
    BenchmarkObjectModel objects{&RegisterAnimatorBenchmarkClasses};
    AnimatorScene scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        ProcessAnimatorOutputs(scene.outputs, true, true, false);
}

// Builds the same scene as the whole-frame benchmark, worker count included, so a pair differs
// only in what its loop runs.
void BM_PlayableEvaluationOnly(benchmark::State& state)
{
    BenchmarkObjectModel objects{&RegisterAnimatorBenchmarkClasses};
    AnimatorScene scene(int(state.range(0)), int(state.range(1)));
    // The records are prepared once; the loop runs only the playables' two evaluations.
    std::vector<AnimatorJobRecord> records;
    CollectAnimatorRecords(scene.outputs, kAnimatorEvaluationPass, false, records);
    // Preparing fills in what the loop reads without a check: the animator's evaluation data and
    // the record's sources.
    for (AnimatorJobRecord& record : records)
        record.animator->PrepareRecord(record);
    for (auto _ : state)
    {
        for (AnimatorJobRecord& record : records)
        {
            AnimatorEvaluationData& data = *record.animator->GetEvaluationData();
            RunStateMachineTraversal(data, record.sources.data(), record.sources.size());
            RunPoseTraversal(data, record.sources.data(), record.sources.size());
        }
        // Makes the compiler treat the poses in memory as read, so it can't drop the stores of an
        // iteration.
        benchmark::ClobberMemory();
    }
}

// Pairs of animator count and worker count. Registration and summary both walk this list, so a
// case added here appears in both.
const std::vector<std::pair<int64_t, int64_t>> kCases = {{1, 0}, {50, 0}, {500, 0}, {1, 4}, {50, 4}, {500, 4}};
} // namespace

int main(int argc, char** argv)
{
    for (const auto& [animators, workers] : kCases)
    {
        benchmark::RegisterBenchmark("BM_AnimatorFrame", &BM_AnimatorFrame)->Args({animators, workers});
        benchmark::RegisterBenchmark("BM_PlayableEvaluationOnly", &BM_PlayableEvaluationOnly)->Args({animators, workers});
    }
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        for (const auto& [animators, workers] : kCases)
        {
            // Must match the name Google Benchmark makes by appending the arguments: {50, 4} gives
            // "BM_AnimatorFrame/50/4". The order is animators, then workers, as in Args.
            const std::string suffix = "/" + std::to_string(animators) + "/" + std::to_string(workers);
            reporter.PrintPair("BM_AnimatorFrame" + suffix, "BM_PlayableEvaluationOnly" + suffix);
        }
    });
}
