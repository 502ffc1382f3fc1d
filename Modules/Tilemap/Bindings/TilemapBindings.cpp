/*
 * Gives scripts their tile refresh call and hooks its registration, together with that of the tile
 * asset calls, into the script runtime's start through a static object.
 */
#include "Modules/Tilemap/Bindings/TilemapBindings.h"

#include <cstdint>
#include <cstring>

#include "Modules/Tilemap/Bindings/TilemapScripting.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "ScriptApi/Calls/TilemapModule/TilemapCalls.h"

// The scripts' cell position: three signed 32-bit integers, as the native one.
namespace NuvroEngine
{
struct Vector3Int;
}

namespace
{
void Tilemap_RefreshTile_Injected(ScriptingObjectPtr self, const NuvroEngine::Vector3Int* position)
{
    Tilemap* tilemap = Scripting::GetNativeOrNull<Tilemap>(self);
    // A missing native tilemap and a null position raise the same script exception. The code below
    // relies on the raise not returning.
    if (tilemap == nullptr || position == nullptr)
        Scripting::RaiseException(Scripting::CreateNullReferenceException());
    int32_t cell[3];
    // The script type is only declared here, so its 12 bytes are copied instead of its members
    // being read.
    std::memcpy(cell, position, sizeof(cell));
    tilemap->RefreshTile(Vector3Int(cell[0], cell[1], cell[2]));
}

struct TilemapCallsRegistrar
{
    TilemapCallsRegistrar() { AddInternalCallRegistrar(&RegisterTilemapInternalCalls); }
} s_TilemapCallsRegistrar;
} // namespace

void RegisterTilemapInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(TilemapCalls, NUVRO_TILEMAP_CALLS);
    SetTileAssetCalls(&GetScriptTileAssetCalls());
}
