/*
 * Drives a character controller from scripts: a move call, the state that can be read after it,
 * and the shape and movement settings. Move_Injected takes its vector by const pointer and returns
 * an int32_t, the same type that get_collisionFlags returns. Velocity, grounded state and
 * collision flags can only be read through this list, while the settings come as getter and setter
 * pairs.
 */
#pragma once
// The internal calls of the script class NuvroEngine.CharacterController.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CHARACTER_CONTROLLER_CALLS(X) \
    X(Move_Injected, "(NuvroEngine.Vector3&)", int32_t(ScriptRuntime::Object*, const Vector3f*), CharacterController_Move_Injected) \
    X(get_velocity_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, Vector3f*), CharacterController_get_velocity_Injected) \
    X(get_isGrounded, "()", bool(ScriptRuntime::Object*), CharacterController_get_isGrounded) \
    X(get_collisionFlags, "()", int32_t(ScriptRuntime::Object*), CharacterController_get_collisionFlags) \
    X(get_radius, "()", float(ScriptRuntime::Object*), CharacterController_get_radius) \
    X(set_radius, "(System.Single)", void(ScriptRuntime::Object*, float), CharacterController_set_radius) \
    X(get_height, "()", float(ScriptRuntime::Object*), CharacterController_get_height) \
    X(set_height, "(System.Single)", void(ScriptRuntime::Object*, float), CharacterController_set_height) \
    X(get_center_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, Vector3f*), CharacterController_get_center_Injected) \
    X(set_center_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*), CharacterController_set_center_Injected) \
    X(get_slopeLimit, "()", float(ScriptRuntime::Object*), CharacterController_get_slopeLimit) \
    X(set_slopeLimit, "(System.Single)", void(ScriptRuntime::Object*, float), CharacterController_set_slopeLimit) \
    X(get_stepOffset, "()", float(ScriptRuntime::Object*), CharacterController_get_stepOffset) \
    X(set_stepOffset, "(System.Single)", void(ScriptRuntime::Object*, float), CharacterController_set_stepOffset) \
    X(get_skinWidth, "()", float(ScriptRuntime::Object*), CharacterController_get_skinWidth) \
    X(set_skinWidth, "(System.Single)", void(ScriptRuntime::Object*, float), CharacterController_set_skinWidth) \
    X(get_minMoveDistance, "()", float(ScriptRuntime::Object*), CharacterController_get_minMoveDistance) \
    X(set_minMoveDistance, "(System.Single)", void(ScriptRuntime::Object*, float), CharacterController_set_minMoveDistance) \
    X(get_detectCollisions, "()", bool(ScriptRuntime::Object*), CharacterController_get_detectCollisions) \
    X(set_detectCollisions, "(System.Boolean)", void(ScriptRuntime::Object*, bool), CharacterController_set_detectCollisions)

// The list's name is passed without parentheses, so the preprocessor does not expand it here and
// NUVRO_SCRIPT_CALLS can apply it to an X of its own. A row added at the end needs a backslash on
// the row before it. A line comment must not be put between the rows, because the backslash joins
// the lines first and the comment would swallow the rows that follow.
NUVRO_SCRIPT_CALLS(CharacterControllerCalls, "NuvroEngine.CharacterController", NUVRO_CHARACTER_CONTROLLER_CALLS)
