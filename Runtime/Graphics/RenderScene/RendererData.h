#pragma once
// The compact block every renderer keeps for culling and drawing and copies unchanged
// into each of its render nodes.
//
// Flags word: bits 0-5 renderer type, 6-7 shadow casting, 8 receive shadows, 10-11 motion
// vectors, 12 visible, 13-14 reflection probe usage, 15-17 light probe usage, 18 dynamic
// occludee; bits 19-31 belong to the renderer kinds. Sort key: ((sorting layer as 16 bits)
// ^ 0x8000) << 16 | (order + 32768) as 16 bits. Sorting group word: bits 0-11 the order
// inside the group, 12-31 the group ID (0xFFFFF = none).

#include <cstdint>

inline constexpr uint32_t kRendererTypeMask = 0x3F;
inline constexpr uint32_t kRendererReflectionProbeShift = 13;
inline constexpr uint32_t kRendererLightProbeShift = 15;
inline constexpr uint32_t kRendererProbeBits = 0x1Fu << kRendererReflectionProbeShift;
inline constexpr uint16_t kNoLightmapIndex = 0xFFFF;
inline constexpr uint32_t kNoSortingGroup = 0xFFFFF;

struct RendererData
{
    uint16_t staticBatchFirstSubMesh = 0;
    uint16_t staticBatchSubMeshCount = 0;
    uint32_t sortKey = 0x80008000u;
    uint32_t sortingGroup = 0xFFFFF000u;
    float lightmapTilingOffset[4] = {1, 1, 0, 0};
    float lightmapTilingOffsetDynamic[4] = {1, 1, 0, 0};
    uint16_t lightmapIndex = kNoLightmapIndex;
    uint16_t lightmapIndexDynamic = kNoLightmapIndex;
    uint32_t flags = 0;
    uint32_t renderingLayerMask = 1;
    int32_t rendererPriority = 0;

    uint32_t GetRendererType() const { return flags & kRendererTypeMask; }
    uint32_t GetLightProbeUsage() const { return (flags >> kRendererLightProbeShift) & 7; }
    uint32_t GetReflectionProbeUsage() const { return (flags >> kRendererReflectionProbeShift) & 3; }
    void SetLightProbeUsage(uint32_t usage) { flags = (flags & ~(7u << kRendererLightProbeShift)) | ((usage & 7) << kRendererLightProbeShift); }
    // The sub-mesh a material slot draws: a statically batched renderer's slots past its
    // batched sub-meshes draw the last of them.
    uint32_t SubMeshOfSlot(uint32_t slot) const
    {
        const uint32_t batched = staticBatchSubMeshCount;
        return uint32_t(staticBatchFirstSubMesh) + (batched != 0 && slot >= batched ? batched - 1 : slot);
    }
};
