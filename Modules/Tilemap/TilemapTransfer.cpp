// The tilemap's five transfer visits, from one field list.

#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// These are combined by OR. The container flags already hold the field bit 0x800000 plus bit 0x1,
// and m_Origin, for example, passes 0x800000 | 0x200000 = 0xA00000.
constexpr uint32_t kTilemapContainerFlags = 0x800001;
constexpr uint32_t kTilemapFieldFlags = 0x800000;
constexpr uint32_t kTilemapValueFlags = 0x200000;
constexpr uint32_t kTilemapRefCountFlags = 0x10;

// Serves both the map keys and the m_Origin and m_Size fields; only the name and flags differ. The
// components go in the order x, y, z.
template<typename Fields>
void TransferCell(Fields& fields, const char* name, Vector3Int& cell, uint32_t metaFlags)
{
    fields.Record(name, "int3_storage", &cell, [&] {
        fields.Basic("x", cell.x);
        fields.Basic("y", cell.y);
        fields.Basic("z", cell.z);
    }, metaFlags);
}

// The order of these calls is the order of the data, so moving or adding a line changes the layout
// for every visit. m_RuntimeInstanceID is left out on purpose of the list: the copied object
// belongs to the running tilemap and is not carried by a transfer.
template<typename Fields>
void TransferTile(Fields& fields, Tile& tile)
{
    fields.Record("second", "Tile", &tile, [&] {
        fields.Basic("m_TileIndex", tile.m_TileIndex);
        fields.Basic("m_TileSpriteIndex", tile.m_TileSpriteIndex);
        fields.Basic("m_TileMatrixIndex", tile.m_TileMatrixIndex);
        fields.Basic("m_TileColorIndex", tile.m_TileColorIndex);
        fields.Reference("m_ObjectToInstantiate", tile.m_ObjectToInstantiate, "GameObject", kTilemapContainerFlags);
        fields.Basic("m_TileFlags", tile.m_TileFlags);
        fields.Basic("m_ColliderType", tile.m_ColliderType);
    });
    // The animation-frame bit is run-time state: it never comes out of a read.
    if constexpr (Fields::kReading)
        tile.m_TileFlags &= ~kTileFlagAnimationFrame;
}

// Only the settings of the animation are listed. The current frame and animation time are not
// transferred.
template<typename Fields>
void TransferAnimation(Fields& fields, TileAnimationData& animation)
{
    fields.Record("second", "TileAnimationData", &animation, [&] {
        fields.Array("m_AnimatedSprites", animation.m_AnimatedSprites, [&](PPtr<Object>& sprite) {
            fields.Reference("data", sprite, "Sprite", kTilemapContainerFlags);
        });
        fields.Align();
        fields.Basic("m_AnimationSpeed", animation.m_AnimationSpeed);
        fields.Basic("m_AnimationTimeOffset", animation.m_AnimationTimeOffset);
        fields.Basic("m_IsLooping", animation.m_IsLooping);
        // Pads after the looping flag so that whatever follows the record starts aligned.
        fields.Align();
    });
}

// Cells refer to these elements by index, so the array must keep its order and its freed elements
// through a transfer. The reference type is only a name for the field; the elements have the same
// C++ type for assets and sprites.
template<typename Fields>
void TransferObjectArray(Fields& fields, const char* name, Tilemap::ObjectArray& array, const char* referenceType)
{
    fields.Array(name, array, [&](TilemapRefCountedData<PPtr<Object>>& element) {
        fields.Record("data", "TilemapRefCountedData", &element, [&] {
            fields.Basic("m_RefCount", element.m_RefCount, kTilemapRefCountFlags);
            fields.Reference("m_Data", element.m_Data, referenceType, kTilemapContainerFlags);
        });
    }, "vector", kTilemapContainerFlags);
    fields.Align();
}

// The counterpart for elements held by value, the matrices and colours. The count comes first, as
// in TransferObjectArray, but the data goes through Value because it holds no object reference.
template<typename Fields, typename Array>
void TransferValueArray(Fields& fields, const char* name, Array& array)
{
    fields.Array(name, array, [&](typename Array::value_type& element) {
        fields.Record("data", "TilemapRefCountedData", &element, [&] {
            fields.Basic("m_RefCount", element.m_RefCount, kTilemapRefCountFlags);
            fields.Value("m_Data", element.m_Data);
        });
    }, "vector", kTilemapContainerFlags);
    fields.Align();
}
} // namespace

// The cells come before the arrays they index, so during a read an index cannot be checked until
// the arrays have arrived. A field added here takes part in all the visits at once, which keeps
// the written data and its type tree in step.
template<typename Fields>
void Tilemap::TransferFields(Fields& fields)
{
    fields.Map("m_Tiles", m_Tiles, [&](std::pair<Vector3Int, Tile>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            TransferCell(fields, "first", entry.first, kTilemapValueFlags);
            TransferTile(fields, entry.second);
        });
    }, kTilemapContainerFlags);
    // Every visit leaves the animation-frame bit clear in memory; a writer has written
    // the flags as they were.
    for (auto& [position, tile] : m_Tiles)
        tile.m_TileFlags &= ~kTileFlagAnimationFrame;

    fields.Map("m_AnimatedTiles", m_AnimatedTiles, [&](std::pair<Vector3Int, TileAnimationData>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            TransferCell(fields, "first", entry.first, kTilemapValueFlags);
            TransferAnimation(fields, entry.second);
        });
    }, kTilemapContainerFlags);

    // The arrays behind m_TileIndex, m_TileSpriteIndex, m_TileMatrixIndex and m_TileColorIndex, in
    // that order.
    TransferObjectArray(fields, "m_TileAssetArray", m_TileAssetArray, "Object");
    TransferObjectArray(fields, "m_TileSpriteArray", m_TileSpriteArray, "Sprite");
    TransferValueArray(fields, "m_TileMatrixArray", m_TileMatrixArray);
    TransferValueArray(fields, "m_TileColorArray", m_TileColorArray);

    fields.Basic("m_AnimationFrameRate", m_AnimationFrameRate, kTilemapFieldFlags);
    fields.Value("m_Color", m_Color, kTilemapValueFlags);
    TransferCell(fields, "m_Origin", m_Origin, kTilemapFieldFlags | kTilemapValueFlags);
    TransferCell(fields, "m_Size", m_Size, kTilemapFieldFlags | kTilemapValueFlags);
    fields.Value("m_TileAnchor", m_TileAnchor, kTilemapFieldFlags | kTilemapValueFlags);
    fields.Basic("m_TileOrientation", m_TileOrientation, kTilemapFieldFlags);
    fields.Align();
    fields.Value("m_TileOrientationMatrix", m_TileOrientationMatrix, kTilemapFieldFlags);

    // Has to stay after the four arrays: run earlier, it would compare the new cells with the
    // sizes from before the read.
    if constexpr (Fields::kReading)
        DropIndicesOutsideArrays();
}

// Makes each index either valid or kTileIndexNone, so later lookups cannot run past an array. With
// three sprites, index 2 stays and 3 is dropped; an empty array drops them all. An index that is
// already kTileIndexNone ends unchanged, and the cell itself stays in the map.
void Tilemap::DropIndicesOutsideArrays()
{
    for (auto& [position, tile] : m_Tiles)
    {
        if (tile.m_TileIndex >= m_TileAssetArray.size())
            tile.m_TileIndex = kTileIndexNone;
        if (tile.m_TileSpriteIndex >= m_TileSpriteArray.size())
            tile.m_TileSpriteIndex = kTileIndexNone;
        if (tile.m_TileMatrixIndex >= m_TileMatrixArray.size())
            tile.m_TileMatrixIndex = kTileIndexNone;
        if (tile.m_TileColorIndex >= m_TileColorArray.size())
            tile.m_TileColorIndex = kTileIndexNone;
    }
}

void Tilemap::WriteToStream(StreamWriteTransfer& transfer)
{
    // The base class goes first in each visit, so its fields precede the tilemap's own in the same
    // order everywhere.
    GridLayout::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void Tilemap::ReadFromStream(StreamReadTransfer& transfer)
{
    // Comes before the base read because everything after it overwrites members, including the
    // maps and arrays that a pending reader may still be using.
    SyncPendingReaders();
    GridLayout::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void Tilemap::BuildTypeTree(TypeTreeTransfer& transfer)
{
    GridLayout::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    // Runs the same list as the stream visits. It also passes through the loop that clears the
    // animation-frame bit, so even describing the type touches the cells.
    TransferFields(fields);
}

void Tilemap::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    // Needed here for the same reason as in ReadFromStream: this visit replaces the members too.
    SyncPendingReaders();
    GridLayout::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

// The object references it meets are those listed with Reference: each cell's object to
// instantiate, the animated sprites, and the asset and sprite arrays.
void Tilemap::RemapReferences(RemapTransfer& transfer)
{
    GridLayout::RemapReferences(transfer);
    RemapFields fields(transfer);
    TransferFields(fields);
}
