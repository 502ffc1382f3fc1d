// The stored form, after the named-object part: m_Controller
// (PPtr<RuntimeAnimatorController>), m_Clips (vector of AnimationClipOverride:
// m_OriginalClip, m_OverrideClip), align.

#include "Runtime/Animation/Assets/AnimatorOverrideController.h"

#include <algorithm>

#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
constexpr int32_t kAnimatorOverrideControllerClassID = 221;

// Serves changes of the base controller and of the clips alike. The cached data goes before the
// users are told, because a user may ask for the clip bindings while handling the message and must
// then get newly built ones.
void ClearAndForwardChange(Object* receiver, int32_t, const void*)
{
    AnimatorOverrideController* controller = static_cast<AnimatorOverrideController*>(receiver);
    controller->ClearOverrideData();
    controller->NotifyUsers(GetDidModifyAnimatorControllerMessage());
}
} // namespace

TypeRecord AnimatorOverrideController::s_Type;

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, int creationMode)
    : RuntimeAnimatorController(label, creationMode), m_Clips(label), m_BindingAllocator(label), m_BaseLink(this), m_SortedBaseClips(label),
      m_EffectiveClips(label)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The binding set is given back to m_BindingAllocator here, while that member is still alive.
    ClearOverrideData();
}

void AnimatorOverrideController::CleanupBeforeDestroy()
{
    // Detaches from the base first, so that its change messages no longer reach a controller being
    // taken down.
    m_BaseLink.Clear();
    Super::CleanupBeforeDestroy();
}

// Returns the direct base, which may itself be an override controller, or null when the chain runs
// in a loop. The forwarding methods below call the same method on the base, so without this check
// a loop would make them recurse without end. With a first controller based on a second and the
// second on the first, the walk records both, meets the first again and returns null.
RuntimeAnimatorController* AnimatorOverrideController::GetBaseController() const
{
    RuntimeAnimatorController* base = m_Controller.Get();
    // Walk the chain of override controllers: one met twice (this one included) is a loop.
    dynamic_array<const RuntimeAnimatorController*> seen(kMemTempAlloc);
    seen.push_back(this);
    for (const RuntimeAnimatorController* link = base; link != nullptr && link->IsDerivedFrom(GetTypeStatic());)
    {
        if (std::find(seen.begin(), seen.end(), link) != seen.end())
            return nullptr;
        seen.push_back(link);
        // The loop condition has checked the type for this cast. The stored reference is followed
        // directly, since calling GetBaseController on the link would start a walk of its own.
        link = static_cast<const AnimatorOverrideController*>(link)->m_Controller.Get();
    }
    return base;
}

// The first pair naming the clip decides, even if a later one names it too. Its override counts
// only while it resolves to a live clip; otherwise the clip passed in is returned. IDs are
// compared, so a clip that is missing itself can still be matched.
PPtr<AnimationClip> AnimatorOverrideController::GetEffectiveClip(PPtr<AnimationClip> clip) const
{
    for (const AnimationClipOverride& pair : m_Clips)
    {
        if (pair.m_OriginalClip.GetInstanceID() == clip.GetInstanceID())
            return pair.m_OverrideClip.Get() != nullptr ? pair.m_OverrideClip : clip;
    }
    return clip;
}

const kolvex::animation::ControllerConstant* AnimatorOverrideController::GetControllerConstant(bool forEvaluation)
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetControllerConstant(forEvaluation) : nullptr;
}

// Built on first use and again after ClearOverrideData. The result stays null while there is no
// base or the base has no state machine, and each call then tries again.
kolvex::ClipBindingSet* AnimatorOverrideController::GetClipBindings()
{
    if (m_OverrideClipBindings == nullptr)
        BuildOverrideData();
    return m_OverrideClipBindings;
}

// An empty list means not built yet. The result has one entry per clip of the base, in the same
// order, so clip indices stay valid. When the base is an override controller its own overrides are
// already applied: if it replaces walk with run, a pair here has to name run. The reference is to
// a member that ClearOverrideData empties.
const dynamic_array<PPtr<AnimationClip>>& AnimatorOverrideController::GetAnimationClips()
{
    RuntimeAnimatorController* base = GetBaseController();
    if (m_EffectiveClips.empty() && base != nullptr)
    {
        for (const PPtr<AnimationClip>& clip : base->GetAnimationClips())
            m_EffectiveClips.push_back(GetEffectiveClip(clip));
    }
    return m_EffectiveClips;
}

core::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->StringFromID(id) : core::string();
}

const dynamic_array<PPtr<Object>>* AnimatorOverrideController::GetBehaviours() const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetBehaviours() : nullptr;
}

const StateMachineBehaviourVectorDescription* AnimatorOverrideController::GetBehaviourRanges() const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetBehaviourRanges() : nullptr;
}

// Without a base the answer is false.
bool AnimatorOverrideController::IsMultiThreaded() const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr && base->IsMultiThreaded();
}

// The distinct clip IDs of the base in ascending order, kept until ClearOverrideData: clips 30,
// 10, 30 give 10, 30.
const dynamic_array<int32_t>& AnimatorOverrideController::GetSortedBaseClips() const
{
    RuntimeAnimatorController* base = GetBaseController();
    if (m_SortedBaseClips.empty() && base != nullptr)
    {
        for (const PPtr<AnimationClip>& clip : base->GetAnimationClips())
            m_SortedBaseClips.push_back(clip.GetInstanceID());
        // std::unique removes only neighbouring duplicates, so the sort has to come first.
        std::sort(m_SortedBaseClips.begin(), m_SortedBaseClips.end());
        m_SortedBaseClips.erase(std::unique(m_SortedBaseClips.begin(), m_SortedBaseClips.end()), m_SortedBaseClips.end());
    }
    return m_SortedBaseClips;
}

// Gives one override ID for each entry of GetSortedBaseClips, with 0 where no pair names the clip.
// With base clips 10, 20, 30 and one pair from 20 to 55 the result is 0, 55, 0. Unlike
// GetEffectiveClip it does not resolve the override, so the ID of a deleted clip is listed as
// stored.
dynamic_array<int32_t> AnimatorOverrideController::GetAnimationClipsCopy() const
{
    dynamic_array<int32_t> clips(m_Clips.get_memory_label());
    for (int32_t original : GetSortedBaseClips())
    {
        int32_t overrideID = 0;
        for (const AnimationClipOverride& pair : m_Clips)
        {
            if (pair.m_OriginalClip.GetInstanceID() == original)
            {
                overrideID = pair.m_OverrideClip.GetInstanceID();
                break;
            }
        }
        clips.push_back(overrideID);
    }
    return clips;
}

// The caches all derive from the base and the pairs, so they are dropped together. The pairs in
// m_Clips stay.
void AnimatorOverrideController::ClearOverrideData()
{
    m_SortedBaseClips.clear();
    m_EffectiveClips.clear();
    if (m_OverrideClipBindings != nullptr)
        kolvex::DestroyClipBindingSet(m_OverrideClipBindings, m_BindingAllocator);
    m_OverrideClipBindings = nullptr;
}

void AnimatorOverrideController::BuildOverrideData()
{
    // Emptying the caches first makes GetAnimationClips below work from the current base and
    // pairs.
    ClearOverrideData();
    RuntimeAnimatorController* base = GetBaseController();
    if (base == nullptr || base->GetControllerConstant(true) == nullptr)
    {
        // With no state machine to override, the pairs go too, not just the data derived from
        // them.
        m_Clips.clear();
        m_Clips.shrink_to_fit();
        return;
    }
    // From here on a change to a clip reaches ClearAndForwardChange, which drops the set built
    // below.
    RegisterClipUsers();
    const dynamic_array<PPtr<AnimationClip>>& clips = GetAnimationClips();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.reserve(clips.size());
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(clip.GetInstanceID());
    m_OverrideClipBindings = kolvex::CreateClipBindingSetFromIDs(ids.data(), uint32_t(ids.size()), m_BindingAllocator);
}

void AnimatorOverrideController::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (RuntimeAnimatorController* base = GetBaseController())
    {
        // A later load may find a different base, so the link leaves the old user list before it
        // joins the new one.
        m_BaseLink.Clear();
        base->AddObjectUser(m_BaseLink);
    }
    NotifyUsers(GetDidModifyAnimatorControllerMessage());
    // A user that asked for the bindings while handling the notice above has already had them
    // built through GetClipBindings, hence the check.
    if (m_OverrideClipBindings == nullptr)
        BuildOverrideData();
}

// Only the base and the pairs are stored; the caches and the binding set are worked out again
// after loading.
template<typename Fields>
void AnimatorOverrideController::TransferFields(Fields& fields)
{
    fields.Reference("m_Controller", m_Controller);
    fields.Array("m_Clips", m_Clips, [&](AnimationClipOverride& pair) {
        fields.Record("data", "AnimationClipOverride", &pair, [&] {
            fields.Reference("m_OriginalClip", pair.m_OriginalClip);
            fields.Reference("m_OverrideClip", pair.m_OverrideClip);
        });
    });
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(AnimatorOverrideController)

void RegisterAnimatorOverrideControllerHandlers()
{
    // A change of the base, a modified clip and a deleted clip all make the same cached data
    // stale, so they share one handler.
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.RegisterHandler(AnimatorOverrideController::GetTypeStatic(), GetDidModifyAnimatorControllerMessage(), &ClearAndForwardChange, nullptr);
    table.RegisterHandler(AnimatorOverrideController::GetTypeStatic(), GetDidModifyMotionMessage(), &ClearAndForwardChange, nullptr);
    table.RegisterHandler(AnimatorOverrideController::GetTypeStatic(), GetDidDeleteMotionMessage(), &ClearAndForwardChange, nullptr);
}

void RegisterAnimatorOverrideControllerClass()
{
    // Makes a repeated call return without registering the class a second time.
    if (FindTypeByPersistentID(kAnimatorOverrideControllerClassID) == &AnimatorOverrideController::s_Type)
        return;
    RegisterObjectClass({&AnimatorOverrideController::s_Type, RuntimeAnimatorController::GetTypeStatic(), "AnimatorOverrideController", "", "Animation",
                         kAnimatorOverrideControllerClassID, sizeof(AnimatorOverrideController), &ProduceObjectOfType<AnimatorOverrideController>,
                         &RegisterAnimatorOverrideControllerHandlers});
}
