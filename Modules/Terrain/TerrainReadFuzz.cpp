// Feeds arbitrary bytes to the checked readers of terrain data: the first byte picks the
// reader (bits 0 and 2: 0 the heightmap, 1 a tree wind record, 4 the detail block with its
// trees, 5 the splat block) and the stored byte order (bit 1), the rest is the stored data
// under the reader's own type tree. A crafted block must be read without a crash or an
// unbounded allocation, and what was read must then answer height, patch,
// level-of-detail, wind, detail and splat queries.

#include <cstddef>
#include <cstdint>

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TransferFwd.h"

namespace
{
bool SilenceLog(LogType, const char*, va_list) { return true; }

template<typename Target>
void ReadChecked(Target& target, const char* typeName, const uint8_t* data, size_t size, int options)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0, &target, sizeof(target));
        build.BeginField("Base", typeName, &target, 0);
        TypeTreeFields fields(build);
        target.TransferFields(fields);
        build.EndField();
    }
    const dynamic_array<uint8_t> bytes(data, data + size);
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
    transfer.BeginField("Base", typeName, nullptr, true);
    CheckedReadFields fields(transfer);
    target.TransferFields(fields);
    transfer.EndField();
    transfer.GetCachedReader().End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    static bool initialized = [] {
        RegisterBuiltinTypeConverters();
        SetConsolePrintHook(&SilenceLog);
        return true;
    }();
    (void)initialized;
    const int options = (data[0] & 2) != 0 ? int(kSwapEndianess) : 0;
    if ((data[0] & 5) == 4)
    {
        TreeDatabase trees;
        DetailDatabase details(0, &trees);
        ReadChecked(details, "DetailDatabase", data + 1, size - 1, options);
        trees.ValidateTrees();
        details.CheckConsistency();
        for (int row = -1; row <= details.GetPatchCount(); ++row)
            for (int column = -1; column <= details.GetPatchCount(); ++column)
                details.IsPatchEmpty(column, row);
        return 0;
    }
    if ((data[0] & 5) == 5)
    {
        SplatDatabase splats;
        ReadChecked(splats, "SplatDatabase", data + 1, size - 1, options);
        splats.GetTerrainLayer(int(splats.GetTerrainLayers().size()) - 1);
        return 0;
    }
    if ((data[0] & 1) == 0)
    {
        Heightmap map(nullptr);
        ReadChecked(map, "Heightmap", data + 1, size - 1, options);
        // A stored grid too large for a quick query run is left after the read checks.
        if (map.GetLevels() > 6)
            return 0;
        map.CheckConsistency();
        map.GetInterpolatedHeight(0.3f, 0.7f);
        map.GetInterpolatedNormal(1.0f, 0.0f);
        map.GetPatchBounds(0, 0, map.GetLevels());
        TerrainRenderer renderer(map, Vector3f(0, 0, 0));
        TerrainLODCamera camera;
        camera.position = Vector3f(5, 5, 5);
        camera.pixelHeight = 720.0f;
        TerrainPatchBatches batches;
        renderer.SelectLOD(camera, -1, 5.0f, 20.0f);
        renderer.EnforceNeighbourLevels();
        renderer.Render(batches, true, 0);
        return 0;
    }
    SpeedTreeWind wind;
    ReadChecked(wind, "SpeedTreeWind", data + 1, size - 1, options);
    wind.Advance(true, 0.0);
    wind.SetDirectionAndStrength(Vector4f(0, 0, 1, 0.7f));
    wind.Advance(true, 1.5);
    wind.Advance(false, 2.0);
    return 0;
}
