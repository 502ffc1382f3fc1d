// Reads arbitrary bytes as the stored form of a controller. A controller that passes the
// checks must also make its runtime memory and step every state machine a few frames
// without reading outside what was read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Controller/ControllerConstantTransfer.h"
#include "Runtime/Animation/Controller/ControllerMemory.h"
#include "Runtime/Serialization/StreamTransfer.h"

using namespace kolvex;
using namespace kolvex::animation;

namespace
{
// Validation checks clip IDs against this count and clipLengths has the same number of entries, so
// an accepted ID of 3 still has a length to read.
constexpr uint32_t kFuzzClipCount = 4;

// Plays nothing; reports the leaves it was given as its weighted clips.
class FuzzMotionSet final : public StateMachineMotionSet
{
public:
    // Activating a state drops the input's count to zero until ApplyLeaves reports new leaves. The
    // input must be 0 or 1, as it indexes a two-element array unchecked.
    void ActivateState(int input, const BlendTreeConstant*, const StateConstant&, uint32_t) override { m_Weighted[input] = 0; }
    void ApplyLeaves(int input, const BlendTreeLeafOutput& leaves, bool, float) override { m_Weighted[input] = leaves.m_Count; }
    int32_t SetInputTime(int, const MotionSetTiming&) override { return 1; }
    void SetHoldsValues(int, bool) override {}
    uint32_t CountWeightedClips(int input) const override { return m_Weighted[input]; }
    void SetInputWeights(float, float) override {}
    void Reset() override { m_Weighted[0] = m_Weighted[1] = 0; }
    void FreezeInterruption(bool) override {}
    void SetInterrupted(bool) override {}

private:
    uint32_t m_Weighted[2] = {};
};
} // namespace

// Input that fails the read or the validation ends early with 0. Validation runs only after a
// successful read, so it sees a completely read controller.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The constant is built in this allocator and has no destroy call of its own, so the allocator
    // must outlive the stepping below.
    memory::ChainedAllocator allocator;
    ControllerConstant* constant = CreateControllerConstant(allocator, size);
    if (constant == nullptr)
        return 0;
    StreamReadTransfer reader(data, size);
    core::string error;
    if (!ReadControllerConstant(reader, *constant, allocator) || !ValidateControllerConstant(*constant, kFuzzClipCount, error))
        return 0;

    memory::HeapAllocator heap(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*constant, heap);
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, heap);
    ControllerInput* input = CreateControllerInput(*constant, heap);
    if (memory != nullptr && workspace != nullptr && input != nullptr && memory->m_Values.Get() != nullptr)
    {
        const float clipLengths[kFuzzClipCount] = {1.0f, 0.5f, 2.0f, 0.0f};
        ParameterValueArray& values = *memory->m_Values;
        // Triggers share the bool slots, so this raises them along with the plain flags.
        for (bool& flag : values.m_BoolValues)
            flag = true;
        // The values cycle through -0.5, 0.5 and 1.5, which puts parameters below, inside and
        // above a 0 to 1 threshold range.
        for (uint32_t i = 0; i < values.m_FloatValues.m_Count; ++i)
            values.m_FloatValues[i] = float(i % 3) - 0.5f;
        for (uint32_t m = 0; m < constant->m_StateMachineArray.m_Count; ++m)
        {
            StateMachineOutput* output = workspace->m_StateMachineOutputs[m];
            // The vector gets its full size before addresses are taken from it. Growing it later
            // would leave the output's motion set pointers dangling.
            std::vector<FuzzMotionSet> sets(output->m_MotionSetCount);
            for (uint32_t s = 0; s < output->m_MotionSetCount; ++s)
                output->m_MotionSets[s] = &sets[s];
            StateMachineRequest request;
            StateMachineInput step;
            step.m_Parameters = {constant->m_Values.Get(), &values};
            step.m_Clips = {clipLengths, kFuzzClipCount};
            step.m_Request = &request;
            step.m_TriggersToReset = workspace->m_TriggerBuffer;
            step.m_TriggerCount = workspace->m_TriggerBufferSize;
            // Machine memory carries over between these steps, so the negative step runs backwards
            // from wherever the forward ones ended.
            const float steps[] = {0.0f, 0.4f, 0.7f, 1.3f, -0.2f};
            for (float deltaTime : steps)
            {
                step.m_DeltaTime = deltaTime;
                StepStateMachine(*constant->m_StateMachineArray[m], step, *output, *memory->m_StateMachineMemory[m], *workspace->m_StateMachineWorkspaces[m]);
            }
            // The output belongs to the workspace, which outlives this iteration's vector, so the
            // pointers are cleared before the sets are destroyed.
            for (uint32_t s = 0; s < output->m_MotionSetCount; ++s)
                output->m_MotionSets[s] = nullptr;
        }
        ControllerMemory* copy = CopyControllerMemory(*memory, heap);
        heap.Deallocate(copy);
    }
    DestroyControllerInput(input, heap);
    DestroyControllerWorkspace(workspace, heap);
    DestroyControllerMemory(memory, heap);
    return 0;
}
