#pragma once
// Writes occlusion kit data blocks (layout in Platform/OcclusionKit/OcclusionKit.h) from
// a description, for test fixtures, fuzz seeds and benchmarks.

#include <cstdint>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"

struct OcclusionDataDescription
{
    uint32_t version = OcclusionKit::kVersion;
    uint32_t flags = 0;
    uint32_t clusterCount = 1;
    std::vector<OcclusionKit::ObjectRecord> objects;
    std::vector<OcclusionKit::PortalRecord> portals;
    std::vector<OcclusionKit::Box> occluders;
};

// The block's bytes, words little-endian; the header's byte count is the block's size.
std::vector<uint8_t> WriteOcclusionData(const OcclusionDataDescription& description);

inline OcclusionKit::Box MakeOcclusionBox(float cx, float cy, float cz, float ex, float ey, float ez)
{
    return OcclusionKit::Box{{cx, cy, cz}, {ex, ey, ez}};
}
