#pragma once
// State-machine evaluation: advances one layer's state machine by one frame.
//
// Each step times the current state (and, in a transition, the next one) from its blend
// trees, tries the transitions that may leave it (any-state list first, then the
// state's own; a running transition only by the lists its interruption source allows),
// resolves destinations through the selectors of sub-state machines, blends the two
// states while a transition runs and completes it when its time reaches 1. A jump
// request (the animator's "play" or "cross-fade") replaces any running transition and
// locks it against interruption.
//
// The clips of a state are played by one motion set per synchronized layer; the step
// drives them through StateMachineMotionSet (input 0 the current state, input 1 the
// next) and reads back which of them play anything.

#include <cstdint>

#include "Runtime/Animation/Controller/BlendTree.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
namespace animation
{
// Status codes of a step's output.
enum StateMachineStatus : int32_t
{
    kStateMachineStatusIdle = 128,
    kStateMachineStatusStarted = 25,
    kStateMachineStatusCompleted = 26,
    kStateMachineStatusTimedOffline = 28,
};

enum StateMachineTransitionType : uint32_t
{
    kTransitionFromList = 1,
};

enum StateMachineEnteredSelector : uint8_t
{
    kEnteredEntrySelector = 2,
    kEnteredExitSelector = 4,
};

// What a motion set is told of one of its inputs' state time.
struct MotionSetTiming
{
    float m_Duration = 0;
    float m_SpeedModifier = 1.0f;
    // True when the state's time parameter drives the time directly.
    bool m_DrivenByParameter = false;
    float m_Time = 0;
    float m_NormalizedTime = 0;
    float m_PreviousTime = 0;
};

// One synchronized layer's player of the states' blend trees.
class StateMachineMotionSet
{
public:
    virtual ~StateMachineMotionSet() = default;
    // Binds the state's tree of this set (null when it has none) to an input.
    virtual void ActivateState(int input, const BlendTreeConstant* tree, const StateConstant& state, uint32_t stateIndex) = 0;
    // Gives the input's clips the weights, mirrors and cycle offsets of the evaluated
    // leaves; every clip not among them gets weight 0.
    virtual void ApplyLeaves(int input, const BlendTreeLeafOutput& leaves, bool mirror, float cycleOffset) = 0;
    // Seeks the input's clips; answers a code (1: the clips play values).
    virtual int32_t SetInputTime(int input, const MotionSetTiming& timing) = 0;
    virtual void SetHoldsValues(int input, bool holds) = 0;
    // The number of the input's clips of non-zero weight.
    virtual uint32_t CountWeightedClips(int input) const = 0;
    virtual void SetInputWeights(float current, float next) = 0;
    virtual void Reset() = 0;
    // Holds the present blend as the current state's source of an interruption.
    virtual void FreezeInterruption(bool autoWeightIsZero) = 0;
    virtual void SetInterrupted(bool interrupted) = 0;
    // A set with no playable source is never asked about its current state.
    virtual bool HasSource() const { return true; }
};

// What the step may call on the animator's state-machine behaviours.
class StateMachineBehaviourHost
{
public:
    virtual ~StateMachineBehaviourHost() = default;
    // False once a behaviour's callback has destroyed or reset the animator.
    virtual bool IsAnimatorValid() = 0;
    // The controller layer whose machine steps next (the messages below belong to it).
    virtual void SetLayer(int32_t layer) { (void)layer; }
    virtual void OnStateMachineEnter(uint32_t fullPathID) = 0;
    virtual void OnStateMachineExit(uint32_t fullPathID) = 0;
};

struct StateMachineMemory
{
    uint32_t m_SynchronizedLayerCount = 0;
    OffsetPtr<float> m_SynchronizedLayerAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    uint32_t m_InterruptedStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceStateIndex = -1;
    uint32_t m_TransitionType = kTransitionFromList;
    float m_CurrentStatePreviousTime = 0;
    float m_NextStatePreviousTime = 0;
    float m_InterruptedStatePreviousTime = 0;
    float m_ExitStatePreviousTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_NextStateBaseDuration = 0;
    float m_ExitStateDuration = 0;
    float m_InterruptedStateDuration = 0;
    float m_CurrentStateSpeedModifier = 0;
    float m_NextStateSpeedModifier = 0;
    float m_ExitStateSpeedModifier = 0;
    float m_InterruptedStateSpeedModifier = 0;
    float m_TransitionStartTime = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InterruptionFrozen = false;
    bool m_InTransition = false;
    bool m_TransitionLocked = false;
    bool m_JumpPending = false;
    bool m_TransitionFixedDuration = false;
    bool m_RestartMotionSets = false;
    bool m_ActivateAlways = false;

    template<typename Visitor>
    void VisitBlobPointers(Visitor& visitor) const
    {
        visitor.Elements(m_SynchronizedLayerCount, m_SynchronizedLayerAutoWeightArray);
    }
};

// A jump to a state, held by the caller per layer; identifier 0 is no request.
struct StateMachineRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_CarriedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    bool m_FixedDuration = false;
};

struct StateMachineOutput
{
    int32_t m_Status[3] = {kStateMachineStatusIdle, kStateMachineStatusIdle, kStateMachineStatusIdle};
    StateMachineMotionSet** m_MotionSets = nullptr;
    uint32_t m_MotionSetCount = 0;
    bool m_IKOnFeet = false;
    bool m_InterruptedThisStep = false;
    bool m_TransitionCompletedThisStep = false;
    // Or-ed kEntered* flags of the selectors passed this step.
    uint8_t m_EnteredSelectors = 0;
};

struct StateMachineMotionSetWorkspace
{
    BlendTreeLeafOutput* m_Leaves = nullptr;
    BlendTreeWorkspace* m_Tree = nullptr;
};

struct StateMachineWorkspace
{
    StateMachineMotionSetWorkspace* m_MotionSets = nullptr;
    uint32_t m_MotionSetCount = 0;
};

struct StateMachineInput
{
    float m_DeltaTime = 0;
    float m_Speed = 1.0f;
    // 1 when the step runs in the animator's own evaluation; other modes time offline.
    int32_t m_EvaluationMode = 1;
    BlendTreeParameters m_Parameters;
    BlendTreeClipLengths m_Clips;
    // Per motion set, its weight in the layer; null counts every set at 1.
    const float* m_MotionSetWeights = nullptr;
    StateMachineRequest* m_Request = nullptr;
    StateMachineBehaviourHost* m_Host = nullptr;
    // One byte per boolean slot of the parameters: the triggers a taken transition used
    // are set here for the caller to reset after the step.
    uint8_t* m_TriggersToReset = nullptr;
    uint32_t m_TriggerCount = 0;
};

struct TransitionTiming
{
    float m_Time = 0;
    float m_PreviousTime = 0;
    float m_SpeedModifier = 1.0f;
};

struct TransitionResult
{
    bool m_Passed = false;
    float m_CarriedTime = 0;
};

// Null when the allocator is exhausted.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::RuntimeBaseAllocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::RuntimeBaseAllocator& allocator);
// The motion sets are the caller's; the output only points at them.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, memory::RuntimeBaseAllocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::RuntimeBaseAllocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity, memory::RuntimeBaseAllocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::RuntimeBaseAllocator& allocator);
// The largest number of leaves any state's tree of any motion set plays.
uint32_t LargestStateLeafCount(const StateMachineConstant& constant);

// Free a state or a state machine built at run time: its three arrays, then the record
// (the trees, transitions and selectors they list are their owner's); accept null.
void DestroyStateConstant(StateConstant* state, memory::RuntimeBaseAllocator& allocator);
void DestroyStateMachineConstant(StateMachineConstant* machine, memory::RuntimeBaseAllocator& allocator);

int32_t FindStateByIdentifier(const StateMachineConstant& constant, uint32_t id);
// The state's blend tree for a motion set; null when it has none.
const BlendTreeConstant* FindStateBlendTree(const StateConstant& state, uint32_t motionSet);
bool EvaluateTransition(const TransitionConstant& transition, const TransitionTiming& timing, TransitionResult& result,
                        const BlendTreeParameters& parameters);

void StartStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                       StateMachineMemory& memory, StateMachineWorkspace& workspace);
void StepStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                      StateMachineMemory& memory, StateMachineWorkspace& workspace);
// The clips of non-zero weight the current (or next) state plays in a motion set; the
// current state counts 1 while an interruption holds it frozen.
uint32_t CountActiveMotions(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet, bool current);
} // namespace animation
} // namespace kolvex
