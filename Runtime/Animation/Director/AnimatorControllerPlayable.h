#pragma once
// AnimatorControllerPlayable: runs a compiled animator controller inside a playable
// graph. It owns the controller's runtime values (parameters, layer weights, one goto
// request per layer), builds a sub-graph that mirrors the layers (a layer mixer with a
// state-machine mixer per layer, each over two blend trees and a pose), advances the
// state machines once per frame and serves the animator's parameter, layer and state
// queries.
//
// Parameter results: 1 done, 2 type mismatch, 4 no such parameter, 8 no controller,
// 16 the parameter is driven by a curve.

#include <cmath>
#include <cstdint>
#include <limits>

#include <vector>

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimatorInfo.h"
#include "Runtime/Utilities/CoreString.h"

class AnimationLayerMixerPlayable;
class AnimationStateMachineMixerPlayable;
class StateMachineMixerMotionSet;

namespace kolvex
{
namespace animation
{
struct ControllerMemory;
struct ControllerWorkspace;
struct ControllerInput;
struct StateMachineMemory;
class StateMachineBehaviourHost;
} // namespace animation
} // namespace kolvex

// The controller asset as the playable reads it.
class AnimatorControllerSource
{
public:
    virtual ~AnimatorControllerSource() = default;
    virtual const kolvex::animation::ControllerConstant* GetControllerConstant() const = 0;
    virtual const char* GetName() const = 0;
    // The parameter's name for its ID; empty when unknown.
    virtual const char* GetParameterName(uint32_t id) const = 0;
    virtual uint32_t GetClipCount() const = 0;
    virtual AnimationClip* GetClip(uint32_t index) const = 0;
    virtual bool IsMultiThreadedStateMachine() const = 0;
    // Script behaviours of the state machines; their code never runs in jobs.
    virtual bool HasStateMachineBehaviours() const = 0;
    virtual int32_t GetInstanceID() const = 0;
    // The behaviour at the index for one controller playable: the shared or unresolved
    // behaviour itself, or a new copy (whose awake callback has run; copied tells which).
    // className names the behaviour's class for messages.
    virtual uint32_t GetStateMachineBehaviourCount() const { return 0; }
    virtual int32_t PrepareStateMachineBehaviour(uint32_t index, bool& copied, core::string& className)
    {
        (void)index, (void)className;
        copied = false;
        return 0;
    }
    // Destroys a copy made by PrepareStateMachineBehaviour.
    virtual void DestroyStateMachineBehaviourCopy(int32_t instanceID) { (void)instanceID; }
};

class AnimatorControllerPlayable;

// One frame of the controller's state machines (transitions, state times, trigger
// consumption). Without one installed the controller steps its compiled state machines
// itself; tests install their own.
class AnimatorStateMachineStep
{
public:
    virtual ~AnimatorStateMachineStep() = default;
    virtual void Update(AnimatorControllerPlayable& controller, float deltaTime) = 0;
};
void SetAnimatorStateMachineStep(AnimatorStateMachineStep* step);

struct AnimatorGotoRequest
{
    uint32_t targetStateHash = 0;
    float normalizedTimeOffset = 0;
    float fixedTimeOffset = 0;
    float transitionDuration = 0;
    float normalizedTransitionTime = 0;
    bool fixedTime = false;
    bool requested = false;
};

struct AnimatorControllerParameter
{
    core::string name;
    int32_t type = kolvex::animation::kFloatType;
    float defaultFloat = 0;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

// What one layer's state machine did in the frame's step, for the animator's behaviour
// messages. Each mask holds message bits (1 enter, 2 exit, 4 update, 8 move, 16 IK); the
// first is for the layer's current state (the state it left when a transition completed),
// the second for the state an interruption abandoned, the third for the state a
// transition or jump began (the current state when it completed in the same step).
struct AnimatorLayerMessages
{
    int32_t masks[3] = {0, 0, 0};
    bool transitionCompleted = false;
};

// The state slots of a layer's state queries.
enum AnimatorStateSlot : int
{
    kStateSlotCurrent = 0,
    kStateSlotNext = 1,
    kStateSlotExit = 2,
    kStateSlotInterrupted = 3,
};

enum AnimatorParameterResult : int32_t
{
    kParameterDone = 1,
    kParameterTypeMismatch = 2,
    kParameterNotFound = 4,
    kParameterNoController = 8,
    kParameterDrivenByCurve = 16,
};

class AnimatorControllerPlayable : public AnimationPlayable
{
public:
    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    // Job-safe only when the controller's state machines may run off the main thread and
    // no script behaviour hangs on them.
    bool IsJobSafe() const override;
    void PrepareFrame(const PlayableTraversalNode& node) override;
    Object* GetAsset() const override { return nullptr; }
    ScriptingClassPtr GetPlayableType() const override;
    void OnDestroy() override;
    void EvaluateRootMotion(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void EvaluateAnimation(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& controllers) override;
    // Each layer's poses are captured from that layer's own result.
    void CapturePoses(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalOutput& output) override;
    void CollectClipEvents(dynamic_array<ClipEventRecord>& events, float weight) override;
    void AllocateMemory(const kolvex::PlayableEvalConstant& constant) override;
    void DeallocateMemory() override;

    void SetAnimatorController(AnimatorControllerSource* controller);
    // The behaviour instances of this playable, copied from the controller's.
    void CollectStateMachineBehaviours();
    void DestroyStateMachineBehaviours();
    const dynamic_array<int32_t>& GetStateMachineBehaviours() const { return m_Behaviours; }
    AnimatorControllerSource* GetAnimatorController() const { return m_Controller; }
    bool IsValid() const { return m_Constant != nullptr; }
    void UpdateStateMachines(float deltaTime);

    // Parameters by ID.
    int32_t GetFloat(uint32_t id, float& value) const;
    int32_t SetFloat(uint32_t id, float value);
    int32_t GetInteger(uint32_t id, int32_t& value) const;
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t GetBool(uint32_t id, bool& value) const;
    int32_t SetBool(uint32_t id, bool value);
    int32_t SetTrigger(uint32_t id) { return SetBool(id, true); }
    int32_t ResetTrigger(uint32_t id) { return SetBool(id, false); }
    void GetParameters(dynamic_array<AnimatorControllerParameter>& parameters) const;
    // The state machines mark a trigger they used; it reads false after the frame.
    void ConsumeTrigger(uint32_t id);
    // Every parameter a curve drives takes the value its curve's binding started from
    // (`defaults` in the layout the memory was made for); nothing without memory.
    void WriteCurveParameterDefaults(const kolvex::ValueArray& defaults);

    // Layers.
    int GetLayerCount() const;
    int GetLayerIndex(const char* name) const;
    bool CheckLayerIndex(int index) const;
    float GetLayerWeight(int index) const;
    bool SetLayerWeight(int index, float weight);

    // States.
    bool HasState(int layer, uint32_t stateHash) const;
    // The weighted clips of the layer's current (or next) state; false for the current
    // state while an interruption holds the pose.
    bool GetAnimatorClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo>& clips) const;
    bool GotoState(int layer, uint32_t stateHash, float normalizedTimeOffset = -std::numeric_limits<float>::infinity(), float transitionDuration = 0,
                   float normalizedTransitionTime = 0, bool fixedTime = false);
    const AnimatorGotoRequest& GetGotoRequest(int layer) const { return m_GotoRequests[layer]; }
    // The current state of a layer as the state machine reports it (its full path hash).
    void SetCurrentState(int layer, uint32_t stateHash, bool inTransition);
    // The state machines' own step: each layer's machine advances once, its synchronized
    // layers playing its further motion sets.
    void StepStateMachines(float deltaTime);
    // Queries on the state machine of a layer; false (and a cleared record) for an
    // invalid layer, and for the next state or the transition when none is running.
    bool IsInTransition(int layer) const;
    bool GetAnimatorStateInfo(int layer, bool current, AnimatorStateInfo& info) const;
    // Any slot: current, next (only in a transition), the state last left, the state last
    // interrupted; false (and a cleared record) for other slots.
    bool GetAnimatorStateInfoAt(int layer, int slot, AnimatorStateInfo& info) const;
    // The layer's record of the last step; an all-zero record for an invalid layer.
    AnimatorLayerMessages GetLayerMessages(int layer) const;
    // The messages of those bits were delivered: a further pass before the next step (a
    // catch-up, several fixed steps) does not deliver them again.
    void ConsumeLayerMessages(int layer, int32_t bits);
    // Whether pass `pass` of the inverse kinematics runs for the layer at that index.
    bool HasIKPass(int layer) const;
    // The host the state machines call for their sub-state-machine messages and ask whether
    // the animator is still valid; used only while the playable has behaviours.
    void SetBehaviourHost(kolvex::animation::StateMachineBehaviourHost* host) { m_BehaviourHost = host; }
    kolvex::animation::StateMachineBehaviourHost* GetBehaviourHost() const { return m_BehaviourHost; }
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const;
    const kolvex::animation::ControllerMemory* GetControllerMemory() const { return m_Memory; }
    // The evaluation marker kept in the memory: 0 until the animator's first state-machine
    // pass over the playable, 1 after it, 2 after any later one (0 without memory). Recorded
    // memories carry it along.
    int32_t GetEvaluationMarker() const;
    void AdvanceEvaluationMarker();
    void SetEvaluationMarker(int32_t marker);

    // Null once the sub-graph is gone.
    AnimationLayerMixerPlayable* GetLayerMixer() const;
    AnimationStateMachineMixerPlayable* GetStateMachineMixer(int layer) const;
    int32_t GetStartState() const { return m_StartState; }

    // Gives the trees of every layer's current and next state the controller's clips again
    // (an override controller may have replaced them); the clip count stays as it was.
    void RebindStateClips();
    // Recording and playback: the memory becomes one block from the allocator; a recorded
    // block of the same controller (such a flat copy) replaces it, and the state machines then
    // stand still until the memory is made again. False when there is no memory, the
    // allocator is exhausted, or the record does not fit this controller. The allocator must
    // outlive the memory (until the memory is made again or the playable goes).
    bool FlattenControllerMemory(kolvex::memory::RuntimeBaseAllocator& allocator);
    bool RestoreControllerMemory(const kolvex::animation::ControllerMemory& recorded, kolvex::memory::RuntimeBaseAllocator& allocator);
    // The bytes of the memory when it is one block, else 0.
    size_t GetFlatMemorySize() const { return m_FlatMemorySize; }
    bool IsRestoredFromRecording() const { return m_RestoredFromRecording; }

private:
    void CreateControllerMemory();
    void ReleaseControllerMemory();
    void BuildSubGraph();
    void DestroySubGraph();
    void ApplyLayerWeights();
    // The parameter's slot, with the result code for a failed lookup.
    int32_t FindParameter(uint32_t id, uint32_t& type, uint32_t& slot, int32_t& parameterIndex) const;
    int32_t FindValueSlot(uint32_t id, uint32_t wanted, bool write, uint32_t& slot) const;
    const kolvex::animation::StateMachineConstant* StateMachineOfLayer(int layer) const;
    // Whether the layer's current state has the hash as its full path, path or name.
    bool IsCurrentState(int layer, uint32_t stateHash) const;
    const kolvex::animation::StateMachineMemory* StateMachineMemoryOfLayer(int layer) const;
    void ReleaseStateMachines();
    // The controller's clips (and lengths) into the list, which keeps its length.
    void ReadControllerClips();
    // Calls visit(layer, machine, memory, mixer) for every layer that has all three.
    template<typename Visit>
    void ForEachLayerStateMachine(Visit&& visit);

    AnimatorControllerSource* m_Controller = nullptr;
    const kolvex::animation::ControllerConstant* m_Constant = nullptr;
    dynamic_array<float> m_Floats;
    dynamic_array<int32_t> m_Integers;
    dynamic_array<uint8_t> m_Bools;
    dynamic_array<uint8_t> m_ConsumedTriggers;
    dynamic_array<float> m_LayerWeights;
    dynamic_array<AnimatorGotoRequest> m_GotoRequests;
    dynamic_array<uint32_t> m_CurrentStates;
    dynamic_array<uint8_t> m_InTransition;
    dynamic_array<AnimatorLayerMessages> m_LayerMessages;
    // Per layer, whether its state machine has stepped since the memory was made.
    dynamic_array<uint8_t> m_LayerStepped;
    kolvex::animation::StateMachineBehaviourHost* m_BehaviourHost = nullptr;
    // Per parameter, the float value that drives it (-1 none).
    dynamic_array<int32_t> m_ParameterCurves;
    dynamic_array<int32_t> m_Behaviours;
    dynamic_array<uint8_t> m_BehaviourCopied;
    kolvex::ValueArray* m_ParameterValues = nullptr;
    // The state machines' memory, scratch and per-step input, made with the constant.
    kolvex::animation::ControllerMemory* m_Memory = nullptr;
    kolvex::animation::ControllerWorkspace* m_Workspace = nullptr;
    kolvex::animation::ControllerInput* m_StepInput = nullptr;
    dynamic_array<AnimationClip*> m_Clips;
    dynamic_array<float> m_ClipLengths;
    dynamic_array<float> m_MotionSetWeights;
    // One per layer, built with the sub-graph.
    std::vector<StateMachineMixerMotionSet> m_MotionSets;
    // Handles: the graph may destroy the sub-graph before this playable.
    HPlayable m_LayerMixer;
    dynamic_array<HPlayable> m_StateMachineMixers;
    // The allocator of the memory while it is one block.
    kolvex::memory::RuntimeBaseAllocator* m_FlatMemoryAllocator = nullptr;
    size_t m_FlatMemorySize = 0;
    int32_t m_StartState = 0;
    bool m_RestoredFromRecording = false;
    bool m_ThreadSafe = true;
};
