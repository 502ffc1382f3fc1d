/*
 * Plays legacy clips on a game object: it turns the attached clips into states, fades between them
 * and samples the result. States are built on first need; a play request either cross-fades at
 * once or queues a clone that starts when the running states have little enough time left.
 * UpdateAll walks one of two shared lists and has each component advance its states, then its
 * queue, then sample. In play mode a component is listed only while it is enabled, active, not
 * culled and has states, so building states or a change of visibility ends in Reregister. The
 * lists are created by the class initializer, and until then no component can join.
 */
#include "Runtime/Animation/Legacy/Animation.h"

#include <cmath>
#include <limits>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Events/AnimationEvents.h"
#include "Runtime/Animation/Legacy/AnimationBindings.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Utilities/Word.h"

namespace legacy
{
TypeRecord Animation::s_Type;

namespace
{
constexpr int32_t kAnimationClassID = 111;
// Fades of this length or shorter switch at once: 0 and 0.001 are instant, 0.3 is a real fade.
constexpr float kInstantFadeLength = 0.001f;

// The two update lists: components that animate physics, and all others.
struct UpdateLists
{
    List<Animation> normal;
    List<Animation> physics;
};
// Null before the class is initialized and after its cleanup; JoinUpdateList and UpdateAll check
// for that.
UpdateLists* s_UpdateLists = nullptr;
AnimationStateNetworkProvider* s_NetworkProvider = nullptr;

// The time manager's time; 0 without one.
double CurrentTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// With the kStopAll bit set the layer does not matter; otherwise just the states of the given
// layer are meant.
bool AffectsLayer(const AnimationState& state, int32_t layer, int32_t mode)
{
    return (mode & kStopAll) != 0 || state.m_Layer == layer;
}

// The time a state still plays: to its range end for the non-repeating modes.
double RemainingTime(const AnimationState& state)
{
    // A state at 1.5 with its range ending at 2 has 0.5 left. Other wrap modes have no end, so a
    // queued entry with a finite fade does not start while such a state is enabled in its scope.
    if (state.m_WrapMode == kWrapDefault || state.m_WrapMode == kWrapOnce)
        return double(state.m_RangeStop) - state.m_Time;
    return std::numeric_limits<double>::infinity();
}

// Tells the states linked to a clip that it changed. A null clip means it is gone, and then each
// state is also unlinked from the list.
void OnClipChanged(AnimationClip* clip, List<LegacyStateLink>& states)
{
    for (ListNode<LegacyStateLink>* node = states.first(); node != nullptr && node != states.end();)
    {
        // Fetched first, because the node may be out of the list by the time the loop moves on.
        ListNode<LegacyStateLink>* next = node->GetNext();
        static_cast<AnimationState*>(node->GetData())->ClipChanged(clip != nullptr);
        if (clip == nullptr)
            node->RemoveFromList();
        node = next;
    }
}

void InitializeLegacyAnimationClass()
{
    if (s_UpdateLists == nullptr)
        s_UpdateLists = new UpdateLists();
    // Both loop slots call the same function, which finds out from the time manager whether it
    // runs inside a fixed step.
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateLegacyFixedAnimationUpdate, &Animation::UpdateAll);
    SetPlayerLoopCallback(kPlayerLoopPreLateUpdateLegacyAnimationUpdate, &Animation::UpdateAll);
    if (s_NetworkProvider == nullptr)
        s_NetworkProvider = new AnimationStateNetworkProvider();
    SetIAnimationStateNetworkProvider(s_NetworkProvider);
    SetLegacyStateHook(&OnClipChanged);
    kolvex::SetLegacyStateWrapperGetter(&GetLegacyStateScriptObject);
}

void CleanupLegacyAnimationClass()
{
    // The hooks and callbacks are withdrawn before the objects behind them are deleted, so none
    // can be called in between.
    kolvex::SetLegacyStateWrapperGetter(nullptr);
    SetLegacyStateHook(nullptr);
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateLegacyFixedAnimationUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPreLateUpdateLegacyAnimationUpdate, nullptr);
    // Another provider may have been set since; just our own is withdrawn.
    if (GetIAnimationStateNetworkProvider() == s_NetworkProvider)
        SetIAnimationStateNetworkProvider(nullptr);
    delete s_NetworkProvider;
    s_NetworkProvider = nullptr;
    // Setting the pointer to null afterwards turns a later JoinUpdateList into a plain removal
    // from whatever list holds the node.
    delete s_UpdateLists;
    s_UpdateLists = nullptr;
}
} // namespace

// The list node is given its owner, which is how UpdateAll gets from a node back to the component.
Animation::Animation(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_UpdateNode(this)
{
}

Animation::~Animation()
{
    // Renderers hold this component as a listener, so it has to sign off before it goes away.
    StopWatchingRenderers();
    DeleteAllStates();
}

// One body serves the different transfers, and the order of the calls is the stored layout. Moving
// a field or an Align call changes what existing data is read as.
template<typename Fields>
void Animation::TransferFields(Fields& fields)
{
    fields.Version(3);
    fields.Reference("m_Animation", m_Animation);
    fields.Array("m_Animations", m_Animations, [&](PPtr<AnimationClip>& clip) { fields.Reference("data", clip); });
    fields.Align();
    fields.Basic("m_WrapMode", m_WrapMode);
    if constexpr (Fields::kChecked)
    {
        // Version 2 stored only whether to animate while a renderer is visible.
        if (fields.GetTransfer().IsStoredVersion(2))
        {
            bool onlyIfVisible = false;
            fields.Basic("m_AnimateOnlyIfVisible", onlyIfVisible);
            // Set ahead of the transfer of m_CullingType below, so a culling type found in the
            // data takes precedence over this derived one.
            m_CullingType = onlyIfVisible ? kBasedOnRenderers : kAlwaysAnimate;
        }
    }
    fields.Basic("m_PlayAutomatically", m_PlayAutomatically);
    fields.Basic("m_AnimatePhysics", m_AnimatePhysics);
    // The two flags before this are single bytes, so the integer after them needs the padding.
    fields.Align();
    fields.Basic("m_CullingType", m_CullingType);
    // Former culling types (by renderer bounds) animate while a renderer is visible.
    if constexpr (Fields::kReading)
    {
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kBasedOnRenderers;
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(Animation)

void Animation::ResetToDefaults()
{
    Super::ResetToDefaults();
    StopAllStates();
    m_WrapMode = 0;
    m_PlayAutomatically = true;
    m_AnimatePhysics = false;
    m_Visible = false;
    m_CullingType = kAlwaysAnimate;
    m_Animation = PPtr<AnimationClip>();
    m_Animations.clear();
}

void Animation::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    GameObject* gameObject = GetGameObject();
    // Of the load mode, bits 0, 2 and 3 count: mode 2 gives 2 & 0xD = 0 and plays nothing, mode 1
    // goes on to the other conditions.
    if ((loadMode & 0xD) != 0 && m_PlayAutomatically && gameObject != nullptr && gameObject->IsActiveInHierarchy() && IsPlayModeActive())
        PlayDefaultAnimation(kStopAll);
}

void Animation::CleanupBeforeDestroy()
{
    // Takes the queue and the active cache along with the states, since both can refer to them.
    DeleteAllStates();
    m_UpdateNode.RemoveFromList();
    StopWatchingRenderers();
    DropBoundCurves();
    m_Dirty |= kResortStates;
    Super::CleanupBeforeDestroy();
}

void Animation::OnDeactivate(int deactivateOperation)
{
    Super::OnDeactivate(deactivateOperation);
    StopAllStates();
    // With no curves bound there is nothing to bind again, so the flag is set only when some were
    // dropped.
    if (!m_BoundCurves.empty())
    {
        DropBoundCurves();
        m_Dirty |= kRebindCurves;
    }
}

void Animation::RegisterWithManager()
{
    // WatchRenderers appends to the list, so a second registration without this would enter each
    // renderer twice. Watching also comes before joining, because m_Visible decides whether a
    // culled component is listed.
    StopWatchingRenderers();
    if (m_CullingType == kBasedOnRenderers)
        WatchRenderers();
    JoinUpdateList();
}

void Animation::JoinUpdateList()
{
    // Taking the node out first keeps it in at most one list and lets this method double as the
    // way out when the conditions no longer hold.
    m_UpdateNode.RemoveFromList();
    if (s_UpdateLists == nullptr)
        return;
    GameObject* gameObject = GetGameObject();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    // Outside play mode being active is enough to be listed; UpdateAll returns early then, so
    // listing alone does not advance anything.
    if (!IsPlayModeActive())
    {
        if (active)
            s_UpdateLists->normal.push_back(m_UpdateNode);
        return;
    }
    // With renderer culling, a component whose renderers are all invisible leaves the list and its
    // states stand still until one is visible again.
    const bool culled = m_CullingType != kAlwaysAnimate && !m_Visible;
    if (GetEnabled() && !culled && active && !m_States.empty())
        (m_AnimatePhysics ? s_UpdateLists->physics : s_UpdateLists->normal).push_back(m_UpdateNode);
}

void Animation::UnregisterFromManager()
{
    m_UpdateNode.RemoveFromList();
    StopWatchingRenderers();
}

// An unregistered component is left alone, so building states on an inactive object does not put
// it into a list.
void Animation::Reregister()
{
    if (IsRegistered())
        JoinUpdateList();
}

namespace
{
// Depth first, starting with the object itself, so renderers on the animated object count as well
// as those on its descendants.
void CollectRenderersBelow(Transform& transform, std::vector<Renderer*>& renderers)
{
    if (GameObject* gameObject = transform.GetGameObject())
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            if (Nuvro::Component* component = gameObject->GetComponentAt(i); component != nullptr && component->IsDerivedFrom(Renderer::GetTypeStatic()))
                renderers.push_back(static_cast<Renderer*>(component));
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(int(i)))
            CollectRenderersBelow(*child, renderers);
}
} // namespace

void Animation::WatchRenderers()
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
    if (transform != nullptr)
        CollectRenderersBelow(*transform, m_WatchedRenderers);
    // With no renderer found this stays false, and in play mode the component is then not listed.
    m_Visible = false;
    for (Renderer* renderer : m_WatchedRenderers)
    {
        renderer->AddVisibilityListener(*this);
        m_Visible = m_Visible || renderer->IsVisible();
    }
}

// Also resets the visibility, so the next registration starts from a known value. With nothing
// watched it has no further effect.
void Animation::StopWatchingRenderers()
{
    for (Renderer* renderer : m_WatchedRenderers)
        renderer->RemoveVisibilityListener(*this);
    m_WatchedRenderers.clear();
    m_Visible = false;
}

// One renderer's change says nothing about the rest, so all are asked again. If one of two visible
// renderers disappears the result is still true, and the list is left untouched.
void Animation::RefreshVisibility()
{
    bool visible = false;
    for (Renderer* renderer : m_WatchedRenderers)
        visible = visible || renderer->IsVisible();
    if (visible == m_Visible)
        return;
    m_Visible = visible;
    Reregister();
}

void Animation::RendererBecameVisible(Renderer&)
{
    RefreshVisibility();
}

void Animation::RendererBecameInvisible(Renderer&)
{
    RefreshVisibility();
}

void Animation::RendererGone(Renderer& renderer)
{
    // Removed before the refresh, which would otherwise ask a renderer that is going away whether
    // it is visible.
    std::erase(m_WatchedRenderers, &renderer);
    RefreshVisibility();
}

// States are owned here, clones included. The queue and the active cache hold plain pointers to
// them, so they have to be emptied together with the list.
void Animation::DeleteAllStates()
{
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queue.clear();
    DropActiveCache();
}

void Animation::StopAllStates()
{
    for (AnimationState* state : m_States)
        state->Stop();
}

void Animation::DropBoundCurves()
{
    m_BoundCurves.clear();
    m_AffectedTransforms.clear();
    DropActiveCache();
}

// Builds the states once: with any state present it returns at once, which is why the accessors
// can call it each time. Clips that are missing or not marked as legacy get no state, so a state's
// index can differ from its clip's index in m_Animations.
void Animation::BuildStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    DeleteAllStates();
    m_States.reserve(m_Animations.size());
    // Read once, so all states start from the same time.
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            GameObject* gameObject = GetGameObject();
            WarningStringObject(FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.", clip->GetName(),
                                             gameObject != nullptr ? gameObject->GetName() : "")
                                    .c_str(),
                                GetInstanceID());
            continue;
        }
        AnimationState* state = new AnimationState();
        // The clip's own wrap mode wins; 0 means it has none and the component's is used.
        state->Init(core::string(clip->GetName()), clip, clip->m_WrapMode != 0 ? clip->m_WrapMode : m_WrapMode, false, now);
        m_States.push_back(state);
    }
    m_Dirty |= kRebindCurves;
    // Having states is a condition for being listed, so a registered component may join only now.
    Reregister();
}

size_t Animation::GetStateCount()
{
    BuildStates();
    return m_States.size();
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildStates();
    // A negative index, or one past the end, gives null. Clones made for the queue are in the same
    // list and can be returned too.
    return index >= 0 && size_t(index) < m_States.size() ? m_States[size_t(index)] : nullptr;
}

AnimationState* Animation::FindState(const AnimationClip* clip)
{
    BuildStates();
    for (AnimationState* state : m_States)
        if (state->m_Clip == clip)
            return state;
    return nullptr;
}

// Compares addresses and does not look into the given state, so one from another component is
// simply not found.
bool Animation::HasState(const AnimationState& state) const
{
    for (const AnimationState* candidate : m_States)
        if (candidate == &state)
            return true;
    return false;
}

void Animation::LogNotAttached(const AnimationState& state) const
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it is not attached to the animation component!\nYou have to provide an "
                                   "animation state that is attached to the same animation component.",
                                   state.m_Name.c_str())
                          .c_str(),
                      GetInstanceID());
}

bool Animation::PlayDefaultAnimation(int32_t mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    // Not found when the default clip is missing from the attached clips, or when BuildStates
    // skipped it as not legacy.
    AnimationState* state = FindState(clip);
    if (state == nullptr)
    {
        DebugStringToFile("Default clip could not be found in attached animations list.", __FILE__, __LINE__, kLogModeLog, GetInstanceID());
        return false;
    }
    Play(*state, mode);
    return true;
}

void Animation::Play(AnimationState& state, int32_t mode)
{
    // A queued play is a cross-fade of length 0, which starts once nothing in the layer has time
    // left. Other modes switch at once and drop the matching queue entries.
    if (mode == kQueue)
        QueueCrossFade(state, false, kStopSameLayer, 0);
    else
        CrossFade(state, 0, mode, true);
}

// Brings the target to full weight and takes the other states in reach, those of its layer or all
// with kStopAll, down to 0. Both sides use the same fade length, and states outside the reach keep
// playing.
void Animation::CrossFade(AnimationState& target, float fadeLength, int32_t mode, bool stopQueued)
{
    const bool attached = HasState(target);
    const int32_t layer = target.m_Layer;
    const double now = CurrentTime();
    for (AnimationState* state : m_States)
    {
        if (!AffectsLayer(*state, layer, mode))
            continue;
        if (state == &target)
        {
            state->SetEnabled(true, now);
            if (fadeLength <= kInstantFadeLength)
            {
                state->m_Weight = 1.0f;
                // An earlier fade may still be under way; without clearing its flags it could go
                // on changing the weight or stop the state.
                state->m_Flags = uint16_t(state->m_Flags & ~(AnimationState::kFading | AnimationState::kStopWhenFaded | AnimationState::kAutomaticFadeOutStarted));
            }
            else
                state->FadeTo(false, 1.0f, fadeLength);
            state->m_FadeOutLength = fadeLength;
        }
        else if (fadeLength <= kInstantFadeLength)
        {
            state->Stop();
            state->m_Weight = 0;
        }
        else
            state->FadeTo(true, 0, fadeLength);
    }
    if (stopQueued)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (AffectsLayer(*queued, layer, mode))
            {
                queued->Stop();
                // The clone is still in m_States, so it is only marked here; the next
                // UpdateAnimation deletes it and clears what refers to it.
                queued->SetFlag(AnimationState::kDeleteWhenStopped | AnimationState::kDeletePending, true);
                m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            }
            else
                ++i;
        }
    }
    if (!attached)
        LogNotAttached(target);
}

// A second state for the same clip that can run beside its source. Returns null for a state of
// another component.
AnimationState* Animation::CloneState(AnimationState& source)
{
    BuildStates();
    if (!HasState(source))
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(source.m_Name + " - Queued Clone", source.m_Clip, source.m_WrapMode, true, CurrentTime());
    clone->m_SourceName = source.m_Name;
    clone->m_Layer = source.m_Layer;
    // The curves are taken over from the source, so the clone must not ask its owner for more than
    // the new sorting flagged below.
    clone->m_OwnerDirty = 0;
    // The curves belong to the source. The clone just refers to them and must not be the one to
    // release them.
    clone->SetFlag(AnimationState::kOwnsCurves, false);
    clone->m_Curves = source.m_Curves;
    m_States.push_back(clone);
    m_Dirty |= kResortStates;
    return clone;
}

// Plays a clone, so the same state can be queued several times and the source keeps its own time
// and weight. The clone goes away when it stops.
AnimationState* Animation::QueueCrossFade(AnimationState& state, bool playNow, int32_t mode, float fadeLength)
{
    AnimationState* clone = CloneState(state);
    if (clone == nullptr)
    {
        LogNotAttached(state);
        return nullptr;
    }
    clone->SetFlag(AnimationState::kDeleteWhenStopped, true);
    // The clone is not in the queue yet, so clearing matching entries here can't hit the clone
    // itself.
    if (playNow)
        CrossFade(*clone, fadeLength, mode, true);
    else
        m_Queue.push_back(QueuedState{mode, fadeLength, clone});
    return clone;
}

void Animation::Stop()
{
    StopAllStates();
    // Otherwise, with all states stopped, the waiting entries would be due at the next update.
    m_Queue.clear();
}

// Starts the entries that are due, in queue order, and tells whether there were any. The wait is
// measured against the longest-running enabled state of the entry's layer, or of all layers with
// kStopAll.
bool Animation::UpdateQueue()
{
    bool started = false;
    // Remaining times, computed on first need and dropped whenever an entry starts.
    double allRemaining = -1;
    std::vector<std::pair<int32_t, double>> layerRemaining;
    auto remainingOf = [&](bool all, int32_t layer) {
        if (all && allRemaining >= 0)
            return allRemaining;
        if (!all)
            for (const auto& cached : layerRemaining)
                if (cached.first == layer)
                    return cached.second;
        // Starting from 0 means that with no enabled state an entry is due at once, even with a
        // fade of 0. It also keeps -1 free as the mark for a value not computed yet.
        double longest = 0;
        for (const AnimationState* state : m_States)
            if (state->IsEnabled() && (all || state->m_Layer == layer))
                longest = std::max(longest, RemainingTime(*state));
        if (all)
            allRemaining = longest;
        else
            layerRemaining.emplace_back(layer, longest);
        return longest;
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // A copy, because the entry is erased before it is used for the cross-fade.
        const QueuedState entry = m_Queue[i];
        const double remaining = remainingOf((entry.mode & kStopAll) != 0, entry.state->m_Layer);
        // Starts early enough for the fade to overlap the end: with a fade of 0.3 an entry waits
        // while 0.5 is left and starts at 0.25.
        if (double(entry.fadeLength) >= remaining)
        {
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            // Passes false for stopQueued, or the first entry to start would throw out those
            // waiting behind it in the same layer.
            CrossFade(*entry.state, entry.fadeLength, entry.mode, false);
            // The started state now counts as running, so a second entry for the layer is measured
            // against it and normally waits its turn.
            allRemaining = -1;
            layerRemaining.clear();
            started = true;
        }
        else
            ++i;
    }
    return started;
}

// Advances the states, deletes those marked for it, starts due queue entries and samples if
// something contributes. Deletion happens here, so a pointer to a clone must not be kept across an
// update.
void Animation::UpdateAnimation(double time)
{
    bool needsSample = false;
    std::vector<AnimationState*> stopped;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->IsEnabled() && state->Update(*this, time) && !state->HasFlag(AnimationState::kDeletePending))
            stopped.push_back(state);
        // Weights up to 0.0001 count as nothing, so faded-out states alone cause no sampling.
        if (state->m_Clip != nullptr && state->IsEnabled() && state->m_Weight > 1e-4f)
            needsSample = true;
        m_Dirty |= state->m_OwnerDirty;
        state->m_OwnerDirty = 0;
        if (state->HasFlag(AnimationState::kDeletePending))
        {
            // The erased slot is filled by the next entry, so the index steps back. At 0 it wraps
            // around, and the loop's increment brings it back to 0.
            for (size_t k = 0; k < m_Queue.size(); ++k)
                if (m_Queue[k].state == state)
                    m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(k--));
            for (size_t k = 0; k < stopped.size(); ++k)
                if (stopped[k] == state)
                    stopped.erase(stopped.begin() + std::ptrdiff_t(k--));
            delete state;
            m_States.erase(m_States.begin() + std::ptrdiff_t(i));
            m_Dirty |= kResortStates;
            DropActiveCache();
            continue;
        }
        ++i;
    }
    // A state started from the queue was not seen by the loop above, so sampling is requested for
    // it here.
    if (UpdateQueue())
        needsSample = true;
    if (!stopped.empty())
        needsSample = true;
    // A state that stopped is sampled once more where it stopped, then rewound.
    for (AnimationState* state : stopped)
    {
        state->m_SavedWeight = state->m_Weight;
        // Just above the 0.0001 threshold: the state still counts, but hardly weighs against
        // others that are playing.
        state->m_Weight = 0.0001001f;
        state->m_WrappedTime = state->m_StopWrappedTime;
        state->SetFlag(AnimationState::kEnabled, true);
    }
    if (!needsSample)
        return;
    Sample();
    // Undoes the temporary values once the pose is taken, leaving the state disabled with its own
    // weight.
    for (AnimationState* state : stopped)
    {
        state->m_Weight = state->m_SavedWeight;
        state->m_WrappedTime = state->WrapTime(state->m_Time);
        state->SetFlag(AnimationState::kEnabled, false);
    }
}

// Updates the components of one list: the physics list inside a fixed step, the normal one
// otherwise.
void Animation::UpdateAll()
{
    if (s_UpdateLists == nullptr || !IsPlayModeActive())
        return;
    const TimeManager* timeManager = GetTimeManagerPtr();
    List<Animation>& source = timeManager != nullptr && timeManager->IsInsideFixedStep() ? s_UpdateLists->physics : s_UpdateLists->normal;
    List<Animation> pending;
    // The nodes are moved to a local list first, so a component that joins during the pass lands
    // in the source list and is not updated until the next one.
    pending.append(source);
    const double time = CurrentTime();
    while (ListNode<Animation>* node = pending.first())
    {
        // Moved back before the update, so the component is in its real list again and can leave
        // it or change lists while it runs. The node is not touched afterwards.
        source.push_back(*node);
        node->GetData()->UpdateAnimation(time);
    }
}

void RegisterLegacyAnimationClasses()
{
    // A repeated call finds the type in place and does nothing.
    if (FindTypeByPersistentID(kAnimationClassID) == &Animation::s_Type)
        return;
    // Components stored under the former field names still read them.
    RegisterRenamedSerializedField("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    // The new name here is the field read for version 2 data, so the older name reaches the same
    // conversion to a culling type.
    RegisterRenamedSerializedField("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    RegisterObjectClass({&Animation::s_Type, Behaviour::GetTypeStatic(), "Animation", "", "Animation", kAnimationClassID, sizeof(Animation),
                         &ProduceObjectOfType<Animation>, &InitializeLegacyAnimationClass, nullptr, &CleanupLegacyAnimationClass});
}
} // namespace legacy
