#pragma once
// The internal calls of the script class NuvroEngine.Tilemaps.Tilemap.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TILEMAP_CALLS(X) \
    X(RefreshTile_Injected, "(NuvroEngine.Vector3Int&)", void(ScriptRuntime::Object*, const NuvroEngine::Vector3Int*), Tilemap_RefreshTile_Injected)

NUVRO_SCRIPT_CALLS(TilemapCalls, "NuvroEngine.Tilemaps.Tilemap", NUVRO_TILEMAP_CALLS)
