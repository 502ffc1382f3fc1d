// Controller evaluation throughput, each figure beside its competitor from the same run:
//   one state-machine step of a layer whose state blends 9 clips by a freeform cartesian
//   tree (conditions tested, the state timed, every tree evaluated) vs computing the same
//   tree's weights and the state's time in a plain loop;
//   accumulating 4 value arrays of 100 bones into one and completing it vs a plain
//   weighted sum of the same values (rotations sign-aligned and normalised; the result is
//   checked to be the same bits once, outside the timing);
//   the one-block copy of a controller's memory vs a memcpy of as many bytes.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Animation/Controller/BlendTree.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/Controller/ControllerMemory.h"
#include "Runtime/Animation/Controller/StateMachine.h"
#include "Runtime/Animation/Evaluation/ValueArray.h"

using namespace kolvex;
using namespace kolvex::animation;

namespace
{
// The grid's size is stated once and shared: the engine's tree and BM_PlainBlendWeights both lay
// out 3 × 3 = 9 children from it, so a change here alters both sides of the pair together.
constexpr uint32_t kGridSide = 3;
constexpr uint32_t kGridChildren = kGridSide * kGridSide;
// These ids join the parameter table to its users: the blend tree names the first two as its axes
// and the transition conditions name the third. An id used by the tree or a condition has to
// appear in the table as well.
constexpr uint32_t kBenchX = 0x10, kBenchY = 0x11, kBenchGo = 0x12;

// A motion set that only keeps the weights it is given.
class WeightOnlyMotionSet final : public StateMachineMotionSet
{
public:
    // The count goes back to zero on activation and stays there until ApplyLeaves reports the
    // leaves, so CountWeightedClips answers from the latest of these two calls.
    void ActivateState(int input, const BlendTreeConstant*, const StateConstant&, uint32_t) override { m_Weighted[input] = 0; }
    void ApplyLeaves(int input, const BlendTreeLeafOutput& leaves, bool, float) override { m_Weighted[input] = leaves.m_Count; }
    int32_t SetInputTime(int, const MotionSetTiming&) override { return 1; }
    void SetHoldsValues(int, bool) override {}
    uint32_t CountWeightedClips(int input) const override { return m_Weighted[input]; }
    void SetInputWeights(float current, float next) override { m_Weights[0] = current, m_Weights[1] = next; }
    void Reset() override {}
    void FreezeInterruption(bool) override {}
    void SetInterrupted(bool) override {}

    // Slot 0 belongs to the current state's input and slot 1 to the next state's, the order in
    // which SetInputWeights stores its two arguments.
    uint32_t m_Weighted[2] = {};
    float m_Weights[2] = {};
};

// One state machine: "locomotion" (a 3 × 3 cartesian blend of 9 clips) with four
// transitions whose conditions never hold, so every step tests them all.
struct LocomotionMachine : ControllerBlobBuilder
{
    StateMachineConstant* machine = nullptr;
    ValueArrayConstant* constants = nullptr;
    animation::ParameterValueArray* values = nullptr;
    // Indexed by a leaf's m_ClipID, 0 to 8. The step's input takes a bare pointer and a count from
    // this vector, so it must not be resized or destroyed while steps run.
    std::vector<float> clipLengths = std::vector<float>(kGridChildren, 1.2f);

    // Allocates count elements from the builder's allocator and returns the first for filling in.
    // Alignment is raised to at least 8: an array of 4-byte aligned floats starts on 8, while a
    // 16-byte aligned type keeps its 16.
    template<typename T>
    T* Array(CountedArray<T>& array, uint32_t count)
    {
        AllocateCountedArray(array, count, allocator, alignof(T) < 8 ? 8 : alignof(T));
        return array.begin();
    }

    LocomotionMachine()
    {
        constants = New<ValueArrayConstant>();
        ValueConstant* parameters = Array(constants->m_ValueArray, 3);
        // The last number of an entry is its index among the values of its own storage, not its
        // place in this table: the two floats take 0 and 1, and the trigger starts again at 0 in
        // the bool values.
        parameters[0] = {kBenchX, kFloatType, 0};
        parameters[1] = {kBenchY, kFloatType, 1};
        parameters[2] = {kBenchGo, kTriggerType, 0};
        values = New<animation::ParameterValueArray>();
        float* floats = Array(values->m_FloatValues, 2);
        // The blend point (0.3, 0.6) is repeated by hand as x and y in BM_PlainBlendWeights.
        // Change both together, or the two rows weigh different clips.
        floats[0] = 0.3f;
        floats[1] = 0.6f;
        Array(values->m_BoolValues, 1);

        BlendTreeNodeConstant* root = New<BlendTreeNodeConstant>();
        root->m_BlendType = kBlendFreeformCartesian2D;
        root->m_BlendEventID = kBenchX;
        root->m_BlendEventYID = kBenchY;
        uint32_t* children = Array(root->m_ChildIndices, kGridChildren);
        Blend2dDataConstant* data = New<Blend2dDataConstant>();
        Vector2f* positions = Array(data->m_ChildPositionArray, kGridChildren);
        // Both pair tables hold an entry for every ordered pair of children, a child with itself
        // included: 9 × 9 = 81.
        Vector2f* pairs = Array(data->m_ChildPairVectorArray, kGridChildren * kGridChildren);
        float* inverses = Array(data->m_ChildPairAvgMagInvArray, kGridChildren * kGridChildren);
        for (uint32_t i = 0; i < kGridChildren; ++i)
        {
            // Node 0 of the tree is the root, so child i sits at node i + 1.
            children[i] = i + 1;
            // The column comes from the remainder and the row from the quotient, both shifted to
            // centre the grid on the origin: child 5 lies at (2 - 1, 1 - 1) = (1, 0).
            positions[i] = {float(i % kGridSide) - 1, float(i / kGridSide) - 1};
        }
        for (uint32_t i = 0; i < kGridChildren; ++i)
        {
            for (uint32_t j = 0; j < kGridChildren; ++j)
            {
                // The vector runs from child i to child j, so (i, j) and (j, i) have opposite
                // signs and cannot share an entry.
                const Vector2f v{positions[j].x - positions[i].x, positions[j].y - positions[i].y};
                const float lengthSquared = v.x * v.x + v.y * v.y;
                pairs[BlendPairIndex(i, j, kGridChildren)] = v;
                // The stored inverse is of the squared length: from child 0 to child 2 the vector
                // is (2, 0), giving 1 / 4 = 0.25. A child paired with itself has length zero and
                // gets 0 in place of a division by zero.
                inverses[BlendPairIndex(i, j, kGridChildren)] = lengthSquared > 0 ? 1 / lengthSquared : 0;
            }
        }
        root->m_Blend2dData.Set(data);
        BlendTreeConstant* tree = New<BlendTreeConstant>();
        OffsetPtr<BlendTreeNodeConstant>* nodes = Array(tree->m_NodeArray, kGridChildren + 1);
        nodes[0].Set(root);
        for (uint32_t i = 0; i < kGridChildren; ++i)
        {
            BlendTreeNodeConstant* leaf = New<BlendTreeNodeConstant>();
            // The clip id is also the index into clipLengths, so there must be at least as many
            // lengths as leaves.
            leaf->m_ClipID = i;
            leaf->m_Duration = 1;
            nodes[i + 1].Set(leaf);
        }

        StateConstant* state = New<StateConstant>();
        Array(state->m_BlendTreeConstantArray, 1)[0].Set(tree);
        Array(state->m_BlendTreeConstantIndexArray, 1)[0] = 0;
        // All four transitions test the same trigger, each through a condition object of its own.
        OffsetPtr<TransitionConstant>* transitions = Array(state->m_TransitionConstantArray, 4);
        for (uint32_t t = 0; t < 4; ++t)
        {
            TransitionConstant* transition = New<TransitionConstant>();
            ConditionConstant* condition = New<ConditionConstant>();
            condition->m_ConditionMode = uint32_t(ConditionMode::IsTrue);
            condition->m_EventID = kBenchGo;
            Array(transition->m_ConditionConstantArray, 1)[0].Set(condition);
            transitions[t].Set(transition);
        }
        machine = New<StateMachineConstant>();
        Array(machine->m_StateConstantArray, 1)[0].Set(state);
        // With one layer on the machine, BM_StepStateMachine fills only the first motion set of
        // the output.
        machine->m_SynchronizedLayerCount = 1;
    }
};

void BM_StepStateMachine(benchmark::State& state)
{
    LocomotionMachine locomotion;
    memory::HeapAllocator heap(kMemAnimation);
    StateMachineMemory* memory = CreateStateMachineMemory(*locomotion.machine, heap);
    StateMachineOutput* output = CreateStateMachineOutput(*locomotion.machine, heap);
    // The workspace is sized for the state with the most leaves, so it has to be made from the
    // same machine that is stepped.
    StateMachineWorkspace* workspace = CreateStateMachineWorkspace(*locomotion.machine, LargestStateLeafCount(*locomotion.machine), heap);
    WeightOnlyMotionSet set;
    // The output and the input keep addresses of these locals, which is why they are declared
    // outside the loop and outlive every step.
    output->m_MotionSets[0] = &set;
    StateMachineRequest request;
    StateMachineInput input;
    // The same 1/30 second step is written into the plain loop's time line.
    input.m_DeltaTime = 1.0f / 30;
    input.m_Parameters = {locomotion.constants, locomotion.values};
    input.m_Clips = {locomotion.clipLengths.data(), uint32_t(locomotion.clipLengths.size())};
    input.m_Request = &request;
    for (auto _ : state)
    {
        // The memory carries over from one iteration to the next, so the state's time keeps
        // advancing and no iteration repeats the first step after creation.
        StepStateMachine(*locomotion.machine, input, *output, *memory, *workspace);
        benchmark::DoNotOptimize(memory->m_CurrentStatePreviousTime);
    }
    DestroyStateMachineWorkspace(workspace, heap);
    DestroyStateMachineOutput(output, heap);
    DestroyStateMachineMemory(memory, heap);
}
BENCHMARK(BM_StepStateMachine);

// The same grid's cartesian weights and the state's time, written out by hand.
void BM_PlainBlendWeights(benchmark::State& state)
{
    float positions[kGridChildren][2];
    for (uint32_t i = 0; i < kGridChildren; ++i)
    {
        positions[i][0] = float(i % kGridSide) - 1;
        positions[i][1] = float(i / kGridSide) - 1;
    }
    const float x = 0.3f, y = 0.6f;
    float weights[kGridChildren];
    float time = 0;
    for (auto _ : state)
    {
        float sum = 0;
        for (uint32_t i = 0; i < kGridChildren; ++i)
        {
            // Offset of the blend point from child i. For the centre child 4 at (0, 0) it is (0.3,
            // 0.6).
            const float dx = x - positions[i][0], dy = y - positions[i][1];
            float weight = 1;
            // A child's weight is the smallest value any other child leaves it, so the search can
            // stop once it reaches zero. For child 4, the child at (1, 0) allows 1 - 0.3 = 0.7 and
            // the one at (0, 1) allows 1 - 0.6 = 0.4, which stands.
            for (uint32_t j = 0; j < kGridChildren && weight > 0; ++j)
            {
                const float vx = positions[j][0] - positions[i][0], vy = positions[j][1] - positions[i][1];
                const float lengthSquared = vx * vx + vy * vy;
                // Skips the child itself, whose zero length would otherwise be divided by.
                if (lengthSquared > 0)
                    weight = std::fmin(weight, 1 - (dx * vx + dy * vy) / lengthSquared);
            }
            // Children beyond a nearer neighbour come out negative and count as zero. At this
            // blend point children 4, 5, 7 and 8 keep 0.4, 0.3, 0.6 and 0.3, a sum of 1.6.
            weights[i] = weight > 0 ? weight : 0;
            sum += weights[i];
        }
        float length = 0;
        // Dividing by the sum normalises the weights; child 4 ends with 0.4 / 1.6 = 0.25. As every
        // clip lasts 1.2 seconds, the blended length is also 1.2, up to rounding.
        for (uint32_t i = 0; i < kGridChildren; ++i)
            length += weights[i] / sum * 1.2f;
        // Time is counted in lengths of the state, not in seconds: one step adds (1/30) / 1.2,
        // about 0.028.
        time += (1.0f / 30) / length;
        benchmark::DoNotOptimize(weights);
        benchmark::DoNotOptimize(time);
    }
}
BENCHMARK(BM_PlainBlendWeights);

constexpr uint32_t kBones = 100;
constexpr int kInputs = 4;

// The inputs of both accumulation figures: positions, rotations (some in the opposite
// hemisphere) and scales that differ per input and per bone.
float4 InputValue(int input, int kind, uint32_t bone)
{
    // Bone 20 of input 2 gives 3 × 0.05 + 2 × 0.1 = 0.35. The largest t is 0.8 + 0.3 = 1.1, so a
    // rotation's w stays near 1 in size and the summed rotations cannot come close to zero length.
    const float t = float(bone % 17) * 0.05f + float(input) * 0.1f;
    if (kind == kValueRotation)
    {
        // Every third value of bone + input is negated. Over four inputs each bone therefore meets
        // both signs: bone 0 is negated in inputs 0 and 3, bone 1 only in input 2.
        const float sign = (bone + uint32_t(input)) % 3 == 0 ? -1.0f : 1.0f;
        return float4{0.1f * t * sign, 0.2f * sign, -0.3f * t * sign, (1 - 0.1f * t) * sign};
    }
    return float4{t, 1 - t, 0.5f * t, kind == kValueScale ? 1.0f : 0.0f};
}

// Accumulates the inputs with weight 0.25 each and completes them, as a mixer of four
// inputs does; returns the result's rotations for the check beside the plain sum.
struct Accumulation
{
    memory::HeapAllocator heap{kMemAnimation};
    ValueArrayCounts counts;
    std::vector<kolvex::ValueArray*> inputs;
    ValueArrayMask* inputMask = nullptr;
    kolvex::ValueArray* result = nullptr;
    ValueArrayMask* resultMask = nullptr;
    ValueArrayWeights* weights = nullptr;
    kolvex::ValueArray* defaults = nullptr;

    Accumulation()
    {
        counts.count[kValuePosition] = counts.count[kValueRotation] = counts.count[kValueScale] = kBones;
        inputMask = CreateValueArrayMask(counts, heap);
        // One mask with every value switched on serves all four inputs.
        SetValueMask(*inputMask, true);
        for (int i = 0; i < kInputs; ++i)
        {
            inputs.push_back(kolvex::CreateValueArray(counts, heap));
            for (int kind = 0; kind < 3; ++kind)
                for (uint32_t b = 0; b < kBones; ++b)
                    inputs.back()->Vectors(kind)[b] = InputValue(i, kind, b);
        }
        result = kolvex::CreateValueArray(counts, heap);
        resultMask = CreateValueArrayMask(counts, heap);
        weights = CreateValueArrayWeights(counts, heap);
        // Not filled in, because four weights of 0.25 add up to exactly 1 and leave no share for a
        // default. Other weights would need real defaults here and a matching blend in PlainSum.
        defaults = kolvex::CreateValueArray(counts, heap);
    }
    ~Accumulation()
    {
        for (kolvex::ValueArray* input : inputs)
            DestroyValueArray(input, heap);
        DestroyValueArray(result, heap);
        DestroyValueArray(defaults, heap);
        DestroyValueArrayMask(inputMask, heap);
        DestroyValueArrayMask(resultMask, heap);
        DestroyValueArrayWeights(weights, heap);
    }
    void Run()
    {
        // Clearing the result mask is what starts a new accumulation; the result and the weights
        // still hold the previous run's numbers at this point.
        SetValueMask(*resultMask, false);
        for (int i = 0; i < kInputs; ++i)
            AccumulateValues(*inputs[i], *inputMask, 0.25f, *result, *resultMask, *weights);
        // Completion comes after the last input, since it works from the weights gathered over all
        // of them.
        CompleteValues(*defaults, *resultMask, *weights, *result);
    }
};

// The same sums over flat arrays: each rotation turned to the running sum's hemisphere,
// the summed rotations normalised at the end (the weights add up to one, so no default
// is blended in), in the operation order of the engine's rules.
struct PlainSum
{
    std::vector<float4> inputs;
    std::vector<float4> result;

    PlainSum() : inputs(size_t(kInputs) * kBones * 3), result(size_t(kBones) * 3)
    {
        // The flat layout goes by input, then kind, then bone: input 2, kind 1, bone 5 is at (2 ×
        // 3 + 1) × 100 + 5 = 705. The result has the same layout without the input, so Run finds
        // rotations at 100 to 199.
        for (int i = 0; i < kInputs; ++i)
            for (int kind = 0; kind < 3; ++kind)
                for (uint32_t b = 0; b < kBones; ++b)
                    inputs[(size_t(i) * 3 + size_t(kind)) * kBones + b] = InputValue(i, kind, b);
    }
    void Run()
    {
        for (float4& value : result)
            value = float4{0, 0, 0, 0};
        for (int i = 0; i < kInputs; ++i)
        {
            const float4* input = inputs.data() + size_t(i) * kBones * 3;
            for (size_t v = 0; v < kBones; ++v)
                result[v] = result[v] + input[v] * 0.25f;
            for (size_t v = kBones; v < 2 * kBones; ++v)
            {
                const float4 value = input[v], sum = result[v];
                // The first input meets a zero sum, whose dot product is not below zero, so it
                // keeps its sign and sets the hemisphere. For bone 0 that is the negated one, and
                // inputs 1 and 2 are turned to it.
                const float sign = value.x * sum.x + value.y * sum.y + value.z * sum.z + value.w * sum.w < 0 ? -1.0f : 1.0f;
                result[v] = sum + (value * sign) * 0.25f;
            }
            for (size_t v = 2 * kBones; v < 3 * kBones; ++v)
                result[v] = result[v] + input[v] * 0.25f;
        }
        for (size_t v = kBones; v < 2 * kBones; ++v)
        {
            const float4 q = result[v];
            // Multiplying by the reciprocal can round differently from dividing each component,
            // and the comparison in BM_AccumulateValueArrays is bit for bit, so the form of this
            // expression matters.
            result[v] = q * (1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w));
        }
    }
};

void BM_AccumulateValueArrays(benchmark::State& state)
{
    Accumulation accumulation;
    PlainSum plain;
    accumulation.Run();
    plain.Run();
    // Compares kind by kind, as the engine's array is reached through Vectors(kind) while the
    // plain result is one flat run of 100 values per kind. memcmp is stricter than ==: even 0
    // against -0 counts as a difference.
    for (int kind = 0; kind < 3; ++kind)
    {
        if (std::memcmp(accumulation.result->Vectors(kind), plain.result.data() + size_t(kind) * kBones, kBones * sizeof(float4)) != 0)
        {
            // Reports the row as an error and returns before the timing loop, so no time is
            // printed for sums that differ.
            state.SkipWithError("the accumulation and the plain sum disagree");
            return;
        }
    }
    for (auto _ : state)
    {
        accumulation.Run();
        benchmark::DoNotOptimize(accumulation.result->positions);
    }
}

void BM_PlainWeightedSum(benchmark::State& state)
{
    PlainSum plain;
    for (auto _ : state)
    {
        plain.Run();
        benchmark::DoNotOptimize(plain.result.data());
    }
}
// The accumulation and its plain sum run in alternating rounds, so that a slow spell of
// the host meets both sides instead of setting their ratio.
const bool s_AccumulationRowsRegistered =
    (RegisterAlternatingRounds({{"BM_AccumulateValueArrays", &BM_AccumulateValueArrays}, {"BM_PlainWeightedSum", &BM_PlainWeightedSum}}), true);

// The controller is built with the allocator of its own locomotion member, so its constants must
// not be used after this object is gone.
struct ControllerOfFourLayers
{
    LocomotionMachine locomotion;
    ControllerConstant* constant = nullptr;
    ControllerOfFourLayers()
    {
        constant = locomotion.New<ControllerConstant>();
        constant->m_Values.Set(locomotion.constants);
        constant->m_DefaultValues.Set(locomotion.values);
        OffsetPtr<StateMachineConstant>* machines = locomotion.Array(constant->m_StateMachineArray, 4);
        OffsetPtr<LayerConstant>* layers = locomotion.Array(constant->m_LayerArray, 4);
        for (uint32_t i = 0; i < 4; ++i)
        {
            // All four entries point at the same machine constant; only the layers are separate
            // objects, layer i naming entry i.
            machines[i].Set(locomotion.machine);
            LayerConstant* layer = locomotion.New<LayerConstant>();
            layer->m_StateMachineIndex = i;
            layers[i].Set(layer);
        }
    }
};

void BM_CopyControllerMemory(benchmark::State& state)
{
    ControllerOfFourLayers controller;
    memory::HeapAllocator heap(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*controller.constant, heap);
    for (auto _ : state)
    {
        ControllerMemory* copy = CopyControllerMemory(*memory, heap);
        benchmark::DoNotOptimize(copy);
        // The copy is a single block, so one Deallocate frees it. The allocation and the release
        // are both timed, as they are in the memcpy row.
        heap.Deallocate(copy);
    }
    DestroyControllerMemory(memory, heap);
}
BENCHMARK(BM_CopyControllerMemory);

void BM_MemcpyControllerMemoryBytes(benchmark::State& state)
{
    ControllerOfFourLayers controller;
    memory::HeapAllocator heap(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*controller.constant, heap);
    size_t size = 0;
    // Makes one untimed copy just to learn the block's size through the last argument, and frees
    // it at once. The memcpy row thus follows the engine's own size if the memory layout changes.
    heap.Deallocate(CopyControllerMemory(*memory, heap, &size));
    std::vector<uint8_t> source(size, 1);
    for (auto _ : state)
    {
        // Allocating and freeing inside the loop matches the work CopyControllerMemory's row does
        // around its copy.
        void* copy = heap.Allocate(size, 16);
        std::memcpy(copy, source.data(), size);
        benchmark::DoNotOptimize(copy);
        heap.Deallocate(copy);
    }
    DestroyControllerMemory(memory, heap);
}
BENCHMARK(BM_MemcpyControllerMemoryBytes);
} // namespace

int main(int argc, char** argv)
{
    // The accumulation rows are registered during static initialisation, before main starts, so
    // nothing needs registering here.
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per iteration; ratio = ours / theirs)\n");
        // Rows are looked up by name, ours first and the competitor second; a renamed benchmark
        // has to be renamed here too.
        reporter.PrintPair("BM_StepStateMachine", "BM_PlainBlendWeights");
        reporter.PrintPair("BM_AccumulateValueArrays", "BM_PlainWeightedSum");
        reporter.PrintPair("BM_CopyControllerMemory", "BM_MemcpyControllerMemoryBytes");
    });
}
