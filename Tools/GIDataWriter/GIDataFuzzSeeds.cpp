/*
 * Builds one small GI system, has the GI data writers turn it into a file of each kind, and stores
 * each file as a seed behind the kind byte that tells the target how to read it.
 */
#include "Tools/GIDataWriter/GIDataFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
// Realtime GI data files: one kind byte, then a file of that kind (Runtime/GI/Enlighten/GIDataFilesFuzz.cpp).
void WriteGIDataFileSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/GI/Enlighten", "GIDataFilesFuzz");
    // Gives 4 x 2 = 8 points, all in cluster 0. The next lines add a second cluster with its own
    // material and move point 1 into it, so the indices are not all zero.
    GISystemDescription system = MakeGISystem(Geo::GeoGuid{0x0123456789abcdefull, 0xfedcba9876543210ull}, 4, 2);
    system.materialOfCluster = {0, 1};
    system.materials.push_back(Geo::GeoGuid{7, 8});
    system.points[1].m_Cluster = 1;
    auto add = [&](const char* name, uint8_t kind, const GIFileBytes& file) {
        FuzzSeedBytes bytes{kind};
        bytes.insert(bytes.end(), file.begin(), file.end());
        seeds.Add(name, bytes);
    };
    add("workspace", 0, WriteInputWorkspaceFile(system));
    add("core", 1, WriteRadSystemCoreFile(system));
    // The same file as "core"; only the top bit of the kind byte differs (0x81 is 0x80 | 1).
    add("core-all-sections", 0x81, WriteRadSystemCoreFile(system));
    add("probe-set", 2, WriteProbeSetCoreFile(system.guid, 3));
    add("materials", 3, WriteClusterAlbedoFile(system));
    add("visibility", 4, WriteVisibilityFile(GIFileBytes(20, 0x55)));
    add("chart-map", 5, WriteChartIndexMapFile(2, 2, {0, 1, 1, 0}));
    add("positions", 6, WriteProbePositionsFile({0, 1, 2, 1, 3, 4, 5, 1}));
    add("rgbx", 7, WriteRGBXTextureFile(2, 2, GIFileBytes(16, 0x80)));
    GIFileBytes shortCore = WriteRadSystemCoreFile(system);
    // The core file is 180 bytes, so the cut at 90 falls inside the first block's data, whose
    // stated length then runs past the end.
    shortCore.resize(shortCore.size() / 2);
    add("core-truncated", 1, shortCore);
}
}  // namespace

void WriteGIDataFuzzSeeds(const std::filesystem::path& root)
{
    WriteGIDataFileSeeds(root);
}
