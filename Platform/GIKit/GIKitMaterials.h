#pragma once
// Material inputs of a system: the albedo and emissive buffers (one value per input
// point) and the dynamic material workspace (the emissive colour of each material whose
// emission the engine animates), with their sizes, construction and updates.
//
// Block contents these read (device byte order):
//   input workspace block 0: uint32 point count, uint32 0, then per point
//     uint16 texel x, uint16 texel y (in the system's output), uint32 cluster index,
//     float normal x, y, z (20 bytes);
//   cluster material data block 0: uint32 cluster count, uint32 material count, then one
//     uint32 material index per cluster; block 1: the 16-byte GUID of each material.
// Every function checks the blocks against these layouts first and reports failure on a
// mismatch, so damaged data never reads out of its block.

#include <cstdint>

#include "Platform/GIKit/GIKitDataBlocks.h"

namespace Enlighten
{
struct InputPoint
{
    uint16_t m_TexelX;
    uint16_t m_TexelY;
    uint32_t m_Cluster;
    float m_Normal[3];
};
static_assert(sizeof(InputPoint) == 20);

// The points of block 0, or null (and count 0) when the block does not hold them.
const InputPoint* GetInputPoints(const InputWorkspace* workspace, uint32_t& count);
// -1 when the workspace is missing or damaged.
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
// The system's output size with each side divided by 2^shift (rounded up); false
// without a core or with a size outside 1 .. 16384.
bool GetTextureSize(const RadSystemCore* core, int32_t shift, int32_t& width, int32_t& height);

// One 8-bit RGBA albedo per input point.
struct AlbedoBuffer
{
    uint32_t m_NumPoints;
    uint32_t m_Reserved[3];
    uint8_t* Values() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Values() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
// One float RGBA emission per input point.
struct EmissiveBuffer
{
    uint32_t m_NumPoints;
    uint32_t m_Reserved[3];
    float* Values() { return reinterpret_cast<float*>(this + 1); }
    const float* Values() const { return reinterpret_cast<const float*>(this + 1); }
};
// Per material: its GUID, whether its emission is dynamic, and the dynamic colour.
struct DynamicMaterial
{
    Geo::GeoGuid m_Guid;
    uint32_t m_IsDynamic;
    float m_Colour[3];
};
struct DynamicMaterialWorkspace
{
    uint32_t m_NumMaterials;
    uint32_t m_Reserved[3];
    DynamicMaterial* Materials() { return reinterpret_cast<DynamicMaterial*>(this + 1); }
    const DynamicMaterial* Materials() const { return reinterpret_cast<const DynamicMaterial*>(this + 1); }
};

// Sizes are 0 when the data is missing or damaged; memory must be 16-byte aligned.
uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);
uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory);
// Bytes of the sorted GUID table the engine looks materials up in.
bool CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData, uint32_t& size);

// Marks the material's emission as animated by the engine; false for an unknown GUID.
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const Geo::GeoGuid& material);
// Sets a dynamic material's emissive colour; false when it is unknown or not dynamic.
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const Geo::GeoGuid& material, const float colour[3]);

// Each point takes the texel of the texture that covers its output texel; the texture is
// the output size divided by 2 (the meta pass's half-size images).
bool InitialiseAlbedoBufferFromTexture(const InputWorkspace* workspace, const uint8_t* rgba8, int32_t width, int32_t height, AlbedoBuffer* buffer);
bool InitialiseEmissiveBufferFromTexture(const InputWorkspace* workspace, const uint16_t* rgbaHalf, int32_t width, int32_t height, EmissiveBuffer* buffer);
// Applies the workspace's dynamic materials: the albedo is kept, the emission of the
// points of dynamic materials becomes their colour.
bool UpdateAlbedoBuffer(const InputWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* buffer);
bool UpdateEmissiveBuffer(const InputWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                          const DynamicMaterialWorkspace* dynamicMaterials, EmissiveBuffer* buffer);
}
