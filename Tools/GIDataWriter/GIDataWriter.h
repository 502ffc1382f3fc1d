#pragma once
// Writes realtime GI data files (layouts in Platform/GIKit/GIKitDataBlocks.h,
// GIKitMaterials.h, GIKitTextures.h and Runtime/GI/Enlighten/GIDataFiles.h) from a
// description, for test fixtures, fuzz seeds and benchmarks. Integers little-endian.

#include <cstdint>
#include <vector>

#include "Platform/GIKit/GIKitDataBlocks.h"
#include "Platform/GIKit/GIKitMaterials.h"

typedef std::vector<uint8_t> GIFileBytes;

struct GIBlockDescription
{
    uint16_t type = 0;
    uint16_t platform = 5;
    GIFileBytes data;
};

// Magic, version, the header bytes as given, then the blocks.
GIFileBytes WriteGIWorkspaceFile(uint32_t magic, uint32_t version, const GIFileBytes& header, const std::vector<GIBlockDescription>& blocks);

// A system whose output texels each gather one input point.
struct GISystemDescription
{
    Geo::GeoGuid guid;
    int32_t outputWidth = 4;
    int32_t outputHeight = 4;
    std::vector<Enlighten::InputPoint> points;
    // Per output texel the point it gathers, -1 for none; empty: texel i gathers point
    // i when there is one.
    std::vector<int32_t> gather;
    std::vector<uint32_t> materialOfCluster;
    std::vector<Geo::GeoGuid> materials;
};

// One point per output texel, facing +y, all in cluster 0 of one material.
GISystemDescription MakeGISystem(const Geo::GeoGuid& guid, int32_t width, int32_t height);

GIFileBytes WriteInputWorkspaceFile(const GISystemDescription& system);
GIFileBytes WriteRadSystemCoreFile(const GISystemDescription& system);
GIFileBytes WriteClusterAlbedoFile(const GISystemDescription& system);
GIFileBytes WriteVisibilityFile(const GIFileBytes& data);
GIFileBytes WriteChartIndexMapFile(int32_t width, int32_t height, const std::vector<int32_t>& charts);
GIFileBytes WriteRGBXTextureFile(int32_t width, int32_t height, const GIFileBytes& texels);
GIFileBytes WriteProbeSetCoreFile(const Geo::GeoGuid& guid, uint32_t probeCount);
GIFileBytes WriteProbePositionsFile(const std::vector<float>& xyzw);
