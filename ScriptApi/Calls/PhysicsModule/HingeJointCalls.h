/*
 * Sets a hinge joint's limits and switches its motor, limits and spring on or off from scripts;
 * limit values and the flag that enables them are separate calls.
 */
#pragma once
// The internal calls of the script class NuvroEngine.HingeJoint.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_HINGE_JOINT_CALLS(X) \
    X(set_limits_Injected, "(NuvroEngine.JointLimits&)", void(ScriptRuntime::Object*, const JointLimits*), HingeJoint_set_limits_Injected) \
    X(set_useMotor, "(System.Boolean)", void(ScriptRuntime::Object*, bool), HingeJoint_set_useMotor) \
    X(set_useLimits, "(System.Boolean)", void(ScriptRuntime::Object*, bool), HingeJoint_set_useLimits) \
    X(set_useSpring, "(System.Boolean)", void(ScriptRuntime::Object*, bool), HingeJoint_set_useSpring)

// JointLimits is read through a const pointer.
NUVRO_SCRIPT_CALLS(HingeJointCalls, "NuvroEngine.HingeJoint", NUVRO_HINGE_JOINT_CALLS)
