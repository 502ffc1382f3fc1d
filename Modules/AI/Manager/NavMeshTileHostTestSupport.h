/*
 * Keeps surfaces and tiles in two flat lists and finds them by linear search. A test adds surfaces
 * and tiles, lets the carving work through the NavMeshTileHost interface, then reads each tile's
 * state, carved bytes and change count. Uncarved blocks stay with the host until it is destroyed,
 * while carved blocks are copied and freed as they arrive.
 */
#pragma once
// Test support: a tile host that keeps surfaces and uncarved tile blocks made by the tile
// builder, and records what carving did to each tile (uncarved, removed or carved, with
// the carved block) instead of keeping a navigation mesh.

#include <vector>

#include <cstring>

#include "Modules/AI/Manager/NavMeshTileHost.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Runtime/Memory/MemoryManager.h"

class TestNavMeshTileHost : public NavMeshTileHost
{
public:
    enum TileState
    {
        kTileUncarved,
        kTileRemoved,
        kTileCarved,
    };

    struct Tile
    {
        int32_t surfaceID;
        int32_t tileIndex;
        MinMaxAABB bounds;
        // The host owns this block, not the Tile: copying a Tile copies only the pointer, and the
        // host's destructor frees it.
        unsigned char* uncarved;
        int32_t uncarvedSize;
        TileState state;
        std::vector<unsigned char> carved;
        // Calls that repeat the present state count too, so a test can detect needless work. A
        // failed add does not count.
        int changes;  // calls that changed or re-set the tile
    };

    struct Surface
    {
        int32_t id;
        NavMeshBuildSettings settings;
        Vector3f position;
        Quaternionf rotation;
    };

    ~TestNavMeshTileHost() override
    {
        for (Tile& tile : m_Tiles)
            FreeLabeled(tile.uncarved, kMemAI);
    }

    void AddSurface(int32_t id, const NavMeshBuildSettings& settings = NavMeshBuildSettings(), const Vector3f& position = Vector3f(0, 0, 0),
                    const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        m_Surfaces.push_back(Surface{id, settings, position, rotation});
    }
    // The surface's tiles stay in the list. CollectTileBounds and GetTileData no longer report
    // them, but GetTile still finds them, so a test can look at their last state.
    void RemoveSurface(int32_t id)
    {
        for (size_t i = 0; i < m_Surfaces.size(); ++i)
            if (m_Surfaces[i].id == id)
                m_Surfaces.erase(m_Surfaces.begin() + long(i));
    }

    // Tiles are added in surface order; returns the tile's index within its surface.
    int32_t AddTile(int32_t surfaceID, const NavMeshTileBuilder& builder, const MinMaxAABB& bounds)
    {
        // The index is the number of tiles the surface already has: with tiles on surfaces 1, 1
        // and 2, the next tile of surface 1 gets index 2. Tiles are never taken out of the list,
        // so indexes have no gaps.
        int32_t index = 0;
        for (const Tile& tile : m_Tiles)
            index += tile.surfaceID == surfaceID ? 1 : 0;
        Tile tile{surfaceID, index, bounds, nullptr, 0, kTileUncarved, {}, 0};
        tile.uncarved = builder.BuildOwned(&tile.uncarvedSize);
        m_Tiles.push_back(tile);
        return index;
    }
    // Replaces the uncarved block with bytes that are no tile block.
    void SpoilTileData(int32_t surfaceID, int32_t tileIndex)
    {
        Tile& tile = *Find(surfaceID, tileIndex);
        // Only the first 16 bytes are overwritten, so the block must be at least that long. Its
        // size and address stay as they were.
        std::memset(tile.uncarved, 0x5a, 16);
    }

    // The tile must exist, as the result is not checked for null. The reference may dangle after
    // another AddTile, which can move the list.
    Tile& GetTile(int32_t surfaceID, int32_t tileIndex) { return *Find(surfaceID, tileIndex); }
    int ReplaceFailures = 0;  // how many of the next adds of carved data fail

    void CollectTileBounds(dynamic_array<NavMeshTileBounds>& tiles) const override
    {
        tiles.clear();
        // Going through the surfaces first groups the tiles by surface, in the order the surfaces
        // were added; within one surface they come in index order, even if their additions were
        // interleaved.
        for (const Surface& surface : m_Surfaces)
            for (const Tile& tile : m_Tiles)
                if (tile.surfaceID == surface.id)
                    tiles.push_back(NavMeshTileBounds{tile.bounds, tile.surfaceID, tile.tileIndex});
    }
    const unsigned char* GetTileData(int32_t surfaceID, int32_t tileIndex, int32_t* size) const override
    {
        // The surface is checked first, so a tile whose surface was removed reads as missing, with
        // size 0.
        const Tile* tile = FindSurface(surfaceID) ? Find(surfaceID, tileIndex) : nullptr;
        *size = tile ? tile->uncarvedSize : 0;
        return tile ? tile->uncarved : nullptr;
    }
    const NavMeshBuildSettings* GetSurfaceBuildSettings(int32_t surfaceID) const override
    {
        // The pointer leads into the surface list and holds only until a surface is added or
        // removed.
        const Surface* surface = FindSurface(surfaceID);
        return surface ? &surface->settings : nullptr;
    }
    bool GetSurfaceTransform(int32_t surfaceID, Vector3f* position, Quaternionf* rotation) const override
    {
        const Surface* surface = FindSurface(surfaceID);
        if (!surface)
            return false;
        *position = surface->position;
        *rotation = surface->rotation;
        return true;
    }
    void RemoveTile(int32_t surfaceID, int32_t tileIndex) override
    {
        if (Tile* tile = Find(surfaceID, tileIndex))
        {
            tile->state = kTileRemoved;
            tile->carved.clear();
            ++tile->changes;
        }
    }
    void RestoreTile(int32_t surfaceID, int32_t tileIndex) override
    {
        if (Tile* tile = Find(surfaceID, tileIndex))
        {
            tile->state = kTileUncarved;
            tile->carved.clear();
            ++tile->changes;
        }
    }
    void ReplaceTile(int32_t surfaceID, int32_t tileIndex, unsigned char* data, int32_t size) override
    {
        Tile* tile = Find(surfaceID, tileIndex);
        // With ReplaceFailures at 2, the next two calls leave the tile's state, carved bytes and
        // count alone and bring it down to 0; the third stores its data.
        if (tile && ReplaceFailures == 0)
        {
            tile->state = kTileCarved;
            tile->carved.assign(data, data + size);
            ++tile->changes;
        }
        else if (ReplaceFailures > 0)
        {
            --ReplaceFailures;
        }
        // Reached on success, on failure and for an unknown tile alike, since the host owns the
        // data from the call on. The caller must not use the block afterwards.
        FreeLabeled(data, kMemAI);
    }

private:
    Tile* Find(int32_t surfaceID, int32_t tileIndex)
    {
        for (Tile& tile : m_Tiles)
            if (tile.surfaceID == surfaceID && tile.tileIndex == tileIndex)
                return &tile;
        return nullptr;
    }
    // The cast lets both overloads share one search, which changes nothing; the result is const
    // again.
    const Tile* Find(int32_t surfaceID, int32_t tileIndex) const { return const_cast<TestNavMeshTileHost*>(this)->Find(surfaceID, tileIndex); }
    const Surface* FindSurface(int32_t id) const
    {
        for (const Surface& surface : m_Surfaces)
            if (surface.id == id)
                return &surface;
        return nullptr;
    }

    std::vector<Surface> m_Surfaces;
    std::vector<Tile> m_Tiles;
};
