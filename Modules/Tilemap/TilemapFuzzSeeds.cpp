/*
 * Turns two tilemaps, one filled by hand and one empty, into starting inputs for the tilemap
 * reader's fuzzing. Each map is serialised in both byte orders behind an option byte, which makes
 * four seeds, and is destroyed once both are written.
 */
#include "Modules/Tilemap/TilemapFuzzSeeds.h"

#include <string>

#include "Modules/Tilemap/Tilemap.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
// A 2 x 2 tilemap whose cells share one colour and one matrix, with one animated cell.
Tilemap* NewSquareTilemap()
{
    Tilemap* tilemap = NewObject<Tilemap>();
    // The leading 4 is the reference count: each of the four cells below names element 0 of these
    // arrays.
    tilemap->GetTileAssetArray().push_back({4, PPtr<Object>()});
    tilemap->GetTileMatrixArray().push_back({4, Matrix4x4f::identity});
    tilemap->GetTileColorArray().push_back({4, ColorRGBAf(1, 1, 1, 1)});
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
        {
            Tile tile;
            tile.m_TileIndex = 0;
            tile.m_TileMatrixIndex = 0;
            tile.m_TileColorIndex = 0;
            // The left column gets collider type 0 and the right column type 1, so both values
            // occur in the stream.
            tile.m_ColliderType = x;
            tilemap->GetTiles()[Vector3Int(x, y, 0)] = tile;
        }
    TileAnimationData animation;
    animation.m_AnimatedSprites.resize(2);
    animation.m_AnimationSpeed = 1.0f;
    tilemap->GetAnimatedTiles()[Vector3Int(1, 1, 0)] = animation;
    tilemap->SetSize(Vector3Int(2, 2, 1));
    return tilemap;
}
} // namespace

// The first byte: bit 7 big-endian data. The square map and an empty one.
void WriteTilemapFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/Tilemap", "TilemapReadFuzz");
    const auto add = [&](const char* name, Tilemap& tilemap) {
        for (bool bigEndian : {false, true})
        {
            const FuzzSeedBytes stream = StoredObjectBytes(tilemap, bigEndian);
            FuzzSeedBytes bytes = {uint8_t(bigEndian ? 0x80 : 0)};
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(name) + (bigEndian ? "-big-endian" : ""), bytes);
        }
        // The lambda takes over the tilemap, so a caller must not use it after the call.
        Object::DestroyPersistentAware(&tilemap);
    };
    add("square", *NewSquareTilemap());
    add("empty", *NewObject<Tilemap>());
}
