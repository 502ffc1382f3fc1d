/*
 * Builds and updates the per-point albedo and emissive buffers and the dynamic material table, all
 * in memory the caller supplies. The caller asks for a size, creates the object in memory of at
 * least that size, fills the buffers from textures, then marks materials dynamic and gives them
 * colours. The emissive update follows each point to its cluster, from there to a material index
 * and on to the material's entry in the table. No state is kept between calls: the blocks are
 * checked again each time, and the pointers into them last only as long as their owner.
 */
#include "Platform/GIKit/GIKitMaterials.h"

#include <algorithm>
#include <cstring>

#include "Platform/GIKit/GIKitBase.h"

namespace Enlighten
{
namespace
{
// Limits the system's output size as well as the textures passed in. It also keeps the rounding
// sum in GetTextureSize far below the int32 limit.
constexpr int32_t kMaxTextureSide = 16384;

// A view into the two blocks, not a copy, so it must not outlive the material data. The fields are
// set together, after every check has passed.
struct ClusterTable
{
    uint32_t clusterCount = 0;
    uint32_t materialCount = 0;
    const uint32_t* materialOfCluster = nullptr;
    const Geo::GeoGuid* materials = nullptr;
};

// Checks both blocks against their layout; false when they do not hold it.
bool ReadClusterTable(const ClusterAlbedoWorkspaceMaterialData* data, ClusterTable& table)
{
    if (data == nullptr)
        return false;
    const Geo::GeoDataBlock& clusters = data->m_Blocks[0];
    const Geo::GeoDataBlock& materials = data->m_Blocks[1];
    if (clusters.m_Data == nullptr || clusters.m_Length < 8)
        return false;
    uint32_t header[2];
    std::memcpy(header, clusters.m_Data, sizeof(header));
    // The sums are done in 64 bits because the counts come from the file: 0x40000000 clusters
    // times 4 would wrap to 0 in 32 bits and pass.
    if (uint64_t(clusters.m_Length) < 8 + uint64_t(header[0]) * 4 || uint64_t(materials.m_Length) < uint64_t(header[1]) * 16)
        return false;
    // An empty block has no memory, so a null pointer is acceptable as long as there are no
    // materials.
    if (header[1] != 0 && materials.m_Data == nullptr)
        return false;
    const uint32_t* indices = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(clusters.m_Data) + 8);
    // Checking every index here lets UpdateEmissiveBuffer use them without a test of its own. With
    // no materials at all, any cluster makes the table invalid.
    for (uint32_t i = 0; i < header[0]; ++i)
        if (indices[i] >= header[1])
            return false;
    table.clusterCount = header[0];
    table.materialCount = header[1];
    table.materialOfCluster = indices;
    table.materials = static_cast<const Geo::GeoGuid*>(materials.m_Data);
    return true;
}

DynamicMaterial* FindMaterial(DynamicMaterialWorkspace* workspace, const Geo::GeoGuid& guid)
{
    if (workspace == nullptr)
        return nullptr;
    DynamicMaterial* materials = workspace->Materials();
    // A linear search that stops at the first match, so if a GUID occurs twice only its first
    // entry can be marked or coloured.
    for (uint32_t i = 0; i < workspace->m_NumMaterials; ++i)
        if (materials[i].m_Guid == guid)
            return &materials[i];
    return nullptr;
}

bool FitsTexture(const InputWorkspace* workspace, const void* texels, int32_t width, int32_t height, uint32_t numPoints)
{
    // Only the dimensions can be checked; the caller must provide width * height texels. The point
    // count must equal the buffer's, since the fill loops run over the workspace's points and
    // write to the buffer.
    return workspace != nullptr && texels != nullptr && width > 0 && height > 0 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
           GetNumberOfPointsInInputWorkspace(workspace) == int32_t(numPoints);
}

// A buffer of one value of valueSize bytes per input point, after its header; 0 when the
// workspace does not hold its points.
template<typename Buffer>
uint32_t PointBufferSize(const InputWorkspace* workspace, size_t valueSize)
{
    int32_t points = GetNumberOfPointsInInputWorkspace(workspace);
    // Ten points of 4 bytes need 16 + 40 = 56 bytes. A valid workspace without points still needs
    // the 16-byte header, which keeps 0 free to mean failure.
    return points < 0 ? 0 : uint32_t(sizeof(Buffer) + size_t(points) * valueSize);
}

template<typename Buffer>
Buffer* CreatePointBuffer(const InputWorkspace* workspace, void* memory, size_t valueSize)
{
    uint32_t size = PointBufferSize<Buffer>(workspace, valueSize);
    if (size == 0 || memory == nullptr)
        return nullptr;
    // Clears header and values together, so points start out black with zero alpha. The count has
    // to be written after this.
    std::memset(memory, 0, size);
    Buffer* buffer = static_cast<Buffer*>(memory);
    buffer->m_NumPoints = uint32_t(GetNumberOfPointsInInputWorkspace(workspace));
    return buffer;
}

// The texel of a half-size texture that covers an output texel.
size_t TexelIndex(const InputPoint& point, int32_t width, int32_t height)
{
    // Output texel (5, 3) in a 4 x 2 texture gives x 2, y 1 and index 1 * 4 + 2 = 6. The clamp
    // covers odd output sizes and smaller textures: texel x 9 halves to 4 and is held at 3. Both
    // sides must be at least 1, which FitsTexture ensures.
    size_t x = std::min<size_t>(point.m_TexelX >> 1, size_t(width - 1));
    size_t y = std::min<size_t>(point.m_TexelY >> 1, size_t(height - 1));
    return y * size_t(width) + x;
}
}

const InputPoint* GetInputPoints(const InputWorkspace* workspace, uint32_t& count)
{
    // Set before any check so that every failure leaves 0. A count of 0 can also come with a valid
    // empty block, so callers must test the pointer to tell the two apart.
    count = 0;
    if (workspace == nullptr)
        return nullptr;
    const Geo::GeoDataBlock& block = workspace->m_Blocks[0];
    if (block.m_Data == nullptr || block.m_Length < 8)
        return nullptr;
    uint32_t points = 0;
    std::memcpy(&points, block.m_Data, 4);
    // 100 points need 8 + 2000 bytes. The INT32_MAX bound lets the count be returned as an int32
    // without colliding with the -1 for failure.
    if (uint64_t(block.m_Length) < 8 + uint64_t(points) * sizeof(InputPoint) || points > uint32_t(INT32_MAX))
        return nullptr;
    count = points;
    return reinterpret_cast<const InputPoint*>(static_cast<const uint8_t*>(block.m_Data) + 8);
}

int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    uint32_t count = 0;
    return GetInputPoints(workspace, count) != nullptr ? int32_t(count) : -1;
}

bool GetTextureSize(const RadSystemCore* core, int32_t shift, int32_t& width, int32_t& height)
{
    width = height = 0;
    // 16384 is 2 to the power 14, so at shift 14 even the largest side is down to 1 and further
    // shifts add nothing.
    if (core == nullptr || shift < 0 || shift > 14)
        return false;
    if (core->m_OutputWidth < 1 || core->m_OutputHeight < 1 || core->m_OutputWidth > kMaxTextureSide || core->m_OutputHeight > kMaxTextureSide)
        return false;
    // Adding 2^shift - 1 rounds up: a side of 5 at shift 1 gives (5 + 1) >> 1 = 3. A side of 1
    // stays 1 at every shift, so no result is 0.
    int32_t round = (1 << shift) - 1;
    width = (core->m_OutputWidth + round) >> shift;
    height = (core->m_OutputHeight + round) >> shift;
    return true;
}

uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    return PointBufferSize<AlbedoBuffer>(workspace, 4);
}

AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    return CreatePointBuffer<AlbedoBuffer>(workspace, memory, 4);
}

uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    return PointBufferSize<EmissiveBuffer>(workspace, 16);
}

EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    return CreatePointBuffer<EmissiveBuffer>(workspace, memory, 16);
}

uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    ClusterTable table;
    if (!ReadClusterTable(materialData, table))
        return 0;
    // A 16-byte header and 32 bytes per material, so three materials take 112 bytes.
    return uint32_t(sizeof(DynamicMaterialWorkspace) + size_t(table.materialCount) * sizeof(DynamicMaterial));
}

DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory)
{
    ClusterTable table;
    if (memory == nullptr || !ReadClusterTable(materialData, table))
        return nullptr;
    DynamicMaterialWorkspace* workspace = static_cast<DynamicMaterialWorkspace*>(memory);
    // Must come before the count and GUIDs are written. It also leaves every material not dynamic,
    // with a black colour.
    std::memset(memory, 0, CalcDynamicMaterialWorkspaceSize(materialData));
    workspace->m_NumMaterials = table.materialCount;
    // Entries keep the order of the GUID block, so a material index from the cluster table is also
    // the index into this workspace. UpdateEmissiveBuffer depends on that.
    for (uint32_t i = 0; i < table.materialCount; ++i)
        std::memcpy(&workspace->Materials()[i].m_Guid, &table.materials[i], sizeof(Geo::GeoGuid));
    return workspace;
}

bool CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData, uint32_t& size)
{
    size = 0;
    ClusterTable table;
    if (!ReadClusterTable(materialData, table))
        return false;
    // 16 bytes plus 16 per GUID, so three materials give 64. No materials gives 16 and true;
    // failure is told by the return value.
    size = uint32_t(16 + size_t(table.materialCount) * sizeof(Geo::GeoGuid));
    return true;
}

bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const Geo::GeoGuid& material)
{
    DynamicMaterial* found = FindMaterial(workspace, material);
    if (found == nullptr)
        return false;
    // Sets the flag alone; the colour stays as it was, black after creation, until
    // SetMaterialEmissiveColour is called.
    found->m_IsDynamic = 1;
    return true;
}

bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const Geo::GeoGuid& material, const float colour[3])
{
    DynamicMaterial* found = FindMaterial(workspace, material);
    // A material must first be marked by InitialiseMaterialEmissiveAsDynamic; before that its
    // colour is refused and left unchanged.
    if (found == nullptr || found->m_IsDynamic == 0)
        return false;
    std::memcpy(found->m_Colour, colour, sizeof(found->m_Colour));
    return true;
}

bool InitialiseAlbedoBufferFromTexture(const InputWorkspace* workspace, const uint8_t* rgba8, int32_t width, int32_t height, AlbedoBuffer* buffer)
{
    if (buffer == nullptr || !FitsTexture(workspace, rgba8, width, height, buffer->m_NumPoints))
        return false;
    uint32_t count = 0;
    // Cannot fail at this point, because FitsTexture has already counted the same points.
    const InputPoint* points = GetInputPoints(workspace, count);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(buffer->Values() + size_t(i) * 4, rgba8 + TexelIndex(points[i], width, height) * 4, 4);
    return true;
}

bool InitialiseEmissiveBufferFromTexture(const InputWorkspace* workspace, const uint16_t* rgbaHalf, int32_t width, int32_t height, EmissiveBuffer* buffer)
{
    if (buffer == nullptr || !FitsTexture(workspace, rgbaHalf, width, height, buffer->m_NumPoints))
        return false;
    uint32_t count = 0;
    const InputPoint* points = GetInputPoints(workspace, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t* texel = rgbaHalf + TexelIndex(points[i], width, height) * 4;
        // The texture holds half floats and the buffer full ones, so each of the four channels is
        // converted, alpha included.
        for (int c = 0; c < 4; ++c)
            buffer->Values()[size_t(i) * 4 + size_t(c)] = Geo::GeoHalfToFloat(texel[c]);
    }
    return true;
}

bool UpdateAlbedoBuffer(const InputWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* buffer)
{
    ClusterTable table;
    // Checks that the inputs belong together and writes nothing to the buffer. A missing or
    // damaged workspace counts as -1 points.
    return buffer != nullptr && ReadClusterTable(materialData, table) && GetNumberOfPointsInInputWorkspace(workspace) == int32_t(buffer->m_NumPoints);
}

bool UpdateEmissiveBuffer(const InputWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                          const DynamicMaterialWorkspace* dynamicMaterials, EmissiveBuffer* buffer)
{
    ClusterTable table;
    // Equal counts keep every material index inside the workspace. The GUIDs are not compared, so
    // the workspace must have been created from this same material data.
    if (buffer == nullptr || dynamicMaterials == nullptr || !ReadClusterTable(materialData, table) || dynamicMaterials->m_NumMaterials != table.materialCount)
        return false;
    uint32_t count = 0;
    const InputPoint* points = GetInputPoints(workspace, count);
    if (points == nullptr || count != buffer->m_NumPoints)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // A point whose cluster is outside the table is passed over and keeps its emission; the
        // rest are still updated.
        if (points[i].m_Cluster >= table.clusterCount)
            continue;
        // For a point in cluster 2 with materialOfCluster[2] equal to 0, this is the first
        // material of the workspace.
        const DynamicMaterial& material = dynamicMaterials->Materials()[table.materialOfCluster[points[i].m_Cluster]];
        // Points of other materials keep what the buffer already holds, such as the emission taken
        // from the texture.
        if (material.m_IsDynamic == 0)
            continue;
        float* value = buffer->Values() + size_t(i) * 4;
        // Replaces the old emission instead of adding to it, so repeating the update with the same
        // colours changes nothing. The colour has three floats; alpha is set separately.
        std::memcpy(value, material.m_Colour, sizeof(material.m_Colour));
        value[3] = 1.0f;
    }
    return true;
}
}
