/*
 * Lists the five terrain calls, each row pairing a script method and its parameter text with a C++
 * signature and engine function. Instance methods take the script object first, so SetNeighbors
 * passes five objects for four script parameters; get_activeTerrains takes none.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Terrain.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TERRAIN_CALLS(X) \
    X(get_terrainData, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Terrain_get_terrainData) \
    X(get_allowAutoConnect, "()", bool(ScriptRuntime::Object*), Terrain_get_allowAutoConnect) \
    X(get_groupingID, "()", int32_t(ScriptRuntime::Object*), Terrain_get_groupingID) \
    X(SetNeighbors, "(NuvroEngine.Terrain,NuvroEngine.Terrain,NuvroEngine.Terrain,NuvroEngine.Terrain)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*), Terrain_SetNeighbors) \
    X(get_activeTerrains, "()", ScriptRuntime::Object*(), Terrain_get_activeTerrains)

NUVRO_SCRIPT_CALLS(TerrainCalls, "NuvroEngine.Terrain", NUVRO_TERRAIN_CALLS)
