#pragma once
// AnimatorComponent: the component that plays a runtime animator controller (a
// controller asset or an override controller) on its game object, optionally through an
// avatar. When bound it owns a playable graph "<game object>.Animator" with one
// animation output "AnimatorOuput" fed by one controller playable; other outputs may
// target it too, and it keeps them all in one list, its own first.
//
// Binding: the avatar's evaluation data (an owned default description when it has no
// avatar but keeps its transform hierarchy), the skeleton bound to the transforms, the
// graph, output and controller playable, and the scene binding set of the controller's
// values. It is initialised only while the avatar and the scene bindings are bound.
//
// Culling: with a culling mode other than always, the animator is visible while one of
// the renderers in its hierarchy is; without any renderer it counts as invisible.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Assets/Avatar.h"
#include "Runtime/Animation/Assets/RuntimeAnimatorController.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/AnimatorInfo.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/Recorder/AvatarPlayback.h"
#include "Runtime/Animation/RuntimeMemory.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Director/Core/PlayableHandles.h"
#include "Runtime/Graphics/RendererVisibilityListener.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AnimatorControllerParameter;
struct AnimatorEvaluationData;
struct AnimatorJobRecord;
struct ClipEventRecord;
class AnimatorControllerPlayable;
class RuntimeAnimatorControllerSource;
class Transform;
namespace kolvex
{
namespace animation
{
class StateMachineBehaviourHost;
}
struct AvatarConstant;
struct ClipBindingSet;
struct SceneBindingSet;
struct SkeletonTransformBinding;
struct ValueArray;
} // namespace kolvex

enum AnimatorCullingMode : int32_t
{
    kCullingAlwaysAnimate = 0,
    kCullingCullUpdateTransforms = 1,
    kCullingCullCompletely = 2,
};

class AnimatorComponent : public Behaviour, public Animator, public RendererVisibilityListener
{
public:
    typedef Behaviour Super;
    static constexpr int32_t kClassID = 95;

    AnimatorComponent(MemLabelId label, int creationMode);
    ~AnimatorComponent() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    void OnDeactivate(int deactivateOperation) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // Animator, as the playables and their output see it.
    UpdateMode GetUpdateMode() const override { return UpdateMode(m_UpdateMode); }
    void AddOutput(AnimationPlayableOutput& output) override;
    void RemoveOutput(AnimationPlayableOutput& output) override;
    void OnOutputRebind(AnimationPlayableOutput& output) override;
    void PrepareAnimation(int updatePhase) override;
    void EvaluateAnimation(int updatePhase) override;
    Playable* GetOwnControllerPlayable() const override;

    // Rebinding: with rebind set the controller playable is destroyed first.
    void Refresh(bool rebind);
    void Rebind();
    void ClearBindings();
    // Before the bindings are made again (a rebind, another controller, an output's new
    // playables): the bound properties and transforms get the values they were bound with
    // (with root motion on the root keeps where it went), and parameters that curves drive
    // their bound values.
    void WriteDefaults();
    // The graph's evaluation phase from the update mode (only while it is not playing).
    void ApplyUpdateModeToGraph();

    // The culling set-up over the renderers below the animator, and the visibility they give.
    // The animator listens to each of them until the next set-up, its deactivation or its
    // destruction.
    void SetupCulling();
    // A watched renderer's visibility changed, or it went away (it is then no longer watched).
    void RendererBecameVisible(Renderer& renderer) override;
    void RendererBecameInvisible(Renderer& renderer) override;
    void RendererGone(Renderer& renderer) override;
    // Becoming visible with time running catches a registered, bound animator up at once:
    // the evaluation pass, and the state-machine pass too when it culls completely or
    // its first evaluation is due.
    // Then, culled completely and invisible, the playables feeding the animator pause; they
    // play again once it is seen or culled otherwise.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    const dynamic_array<int32_t>& GetWatchedRenderers() const { return m_WatchedRenderers; }

    // A manual evaluation by the given time, of an active animator's own output only
    // (disabled and culled animators too): the graph steps, then both passes run.
    void Update(float deltaTime);
    using Behaviour::Update;

    // Queries.
    bool IsInitialized() const { return m_Initialized; }
    bool IsAvatarBound() const { return m_AvatarBound; }
    bool OwnsAvatarConstant() const { return m_OwnsAvatarConstant; }
    const kolvex::AvatarConstant* GetAvatarConstant() const { return m_AvatarConstant; }
    const kolvex::SceneBindingSet* GetSceneBindings() const { return m_SceneBindings; }
    int32_t GetBindingVersion() const { return m_BindingVersion; }
    PlayableGraph* GetGraph() const { return m_Graph.Resolve(); }
    AnimationPlayableOutput* GetOutput() const;
    AnimatorControllerPlayable* GetControllerPlayable() const;
    const AnimatorOutputList& GetOutputs() const { return m_Outputs; }
    bool HasAnimationEvents() const { return m_HasAnimationEvents; }
    bool HasStateMachineBehaviours() const { return m_HasStateMachineBehaviours; }
    // Set when the avatar data is built (and when the animator becomes visible), cleared
    // after a pass that advanced time: an invisible animator still evaluates that frame.
    bool IsFirstEvaluation() const { return m_FirstEvaluation; }
    void SetFirstEvaluation(bool first) { m_FirstEvaluation = first; }
    // An edit of a clip's events: set when the clip has one, never cleared here.
    void OnMotionEventsChanged(const AnimationClip* clip);
    // An edit of the controller, its clips or the avatar drops the bindings.
    void OnControllerModified();
    // The override controller's clips changed: the running states play the new clips,
    // their state machines and times kept.
    void OnOverrideClipModified();
    void OnAvatarModified();

    // The frame's work on one animator (AnimatorFrame.cpp runs the passes).
    AnimatorEvaluationData* GetEvaluationData() const { return m_Evaluation; }
    Transform* GetRootTransform() { return FindRootTransform(); }
    // Main thread, before a pass's jobs: the record's playables resolved and prepared, its
    // root transform and hierarchy.
    void PrepareRecord(AnimatorJobRecord& record);
    void FireCollectedEvents(dynamic_array<ClipEventRecord>& events);
    // After the state-machine jobs: a component that handles "OnAnimatorMove" takes the
    // root motion over; otherwise, with root motion on, the built-in receivers get it and
    // the root moves when none applied it.
    void ApplyRootMotion();
    bool IsRootMotionHandled() const { return m_RootMotionHandled; }
    // The root motion of the last state-machine pass in world space: the step's change of
    // position (what the built-in receivers get) and of rotation, the velocities, and where
    // the motion and, for a human, the pivot between the feet are. All zero (rotations
    // identity) when the pass computed no root motion.
    struct RootMotionResults
    {
        Vector3f deltaPosition{0, 0, 0};
        Quaternionf deltaRotation{0, 0, 0, 1};
        Vector3f velocity{0, 0, 0};
        Vector3f angularVelocity{0, 0, 0};
        Vector3f motionPosition{0, 0, 0};
        Quaternionf motionRotation{0, 0, 0, 1};
        Vector3f pivot{0, 0, 0};
    };
    const RootMotionResults& GetRootMotionResults() const { return m_RootMotionResults; }
    // State-machine job, after the traversal: with the record's root motion on, the step's
    // motion from the root's world pose (a human's scaled by its size, its pivot kept
    // between the feet) and the evaluation memory's root moved by it.
    void ComputeRootMotionResults(const AnimatorJobRecord& record);
    void EndStateMachinePass(float step);
    // The bucket writer's job: the bound transforms from the evaluated values; whether any changed.
    bool WriteTransforms(AnimatorJobRecord& record);
    // Without a transform hierarchy: the skeleton pose from the evaluated values, and the
    // exposed transforms placed at their nodes; the pose is kept for the skin matrices.
    bool WriteExposedTransforms(const AnimatorJobRecord& record);
    // The human path of the evaluation pass (animators of a human avatar with a hierarchy).
    bool IsHumanoid() const { return m_AvatarOutput != nullptr; }
    // Job: the evaluated human pose retargeted onto the skeleton, its goals solved, the
    // skeleton pose made.
    void RetargetHumanPose(const AnimatorJobRecord& record);
    // The IK passes the animator asks for: its controllers' largest layer count, else one
    // when the playables asked for IK.
    int CountIKPasses() const;
    // Main thread: whether IK pass `pass` runs (a controller layer of that index has its IK
    // pass, or the playables asked for IK and it is the first), then "OnAnimatorIK" with the
    // layer index and the behaviours' OnStateIK for that layer.
    bool RunIKCallbacks(int pass);
    // Job: the goals solved again and the skeleton pose made after the callbacks.
    void SolveHumanIK();
    // The goals of the IK step that follows the callbacks, set by them ("OnAnimatorIK", the
    // behaviours' OnStateIK) in world space; they last that one step. Goals 0 to 3: left foot,
    // right foot, left hand, right hand (the hint of a goal is its knee or elbow). Outside
    // the callbacks, for an animator without a human or a goal outside 0-3 nothing is set and
    // the getters read zero (the identity rotation). While they run, the getters read the
    // goals of the retargeted pose.
    enum IKGoal : int32_t
    {
        kIKGoalLeftFoot = 0,
        kIKGoalRightFoot = 1,
        kIKGoalLeftHand = 2,
        kIKGoalRightHand = 3,
    };
    void SetIKGoalPosition(int goal, const Vector3f& position);
    Vector3f GetIKGoalPosition(int goal) const;
    void SetIKGoalRotation(int goal, const Quaternionf& rotation);
    Quaternionf GetIKGoalRotation(int goal) const;
    void SetIKGoalPositionWeight(int goal, float weight);
    float GetIKGoalPositionWeight(int goal) const;
    void SetIKGoalRotationWeight(int goal, float weight);
    float GetIKGoalRotationWeight(int goal) const;
    void SetIKHintPosition(int goal, const Vector3f& position);
    Vector3f GetIKHintPosition(int goal) const;
    void SetIKHintWeight(int goal, float weight);
    float GetIKHintWeight(int goal) const;
    // Where the spine, head and eyes turn to; the weights are each the overall weight times the
    // part's, and a clamp above 0 narrows the cone the head may turn within (1: hardly at all).
    void SetLookAtPosition(const Vector3f& position);
    void SetLookAtWeight(float weight, float body, float head, float eyes, float clamp);
    // Bucket job: the skeleton pose to the bound bone transforms when it needs writing.
    bool WriteHumanSkeleton(const AnimatorJobRecord& record);
    kolvex::AvatarEvalOutput* GetAvatarOutput() const { return m_AvatarOutput; }
    // Main thread, after the writers: the bound properties, the hierarchy queued, recording.
    void FinishRecord(AnimatorJobRecord& record);

    // Script operations. Parameter results are bits: 1 done, 2 type mismatch, 4 absent,
    // 16 driven by a curve, 64 no bound output; 0 when outputs are bound but none
    // carries a controller playable. Setters ask every controller playable (the
    // animator's own first) and OR the results; getters ask the first only.
    static constexpr int32_t kNoBoundOutput = 64;
    int32_t SetFloat(uint32_t id, float value);
    int32_t GetFloat(uint32_t id, float& value) const;
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t GetInteger(uint32_t id, int32_t& value) const;
    int32_t SetBool(uint32_t id, bool value);
    int32_t GetBool(uint32_t id, bool& value) const;
    int32_t SetTrigger(uint32_t id);
    int32_t ResetTrigger(uint32_t id);
    // Logs, as a warning on this animator, the message a parameter result reports: absent
    // (4), type mismatch (2) or driven by a curve (16), named by `name`. Done, unbound and
    // combined results log nothing.
    void ReportParameterError(int32_t result, const char* name) const;
    int GetLayerIndex(const char* name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    bool HasState(int layer, uint32_t stateHash) const;
    bool PlayOrCrossFade(int layer, uint32_t stateHash, float timeOffset, float duration, float transitionTime);
    // State queries of the first controller playable. The record is cleared first, so a
    // query without a controller playable answers false with an all-zero record.
    // Slot 0 is the layer's current state, 1 its next state; any other slot answers false.
    bool GetStateInfo(int layer, int slot, AnimatorStateInfo& info) const;
    bool GetTransitionInfo(int layer, AnimatorTransitionInfo& info) const;
    bool IsInTransition(int layer) const;
    // The weighted clips of a layer's current (or next) state; empty without a
    // controller playable.
    void GetClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo>& clips) const;
    // The parameters of the first controller playable's controller; empty without one.
    void GetParameters(dynamic_array<AnimatorControllerParameter>& parameters) const;
    // Outside recorder playback a speed that is not above 0 (NaN too) is stored as 0.
    void SetSpeed(float speed);
    void StopPlayback();
    int32_t GetRecorderMode() const { return m_RecorderMode; }
    // Recording: every evaluation pass with a speed of 0 or more records a frame into a
    // ring of `frameCount` frames (0: unbounded); a negative speed then plays the recorded
    // frames back from the current one.
    static constexpr int32_t kRecorderRecording = 2;
    void StartRecording(int32_t frameCount);
    const kolvex::AvatarPlayback& GetRecorder() const { return m_Recorder; }
    // The time of the recorded frame last played back, -1 before any.
    float GetPlaybackTime() const { return m_PlaybackTime; }
    // Before the state-machine pass: the frame to play back (reverse playback) is put in
    // place of the live state.
    void PlayBackRecordedFrame(float step);
    bool IsPlayingBackInReverse() const { return m_RecorderMode == kRecorderRecording && m_Speed < 0.0f; }
    // The time the passes evaluate by for a step: the step itself, or while playing back, the
    // requested time minus the time of the frame played (0 when nothing was recorded).
    float EvaluationDelta(float step) const;
    kolvex::AvatarEvalMemory& GetAvatarMemory() { return m_AvatarMemory; }
    bool HasBoundPlayables() const { return !m_Outputs.GetOutputs().empty(); }
    // False (and logged) for an override controller with nothing to override.
    bool SetController(RuntimeAnimatorController* controller);
    void SetAvatar(Avatar* avatar);
    // The name hash of parameters, states and layers: CRC-32 of the UTF-8 bytes; 0 for null.
    static int32_t StringToHash(const char* name);

    // The binding version after the next rebind: 0 and -1 are never used (the playables
    // read them as unbound), also when the counter wraps.
    static int32_t NextBindingVersion(int32_t version)
    {
        const int32_t next = int32_t(uint32_t(version) + 1u);
        return version == 0 || version == -1 || next == 0 || next == -1 ? 2 : next;
    }

    // Fields.
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kCullingAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_KeepAnimatorControllerStateOnDisable = false;
    float m_Speed = 1.0f;

private:
    bool BindAvatar();
    // The pose whose goals the IK step reads, while the IK callbacks run; else null.
    kolvex::HumanPose* IKCallbackPose() const;
    kolvex::HumanGoal* IKCallbackGoal(int goal) const;
    void ReleaseAvatar();
    void ReleaseHumanRecords();
    void CreateGraphAndOutput();
    void CreateControllerPlayable();
    void DestroyControllerPlayable();
    void DestroyGraph();
    void BindController();
    void ReleaseControllerBindings();
    // With the state kept on disable: the bound values of the first binding, given back to
    // every later binding of the same controller, so that the values the scene had before
    // the animator ran are not lost to those it left there when it was disabled.
    void KeepOrRestoreSavedControllerState();
    void FreeSavedControllerState();
    // Another controller over the same state machine (an override controller of it, or its
    // base): the running playable plays its clips from where its state machines stand.
    void SwapControllerKeepingState(RuntimeAnimatorController& controller);
    // Every controller playable's running states re-read their clips, and the controller
    // is bound again over them.
    void RebindClipsKeepingState();
    Transform* FindRootTransform();
    void StopWatchingRenderers();
    void RefreshBehaviourHosts();
    void ReleaseBehaviourHosts();
    void ApplyCullingToSources();
    bool AnyWatchedRendererVisible() const;

    kolvex::memory::HeapAllocator m_Allocator;
    kolvex::AvatarConstant* m_AvatarConstant = nullptr;
    bool m_OwnsAvatarConstant = false;
    bool m_AvatarBound = false;
    kolvex::SkeletonTransformBinding* m_SkeletonBinding = nullptr;
    // A human avatar's evaluation records (null for any other).
    kolvex::AvatarEvalInput* m_AvatarInput = nullptr;
    kolvex::AvatarEvalWorkspace* m_AvatarWorkspace = nullptr;
    kolvex::AvatarEvalOutput* m_AvatarOutput = nullptr;
    bool m_InIKCallbacks = false;
    kolvex::ClipBindingSet* m_ClipBindings = nullptr;
    bool m_OwnsClipBindings = false;
    kolvex::SceneBindingSet* m_SceneBindings = nullptr;
    AnimatorEvaluationData* m_Evaluation = nullptr;
    kolvex::ValueArray* m_SavedControllerState = nullptr;
    bool m_RootMotionHandled = false;
    RootMotionResults m_RootMotionResults;
    // Set while the state-machine pass plays a recorded frame back.
    bool m_PlayingBackFrame = false;
    kolvex::AvatarEvalMemory m_AvatarMemory;
    kolvex::AvatarPlayback m_Recorder{kMemAnimation};
    float m_PlaybackTime = -1.0f;
    float m_PlaybackDelta = 0.0f;
    bool m_ControllerMemoryFlattened = false;
    bool m_InMoveCallbacks = false;
    int32_t m_BindingVersion = 1;
    int32_t m_AvatarRootID = 0;

    HPlayableGraph m_Graph;
    HPlayableOutput m_OutputHandle;
    HPlayable m_ControllerPlayable;
    std::unique_ptr<RuntimeAnimatorControllerSource> m_ControllerSource;
    // What the own controller playable's state machines call for sub-state-machine messages,
    // and the same for every other controller playable that feeds the animator.
    kolvex::animation::StateMachineBehaviourHost* m_BehaviourHost = nullptr;
    std::vector<std::pair<HPlayable, kolvex::animation::StateMachineBehaviourHost*>> m_OtherBehaviourHosts;
    AnimatorOutputList m_Outputs;

    dynamic_array<int32_t> m_WatchedRenderers;
    bool m_Visible = false;
    bool m_Initialized = false;
    bool m_HasAnimationEvents = false;
    bool m_HasStateMachineBehaviours = false;
    bool m_FirstEvaluation = false;
    bool m_PoseWriteInProgress = false;
    int32_t m_RecorderMode = 0;
    // Links into the avatar's and the controller's user lists, so that their change
    // messages reach the animator.
    UserList m_AvatarLink{this};
    UserList m_ControllerLink{this};
};

void RegisterAnimatorClasses();
