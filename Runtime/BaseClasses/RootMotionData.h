#pragma once
// The root motion an animator hands to the components of its game object once per
// evaluation ("OnAnimatorMoveBuiltin"): the frame's change of position, the rotation the
// root should take, how much gravity still acts on it (1: all of it) and whether a
// component has applied the motion already. The first component to apply it sets the flag.

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition{0, 0, 0};
    Quaternionf targetRotation{0, 0, 0, 1};
    float gravityWeight = 1.0f;
    bool didApply = false;
};

inline EngineMessage g_AnimatorMoveBuiltinMessage{"OnAnimatorMoveBuiltin", 0, GetCoreValueType("RootMotionData")};

inline const EngineMessage& GetAnimatorMoveBuiltinMessage() { return g_AnimatorMoveBuiltinMessage; }
