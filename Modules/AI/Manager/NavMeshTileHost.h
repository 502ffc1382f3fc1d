#pragma once
// What the navigation manager offers the carving of its tiles: the loaded tiles with their
// uncarved data, the surfaces' build settings and transforms, and the three ways to change
// a tile in the navigation mesh. A tile is named by its surface and its index within the
// surface's loaded data.

#include <cstdint>

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NavMeshTileBounds
{
    MinMaxAABB bounds;  // from the tile header, in the surface's space
    int32_t surfaceID;
    int32_t tileIndex;
};

class NavMeshTileHost
{
public:
    virtual ~NavMeshTileHost() = default;

    // Every loaded tile, ordered by surface, then by tile index.
    virtual void CollectTileBounds(dynamic_array<NavMeshTileBounds>& tiles) const = 0;
    // The uncarved data of the tile; null when no surface has the ID or it has no such tile.
    virtual const unsigned char* GetTileData(int32_t surfaceID, int32_t tileIndex, int32_t* size) const = 0;
    // Null when no surface has the ID.
    virtual const NavMeshBuildSettings* GetSurfaceBuildSettings(int32_t surfaceID) const = 0;
    virtual bool GetSurfaceTransform(int32_t surfaceID, Vector3f* position, Quaternionf* rotation) const = 0;

    // Takes the tile out of the navigation mesh (nothing when it is not there).
    virtual void RemoveTile(int32_t surfaceID, int32_t tileIndex) = 0;
    // Puts the uncarved data back in place of whatever the mesh holds for the tile.
    virtual void RestoreTile(int32_t surfaceID, int32_t tileIndex) = 0;
    // Adds carved data as the tile; the host owns it from then on (memory label "AI") and
    // frees it when adding fails.
    virtual void ReplaceTile(int32_t surfaceID, int32_t tileIndex, unsigned char* data, int32_t size) = 0;
};
