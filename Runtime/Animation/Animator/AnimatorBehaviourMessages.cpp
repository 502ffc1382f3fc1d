/*
 * Checks script methods for state machine messages and calls them on the behaviours a controller
 * lists. Registration puts a signature check for each name into the script message table; delivery
 * later fetches the method from the behaviour's script cache by slot. DispatchBehaviours works
 * from the messages each controller recorded per layer, while AnimatorBehaviourHost forwards
 * sub-state machine enter and exit as they are reported. Both paths end in DeliverToBehaviours,
 * which uses instance IDs and handles to notice that a callback has removed the animator or the
 * playable.
 */
#include "Runtime/Animation/Animator/AnimatorBehaviourMessages.h"

#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/ControllerPlayableSource.h"
#include "Runtime/Animation/Controller/StateMachine.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr const char* kBehaviourMessagesImage = "NuvroEngine.AnimationModule.dll";
// Objects destroyed by a behaviour's callback go at the end of the delivery.
constexpr uint32_t kBehaviourDestructionRestriction = 1;

// The order is fixed: index i belongs to bit 1 << i and slot 21 + i, so "OnStateMove" at index 3
// is bit 8 in slot 24.
const char* const kMessageNames[] = {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK", "OnStateMachineEnter", "OnStateMachineExit"};

ScriptingClassPtr AnimationModuleClass(const char* nameSpace, const char* name)
{
    return Scripting::FindClass(kBehaviourMessagesImage, nameSpace, name);
}

// A parameter of the expected class (or a base of it), passed by value.
bool ParameterIs(const ScriptRuntime::Type& parameter, ScriptingClassPtr expected)
{
    // A null expected class matches nothing, so a method is turned down when its parameter class
    // can't be looked up.
    return expected != nullptr && !parameter.byRef && parameter.klass != nullptr &&
           (parameter.klass == expected || ScriptRuntime::ClassHasParent(expected, parameter.klass));
}

bool ParameterIsInt(const ScriptRuntime::Type& parameter)
{
    return !parameter.byRef && parameter.code == ScriptRuntime::kTypeI4;
}

// The behaviours' own base class declares every message empty: those count as none.
bool DeclaredByBehaviourBase(ScriptingMethodPtr method)
{
    // An override in a derived script class has that class as its declaring class, so it passes
    // and is delivered.
    const ScriptRuntime::Class* declaring = method->klass;
    return declaring != nullptr && declaring->name == "StateMachineBehaviour" && declaring->nameSpace == "NuvroEngine";
}

// (Animator, AnimatorStateInfo, int[, AnimatorControllerPlayable]).
ScriptingMethodPtr CheckStateMessage(ScriptingMethodPtr method, ScriptingClassPtr, const Object*)
{
    // Leaving out the base declarations keeps delivery from invoking empty methods.
    if (method == nullptr || DeclaredByBehaviourBase(method))
        return nullptr;
    // The count is settled before any parameter is indexed; parameters[3] is read only when there
    // are four.
    const int count = method->ParameterCount();
    if (count != 3 && count != 4)
        return nullptr;
    const std::vector<ScriptRuntime::Type>& parameters = method->parameters;
    if (!ParameterIs(parameters[0], AnimationModuleClass("NuvroEngine", "Animator")) ||
        !ParameterIs(parameters[1], AnimationModuleClass("NuvroEngine", "AnimatorStateInfo")) || !ParameterIsInt(parameters[2]))
        return nullptr;
    // Delivery passes the playable's handle to a method with one parameter more than the usual
    // arguments, so that parameter has to be able to take it.
    if (count == 4 && !ParameterIs(parameters[3], AnimationModuleClass("NuvroEngine.Animations", "AnimatorControllerPlayable")))
        return nullptr;
    return method;
}

// (Animator, int[, AnimatorControllerPlayable]).
ScriptingMethodPtr CheckStateMachineMessage(ScriptingMethodPtr method, ScriptingClassPtr, const Object*)
{
    if (method == nullptr || DeclaredByBehaviourBase(method))
        return nullptr;
    // One fewer than for a state message: the int carries the path hash, and neither a state
    // record nor a layer is passed.
    const int count = method->ParameterCount();
    if (count != 2 && count != 3)
        return nullptr;
    const std::vector<ScriptRuntime::Type>& parameters = method->parameters;
    if (!ParameterIs(parameters[0], AnimationModuleClass("NuvroEngine", "Animator")) || !ParameterIsInt(parameters[1]))
        return nullptr;
    if (count == 3 && !ParameterIs(parameters[2], AnimationModuleClass("NuvroEngine.Animations", "AnimatorControllerPlayable")))
        return nullptr;
    return method;
}

// Whether a delivery may go on: the animator still bound, the playable still in the graph
// it was in when the delivery began.
struct DeliveryGuard
{
    // An ID instead of a pointer, so a destroyed animator shows up as a failed lookup and not as
    // an access to freed memory.
    int32_t animatorID = 0;
    HPlayable playable;
    // Only compared, never dereferenced, so it does no harm if the graph itself has gone.
    PlayableGraph* graph = nullptr;

    DeliveryGuard(AnimatorComponent& animator, AnimatorControllerPlayable& controller)
        : animatorID(animator.GetInstanceID()), playable(controller.GetHandle()), graph(controller.GetGraph())
    {
    }
    bool IsValid() const
    {
        AnimatorComponent* animator = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(animatorID));
        Playable* live = playable.Resolve();
        // The null tests come first because the later ones use the pointers. A playable that now
        // belongs to another graph ends the delivery even though its handle still resolves.
        return animator != nullptr && animator->IsInitialized() && live != nullptr && !live->IsMarkedDestroyed() && live->GetGraph() == graph;
    }
};

// The behaviour indices the controller lists for the key; empty when it lists none.
const StateRange* FindBehaviourRange(const StateMachineBehaviourVectorDescription& ranges, uint32_t stateID, int32_t layer)
{
    // State and layer must both match, since the same state ID may be listed for another layer
    // with a different range. The first match is taken.
    for (const std::pair<StateKey, StateRange>& pair : ranges.m_StateMachineBehaviourRanges)
        if (pair.first.m_StateID == stateID && pair.first.m_LayerIndex == layer)
            return &pair.second;
    return nullptr;
}

const StateMachineBehaviourVectorDescription* BehaviourRangesOf(const AnimatorControllerPlayable& playable)
{
    // The cast also gives null for a controller of another source type; it then has no ranges and
    // its behaviours get no messages.
    const RuntimeAnimatorControllerSource* source = dynamic_cast<const RuntimeAnimatorControllerSource*>(playable.GetAnimatorController());
    RuntimeAnimatorController* controller = source != nullptr ? source->GetController() : nullptr;
    return controller != nullptr ? controller->GetBehaviourRanges() : nullptr;
}

// Calls the behaviours of one range in listed order. A non-null state selects the arguments
// animator, state, layer; a null one selects animator, path hash. An exception in one behaviour
// does not stop those after it.
bool DeliverToBehaviours(AnimatorComponent& animator, AnimatorControllerPlayable& playable, uint32_t stateID, int32_t layer, const AnimatorStateInfo* state,
                         uint32_t pathHash, uint32_t bit)
{
    const StateMachineBehaviourVectorDescription* ranges = BehaviourRangesOf(playable);
    if (ranges == nullptr)
        return false;
    const StateRange* range = FindBehaviourRange(*ranges, stateID, layer);
    if (range == nullptr)
        return false;
    const int slot = StateMachineMessageSlot(bit);
    const DeliveryGuard guard(animator, playable);
    // The behaviours may change the playable's list: the delivery walks a copy.
    const dynamic_array<int32_t> behaviours = playable.GetStateMachineBehaviours();
    // A local that lives through the whole loop, because its address is handed to the call as the
    // optional last argument.
    const HPlayable handle = playable.GetHandle();
    const ScriptingObjectPtr animatorObject = Scripting::GetScriptingWrapper(&animator);
    const int32_t animatorID = animator.GetInstanceID();
    bool received = false;
    for (uint32_t i = 0; i < range->m_Count; ++i)
    {
        if (!guard.IsValid())
            break;
        // Added in 64 bits so the sum can't wrap: start 4294967295 with i = 1 gives 4294967296,
        // which fails the bounds test, where 32 bits would give index 0.
        const uint64_t entry = uint64_t(range->m_StartIndex) + i;
        if (entry >= ranges->m_StateMachineBehaviourIndices.size())
            break;
        // The lookup has two steps: the range gives positions in the index list, and the values
        // there index the playable's behaviours. With start 4 and count 2, positions 4 and 5 are
        // read; if they hold 7 and 1, behaviours[7] is called before behaviours[1].
        const uint32_t index = ranges->m_StateMachineBehaviourIndices[size_t(entry)];
        // Skips this entry only, since later ones may still lie inside the list.
        if (index >= behaviours.size())
            continue;
        // The list holds instance IDs, so a behaviour destroyed by an earlier callback is looked
        // up afresh and skipped.
        Object* object = Object::IDToPointer(behaviours[index]);
        if (object == nullptr || !IsObjectNovaBehaviour(object))
            continue;
        NovaBehaviour& behaviour = *static_cast<NovaBehaviour*>(object);
        const ScriptingObjectPtr instance = behaviour.GetInstance();
        if (instance == nullptr || !behaviour.GetEnabled())
            continue;
        if (slot < 0)
        {
            WarningStringObject(FormatString("Unknow Message ID: %x", bit).c_str(), animatorID);
            continue;
        }
        const NovaScriptCache* cache = behaviour.GetCache();
        // Null when the script class has no accepted method for this message, which is the
        // ordinary case for messages it doesn't handle.
        const ScriptingMethodPtr method = cache != nullptr ? cache->GetMethod(slot) : nullptr;
        if (method == nullptr)
            continue;
        ScriptMethodCall call(instance, method);
        call.contextInstanceID = behaviour.GetInstanceID();
        call.AddObject(animatorObject);
        if (state != nullptr)
        {
            call.AddStruct(state);
            call.AddInt(layer);
        }
        else
            call.AddInt(int32_t(pathHash));
        // At this point a state message has 3 arguments and a state machine message 2. A method
        // with 4 or 3 parameters respectively gets the playable's handle as well; the shorter
        // forms are called as they are.
        if (method->ParameterCount() == call.GetArgumentCount() + 1)
            call.AddStruct(&handle);
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
        received = received || exception == nullptr;
    }
    return received;
}

// Holds an ID and a handle instead of pointers, so it may outlive both the animator and the
// playable; each send resolves them again and does nothing once either is gone.
class AnimatorBehaviourHost final : public kolvex::animation::StateMachineBehaviourHost
{
public:
    AnimatorBehaviourHost(AnimatorComponent& animator, AnimatorControllerPlayable& playable) : m_AnimatorID(animator.GetInstanceID()), m_Playable(playable.GetHandle())
    {
    }
    bool IsAnimatorValid() override
    {
        AnimatorComponent* animator = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(m_AnimatorID));
        return animator != nullptr && animator->IsInitialized() && Playable() != nullptr;
    }
    // The layer is part of the key that finds the behaviours, so it has to be set before the enter
    // or exit it belongs to; until then layer 0 is used.
    void SetLayer(int32_t layer) override { m_Layer = layer; }
    void OnStateMachineEnter(uint32_t fullPathID) override { Send(fullPathID, kStateMachineMessageEnter); }
    void OnStateMachineExit(uint32_t fullPathID) override { Send(fullPathID, kStateMachineMessageExit); }

private:
    AnimatorControllerPlayable* Playable() const
    {
        ::Playable* live = m_Playable.Resolve();
        // Null as well for a playable that is marked destroyed but still resolves, and for one
        // that isn't a controller playable.
        return live != nullptr && !live->IsMarkedDestroyed() ? dynamic_cast<AnimatorControllerPlayable*>(live) : nullptr;
    }
    void Send(uint32_t pathHash, uint32_t bit)
    {
        AnimatorComponent* animator = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(m_AnimatorID));
        AnimatorControllerPlayable* playable = Playable();
        if (animator == nullptr || playable == nullptr || !animator->HasStateMachineBehaviours())
            return;
        // The earlier value is put back afterwards instead of zero, so a send nested in another
        // delivery leaves the outer restriction in force.
        const uint32_t previous = SetExecutionRestrictions(kBehaviourDestructionRestriction);
        SendStateMachineMessage(*animator, *playable, pathHash, m_Layer, bit);
        SetExecutionRestrictions(previous);
    }

    int32_t m_AnimatorID;
    HPlayable m_Playable;
    int32_t m_Layer = 0;
};
} // namespace

void RegisterStateMachineBehaviourMessages()
{
    for (int i = 0; i < 5; ++i)
        RegisterScriptMessage(kStateMachineMessageFirstSlot + i, &CheckStateMessage, kMessageNames[i]);
    for (int i = 5; i < 7; ++i)
        RegisterScriptMessage(kStateMachineMessageFirstSlot + i, &CheckStateMachineMessage, kMessageNames[i]);
}

void UnregisterStateMachineBehaviourMessages()
{
    // A null check and a null name take the place of the entries in all seven slots.
    for (int i = 0; i < 7; ++i)
        RegisterScriptMessage(kStateMachineMessageFirstSlot + i, nullptr, nullptr);
}

int StateMachineMessageSlot(uint32_t bit)
{
    // Matches single bits only: 16 gives slot 25, while 0, 48 (two bits) and 128 fall through to
    // -1.
    for (int i = 0; i < 7; ++i)
        if (bit == (1u << i))
            return kStateMachineMessageFirstSlot + i;
    return -1;
}

bool SendStateMessage(AnimatorComponent& animator, AnimatorControllerPlayable& playable, const AnimatorStateInfo& state, int32_t layer, uint32_t bit)
{
    // The full path hash is the lookup key. The path hash argument stays 0 because it is read only
    // when there is no state record.
    return DeliverToBehaviours(animator, playable, uint32_t(state.fullPathHash), layer, &state, 0, bit);
}

bool SendStateMachineMessage(AnimatorComponent& animator, AnimatorControllerPlayable& playable, uint32_t pathHash, int32_t layer, uint32_t bit)
{
    // The path hash serves twice, as the lookup key and as the int the script method receives; the
    // null state selects that argument form.
    return DeliverToBehaviours(animator, playable, pathHash, layer, nullptr, pathHash, bit);
}

// Goes through controllers, then layers, then three groups of states, and sends the recorded bits
// that are also in the mask.
bool DispatchBehaviours(AnimatorComponent& animator, uint32_t mask, int layerFilter)
{
    if (!animator.HasStateMachineBehaviours())
        return false;
    const int32_t animatorID = animator.GetInstanceID();
    // Handles are gathered up front because a callback may change the animator's list of
    // controllers while they are being worked through.
    std::vector<HPlayable> controllers;
    for (AnimatorControllerPlayable* controller : animator.GetOutputs().GetControllers())
        if (controller != nullptr)
            controllers.push_back(controller->GetHandle());
    const uint32_t previous = SetExecutionRestrictions(kBehaviourDestructionRestriction);
    bool received = false;
    for (const HPlayable& handle : controllers)
    {
        AnimatorComponent* self = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(animatorID));
        // Without a bound animator no controller is left to serve, so the loop ends; a playable
        // that has gone, below, only skips its own turn.
        if (self == nullptr || !self->IsInitialized())
            break;
        Playable* live = handle.Resolve();
        AnimatorControllerPlayable* playable = live != nullptr && !live->IsMarkedDestroyed() ? dynamic_cast<AnimatorControllerPlayable*>(live) : nullptr;
        if (playable == nullptr || playable->GetAnimatorController() == nullptr || playable->GetStateMachineBehaviours().empty() ||
            playable->GetControllerMemory() == nullptr)
            continue;
        const DeliveryGuard guard(*self, *playable);
        const int layers = playable->GetLayerCount();
        for (int layer = 0; layer < layers && guard.IsValid(); ++layer)
        {
            if (layerFilter != -1 && layer != layerFilter)
                continue;
            // A copy, taken before the record is consumed, so the loops below keep working from
            // unchanged masks.
            const AnimatorLayerMessages messages = playable->GetLayerMessages(layer);
            // The state each group goes to: the current state (or the one left when a
            // transition completed), the interrupted one, the next one (or the current one
            // when the transition completed in the step).
            const int slots[3] = {messages.transitionCompleted ? kStateSlotExit : kStateSlotCurrent, kStateSlotInterrupted,
                                  messages.transitionCompleted ? kStateSlotCurrent : kStateSlotNext};
            // Consumed before the first callback, so a callback that leads to another dispatch
            // doesn't get the same messages again. Only the bits of the mask are named here; the
            // rest are left for a dispatch that asks for them.
            playable->ConsumeLayerMessages(layer, int32_t(mask));
            for (int group = 0; group < 3; ++group)
            {
                if (!guard.IsValid())
                    break;
                const uint32_t bits = uint32_t(messages.masks[group]) & mask;
                if (bits == 0)
                    continue;
                AnimatorStateInfo state;
                // A slot without state information drops its group, whose bits are already
                // consumed by then.
                if (!playable->GetAnimatorStateInfoAt(layer, slots[group], state))
                    continue;
                // Goes from the lowest bit up, so enter is sent before update: bits 5 sends 1,
                // passes over 2, sends 4 and stops at 8. The send stands to the left of the || so
                // that it still runs once something was received.
                for (uint32_t bit = 1; bit <= bits && guard.IsValid(); bit <<= 1)
                    if ((bits & bit) != 0)
                        received = SendStateMessage(*self, *playable, state, layer, bit) || received;
            }
        }
    }
    // The breaks above leave only the loops, so the previous restriction is restored on those
    // paths too.
    SetExecutionRestrictions(previous);
    return received;
}

kolvex::animation::StateMachineBehaviourHost* CreateStateMachineBehaviourHost(AnimatorComponent& animator, AnimatorControllerPlayable& playable)
{
    // The caller owns the host and returns it through DestroyStateMachineBehaviourHost, which
    // frees it under the same memory label.
    return NuvroNew<AnimatorBehaviourHost>(kMemAnimation, animator, playable);
}

void DestroyStateMachineBehaviourHost(kolvex::animation::StateMachineBehaviourHost* host)
{
    if (host != nullptr)
        NuvroDelete(host, kMemAnimation);
}
