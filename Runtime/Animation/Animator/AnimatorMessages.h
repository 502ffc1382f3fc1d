#pragma once
// The messages the animator sends its game object's components during the frame.

#include "Runtime/BaseClasses/EngineMessage.h"

// "OnAnimatorMove": a component that handles it takes the root motion over.
const EngineMessage& GetAnimatorMoveMessage();
// "OnAnimatorIK" (the layer index, an int): a component that handles it sets its goals for
// that IK pass.
const EngineMessage& GetAnimatorIKMessage();
