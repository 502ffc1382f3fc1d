/*
 * Moves and configures a 2D body from scripts: position, rotation, velocities, mass, gravity
 * scale, body type and forces. The instance comes first in C++ but not in the parameter text, so
 * AddForce_Injected lists two parameters and takes three arguments. Vectors cross by pointer, and
 * single floats by value.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Rigidbody2D.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_RIGIDBODY2_D_CALLS(X) \
    X(get_position_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, Vector2f*), Rigidbody2D_get_position_Injected) \
    X(set_position_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, const Vector2f*), Rigidbody2D_set_position_Injected) \
    X(get_rotation, "()", float(ScriptRuntime::Object*), Rigidbody2D_get_rotation) \
    X(set_rotation, "(System.Single)", void(ScriptRuntime::Object*, float), Rigidbody2D_set_rotation) \
    X(MoveRotation, "(System.Single)", void(ScriptRuntime::Object*, float), Rigidbody2D_MoveRotation) \
    X(get_velocity_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, Vector2f*), Rigidbody2D_get_velocity_Injected) \
    X(set_velocity_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, const Vector2f*), Rigidbody2D_set_velocity_Injected) \
    X(get_angularVelocity, "()", float(ScriptRuntime::Object*), Rigidbody2D_get_angularVelocity) \
    X(set_angularVelocity, "(System.Single)", void(ScriptRuntime::Object*, float), Rigidbody2D_set_angularVelocity) \
    X(get_mass, "()", float(ScriptRuntime::Object*), Rigidbody2D_get_mass) \
    X(set_mass, "(System.Single)", void(ScriptRuntime::Object*, float), Rigidbody2D_set_mass) \
    X(set_gravityScale, "(System.Single)", void(ScriptRuntime::Object*, float), Rigidbody2D_set_gravityScale) \
    X(set_bodyType, "(NuvroEngine.RigidbodyType2D)", void(ScriptRuntime::Object*, int32_t), Rigidbody2D_set_bodyType) \
    X(AddForce_Injected, "(NuvroEngine.Vector2&,NuvroEngine.ForceMode2D)", void(ScriptRuntime::Object*, const Vector2f*, int32_t), Rigidbody2D_AddForce_Injected)

// Rotation is one float here, unlike the quaternion used for Rigidbody. The enums RigidbodyType2D
// and ForceMode2D both become int32_t, so the C++ types cannot tell them apart; only the parameter
// text names the enum that is expected.
NUVRO_SCRIPT_CALLS(Rigidbody2DCalls, "NuvroEngine.Rigidbody2D", NUVRO_RIGIDBODY2_D_CALLS)
