/*
 * Links active terrains to their neighbours by way of tile grids. AutoConnect drops the old links,
 * has CollectTerrainGroups build one TerrainTileMap per grouping ID, then looks up the four tiles
 * around each placed terrain and hands them over. BuildFromTerrain takes the grid from an origin
 * terrain and leaves the filling to BuildFromPlacement, which turns world positions into tile
 * indexes. Conflicts found while adding or validating gather as bits in m_Errors; they do not stop
 * the connecting.
 */
#include "ScriptApi/TerrainModule/TerrainUtility.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace NuvroEngine::Experimental::TerrainAPI
{
namespace
{
constexpr const char* kUnplacedTerrainMessage = "Terrain left out of the tile map: its position and the tile size give no tile.";

// Asks the Object type's own conversion to bool instead of comparing the pointer, so what counts
// as alive is decided there.
bool IsAlive(Object* object)
{
    return Object::op_Implicit(object);
}

Vector3 PositionOf(Terrain* terrain)
{
    if (terrain == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return terrain->transform()->position();
}

Vector3 SizeOf(Terrain* terrain)
{
    Ref<TerrainData> data = terrain->terrainData();
    if (data.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return data->size();
}

// A null entry in the array ends the whole call with an exception; it is not skipped.
Terrain* ElementOf(ScriptRuntime::Array<Ref<Terrain>>& terrains, int32_t index)
{
    Terrain* terrain = terrains[index].Get();
    if (terrain == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return terrain;
}
} // namespace

bool TerrainUtility::HasActiveTerrains()
{
    Ref<ScriptRuntime::Array<Ref<Terrain>>> terrains = Terrain::activeTerrains();
    return terrains.Get() != nullptr && terrains->Length() > 0;
}

// Goes through all active terrains, also those that do not auto-connect, so links set by hand are
// dropped as well.
void TerrainUtility::ClearNeighbors()
{
    Ref<ScriptRuntime::Array<Ref<Terrain>>> terrains = Terrain::activeTerrains();
    if (terrains.Get() == nullptr)
        return;
    for (int32_t i = 0; i < terrains->Length(); ++i)
        ElementOf(*terrains, i)->SetNeighbors(nullptr, nullptr, nullptr, nullptr);
}

// The first eligible terrain seen of a grouping ID becomes the origin of that group's grid. When
// its map comes back null the group is not recorded, so the next terrain of the same ID is tried
// as origin.
TerrainUtility::TerrainGroupTable TerrainUtility::CollectTerrainGroups(bool onlyAutoConnected)
{
    TerrainGroupTable groups;
    if (!HasActiveTerrains())
        return groups;
    Ref<ScriptRuntime::Array<Ref<Terrain>>> terrains = Terrain::activeTerrains();
    for (int32_t i = 0; i < terrains->Length(); ++i)
    {
        Terrain* terrain = ElementOf(*terrains, i);
        if (onlyAutoConnected && !terrain->allowAutoConnect())
            continue;
        const int32_t group = terrain->groupingID();
        bool known = false;
        for (const auto& entry : groups)
            known = known || entry.first == group;
        if (known)
            continue;
        // The predicate repeats the auto-connect test because the map builder goes through all
        // active terrains again, not just those this loop let through.
        std::unique_ptr<TerrainTileMap> map = TerrainTileMap::BuildFromTerrain(
            terrain, [group, onlyAutoConnected](Terrain* other) { return other->groupingID() == group && (!onlyAutoConnected || other->allowAutoConnect()); },
            true);
        if (map != nullptr)
            groups.emplace_back(group, std::move(map));
    }
    return groups;
}

// Clearing has to come before connecting: a terrain that ends up in no map is not visited below
// and would otherwise keep its old links.
void TerrainUtility::AutoConnect()
{
    if (!HasActiveTerrains())
        return;
    ClearNeighbors();
    TerrainGroupTable groups = CollectTerrainGroups(true);
    for (const auto& group : groups)
    {
        const TerrainTileMap& map = *group.second;
        for (const auto& tile : map.m_Tiles)
        {
            // The order is left, top, right, bottom, with top towards larger z. An empty tile
            // yields null, which leaves that side without a neighbour.
            const int32_t x = tile.first.x, z = tile.first.z;
            tile.second->SetNeighbors(map.GetTerrainAt(x - 1, z).Get(), map.GetTerrainAt(x, z + 1).Get(), map.GetTerrainAt(x + 1, z).Get(),
                                      map.GetTerrainAt(x, z - 1).Get());
        }
    }
}

// Takes the grid's origin and tile size from one terrain. A missing origin or missing data gives
// null here, not an exception, so callers must check the result.
std::unique_ptr<TerrainUtility::TerrainTileMap> TerrainUtility::TerrainTileMap::BuildFromTerrain(Terrain* originTerrain, const TerrainPredicate& filter,
                                                                                                 bool fullValidation)
{
    if (!HasActiveTerrains() || !IsAlive(originTerrain))
        return nullptr;
    Ref<TerrainData> data = originTerrain->terrainData();
    if (!IsAlive(data.Get()))
        return nullptr;
    const int32_t group = originTerrain->groupingID();
    TerrainPredicate predicate = filter;
    if (!predicate)
        predicate = [group](Terrain* other) { return other->groupingID() == group; };
    const Vector3 origin = originTerrain->transform()->position();
    const Vector3 size = data->size();
    // The grid lies in the x-z plane: the y of both Vector2 values carries a z.
    return BuildFromPlacement(Vector2{origin.x, origin.z}, Vector2{size.x, size.z}, predicate, fullValidation);
}

// A terrain's tile is its offset from the grid origin divided by the tile size and rounded. With
// origin 0 and tile width 100, a terrain at x = 198 gives 1.98 and lands on tile 2, so small
// placement errors do not move it to another tile.
std::unique_ptr<TerrainUtility::TerrainTileMap> TerrainUtility::TerrainTileMap::BuildFromPlacement(Vector2 gridOrigin, Vector2 gridSize,
                                                                                                   const TerrainPredicate& filter, bool fullValidation)
{
    Ref<ScriptRuntime::Array<Ref<Terrain>>> terrains = Terrain::activeTerrains();
    if (terrains.Get() == nullptr || terrains->Length() == 0)
        return nullptr;
    auto map = std::make_unique<TerrainTileMap>();
    const float reciprocalX = 1.0f / gridSize.x;
    const float reciprocalZ = 1.0f / gridSize.y;
    for (int32_t i = 0; i < terrains->Length(); ++i)
    {
        Terrain* terrain = ElementOf(*terrains, i);
        // AddTerrain reads the size from the terrain data and throws without it, so such a terrain
        // is passed over first.
        if (!IsAlive(terrain->terrainData().Get()))
            continue;
        if (filter && !filter(terrain))
            continue;
        const Vector3 position = terrain->transform()->position();
        const float tileX = (position.x - gridOrigin.x) * reciprocalX;
        const float tileZ = (position.z - gridOrigin.y) * reciprocalZ;
        // A tile size of zero or a position that is not finite gives no tile: saturating it
        // to an index would pile such terrains onto the grid's edge tiles.
        if (!std::isfinite(tileX) || !std::isfinite(tileZ))
        {
            Debug::LogWarning(System::String::New(kUnplacedTerrainMessage), Ref<NuvroEngine::Object>(terrain));
            continue;
        }
        // The result can be ignored: when another terrain holds the tile, m_Errors has its bit and
        // the first one stays.
        map->TryAddTerrain(Mathf::RoundToInt(tileX), Mathf::RoundToInt(tileZ), terrain);
    }
    // Validation compares neighbours, so it has to wait until all tiles are in.
    if (fullValidation)
        map->Validate();
    return map->m_Tiles.empty() ? nullptr : std::move(map);
}

// A linear search, so time grows with the number of tiles. Null stands for an empty tile.
Ref<Terrain> TerrainUtility::TerrainTileMap::GetTerrainAt(int32_t tileX, int32_t tileZ) const
{
    for (const auto& tile : m_Tiles)
        if (tile.first == TerrainTileCoord{tileX, tileZ})
            return tile.second;
    return nullptr;
}

// The first terrain on a tile keeps it while it is alive. Offering the same terrain again returns
// false without an error; a different one sets TileOccupied.
bool TerrainUtility::TerrainTileMap::TryAddTerrain(int32_t tileX, int32_t tileZ, Terrain* terrain)
{
    if (!IsAlive(terrain))
        return false;
    Ref<Terrain> existing = GetTerrainAt(tileX, tileZ);
    if (!IsAlive(existing.Get()))
    {
        AddTerrain(tileX, tileZ, terrain);
        return true;
    }
    if (existing.Get() != terrain)
        m_Errors |= TileOccupied;
    return false;
}

// Adds without asking whether the tile is taken: an existing entry is overwritten in place, which
// keeps the coordinates unique in m_Tiles.
void TerrainUtility::TerrainTileMap::AddTerrain(int32_t tileX, int32_t tileZ, Terrain* terrain)
{
    const Vector3 size = SizeOf(terrain);
    // The first terrain sets the size the later ones are compared with. One of another size is
    // flagged but still placed.
    if (m_Tiles.empty())
        m_PatchSize = size;
    else if (size != m_PatchSize)
        m_Errors |= SizeDiffers;
    for (auto& tile : m_Tiles)
        if (tile.first == TerrainTileCoord{tileX, tileZ})
        {
            tile.second = Ref<Terrain>(terrain);
            return;
        }
    m_Tiles.emplace_back(TerrainTileCoord{tileX, tileZ}, Ref<Terrain>(terrain));
}

// Returns all errors gathered so far, including those from adding terrains.
int32_t TerrainUtility::TerrainTileMap::Validate()
{
    for (size_t i = 0; i < m_Tiles.size(); ++i)
        ValidateTile(m_Tiles[i].first.x, m_Tiles[i].first.z);
    return m_Errors;
}

// Checks the tile against its four direct neighbours; empty sides pass. Heights are not compared.
void TerrainUtility::TerrainTileMap::ValidateTile(int32_t tileX, int32_t tileZ)
{
    Ref<Terrain> terrain = GetTerrainAt(tileX, tileZ);
    if (terrain.Get() == nullptr)
        return;
    const Vector3 position = PositionOf(terrain.Get());
    const Vector3 size = SizeOf(terrain.Get());
    // Each neighbour's edge must meet this tile's: along the shared axis first, then across.
    const auto check = [&](int32_t dx, int32_t dz) {
        Ref<Terrain> other = GetTerrainAt(tileX + dx, tileZ + dz);
        if (!IsAlive(other.Get()))
            return;
        const Vector3 otherPosition = PositionOf(other.Get());
        const Vector3 otherSize = SizeOf(other.Get());
        bool aligned = false;
        // For a left neighbour at x = -100 that is 100 wide, -100 + 100 must meet this tile's x of
        // 0, and both must start at the same z.
        if (dx == -1)
            aligned = Mathf::Approximately(position.x, otherPosition.x + otherSize.x) && Mathf::Approximately(position.z, otherPosition.z);
        else if (dx == 1)
            aligned = Mathf::Approximately(position.x + size.x, otherPosition.x) && Mathf::Approximately(position.z, otherPosition.z);
        else if (dz == 1)
            aligned = Mathf::Approximately(position.x, otherPosition.x) && Mathf::Approximately(position.z + size.z, otherPosition.z);
        else
            aligned = Mathf::Approximately(position.x, otherPosition.x) && Mathf::Approximately(position.z, otherPosition.z + otherSize.z);
        if (!aligned)
            m_Errors |= EdgesMisaligned;
    };
    check(-1, 0);
    check(1, 0);
    check(0, 1);
    check(0, -1);
}
} // namespace NuvroEngine::Experimental::TerrainAPI

// AutoConnect is the one method registered by name here.
NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::TerrainAPI::TerrainUtility, ScriptRuntime::Object, "NuvroEngine.TerrainModule.dll",
                   "NuvroEngine.Experimental.TerrainAPI", "TerrainUtility")
{
    c.Method("AutoConnect", &NuvroEngine::Experimental::TerrainAPI::TerrainUtility::AutoConnect);
}
