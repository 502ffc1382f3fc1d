/*
 * Lists the terrain data calls by script method, parameter text, C++ signature and engine
 * function. GetBoundaryValue's enum crosses as int32_t, the alphamap resolution comes back as a
 * float, and get_size_Injected hands its result back through the Vector3f pointer.
 */
#pragma once
// The internal calls of the script class NuvroEngine.TerrainData.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TERRAIN_DATA_CALLS(X) \
    X(Internal_Create, "(NuvroEngine.TerrainData)", void(ScriptRuntime::Object*), TerrainData_Internal_Create) \
    X(GetBoundaryValue, "(NuvroEngine.TerrainData/BoundaryValueType)", int32_t(int32_t), TerrainData_GetBoundaryValue) \
    X(get_size_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, Vector3f*), TerrainData_get_size_Injected) \
    X(GetAlphamapResolutionInternal, "()", float(ScriptRuntime::Object*), TerrainData_GetAlphamapResolutionInternal)

NUVRO_SCRIPT_CALLS(TerrainDataCalls, "NuvroEngine.TerrainData", NUVRO_TERRAIN_DATA_CALLS)
