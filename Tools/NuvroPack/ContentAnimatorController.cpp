/*
 * Turns a list of named states, and optional named switches, into an AnimatorController with one
 * layer and one state machine. The input is checked first, so nothing is built from a bad list,
 * and the first problem found comes back as text in the error string with a null result. After
 * that each state becomes a record, the records are linked into machine, layer and controller
 * constants inside one blob builder, and SetStateMachine takes the result along with the clip list
 * and a table from hash to name. States refer to each other and to clips by index, so the order of
 * both lists matters until that last call.
 */
#include "Tools/NuvroPack/ContentAnimatorController.h"

#include <cmath>
#include <map>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"

namespace
{
constexpr const char* kContentLayerName = "Base Layer";

uint32_t HashOfName(const std::string& name)
{
    return uint32_t(AnimatorComponent::StringToHash(name.c_str()));
}

// The index of the state named so, or -1.
int32_t StateIndex(const std::vector<GameContentWriter::AnimatorState>& states, const std::string& name)
{
    // The first match wins, which CheckStates relies on to find duplicates.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return int32_t(i);
    return -1;
}
} // namespace

// Null means either that the state has no clip or that its reference leads to no AnimationClip.
// CheckStates tells the two apart by testing state.clip first, so after it has passed, null here
// means only "no clip".
AnimationClip* ContentStateClip(const GameContentWriter::AnimatorState& state)
{
    if (state.clip == nullptr)
        return nullptr;
    Object* native = static_cast<Object*>(state.clip->GetCachedPointer());
    return native != nullptr && native->Is<AnimationClip>() ? static_cast<AnimationClip*>(native) : nullptr;
}

namespace
{
std::string CheckStates(const std::vector<GameContentWriter::AnimatorState>& states)
{
    if (states.empty())
        return "an animator controller needs a state";
    for (size_t i = 0; i < states.size(); ++i)
    {
        const GameContentWriter::AnimatorState& state = states[i];
        if (state.name.empty())
            return "a state has no name";
        // The lookup gives the first index with this name, so a later twin finds another index
        // than its own: with Idle, Run, Idle the third state (i = 2) gets 0.
        if (StateIndex(states, state.name) != int32_t(i))
            return "two states are named " + state.name;
        if (state.clip != nullptr)
        {
            if (ContentStateClip(state) == nullptr)
                return "the state " + state.name + " plays a clip that is none";
        }
        else if (!std::isfinite(state.seconds) || !(state.seconds > 0.0f))
            return "the state " + state.name + " lasts no positive number of seconds";
        // The search covers the whole list, so a state may go on to a later one or to itself. An
        // empty next means the state has no onward transition.
        if (!state.next.empty() && StateIndex(states, state.next) < 0)
            return "the state " + state.name + " goes on to " + state.next + ", which is no state";
    }
    return std::string();
}
} // namespace

AnimatorController* NewContentAnimatorController(const std::string& name, const std::vector<GameContentWriter::AnimatorState>& states, std::string& error,
                                                 const std::vector<std::string>& switches)
{
    error = CheckStates(states);
    for (size_t i = 0; error.empty() && i < switches.size(); ++i)
    {
        if (switches[i].empty())
            error = "a switch has no name";
        for (size_t j = 0; error.empty() && j < i; ++j)
            if (switches[j] == switches[i])
                error = "two switches are named " + switches[i];
    }
    if (!error.empty())
        return nullptr;

    using namespace kolvex::animation;
    ControllerBlobBuilder b;
    // Each hash stored in the records is entered here with its text.
    std::map<uint32_t, core::string> names;
    const std::string layerName = kContentLayerName;
    names[HashOfName(layerName)] = core::string(layerName.c_str());

    std::vector<StateConstant*> stateRecords;
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    for (const GameContentWriter::AnimatorState& state : states)
    {
        StateConstant* record = b.New<StateConstant>();
        // For example "Base Layer.Idle" for the state "Idle"; the short name and the full path are
        // hashed separately.
        const std::string fullPath = layerName + "." + state.name;
        record->m_NameID = HashOfName(state.name);
        record->m_FullPathID = HashOfName(fullPath);
        record->m_PathID = record->m_FullPathID;
        if (AnimationClip* clip = ContentStateClip(state))
        {
            // The clip's own length at speed 1 (the leaf scales the clip's length), looping
            // as the clip does.
            uint32_t index = 0;
            // States that share a clip share its entry: clips A, B, A give the leaf indices 0, 1,
            // 0.
            while (index < clips.size() && clips[index].GetInstanceID() != clip->GetInstanceID())
                ++index;
            if (index == clips.size())
                clips.push_back(PPtr<AnimationClip>(clip));
            clip->EnsureMuscleClip();
            record->m_Loop = clip->m_Settings.loopTime;
            b.Link(record->m_BlendTreeConstantArray, {b.Tree({b.Leaf(index, 1.0f)})});
            b.Fill(record->m_BlendTreeConstantIndexArray, {0});
        }
        else
        {
            // Without a clip a state lasts one second at speed 1.
            record->m_Speed = 1.0f / state.seconds;
        }
        names[record->m_NameID] = core::string(state.name.c_str());
        names[record->m_FullPathID] = core::string(fullPath.c_str());
        if (!state.next.empty())
        {
            TransitionConstant* onward = b.New<TransitionConstant>();
            // An index into the input list also serves as the machine's index, because every state
            // adds exactly one record in input order. Skipping or sorting records would send
            // transitions to the wrong state.
            onward->m_DestinationState = uint32_t(StateIndex(states, state.next));
            onward->m_HasExitTime = true;
            // Exit time counts in lengths of the state, so 1.0 leaves after one full pass: the 2.5
            // second state moves on after 2.5 seconds.
            onward->m_ExitTime = 1.0f;
            onward->m_CanTransitionToSelf = true;
            b.Link(record->m_TransitionConstantArray, {onward});
        }
        stateRecords.push_back(record);
    }

    StateMachineConstant* machine = b.New<StateMachineConstant>();
    if (AllocateCountedArray(machine->m_StateConstantArray, uint32_t(stateRecords.size()), b.allocator, 8))
        for (size_t i = 0; i < stateRecords.size(); ++i)
            machine->m_StateConstantArray[i].Set(stateRecords[i]);
    // The first state in the list is the one the machine starts in.
    machine->m_DefaultState = 0;
    // The layer's one set of motions, which the states with clips play.
    machine->m_SynchronizedLayerCount = clips.empty() ? 0 : 1;

    LayerConstant* layer = b.New<LayerConstant>();
    layer->m_Binding = HashOfName(layerName);
    layer->m_DefaultWeight = 1.0f;
    layer->m_SkeletonMask.Set(b.New<SkeletonMask>());

    ControllerConstant* constant = b.New<ControllerConstant>();
    b.Link(constant->m_LayerArray, {layer});
    b.Link(constant->m_StateMachineArray, {machine});
    // The switches: bool parameters in slots 0..n-1, false at first.
    ValueArrayConstant* values = b.New<ValueArrayConstant>();
    ParameterValueArray* defaults = b.New<ParameterValueArray>();
    if (!switches.empty() && AllocateCountedArray(values->m_ValueArray, uint32_t(switches.size()), b.allocator, 4) &&
        AllocateCountedArray(defaults->m_BoolValues, uint32_t(switches.size()), b.allocator, 4))
        for (uint32_t i = 0; i < switches.size(); ++i)
        {
            // The last field is the switch's slot in m_BoolValues, so both arrays must keep the
            // same order and size.
            values->m_ValueArray[i] = ValueConstant{HashOfName(switches[i]), kBoolType, i};
            defaults->m_BoolValues[i] = false;
            names[HashOfName(switches[i])] = core::string(switches[i].c_str());
        }
    constant->m_Values.Set(values);
    constant->m_DefaultValues.Set(defaults);

    AnimatorController* controller = NewObject<AnimatorController>();
    controller->SetName(name.c_str());
    core::string reason;
    // The name table is moved into this call and must not be read afterwards.
    if (!controller->SetStateMachine(*constant, std::move(names), clips, reason))
    {
        error = "the animator controller " + name + " was refused: " + reason.c_str();
        // The half-made controller is destroyed here, since the caller gets only null and the
        // reason.
        Object::DestroyPersistentAware(controller);
        return nullptr;
    }
    return controller;
}
