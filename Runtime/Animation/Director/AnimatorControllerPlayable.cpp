/*
 * Runs an animator controller as one playable: it holds the parameters, steps the state machines
 * and evaluates the sub-graph built from the controller. SetAnimatorController checks the data,
 * creates the memory and then builds a layer mixer over one state machine mixer per layer; that
 * order matters because the sub-graph's motion sets point into the clip list. In a frame,
 * PrepareFrame copies the parameters into the state machine memory, steps the machines and applies
 * used triggers and layer weights. Evaluation goes through the base class, with curve-driven
 * parameters passed in through the defaults and read back from the result.
 */
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"

#include <cstring>

#include "Runtime/Animation/BlobCopy.h"
#include "Runtime/Animation/Controller/ControllerMemory.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationControllerMixers.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Word.h"

using kolvex::PlayableEvalConstant;
using kolvex::PlayableEvalInput;
using kolvex::PlayableEvalOutput;
namespace controller_data = kolvex::animation;

namespace
{
// Shared by the controller playables. While it is null, UpdateStateMachines uses the playable's
// own StepStateMachines. It is a plain pointer, so an installed step has to stay alive until it is
// replaced.
AnimatorStateMachineStep* s_StateMachineStep = nullptr;

// Single bits, so that one mask can carry several messages and ConsumeLayerMessages can clear them
// separately.
enum StateMessageBit : int32_t
{
    kMessageEnter = 1,
    kMessageExit = 2,
    kMessageUpdate = 4,
    kMessageMove = 8,
    kMessageIK = 16,
};
// 4 + 8 + 16 = 28, what a playing state gets on a step besides a possible enter.
constexpr int32_t kActiveStateMessages = kMessageUpdate | kMessageMove | kMessageIK;

// The messages of one layer's step: the states that play get update, move and IK; a state
// is entered on the machine's first step or when a transition or jump to it begins, and
// left when a transition from it completes or an interruption abandons it.
AnimatorLayerMessages LayerMessagesOfStep(const controller_data::StateMachineOutput& output, const controller_data::StateMachineMemory& memory, bool firstStep)
{
    // Mask 0 belongs to the current state, or to the one just left; mask 1 to an interrupted
    // state; mask 2 to the next state, or to the one just arrived in.
    AnimatorLayerMessages messages;
    const bool began = output.m_Status[1] == controller_data::kStateMachineStatusStarted;
    const bool interrupted = output.m_Status[2] == controller_data::kStateMachineStatusCompleted;
    messages.transitionCompleted = output.m_TransitionCompletedThisStep;
    if (messages.transitionCompleted)
    {
        // The state left, and the state arrived in (now the current one).
        messages.masks[0] = firstStep ? 0 : kMessageExit;
        // A transition that begins and completes in the same step gives the arriving state 28 | 1
        // = 29. One that began in an earlier step gives 28, since its enter was sent then.
        messages.masks[2] = kActiveStateMessages | (began || firstStep ? kMessageEnter : 0);
    }
    else
    {
        // On a layer's first step the current state gets 28 | 1 = 29, later 28. During a
        // transition both the current and the next state stay active, so masks 0 and 2 are both
        // filled.
        messages.masks[0] = kActiveStateMessages | (firstStep ? kMessageEnter : 0);
        if (memory.m_InTransition)
            messages.masks[2] = kActiveStateMessages | (began ? kMessageEnter : 0);
    }
    if (interrupted)
        messages.masks[1] = kMessageExit;
    return messages;
}

template<typename T>
void CopyBlobArray(const kolvex::CountedArray<T>& source, dynamic_array<T>& destination)
{
    destination.assign(source.begin(), source.end());
}
} // namespace

// Takes no ownership. Passing null brings back the playables' own stepping.
void SetAnimatorStateMachineStep(AnimatorStateMachineStep* step)
{
    s_StateMachineStep = step;
}

AnimatorControllerPlayable::AnimatorControllerPlayable()
    : m_Floats(kMemAnimation), m_Integers(kMemAnimation), m_Bools(kMemAnimation), m_ConsumedTriggers(kMemAnimation), m_LayerWeights(kMemAnimation),
      m_GotoRequests(kMemAnimation), m_CurrentStates(kMemAnimation), m_InTransition(kMemAnimation), m_LayerMessages(kMemAnimation), m_LayerStepped(kMemAnimation), m_ParameterCurves(kMemAnimation),
      m_Behaviours(kMemAnimation), m_BehaviourCopied(kMemAnimation), m_Clips(kMemAnimation), m_ClipLengths(kMemAnimation),
      m_MotionSetWeights(kMemAnimation), m_StateMachineMixers(kMemAnimation)
{
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // This frees the evaluation arrays alone. The state machine memory has a life of its own,
    // because it has to survive a reallocation of those arrays, and is released separately below.
    AnimatorControllerPlayable::DeallocateMemory();
    ReleaseStateMachines();
}

// Both the controller's setting and the list of behaviours can change during the playable's life,
// so the methods that change them ask the graph to recheck job safety.
bool AnimatorControllerPlayable::IsJobSafe() const
{
    return AnimationPlayable::IsJobSafe() && m_ThreadSafe && m_Behaviours.empty();
}

ScriptingClassPtr AnimatorControllerPlayable::GetPlayableType() const
{
    return GetAnimationScriptClasses().controllerPlayable;
}

// The cast relies on BuildSubGraph being what fills this handle. The mixer can be gone or not
// built yet, so callers test for null.
AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    return static_cast<AnimationLayerMixerPlayable*>(m_LayerMixer.Resolve());
}

// Indexed by layer and not by machine: synchronized layers share a machine but have mixers of
// their own.
AnimationStateMachineMixerPlayable* AnimatorControllerPlayable::GetStateMachineMixer(int layer) const
{
    if (layer < 0 || size_t(layer) >= m_StateMachineMixers.size())
        return nullptr;
    return static_cast<AnimationStateMachineMixerPlayable*>(m_StateMachineMixers[layer].Resolve());
}

// Controller and memory.

void AnimatorControllerPlayable::SetAnimatorController(AnimatorControllerSource* controller)
{
    // Setting the same controller again changes nothing, so the parameters and the running states
    // are kept.
    if (controller == m_Controller)
        return;
    // Has to run while m_Controller is still the old controller, because the behaviour copies are
    // handed back to the controller that made them.
    DestroyStateMachineBehaviours();
    m_Controller = controller;
    // Comes before BuildSubGraph, which reads the checked constant and the layer weights and takes
    // the address of the clip list.
    CreateControllerMemory();
    BuildSubGraph();
    CollectStateMachineBehaviours();
    FlagForReallocation();
    // A null controller counts as not thread safe. The graph is asked to recheck only when the
    // flag changes.
    const bool threadSafe = controller != nullptr && controller->IsMultiThreadedStateMachine() && !controller->HasStateMachineBehaviours();
    if (threadSafe != m_ThreadSafe)
    {
        m_ThreadSafe = threadSafe;
        if (PlayableGraph* graph = GetGraph())
            graph->RecheckJobSafety();
    }
}

void AnimatorControllerPlayable::CreateControllerMemory()
{
    // The old state goes first, so the early returns below leave a null constant and empty arrays
    // behind instead of parts of the previous controller.
    ReleaseControllerMemory();
    if (m_Controller == nullptr)
        return;
    const controller_data::ControllerConstant* constant = m_Controller->GetControllerConstant();
    // Controller data comes from files: it is checked before anything indexes with it.
    core::string error;
    if (constant == nullptr || constant->m_Values.IsNull() || constant->m_DefaultValues.IsNull() ||
        !controller_data::ValidateControllerConstant(*constant, m_Controller->GetClipCount(), error))
    {
        WarningString(FormatString("The Animator Controller (%s) you have used is not valid. Animations will not play", m_Controller->GetName()).c_str());
        return;
    }
    // Set once validation has passed. Later code relies on that: StepStateMachines, for example,
    // indexes the workspace with a layer's machine index without testing it again.
    m_Constant = constant;
    const controller_data::ParameterValueArray& defaults = *constant->m_DefaultValues;
    CopyBlobArray(defaults.m_FloatValues, m_Floats);
    CopyBlobArray(defaults.m_IntValues, m_Integers);
    m_Bools.resize_initialized(defaults.m_BoolValues.m_Count, 0);
    for (uint32_t i = 0; i < defaults.m_BoolValues.m_Count; ++i)
        m_Bools[i] = defaults.m_BoolValues[i] ? 1 : 0;
    // Uses the same slots as m_Bools, where triggers are stored as well, so a mark at a slot tells
    // which bool to clear after the step.
    m_ConsumedTriggers.resize_initialized(m_Bools.size(), 0);
    const uint32_t layers = constant->m_LayerArray.m_Count;
    m_LayerWeights.resize_initialized(layers, 0);
    for (uint32_t i = 0; i < layers; ++i)
        m_LayerWeights[i] = constant->m_LayerArray[i]->m_DefaultWeight;
    m_GotoRequests.resize_initialized(layers, AnimatorGotoRequest());
    m_CurrentStates.resize_initialized(layers, 0);
    m_InTransition.resize_initialized(layers, 0);
    m_LayerMessages.resize_initialized(layers, AnimatorLayerMessages());
    m_LayerStepped.resize_initialized(layers, 0);
    // Stays 0 until PrepareFrame sees a frame whose delta time is not zero.
    m_StartState = 0;

    const uint32_t clipCount = m_Controller->GetClipCount();
    // Gets its final size here. The motion sets made in BuildSubGraph keep a pointer to this
    // array's data, which a later resize could leave dangling.
    m_Clips.resize_initialized(clipCount, nullptr);
    m_ClipLengths.resize_initialized(clipCount, 0);
    ReadControllerClips();
    kolvex::memory::HeapAllocator& allocator = GetEvaluationAllocator();
    m_Memory = controller_data::CreateControllerMemory(*constant, allocator);
    m_Workspace = controller_data::CreateControllerWorkspace(*constant, allocator);
    m_StepInput = controller_data::CreateControllerInput(*constant, allocator);
    // One weight buffer serves the machines in turn, so it is sized for the one with the most
    // motion sets: machines with 1, 3 and 2 sets need 3 entries.
    uint32_t motionSets = 0;
    for (const kolvex::OffsetPtr<controller_data::StateMachineConstant>& machine : constant->m_StateMachineArray)
        motionSets = machine->m_SynchronizedLayerCount > motionSets ? machine->m_SynchronizedLayerCount : motionSets;
    m_MotionSetWeights.resize_initialized(motionSets, 0);
    // Stepping needs all three blocks. When one is missing the others are released too, and
    // StepStateMachines returns at its null check. The parameter arrays stay as they are.
    if (m_Memory == nullptr || m_Workspace == nullptr || m_StepInput == nullptr)
        ReleaseStateMachines();
}

void AnimatorControllerPlayable::ReleaseStateMachines()
{
    kolvex::memory::HeapAllocator& allocator = GetEvaluationAllocator();
    // A non-zero flat size means that FlattenControllerMemory or a restore put the memory into one
    // block from another allocator. It has to go back there, not to the evaluation allocator, so
    // the size, the allocator and the pointer must change together.
    if (m_FlatMemorySize != 0)
        kolvex::memory::DeallocateIfNotNull(*m_FlatMemoryAllocator, m_Memory);
    else
        controller_data::DestroyControllerMemory(m_Memory, allocator);
    m_FlatMemoryAllocator = nullptr;
    m_FlatMemorySize = 0;
    // Ends the hold on stepping that RestoreControllerMemory puts on PrepareFrame.
    m_RestoredFromRecording = false;
    controller_data::DestroyControllerWorkspace(m_Workspace, allocator);
    controller_data::DestroyControllerInput(m_StepInput, allocator);
    m_Memory = nullptr;
    m_Workspace = nullptr;
    m_StepInput = nullptr;
}

// Does not touch the sub-graph, although its motion sets point into m_Clips. A caller has to
// destroy the sub-graph beforehand, as OnDestroy does, or rebuild it straight afterwards, as
// SetAnimatorController does.
void AnimatorControllerPlayable::ReleaseControllerMemory()
{
    m_Constant = nullptr;
    m_Floats.clear();
    m_Integers.clear();
    m_Bools.clear();
    m_ConsumedTriggers.clear();
    m_LayerWeights.clear();
    m_GotoRequests.clear();
    m_CurrentStates.clear();
    m_InTransition.clear();
    m_LayerMessages.clear();
    m_LayerStepped.clear();
    m_Clips.clear();
    m_ClipLengths.clear();
    m_MotionSetWeights.clear();
    ReleaseStateMachines();
}

void AnimatorControllerPlayable::ReadControllerClips()
{
    // The motion sets read these entries in place, so the list keeps its length.
    for (uint32_t i = 0; i < m_Clips.size(); ++i)
    {
        // The controller may have fewer clips than when the list was sized; the entries left over
        // become null with length 0. A clip that ranges from 0.5 to 2 gets the length 1.5.
        m_Clips[i] = i < m_Controller->GetClipCount() ? m_Controller->GetClip(i) : nullptr;
        m_ClipLengths[i] = 0;
        if (m_Clips[i] != nullptr)
        {
            const std::pair<float, float> range = m_Clips[i]->GetRange();
            m_ClipLengths[i] = range.second - range.first;
        }
    }
}

// Skips a layer that lacks its machine, its memory or its mixer. Synchronized layers are visited
// as well, so a shared machine comes up once for each of its layers, with that layer's mixer.
template<typename Visit>
void AnimatorControllerPlayable::ForEachLayerStateMachine(Visit&& visit)
{
    for (int layer = 0; layer < GetLayerCount(); ++layer)
    {
        const controller_data::StateMachineConstant* machine = StateMachineOfLayer(layer);
        const controller_data::StateMachineMemory* memory = StateMachineMemoryOfLayer(layer);
        AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer);
        if (machine != nullptr && memory != nullptr && mixer != nullptr)
            visit(layer, machine, memory, mixer);
    }
}

// Puts the controller's present clips into the trees of the states that are loaded now. The state
// machine memory is only read, so states, times and transitions stay where they are.
void AnimatorControllerPlayable::RebindStateClips()
{
    if (m_Memory == nullptr || !IsValid())
        return;
    ReadControllerClips();
    ForEachLayerStateMachine([&](int layer, const controller_data::StateMachineConstant* machine, const controller_data::StateMachineMemory* memory,
                                 AnimationStateMachineMixerPlayable* mixer) {
        // Picks which of a state's blend trees this layer plays, since each synchronized layer has
        // a tree of its own for the same state.
        const uint32_t motionSet = m_Constant->m_LayerArray[layer]->m_StateMachineSynchronizedLayerIndex;
        // Input 0 of the mixer plays the current state and input 1 the next one.
        const uint32_t states[2] = {memory->m_CurrentStateIndex, memory->m_NextStateIndex};
        for (int input = 1; input >= 0; --input)
        {
            // With the pose at input 0 there is no tree of the current state to update.
            if (input == 0 && mixer->GetPoseInputIndex() == 0)
                continue;
            AnimationBlendTreePlayable* tree = input < mixer->GetInputCount() ? PlayableAs<AnimationBlendTreePlayable>(mixer->GetInput(input)) : nullptr;
            const uint32_t stateIndex = states[input];
            if (tree == nullptr || stateIndex >= machine->m_StateConstantArray.m_Count)
                continue;
            const controller_data::BlendTreeConstant* stateTree = controller_data::FindStateBlendTree(*machine->m_StateConstantArray[stateIndex], motionSet);
            if (stateTree == nullptr)
                continue;
            // A tree's clip inputs follow its leaves in node order.
            int leaf = 0;
            for (const kolvex::OffsetPtr<controller_data::BlendTreeNodeConstant>& node : stateTree->m_NodeArray)
            {
                // Inner nodes and leaves without a clip have no clip input, so leaf does not
                // advance for them. For the nodes inner, clip 4, no clip, clip 2, clip 4 goes to
                // input 0 and clip 2 to input 1.
                if (node.IsNull() || !node->m_ChildIndices.empty() || node->m_ClipID == controller_data::kNoClip)
                    continue;
                // A clip id beyond the list clears the input's clip instead of keeping the old
                // one.
                if (AnimationClipPlayable* clip = tree->GetClipInput(leaf))
                    clip->SetClip(node->m_ClipID < m_Clips.size() ? m_Clips[node->m_ClipID] : nullptr);
                ++leaf;
            }
        }
    });
}

// Moves the state machine memory into one block from the given allocator, which then has to
// outlive that block. Memory that is flat already stays where it is, even when another allocator
// is passed.
bool AnimatorControllerPlayable::FlattenControllerMemory(kolvex::memory::RuntimeBaseAllocator& allocator)
{
    if (m_Memory == nullptr)
        return false;
    if (m_FlatMemorySize != 0)
        return true;
    size_t size = 0;
    controller_data::ControllerMemory* flat = controller_data::CopyControllerMemory(*m_Memory, allocator, &size);
    if (flat == nullptr)
        return false;
    // The old memory is destroyed after the copy exists, so a failed copy leaves it in use.
    controller_data::DestroyControllerMemory(m_Memory, GetEvaluationAllocator());
    m_Memory = flat;
    m_FlatMemoryAllocator = &allocator;
    m_FlatMemorySize = size;
    return true;
}

// Replaces the running state by a recorded one. The record's counts, and its current and next
// state indices, are compared with this controller before anything is overwritten, so a record
// that does not fit is refused with the state untouched.
bool AnimatorControllerPlayable::RestoreControllerMemory(const controller_data::ControllerMemory& recorded, kolvex::memory::RuntimeBaseAllocator& allocator)
{
    if (m_Memory == nullptr || !IsValid())
        return false;
    // A record of another controller would make the steps index past this one's records.
    if (recorded.m_StateMachineCount != m_Memory->m_StateMachineCount || recorded.m_LayerCount != m_Memory->m_LayerCount || recorded.m_Values.IsNull())
        return false;
    const controller_data::ParameterValueArray& values = *recorded.m_Values;
    const controller_data::ParameterValueArray& own = *m_Memory->m_Values;
    if (values.m_FloatValues.m_Count != own.m_FloatValues.m_Count || values.m_IntValues.m_Count != own.m_IntValues.m_Count ||
        values.m_BoolValues.m_Count != own.m_BoolValues.m_Count)
        return false;
    for (uint32_t i = 0; i < recorded.m_StateMachineCount; ++i)
    {
        const controller_data::StateMachineMemory* machine = recorded.m_StateMachineMemory.Get()[i].Get();
        const uint32_t states = m_Constant->m_StateMachineArray[i]->m_StateConstantArray.m_Count;
        // With 3 states the indices 0 to 2 pass and 3 is refused. A machine without states has no
        // index to compare, so its indices are not looked at.
        if (machine == nullptr || machine->m_SynchronizedLayerCount != m_Memory->m_StateMachineMemory.Get()[i]->m_SynchronizedLayerCount ||
            (states != 0 && (machine->m_CurrentStateIndex >= states || machine->m_NextStateIndex >= states)))
            return false;
    }
    // The copy below needs one block of known size as its destination.
    if (!FlattenControllerMemory(allocator))
        return false;
    const size_t size = kolvex::BlobCopySize(recorded);
    // The stored size stays that of the block when a smaller record goes in. After an 800 byte
    // record in a 1000 byte block, a 1000 byte record still fits without a new allocation.
    if (size <= m_FlatMemorySize)
    {
        // The record is one block: its offsets are relative, so its bytes copy as they are.
        std::memmove(static_cast<void*>(m_Memory), &recorded, size);
    }
    else
    {
        controller_data::ControllerMemory* copy = controller_data::CopyControllerMemory(recorded, allocator, &m_FlatMemorySize);
        if (copy == nullptr)
            return false;
        // The old block goes back to the allocator it came from, which may differ from the one
        // passed in; that is why m_FlatMemoryAllocator is changed afterwards.
        m_FlatMemoryAllocator->Deallocate(m_Memory);
        m_Memory = copy;
        m_FlatMemoryAllocator = &allocator;
    }
    m_RestoredFromRecording = true;
    // The playable's own parameters and weights follow the recorded frame.
    const controller_data::ParameterValueArray& restored = *m_Memory->m_Values;
    CopyBlobArray(restored.m_FloatValues, m_Floats);
    CopyBlobArray(restored.m_IntValues, m_Integers);
    for (uint32_t i = 0; i < restored.m_BoolValues.m_Count && i < m_Bools.size(); ++i)
        m_Bools[i] = restored.m_BoolValues[i] ? 1 : 0;
    for (uint32_t i = 0; i < m_Memory->m_LayerCount && i < m_LayerWeights.size(); ++i)
        m_LayerWeights[i] = m_Memory->m_LayerWeights.Get()[i];
    ForEachLayerStateMachine([](int, const controller_data::StateMachineConstant* machine, const controller_data::StateMachineMemory* memory,
                                AnimationStateMachineMixerPlayable* mixer) {
        // This index is not among those compared above, so it is checked before it selects a
        // state. Out of range means no foot IK.
        const uint32_t interrupted = memory->m_InterruptedStateIndex;
        const bool footIK = interrupted < machine->m_StateConstantArray.m_Count && machine->m_StateConstantArray[interrupted]->m_IKOnFeet;
        mixer->UpdateInterruption(memory->m_InterruptionFrozen, footIK);
    });
    // The weights were written straight into m_LayerWeights, so the layer mixer still has to be
    // told.
    ApplyLayerWeights();
    return true;
}

void AnimatorControllerPlayable::DestroySubGraph()
{
    Playable* mixer = m_LayerMixer.Resolve();
    // A mixer that already waits for destruction is not destroyed a second time; the handles are
    // dropped in either case.
    if (mixer != nullptr && GetGraph() != nullptr && !mixer->IsMarkedDestroyed())
        GetGraph()->DestroySubgraph(m_LayerMixer);
    m_LayerMixer = HPlayable();
    m_StateMachineMixers.clear();
    // The motion sets hold mixer handles and a pointer to the clip list, so they must not outlive
    // the sub-graph.
    m_MotionSets.clear();
}

// Builds the tree from the top down: this playable, the layer mixer, one state machine mixer per
// layer, and under each of those two blend trees at inputs 0 and 1 and a pose at input 2. Without
// a valid controller or a graph, the old tree is removed and nothing takes its place.
void AnimatorControllerPlayable::BuildSubGraph()
{
    DestroySubGraph();
    PlayableGraph* graph = GetGraph();
    if (m_Constant == nullptr || graph == nullptr)
        return;
    AnimationLayerMixerPlayable* layerMixer = CreateAnimationPlayable<AnimationLayerMixerPlayable>(*graph);
    // Reuses input 0 when it exists and appends it otherwise, so a rebuilt mixer ends up at the
    // input that PrepareFrame tests.
    ConnectPlayables(layerMixer, this, 0, GetInputCount() > 0 ? 0 : -1);
    m_LayerMixer = layerMixer->GetHandle();
    const uint32_t clipCount = m_Controller->GetClipCount();
    const uint32_t layers = m_Constant->m_LayerArray.m_Count;
    for (uint32_t layer = 0; layer < layers; ++layer)
    {
        AnimationStateMachineMixerPlayable* stateMachine = CreateAnimationPlayable<AnimationStateMachineMixerPlayable>(*graph);
        ConnectPlayables(stateMachine, layerMixer, 0, -1);
        layerMixer->SetInputWeight(int(layer), layer == 0 ? 1.0f : m_LayerWeights[layer]);
        for (int input = 0; input < 2; ++input)
        {
            AnimationBlendTreePlayable* tree = CreateAnimationPlayable<AnimationBlendTreePlayable>(*graph);
            // Each tree gets inputs for the whole clip list, followed by one pose of weight 0.
            // With 5 clips the clips are inputs 0 to 4 and the pose is input 5, which is why loops
            // over a tree's clips stop one short of its input count.
            tree->BuildClipInputs(int(clipCount));
            AnimationPosePlayable* pose = CreateAnimationPlayable<AnimationPosePlayable>(*graph);
            ConnectPlayables(pose, tree, 0, -1);
            tree->SetInputWeight(int(clipCount), 0);
            ConnectPlayables(tree, stateMachine, 0, -1);
        }
        ConnectPlayables(CreateAnimationPlayable<AnimationPosePlayable>(*graph), stateMachine, 0, -1);
        // Starts with the current state's tree at full weight; the next state's tree and the pose
        // add nothing yet.
        stateMachine->SetInputWeight(0, 1);
        stateMachine->SetInputWeight(1, 0);
        stateMachine->SetInputWeight(2, 0);
        // Other methods ask the mixer for this index instead of assuming 2, because they have to
        // notice when the pose is at input 0.
        stateMachine->SetPoseInputIndex(2);
        m_StateMachineMixers.push_back(stateMachine->GetHandle());
        // Entry i belongs to layer i, which StepStateMachines relies on when it hands out sets. A
        // motion set receives the addresses of the clip data and of m_PoseCaptureRequested, so a
        // step can raise the capture flag that PrepareFrame reads afterwards.
        m_MotionSets.emplace_back(stateMachine->GetHandle(), m_Clips.data(), uint32_t(m_Clips.size()), &m_PoseCaptureRequested);
    }
    ApplyLayerWeights();
}

void AnimatorControllerPlayable::ApplyLayerWeights()
{
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (layerMixer == nullptr || m_Constant == nullptr)
        return;
    for (int layer = 0; layer < int(m_LayerWeights.size()) && layer < layerMixer->GetInputCount(); ++layer)
    {
        // The base layer plays at full weight whatever its stored weight is, while GetLayerWeight
        // still reports the stored one.
        const float weight = layer == 0 ? 1.0f : m_LayerWeights[layer];
        layerMixer->SetInputWeight(layer, weight);
        layerMixer->SetLayerWeight(layer, weight);
        layerMixer->SetLayerAdditive(layer, m_Constant->m_LayerArray[layer]->m_LayerBlendingMode == 1);
    }
}

void AnimatorControllerPlayable::CollectStateMachineBehaviours()
{
    // Behaviours that were collected already are kept, so a second call adds nothing.
    if (!IsValid() || !m_Behaviours.empty())
        return;
    const uint32_t count = m_Controller->GetStateMachineBehaviourCount();
    m_Behaviours.reserve(count);
    bool anyCopied = false;
    core::string className;
    // The count is asked for again on each turn, because preparing a behaviour can run script code
    // that empties the controller's list.
    for (uint32_t i = 0; i < count && i < m_Controller->GetStateMachineBehaviourCount(); ++i)
    {
        bool copied = false;
        core::string name;
        m_Behaviours.push_back(m_Controller->PrepareStateMachineBehaviour(i, copied, name));
        // Runs parallel to m_Behaviours. DestroyStateMachineBehaviours hands back the entries
        // marked here and just forgets the others.
        m_BehaviourCopied.push_back(copied ? 1 : 0);
        if (copied)
        {
            anyCopied = true;
            className = name;
        }
    }
    // An awake callback reset the animator: the controller's behaviours are gone. The
    // memory and the sub-graph built on it go together, so nothing points into freed state.
    if (anyCopied && m_Controller->GetStateMachineBehaviourCount() == 0)
    {
        DestroyStateMachineBehaviours();
        DestroySubGraph();
        ReleaseControllerMemory();
        // The name is that of the last behaviour that was copied.
        ErrorString(FormatString("An animator Reset was caused during %s::Awake. This will lead to undefined behaviour", className.c_str()).c_str());
    }
    // Having behaviours makes IsJobSafe return false, and the graph has to learn of it.
    if (PlayableGraph* graph = GetGraph(); graph != nullptr && !m_Behaviours.empty())
        graph->RecheckJobSafety();
}

void AnimatorControllerPlayable::DestroyStateMachineBehaviours()
{
    for (size_t i = 0; i < m_Behaviours.size(); ++i)
    {
        if (m_BehaviourCopied[i] != 0 && m_Controller != nullptr)
            m_Controller->DestroyStateMachineBehaviourCopy(m_Behaviours[i]);
    }
    m_Behaviours.clear();
    m_BehaviourCopied.clear();
}

void AnimatorControllerPlayable::OnDestroy()
{
    // The sub-graph goes before the clip list its motion sets point into, and the base class comes
    // after the steps that use the graph and the controller.
    DestroySubGraph();
    DestroyStateMachineBehaviours();
    ReleaseControllerMemory();
    AnimationPlayable::OnDestroy();
}

// Frames.

void AnimatorControllerPlayable::PrepareFrame(const PlayableTraversalNode& node)
{
    // Nothing is stepped without a controller or without a layer mixer at input 0. After a restore
    // the recorded states have to stay as they are, so the frame must not advance them either.
    if (!IsValid() || GetInputCount() == 0 || GetInput(0) == nullptr || m_RestoredFromRecording)
        return;
    const float deltaTime = float(node.localDeltaTime);
    if (deltaTime != 0 && m_StartState == 0)
        m_StartState = 1;
    UpdateStateMachines(deltaTime);
    if (AnimationPlayable* root = FindAnimationRoot(this))
    {
        // The flags are raised on the root of the animation tree, because an output's tree is
        // prepared from its root: PrepareAnimatorOutputTree reallocates or captures there.
        if (m_NeedsReallocation || !m_Allocated || m_SubtreeNeedsReallocation)
            root->SetSubtreeNeedsReallocation(true);
        if (m_PoseCaptureRequested)
            root->SetPoseCaptureRequested(true);
    }
}

// Clears what the previous update reported, runs one step and then applies its outcome. Used
// triggers are switched off after the step and not during it.
void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    m_PoseCaptureRequested = false;
    if (!IsValid())
        return;
    for (uint8_t& consumed : m_ConsumedTriggers)
        consumed = 0;
    for (AnimatorLayerMessages& messages : m_LayerMessages)
        messages = AnimatorLayerMessages();
    if (s_StateMachineStep != nullptr)
        s_StateMachineStep->Update(*this, deltaTime);
    else
        StepStateMachines(deltaTime);
    // If a transition used the trigger in slot 2, slot 2 is marked and its bool becomes 0. A
    // trigger that nothing used keeps its value for the next frame.
    for (size_t i = 0; i < m_ConsumedTriggers.size(); ++i)
    {
        if (m_ConsumedTriggers[i] != 0)
            m_Bools[i] = 0;
    }
    // A jump request lasts for one update, whether or not a machine took it.
    for (AnimatorGotoRequest& request : m_GotoRequests)
        request.requested = false;
    ApplyLayerWeights();
}

// Marks the trigger for UpdateStateMachines, which clears its value after the step. The marks are
// wiped when an update starts, so a call has an effect while the step is running. Ids of plain
// bools and unknown ids are ignored.
void AnimatorControllerPlayable::ConsumeTrigger(uint32_t id)
{
    uint32_t type, slot;
    int32_t index;
    if (FindParameter(id, type, slot, index) == kParameterDone && type == controller_data::kTriggerType)
        m_ConsumedTriggers[slot] = 1;
}

// Parameters.

int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, uint32_t& type, uint32_t& slot, int32_t& parameterIndex) const
{
    // The type and slot are usable when the result is kParameterDone; the early returns leave them
    // unset, so callers test the result first.
    if (!IsValid())
        return kParameterNoController;
    parameterIndex = controller_data::FindValueIndex(*m_Constant->m_Values, id);
    if (parameterIndex < 0)
        return kParameterNotFound;
    const controller_data::ValueConstant& parameter = m_Constant->m_Values->m_ValueArray[uint32_t(parameterIndex)];
    type = parameter.m_Type;
    slot = parameter.m_Index;
    // Bools and triggers share one array. A type outside the four known ones gets 0 slots, so the
    // comparison below refuses it whatever its slot is.
    const size_t slots = type == controller_data::kFloatType ? m_Floats.size()
                         : type == controller_data::kIntType ? m_Integers.size()
                         : type == controller_data::kBoolType || type == controller_data::kTriggerType ? m_Bools.size()
                                                                                                         : 0;
    // A slot outside the values is no parameter of a kind this playable keeps.
    return slot < slots ? kParameterDone : kParameterNotFound;
}

// The parameter's value slot when it is of the wanted kind (triggers are bools); a write
// is refused for a parameter a curve drives.
int32_t AnimatorControllerPlayable::FindValueSlot(uint32_t id, uint32_t wanted, bool write, uint32_t& slot) const
{
    uint32_t type;
    int32_t index;
    const int32_t found = FindParameter(id, type, slot, index);
    if (found != kParameterDone)
        return found;
    // The curve list is filled by AllocateMemory and empty before that, so until then no write is
    // refused for this reason. An entry of -1 means no curve. Reads are allowed for driven
    // parameters.
    if (write && size_t(index) < m_ParameterCurves.size() && m_ParameterCurves[index] >= 0)
        return kParameterDrivenByCurve;
    // Bool access accepts triggers too, while the other kinds have to match exactly.
    const bool matches = wanted == controller_data::kBoolType ? type == controller_data::kBoolType || type == controller_data::kTriggerType
                                                              : type == wanted;
    return matches ? kParameterDone : kParameterTypeMismatch;
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    uint32_t slot;
    const int32_t result = FindValueSlot(id, controller_data::kFloatType, false, slot);
    // The result is written on failure as well, as 0, so a caller that ignores the code does not
    // read an old value. The integer and bool getters do the same.
    value = result == kParameterDone ? m_Floats[slot] : 0.0f;
    return result;
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    uint32_t slot;
    const int32_t result = FindValueSlot(id, controller_data::kFloatType, true, slot);
    if (result == kParameterDone)
        m_Floats[slot] = value;
    return result;
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    uint32_t slot;
    const int32_t result = FindValueSlot(id, controller_data::kIntType, false, slot);
    value = result == kParameterDone ? m_Integers[slot] : 0;
    return result;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    uint32_t slot;
    const int32_t result = FindValueSlot(id, controller_data::kIntType, true, slot);
    if (result == kParameterDone)
        m_Integers[slot] = value;
    return result;
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    uint32_t slot;
    const int32_t result = FindValueSlot(id, controller_data::kBoolType, false, slot);
    value = result == kParameterDone && m_Bools[slot] != 0;
    return result;
}

// Sets triggers as well. A trigger set to true stays so until a step uses it or a call sets it to
// false.
int32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    uint32_t slot;
    const int32_t result = FindValueSlot(id, controller_data::kBoolType, true, slot);
    if (result == kParameterDone)
        m_Bools[slot] = value ? 1 : 0;
    return result;
}

void AnimatorControllerPlayable::GetParameters(dynamic_array<AnimatorControllerParameter>& parameters) const
{
    parameters.clear();
    if (!IsValid())
        return;
    const controller_data::ParameterValueArray& defaults = *m_Constant->m_DefaultValues;
    for (const controller_data::ValueConstant& value : m_Constant->m_Values->m_ValueArray)
    {
        AnimatorControllerParameter& parameter = parameters.emplace_back();
        // A parameter whose name the controller cannot give still gets an entry, with an empty
        // name.
        const char* name = m_Controller != nullptr ? m_Controller->GetParameterName(value.m_ID) : nullptr;
        parameter.name = name != nullptr ? name : "";
        parameter.type = int32_t(value.m_Type);
        // A slot outside the defaults skips the default value but keeps the entry, so the list has
        // one entry per controller parameter, in the same order.
        if (value.m_Index >= controller_data::ValueSlotCount(defaults, value.m_Type))
            continue;
        if (value.m_Type == controller_data::kFloatType)
            parameter.defaultFloat = defaults.m_FloatValues[value.m_Index];
        else if (value.m_Type == controller_data::kIntType)
            parameter.defaultInt = defaults.m_IntValues[value.m_Index];
        else if (value.m_Type == controller_data::kBoolType || value.m_Type == controller_data::kTriggerType)
            parameter.defaultBool = defaults.m_BoolValues[value.m_Index];
    }
}

// Layers.

int AnimatorControllerPlayable::GetLayerCount() const
{
    return IsValid() ? int(m_Constant->m_LayerArray.m_Count) : 0;
}

int AnimatorControllerPlayable::GetLayerIndex(const char* name) const
{
    if (!IsValid() || name == nullptr)
        return -1;
    // Layers are found by the CRC-32 of their name, which is compared with each layer's binding
    // hash. The first match wins; a null or unknown name gives -1.
    const uint32_t hash = CRC32::ComputeText(name);
    for (uint32_t i = 0; i < m_Constant->m_LayerArray.m_Count; ++i)
    {
        if (m_Constant->m_LayerArray[i]->m_Binding == hash)
            return int(i);
    }
    return -1;
}

// Warns about a bad index when there is a controller. Without one the layer count is 0, so the
// check fails for each index, but silently.
bool AnimatorControllerPlayable::CheckLayerIndex(int index) const
{
    if (index >= 0 && index < GetLayerCount())
        return true;
    if (IsValid())
        WarningStringObject(FormatString("Invalid Layer Index '%d'", index).c_str(), m_Controller != nullptr ? m_Controller->GetInstanceID() : 0);
    return false;
}

float AnimatorControllerPlayable::GetLayerWeight(int index) const
{
    // Index 0 fails the check when there are no layers, for example without a controller, and then
    // reports the full weight of a base layer. Other failing indices report 0.
    if (!CheckLayerIndex(index))
        return index == 0 ? 1.0f : 0.0f;
    return m_LayerWeights[index];
}

bool AnimatorControllerPlayable::SetLayerWeight(int index, float weight)
{
    if (!CheckLayerIndex(index))
        return false;
    // Stored as given, without clamping.
    m_LayerWeights[index] = weight;
    ApplyLayerWeights();
    return true;
}

// States.

const controller_data::StateMachineConstant* AnimatorControllerPlayable::StateMachineOfLayer(int layer) const
{
    if (!IsValid() || layer < 0 || layer >= GetLayerCount())
        return nullptr;
    // Several layers can name the same machine, so the lookup goes through the layer's machine
    // index and not through the layer number.
    const uint32_t machine = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    return machine < m_Constant->m_StateMachineArray.m_Count ? m_Constant->m_StateMachineArray[machine].Get() : nullptr;
}

bool AnimatorControllerPlayable::HasState(int layer, uint32_t stateHash) const
{
    const controller_data::StateMachineConstant* machine = StateMachineOfLayer(layer);
    if (machine == nullptr)
        return false;
    for (const kolvex::OffsetPtr<controller_data::StateConstant>& state : machine->m_StateConstantArray)
    {
        // A request may give the hash of a state's full path, its path or its plain name.
        if (state->m_FullPathID == stateHash || state->m_PathID == stateHash || state->m_NameID == stateHash)
            return true;
    }
    return false;
}

bool AnimatorControllerPlayable::IsCurrentState(int layer, uint32_t stateHash) const
{
    // The layer is not checked here; GotoState has passed it through CheckLayerIndex before
    // asking. A stored 0 stands for no current state, so a request for hash 0 is not taken as a
    // match.
    const uint32_t current = m_CurrentStates[layer];
    if (current == 0 || stateHash == 0)
        return false;
    if (current == stateHash)
        return true;
    // The current state is kept by its full path; a request may name it by its path or name.
    const controller_data::StateMachineConstant* machine = StateMachineOfLayer(layer);
    if (machine == nullptr)
        return false;
    for (const kolvex::OffsetPtr<controller_data::StateConstant>& state : machine->m_StateConstantArray)
    {
        // The state with the current full path decides the answer and the search ends there.
        if (state->m_FullPathID == current)
            return state->m_PathID == stateHash || state->m_NameID == stateHash;
    }
    return false;
}

// Keeps the copy that GotoState compares against. StepStateMachines refreshes it after a machine's
// step for each layer that uses the machine.
void AnimatorControllerPlayable::SetCurrentState(int layer, uint32_t stateHash, bool inTransition)
{
    if (layer < 0 || size_t(layer) >= m_CurrentStates.size())
        return;
    m_CurrentStates[layer] = stateHash;
    m_InTransition[layer] = inTransition ? 1 : 0;
}

const controller_data::StateMachineMemory* AnimatorControllerPlayable::StateMachineMemoryOfLayer(int layer) const
{
    // A non-null result also implies that StateMachineOfLayer is non-null for this layer. The info
    // methods rely on that when they dereference the machine without a test.
    if (m_Memory == nullptr || StateMachineOfLayer(layer) == nullptr)
        return nullptr;
    const uint32_t machine = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    return machine < m_Memory->m_StateMachineCount ? m_Memory->m_StateMachineMemory[machine].Get() : nullptr;
}

// Steps each machine once and hands the outcome to the layers that share it. Per machine it
// gathers the layers' motion sets, passes on a waiting jump, runs the step, then publishes the
// current state and the messages. Triggers used by the machines collect in the workspace buffer
// and are copied out at the end.
void AnimatorControllerPlayable::StepStateMachines(float deltaTime)
{
    if (!IsValid() || m_Memory == nullptr)
        return;
    // The parameters as the playable holds them; the steps read this copy.
    controller_data::ParameterValueArray& values = *m_Memory->m_Values;
    for (uint32_t i = 0; i < values.m_FloatValues.m_Count && i < m_Floats.size(); ++i)
        values.m_FloatValues[i] = m_Floats[i];
    for (uint32_t i = 0; i < values.m_IntValues.m_Count && i < m_Integers.size(); ++i)
        values.m_IntValues[i] = m_Integers[i];
    for (uint32_t i = 0; i < values.m_BoolValues.m_Count && i < m_Bools.size(); ++i)
        values.m_BoolValues[i] = m_Bools[i] != 0;
    // The smaller of the two sizes, so neither array is read past its end. The buffer itself is
    // cleared in full.
    const uint32_t triggerCount = m_Workspace->m_TriggerBufferSize < m_ConsumedTriggers.size() ? m_Workspace->m_TriggerBufferSize : uint32_t(m_ConsumedTriggers.size());
    for (uint32_t i = 0; i < m_Workspace->m_TriggerBufferSize; ++i)
        m_Workspace->m_TriggerBuffer[i] = 0;

    const uint32_t layers = m_Constant->m_LayerArray.m_Count;
    for (uint32_t layer = 0; layer < layers; ++layer)
    {
        const controller_data::LayerConstant& owner = *m_Constant->m_LayerArray[layer];
        const uint32_t machineIndex = owner.m_StateMachineIndex;
        // A machine steps once, from its own layer; synchronized layers play its other sets.
        if (owner.m_StateMachineSynchronizedLayerIndex != 0)
            continue;
        bool steppedBefore = false;
        // If layers 0 and 2 both name machine 0 with index 0, layer 0 steps it, and layer 2 finds
        // layer 0 here and is skipped. Without this the machine would advance twice in a frame.
        for (uint32_t earlier = 0; earlier < layer && !steppedBefore; ++earlier)
        {
            const controller_data::LayerConstant& other = *m_Constant->m_LayerArray[earlier];
            steppedBefore = other.m_StateMachineIndex == machineIndex && other.m_StateMachineSynchronizedLayerIndex == 0;
        }
        controller_data::StateMachineMemory* memory = m_Memory->m_StateMachineMemory[machineIndex].Get();
        controller_data::StateMachineOutput* output = m_Workspace->m_StateMachineOutputs[machineIndex];
        controller_data::StateMachineWorkspace* workspace = m_Workspace->m_StateMachineWorkspaces[machineIndex];
        if (steppedBefore || memory == nullptr || output == nullptr || workspace == nullptr)
            continue;
        const controller_data::StateMachineConstant& machine = *m_Constant->m_StateMachineArray[machineIndex];

        // The weight buffer is shared by the machines, so what the previous one left in it is
        // cleared first.
        for (uint32_t set = 0; set < output->m_MotionSetCount; ++set)
        {
            output->m_MotionSets[set] = nullptr;
            m_MotionSetWeights[set] = 0;
        }
        for (uint32_t other = 0; other < layers; ++other)
        {
            const controller_data::LayerConstant& candidate = *m_Constant->m_LayerArray[other];
            const uint32_t set = candidate.m_StateMachineSynchronizedLayerIndex;
            // A set goes to the first layer that claims it. Layers of other machines, set numbers
            // the output has no room for, and layers without a motion set are passed over.
            if (candidate.m_StateMachineIndex != machineIndex || set >= output->m_MotionSetCount || output->m_MotionSets[set] != nullptr ||
                other >= m_MotionSets.size())
                continue;
            output->m_MotionSets[set] = &m_MotionSets[other];
            // The machine's own set counts fully. A synchronized layer of weight 0.4 adds 0.4 when
            // it affects the timing, which gives the weights 1 and 0.4; otherwise it adds 0 and
            // the step's timing ignores it.
            m_MotionSetWeights[set] = set == 0 ? 1.0f : candidate.m_SyncedLayerAffectsTiming ? m_LayerWeights[other] : 0.0f;
        }

        // Requests are kept per layer. GotoState refuses synchronized layers, so a jump is found
        // in the slot of a layer that owns its machine.
        controller_data::StateMachineRequest& request = m_StepInput->m_Requests[layer];
        const AnimatorGotoRequest& goTo = m_GotoRequests[layer];
        if (goTo.requested)
        {
            request.m_StateID = goTo.targetStateHash;
            request.m_NormalizedTime = goTo.fixedTime ? 0 : goTo.normalizedTimeOffset;
            request.m_CarriedTime = goTo.fixedTime ? goTo.fixedTimeOffset : 0;
            request.m_TransitionDuration = goTo.transitionDuration;
            request.m_TransitionTime = goTo.normalizedTransitionTime;
            request.m_FixedDuration = goTo.fixedTime;
            // The request record is filled for a jump and not cleared here; this flag in the
            // memory marks that a jump is waiting.
            memory->m_JumpPending = true;
        }

        controller_data::StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Parameters = {m_Constant->m_Values.Get(), &values};
        input.m_Clips = {m_ClipLengths.data(), uint32_t(m_ClipLengths.size())};
        input.m_MotionSetWeights = m_MotionSetWeights.data();
        input.m_Request = &request;
        input.m_TriggersToReset = m_Workspace->m_TriggerBuffer;
        input.m_TriggerCount = triggerCount;
        // Callbacks need both collected behaviours and a host. The host is told the layer first,
        // so that callbacks made during the step can be matched to it.
        if (!m_Behaviours.empty() && m_BehaviourHost != nullptr)
        {
            input.m_Host = m_BehaviourHost;
            m_BehaviourHost->SetLayer(int32_t(layer));
        }
        // Behaviour callbacks run inside this call. One of them may reset the animator and with it
        // the memory used below, so the validity test has to come before anything else is read.
        controller_data::StepStateMachine(machine, input, *output, *memory, *workspace);
        // A behaviour's callback may have reset the animator: the other machines wait.
        if (input.m_Host != nullptr && !input.m_Host->IsAnimatorValid())
            return;

        // A machine without states gives null here, which is stored below as the current state 0.
        const controller_data::StateConstant* current =
            memory->m_CurrentStateIndex < machine.m_StateConstantArray.m_Count ? machine.m_StateConstantArray[memory->m_CurrentStateIndex].Get() : nullptr;
        // Layers that share the machine get the same state. The first-step flag is kept per layer,
        // so each one sends the enter message on its own first step.
        for (uint32_t other = 0; other < layers; ++other)
        {
            if (m_Constant->m_LayerArray[other]->m_StateMachineIndex != machineIndex)
                continue;
            SetCurrentState(int(other), current != nullptr ? current->m_FullPathID : 0, memory->m_InTransition);
            m_LayerMessages[other] = LayerMessagesOfStep(*output, *memory, m_LayerStepped[other] == 0);
            m_LayerStepped[other] = 1;
        }
        // The pointers lead into m_MotionSets, which a new sub-graph replaces, so the workspace
        // must not keep them after the step.
        for (uint32_t set = 0; set < output->m_MotionSetCount; ++set)
            output->m_MotionSets[set] = nullptr;
    }
    for (uint32_t i = 0; i < triggerCount; ++i)
    {
        if (m_Workspace->m_TriggerBuffer[i] != 0)
            m_ConsumedTriggers[i] = 1;
    }
}

bool AnimatorControllerPlayable::IsInTransition(int layer) const
{
    const controller_data::StateMachineMemory* memory = StateMachineMemoryOfLayer(layer);
    return memory != nullptr && memory->m_InTransition;
}

bool AnimatorControllerPlayable::GetAnimatorStateInfo(int layer, bool current, AnimatorStateInfo& info) const
{
    return GetAnimatorStateInfoAt(layer, current ? kStateSlotCurrent : kStateSlotNext, info);
}

bool AnimatorControllerPlayable::GetAnimatorStateInfoAt(int layer, int slot, AnimatorStateInfo& info) const
{
    // Reset before any test, so a false result leaves default values and not those of an earlier
    // call.
    info = AnimatorStateInfo();
    const controller_data::StateMachineMemory* memory = StateMachineMemoryOfLayer(layer);
    // There is a next state during a transition only. The exit and interrupted slots have no such
    // test and report what the memory holds.
    if (memory == nullptr || (slot == kStateSlotNext && !memory->m_InTransition))
        return false;
    uint32_t index = 0;
    float time = 0, duration = 0, speedModifier = 0;
    switch (slot)
    {
        case kStateSlotCurrent:
            index = memory->m_CurrentStateIndex, time = memory->m_CurrentStatePreviousTime, duration = memory->m_CurrentStateDuration;
            speedModifier = memory->m_CurrentStateSpeedModifier;
            break;
        case kStateSlotNext:
            index = memory->m_NextStateIndex, time = memory->m_NextStatePreviousTime, duration = memory->m_NextStateDuration;
            speedModifier = memory->m_NextStateSpeedModifier;
            break;
        case kStateSlotExit:
            index = memory->m_ExitStateIndex, time = memory->m_ExitStatePreviousTime, duration = memory->m_ExitStateDuration;
            speedModifier = memory->m_ExitStateSpeedModifier;
            break;
        case kStateSlotInterrupted:
            index = memory->m_InterruptedStateIndex, time = memory->m_InterruptedStatePreviousTime, duration = memory->m_InterruptedStateDuration;
            speedModifier = memory->m_InterruptedStateSpeedModifier;
            break;
        default: return false;
    }
    const controller_data::StateMachineConstant& machine = *StateMachineOfLayer(layer);
    // Covers a machine without states as well, where index 0 is already out of range.
    if (index >= machine.m_StateConstantArray.m_Count)
        return false;
    const controller_data::StateConstant& state = *machine.m_StateConstantArray[index];
    info.shortNameHash = int32_t(state.m_NameID);
    info.pathHash = int32_t(state.m_PathID);
    info.fullPathHash = int32_t(state.m_FullPathID);
    info.tagHash = int32_t(state.m_TagID);
    info.loop = state.m_Loop ? 1 : 0;
    info.normalizedTime = time;
    info.length = duration;
    // The state's own speed and the modifier from the memory are reported apart and not
    // multiplied.
    info.speed = state.m_Speed;
    info.speedMultiplier = speedModifier;
    return true;
}

AnimatorLayerMessages AnimatorControllerPlayable::GetLayerMessages(int layer) const
{
    // A layer out of range gives empty messages, so callers need no check of their own.
    return layer >= 0 && size_t(layer) < m_LayerMessages.size() ? m_LayerMessages[layer] : AnimatorLayerMessages();
}

void AnimatorControllerPlayable::ConsumeLayerMessages(int layer, int32_t bits)
{
    if (layer < 0 || size_t(layer) >= m_LayerMessages.size())
        return;
    // Clears the bits in each of the three masks: consuming 1 turns 29 into 28, so the enter is
    // not delivered twice while update, move and IK remain. The transitionCompleted flag is left
    // alone.
    for (int32_t& mask : m_LayerMessages[layer].masks)
        mask &= ~bits;
}

bool AnimatorControllerPlayable::HasIKPass(int layer) const
{
    return IsValid() && layer >= 0 && uint32_t(layer) < m_Constant->m_LayerArray.m_Count && m_Constant->m_LayerArray[uint32_t(layer)]->m_IKPass;
}

bool AnimatorControllerPlayable::GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const
{
    info = AnimatorTransitionInfo();
    const controller_data::StateMachineMemory* memory = StateMachineMemoryOfLayer(layer);
    if (memory == nullptr || !memory->m_InTransition)
        return false;
    // These four come from the memory, so they are filled for jumps too. The hashes come from a
    // transition record and stay at their defaults when there is none.
    info.duration = memory->m_TransitionDuration;
    info.normalizedTime = memory->m_TransitionTime;
    info.hasFixedDuration = memory->m_TransitionFixedDuration;
    info.transitionType = int32_t(memory->m_TransitionType);
    // A transition begun by a jump has no record; one from a list names its own.
    if (memory->m_TransitionIndex < 0)
        return true;
    const controller_data::StateMachineConstant& machine = *StateMachineOfLayer(layer);
    const kolvex::CountedArray<kolvex::OffsetPtr<controller_data::TransitionConstant>>* list = &machine.m_AnyStateTransitionConstantArray;
    // A negative source means that the transition came from the any-state list. With source -1 and
    // index 2 it is that list's third entry; with source 4 the third entry of state 4's own list.
    // If an index is out of range, the call still succeeds with the part read from the memory.
    if (memory->m_TransitionSourceStateIndex >= 0)
    {
        if (uint32_t(memory->m_TransitionSourceStateIndex) >= machine.m_StateConstantArray.m_Count)
            return true;
        list = &machine.m_StateConstantArray[uint32_t(memory->m_TransitionSourceStateIndex)]->m_TransitionConstantArray;
    }
    if (uint32_t(memory->m_TransitionIndex) >= list->m_Count)
        return true;
    const controller_data::TransitionConstant& transition = *(*list)[uint32_t(memory->m_TransitionIndex)];
    info.fullPathHash = int32_t(transition.m_FullPathID);
    info.userNameHash = int32_t(transition.m_UserID);
    info.nameHash = int32_t(transition.m_ID);
    info.hasFixedDuration = transition.m_HasFixedDuration;
    info.anyState = memory->m_TransitionSourceStateIndex < 0;
    return true;
}

// Stores a jump that the next step of the layer's machine picks up; no state changes here. A
// second call for the same layer before that step replaces the first. True means that the jump was
// stored or that the state is already playing.
bool AnimatorControllerPlayable::GotoState(int layer, uint32_t stateHash, float normalizedTimeOffset, float transitionDuration, float normalizedTransitionTime,
                                           bool fixedTime)
{
    if (!IsValid())
        return false;
    // Layer -1 asks for a search: hash 0 selects layer 0, and otherwise the first layer that is
    // not synchronized and has the state is taken. When none is found the layer stays -1 and
    // CheckLayerIndex below refuses it.
    if (layer == -1)
    {
        if (stateHash == 0)
            layer = 0;
        for (int i = 0; layer == -1 && i < GetLayerCount(); ++i)
        {
            if (m_Constant->m_LayerArray[i]->m_StateMachineSynchronizedLayerIndex == 0 && HasState(i, stateHash))
                layer = i;
        }
        if (layer == -1)
            WarningString("Animator.GotoState: State could not be found");
    }
    if (!CheckLayerIndex(layer))
        return false;
    const controller_data::LayerConstant& layerConstant = *m_Constant->m_LayerArray[layer];
    if (layerConstant.m_StateMachineIndex >= m_Constant->m_StateMachineArray.m_Count)
    {
        WarningString("Animator.GotoState: Cannot find statemachine");
        return false;
    }
    if (layerConstant.m_StateMachineSynchronizedLayerIndex != 0)
    {
        WarningString("Calling Animator.GotoState on Synchronize layer");
        return false;
    }
    // Negative infinity means that the caller gave no start time. A layer that plays the state
    // already, outside a transition, is then left running; otherwise the state starts at 0. With a
    // time of 0 the same call would restart it.
    if (std::isinf(normalizedTimeOffset) && normalizedTimeOffset < 0)
    {
        if (m_InTransition[layer] == 0 && IsCurrentState(layer, stateHash))
            return true;
        normalizedTimeOffset = 0;
    }
    AnimatorGotoRequest& request = m_GotoRequests[layer];
    request.targetStateHash = stateHash;
    // The one offset argument goes into the field that fixedTime selects. 0.25 with fixedTime
    // gives a fixed offset of 0.25 and a normalized one of 0, and the step passes it on as the
    // carried time.
    request.normalizedTimeOffset = fixedTime ? 0 : normalizedTimeOffset;
    request.fixedTimeOffset = fixedTime ? normalizedTimeOffset : 0;
    request.transitionDuration = transitionDuration;
    request.normalizedTransitionTime = normalizedTransitionTime;
    request.fixedTime = fixedTime;
    request.requested = true;
    return true;
}

// Evaluation.

void AnimatorControllerPlayable::AllocateMemory(const PlayableEvalConstant& constant)
{
    if (m_Allocated || m_Controller == nullptr || !IsValid())
        return;
    const uint32_t parameterCount = m_Constant->m_Values->m_ValueArray.m_Count;
    // One entry per controller parameter, with -1 for those that no curve drives.
    m_ParameterCurves.assign(parameterCount, -1);
    for (uint32_t c = 0; c < constant.parameterCurveCount; ++c)
    {
        const kolvex::ParameterCurveBinding& curve = constant.parameterCurves[c];
        const int32_t parameter = controller_data::FindValueIndex(*m_Constant->m_Values, curve.attributeHash);
        // If parameter 3 is driven by float value 7, entry 3 becomes 7. Curves with a non-zero
        // path hash, without a matching parameter or with an index outside the float values are
        // ignored.
        if (curve.pathHash == 0 && parameter >= 0 && curve.valueIndex >= 0 && uint32_t(curve.valueIndex) < constant.counts.count[kolvex::kValueFloat])
            m_ParameterCurves[parameter] = curve.valueIndex;
    }
    if (AnimationLayerMixerPlayable* layerMixer = GetLayerMixer())
    {
        for (uint32_t layer = 0; layer < m_Constant->m_LayerArray.m_Count; ++layer)
        {
            const controller_data::LayerConstant& layerConstant = *m_Constant->m_LayerArray[layer];
            const uint32_t mask[3] = {layerConstant.m_BodyMask.word0, layerConstant.m_BodyMask.word1, layerConstant.m_BodyMask.word2};
            layerMixer->SetLayerMask(int(layer), mask, layerConstant.m_SkeletonMask.Get());
        }
    }
    // When this fails the base class allocation is not run. The evaluate methods test the pointer
    // and then leave the input's own defaults in place.
    m_ParameterValues = kolvex::CreateValueArray(constant.counts, m_Allocator);
    if (m_ParameterValues == nullptr)
        return;
    // Starts as a full copy of the defaults, because EvaluateRootMotion overwrites just the
    // curve-driven floats in it.
    kolvex::CopyValueArray(*constant.defaultValues, *m_ParameterValues);
    AnimationPlayable::AllocateMemory(constant);
}

void AnimatorControllerPlayable::DeallocateMemory()
{
    // With the list empty FindValueSlot sees no curves, so the parameters can be written again
    // until the next allocation fills it.
    m_ParameterCurves.clear();
    kolvex::DestroyValueArray(m_ParameterValues, m_Allocator);
    m_ParameterValues = nullptr;
    AnimationPlayable::DeallocateMemory();
}

// Sets curve-driven parameters back to the given defaults: if a parameter is driven by float value
// 7 and the default there is 0.5, the parameter becomes 0.5. Parameters without a curve keep their
// value.
void AnimatorControllerPlayable::WriteCurveParameterDefaults(const kolvex::ValueArray& defaults)
{
    if (!IsValid())
        return;
    // Only float parameters are driven by curves (float values bound to the animator).
    for (size_t p = 0; p < m_ParameterCurves.size() && p < m_Constant->m_Values->m_ValueArray.m_Count; ++p)
    {
        const int32_t value = m_ParameterCurves[p];
        const controller_data::ValueConstant& parameter = m_Constant->m_Values->m_ValueArray[uint32_t(p)];
        // The index was checked against the layout at allocation; the array passed in here may
        // have another size, so it is checked again.
        if (value >= 0 && uint32_t(value) < defaults.counts.count[kolvex::kValueFloat] && parameter.m_Type == controller_data::kFloatType &&
            parameter.m_Index < m_Floats.size())
            m_Floats[parameter.m_Index] = defaults.floats[value];
    }
}

void AnimatorControllerPlayable::EvaluateRootMotion(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    // Works on a copy, so the override reaches this playable's sub-graph and not the caller's
    // input.
    PlayableEvalInput own = input;
    if (m_ParameterValues != nullptr)
    {
        // Curve-driven parameters are written into the defaults the sub-graph starts from.
        for (size_t p = 0; p < m_ParameterCurves.size(); ++p)
        {
            const int32_t value = m_ParameterCurves[p];
            const controller_data::ValueConstant& parameter = m_Constant->m_Values->m_ValueArray[p];
            if (value >= 0 && parameter.m_Type == controller_data::kFloatType && parameter.m_Index < m_Floats.size())
                m_ParameterValues->floats[value] = m_Floats[parameter.m_Index];
        }
        own.defaultsOverride = m_ParameterValues;
    }
    // Suppose a curve-driven parameter is 0.3. The sub-graph starts from 0.3; if a clip writes 0.8
    // to that value, the loop below stores 0.8 as the parameter. If nothing writes it, the mask
    // stays clear and the parameter keeps 0.3.
    AnimationPlayable::EvaluateRootMotion(constant, own, output);
    // The curves' values become the parameters the state machines read next frame.
    for (size_t p = 0; p < m_ParameterCurves.size(); ++p)
    {
        const int32_t value = m_ParameterCurves[p];
        const controller_data::ValueConstant& parameter = m_Constant->m_Values->m_ValueArray[p];
        if (value >= 0 && parameter.m_Type == controller_data::kFloatType && parameter.m_Index < m_Floats.size() && output.mask->kinds[kolvex::kValueFloat][value])
            m_Floats[parameter.m_Index] = output.values->floats[value];
    }
}

void AnimatorControllerPlayable::EvaluateAnimation(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    PlayableEvalInput own = input;
    // Reuses the array as EvaluateRootMotion filled it, so the root motion pass has to come first
    // in a frame for both passes to start from the same parameter values.
    if (m_ParameterValues != nullptr)
        own.defaultsOverride = m_ParameterValues;
    AnimationPlayable::EvaluateAnimation(constant, own, output);
}

void AnimatorControllerPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Controller == nullptr)
        return;
    // Reads the controller and not the trees, so clips of states that are not loaded are listed
    // too. An empty clip slot is skipped.
    for (uint32_t i = 0; i < m_Controller->GetClipCount(); ++i)
    {
        if (AnimationClip* clip = m_Controller->GetClip(i))
            clips.push_back(clip);
    }
}

void AnimatorControllerPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& controllers)
{
    controllers.push_back(this);
}

void AnimatorControllerPlayable::CapturePoses(const PlayableEvalConstant& constant, const PlayableEvalOutput& output)
{
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (IsValid() && layerMixer != nullptr)
    {
        for (int layer = 0; layer < layerMixer->GetInputCount(); ++layer)
        {
            const PlayableEvalOutput* layerOutput = layerMixer->GetLayerOutput(layer);
            AnimationPlayable* input = layerMixer->GetAnimationInput(layer);
            // A layer captures its own last result when the mixer keeps one, so its pose does not
            // take in the other layers. Otherwise it captures the result passed in.
            if (input != nullptr)
                input->CapturePoses(constant, layerOutput != nullptr ? *layerOutput : output);
        }
    }
    m_PoseCaptureRequested = false;
    m_InputsChanged = false;
}

void AnimatorControllerPlayable::CollectClipEvents(dynamic_array<ClipEventRecord>& events, float weight)
{
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (!IsValid() || layerMixer == nullptr)
        return;
    for (int layer = 0; layer < layerMixer->GetLayerCount(); ++layer)
    {
        const float layerWeight = layerMixer->GetLayer(layer).weight;
        AnimationStateMachineMixerPlayable* machine = GetStateMachineMixer(layer);
        if (layerWeight == 0 || machine == nullptr)
            continue;
        // With the pose at input 0 there is no tree of the current state there, so the loop starts
        // at the next state's tree.
        for (int input = machine->GetPoseInputIndex() == 0 ? 1 : 0; input < 2; ++input)
        {
            AnimationBlendTreePlayable* tree = PlayableAs<AnimationBlendTreePlayable>(input < machine->GetInputCount() ? machine->GetInput(input) : nullptr);
            if (tree == nullptr)
                continue;
            // Weights multiply on the way down: 1 from the caller, a layer at 0.5, a state at 0.8
            // and a clip at 0.5 give events of weight 0.2.
            const float stateWeight = weight * layerWeight * machine->GetInputWeight(input);
            // The last input is the tree's pose and not a clip, hence the bound one short of the
            // count.
            for (int clip = 0; clip + 1 < tree->GetInputCount(); ++clip)
            {
                AnimationClipPlayable* playable = tree->GetClipInput(clip);
                if (playable == nullptr)
                    continue;
                const float clipWeight = tree->GetInputWeight(clip);
                if (clipWeight == 0)
                {
                    // A clip of weight 0 fires nothing, but it is still given the weight of its
                    // state while that state plays.
                    if (stateWeight > 0)
                        playable->SetEventWeight(stateWeight);
                }
                else if (stateWeight * clipWeight != 0)
                {
                    playable->CollectClipEvents(events, stateWeight * clipWeight);
                }
            }
        }
    }
}

bool AnimatorControllerPlayable::GetAnimatorClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo>& clips) const
{
    AnimationStateMachineMixerPlayable* machine = GetStateMachineMixer(layer);
    if (machine == nullptr || machine->GetInputCount() < 2)
        return false;
    // With the pose at input 0 there are no clips to report for the current state.
    if (current && machine->GetPoseInputIndex() == 0)
        return false;
    const float currentWeight = machine->GetInputWeight(0);
    AnimationBlendTreePlayable* tree = PlayableAs<AnimationBlendTreePlayable>(machine->GetInput(current ? 0 : 1));
    if (tree == nullptr)
        return false;
    // The next state gets what the current one leaves. With the current state at 0.7, the next
    // state's clip of weight 0.5 is reported as 0.3 * 0.5 = 0.15. Entries are appended to the
    // caller's list, which is not cleared.
    const float factor = current ? currentWeight : 1.0f - currentWeight;
    for (int clip = 0; clip + 1 < tree->GetInputCount(); ++clip)
    {
        AnimationClipPlayable* playable = tree->GetClipInput(clip);
        const float weight = tree->GetInputWeight(clip);
        if (playable != nullptr && playable->GetClip() != nullptr && weight != 0)
            clips.push_back(AnimatorClipInfo{playable->GetClip()->GetInstanceID(), factor * weight});
    }
    return true;
}

int32_t AnimatorControllerPlayable::GetEvaluationMarker() const
{
    // The marker lives in the controller memory, so it is carried along when that memory is
    // flattened or restored. Without memory it reads as 0.
    return m_Memory != nullptr ? m_Memory->m_FirstEval : 0;
}

void AnimatorControllerPlayable::AdvanceEvaluationMarker()
{
    // Goes from 0 to 1 to 2 and stays at 2, however often it is called.
    if (m_Memory != nullptr && m_Memory->m_FirstEval < 2)
        ++m_Memory->m_FirstEval;
}

void AnimatorControllerPlayable::SetEvaluationMarker(int32_t marker)
{
    if (m_Memory != nullptr)
        m_Memory->m_FirstEval = marker;
}
