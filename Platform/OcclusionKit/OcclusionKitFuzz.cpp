// Feeds arbitrary bytes to the kit's data check, and runs a query over data it accepts:
// any input must be refused or queried without a crash or a read outside the block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The glue copies the bytes into word-aligned memory before the check.
    std::vector<uint32_t> words((size + 3) / 4);
    if (size != 0)
        std::memcpy(words.data(), data, size);
    if (OcclusionKit::CheckData(words.data(), size) != OcclusionKit::LoadResult::kLoaded)
        return 0;
    const OcclusionKit::DataHeader& header = OcclusionKit::GetHeader(words.data());
    std::vector<uint8_t> portalStates(OcclusionKit::GetPortalStateSize(words.data()), 0x55);
    OcclusionKit::CameraView view = {};
    view.planes[0][2] = 1.0f;
    view.planeCount = 1;
    std::vector<uint8_t> query(OcclusionKit::kQueryObjectSize);
    std::vector<uint8_t> buffer(OcclusionKit::kOcclusionBufferSize);
    std::vector<int32_t> objects(header.objectCount);
    std::vector<int32_t> clusters(header.clusterCount);
    OcclusionKit::IndexListHeader objectList;
    OcclusionKit::IndexListHeader clusterList;
    OcclusionKit::Visibility visibility;
    OcclusionKit::InitVisibility(visibility, objectList, objects.data(), int32_t(objects.size()), clusterList, clusters.data(), int32_t(clusters.size()),
                                 buffer.data());
    OcclusionKit::InitQuery(query.data(), words.data(), portalStates.data(), view);
    for (int32_t job = 0; job < 2; ++job)
        OcclusionKit::QueryVisibility(query.data(), visibility, job, 2);
    const OcclusionKit::ObjectRecord* records = OcclusionKit::GetObjects(words.data());
    for (uint32_t i = 0; i < header.objectCount && i < 64; ++i)
        OcclusionKit::IsBoxVisible(buffer.data(), records[i].bounds);
    return 0;
}
