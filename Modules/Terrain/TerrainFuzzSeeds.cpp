/*
 * Writes sample inputs for the terrain read fuzz target. It fills one object of each kind, then
 * serialises them in both byte orders and puts a selector byte in front, which tells the target
 * how to read the rest. One more seed per order is made by patching the written bytes, to carry a
 * sample count that is not set through the normal calls.
 */
#include "Modules/Terrain/TerrainFuzzSeeds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"

namespace
{
// Terrain data behind the target's selector byte (bits 0 and 2: heightmap, wind record,
// detail block, splat block; bit 1 big-endian): a small hilly heightmap with its patch
// tables, a wind record with curves and options, a detail block with two patches, a
// prototype and trees, and a splat block, each in both byte orders.
void WriteTerrainReadSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/Terrain", "TerrainReadFuzz");
    Heightmap map(nullptr);
    map.SetResolution(33);
    map.SetScale(Vector3f(2, 40, 2));
    // The remainder keeps samples below 30000, within int16_t, while making neighbours differ: x =
    // 10, z = 20 gives 7330 + 24020 = 31350, stored as 1350.
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetSample(x, z, int16_t((x * 733 + z * 1201) % 30000));
    // Runs once the samples are set, because the patch tables are computed from them.
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    SpeedTreeWind wind;
    wind.EditParameters([](SpeedTreeWindParameters& parameters) {
        // Gives each curve a different ramp, from 0 at m = k = 0 up to 0.25 * 18 = 4.5 at m = k =
        // 9.
        for (int m = 0; m < 10; ++m)
            for (int k = 0; k < 10; ++k)
                parameters.m_sParams.m_afOscillation[m][k] = 0.25f * float(m + k);
        parameters.m_sParams.m_afGlobalDistance[9] = 0.5f;
        parameters.m_fMaxBranchLevel1Length = 3.0f;
        parameters.m_abOptions[kWindOptionBranchDirectional1] = true;
    });
    TreeDatabase trees;
    trees.GetTreePrototypes().push_back(TreePrototype());
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.0f, 0.75f);
    trees.GetTreeInstances().push_back(tree);
    // The details keep a pointer to the trees and write them along with their own data, so the
    // trees are declared first and outlive them.
    DetailDatabase details(0, &trees);
    details.SetDetailResolution(2, 2);
    details.GetDetailPrototypes().push_back(DetailPrototype());
    details.GetPatches()[0].layerIndices.push_back(0);
    details.GetPatches()[0].numberOfObjects = dynamic_array<uint8_t>{1, 2, 3, 4};
    SplatDatabase splats;
    // References built from bare IDs are enough here, as the seed needs their stored form and no
    // real layer or texture.
    splats.GetTerrainLayers().push_back(PPtr<TerrainLayer>(2));
    splats.GetAlphaTextures().push_back(PPtr<Texture2D>(4));
    for (int order = 0; order < 2; ++order)
    {
        // Has to agree with bit 1 of the selector byte, or the target would read the seed in the
        // wrong byte order.
        const int options = order != 0 ? int(kSwapEndianess) : 0;
        const std::string suffix = order != 0 ? "-swapped" : "";
        {
            // Each seed has its own scope and writer, so its bytes start empty and hold a single
            // block.
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            map.TransferFields(fields);
            // The heightmap has bits 0 and 2 clear, so the selector is 0, or 2 when swapped.
            FuzzSeedBytes bytes{uint8_t(order << 1)};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            seeds.Add("heightmap-33" + suffix, bytes);
        }
        {
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            wind.TransferFields(fields);
            // Wind sets bit 0, giving 1, or 3 when swapped.
            FuzzSeedBytes bytes{uint8_t(1 | (order << 1))};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            seeds.Add("wind" + suffix, bytes);
        }
        {
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            details.TransferFields(fields);
            // Details set bit 2, giving 4, or 6 when swapped.
            FuzzSeedBytes bytes{uint8_t(4 | (order << 1))};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            seeds.Add("details" + suffix, bytes);
        }
        {
            // Patch samples of -2^31: their square wraps to 2^62 cells and four layers of
            // them to 0 counts, and layer 9 has no prototype to keep it.
            constexpr int32_t kMarker = 0x1EADBEEF;
            DetailDatabase negative(0, &trees);
            // The marker is a placeholder, easy to find in the written bytes, for the sample count
            // that is put in its place below.
            negative.SetDetailResolution(1, kMarker);
            negative.GetDetailPrototypes().push_back(DetailPrototype());
            negative.GetPatches()[0].layerIndices = dynamic_array<uint8_t>{0, 0, 0, 9};
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            negative.TransferFields(fields);
            FuzzSeedBytes bytes{uint8_t(4 | (order << 1))};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            uint8_t marker[4];
            std::memcpy(marker, &kMarker, 4);
            if (order != 0)
                std::reverse(marker, marker + 4);
            // The marker was reversed for the swapped order, so it matches the bytes as written.
            // If it is not found, no seed is added for this order.
            const auto at = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
            if (at != bytes.end())
            {
                // These bytes are 0x80000000 in little-endian order, that is -2^31. They replace
                // the marker's four bytes one for one, so the stream keeps its length and layout.
                const uint8_t mostNegative[4] = {0, 0, 0, 0x80};
                std::copy(mostNegative, mostNegative + 4, at);
                if (order != 0)
                    std::reverse(at, at + 4);
                seeds.Add("details-negative-samples" + suffix, bytes);
            }
        }
        {
            StreamWriteTransfer writer(options);
            StreamWriteFields fields(writer);
            splats.TransferFields(fields);
            // Splats set bits 0 and 2 together: 1 + 4 = 5, or 7 when swapped.
            FuzzSeedBytes bytes{uint8_t(5 | (order << 1))};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            seeds.Add("splats" + suffix, bytes);
        }
    }
}
}  // namespace

void WriteTerrainFuzzSeeds(const std::filesystem::path& root)
{
    WriteTerrainReadSeeds(root);
}
