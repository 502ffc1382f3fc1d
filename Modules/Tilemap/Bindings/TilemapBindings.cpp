#include "Modules/Tilemap/Bindings/TilemapBindings.h"

#include <cstdint>
#include <cstring>

#include "Modules/Tilemap/Bindings/TilemapScripting.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"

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
    if (tilemap == nullptr || position == nullptr)
        Scripting::RaiseException(Scripting::CreateNullReferenceException());
    int32_t cell[3];
    std::memcpy(cell, position, sizeof(cell));
    tilemap->RefreshTile(Vector3Int(cell[0], cell[1], cell[2]));
}

const InternalCallEntry kTilemapCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Tilemaps.Tilemap::RefreshTile_Injected", Tilemap_RefreshTile_Injected),
};

struct TilemapCallsRegistrar
{
    TilemapCallsRegistrar() { AddInternalCallRegistrar(&RegisterTilemapInternalCalls); }
} s_TilemapCallsRegistrar;
} // namespace

void RegisterTilemapInternalCalls()
{
    RegisterInternalCalls(kTilemapCalls, sizeof(kTilemapCalls) / sizeof(kTilemapCalls[0]));
    SetTileAssetCalls(&GetScriptTileAssetCalls());
}
