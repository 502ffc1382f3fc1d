#pragma once
// The bridge from the native tilemap to its tile assets, which are script objects
// derived from TileBase. A call finds the override of "GetTileData",
// "GetTileAnimationData" or "StartUp" in the asset's class or a class between it and
// TileBase (TileBase's own answer is never called), hands it the cell and the one
// shared ITilemap object pointed at the calling tilemap, and turns the answer into the
// native record. A missing asset, script instance or override fails silently; an
// exception is logged with the call's prefix and fails the call.

#include <cstdint>

#include "Modules/Grid/Vector3Int.h"
#include "Modules/Tilemap/TileAssetCalls.h"
#include "Modules/Tilemap/TilemapTypes.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

class GameObject;
class Tilemap;

namespace TilemapScripting
{
// The script TileData record as "GetTileData" fills it, with the values it holds
// before the call.
struct ScriptTileData
{
    ScriptRuntime::Ref<ScriptRuntime::Object> sprite;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ScriptRuntime::Ref<ScriptRuntime::Object> gameObject;
    int32_t flags = 0;
    int32_t colliderType = 0;
};
// The script TileAnimationData record as "GetTileAnimationData" fills it.
struct ScriptTileAnimationData
{
    // An array of sprites, or null.
    ScriptRuntime::Ref<ScriptRuntime::Object> animatedSprites;
    float speed = 1.0f;
    float timeOffset = 0.0f;
};

bool CallGetTileData(const Vector3Int& position, int32_t tileAssetID, Tilemap& tilemap, TileData& data);
bool CallGetTileAnimationData(const Vector3Int& position, int32_t tileAssetID, Tilemap& tilemap, TileAnimationAnswer& animation);
// The result tells whether the call ran without an exception; the tilemap ignores it.
bool CallStartUp(const Vector3Int& position, int32_t tileAssetID, Tilemap& tilemap, GameObject* instance);

// The shared ITilemap object pointed at the tilemap; null when the script class makes
// none.
ScriptingObjectPtr GetITilemap(Tilemap& tilemap);
// Forgets the shared object (before the script domain unloads).
void ResetITilemap();

void ConvertTileData(const ScriptTileData& source, TileData& data);
void ConvertTileAnimationData(const ScriptTileAnimationData& source, TileAnimationAnswer& animation);
} // namespace TilemapScripting

// The tilemap's calls on its assets, answered by the functions above.
TileAssetCalls& GetScriptTileAssetCalls();
