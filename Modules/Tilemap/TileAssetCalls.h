#pragma once
// The calls a tilemap makes on its tile assets, which are script objects: the data of
// a cell, the animation of a cell, and the start-up of a cell once its object is made.
// The scripting side installs its implementation; with none installed every asset
// answers nothing, so refreshed cells are cleared.

#include <vector>

#include "Modules/Grid/Vector3Int.h"
#include "Modules/Tilemap/TilemapTypes.h"

class GameObject;
class Object;
class Tilemap;

struct TileAnimationAnswer
{
    std::vector<PPtr<Object>> frames;
    float speed = 1.0f;
    float timeOffset = 0.0f;
};

class TileAssetCalls
{
public:
    virtual ~TileAssetCalls() = default;
    // False when the asset gives no data (no such method, a failure, an exception).
    virtual bool GetTileData(Object& asset, const Vector3Int& position, Tilemap& tilemap, TileData& data) = 0;
    // False when the cell has no animation.
    virtual bool GetTileAnimationData(Object& asset, const Vector3Int& position, Tilemap& tilemap, TileAnimationAnswer& answer) = 0;
    virtual void StartUp(Object& asset, const Vector3Int& position, Tilemap& tilemap, GameObject* instance) = 0;
    // Runs before the script domain unloads: script objects kept between calls go.
    virtual void ForgetScriptState() {}
};

void SetTileAssetCalls(TileAssetCalls* calls);
TileAssetCalls* GetTileAssetCalls();
