// Animation playable evaluation, each figure beside its competitor from the same run:
//   both evaluation passes of a mixer of 8 clip inputs, and of a layer mixer of 4 layers
//   (one clip each, layers 1 to 3 at weight 0.5, layer 3 additive), over 100 bones
//   (a position, a rotation and a scale each), vs a plain weighted sum of the same
//   clips' curves read through the same maps (8 inputs, and 4 inputs blended in
//   sequence); each result is checked against the plain one once, outside the timing.
//   A controller of the same 4 layers (each a state machine of one looping state playing
//   its clip through a one-leaf tree), one state-machine step and both evaluation passes
//   per iteration, vs the same plain layered blend.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"

namespace
{
constexpr uint32_t kBones = 100;
constexpr uint32_t kCurvesPerBone = 10;

struct Scene
{
    std::vector<AnimationClip*> clips;
    std::vector<std::vector<int32_t>> maps;
    std::vector<kolvex::ClipBindingRecord> bindings;
    kolvex::memory::HeapAllocator allocator{kMemAnimation};
    kolvex::PlayableEvalConstant constant;
    kolvex::ValueArray* defaults = nullptr;
    kolvex::PlayableEvalOutput output;
    PlayableGraph* graph = nullptr;

    explicit Scene(int clipCount)
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterAnimationClipClasses();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        ClearManagerContext();
        ManagerSlots::Resolve();
        constant.counts = kolvex::ValueArrayCounts{{kBones, kBones, kBones, 0, 0}};
        defaults = kolvex::CreateValueArray(constant.counts, allocator);
        constant.defaultValues = defaults;
        kolvex::CreateEvalOutput(constant, output, allocator);
        maps.resize(3);
        for (uint32_t b = 0; b < kBones; ++b)
        {
            maps[0].push_back(int32_t(b * kCurvesPerBone));
            maps[1].push_back(int32_t(b * kCurvesPerBone + 3));
            maps[2].push_back(int32_t(b * kCurvesPerBone + 7));
        }
        for (int c = 0; c < clipCount; ++c)
        {
            AnimationClip* clip = NewObject<AnimationClip>();
            kolvex::memory::ChainedAllocator& clipAllocator = clip->GetMuscleClipAllocator();
            kolvex::ClipMuscleConstant* muscle = kolvex::CreateClipMuscleConstant(clipAllocator);
            kolvex::Clip* curves = kolvex::CreateClip(clipAllocator);
            kolvex::AllocateCountedArray(curves->m_ConstantClip.data, kBones * kCurvesPerBone, clipAllocator);
            for (uint32_t i = 0; i < kBones * kCurvesPerBone; ++i)
                curves->m_ConstantClip.data[i] = float((i * 31 + uint32_t(c) * 7) % 17) * 0.1f + 0.1f;
            muscle->m_Clip.Set(curves);
            muscle->m_LoopTime = true;
            clip->SetMuscleClip(muscle, kolvex::GetClipMuscleConstantBlockSize(*muscle));
            clips.push_back(clip);
        }
        for (AnimationClip* clip : clips)
        {
            kolvex::ClipBindingRecord& record = bindings.emplace_back();
            record.clip = clip;
            for (int kind = 0; kind < 3; ++kind)
                record.curveIndices[kind] = maps[kind].data();
        }
        constant.clipBindings = bindings.data();
        constant.clipBindingCount = uint32_t(bindings.size());
        graph = GetPlayableGraphManager().CreateGraph("benchmark").Resolve();
    }
    ~Scene()
    {
        DestroyPlayableGraphManager();
        kolvex::DestroyEvalOutput(output, allocator);
        kolvex::DestroyValueArray(defaults, allocator);
        ClearManagerContext();
        CleanupObjectModel();
    }
    void Run(AnimationPlayable& root)
    {
        ReallocateAnimationTree(root, constant);
        const kolvex::PlayableEvalInput input;
        root.EvaluateRootMotion(constant, input, output);
        root.EvaluateAnimation(constant, input, output);
    }
};

// The plain competitor reads the same curve values through the same maps: each clip's
// 1,000 curves gathered into 100 positions, rotations (normalised, as a sampled rotation
// is) and scales, then summed or blended with the rules the result needs (rotations
// turned to the hemisphere of the sum or the base and normalised; the additive layer's
// rotation scaled and composed).
struct PlainClips
{
    std::vector<std::vector<float>> curves;
    std::vector<kolvex::float4> gathered;
    std::vector<kolvex::float4> result;

    explicit PlainClips(int count) : curves(size_t(count)), gathered(kBones * 3), result(kBones * 3)
    {
        for (int c = 0; c < count; ++c)
        {
            for (uint32_t i = 0; i < kBones * kCurvesPerBone; ++i)
                curves[size_t(c)].push_back(float((i * 31 + uint32_t(c) * 7) % 17) * 0.1f + 0.1f);
        }
    }
    void Gather(int clip)
    {
        const float* values = curves[size_t(clip)].data();
        for (uint32_t b = 0; b < kBones; ++b)
        {
            const float* p = values + b * kCurvesPerBone;
            const float* q = p + 3;
            const float* s = p + 7;
            gathered[b] = kolvex::float4{p[0], p[1], p[2], 0};
            gathered[kBones + b] = kolvex::QuatNormalize(kolvex::float4{q[0], q[1], q[2], q[3]});
            gathered[2 * kBones + b] = kolvex::float4{s[0], s[1], s[2], 1};
        }
    }
    static float Dot(kolvex::float4 a, kolvex::float4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    void WeightedSum(float weight)
    {
        for (kolvex::float4& value : result)
            value = kolvex::float4{0, 0, 0, 0};
        for (size_t clip = 0; clip < curves.size(); ++clip)
        {
            Gather(int(clip));
            for (uint32_t v = 0; v < kBones; ++v)
                result[v] = result[v] + gathered[v] * weight;
            for (uint32_t v = kBones; v < 2 * kBones; ++v)
            {
                const kolvex::float4 value = gathered[v], sum = result[v];
                result[v] = sum + (Dot(value, sum) < 0 ? value * -1.0f : value) * weight;
            }
            for (uint32_t v = 2 * kBones; v < 3 * kBones; ++v)
                result[v] = result[v] + gathered[v] * weight;
        }
        for (uint32_t v = kBones; v < 2 * kBones; ++v)
            result[v] = kolvex::QuatNormalize(result[v]);
    }
    // Layer 0 in full, layers 1 to 2 over it at the weight, the last one added at the weight.
    void LayeredBlend(float weight)
    {
        Gather(0);
        result = gathered;
        for (size_t layer = 1; layer < curves.size(); ++layer)
        {
            Gather(int(layer));
            const bool additive = layer + 1 == curves.size();
            for (uint32_t v = 0; v < kBones; ++v)
                result[v] = additive ? result[v] + gathered[v] * weight : result[v] + (gathered[v] - result[v]) * weight;
            for (uint32_t v = 2 * kBones; v < 3 * kBones; ++v)
                result[v] = additive ? result[v] + gathered[v] * weight : result[v] + (gathered[v] - result[v]) * weight;
            for (uint32_t v = kBones; v < 2 * kBones; ++v)
            {
                const kolvex::float4 base = result[v], value = gathered[v];
                if (additive)
                    result[v] = kolvex::QuatNormalize(kolvex::QuatMultiply(base, kolvex::QuatNormalize(kolvex::float4{value.x * weight, value.y * weight, value.z * weight, value.w})));
                else
                {
                    const kolvex::float4 aligned = Dot(value, base) < 0 ? value * -1.0f : value;
                    result[v] = kolvex::QuatNormalize(base + (aligned - base) * weight);
                }
            }
        }
    }
};

// Whether the engine's output holds the plain result (to a few units in the last place:
// the plain code need not repeat the engine's every operation order).
bool SameResult(const kolvex::ValueArray& values, const std::vector<kolvex::float4>& plain)
{
    for (uint32_t v = 0; v < kBones * 3; ++v)
    {
        const kolvex::float4 a = values.Vectors(int(v / kBones))[v % kBones], b = plain[v];
        const float components[4][2] = {{a.x, b.x}, {a.y, b.y}, {a.z, b.z}, {a.w, b.w}};
        for (const auto& pair : components)
        {
            if (!(std::fabs(pair[0] - pair[1]) <= 1e-5f))
                return false;
        }
    }
    return true;
}

void BM_MixerOfEightClips(benchmark::State& state)
{
    Scene scene(8);
    AnimationMixerPlayable* mixer = CreateAnimationPlayable<AnimationMixerPlayable>(*scene.graph);
    for (int i = 0; i < 8; ++i)
    {
        ConnectPlayables(CreateAnimationPlayable<AnimationClipPlayable>(*scene.graph, scene.clips[i]), mixer, 0, -1);
        mixer->SetInputWeight(i, 0.125f);
    }
    scene.Run(*mixer);
    PlainClips plain(8);
    plain.WeightedSum(0.125f);
    if (!SameResult(*scene.output.values, plain.result))
    {
        state.SkipWithError("the mixer and the plain weighted sum disagree");
        return;
    }
    for (auto _ : state)
    {
        scene.Run(*mixer);
        benchmark::DoNotOptimize(scene.output.values->positions);
    }
}

void BM_LayerMixerOfFourLayers(benchmark::State& state)
{
    Scene scene(4);
    AnimationLayerMixerPlayable* layers = CreateAnimationPlayable<AnimationLayerMixerPlayable>(*scene.graph);
    for (int i = 0; i < 4; ++i)
    {
        ConnectPlayables(CreateAnimationPlayable<AnimationClipPlayable>(*scene.graph, scene.clips[i]), layers, 0, -1);
        layers->SetInputWeight(i, i == 0 ? 1.0f : 0.5f);
    }
    layers->SetLayerAdditive(3, true);
    scene.Run(*layers);
    PlainClips plain(4);
    plain.LayeredBlend(0.5f);
    if (!SameResult(*scene.output.values, plain.result))
    {
        state.SkipWithError("the layer mixer and the plain layered blend disagree");
        return;
    }
    for (auto _ : state)
    {
        scene.Run(*layers);
        benchmark::DoNotOptimize(scene.output.values->positions);
    }
}

// Four layers over four state machines, one looping state each playing clip i; the layer
// weights and blending of the layer mixer above.
class FourLayerControllerSource : public AnimatorControllerSource
{
public:
    explicit FourLayerControllerSource(const std::vector<AnimationClip*>& clips) : m_Clips(clips)
    {
        namespace data = kolvex::animation;
        data::ControllerBlobBuilder& b = m_Builder;
        m_Constant = b.New<data::ControllerConstant>();
        const data::ControllerBlobBuilder::Parameters parameters = b.Floats({{0x100, 0.0f}});
        m_Constant->m_Values.Set(parameters.constants);
        m_Constant->m_DefaultValues.Set(parameters.values);
        data::LayerConstant* layers[4];
        data::StateMachineConstant* machines[4];
        for (uint32_t i = 0; i < 4; ++i)
        {
            data::StateConstant* state = b.New<data::StateConstant>();
            state->m_NameID = 0x10 + i;
            state->m_Loop = true;
            b.Link(state->m_BlendTreeConstantArray, {b.Tree({b.Leaf(i)})});
            b.Fill(state->m_BlendTreeConstantIndexArray, {0});
            machines[i] = b.New<data::StateMachineConstant>();
            machines[i]->m_SynchronizedLayerCount = 1;
            b.Link(machines[i]->m_StateConstantArray, {state});
            layers[i] = b.New<data::LayerConstant>();
            layers[i]->m_Binding = 0x20 + i;
            layers[i]->m_StateMachineIndex = i;
            layers[i]->m_DefaultWeight = i == 0 ? 1.0f : 0.5f;
            layers[i]->m_LayerBlendingMode = i == 3 ? 1 : 0;
        }
        b.Link(m_Constant->m_LayerArray, {layers[0], layers[1], layers[2], layers[3]});
        b.Link(m_Constant->m_StateMachineArray, {machines[0], machines[1], machines[2], machines[3]});
    }
    const kolvex::animation::ControllerConstant* GetControllerConstant() const override { return m_Constant; }
    const char* GetName() const override { return "Benchmark"; }
    const char* GetParameterName(uint32_t) const override { return ""; }
    uint32_t GetClipCount() const override { return uint32_t(m_Clips.size()); }
    AnimationClip* GetClip(uint32_t index) const override { return index < m_Clips.size() ? m_Clips[index] : nullptr; }
    bool IsMultiThreadedStateMachine() const override { return false; }
    bool HasStateMachineBehaviours() const override { return false; }
    int32_t GetInstanceID() const override { return 1; }

private:
    kolvex::animation::ControllerBlobBuilder m_Builder;
    kolvex::animation::ControllerConstant* m_Constant = nullptr;
    std::vector<AnimationClip*> m_Clips;
};

void BM_ControllerOfFourLayers(benchmark::State& state)
{
    Scene scene(4);
    FourLayerControllerSource source(scene.clips);
    AnimatorControllerPlayable* controller = CreateAnimationPlayable<AnimatorControllerPlayable>(*scene.graph);
    controller->SetAnimatorController(&source);
    controller->UpdateStateMachines(0);
    scene.Run(*controller);
    if (!controller->IsValid() || scene.output.values->positions[0].x == 0)
    {
        state.SkipWithError("the controller did not build or played no clip");
        return;
    }
    PlainClips plain(4);
    plain.LayeredBlend(0.5f);
    if (!SameResult(*scene.output.values, plain.result))
    {
        state.SkipWithError("the controller and the plain layered blend disagree");
        return;
    }
    for (auto _ : state)
    {
        controller->UpdateStateMachines(1.0f / 60.0f);
        scene.Run(*controller);
        benchmark::DoNotOptimize(scene.output.values->positions);
    }
    controller->SetAnimatorController(nullptr);
}

void BM_PlainWeightedSumOfEight(benchmark::State& state)
{
    PlainClips clips(8);
    for (auto _ : state)
    {
        clips.WeightedSum(0.125f);
        benchmark::DoNotOptimize(clips.result.data());
    }
}

void BM_PlainLayeredBlendOfFour(benchmark::State& state)
{
    PlainClips clips(4);
    for (auto _ : state)
    {
        clips.LayeredBlend(0.5f);
        benchmark::DoNotOptimize(clips.result.data());
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Each side runs in turns with its plain anchor, seven rounds, so that a slow spell of
    // the host meets both sides of a pair instead of setting its ratio.
    RegisterAlternatingRounds({{"BM_MixerOfEightClips", &BM_MixerOfEightClips},
                               {"BM_PlainWeightedSumOfEight", &BM_PlainWeightedSumOfEight},
                               {"BM_LayerMixerOfFourLayers", &BM_LayerMixerOfFourLayers},
                               {"BM_ControllerOfFourLayers", &BM_ControllerOfFourLayers},
                               {"BM_PlainLayeredBlendOfFour", &BM_PlainLayeredBlendOfFour}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per iteration; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_MixerOfEightClips", "BM_PlainWeightedSumOfEight");
        reporter.PrintPair("BM_LayerMixerOfFourLayers", "BM_PlainLayeredBlendOfFour");
        reporter.PrintPair("BM_ControllerOfFourLayers", "BM_PlainLayeredBlendOfFour");
    });
}
