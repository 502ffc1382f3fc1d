// Writing animation results back, each figure beside its competitor from the same run:
//   WriteTransformBindings of 500 transforms (one position, rotation and scale binding each,
//   every value changing each iteration) vs a plain loop that sets the same local values
//   through the transforms' own setters;
//   the legacy sampler blending 32 states (the fast path over its cached state masks) vs
//   the same sampler at 33 states (the per-property path), each state a clip of 20 position
//   curves.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <string>
#include <vector>

#include "Runtime/Animation/Binding/SceneWrite.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Measures two ways of putting animated values into transforms, and two paths of the legacy
// sampler. WriteScene owns the value arrays that both transform rows read, and Step refills them
// with the timer paused, so only the writing is timed. LegacyScene builds a root with named
// children and a chosen number of clips, and RunLegacySample moves every state's time before each
// sample. The rows have no BENCHMARK lines: main registers them in alternating rounds before it
// starts the run.
constexpr int kTransforms = 500;

// 500 transforms under a root, each with a position, rotation and scale record.
struct WriteScene
{
    // Declared first, so it is built before the objects made in the constructor body and destroyed
    // after the destructor has removed them.
    BenchmarkObjectModel objects{[] {}};
    std::vector<GameObject*> gameObjects;
    std::vector<Transform*> transforms;
    std::vector<kolvex::BoundCurve> records;
    std::vector<kolvex::float4> positions, rotations, scales;
    kolvex::SceneBindingSet set;
    kolvex::ValueArray values;

    WriteScene()
    {
        GameObject* root = MakeGameObjectWithTransform();
        gameObjects.push_back(root);
        for (int i = 0; i < kTransforms; ++i)
        {
            GameObject* child = MakeGameObjectWithTransform();
            child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
            gameObjects.push_back(child);
            transforms.push_back(child->QueryComponent<Transform>());
        }
        // Records are grouped by kind, 1,500 in all: 0 to 499 are positions, 500 to 999 rotations
        // and 1,000 to 1,499 scales. Within a group they follow the order of transforms, so record
        // 503 and rotations[3] belong to the same transform.
        for (uint32_t kind : {kolvex::kTransformPosition, kolvex::kTransformRotation, kolvex::kTransformScale})
        {
            for (Transform* transform : transforms)
            {
                kolvex::BoundCurve record;
                record.kind = int32_t(kind);
                record.target = transform;
                records.push_back(record);
            }
        }
        positions.resize(kTransforms);
        rotations.resize(kTransforms);
        scales.resize(kTransforms);
        // set and values keep raw pointers into this scene's vectors, so records and the three
        // arrays must have their final size by now. Growing one later could leave its pointer
        // dangling, and a copied scene would still point into the first one. Step therefore writes
        // in place.
        set.transformBindingCount = uint32_t(records.size());
        set.transformBindings = records.data();
        values.counts.count[kolvex::kValuePosition] = kTransforms;
        values.counts.count[kolvex::kValueRotation] = kTransforms;
        values.counts.count[kolvex::kValueScale] = kTransforms;
        values.positions = positions.data();
        values.rotations = rotations.data();
        values.scales = scales.data();
    }
    // New values for every slot: unit rotations about y and a growing position and scale.
    void Step(int frame)
    {
        // At frame 100 the angle is 0.1: each position has y = 0.1, each scale has x = 1.1, and
        // each rotation is 0.2 rad about y, because the quaternion holds the half angle.
        const float angle = 0.001f * float(frame);
        for (int i = 0; i < kTransforms; ++i)
        {
            positions[i] = kolvex::float4{float(i), angle, 0, 0};
            rotations[i] = kolvex::float4{0, std::sin(angle), 0, std::cos(angle)};
            scales[i] = kolvex::float4{1 + angle, 1, 1, 0};
        }
    }
    ~WriteScene()
    {
        // The root was added first, so going backwards destroys the children before their parent.
        for (auto it = gameObjects.rbegin(); it != gameObjects.rend(); ++it)
            DestroyGameObjectWithComponents(*it);
    }
};

void BM_WriteTransformBindings(benchmark::State& state)
{
    WriteScene scene;
    int frame = 0;
    for (auto _ : state)
    {
        // Filling 1,500 values would otherwise count as writing time. BM_PlainTransformSetters
        // pauses in the same way, so the cost of pausing falls on both rows alike.
        state.PauseTiming();
        scene.Step(++frame);
        state.ResumeTiming();
        benchmark::DoNotOptimize(kolvex::WriteTransformBindings(scene.set, scene.values, nullptr, 0));
    }
}

void BM_PlainTransformSetters(benchmark::State& state)
{
    WriteScene scene;
    int frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Step(++frame);
        state.ResumeTiming();
        // Goes transform by transform, setting all three values on one before the next, whereas
        // the records of the other row are grouped by kind.
        for (int i = 0; i < kTransforms; ++i)
        {
            const kolvex::float4& p = scene.positions[i];
            const kolvex::float4& q = scene.rotations[i];
            const kolvex::float4& s = scene.scales[i];
            Transform* transform = scene.transforms[i];
            transform->SetLocalPositionWithSystems(Vector3f(p.x, p.y, p.z), 0);
            transform->SetLocalRotationWithSystems(Quaternionf(q.x, q.y, q.z, q.w), 0);
            transform->SetLocalScaleWithSystems(Vector3f(s.x, s.y, s.z), 0);
        }
        benchmark::ClobberMemory();
    }
}

// Passed to BenchmarkObjectModel as its callback, because LegacyScene creates AnimationClip and
// legacy::Animation objects; WriteScene creates neither and passes an empty one.
void RegisterLegacyClasses()
{
    RegisterAnimationClipClasses();
    legacy::RegisterLegacyAnimationClasses();
}

// A legacy component with `stateCount` enabled states, each clip moving 20 children.
struct LegacyScene
{
    BenchmarkObjectModel objects{&RegisterLegacyClasses};
    std::vector<GameObject*> gameObjects;
    std::vector<AnimationClip*> clips;
    legacy::Animation* animation = nullptr;

    explicit LegacyScene(int stateCount)
    {
        GameObject* root = MakeGameObjectWithTransform();
        root->SetName("Root");
        gameObjects.push_back(root);
        for (int i = 0; i < 20; ++i)
        {
            GameObject* child = MakeGameObjectWithTransform();
            // These names must match the curve paths given to AddPositionCurve below, since the
            // paths are what tie a curve to a child.
            child->SetName(("Part" + std::to_string(i)).c_str());
            child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
            gameObjects.push_back(child);
        }
        animation = NewObject<legacy::Animation>();
        root->AppendComponent(animation);
        for (int c = 0; c < stateCount; ++c)
        {
            AnimationClip* clip = NewObject<AnimationClip>();
            clip->SetName(("Clip" + std::to_string(c)).c_str());
            clip->m_Legacy = true;
            for (int i = 0; i < 20; ++i)
            {
                AnimationCurveVec3 curve;
                // Over one second y runs from 0 to the child's index while x stays at the clip's
                // index: in clip 3, Part10 moves from (3, 0, 0) to (3, 10, 0). The clips differ in
                // x, so the states being blended do not all hold the same values.
                curve.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(float(c), 0, 0)));
                curve.AddKey(AnimationCurveVec3::Keyframe(1, Vector3f(float(c), float(i), 0)));
                clip->AddPositionCurve(curve, core::string(("Part" + std::to_string(i)).c_str()));
            }
            clips.push_back(clip);
            animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
        }
        // The clips must be in m_Animations before this call, and the loop below needs the states
        // it makes. Each state is then enabled at weight 1, so that all of them take part in the
        // blend.
        animation->BuildStates();
        for (legacy::AnimationState* state : animation->m_States)
        {
            state->SetEnabled(true, 0);
            state->m_Weight = 1;
        }
        // One sample ahead of the timed loop keeps first-time work out of the figures.
        animation->Sample();
    }
    ~LegacyScene()
    {
        // The objects go first, and with them the component that refers to the clips; the clips
        // are destroyed separately because this scene created them.
        for (auto it = gameObjects.rbegin(); it != gameObjects.rend(); ++it)
            DestroyGameObjectWithComponents(*it);
        for (AnimationClip* clip : clips)
            Object::DestroyPersistentAware(clip);
    }
};

void RunLegacySample(benchmark::State& state, int stateCount)
{
    LegacyScene scene(stateCount);
    float time = 0;
    for (auto _ : state)
    {
        // Time climbs in steps of 0.01 and returns to 0 once past 0.9, so it stays between the
        // keys at 0 and 1. It is stored straight into the states, which leaves the advancing of
        // clocks out of the measurement.
        time = time > 0.9f ? 0 : time + 0.01f;
        for (legacy::AnimationState* animationState : scene.animation->m_States)
            animationState->m_WrappedTime = time;
        scene.animation->Sample();
    }
}

void BM_LegacyBlendFast32(benchmark::State& state)
{
    RunLegacySample(state, 32);
}

// One state more than the fast row adds only about 3% more input, so a larger gap between the two
// comes from the change of path.
void BM_LegacyBlendPerProperty33(benchmark::State& state)
{
    RunLegacySample(state, 33);
}
} // namespace

int main(int argc, char** argv)
{
    RegisterAlternatingRounds({{"BM_WriteTransformBindings", &BM_WriteTransformBindings}, {"BM_PlainTransformSetters", &BM_PlainTransformSetters}});
    RegisterAlternatingRounds({{"BM_LegacyBlendFast32", &BM_LegacyBlendFast32}, {"BM_LegacyBlendPerProperty33", &BM_LegacyBlendPerProperty33}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_WriteTransformBindings", "BM_PlainTransformSetters");
        reporter.PrintPair("BM_LegacyBlendFast32", "BM_LegacyBlendPerProperty33");
    });
}
