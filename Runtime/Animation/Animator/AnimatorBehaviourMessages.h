#pragma once
// The messages of state machine behaviours: the script methods "OnStateEnter",
// "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK" (animator, state record, layer
// and optionally the controller playable) and "OnStateMachineEnter", "OnStateMachineExit"
// (animator, path hash and optionally the controller playable), found once per script
// class in the script cache's module slots 21 to 27, and their delivery to the behaviours
// a controller lists for a state.
//
// Delivery runs on the main thread between the passes' jobs. A callback may unbind or
// destroy the animator, or rebuild its graph: every loop re-checks before the next call.

#include <cstdint>

#include "Runtime/Animation/Director/AnimatorInfo.h"
#include "Runtime/Director/Core/PlayableHandles.h"

class AnimatorComponent;
class AnimatorControllerPlayable;
namespace kolvex
{
namespace animation
{
class StateMachineBehaviourHost;
}
} // namespace kolvex

enum StateMachineMessageBit : uint32_t
{
    kStateMessageEnter = 1,
    kStateMessageExit = 2,
    kStateMessageUpdate = 4,
    kStateMessageMove = 8,
    kStateMessageIK = 16,
    kStateMachineMessageEnter = 32,
    kStateMachineMessageExit = 64,
};

// The script cache slot of the first message ("OnStateEnter"); the others follow in the
// order of the bits.
constexpr int kStateMachineMessageFirstSlot = 21;

// The seven names with their signature checks in the script host's message table, and out
// again. A method of the name with another signature is left out silently, as is one that
// only the behaviours' own base class declares.
void RegisterStateMachineBehaviourMessages();
void UnregisterStateMachineBehaviourMessages();

// The script cache slot of a message bit; -1 for any other value.
int StateMachineMessageSlot(uint32_t bit);

// One message to the behaviours the controller lists for the state (state messages, with
// the state's record and layer) or for the sub-state machine (path hash). Whether any
// behaviour took it without an exception. An unknown bit logs "Unknow Message ID: %x" for
// each behaviour reached and delivers nothing.
bool SendStateMessage(AnimatorComponent& animator, AnimatorControllerPlayable& playable, const AnimatorStateInfo& state, int32_t layer, uint32_t bit);
bool SendStateMachineMessage(AnimatorComponent& animator, AnimatorControllerPlayable& playable, uint32_t pathHash, int32_t layer, uint32_t bit);

// The messages of `mask` for every layer (layerFilter -1) or one layer, from each controller
// playable's record of its last step, each delivered once. Whether some behaviour received one.
bool DispatchBehaviours(AnimatorComponent& animator, uint32_t mask, int layerFilter);

// The host a controller playable of the animator hands its state machines: sub-state
// machine enter and exit go to the behaviours; valid while the animator is bound and the
// playable lives.
kolvex::animation::StateMachineBehaviourHost* CreateStateMachineBehaviourHost(AnimatorComponent& animator, AnimatorControllerPlayable& playable);
void DestroyStateMachineBehaviourHost(kolvex::animation::StateMachineBehaviourHost* host);
