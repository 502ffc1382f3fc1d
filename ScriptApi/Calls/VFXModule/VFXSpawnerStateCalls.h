/*
 * Lists the calls on a native spawner state. Each takes the native pointer as int64_t rather than
 * a script object, so the caller must hold a live pointer.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Experimental.VFX.VFXSpawnerState.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_VFX_SPAWNER_STATE_CALLS(X) \
    X(Internal_Destroy, "(System.IntPtr)", void(int64_t), VFXSpawnerState_Internal_Destroy) \
    X(Internal_GetPlaying, "(System.IntPtr)", bool(int64_t), VFXSpawnerState_GetPlaying) \
    X(Internal_SetPlaying, "(System.IntPtr,System.Boolean)", void(int64_t, bool), VFXSpawnerState_SetPlaying) \
    X(Internal_GetSpawnCount, "(System.IntPtr)", float(int64_t), VFXSpawnerState_GetSpawnCount) \
    X(Internal_SetSpawnCount, "(System.IntPtr,System.Single)", void(int64_t, float), VFXSpawnerState_SetSpawnCount) \
    X(Internal_GetDeltaTime, "(System.IntPtr)", float(int64_t), VFXSpawnerState_GetDeltaTime) \
    X(Internal_GetTotalTime, "(System.IntPtr)", float(int64_t), VFXSpawnerState_GetTotalTime)

// The Internal_ prefix belongs to the script names; apart from Internal_Destroy, the engine
// functions go without it. Delta time and total time have no setter.
NUVRO_SCRIPT_CALLS(VFXSpawnerStateCalls, "NuvroEngine.Experimental.VFX.VFXSpawnerState", NUVRO_VFX_SPAWNER_STATE_CALLS)
