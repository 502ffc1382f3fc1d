/*
 * Transfers the navigation mesh asset to and from storage, brings assets of version 1 or of the
 * other byte order into the current form, and replaces tiles after a run-time rebuild.
 * TransferFields and its helper templates describe the layout once for reading and writing, so the
 * order of their calls is the order of the stored fields. Fix-ups for old or swapped input follow
 * the fields they correct. Surfaces and builds refer to a tile by its index in m_NavMeshTiles, so
 * UpdateTiles, which closes gaps, reports where the new tiles ended up.
 */
#include "Modules/AI/Manager/NavMeshData.h"

#include <utility>

#include "Modules/AI/Manager/NavMeshManager.h"
#include "Modules/AI/NavMesh/NavMeshBuildSettings.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"

// RegisterNavMeshDataClass passes the address of this record on, so it has to be a single static
// object.
TypeRecord NavMeshData::s_Type;

namespace
{
// The four settings version 1 assets kept apart from the build settings.
struct NavMeshParams
{
    // These stay zero unless the record is found in the asset, and only then are they copied into
    // the build settings.
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
    float walkableClimb = 0.0f;
    float cellSize = 0.0f;
};

template<typename Fields>
void TransferTiles(Fields& fields, std::vector<NavMeshTileData>& tiles)
{
    fields.Array("m_NavMeshTiles", tiles, [&](NavMeshTileData& tile) {
        fields.Record("data", "NavMeshTileData", &tile, [&] {
            TransferBasicArray(fields, "m_MeshData", tile.m_MeshData);
            // The mesh data is a byte array of any length, so the position has to be aligned again
            // before the hash.
            fields.Align();
            fields.Value("m_Hash", tile.m_Hash);
        });
    });
    fields.Align();
}

template<typename Fields>
void TransferHeightMeshes(Fields& fields, std::vector<HeightMeshData>& meshes)
{
    fields.Array("m_HeightMeshes", meshes, [&](HeightMeshData& mesh) {
        fields.Record("data", "HeightMeshData", &mesh, [&] {
            fields.Array("m_Vertices", mesh.m_Vertices, [&](Vector3f& v) { fields.Value("data", v); });
            fields.Align();
            TransferBasicArray(fields, "m_Indices", mesh.m_Indices);
            fields.Align();
            fields.Value("m_Bounds", mesh.m_Bounds);
            // The nodes have no alignment step of their own; the one after the array covers them
            // all.
            fields.Array("m_Nodes", mesh.m_Nodes, [&](HeightMeshBVNode& node) {
                fields.Record("data", "HeightMeshBVNode", &node, [&] {
                    fields.Value("min", node.min);
                    fields.Value("max", node.max);
                    fields.Basic("i", node.i);
                    fields.Basic("n", node.n);
                });
            });
            fields.Align();
        });
    });
    fields.Align();
}

template<typename Fields>
void TransferOffMeshLinks(Fields& fields, std::vector<AutoOffMeshLinkData>& links)
{
    fields.Array("m_OffMeshLinks", links, [&](AutoOffMeshLinkData& link) {
        fields.Record("data", "AutoOffMeshLinkData", &link, [&] {
            fields.Value("m_Start", link.m_Start);
            fields.Value("m_End", link.m_End);
            fields.Basic("m_Radius", link.m_Radius);
            fields.Basic("m_LinkType", link.m_LinkType);
            fields.Basic("m_Area", link.m_Area);
            fields.Basic("m_LinkDirection", link.m_LinkDirection);
            // Aligned per link, so that each following link starts at an aligned position whatever
            // the sizes of the last fields.
            fields.Align();
        });
    });
    fields.Align();
}

// Tiles stored in the other byte order: the header first, so that the sections are
// swapped under a header in this machine's order. A block too short for a header is
// refused before the header swap reads it.
void SwapStoredTiles(std::vector<NavMeshTileData>& tiles, int32_t instanceID)
{
    for (NavMeshTileData& tile : tiles)
    {
        std::vector<uint8_t>& data = tile.m_MeshData;
        // An empty tile has no header to swap, and taking the address of its first byte would be
        // invalid.
        if (data.empty())
            continue;
        if (data.size() < sizeof(NavMeshDataHeader) || !NavMeshHeaderSwapEndian(&data[0]))
        {
            ErrorStringObject("!NavMeshHeaderSwapEndian(&data[0])", instanceID);
            // The sections can only be swapped under a header in machine order, so they are
            // skipped for this tile; the loop still goes on to the others.
            continue;
        }
        if (!NavMeshDataSwapEndian(&data[0], data.size()))
            ErrorStringObject("!NavMeshDataSwapEndian(&data[0], data.size())", instanceID);
    }
}
} // namespace

NavMeshData::~NavMeshData() = default;

void NavMeshData::CleanupBeforeDestroy()
{
    // The manager may already be gone. If it exists, it is told before the base cleanup, while
    // this object is still complete, so that surfaces and pending builds stop referring to the
    // data.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RemoveNavMeshData(*this);
    Super::CleanupBeforeDestroy();
}

template<typename Fields>
void NavMeshData::TransferFields(Fields& fields)
{
    fields.Version(2);
    TransferTiles(fields, m_NavMeshTiles);
    if constexpr (Fields::kReading)
    {
        // The tile blocks are read as plain bytes, so the transfer cannot know which of them form
        // larger numbers. They are swapped here as a separate step, and only when the stored order
        // differs from this machine's.
        if (fields.GetTransfer().ConvertEndianess())
            SwapStoredTiles(m_NavMeshTiles, GetInstanceID());
    }
    TransferNavMeshBuildSettingsField(fields, "m_NavMeshBuildSettings", m_NavMeshBuildSettings);
    fields.Array("m_Heightmaps", m_Heightmaps, [&](HeightmapData& heightmap) {
        fields.Record("data", "HeightmapData", &heightmap, [&] {
            fields.Value("position", heightmap.position);
            fields.Reference("terrainData", heightmap.terrainData, "Object");
        });
    });
    fields.Align();
    TransferHeightMeshes(fields, m_HeightMeshes);
    TransferOffMeshLinks(fields, m_OffMeshLinks);
    fields.Value("m_SourceBounds", m_SourceBounds);
    fields.Value("m_Rotation", m_Rotation);
    fields.Value("m_Position", m_Position);
    fields.Basic("m_AgentTypeID", m_AgentTypeID);
    if constexpr (Fields::kChecked)
    {
        // This comes after the build settings were transferred, so for a version 1 asset the old
        // values have the last word.
        if (fields.GetTransfer().IsStoredVersion(1))
        {
            NavMeshParams params;
            fields.Record("m_NavMeshParams", "NavMeshParams", &params, [&] {
                fields.Basic("walkableHeight", params.walkableHeight);
                fields.Basic("walkableRadius", params.walkableRadius);
                fields.Basic("walkableClimb", params.walkableClimb);
                fields.Basic("cellSize", params.cellSize);
            });
            // Without this check, an asset lacking the record would have its settings overwritten
            // with zeros. With it, a stored walkableHeight of 2 becomes an agentHeight of 2, and
            // build settings other than these four keep what they had.
            if (fields.DidReadLastField())
            {
                m_NavMeshBuildSettings.agentHeight = params.walkableHeight;
                m_NavMeshBuildSettings.agentRadius = params.walkableRadius;
                m_NavMeshBuildSettings.agentClimb = params.walkableClimb;
                m_NavMeshBuildSettings.cellSize = params.cellSize;
            }
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(NavMeshData)

void NavMeshData::UpdateTiles(const std::vector<int32_t>& removedIndices, std::vector<NavMeshTileData>& newTiles, std::vector<int32_t>& addedIndices)
{
    addedIndices.clear();
    // The old list is moved aside and stays at full length, so every removed index keeps its
    // meaning until all of them are handled.
    std::vector<NavMeshTileData> previous = std::move(m_NavMeshTiles);
    for (int32_t index : removedIndices)
    {
        // Indices come from a build of this data; one outside the list names no tile.
        if (index < 0 || size_t(index) >= previous.size())
            continue;
        previous[size_t(index)].m_Hash = Hash128();
        // Empty mesh data is the mark by which the packing loop below drops a tile. Swapping with
        // a temporary frees the memory at once, where clear would keep the capacity. An index
        // listed twice just empties the same tile again.
        std::vector<uint8_t>().swap(previous[size_t(index)].m_MeshData);
    }
    m_NavMeshTiles.clear();
    // An upper bound that ignores the removed tiles, so neither loop has to reallocate.
    m_NavMeshTiles.reserve(previous.size() + newTiles.size());
    for (NavMeshTileData& tile : previous)
        if (!tile.m_MeshData.empty())
            m_NavMeshTiles.push_back(std::move(tile));
    for (NavMeshTileData& tile : newTiles)
    {
        // Taken before the push, when the size equals the slot the tile is about to get. With five
        // old tiles, one of them removed, the first new tile gets index 4.
        addedIndices.push_back(int32_t(m_NavMeshTiles.size()));
        m_NavMeshTiles.push_back(std::move(tile));
    }
    // The tiles have been moved from, so the caller gets back an empty list rather than hollow
    // entries.
    newTiles.clear();
}

// Ties s_Type to its parent type, the object size and the function that creates instances. The
// test fixtures call it from RegisterMoreTestClasses, ahead of the tests that create NavMeshData
// objects.
void RegisterNavMeshDataClass()
{
    RegisterObjectClass({&NavMeshData::s_Type, NamedObject::GetTypeStatic(), "NavMeshData", "", "AI", 238, sizeof(NavMeshData),
                         &ProduceObjectOfType<NavMeshData>});
}
