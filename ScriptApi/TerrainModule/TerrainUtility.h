#pragma once
// Automatic neighbour connection of terrains: the terrains of one grouping ID that allow
// it are placed on a grid of equal tiles by their world positions, the grid is checked,
// and every terrain is told its four neighbours so that the engine can stitch their edges.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ScriptApi/TerrainModule/Terrain.h"

namespace NuvroEngine::Experimental::TerrainAPI
{
struct TerrainTileCoord
{
    int32_t x;
    int32_t z;
    bool operator==(const TerrainTileCoord& other) const { return x == other.x && z == other.z; }
};

using TerrainPredicate = std::function<bool(Terrain*)>;

class TerrainUtility : public ScriptRuntime::Object
{
public:
    class TerrainTileMap
    {
    public:
        enum ErrorCode : int32_t
        {
            OK = 0,
            TileOccupied = 1,
            SizeDiffers = 4,
            EdgesMisaligned = 8,
        };

        // Null without active terrains, for a missing origin or origin data, or when no
        // terrain passes the predicate (null: the origin's grouping ID).
        static std::unique_ptr<TerrainTileMap> BuildFromTerrain(Terrain* originTerrain, const TerrainPredicate& filter = nullptr, bool fullValidation = true);
        static std::unique_ptr<TerrainTileMap> BuildFromPlacement(Vector2 gridOrigin, Vector2 gridSize, const TerrainPredicate& filter, bool fullValidation);

        Ref<Terrain> GetTerrainAt(int32_t tileX, int32_t tileZ) const;
        bool TryAddTerrain(int32_t tileX, int32_t tileZ, Terrain* terrain);
        void AddTerrain(int32_t tileX, int32_t tileZ, Terrain* terrain);
        int32_t Validate();
        void ValidateTile(int32_t tileX, int32_t tileZ);

        Vector3 m_PatchSize{};
        int32_t m_Errors = OK;
        // In the order the tiles were added.
        std::vector<std::pair<TerrainTileCoord, Ref<Terrain>>> m_Tiles;
    };
    // Maps by grouping ID, in the order the groups were found.
    using TerrainGroupTable = std::vector<std::pair<int32_t, std::unique_ptr<TerrainTileMap>>>;

    static bool HasActiveTerrains();
    static void ClearNeighbors();
    // Empty without active terrains or when no group has a tile.
    static TerrainGroupTable CollectTerrainGroups(bool onlyAutoConnected = true);
    // What the engine calls before it collects the terrains to render.
    static void AutoConnect();
};
} // namespace NuvroEngine::Experimental::TerrainAPI
