/*
 * Configures the settings common to 3D joints from scripts: the connected body, axis, anchors,
 * collision and break thresholds. The connected body and the connected anchor can also be read
 * back; the other settings are write-only in this list.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Joint.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_JOINT_CALLS(X) \
    X(get_connectedBody, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Joint_get_connectedBody) \
    X(set_connectedBody, "(NuvroEngine.Rigidbody)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Joint_set_connectedBody) \
    X(set_axis_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*), Joint_set_axis_Injected) \
    X(set_anchor_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*), Joint_set_anchor_Injected) \
    X(set_connectedAnchor_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*), Joint_set_connectedAnchor_Injected) \
    X(get_connectedAnchor_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, Vector3f*), Joint_get_connectedAnchor_Injected) \
    X(set_autoConfigureConnectedAnchor, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Joint_set_autoConfigureConnectedAnchor) \
    X(set_enableCollision, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Joint_set_enableCollision) \
    X(set_breakForce, "(System.Single)", void(ScriptRuntime::Object*, float), Joint_set_breakForce) \
    X(set_breakTorque, "(System.Single)", void(ScriptRuntime::Object*, float), Joint_set_breakTorque)

// In set_connectedBody both C++ arguments are ScriptRuntime::Object*, the joint first and the body
// second. Only the parameter text says that the second is a Rigidbody, so keep it exact when
// editing the row.
NUVRO_SCRIPT_CALLS(JointCalls, "NuvroEngine.Joint", NUVRO_JOINT_CALLS)
