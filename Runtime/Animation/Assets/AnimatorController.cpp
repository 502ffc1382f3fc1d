// The stored form (version 5), after the named-object part: m_ControllerSize, m_Controller
// (ControllerConstant), m_TOS (map of unsigned int to string), m_AnimationClips (vector of
// PPtr<AnimationClip>), m_StateMachineBehaviourVectorDescription (the (StateKey,
// StateRange) pairs as a "map", then the indices), m_StateMachineBehaviours (vector of
// PPtr<NovaBehaviour>), m_MultiThreadedStateMachine; each list aligned after it.

#include "Runtime/Animation/Assets/AnimatorController.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Controller/ControllerConstantTransfer.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
constexpr int32_t kAnimatorControllerClassID = 91;
constexpr uint32_t kControllerListFlags = 0x1;

// The state machine blob has its own transfer functions, so m_Controller cannot go through the
// common field calls. These two constants let TransferFields pick the describing and the writing
// branch at compile time.
template<typename Fields>
constexpr bool IsControllerTypeTree = std::is_same_v<Fields, TypeTreeFields>;
template<typename Fields>
constexpr bool IsControllerStreamWrite = std::is_same_v<Fields, StreamWriteFields>;

// The message and its data are ignored, so a modified clip and a deleted one reach the users as
// the same controller change. The cast relies on the handler being registered for
// AnimatorController's type.
void ForwardClipChange(Object* receiver, int32_t, const void*)
{
    static_cast<AnimatorController*>(receiver)->NotifyUsers(GetDidModifyAnimatorControllerMessage());
}
} // namespace

// The address of this record identifies the class: GetTypeStatic hands it out and the registration
// check compares against it.
TypeRecord AnimatorController::s_Type;

AnimatorController::AnimatorController(MemLabelId label, int creationMode)
    : RuntimeAnimatorController(label, creationMode), m_AnimationClips(label), m_StateMachineBehaviours(label),
      m_Allocator(kolvex::memory::ChainedAllocator::kDefaultBlockSize, label)
{
}

// The binding set is destroyed through m_Allocator, so this has to happen in the destructor body,
// while that member still exists. After CleanupBeforeDestroy the pointers are already null and the
// second release finds nothing to destroy.
AnimatorController::~AnimatorController()
{
    ReleaseLoadedData();
}

// Brings the loaded members back to their initial values, whatever state they were in.
// m_ControllerSize is not touched here; SetStateMachine zeroes it itself.
void AnimatorController::ReleaseLoadedData()
{
    // The set must be destroyed before the Reset below, while the memory it occupies is still
    // held.
    if (m_ClipBindings != nullptr)
        kolvex::DestroyClipBindingSet(m_ClipBindings, m_Allocator);
    m_ClipBindings = nullptr;
    m_Controller = nullptr;
    m_TOS.clear();
    // The blob and the binding set live in the allocator's blocks.
    m_Allocator.Reset();
    m_AnimationClips.clear();
    m_AnimationClips.shrink_to_fit();
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviours.shrink_to_fit();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.shrink_to_fit();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.shrink_to_fit();
    // The same value as the member's initializer, so a released controller answers IsMultiThreaded
    // like a new one.
    m_MultiThreadedStateMachine = true;
}

void AnimatorController::CleanupBeforeDestroy()
{
    // Dependants are told while the state machine and the binding set still exist, so a callback
    // can let go of pointers into them before ReleaseLoadedData makes those pointers dangle.
    m_Dependants.Notify(0);
    ReleaseLoadedData();
    Super::CleanupBeforeDestroy();
}

void AnimatorController::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A set that is already built makes a second load do nothing, and without a state machine
    // there is nothing to bind. An empty state machine, such as the one a stream write creates, is
    // enough to get past this check.
    if (m_ClipBindings != nullptr || m_Controller == nullptr)
        return;
    RegisterClipUsers();
    // IDs are passed rather than resolved clips, so a missing clip keeps its index, which is how
    // the blend trees refer to clips.
    const dynamic_array<int32_t> clips = GetAnimationClipsCopy();
    m_ClipBindings = kolvex::CreateClipBindingSetFromIDs(clips.data(), uint32_t(clips.size()), m_Allocator);
}

bool AnimatorController::SetStateMachine(const kolvex::animation::ControllerConstant& constant, std::map<uint32_t, core::string> names, core::string& error)
{
    // The empty list makes the clip count 0 in the validation, so a state machine with a tree that
    // plays a clip is refused.
    return SetStateMachine(constant, std::move(names), dynamic_array<PPtr<AnimationClip>>(kMemTempAlloc), error);
}

bool AnimatorController::SetStateMachine(const kolvex::animation::ControllerConstant& constant, std::map<uint32_t, core::string> names,
                                         const dynamic_array<PPtr<AnimationClip>>& clips, core::string& error)
{
    // The old data goes before the new is checked, so each refusal below leaves the controller
    // empty. The old binding set goes with it, and the next OnLoaded builds one for the new state
    // machine.
    ReleaseLoadedData();
    m_ControllerSize = 0;
    // The clip count is passed along so that the clip indices in the blend trees can be checked
    // against the list.
    if (!kolvex::animation::ValidateControllerConstant(constant, uint32_t(clips.size()), error))
        return false;
    // Writing the state machine out and reading it back gives a deep copy: nothing in the result
    // points into the caller's memory. The byte vector belongs to the writer, so the writer has to
    // outlive the reader below.
    StreamWriteTransfer writer(0);
    kolvex::animation::WriteControllerConstant(writer, constant);
    const std::vector<unsigned char>& bytes = writer.GetData();
    kolvex::animation::ControllerConstant* copy = kolvex::animation::CreateControllerConstant(m_Allocator, bytes.size());
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    if (copy == nullptr || !kolvex::animation::ReadControllerConstant(reader, *copy, m_Allocator))
    {
        // A read that stopped halfway leaves its pieces in the allocator. Nothing points at them
        // yet, since m_Controller is assigned only after success, so they can be dropped in one
        // go.
        m_Allocator.Reset();
        error = "the state machine does not fit in the controller's memory";
        return false;
    }
    m_Controller = copy;
    m_ControllerSize = uint32_t(bytes.size());
    m_TOS = std::move(names);
    m_AnimationClips.assign(clips.begin(), clips.end());
    return true;
}

core::string AnimatorController::StringFromID(uint32_t id) const
{
    // A lookup with find leaves the table as it is, where operator[] would add an empty name for
    // each unknown ID.
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : core::string();
}

dynamic_array<int32_t> AnimatorController::GetAnimationClipsCopy() const
{
    dynamic_array<int32_t> clips(m_AnimationClips.get_memory_label());
    clips.reserve(m_AnimationClips.size());
    // The IDs come from the references themselves, so a clip that no longer resolves is still
    // listed with its number.
    for (const PPtr<AnimationClip>& clip : m_AnimationClips)
        clips.push_back(clip.GetInstanceID());
    return clips;
}

// One body serves the type tree, the writer, the plain reader and the checked reader. The order of
// the calls is the stored layout, so moving a field changes the format for all of them at once.
template<typename Fields>
void AnimatorController::TransferFields(Fields& fields)
{
    fields.Version(5);
    fields.Basic("m_ControllerSize", m_ControllerSize);
    if constexpr (IsControllerTypeTree<Fields>)
    {
        // Describing the layout needs an instance but no loaded data, so a zeroed local serves
        // when there is no state machine and m_Controller stays null.
        kolvex::animation::ControllerConstant defaults{};
        kolvex::animation::BuildControllerConstantTypeTree(fields.GetTransfer(), "m_Controller", m_Controller != nullptr ? *m_Controller : defaults);
    }
    else if constexpr (IsControllerStreamWrite<Fields>)
    {
        // Writing can change the object: a controller without a state machine gets an empty one,
        // so that the stored form holds a full record. From then on GetControllerConstant is not
        // null and OnLoaded builds a binding set.
        if (m_Controller == nullptr)
            m_Controller = kolvex::animation::CreateControllerConstant(m_Allocator, 0);
        if (m_Controller != nullptr)
            kolvex::animation::WriteControllerConstant(fields.GetTransfer(), *m_Controller);
    }
    else if constexpr (Fields::kReading)
    {
        if (m_Controller == nullptr)
        {
            // The stored size is outside input: the blob cannot take more than its root
            // record and the bytes that are left.
            uint64_t remaining = 0;
            if constexpr (Fields::kChecked)
                remaining = fields.GetTransfer().GetRemainingInObject();
            else
                remaining = fields.GetTransfer().GetRemaining();
            // A stored size of 0xFFFFFF00 with 200 bytes left reserves the root record plus 200
            // bytes instead of almost 4 GiB. A smaller, honest size is used as it stands.
            const uint64_t reserved = std::min<uint64_t>(m_ControllerSize, sizeof(kolvex::animation::ControllerConstant) + remaining);
            m_Controller = kolvex::animation::CreateControllerConstant(m_Allocator, size_t(reserved));
        }
        if (m_Controller != nullptr)
        {
            if constexpr (Fields::kChecked)
                kolvex::animation::ReadControllerConstantChecked(fields.GetTransfer(), "m_Controller", *m_Controller, m_Allocator);
            else
                kolvex::animation::ReadControllerConstant(fields.GetTransfer(), *m_Controller, m_Allocator);
        }
    }
    // When a key is stored twice, reading keeps the first text.
    fields.Map("m_TOS", m_TOS, [&](std::pair<uint32_t, core::string>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.Basic("first", entry.first);
            fields.String("second", entry.second);
        });
    });
    fields.Array("m_AnimationClips", m_AnimationClips, [&](PPtr<AnimationClip>& clip) { fields.Reference("data", clip); });
    fields.Align();
    StateMachineBehaviourVectorDescription& description = m_StateMachineBehaviourVectorDescription;
    fields.Record("m_StateMachineBehaviourVectorDescription", "StateMachineBehaviourVectorDescription", &description, [&] {
        fields.Array("m_StateMachineBehaviourRanges", description.m_StateMachineBehaviourRanges, [&](std::pair<StateKey, StateRange>& entry) {
            fields.Record("data", "pair", &entry, [&] {
                fields.Record("first", "StateKey", &entry.first, [&] {
                    fields.Basic("m_StateID", entry.first.m_StateID);
                    fields.Basic("m_LayerIndex", entry.first.m_LayerIndex);
                });
                fields.Record("second", "StateRange", &entry.second, [&] {
                    fields.Basic("m_StartIndex", entry.second.m_StartIndex);
                    fields.Basic("m_Count", entry.second.m_Count);
                });
            });
        }, "map");
        TransferBasicArray(fields, "m_StateMachineBehaviourIndices", description.m_StateMachineBehaviourIndices);
        fields.Align();
    });
    // The list holds plain Object references, so the stored type name has to be given here.
    fields.Array("m_StateMachineBehaviours", m_StateMachineBehaviours, [&](PPtr<Object>& behaviour) { fields.Reference("data", behaviour, "NovaBehaviour"); });
    fields.Align();
    fields.Basic("m_MultiThreadedStateMachine", m_MultiThreadedStateMachine, kControllerListFlags);
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(AnimatorController)

void RegisterAnimatorControllerHandlers()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.RegisterHandler(AnimatorController::GetTypeStatic(), GetDidModifyMotionMessage(), &ForwardClipChange, nullptr);
    table.RegisterHandler(AnimatorController::GetTypeStatic(), GetDidDeleteMotionMessage(), &ForwardClipChange, nullptr);
}

void RegisterAnimatorControllerClass()
{
    // A repeated call finds the record already registered under this ID and returns, so the class
    // is registered once.
    if (FindTypeByPersistentID(kAnimatorControllerClassID) == &AnimatorController::s_Type)
        return;
    RegisterObjectClass({&AnimatorController::s_Type, RuntimeAnimatorController::GetTypeStatic(), "AnimatorController", "", "Animation",
                         kAnimatorControllerClassID, sizeof(AnimatorController), &ProduceObjectOfType<AnimatorController>,
                         &RegisterAnimatorControllerHandlers});
}
