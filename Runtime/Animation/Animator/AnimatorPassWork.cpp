// The animator's share of the frame's passes: preparing its record, its events, root
// motion, the transform writes of its bucket job and the property writes after them.

#include "Runtime/Animation/Animator/AnimatorBehaviourMessages.h"
#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorFrame.h"
#include "Runtime/Animation/Animator/AnimatorMessages.h"
#include "Runtime/Animation/Binding/SceneBinding.h"
#include "Runtime/Animation/Binding/SceneWrite.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/Evaluation/HumanPose.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
float AnimatorPassScaledStep()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

bool AnimatorObjectIsActive(const AnimatorComponent& animator)
{
    GameObject* gameObject = animator.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Unit length, or the identity when the rotation is (nearly) zero.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return squared > 1e-30f ? Normalize(q) : Quaternionf(0, 0, 0, 1);
}

Vector3f ToVector3(const kolvex::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const kolvex::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

kolvex::xform RootWorldPose(Transform& transform)
{
    const Vector3f p = transform.GetPosition();
    const Quaternionf q = transform.GetRotation();
    const Vector3f s = transform.GetLossyScale();
    kolvex::xform x;
    x.t = kolvex::float4{p.x, p.y, p.z, 0};
    x.q = kolvex::float4{q.x, q.y, q.z, q.w};
    x.s = kolvex::float4{s.x, s.y, s.z, 1};
    return x;
}

// The pose the avatar's skeleton takes where nothing animates it.
const kolvex::SkeletonPose* AvatarDefaultPose(const kolvex::AvatarConstant& avatar)
{
    const kolvex::SkeletonPose* pose = avatar.m_DefaultPose.Get();
    if (pose == nullptr || pose->m_X.size() == 0)
        pose = avatar.m_AvatarSkeletonPose.Get();
    return pose;
}

EngineMessage s_AnimatorIKMessage{"OnAnimatorIK", EngineMessage::kSendToScripts | EngineMessage::kEnabledBehavioursOnly | EngineMessage::kInSupportedMessagesMask,
                                   GetCoreValueType("int"), "int"};
EngineMessage s_AnimatorMoveMessage{"OnAnimatorMove", EngineMessage::kSendToScripts | EngineMessage::kEnabledBehavioursOnly | EngineMessage::kInSupportedMessagesMask};
} // namespace

const EngineMessage& GetAnimatorMoveMessage()
{
    return s_AnimatorMoveMessage;
}

const EngineMessage& GetAnimatorIKMessage()
{
    return s_AnimatorIKMessage;
}

void AnimatorComponent::SetVisible(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    if (!IsRegistered())
        return;
    if (visible && !wasVisible && AnimatorPassScaledStep() != 0.0f && m_Initialized)
    {
        const bool statePass = m_CullingMode == kCullingCullCompletely || m_FirstEvaluation;
        m_FirstEvaluation = true;
        if (m_Evaluation != nullptr)
            m_Evaluation->poseWritten = false;
        // The list may change while the passes run: they get a copy.
        const dynamic_array<AnimationPlayableOutput*> outputs = m_Outputs.GetOutputs();
        ProcessAnimatorOutputs(outputs, statePass, true, true);
    }
    ApplyCullingToSources();
}

void AnimatorComponent::ApplyCullingToSources()
{
    if (!IsPlayModeActive())
        return;
    // Culled completely, the playables that feed the animator stand still until it is seen.
    const int32_t state = !m_Visible && m_CullingMode == kCullingCullCompletely ? kPlayStatePaused : kPlayStatePlaying;
    for (AnimationPlayableOutput* output : m_Outputs.GetOutputs())
        if (Playable* source = output != nullptr ? output->GetSourcePlayable() : nullptr)
            source->SetStoredPlayState(state);
}

void AnimatorComponent::Update(float deltaTime)
{
    if (!AnimatorObjectIsActive(*this))
        return;
    if (!m_Initialized)
        Rebind();
    PlayableGraph* graph = GetGraph();
    AnimationPlayableOutput* output = GetOutput();
    if (graph == nullptr || output == nullptr || GetControllerPlayable() == nullptr)
        return;
    // The graph steps by the given time alone, as a frame of its own.
    graph->IncrementFrameCounter();
    graph->PrepareFrame(kPlayableEvaluationEvaluate, 0, 0, false, double(deltaTime));
    graph->IncrementFrameCounter();
    GetControllerPlayable()->AdvanceEvaluationMarker();
    // Only the animator's own output, disabled or culled as it may be.
    dynamic_array<AnimationPlayableOutput*> outputs(kMemTempAlloc);
    outputs.push_back(output);
    ProcessAnimatorOutputs(outputs, true, true, true, deltaTime);
}

void AnimatorComponent::PrepareRecord(AnimatorJobRecord& record)
{
    record.root = FindRootTransform();
    record.hierarchy = record.root != nullptr ? record.root->GetTransformAccess().hierarchy : nullptr;
    // Root motion starts from the root's world pose, the exposed transforms are placed under
    // it and a human is retargeted from it: it is read once per pass.
    if (record.root != nullptr)
        record.rootWorld = RootWorldPose(*record.root);
    GameObject* gameObject = GetGameObject();
    record.rootMotion = m_ApplyRootMotion || (gameObject != nullptr && gameObject->WillHandleMessage(GetAnimatorMoveMessage(), nullptr));
    record.playingBack = m_PlayingBackFrame;
    m_AvatarMemory.m_FirstEvaluation = m_FirstEvaluation;
    record.sources.clear();
    if (m_Evaluation == nullptr)
        return;
    m_Evaluation->poseWritten = false;
    for (const AnimatorPlayableEntry& entry : record.entries)
    {
        Playable* playable = entry.playable.Resolve();
        // An entry whose playable went away since the records were made is skipped.
        if (playable == nullptr || playable->IsMarkedDestroyed() || playable->GetDataType() != kPlayableDataAnimation)
            continue;
        AnimationPlayable* source = static_cast<AnimationPlayable*>(playable);
        PrepareAnimatorOutputTree(*source, m_Evaluation->constant, m_Evaluation->result);
        record.sources.push_back(WeightedAnimationSource{entry.weight, source});
    }
}

void AnimatorComponent::FireCollectedEvents(dynamic_array<ClipEventRecord>& events)
{
    const int32_t id = GetInstanceID();
    for (ClipEventRecord& event : events)
    {
        if (event.clip == nullptr)
            continue;
        event.clip->FireAnimationEvents(event.ToWindow(), this);
        // A receiver may have unbound or destroyed the animator.
        AnimatorComponent* self = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(id));
        if (self == nullptr || !self->m_Initialized)
            return;
    }
}

void AnimatorComponent::ComputeRootMotionResults(const AnimatorJobRecord& record)
{
    m_RootMotionResults = RootMotionResults();
    if (m_Evaluation == nullptr || m_AvatarConstant == nullptr)
        return;
    // A played-back frame brought its own root.
    if (!record.playingBack)
        m_AvatarMemory.m_AvatarX = record.rootWorld;
    if (!record.rootMotion)
        return;
    kolvex::MotionTransforms& motion = m_Evaluation->rootMotion;
    motion.m_DeltaTime = record.evaluationDelta;
    // The human steps read the motion through the workspace; any other avatar moves by the
    // motion alone.
    kolvex::AvatarEvalWorkspace plain;
    kolvex::AvatarEvalWorkspace& workspace = IsHumanoid() ? *m_AvatarWorkspace : plain;
    workspace.m_MotionTransforms = &motion;
    float size = 1.0f;
    if (IsHumanoid())
    {
        m_AvatarInput->m_DeltaTime = record.evaluationDelta;
        m_AvatarInput->m_LinearVelocityBlending = m_LinearVelocityBlending;
        // The delta is corrected so that the pivot between the feet stays where it was.
        kolvex::ComputePivotAndBody(*m_AvatarConstant, *m_AvatarInput, m_AvatarMemory, *m_AvatarOutput, workspace);
        size = m_AvatarConstant->m_Human.Get()->m_Scale;
    }
    const kolvex::xform before = m_AvatarMemory.m_AvatarX;
    const kolvex::float4 sized{size, size, size, 0};
    m_RootMotionResults.deltaPosition = ToVector3(kolvex::QuatRotate(before.q, sized * kolvex::GetMotionDeltaTranslation(motion) * before.s));
    m_RootMotionResults.deltaRotation = NormalizedOrIdentity(ToQuaternion(kolvex::GetMotionDeltaRotation(motion)));
    m_RootMotionResults.velocity = ToVector3(kolvex::QuatRotate(before.q, sized * kolvex::GetMotionVelocity(motion) * before.s));
    m_RootMotionResults.angularVelocity = ToVector3(kolvex::QuatRotate(before.q, kolvex::GetMotionAngularVelocity(motion)));
    kolvex::ApplyMotionDelta(*m_AvatarConstant, workspace, m_AvatarMemory);
    const kolvex::xform& after = m_AvatarMemory.m_AvatarX;
    m_RootMotionResults.motionPosition = ToVector3(after.t + kolvex::QuatRotate(after.q, motion.m_MotionX.t * after.s));
    m_RootMotionResults.motionRotation = NormalizedOrIdentity(ToQuaternion(kolvex::QuatMultiply(after.q, motion.m_MotionX.q)));
    m_RootMotionResults.pivot = ToVector3(after.t + kolvex::QuatRotate(after.q, sized * m_AvatarMemory.m_Pivot * after.s));
    if (!IsHumanoid())
        workspace.m_MotionTransforms = nullptr;
}

void AnimatorComponent::ApplyRootMotion()
{
    m_RootMotionHandled = false;
    if (!m_Initialized || m_Evaluation == nullptr || m_InMoveCallbacks)
        return;
    GameObject* gameObject = GetGameObject();
    Transform* root = FindRootTransform();
    if (gameObject == nullptr || root == nullptr)
        return;
    // A recorded frame puts the root where it was recorded.
    if (m_PlayingBackFrame)
    {
        if (m_ApplyRootMotion)
            root->SetPositionAndRotation(ToVector3(m_AvatarMemory.m_AvatarX.t), NormalizedOrIdentity(ToQuaternion(m_AvatarMemory.m_AvatarX.q)));
        m_RootMotionHandled = m_ApplyRootMotion;
        return;
    }
    const int32_t id = GetInstanceID();
    auto stillBound = [id]() {
        AnimatorComponent* self = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(id));
        return self != nullptr && self->m_Initialized;
    };
    // Cleared on every way out, unless a callback destroyed the animator.
    struct MoveGuard
    {
        int32_t id;
        ~MoveGuard()
        {
            if (AnimatorComponent* self = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(id)))
                self->m_InMoveCallbacks = false;
        }
    } guard{id};
    m_InMoveCallbacks = true;
    bool handled = false;
    if (gameObject->WillHandleMessage(GetAnimatorMoveMessage(), nullptr))
    {
        gameObject->SendMessageToComponents(GetAnimatorMoveMessage(), nullptr);
        handled = true;
        if (!stillBound())
            return;
    }
    // Behaviours that handle the state's move take the root over as a script does.
    if (DispatchBehaviours(*this, kStateMessageMove, -1))
        handled = true;
    if (!stillBound())
        return;
    if (!handled && m_ApplyRootMotion)
    {
        // The root where the pass's motion took the evaluation memory's root.
        RootMotionData data;
        data.deltaPosition = m_RootMotionResults.deltaPosition;
        data.targetRotation = NormalizedOrIdentity(ToQuaternion(m_AvatarMemory.m_AvatarX.q));
        data.gravityWeight = m_Evaluation->rootMotion.m_GravityWeight;
        data.didApply = false;
        gameObject->SendMessageToComponents(GetAnimatorMoveBuiltinMessage(), &data);
        if (!stillBound())
            return;
        if (!data.didApply)
            root->SetPositionAndRotation(ToVector3(m_AvatarMemory.m_AvatarX.t), data.targetRotation);
    }
    // The root's animated position and rotation are left to whoever moved it.
    m_RootMotionHandled = handled || m_ApplyRootMotion;
}

void AnimatorComponent::StartRecording(int32_t frameCount)
{
    // The recorder only records once it knows its capacity: a recording prepares it.
    m_Recorder.PrepareRecording(frameCount > 0 ? frameCount : 0);
    m_RecorderMode = kRecorderRecording;
    m_PlaybackTime = -1.0f;
}

void AnimatorComponent::PlayBackRecordedFrame(float step)
{
    m_PlayingBackFrame = false;
    if (!IsPlayingBackInReverse())
        return;
    const float requested = m_Recorder.GetCurrentFrameTime() + m_Speed * step;
    kolvex::AvatarEvalMemory* avatarMemory = nullptr;
    kolvex::animation::ControllerMemory* controllerMemory = nullptr;
    const float frameTime = m_Recorder.SeekRecordedFrame(requested, avatarMemory, controllerMemory);
    m_PlaybackDelta = 0.0f;
    if (avatarMemory == nullptr)
    {
        m_PlaybackTime = 0.0f;
        return;
    }
    // The frame found lies at or before the requested time (after it only when the
    // requested time is older than every frame kept): what remains is evaluated from it.
    m_PlaybackDelta = requested - frameTime;
    AnimatorControllerPlayable* playable = m_Controller.Get() != nullptr ? GetControllerPlayable() : nullptr;
    // A playable played back before it ever evaluated counts as evaluated once.
    if (playable != nullptr && playable->GetEvaluationMarker() == 0 && (step != 0.0f || !GetEnabled()))
        playable->SetEvaluationMarker(1);
    // The live controller memory becomes one block once, so that recorded blocks can take its place.
    if (playable != nullptr && !m_ControllerMemoryFlattened)
        m_ControllerMemoryFlattened = playable->FlattenControllerMemory(m_Allocator);
    m_PlaybackTime = requested;
    m_AvatarMemory = *avatarMemory;
    m_PlayingBackFrame = true;
    if (playable != nullptr && controllerMemory != nullptr)
        playable->RestoreControllerMemory(*controllerMemory, m_Allocator);
}

float AnimatorComponent::EvaluationDelta(float step) const
{
    return IsPlayingBackInReverse() ? m_PlaybackDelta : step;
}

void AnimatorComponent::EndStateMachinePass(float step)
{
    if (!m_Visible && step != 0.0f)
        m_FirstEvaluation = false;
}

bool AnimatorComponent::WriteTransforms(AnimatorJobRecord& record)
{
    if (!record.needsWrite || !m_Initialized || m_Evaluation == nullptr || m_SceneBindings == nullptr)
        return false;
    record.needsWrite = false;
    if (!m_HasTransformHierarchy)
        return WriteExposedTransforms(record);
    const Transform* skip = m_RootMotionHandled ? record.root : nullptr;
    const bool changed = kolvex::WriteTransformBindings(*m_SceneBindings, *m_Evaluation->result.values, skip, record.interestMask);
    m_Evaluation->poseWritten = true;
    return changed;
}

bool AnimatorComponent::WriteExposedTransforms(const AnimatorJobRecord& record)
{
    const kolvex::Skeleton* skeleton = m_AvatarConstant != nullptr ? m_AvatarConstant->m_AvatarSkeleton.Get() : nullptr;
    const kolvex::SkeletonPose* defaults = m_AvatarConstant != nullptr ? AvatarDefaultPose(*m_AvatarConstant) : nullptr;
    const uint32_t count = skeleton != nullptr ? skeleton->m_Count : 0;
    if (count == 0 || defaults == nullptr || defaults->m_X.size() < count)
        return false;
    // The skeleton's local pose: the evaluated values of its bound nodes over the default
    // pose (a human's bones over its retargeted skeleton pose), the root node at the root's
    // world pose; then in world space.
    const kolvex::SkeletonPose* human = IsHumanoid() ? m_AvatarWorkspace->m_AvatarPose : nullptr;
    const kolvex::SkeletonPose& base = human != nullptr && human->m_X.size() >= count ? *human : *defaults;
    std::vector<kolvex::xform> local(base.m_X.begin(), base.m_X.begin() + count);
    std::vector<bool> humanNode(count, false);
    if (&base == human)
        for (uint32_t i = 0; i < m_AvatarConstant->m_HumanSkeletonIndexArray.size(); ++i)
            if (const int32_t node = m_AvatarConstant->m_HumanSkeletonIndexArray[i]; node >= 0 && uint32_t(node) < count)
                humanNode[size_t(node)] = true;
    const kolvex::ValueArray& values = *m_Evaluation->result.values;
    const kolvex::DefaultValueStore& store = m_SceneBindings->defaults;
    for (uint32_t node = 0; node < count && node < store.nodeCount && store.nodeSlots != nullptr; ++node)
    {
        if (humanNode[node])
            continue;
        const int32_t* slots = store.nodeSlots + 3 * node;
        if (slots[kolvex::kValuePosition] >= 0 && uint32_t(slots[kolvex::kValuePosition]) < values.counts.count[kolvex::kValuePosition])
            local[node].t = values.positions[slots[kolvex::kValuePosition]];
        if (slots[kolvex::kValueRotation] >= 0 && uint32_t(slots[kolvex::kValueRotation]) < values.counts.count[kolvex::kValueRotation])
            local[node].q = values.rotations[slots[kolvex::kValueRotation]];
        if (slots[kolvex::kValueScale] >= 0 && uint32_t(slots[kolvex::kValueScale]) < values.counts.count[kolvex::kValueScale])
            local[node].s = values.scales[slots[kolvex::kValueScale]];
    }
    local[0] = record.rootWorld;
    std::vector<kolvex::xform> global(count);
    kolvex::SkeletonPoseLocalToGlobal(*skeleton, local.data(), global.data());

    // Each exposed transform takes its node's world pose, in the space of the root it sits under.
    bool changed = false;
    for (uint32_t i = 0; m_SkeletonBinding != nullptr && i < m_SkeletonBinding->exposedCount; ++i)
    {
        const kolvex::ExposedTransform& exposed = m_SkeletonBinding->exposed[i];
        if (exposed.transform == nullptr || exposed.node < 0 || uint32_t(exposed.node) >= count)
            continue;
        const kolvex::xform inRoot = kolvex::XformInvMul(record.rootWorld, global[size_t(exposed.node)]);
        const bool withScale = m_SceneBindings->scaleFlags != nullptr && i < m_SceneBindings->scaleFlagCount && m_SceneBindings->scaleFlags[i] != 0;
        changed = kolvex::WriteLocalPose(*exposed.transform, inRoot.t, inRoot.q, withScale ? &inRoot.s : nullptr, record.interestMask) || changed;
    }
    m_Evaluation->globalPose = std::move(global);
    m_Evaluation->poseWritten = true;
    return changed;
}

void AnimatorComponent::RetargetHumanPose(const AnimatorJobRecord& record)
{
    if (!IsHumanoid() || m_Evaluation == nullptr)
        return;
    const kolvex::PlayableEvalOutput& result = m_Evaluation->result;
    m_AvatarInput->m_DeltaTime = record.evaluationDelta;
    m_AvatarInput->m_LinearVelocityBlending = m_LinearVelocityBlending;
    // What the playables asked for: the feet held at their goals, and an IK pass.
    m_AvatarInput->m_FootGoals = result.footIK;
    m_AvatarInput->m_IKRequest = result.playableIK ? 1 : 0;
    // The foot goals are limited by the speeds of the state-machine pass's motion.
    m_AvatarWorkspace->m_MotionTransforms = &m_Evaluation->rootMotion;
    m_AvatarMemory.m_AvatarX = record.rootWorld;
    kolvex::HumanPose* evaluated = m_AvatarWorkspace->m_HumanPoses[1];
    if (evaluated != nullptr && result.humanPose != nullptr && result.hasHumanPose)
        kolvex::CopyHumanPose(*evaluated, *result.humanPose, 0);
    // The evaluated pose is retargeted as it is: no layer keeps a pose of its own to place
    // the body from.
    kolvex::EvaluateAvatarRetarget(*m_AvatarConstant, *m_AvatarInput, *m_AvatarWorkspace, m_AvatarMemory, *m_AvatarOutput, true);
    // The first IK step also places the knee and elbow hints from the retargeted skeleton.
    if (m_AvatarOutput->m_RunIK)
        kolvex::SolveAvatarIK(*m_AvatarConstant, *m_AvatarWorkspace, m_AvatarMemory, *m_AvatarOutput, m_AvatarOutput->m_FirstIKPass);
    kolvex::WriteAvatarSkeletonPose(*m_AvatarConstant, *m_AvatarWorkspace, m_AvatarMemory, *m_AvatarOutput);
    m_AvatarOutput->m_NeedsWrite = true;
}

int AnimatorComponent::CountIKPasses() const
{
    if (!IsHumanoid())
        return 0;
    int layers = 0;
    for (AnimatorControllerPlayable* controller : m_Outputs.GetControllers())
        if (controller != nullptr && controller->GetLayerCount() > layers)
            layers = controller->GetLayerCount();
    return layers != 0 ? layers : m_AvatarInput->m_IKRequest;
}

bool AnimatorComponent::RunIKCallbacks(int pass)
{
    if (!IsHumanoid() || m_InIKCallbacks)
        return false;
    bool run = pass == 0 && m_AvatarInput->m_IKRequest != 0;
    for (AnimatorControllerPlayable* controller : m_Outputs.GetControllers())
        if (controller != nullptr && controller->IsValid() && pass < controller->GetLayerCount() && controller->HasIKPass(pass))
            run = true;
    const int32_t id = GetInstanceID();
    auto self = [id]() { return dynamic_cast<AnimatorComponent*>(Object::IDToPointer(id)); };
    if (run)
    {
        m_InIKCallbacks = true;
        if (GameObject* gameObject = GetGameObject(); gameObject != nullptr && gameObject->WillHandleMessage(GetAnimatorIKMessage(), nullptr))
        {
            int32_t layer = pass;
            gameObject->SendMessageToComponents(GetAnimatorIKMessage(), &layer);
        }
        if (AnimatorComponent* animator = self(); animator != nullptr && animator->m_Initialized)
            DispatchBehaviours(*animator, kStateMessageIK, pass);
        if (AnimatorComponent* animator = self())
            animator->m_InIKCallbacks = false;
    }
    AnimatorComponent* animator = self();
    if (animator == nullptr || !animator->IsHumanoid())
        return false;
    animator->m_AvatarOutput->m_FirstIKPass = false;
    animator->m_AvatarOutput->m_RunIK = run;
    animator->m_AvatarOutput->m_NeedsWrite = run;
    return run;
}

void AnimatorComponent::SolveHumanIK()
{
    if (!IsHumanoid() || !m_AvatarOutput->m_RunIK)
        return;
    kolvex::SolveAvatarIK(*m_AvatarConstant, *m_AvatarWorkspace, m_AvatarMemory, *m_AvatarOutput, false);
    kolvex::WriteAvatarSkeletonPose(*m_AvatarConstant, *m_AvatarWorkspace, m_AvatarMemory, *m_AvatarOutput);
}

bool AnimatorComponent::WriteHumanSkeleton(const AnimatorJobRecord& record)
{
    // Without the transforms the exposed ones take the pose with the other bound values.
    if (!IsHumanoid() || !m_HasTransformHierarchy || !m_Initialized || m_SkeletonBinding == nullptr || !m_AvatarOutput->m_NeedsWrite ||
        m_AvatarWorkspace->m_AvatarPose == nullptr)
        return false;
    m_AvatarOutput->m_NeedsWrite = false;
    // The root node stays where the animator's transform is.
    return kolvex::WriteSkeletonPose(*m_SkeletonBinding, *m_AvatarWorkspace->m_AvatarPose, 1, record.interestMask);
}

void AnimatorComponent::FinishRecord(AnimatorJobRecord& record)
{
    if (!AnimatorObjectIsActive(*this) || m_Evaluation == nullptr || m_SceneBindings == nullptr)
        return;
    m_PoseWriteInProgress = true;
    const kolvex::ValueArray& values = *m_Evaluation->result.values;
    kolvex::WriteFloatBindings(*m_SceneBindings, values);
    if (m_Initialized)
    {
        kolvex::WriteIntBindings(*m_SceneBindings, values);
        kolvex::WriteObjectReferenceBindings(*m_SceneBindings, values);
        if (record.transformsChanged && record.hierarchy != nullptr)
            QueueTransformHierarchy(*record.hierarchy);
        const float step = record.step;
        if (m_RecorderMode == kRecorderRecording && m_Speed >= 0.0f && m_Controller.Get() != nullptr)
            if (AnimatorControllerPlayable* playable = GetControllerPlayable())
                m_Recorder.RecordFrame(m_AvatarMemory, playable->GetControllerMemory(), m_Speed * step);
        if (step != 0.0f)
            m_FirstEvaluation = false;
    }
    m_PoseWriteInProgress = false;
}
