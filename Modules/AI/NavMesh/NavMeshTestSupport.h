#pragma once
// Test support of the navigation mesh: adds tiles made by the tile builder to a store.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"

// Adds the builder's tile to the surface (the store owns the block); returns the tile
// reference, 0 on failure.
inline NavMeshPolyRef AddBuiltTile(NavMesh& mesh, const NavMeshTileBuilder& builder, int32_t surfaceID, NavMeshStatus* status = nullptr)
{
    int32_t size = 0;
    unsigned char* data = builder.BuildOwned(&size);
    NavMeshPolyRef ref = 0;
    const NavMeshStatus result = mesh.AddTile(data, size, kTileFreeData, surfaceID, &ref);
    if (status)
        *status = result;
    if (NavMeshStatusFailed(result))
    {
        FreeLabeled(data, kMemAI);
        return 0;
    }
    return ref;
}

// Settings of a surface whose tile grid cells are 1 x 1 (six cells of the default cell
// size, which is 1 in float), so that CellTileBuilder's tiles of size 1 lie in the grid
// cells they name.
inline NavMeshBuildSettings UnitGridSettings()
{
    NavMeshBuildSettings settings;
    settings.tileSize = 6;
    return settings;
}

// A tile at grid (x, y) whose bounds are the unit cell [x, x + 1] x [y, y + 1] scaled by size.
inline NavMeshTileBuilder CellTileBuilder(int32_t x, int32_t y, float size = 1.0f, float height = 1.0f)
{
    NavMeshTileBuilder builder;
    builder.x = x;
    builder.y = y;
    builder.SetBounds(Vector3f(x * size, -height, y * size), Vector3f((x + 1) * size, height, (y + 1) * size));
    return builder;
}

// The links of a polygon or connection, in list order.
inline std::vector<NavMeshLink> LinksOf(const NavMesh& mesh, NavMeshPolyRef ref)
{
    std::vector<NavMeshLink> links;
    for (const NavMeshLink* link = mesh.GetFirstLink(ref); link; link = mesh.GetLink(link->next))
        links.push_back(*link);
    return links;
}

// A tile of unit quads in a row along +x from (x0, z0): quad i covers [x0 + i, x0 + i + 1].
inline NavMeshTileBuilder RowTileBuilder(int quads, float x0 = 0.0f, float z0 = 0.0f, int32_t tileX = 0, int32_t tileY = 0)
{
    NavMeshTileBuilder builder;
    builder.x = tileX;
    builder.y = tileY;
    for (int i = 0; i < quads; ++i)
        builder.AddQuad(x0 + i, z0, x0 + i + 1, z0 + 1);
    return builder;
}
