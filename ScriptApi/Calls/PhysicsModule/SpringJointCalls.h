#pragma once
// The internal calls of the script class NuvroEngine.SpringJoint.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SPRING_JOINT_CALLS(X) \
    X(set_spring, "(System.Single)", void(ScriptRuntime::Object*, float), SpringJoint_set_spring) \
    X(set_damper, "(System.Single)", void(ScriptRuntime::Object*, float), SpringJoint_set_damper) \
    X(set_maxDistance, "(System.Single)", void(ScriptRuntime::Object*, float), SpringJoint_set_maxDistance)

NUVRO_SCRIPT_CALLS(SpringJointCalls, "NuvroEngine.SpringJoint", NUVRO_SPRING_JOINT_CALLS)
