#pragma once
// NavMeshData: the asset of one baked navigation surface: its tiles in the tile data
// format (NavMesh/NavMeshTileData.h), the build settings they were baked with, the height
// meshes and terrains that place agents on the real ground, the links the bake generated,
// and the pose and agent type under which the surface is placed. The navigation manager
// reads it when the surface is added; the build manager rewrites its tiles.
//
// Stored form (version 2), after the name: "m_NavMeshTiles" (int32 count; per tile an int32
// byte count, the bytes, padding to 4, and 16 hash bytes), padding; "m_NavMeshBuildSettings"
// (56 bytes); "m_Heightmaps" (count; position, terrain reference); "m_HeightMeshes" (count;
// vertices, indices, bounds, BV nodes of 32 bytes); "m_OffMeshLinks" (count; seven floats,
// a uint16 and two bytes each), each list padded; "m_SourceBounds", "m_Rotation",
// "m_Position", "m_AgentTypeID". Version 1 kept four of the settings in "m_NavMeshParams".

#include <cstdint>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/Hash128.h"

struct NavMeshTileData
{
    std::vector<uint8_t> m_MeshData;  // empty: no tile
    Hash128 m_Hash;
};

struct HeightmapData
{
    Vector3f position{0, 0, 0};
    PPtr<Object> terrainData;
};

// A node with i >= 0 is a leaf over triangles i .. i + n - 1; with i < 0, -i is the number
// of entries the node and its subtree take, counted from the node.
struct HeightMeshBVNode
{
    Vector3f min{0, 0, 0};
    Vector3f max{0, 0, 0};
    int32_t i = 0;
    int32_t n = 0;
};

struct HeightMeshData
{
    std::vector<Vector3f> m_Vertices;
    std::vector<int32_t> m_Indices;  // three per triangle
    std::vector<HeightMeshBVNode> m_Nodes;
    AABB m_Bounds;
};

struct AutoOffMeshLinkData
{
    Vector3f m_Start{0, 0, 0};
    Vector3f m_End{0, 0, 0};
    float m_Radius = 0.0f;
    uint16_t m_LinkType = 0;
    uint8_t m_Area = 0;
    uint8_t m_LinkDirection = 0;
};
static_assert(sizeof(AutoOffMeshLinkData) == 32, "an automatic link record is 32 bytes");

class NavMeshData : public NamedObject
{
public:
    typedef NamedObject Super;

    NavMeshData(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    ~NavMeshData() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    // Takes every surface made from this data out of the navigation mesh first.
    void CleanupBeforeDestroy() override;

    // Integrates a rebuild: drops the removed tiles and every tile without bytes, keeps the
    // others in order, appends the new tiles (moved out of newTiles, which is left empty) and
    // lists their indices in addedIndices.
    void UpdateTiles(const std::vector<int32_t>& removedIndices, std::vector<NavMeshTileData>& newTiles, std::vector<int32_t>& addedIndices);

    NavMeshBuildSettings m_NavMeshBuildSettings;
    std::vector<NavMeshTileData> m_NavMeshTiles;
    std::vector<HeightmapData> m_Heightmaps;
    std::vector<HeightMeshData> m_HeightMeshes;
    std::vector<AutoOffMeshLinkData> m_OffMeshLinks;
    AABB m_SourceBounds;
    Quaternionf m_Rotation{0, 0, 0, 1};
    Vector3f m_Position{0, 0, 0};
    int32_t m_AgentTypeID = 0;
};

void RegisterNavMeshDataClass();
