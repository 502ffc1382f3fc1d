/*
 * Builds one small scene description and writes it four times, changing a field between writes, so
 * the seeds differ only in the header's flags and version words. The exported writer passes the
 * root folder on; the scene comes from SeedOcclusionData and its bytes from WriteOcclusionData.
 */
#include "Tools/OcclusionDataWriter/OcclusionDataFuzzSeeds.h"

#include <filesystem>



namespace
{
// Occlusion kit blocks: a scene with portals and occluders, all-visible data, the
// deprecated version and failing queries.
void WriteOcclusionKitSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Platform/OcclusionKit", "OcclusionKitFuzz");
    OcclusionDataDescription description = SeedOcclusionData();
    seeds.Add("scene", WriteOcclusionData(description));
    description.flags = OcclusionKit::kDataAllVisible;
    seeds.Add("all-visible", WriteOcclusionData(description));
    // Replaces the all-visible flag rather than joining it, and stays set for the deprecated block
    // below.
    description.flags = OcclusionKit::kDataFailQueries;
    seeds.Add("failing", WriteOcclusionData(description));
    description.version = OcclusionKit::kDeprecatedVersion;
    seeds.Add("deprecated", WriteOcclusionData(description));
}
}  // namespace

OcclusionDataDescription SeedOcclusionData()
{
    OcclusionDataDescription description;
    description.clusterCount = 2;
    // The objects lie in clusters 0 and 1, both below the clusterCount of 2.
    description.objects = {{0, 0, MakeOcclusionBox(0, 0, 10, 1, 1, 1)}, {1, 1, MakeOcclusionBox(5, 0, 20, 1, 1, 1)}};
    description.portals = {{2, MakeOcclusionBox(0, 0, 5, 2, 2, 0.1f)}};
    description.occluders = {MakeOcclusionBox(5, 0, 10, 2, 2, 0.5f)};
    return description;
}

void WriteOcclusionDataFuzzSeeds(const std::filesystem::path& root)
{
    WriteOcclusionKitSeeds(root);
}
