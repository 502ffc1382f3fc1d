// Feeds bytes to the tilemap's stream reader (its two cell maps and four value arrays),
// then loads it, asks every cell for its tile asset, writes it back and clears it: any
// input must give a tilemap whose indices name elements of their arrays or none, never
// a read or write past its data.
//
// First byte: bit 7 big-endian data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TransferFwd.h"

namespace
{
void RegisterTilemapFuzzClasses()
{
    RegisterGridLayoutClass();
    RegisterGridClass();
    RegisterTilemapClass();
}

void SetUpTilemapFuzzing()
{
    static const bool done = [] {
        InitializeObjectModelForFuzzing(&RegisterTilemapFuzzClasses);
        return true;
    }();
    (void)done;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetUpTilemapFuzzing();
    const int options = (data[0] & 0x80) != 0 ? kSwapEndianess : 0;
    Tilemap* tilemap = NewObject<Tilemap>();
    dynamic_array<uint8_t> bytes(data + 1, data + size, kMemTempAlloc);
    ReadObjectFromBytes(*tilemap, bytes, options);
    tilemap->OnLoaded(kDefaultAwakeFromLoad);
    for (const auto& [position, tile] : tilemap->GetTiles())
    {
        (void)tilemap->GetTileAsset(position);
        if ((tile.m_TileFlags & kTileFlagAnimationFrame) != 0)
            std::abort();
        if ((tile.m_TileSpriteIndex != kTileIndexNone && tile.m_TileSpriteIndex >= tilemap->GetTileSpriteArray().size()) ||
            (tile.m_TileMatrixIndex != kTileIndexNone && tile.m_TileMatrixIndex >= tilemap->GetTileMatrixArray().size()) ||
            (tile.m_TileColorIndex != kTileIndexNone && tile.m_TileColorIndex >= tilemap->GetTileColorArray().size()))
            std::abort();
    }
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBytes(*tilemap, written, 0);
    tilemap->ClearAllTiles();
    Object::DestroyPersistentAware(tilemap);
    return 0;
}
