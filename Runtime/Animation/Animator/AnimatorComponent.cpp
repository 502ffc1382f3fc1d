/*
 * Binds an animator's avatar, controller clips and outputs to the transforms and values of the
 * scene, and undoes that when one of them changes. Rebind leads the work: it clears old bindings,
 * binds the avatar, makes sure the graph, output and controller playable exist, then lets
 * BindController join clips to the scene. The order matters, since each step reads what the
 * earlier ones stored. Frames run as a state pass and an evaluate pass over the shared output
 * list. While m_PoseWriteInProgress is set, those passes, Rebind and ClearBindings return at once,
 * so bindings are not freed under a running write.
 */
#include "Runtime/Animation/Animator/AnimatorComponent.h"

#include <cstdio>

#include "Runtime/Animation/Animator/AnimatorBehaviourMessages.h"
#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorFrame.h"
#include "Runtime/Animation/Animator/AnimatorSkinning.h"
#include "Runtime/Animation/Assets/ControllerPlayableSource.h"
#include "Runtime/Animation/Binding/AvatarRoot.h"
#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/SceneBinding.h"
#include "Runtime/Animation/Binding/SceneWrite.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/Evaluation/ValueArray.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

TypeRecord AnimatorComponent::s_Type;

namespace
{
constexpr uint32_t kAnimatorHiddenFlag = 0x800000;
// The graph's evaluation phases: the fixed-step pass for physics animation, else the
// late animation pass.
constexpr int kFixedGraphPhase = 0;
constexpr int kLateGraphPhase = 3;

// Whether the set binds every clip given: a controller woken before one of its clips was
// read built its set without that clip, whose curves and events it would leave unbound.
bool BindsEveryClip(const kolvex::ClipBindingSet& set, const dynamic_array<const AnimationClip*>& clips)
{
    // A set without a clip set binds nothing, so the answer is then true only for an empty clip
    // list.
    const kolvex::ClipSet* clipSet = set.clipSet;
    for (const AnimationClip* clip : clips)
    {
        // The inner loop stops at the first match, and a clip listed twice simply finds the same
        // entry twice.
        bool bound = false;
        for (uint32_t i = 0; clipSet != nullptr && i < clipSet->clipCount && !bound; ++i)
            bound = clipSet->entries[i].clip == clip;
        if (!bound)
            return false;
    }
    return true;
}

// A component without a game object counts as inactive. SetupCulling relies on this when it uses
// GetGameObject() without a further null check.
bool IsActiveObject(const AnimatorComponent& animator)
{
    GameObject* gameObject = animator.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Every renderer in the hierarchy, depth first.
void CollectRenderers(const Transform& transform, dynamic_array<Renderer*>& renderers)
{
    // A transform without a game object adds no renderers itself, but the walk still goes on into
    // its children.
    if (GameObject* gameObject = transform.GetGameObject())
    {
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            // Component slots can be null and are skipped.
            Nuvro::Component* component = gameObject->GetComponentAt(i);
            if (component != nullptr && component->IsDerivedFrom(Renderer::GetTypeStatic()))
                renderers.push_back(static_cast<Renderer*>(component));
        }
    }
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(int(i)))
            CollectRenderers(*child, renderers);
}
// The cast is unchecked here and in the handlers below: it holds because RegisterAnimatorHandlers
// registers them for the AnimatorComponent type.
void OnAnimatorControllerModified(Object* receiver, int32_t, const void*)
{
    static_cast<AnimatorComponent*>(receiver)->OnControllerModified();
}

void OnAnimatorOverrideClipModified(Object* receiver, int32_t, const void*)
{
    static_cast<AnimatorComponent*>(receiver)->OnOverrideClipModified();
}

void OnAnimatorAvatarModified(Object* receiver, int32_t, const void*)
{
    static_cast<AnimatorComponent*>(receiver)->OnAvatarModified();
}

void OnAnimatorMotionEventsChanged(Object* receiver, int32_t, const void* data)
{
    static_cast<AnimatorComponent*>(receiver)->OnMotionEventsChanged(static_cast<const AnimationClip*>(data));
}

// A renderer added to the animator's game object joins the watched ones.
void OnAnimatorComponentAdded(Object* receiver, int32_t, const void* data)
{
    const Object* component = static_cast<const Object*>(data);
    // SetupCulling rebuilds the whole list instead of appending, so a renderer already watched
    // does not get a second listener.
    if (component != nullptr && component->IsDerivedFrom(Renderer::GetTypeStatic()))
        static_cast<AnimatorComponent*>(receiver)->SetupCulling();
}

// Adapts ProcessAnimatorOutputs to the callback signature the director takes, fixing the last
// argument to false just as PrepareAnimation and EvaluateAnimation do.
void ProcessAnimationOutputsOfPhase(const dynamic_array<AnimationPlayableOutput*>& outputs, bool statePass, bool evaluatePass)
{
    ProcessAnimatorOutputs(outputs, statePass, evaluatePass, false);
}

void RegisterAnimatorHandlers()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    const TypeRecord* type = AnimatorComponent::GetTypeStatic();
    // A modified controller, a modified motion and a deleted motion share one handler, which drops
    // the controller playable. An override clip change has its own handler, because it can keep
    // the running state.
    table.RegisterHandler(type, GetDidModifyAnimatorControllerMessage(), &OnAnimatorControllerModified, nullptr);
    table.RegisterHandler(type, GetDidModifyOverrideClipMessage(), &OnAnimatorOverrideClipModified, nullptr);
    table.RegisterHandler(type, GetDidModifyMotionMessage(), &OnAnimatorControllerModified, nullptr);
    table.RegisterHandler(type, GetDidDeleteMotionMessage(), &OnAnimatorControllerModified, nullptr);
    table.RegisterHandler(type, GetDidModifyAvatarMessage(), &OnAnimatorAvatarModified, nullptr);
    // The handler casts its data to AnimationClip, so the type given here has to stay in step with
    // that cast.
    table.RegisterHandler(type, GetDidChangeMotionEventsMessage(), &OnAnimatorMotionEventsChanged, AnimationClip::GetTypeStatic());
    table.RegisterHandler(type, GetDidAddComponentMessage(), &OnAnimatorComponentAdded, Nuvro::Component::GetTypeStatic());
}
} // namespace

AnimatorComponent::AnimatorComponent(MemLabelId label, int creationMode)
    : Behaviour(label, creationMode), m_Allocator(kMemAnimation), m_Outputs(kMemAnimation), m_WatchedRenderers(kMemAnimation)
{
}

// Repeats much of CleanupBeforeDestroy. The release helpers null or empty what they free, so a
// second run finds nothing left to free.
AnimatorComponent::~AnimatorComponent()
{
    FreeSavedControllerState();
    ReleaseControllerBindings();
    ReleaseAvatar();
    // The playable can outlive this object, so it lets go of the host before the host is
    // destroyed; otherwise it would keep a dangling pointer.
    if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        playable->SetBehaviourHost(nullptr);
    DestroyStateMachineBehaviourHost(m_BehaviourHost);
    ReleaseBehaviourHosts();
    StopWatchingRenderers();
}

template<typename Fields>
void AnimatorComponent::TransferFields(Fields& fields)
{
    // The calls run in stored order, with Align closing each run of small fields, so moving a
    // field changes the layout that is written.
    fields.Version(3);
    fields.Reference("m_Avatar", m_Avatar);
    fields.Reference("m_Controller", m_Controller);
    fields.Basic("m_CullingMode", m_CullingMode);
    fields.Basic("m_UpdateMode", m_UpdateMode);
    fields.Basic("m_ApplyRootMotion", m_ApplyRootMotion, kAnimatorHiddenFlag);
    fields.Basic("m_LinearVelocityBlending", m_LinearVelocityBlending, kAnimatorHiddenFlag);
    fields.Align();
    fields.Basic("m_HasTransformHierarchy", m_HasTransformHierarchy, kAnimatorHiddenFlag);
    fields.Basic("m_AllowConstantClipSamplingOptimization", m_AllowConstantClipSamplingOptimization, kAnimatorHiddenFlag);
    fields.Basic("m_KeepAnimatorControllerStateOnDisable", m_KeepAnimatorControllerStateOnDisable, kAnimatorHiddenFlag);
    fields.Align();
    // Decided at compile time: only transfers with kChecked contain the upgrade of old data.
    if constexpr (Fields::kChecked)
    {
        // Older data said only whether the animator follows physics.
        if (fields.GetTransfer().IsStoredVersionAtMost(2))
        {
            // For version 1 or 2 this replaces whatever m_UpdateMode received above: a stored true
            // gives kUpdateAnimatePhysics, false gives kUpdateNormal. Version 3 data does not come
            // here.
            bool animatePhysics = false;
            fields.Basic("m_AnimatePhysics", animatePhysics);
            m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(AnimatorComponent)

void AnimatorComponent::ResetToDefaults()
{
    Super::ResetToDefaults();
    // With this mode SetupCulling watches no renderers and treats the animator as visible.
    m_CullingMode = kCullingAlwaysAnimate;
    m_UpdateMode = kUpdateNormal;
    m_ApplyRootMotion = false;
    // With the hierarchy present, BindAvatar can go on without an avatar by making an empty
    // description; with false it would fail there.
    m_HasTransformHierarchy = true;
    m_KeepAnimatorControllerStateOnDisable = false;
}

void AnimatorComponent::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Passing false keeps an existing controller playable. On an inactive object neither the
    // rebind nor the culling setup binds or watches anything.
    Refresh(false);
}

// The controller playable goes before the graph, because DestroyControllerPlayable needs the graph
// to destroy it.
void AnimatorComponent::CleanupBeforeDestroy()
{
    ClearBindings();
    FreeSavedControllerState();
    DestroyControllerPlayable();
    DestroyGraph();
    NotifyAnimatorSkinningDestroyed(*this);
    StopWatchingRenderers();
    // The loop that follows ends only if each SetTarget(nullptr) takes its output out of
    // m_Outputs, which is the work of RemoveOutput.
    ReleaseBehaviourHosts();
    // Outputs of other graphs lose their target.
    while (!m_Outputs.GetOutputs().empty())
        m_Outputs.GetOutputs().back()->SetTarget(nullptr);
    Super::CleanupBeforeDestroy();
}

void AnimatorComponent::OnDeactivate(int deactivateOperation)
{
    Super::OnDeactivate(deactivateOperation);
    // ClearBindings asks IsRegistered whether to stop the graph and drop the playable, so it runs
    // after the base class has handled the deactivation.
    ClearBindings();
    StopWatchingRenderers();
}

void AnimatorComponent::RegisterWithManager()
{
    // Without a controller no graph is made at this point. Rebind still makes one, so that the
    // animator can serve as the target of an output.
    if (m_Controller.Get() == nullptr)
        return;
    // Both calls leave existing objects alone. They come before Play because
    // ApplyUpdateModeToGraph does not change the phase of a playing graph.
    CreateGraphAndOutput();
    CreateControllerPlayable();
    if (PlayableGraph* graph = GetGraph(); graph != nullptr && IsPlayModeActive())
        graph->Play();
}

void AnimatorComponent::UnregisterFromManager()
{
    // Stopping leaves the graph and its playables in place, so RegisterWithManager can play the
    // same graph again.
    if (PlayableGraph* graph = GetGraph())
        graph->Stop();
}

void AnimatorComponent::AddOutput(AnimationPlayableOutput& output)
{
    // When the list does not take the output, nothing has changed and the hosts and culling stay
    // as they are.
    if (!m_Outputs.Add(output))
        return;
    // RefreshBehaviourHosts reads the collected controllers, so they have to be gathered again
    // first.
    m_Outputs.CollectControllers();
    RefreshBehaviourHosts();
    ApplyCullingToSources();
}

void AnimatorComponent::RemoveOutput(AnimationPlayableOutput& output)
{
    m_Outputs.Remove(output);
    m_Outputs.CollectControllers();
    RefreshBehaviourHosts();
}

// Matches m_OtherBehaviourHosts to the controllers now feeding the animator, in two passes: drop
// stale hosts, then add new ones. The animator's own controller is left out of both, since its
// host is m_BehaviourHost, which CreateControllerPlayable and DestroyControllerPlayable manage.
void AnimatorComponent::RefreshBehaviourHosts()
{
    const dynamic_array<AnimatorControllerPlayable*>& controllers = m_Outputs.GetControllers();
    const AnimatorControllerPlayable* own = GetControllerPlayable();
    auto listed = [&](const Playable* playable) {
        for (const AnimatorControllerPlayable* controller : controllers)
            if (controller == playable && controller != own)
                return true;
        return false;
    };
    // Hosts of controllers that no longer feed the animator go.
    for (size_t i = 0; i < m_OtherBehaviourHosts.size();)
    {
        // The handle resolves to null once its playable is gone. The host is then still destroyed
        // and its entry erased.
        Playable* playable = m_OtherBehaviourHosts[i].first.Resolve();
        if (playable != nullptr && listed(playable))
        {
            ++i;
            continue;
        }
        // The pointer is cleared only if it is still this host, so a host set by someone else in
        // the meantime is kept.
        if (AnimatorControllerPlayable* controller = dynamic_cast<AnimatorControllerPlayable*>(playable);
            controller != nullptr && controller->GetBehaviourHost() == m_OtherBehaviourHosts[i].second)
            controller->SetBehaviourHost(nullptr);
        DestroyStateMachineBehaviourHost(m_OtherBehaviourHosts[i].second);
        // The index does not move after an erase, because the next entry has slid into this place.
        m_OtherBehaviourHosts.erase(m_OtherBehaviourHosts.begin() + std::ptrdiff_t(i));
    }
    // Every other controller playable that feeds it, and has no host yet, calls its
    // behaviours through this animator.
    for (AnimatorControllerPlayable* controller : controllers)
    {
        // A controller that already has a host keeps it, whether that host came from an earlier
        // call here or from another animator.
        if (controller == nullptr || controller == own || controller->GetBehaviourHost() != nullptr)
            continue;
        kolvex::animation::StateMachineBehaviourHost* host = CreateStateMachineBehaviourHost(*this, *controller);
        controller->SetBehaviourHost(host);
        m_OtherBehaviourHosts.emplace_back(controller->GetHandle(), host);
    }
}

// Does the dropping pass of RefreshBehaviourHosts for all entries, whether or not their
// controllers still feed the animator.
void AnimatorComponent::ReleaseBehaviourHosts()
{
    for (const auto& [handle, host] : m_OtherBehaviourHosts)
    {
        if (AnimatorControllerPlayable* controller = dynamic_cast<AnimatorControllerPlayable*>(handle.Resolve());
            controller != nullptr && controller->GetBehaviourHost() == host)
            controller->SetBehaviourHost(nullptr);
        DestroyStateMachineBehaviourHost(host);
    }
    m_OtherBehaviourHosts.clear();
}

void AnimatorComponent::OnOutputRebind(AnimationPlayableOutput& output)
{
    // A null source skips the reset below, but the controllers and hosts are still brought up to
    // date.
    AnimationPlayable* source = output.GetResolvedSource();
    m_Outputs.CollectControllers();
    RefreshBehaviourHosts();
    // A new tree plays other clips: the values bound to the scene change, and the scene
    // first gets back what it held before any of them played.
    if (source != nullptr && source->HasTopologyChanged() && m_Initialized)
    {
        // WriteDefaults needs the old scene bindings, which are still allocated here. Clearing
        // m_Initialized only marks them as out of date; ReleaseControllerBindings frees them
        // later.
        WriteDefaults();
        m_Initialized = false;
    }
}

void AnimatorComponent::PrepareAnimation(int)
{
    // A pass started from within a pose write would work on bindings that are in use, so it is
    // skipped.
    if (m_PoseWriteInProgress)
        return;
    // The flags select the state pass alone; EvaluateAnimation runs the other one over the same
    // outputs.
    ProcessAnimatorOutputs(m_Outputs.GetOutputs(), true, false, false);
}

void AnimatorComponent::EvaluateAnimation(int)
{
    if (m_PoseWriteInProgress)
        return;
    ProcessAnimatorOutputs(m_Outputs.GetOutputs(), false, true, false);
}

Playable* AnimatorComponent::GetOwnControllerPlayable() const
{
    // Unlike GetControllerPlayable, this also returns a playable that is already marked destroyed.
    return m_ControllerPlayable.Resolve();
}

AnimationPlayableOutput* AnimatorComponent::GetOutput() const
{
    // The static cast holds because CreateGraphAndOutput stores only handles of
    // AnimationPlayableOutput objects here.
    return static_cast<AnimationPlayableOutput*>(m_OutputHandle.Resolve());
}

AnimatorControllerPlayable* AnimatorComponent::GetControllerPlayable() const
{
    Playable* playable = m_ControllerPlayable.Resolve();
    // A playable marked destroyed counts as none, so CreateControllerPlayable makes a new one
    // instead of reusing it.
    return playable != nullptr && !playable->IsMarkedDestroyed() ? static_cast<AnimatorControllerPlayable*>(playable) : nullptr;
}

void AnimatorComponent::Refresh(bool rebind)
{
    if (rebind)
    {
        // The defaults go back first: they are also written to the playable's parameters, and
        // Rebind frees the bindings that hold them.
        WriteDefaults();
        DestroyControllerPlayable();
    }
    if (m_PoseWriteInProgress)
        return;
    Rebind();
    SetupCulling();
}

void AnimatorComponent::Rebind()
{
    // An inactive object returns before ClearBindings, so this call neither frees nor renews its
    // bindings.
    if (m_PoseWriteInProgress || !IsActiveObject(*this))
        return;
    ClearBindings();
    // On failure m_Initialized stays false, as ClearBindings left it.
    if (!BindAvatar())
        return;
    CreateGraphAndOutput();
    if (m_Controller.Get() != nullptr)
        CreateControllerPlayable();
    // Runs without a controller too, with an empty clip list, so the scene bindings can still be
    // built.
    BindController();
    // Worked out afresh from the controllers of all outputs, not just the animator's own; one with
    // behaviours is enough.
    m_HasStateMachineBehaviours = false;
    for (AnimatorControllerPlayable* controller : m_Outputs.GetControllers())
        if (controller != nullptr && controller->GetAnimatorController() != nullptr && controller->GetAnimatorController()->HasStateMachineBehaviours())
            m_HasStateMachineBehaviours = true;
}

void AnimatorComponent::WriteDefaults()
{
    // Gives the scene back the values stored when it was bound. This is possible only while those
    // bindings and their defaults exist.
    if (m_SceneBindings == nullptr || m_SkeletonBinding == nullptr || m_SceneBindings->defaults.values == nullptr)
        return;
    const kolvex::ValueArray& defaults = *m_SceneBindings->defaults.values;
    if (AnimatorControllerPlayable* playable = GetControllerPlayable(); playable != nullptr && m_Controller.Get() != nullptr)
        playable->WriteCurveParameterDefaults(defaults);
    kolvex::WriteFloatBindings(*m_SceneBindings, defaults);
    kolvex::WriteIntBindings(*m_SceneBindings, defaults);
    // Stays 0 unless the animator follows physics; only then are the systems interested in
    // animation changes looked up.
    uint64_t interestMask = 0;
    if (m_UpdateMode == kUpdateAnimatePhysics)
        if (const TransformChangeDispatch* changes = GetTransformChangeDispatch())
            interestMask = changes->SystemsInterestedInKinds(1u << kTransformChangeAnimation);
    bool changed = false;
    // The root node stands where the animator is; the bones below it get their bound pose.
    if (m_AvatarConstant != nullptr && kolvex::AvatarHasHumanSkeleton(*m_AvatarConstant) && m_SkeletonBinding->pose != nullptr)
        changed = kolvex::WriteSkeletonPose(*m_SkeletonBinding, *m_SkeletonBinding->pose, 1, interestMask);
    Transform* root = FindRootTransform();
    // The call stands before "|| changed" on purpose: the other way round, a written skeleton pose
    // would short-circuit it and the transform bindings would not be written.
    changed = kolvex::WriteTransformBindings(*m_SceneBindings, defaults, m_ApplyRootMotion ? root : nullptr, interestMask) || changed;
    // The hierarchy is queued once after both writes, and not at all when neither changed
    // anything.
    if (changed && root != nullptr)
        if (TransformHierarchy* hierarchy = root->GetTransformAccess().hierarchy)
            QueueTransformHierarchy(*hierarchy);
}

void AnimatorComponent::ClearBindings()
{
    if (m_PoseWriteInProgress)
        return;
    // Forces FindRootTransform to search again, since the next avatar may have a different root.
    m_AvatarRootID = 0;
    // The scene bindings were built from the avatar description, so they go before the avatar
    // does.
    ReleaseControllerBindings();
    ReleaseAvatar();
    m_Initialized = false;
    // A registered animator that merely rebinds keeps its graph playing and its controller
    // playable. An unregistered one stops, and keeps the playable, with its state, only if
    // m_KeepAnimatorControllerStateOnDisable is set.
    if (PlayableGraph* graph = GetGraph(); graph != nullptr && !IsRegistered())
    {
        graph->Stop();
        if (!m_KeepAnimatorControllerStateOnDisable)
            DestroyControllerPlayable();
    }
}

void AnimatorComponent::ApplyUpdateModeToGraph()
{
    PlayableGraph* graph = GetGraph();
    // A playing graph keeps its phase; a changed update mode takes effect when this next runs on a
    // stopped graph.
    if (graph == nullptr || graph->IsPlaying())
        return;
    // Unscaled time also gets phase 3, like normal mode. It differs only in the time update mode
    // that CreateGraphAndOutput sets.
    graph->SetUpdatePhase(m_UpdateMode == kUpdateAnimatePhysics ? kFixedGraphPhase : kLateGraphPhase);
}

Transform* AnimatorComponent::FindRootTransform()
{
    Transform* own = GetGameObject() != nullptr ? GetGameObject()->QueryComponent<Transform>() : nullptr;
    if (own == nullptr)
        return nullptr;
    // The root is cached by ID, not by pointer: if the transform is gone, the ID does not resolve
    // to one and the search below runs again.
    if (m_AvatarRootID != 0)
        if (Transform* cached = dynamic_cast<Transform*>(Object::IDToPointer(m_AvatarRootID)))
            return cached;
    // The animator's own transform is the root when there is no avatar skeleton or no match for it
    // is found.
    Transform* root = own;
    if (m_AvatarConstant != nullptr && !m_AvatarConstant->m_AvatarSkeleton.IsNull())
    {
        const uint32_t* names = m_AvatarConstant->m_SkeletonNameIDArray.size() != 0 ? m_AvatarConstant->m_SkeletonNameIDArray.begin() : nullptr;
        if (Transform* found = kolvex::FindAvatarRoot(*m_AvatarConstant->m_AvatarSkeleton, names, *own, true))
            root = found;
    }
    // The fallback is cached as well, so the ID must be set to 0 whenever the avatar changes.
    m_AvatarRootID = root->GetInstanceID();
    return root;
}

// Returns false when there is neither a description nor a hierarchy, when an empty description
// cannot be made, or when there is no root transform. Callers clear the old bindings first,
// because the pointers here are overwritten without being freed.
bool AnimatorComponent::BindAvatar()
{
    Avatar* avatar = m_Avatar.Get();
    m_AvatarLink.Clear();
    if (avatar != nullptr)
        avatar->AddObjectUser(m_AvatarLink);
    m_AvatarConstant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    // A description taken from the avatar belongs to the avatar. Only one created below is marked
    // as owned, and ReleaseAvatar frees only that kind.
    m_OwnsAvatarConstant = false;
    if (m_AvatarConstant == nullptr)
    {
        // Without a description and without the transforms nothing can be bound.
        if (!m_HasTransformHierarchy)
            return false;
        m_AvatarConstant = kolvex::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, kolvex::xform{}, m_Allocator);
        if (m_AvatarConstant == nullptr)
            return false;
        m_OwnsAvatarConstant = true;
    }
    // Comes after m_AvatarConstant is set, because the search uses its skeleton.
    Transform* root = FindRootTransform();
    if (root == nullptr)
        return false;
    m_SkeletonBinding = m_HasTransformHierarchy ? kolvex::BindSkeletonToTransforms(*root, *m_AvatarConstant, m_Allocator)
                                                : kolvex::BindExposedTransforms(*root, *m_AvatarConstant, m_Allocator);
    // A human avatar is retargeted onto its skeleton and solved for its goals every frame;
    // without the transforms only its skeleton pose is kept, for the exposed transforms.
    if (kolvex::AvatarHasHumanSkeleton(*m_AvatarConstant))
    {
        // The three records are kept together or not at all: if one cannot be made, the others are
        // released and the avatar still counts as bound.
        m_AvatarInput = kolvex::CreateAvatarEvalInput(m_Allocator);
        m_AvatarWorkspace = kolvex::CreateAvatarEvalWorkspace(*m_AvatarConstant, !m_HasTransformHierarchy, m_Allocator);
        m_AvatarOutput = kolvex::CreateAvatarEvalOutput(*m_AvatarConstant, m_Allocator);
        if (m_AvatarInput == nullptr || m_AvatarWorkspace == nullptr || m_AvatarOutput == nullptr)
            ReleaseHumanRecords();
    }
    m_AvatarBound = true;
    m_FirstEvaluation = true;
    return true;
}

// BindAvatar also calls this after a partial failure, so the destroy functions get null for a
// record that was not made.
void AnimatorComponent::ReleaseHumanRecords()
{
    kolvex::DestroyAvatarEvalInput(m_AvatarInput, m_Allocator);
    kolvex::DestroyAvatarEvalWorkspace(m_AvatarWorkspace, m_Allocator);
    kolvex::DestroyAvatarEvalOutput(m_AvatarOutput, m_Allocator);
    m_AvatarInput = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarOutput = nullptr;
}

void AnimatorComponent::ReleaseAvatar()
{
    ReleaseHumanRecords();
    if (m_SkeletonBinding != nullptr)
        kolvex::DestroySkeletonTransformBinding(m_SkeletonBinding, m_Allocator);
    m_SkeletonBinding = nullptr;
    // Freed after the skeleton binding that was built from it. A description owned by the avatar
    // is only forgotten.
    if (m_OwnsAvatarConstant && m_AvatarConstant != nullptr)
        kolvex::DestroyAvatarConstant(m_AvatarConstant, m_Allocator);
    m_AvatarConstant = nullptr;
    m_OwnsAvatarConstant = false;
    m_AvatarBound = false;
    m_AvatarLink.Clear();
}

// Can be called repeatedly: it creates only what does not exist, but applies the time mode and, on
// a stopped graph, the phase each time.
void AnimatorComponent::CreateGraphAndOutput()
{
    if (GetGraph() == nullptr)
    {
        char name[256];
        // snprintf cuts the result to 255 characters plus the terminator, so a long object name
        // shortens the graph name and does not overrun the buffer.
        std::snprintf(name, sizeof(name), AnimationPlayableOutput::kAnimatorGraphNameFormat, GetGameObject() != nullptr ? GetGameObject()->GetName() : "");
        m_Graph = GetPlayableGraphManager().CreateGraph(name);
        // The old output belonged to a graph that no longer exists, so a new one has to be made
        // below.
        m_OutputHandle = HPlayableOutput();
    }
    PlayableGraph* graph = GetGraph();
    if (graph == nullptr)
        return;
    graph->SetTimeUpdateMode(m_UpdateMode == kUpdateUnscaledTime ? kDirectorUpdateUnscaledGameTime : kDirectorUpdateGameTime);
    if (GetOutput() == nullptr)
    {
        AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*graph, AnimationPlayableOutput::kAnimatorOutputName);
        m_OutputHandle = output->GetHandle();
        output->SetTarget(this);
        // A controller playable that already exists is connected to the new output here; otherwise
        // CreateControllerPlayable connects it later.
        if (AnimatorControllerPlayable* controller = GetControllerPlayable())
            output->SetSourcePlayable(controller);
    }
    ApplyUpdateModeToGraph();
}

void AnimatorComponent::CreateControllerPlayable()
{
    // Keeps at most one own playable. To switch controllers, DestroyControllerPlayable has to run
    // first.
    if (GetControllerPlayable() != nullptr)
        return;
    RuntimeAnimatorController* controller = m_Controller.Get();
    if (controller == nullptr)
        return;
    if (GetGraph() == nullptr || GetOutput() == nullptr)
        CreateGraphAndOutput();
    PlayableGraph* graph = GetGraph();
    if (graph == nullptr)
        return;
    // The playable gets only a raw pointer to this source, so the component must keep it until
    // DestroyControllerPlayable has detached it.
    m_ControllerSource = std::make_unique<RuntimeAnimatorControllerSource>(controller);
    AnimatorControllerPlayable* playable = CreateAnimationPlayable<AnimatorControllerPlayable>(*graph);
    playable->SetAnimatorController(m_ControllerSource.get());
    m_ControllerPlayable = playable->GetHandle();
    // A host left from an earlier playable goes first, since each host is made for one particular
    // playable.
    DestroyStateMachineBehaviourHost(m_BehaviourHost);
    m_BehaviourHost = CreateStateMachineBehaviourHost(*this, *playable);
    playable->SetBehaviourHost(m_BehaviourHost);
    m_Outputs.SetOwnControllerPlayable(playable);
    m_ControllerLink.Clear();
    controller->AddObjectUser(m_ControllerLink);
    if (AnimationPlayableOutput* output = GetOutput())
        output->SetSourcePlayable(playable);
    if (IsRegistered() && IsPlayModeActive())
        graph->Play();
}

void AnimatorComponent::DestroyControllerPlayable()
{
    m_ControllerMemoryFlattened = false;
    PlayableGraph* graph = GetGraph();
    AnimatorControllerPlayable* playable = GetControllerPlayable();
    if (graph != nullptr && playable != nullptr)
    {
        // The playable is detached from output, host and controller source before it is destroyed.
        // The host and source are freed after that, when it no longer points at them.
        if (AnimationPlayableOutput* output = GetOutput())
            output->SetSourcePlayable(nullptr);
        playable->SetBehaviourHost(nullptr);
        playable->SetAnimatorController(nullptr);
        graph->DestroyPlayable(m_ControllerPlayable);
    }
    m_ControllerPlayable = HPlayable();
    DestroyStateMachineBehaviourHost(m_BehaviourHost);
    m_BehaviourHost = nullptr;
    m_Outputs.SetOwnControllerPlayable(nullptr);
    m_ControllerSource.reset();
    m_ControllerLink.Clear();
}

void AnimatorComponent::DestroyGraph()
{
    if (GetGraph() != nullptr)
        GetPlayableGraphManager().DestroyGraph(m_Graph);
    // Both handles are reset together, because the output lives in the graph.
    m_Graph = HPlayableGraph();
    m_OutputHandle = HPlayableOutput();
}

void AnimatorComponent::BindController()
{
    // The clips every bound output plays.
    dynamic_array<const AnimationClip*> clips(kMemAnimation);
    // The list is filled from m_Controller; a clip reference that does not resolve is left out.
    RuntimeAnimatorController* controller = m_Controller.Get();
    if (controller != nullptr)
    {
        for (const PPtr<AnimationClip>& clip : controller->GetAnimationClips())
            if (const AnimationClip* resolved = clip.Get())
                clips.push_back(resolved);
    }
    // This only switches the flag on: clips without events do not clear an earlier true.
    for (const AnimationClip* clip : clips)
        if (!clip->m_Events.empty())
            m_HasAnimationEvents = true;

    ReleaseControllerBindings();
    // The controller's ready-made set is used only with exactly one output. With two outputs, for
    // example, the animator builds and owns its own set.
    kolvex::ClipBindingSet* shared = controller != nullptr && m_Outputs.GetOutputs().size() == 1 ? controller->GetClipBindings() : nullptr;
    if (shared != nullptr && !BindsEveryClip(*shared, clips))
        shared = nullptr;
    if (shared != nullptr)
    {
        m_ClipBindings = shared;
        // ReleaseControllerBindings reads this flag, so a shared set is left to the controller.
        m_OwnsClipBindings = false;
    }
    else
    {
        m_ClipBindings = kolvex::CreateClipBindingSet(clips.data(), uint32_t(clips.size()), m_Allocator);
        m_OwnsClipBindings = true;
    }
    Transform* root = FindRootTransform();
    if (m_ClipBindings != nullptr && root != nullptr && m_AvatarConstant != nullptr)
    {
        // Without the hierarchy the build needs the skeleton binding; if that is null,
        // m_SceneBindings stays null and the animator does not become initialized.
        if (m_HasTransformHierarchy)
            m_SceneBindings = kolvex::BuildSceneBindingSetWithHierarchy(*m_ClipBindings, *root, *m_AvatarConstant, m_AllowConstantClipSamplingOptimization, m_Allocator);
        else if (m_SkeletonBinding != nullptr)
            m_SceneBindings = kolvex::BuildSceneBindingSetWithoutHierarchy(*m_ClipBindings, *root, *m_AvatarConstant, *m_SkeletonBinding,
                                                                           m_AllowConstantClipSamplingOptimization, m_Allocator);
    }
    // Runs before the parameter values are read below, so the current value of a curve-driven
    // parameter wins over a restored one.
    KeepOrRestoreSavedControllerState();
    if (m_SceneBindings != nullptr && m_ClipBindings != nullptr)
        m_Evaluation = CreateAnimatorEvaluationData(*m_ClipBindings, *m_SceneBindings, m_AvatarConstant, m_Allocator);
    // A parameter a curve drives is bound with the value it has now, which the defaults give
    // back before the next rebind.
    if (AnimatorControllerPlayable* playable = GetControllerPlayable(); playable != nullptr && m_Evaluation != nullptr)
        for (const kolvex::ParameterCurveBinding& curve : m_Evaluation->parameterCurves)
        {
            // If the playable does not report kParameterDone, the bound default stays as it was.
            float value = 0.0f;
            if (playable->GetFloat(curve.attributeHash, value) == kParameterDone)
                m_SceneBindings->defaults.values->floats[curve.valueIndex] = value;
        }
    // The playables of every output were allocated for the evaluation data just replaced.
    for (AnimationPlayableOutput* output : m_Outputs.GetOutputs())
        if (AnimationPlayable* source = output != nullptr ? output->GetResolvedSource() : nullptr)
            FlagAnimationTreeForReallocation(*source);
    m_BindingVersion = NextBindingVersion(m_BindingVersion);
    // Both halves are needed: a bound avatar without scene bindings is not ready to animate.
    m_Initialized = m_AvatarBound && m_SceneBindings != nullptr;
}

// Carries default values over a rebind. For example, a first bind with 3 floats saves them; a
// later bind with the same counts copies the saved values into the new defaults; one with 4 floats
// drops the old copy and saves its own.
void AnimatorComponent::KeepOrRestoreSavedControllerState()
{
    if (!m_KeepAnimatorControllerStateOnDisable || m_Controller.Get() == nullptr || GetControllerPlayable() == nullptr || m_SceneBindings == nullptr ||
        m_SceneBindings->defaults.values == nullptr)
        return;
    kolvex::ValueArray& values = *m_SceneBindings->defaults.values;
    // Equal counts do not prove that the bindings are the same, so OnControllerModified frees the
    // saved copy instead of relying on this test.
    if (m_SavedControllerState != nullptr && m_SavedControllerState->counts == values.counts)
    {
        kolvex::CopyValueArray(*m_SavedControllerState, values);
        return;
    }
    FreeSavedControllerState();
    m_SavedControllerState = kolvex::CreateValueArray(values.counts, m_Allocator);
    if (m_SavedControllerState != nullptr)
        kolvex::CopyValueArray(values, *m_SavedControllerState);
}

void AnimatorComponent::FreeSavedControllerState()
{
    if (m_SavedControllerState != nullptr)
        kolvex::DestroyValueArray(m_SavedControllerState, m_Allocator);
    m_SavedControllerState = nullptr;
}

void AnimatorComponent::ReleaseControllerBindings()
{
    // Freed in reverse order of building: the evaluation data uses both binding sets, and the
    // scene bindings were built from the clip bindings.
    DestroyAnimatorEvaluationData(m_Evaluation, m_Allocator);
    m_Evaluation = nullptr;
    if (m_SceneBindings != nullptr)
        kolvex::DestroySceneBindingSet(m_SceneBindings, m_Allocator);
    m_SceneBindings = nullptr;
    if (m_OwnsClipBindings && m_ClipBindings != nullptr)
        kolvex::DestroyClipBindingSet(m_ClipBindings, m_Allocator);
    m_ClipBindings = nullptr;
    m_OwnsClipBindings = false;
}

void AnimatorComponent::StopWatchingRenderers()
{
    // Renderers are held by ID, so one destroyed in the meantime does not resolve and is passed
    // over.
    for (int32_t id : m_WatchedRenderers)
        if (Renderer* renderer = dynamic_cast<Renderer*>(Object::IDToPointer(id)))
            renderer->RemoveVisibilityListener(*this);
    m_WatchedRenderers.clear();
}

bool AnimatorComponent::AnyWatchedRendererVisible() const
{
    for (int32_t id : m_WatchedRenderers)
        if (const Renderer* renderer = dynamic_cast<const Renderer*>(Object::IDToPointer(id)); renderer != nullptr && renderer->IsVisible())
            return true;
    return false;
}

void AnimatorComponent::RendererBecameVisible(Renderer&)
{
    // One visible renderer is enough, so the others need not be checked.
    SetVisible(true);
}

void AnimatorComponent::RendererBecameInvisible(Renderer&)
{
    // The animator stays visible while another renderer is: with two watched and one leaving view,
    // the other still keeps it animating.
    SetVisible(AnyWatchedRendererVisible());
}

void AnimatorComponent::RendererGone(Renderer& renderer)
{
    // A renderer on its way out may no longer be found by its ID: whatever no longer
    // resolves to a live renderer other than this one is dropped with it.
    bool visible = false;
    for (size_t i = 0; i < m_WatchedRenderers.size();)
    {
        const Renderer* watched = dynamic_cast<const Renderer*>(Object::IDToPointer(m_WatchedRenderers[i]));
        if (watched == nullptr || watched == &renderer)
        {
            // The last entry fills the gap and the index stays, so that entry is checked next. The
            // order of the list is not kept.
            m_WatchedRenderers[i] = m_WatchedRenderers.back();
            m_WatchedRenderers.pop_back();
            continue;
        }
        visible = visible || watched->IsVisible();
        ++i;
    }
    // Only the surviving renderers count; with none left the animator becomes invisible.
    SetVisible(visible);
}

void AnimatorComponent::SetupCulling()
{
    // The old listeners go first, so running this again does not register the animator twice with
    // one renderer.
    StopWatchingRenderers();
    if (!IsActiveObject(*this))
        return;
    if (m_CullingMode == kCullingAlwaysAnimate)
    {
        m_Visible = true;
        // A mode just switched to always animating may have left sources culled, so they are told
        // again even though nothing is watched.
        ApplyCullingToSources();
        return;
    }
    Transform* own = GetGameObject()->QueryComponent<Transform>();
    dynamic_array<Renderer*> renderers(kMemAnimation);
    if (own != nullptr)
        CollectRenderers(*own, renderers);
    // Stays false when the hierarchy has no renderers, so in the other culling modes such an
    // animator counts as invisible.
    bool visible = false;
    for (Renderer* renderer : renderers)
    {
        m_WatchedRenderers.push_back(renderer->GetInstanceID());
        renderer->AddVisibilityListener(*this);
        visible = visible || renderer->IsVisible();
    }
    m_Visible = visible;
    // The sources follow the visibility found, as they follow every later change.
    ApplyCullingToSources();
}

void AnimatorComponent::OnMotionEventsChanged(const AnimationClip* clip)
{
    // An event change can only switch the flag on; a clip that lost its events leaves it set.
    if (clip != nullptr && !clip->m_Events.empty())
        m_HasAnimationEvents = true;
}

void AnimatorComponent::OnControllerModified()
{
    // The saved values belong to the old controller and could match the new one's counts by
    // chance, so they are not kept.
    FreeSavedControllerState();
    // Nothing is rebound here: the animator stays uninitialized until the next Rebind, which makes
    // a new playable.
    ClearBindings();
    DestroyControllerPlayable();
}

void AnimatorComponent::OnOverrideClipModified()
{
    // Without a bound controller playable there is nothing running to keep: the next
    // binding reads the new clips anyway.
    if (!m_AvatarBound || GetControllerPlayable() == nullptr || m_ControllerSource == nullptr)
    {
        // The saved values came from a binding with the old clips, so the next binding must not
        // restore them.
        FreeSavedControllerState();
        return;
    }
    RebindClipsKeepingState();
}

void AnimatorComponent::OnAvatarModified()
{
    // ClearBindings resets this too, but returns early during a pose write; setting it here makes
    // the next root search use the new avatar even then.
    m_AvatarRootID = 0;
    ClearBindings();
}

void RegisterAnimatorClasses()
{
    // Makes a second call do nothing, so the type is not registered twice.
    if (FindTypeByPersistentID(AnimatorComponent::kClassID) == &AnimatorComponent::s_Type)
        return;
    // The director and skinning code reach the animator through these hooks, which are set before
    // the class is registered.
    SetAnimationOutputsProcessor(&ProcessAnimationOutputsOfPhase);
    SetAnimatorSkinning(&GetAnimatorSkinningService());
    RegisterObjectClass({&AnimatorComponent::s_Type, Behaviour::GetTypeStatic(), "Animator", "", "Animation", AnimatorComponent::kClassID,
                         sizeof(AnimatorComponent), &ProduceObjectOfType<AnimatorComponent>, &RegisterAnimatorHandlers});
}
