/*
 * Lets scripts read and steer a 3D rigid body: velocities, drag, pose, kinematic and gravity
 * flags, sleep state, forces and torque. Vectors and quaternions cross by pointer, const when the
 * engine reads them and writable when it fills them in, while floats and bools go by value. Some
 * settings run one way in this list: mass can only be read, and gravity use, frozen rotation and
 * centre of mass can only be set.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Rigidbody.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_RIGIDBODY_CALLS(X) \
    X(get_velocity_Injected, "", void(ScriptRuntime::Object*, Vector3f*), Rigidbody_get_velocity_Injected) \
    X(set_velocity_Injected, "", void(ScriptRuntime::Object*, const Vector3f*), Rigidbody_set_velocity_Injected) \
    X(get_angularVelocity_Injected, "", void(ScriptRuntime::Object*, Vector3f*), Rigidbody_get_angularVelocity_Injected) \
    X(set_angularVelocity_Injected, "", void(ScriptRuntime::Object*, const Vector3f*), Rigidbody_set_angularVelocity_Injected) \
    X(get_drag, "()", float(ScriptRuntime::Object*), Rigidbody_get_drag) \
    X(set_drag, "(System.Single)", void(ScriptRuntime::Object*, float), Rigidbody_set_drag) \
    X(get_angularDrag, "()", float(ScriptRuntime::Object*), Rigidbody_get_angularDrag) \
    X(set_angularDrag, "(System.Single)", void(ScriptRuntime::Object*, float), Rigidbody_set_angularDrag) \
    X(get_mass, "()", float(ScriptRuntime::Object*), Rigidbody_get_mass) \
    X(set_useGravity, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Rigidbody_set_useGravity) \
    X(set_freezeRotation, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Rigidbody_set_freezeRotation) \
    X(get_isKinematic, "()", bool(ScriptRuntime::Object*), Rigidbody_get_isKinematic) \
    X(set_isKinematic, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Rigidbody_set_isKinematic) \
    X(set_centerOfMass_Injected, "", void(ScriptRuntime::Object*, const Vector3f*), Rigidbody_set_centerOfMass_Injected) \
    X(get_position_Injected, "", void(ScriptRuntime::Object*, Vector3f*), Rigidbody_get_position_Injected) \
    X(set_position_Injected, "", void(ScriptRuntime::Object*, const Vector3f*), Rigidbody_set_position_Injected) \
    X(get_rotation_Injected, "", void(ScriptRuntime::Object*, Quaternionf*), Rigidbody_get_rotation_Injected) \
    X(set_rotation_Injected, "", void(ScriptRuntime::Object*, const Quaternionf*), Rigidbody_set_rotation_Injected) \
    X(MovePosition_Injected, "", void(ScriptRuntime::Object*, const Vector3f*), Rigidbody_MovePosition_Injected) \
    X(MoveRotation_Injected, "", void(ScriptRuntime::Object*, const Quaternionf*), Rigidbody_MoveRotation_Injected) \
    X(IsSleeping, "()", bool(ScriptRuntime::Object*), Rigidbody_IsSleeping) \
    X(WakeUp, "()", void(ScriptRuntime::Object*), Rigidbody_WakeUp) \
    X(AddForce_Injected, "(NuvroEngine.Vector3&,NuvroEngine.ForceMode)", void(ScriptRuntime::Object*, const Vector3f*, int32_t), Rigidbody_AddForce_Injected) \
    X(AddTorque_Injected, "(NuvroEngine.Vector3&,NuvroEngine.ForceMode)", void(ScriptRuntime::Object*, const Vector3f*, int32_t), Rigidbody_AddTorque_Injected) \
    X(AddForceAtPosition_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&,NuvroEngine.ForceMode)", void(ScriptRuntime::Object*, const Vector3f*, const Vector3f*, int32_t), Rigidbody_AddForceAtPosition_Injected)

// set_position_Injected and MovePosition_Injected have identical signatures, as do
// set_rotation_Injected and MoveRotation_Injected, so neither the compiler nor a lookup by
// signature would notice their engine functions being exchanged. AddForceAtPosition_Injected takes
// two Vector3f pointers in a row, which only their order tells apart. ScriptCallListsTest looks
// each row up by name and signature, so a signature changed here must change where the call is
// registered too.
NUVRO_SCRIPT_CALLS(RigidbodyCalls, "NuvroEngine.Rigidbody", NUVRO_RIGIDBODY_CALLS)
