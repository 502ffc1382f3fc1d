#include "Modules/AI/AIFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Modules/AI/Manager/OffMeshLink.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
// Four polygons, one of them a pentagon and one with its own detail mesh.
FuzzSeedBytes NavMeshSeedTile(bool tree)
{
    NavMeshTileBuilder builder;
    builder.buildTree = tree;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(2, 1, 2));
    builder.AddQuad(0, 0, 1, 1);
    builder.AddQuad(1, 0, 2, 1, 0.0f, 3);
    builder.AddPolygon({Vector3f(0, 0, 1), Vector3f(0, 0, 2), Vector3f(1, 0, 2), Vector3f(1.5f, 0, 1.5f), Vector3f(1, 0, 1)});
    const int detailed = builder.AddQuad(1, 1, 2, 2, 0.2f);
    builder.SetDetail(detailed, {Vector3f(1.5f, 0.5f, 1.5f), Vector3f(2, 0.1f, 1.5f)}, {{0, 1, 4}, {1, 2, 5}, {1, 5, 4}, {5, 3, 4}, {3, 0, 4}});
    return builder.Build();
}

void WriteNavMeshTileSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/AI", "NavMeshTileDataFuzz");
    for (bool tree : {false, true})
    {
        FuzzSeedBytes block = NavMeshSeedTile(tree);
        seeds.Add(tree ? "tile-tree" : "tile-flat", block);
        // The same tile in the other byte order: sections first, then the header.
        NavMeshDataSwapEndian(block.data(), block.size());
        NavMeshHeaderSwapEndian(block.data());
        seeds.Add(tree ? "tile-tree-swapped" : "tile-flat-swapped", block);
    }
    // Two quads sharing an edge, with quad 0 naming itself across its -z border edge (its
    // link to itself then follows its link to quad 1), and with quad 1 walling the shared
    // edge off while quad 0 still names it.
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(2, 1, 1));
    builder.AddQuad(0, 0, 1, 1);
    builder.AddQuad(1, 0, 2, 1);
    FuzzSeedBytes ownNeighbour = builder.Build();
    GetNavMeshTileSections(ownNeighbour.data()).polys[0].neis[3] = 1;
    seeds.Add("tile-own-neighbour", ownNeighbour);
    FuzzSeedBytes oneSided = builder.Build();
    GetNavMeshTileSections(oneSided.data()).polys[1].neis[0] = 0;
    seeds.Add("tile-one-sided-neighbour", oneSided);
}

void WriteCarveNavMeshTileSeeds(const std::filesystem::path& root)
{
    // The first byte picks the obstacles: bit 0 a box in the middle, 1 a capsule, 2 a tilted
    // box on the +x border, 3 a box over everything, 4 a finer tolerance.
    const FuzzSeedFolder seeds(root, "Modules/AI", "CarveNavMeshTileFuzz");
    NavMeshTileBuilder grid;
    grid.SetBounds(Vector3f(0, -1, 0), Vector3f(4, 1, 4));
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            grid.AddQuad(float(x), float(z), float(x + 1), float(z + 1), 0.05f * float(x));
    const struct
    {
        const char* name;
        uint8_t selector;
        FuzzSeedBytes tile;
    } cases[] = {
        {"grid-box", 1, grid.Build()},         {"grid-all", 7, grid.Build()},  {"grid-cover", 8, grid.Build()},
        {"detail-box-fine", 17, NavMeshSeedTile(false)}, {"detail-capsule-tilted", 6, NavMeshSeedTile(true)},
    };
    for (const auto& c : cases)
    {
        FuzzSeedBytes bytes = {c.selector};
        bytes.insert(bytes.end(), c.tile.begin(), c.tile.end());
        seeds.Add(c.name, bytes);
    }
}
void WriteNavMeshComponentSeeds(const std::filesystem::path& root)
{
    // The first byte is the read mode: bit 0 swaps the byte order, bit 1 reads through the
    // type tree, bit 2 picks the link, bit 3 the agent.
    const FuzzSeedFolder seeds(root, "Modules/AI", "NavMeshComponentsReadFuzz");
    static const char* const kModes[] = {"little", "big", "tree-little", "tree-big"};
    for (uint8_t mode = 0; mode < 4; ++mode)
    {
        for (int32_t shape : {kObstacleShapeCapsule, kObstacleShapeBox})
        {
            NavMeshObstacle* obstacle = NewObject<NavMeshObstacle>();
            obstacle->ResetToDefaults();
            obstacle->SetShape(shape);
            obstacle->SetCenter(Vector3f(0, 1, 0.5f));
            obstacle->SetCarving(true);
            FuzzSeedBytes bytes = {mode};
            const FuzzSeedBytes stream = StoredObjectBytes(*obstacle, (mode & 1) != 0);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(shape == kObstacleShapeBox ? "box-" : "capsule-") + kModes[mode], bytes);
            Object::DestroyPersistentAware(obstacle);
        }
        OffMeshLink* link = NewObject<OffMeshLink>();
        link->SetAreaIndex(3);
        link->SetCostOverride(2.0f);
        link->SetAutoUpdatePositions(true);
        FuzzSeedBytes bytes = {uint8_t(mode | 4)};
        const FuzzSeedBytes stream = StoredObjectBytes(*link, (mode & 1) != 0);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        seeds.Add(std::string("link-") + kModes[mode], bytes);
        Object::DestroyPersistentAware(link);
        NavMeshAgent* agent = NewObject<NavMeshAgent>();
        agent->ResetToDefaults();
        agent->SetAvoidancePriority(30);
        agent->SetWalkableMask(0x5u);
        FuzzSeedBytes agentBytes = {uint8_t(mode | 8)};
        const FuzzSeedBytes agentStream = StoredObjectBytes(*agent, (mode & 1) != 0);
        agentBytes.insert(agentBytes.end(), agentStream.begin(), agentStream.end());
        seeds.Add(std::string("agent-") + kModes[mode], agentBytes);
        Object::DestroyPersistentAware(agent);
    }
}

void WriteNavMeshDataSeeds(const std::filesystem::path& root)
{
    // The first byte is the read mode: bit 0 swaps the byte order, bit 1 reads through the
    // type tree. The asset holds a tile, an empty tile, a height mesh with a node tree, a
    // heightmap and a link.
    const FuzzSeedFolder seeds(root, "Modules/AI", "NavMeshDataReadFuzz");
    static const char* const kModes[] = {"asset-little", "asset-big", "asset-tree-little", "asset-tree-big"};
    for (uint8_t mode = 0; mode < 4; ++mode)
    {
        NavMeshData* asset = NewObject<NavMeshData>();
        FuzzSeedBytes tile = NavMeshSeedTile(true);
        if (mode & 1)
        {
            NavMeshDataSwapEndian(tile.data(), tile.size());
            NavMeshHeaderSwapEndian(tile.data());
        }
        asset->m_NavMeshTiles.push_back(NavMeshTileData{tile, Hash128()});
        asset->m_NavMeshTiles.push_back(NavMeshTileData{});
        HeightMeshData mesh;
        mesh.m_Vertices = {Vector3f(0, 0, 0), Vector3f(0, 0.5f, 2), Vector3f(2, 0, 0)};
        mesh.m_Indices = {0, 1, 2};
        mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0, 0), Vector3f(2, 0.5f, 2), -2, 0});
        mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0, 0), Vector3f(2, 0.5f, 2), 0, 1});
        mesh.m_Bounds = AABB(Vector3f(1, 0.25f, 1), Vector3f(1, 0.25f, 1));
        asset->m_HeightMeshes.push_back(mesh);
        asset->m_Heightmaps.push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>()});
        asset->m_OffMeshLinks.push_back(AutoOffMeshLinkData{Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 1.5f), 0.5f, 1, 2, 1});
        FuzzSeedBytes bytes = {mode};
        const FuzzSeedBytes stream = StoredObjectBytes(*asset, (mode & 1) != 0);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        seeds.Add(kModes[mode], bytes);
        Object::DestroyPersistentAware(asset);
    }
}
}  // namespace

void WriteAIFuzzSeeds(const std::filesystem::path& root)
{
    WriteNavMeshTileSeeds(root);
    WriteCarveNavMeshTileSeeds(root);
    WriteNavMeshComponentSeeds(root);
    WriteNavMeshDataSeeds(root);
}
