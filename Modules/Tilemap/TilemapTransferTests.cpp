/*
 * Checks the binary form in which a tilemap is written and read, from entry order and sizes to
 * damaged counts and a full round trip. Offsets are taken relative to the end of the base-class
 * bytes, which BehaviourPart measures, so the tests do not depend on how long that prefix is.
 * StoredBytes starts from the same prefix and appends the tilemap's own fields by hand, giving the
 * reader input that its writer did not produce. The round trip then feeds one written stream to
 * both the plain and the type-tree reader and compares what each writes back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Modules/Tilemap/TilemapTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// The helpers pass 0 as the last argument of the reader and writer alike, so the bytes one test
// writes can be read back by another helper under the same setting.
class TilemapTransferTest : public TilemapTest
{
protected:
    // The bytes of the Behaviour part, which come before the tilemap's own.
    static dynamic_array<uint8_t> BehaviourPart(Tilemap& tilemap)
    {
        StreamWriteTransfer writer(0);
        // The qualified call bypasses virtual dispatch, so the base's bytes are written alone. An
        // unqualified call would write the whole tilemap, and the offsets built on this length
        // would be wrong.
        tilemap.GridLayout::WriteToStream(writer);
        return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }
    static dynamic_array<uint8_t> Written(Tilemap& tilemap)
    {
        StreamWriteTransfer writer(0);
        tilemap.WriteToStream(writer);
        // The bytes are copied out because the writer that holds them ends with this function.
        return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }
    static bool ReadStream(Tilemap& tilemap, const dynamic_array<uint8_t>& bytes)
    {
        StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
        tilemap.ReadFromStream(reader);
        // A failed read is reported through the reader's flag, so it is asked after ReadFromStream
        // has returned.
        return !reader.HasFailed();
    }
    static TypeTree TreeOf(Tilemap& tilemap)
    {
        TypeTree tree;
        TypeTreeTransfer build(tree, 0, &tilemap, sizeof(Tilemap));
        // The root field is opened before the tilemap adds its own fields and closed after them,
        // so that they are nested under it.
        build.BeginField("Base", "Tilemap", &tilemap, 0);
        tilemap.BuildTypeTree(build);
        build.EndField();
        return tree;
    }
    // The object reference and the run-time members keep their defaults, so a tile made here
    // differs from a default one just in these six stored values.
    static Tile MakeTile(uint32_t asset, uint32_t sprite, uint32_t matrix, uint32_t color, int32_t flags = 0, int32_t collider = 0)
    {
        Tile tile;
        tile.m_TileIndex = asset;
        tile.m_TileSpriteIndex = sprite;
        tile.m_TileMatrixIndex = matrix;
        tile.m_TileColorIndex = color;
        tile.m_TileFlags = flags;
        tile.m_ColliderType = collider;
        return tile;
    }
};

// Bytes written straight from the stored layout, so that the reader is checked against
// the format rather than against its own writer.
class StoredBytes
{
public:
    // The prefix is copied in rather than kept apart, so sizes here count from the start of the
    // stream and Pad aligns against the same origin.
    explicit StoredBytes(const dynamic_array<uint8_t>& behaviourPart) : m_Bytes(behaviourPart) {}
    template<typename T>
    StoredBytes& Put(T value)
    {
        // The old size is taken before the resize and data() is asked again after it, because
        // growing may move the storage. The bytes are copied since the position need not be
        // aligned for T.
        const size_t at = m_Bytes.size();
        m_Bytes.resize_uninitialized(at + sizeof(T));
        std::memcpy(m_Bytes.data() + at, &value, sizeof(T));
        return *this;
    }
    // A stored reference takes 4 + 8 = 12 bytes, with no gap between the two numbers.
    StoredBytes& Reference(int32_t fileID, int64_t pathID) { return Put(fileID).Put(pathID); }
    StoredBytes& Pad()
    {
        // An aligned size gains nothing; after a single flag byte on an aligned position, three
        // zeros follow.
        while (m_Bytes.size() % 4 != 0)
            Put<uint8_t>(0);
        return *this;
    }
    StoredBytes& TileEntry(Vector3Int cell, uint32_t asset, uint32_t sprite, uint32_t matrix, uint32_t color, int32_t flags, int32_t collider)
    {
        // The widths add up to 12 for the cell, 16 for the four indices, 12 for the reference and
        // 4 + 4 for flags and collider, 48 in all. The flags therefore start at 12 + 16 + 12 = 40.
        return Put(cell.x).Put(cell.y).Put(cell.z).Put(asset).Put(sprite).Put(matrix).Put(color).Reference(0, 0).Put(flags).Put(collider);
    }
    // The members after the maps and arrays, with their defaults.
    StoredBytes& Tail()
    {
        // The rate is 2.0 where an empty tilemap writes 1.0, so a reader that skipped this part
        // would be noticed by the checks on the loaded values.
        Put(2.0f);
        Put(1.0f).Put(0.5f).Put(0.25f).Put(1.0f);
        Put<int32_t>(1).Put<int32_t>(2).Put<int32_t>(0);
        Put<int32_t>(4).Put<int32_t>(3).Put<int32_t>(1);
        Put(0.5f).Put(0.5f).Put(0.0f);
        Put<int32_t>(3);
        // The indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, which makes this the
        // identity.
        for (int i = 0; i < 16; ++i)
            Put(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
    }
    const dynamic_array<uint8_t>& Bytes() const { return m_Bytes; }

private:
    dynamic_array<uint8_t> m_Bytes;
};

uint32_t WordAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    // There is no bounds check: the caller must make sure that offset + 4 lies within the bytes,
    // which is why the tests assert a count or size first.
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}
} // namespace

TEST_F(TilemapTransferTest, TileEntriesAreWrittenInRowOrderFortyEightBytesEach)
{
    Tilemap* tilemap = MakeTilemapOnGrid();
    // The cells are inserted out of row order, and x doubles as the flags value to show that a
    // tile's data moves with its cell. The flags of -3 include the run-time bit 8, so they match
    // on this first write alone; a second would store -11.
    const Vector3Int painted[] = {{5, 1, 0}, {-3, 2, 0}, {0, -1, 0}, {0, 1, 2}, {0, 1, -1}};
    for (const Vector3Int& cell : painted)
        tilemap->GetTiles()[cell] = MakeTile(kTileIndexNone, kTileIndexNone, kTileIndexNone, kTileIndexNone, cell.x);
    const dynamic_array<uint8_t> behaviour = BehaviourPart(*tilemap);
    const dynamic_array<uint8_t> bytes = Written(*tilemap);
    const size_t start = behaviour.size();
    ASSERT_EQ(WordAt(bytes, start), 5u);
    // y decides first, so {-3, 2, 0} comes last despite having the lowest x. Within y = 1, x puts
    // 0 before 5, and z puts -1 before 2.
    const Vector3Int expected[] = {{0, -1, 0}, {0, 1, -1}, {0, 1, 2}, {5, 1, 0}, {-3, 2, 0}};
    for (size_t i = 0; i < 5; ++i)
    {
        // The tile count takes 4 bytes, so the entry with i = 2 starts 4 + 96 = 100 bytes past the
        // prefix.
        const size_t entry = start + 4 + 48 * i;
        EXPECT_EQ(int32_t(WordAt(bytes, entry + 0)), expected[i].x) << i;
        EXPECT_EQ(int32_t(WordAt(bytes, entry + 4)), expected[i].y) << i;
        EXPECT_EQ(int32_t(WordAt(bytes, entry + 8)), expected[i].z) << i;
        EXPECT_EQ(int32_t(WordAt(bytes, entry + 40)), expected[i].x) << i; // the flags
    }
    // Then the animated-tile count.
    EXPECT_EQ(WordAt(bytes, start + 4 + 48 * 5), 0u);
}

TEST_F(TilemapTransferTest, EmptyTilemapWritesZeroCounts)
{
    Tilemap* tilemap = MakeTilemapOnGrid();
    const dynamic_array<uint8_t> behaviour = BehaviourPart(*tilemap);
    const dynamic_array<uint8_t> bytes = Written(*tilemap);
    const size_t start = behaviour.size();
    // Two map counts and four array counts, each array padded (already 4-aligned), then
    // rate, colour, origin, size, anchor, orientation and the 16 matrix floats.
    ASSERT_EQ(bytes.size(), start + 6 * 4 + 4 + 16 + 12 + 12 + 12 + 4 + 64);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(WordAt(bytes, start + 4 * i), 0u) << i;
    // The rate follows six counts of 4 bytes, at 24. It is copied into a float because WordAt
    // would give its bit pattern as an integer.
    float rate = 0;
    std::memcpy(&rate, bytes.data() + start + 24, 4);
    EXPECT_EQ(rate, 1.0f);
    // Past counts, rate, colour and origin, 8 more bytes skip the x and y of the size, so a
    // tilemap without tiles still has a depth of 1.
    EXPECT_EQ(WordAt(bytes, start + 24 + 4 + 16 + 12 + 8), 1u); // m_Size.z
}

TEST_F(TilemapTransferTest, HandWrittenStreamLoadsAsStored)
{
    Tilemap* tilemap = MakeTilemapOnGrid();
    StoredBytes stored(BehaviourPart(*tilemap));
    stored.Put<int32_t>(4);
    // Two entries at one position: the first one read stays.
    stored.TileEntry({1, 0, 0}, 0, 0, 0, 0, 0x8 | 0x2, 1);
    // Flags and collider differ from the entry before, so the checks below can tell which of the
    // two was kept.
    stored.TileEntry({1, 0, 0}, 0, 0, 0, 0, 0x1, 2);
    // A painted cell without any value.
    stored.TileEntry({2, 0, 0}, kTileIndexNone, kTileIndexNone, kTileIndexNone, kTileIndexNone, 0, 0);
    // Indices past their arrays load as none.
    stored.TileEntry({3, 0, 0}, 1, 7, 1, 0x7FFFFFFF, 0, 0);
    // One animated cell with two frames, not looping.
    stored.Put<int32_t>(1).Put<int32_t>(1).Put<int32_t>(0).Put<int32_t>(0);
    // Two references take 24 bytes, so this Pad adds nothing here; the one after the loop flag
    // adds three bytes.
    stored.Put<int32_t>(2).Reference(0, 0).Reference(0, 0).Pad();
    stored.Put(1.5f).Put(0.25f).Put<uint8_t>(0).Pad();
    // Asset and sprite arrays of one element; matrices and colours of one each.
    stored.Put<int32_t>(1).Put<uint32_t>(2).Reference(0, 0).Pad();
    stored.Put<int32_t>(1).Put<uint32_t>(2).Reference(0, 0).Pad();
    // The stored reference count is 3 although one kept cell uses this matrix. The check further
    // down thus shows that counts are taken as stored and not recounted.
    stored.Put<int32_t>(1).Put<uint32_t>(3);
    for (int i = 0; i < 16; ++i)
        stored.Put(float(i));
    stored.Pad();
    stored.Put<int32_t>(1).Put<uint32_t>(3).Put(0.1f).Put(0.2f).Put(0.3f).Put(0.4f).Pad();
    stored.Tail();

    ASSERT_TRUE(ReadStream(*tilemap, stored.Bytes()));
    const Tilemap::TileMap& tiles = tilemap->GetTiles();
    ASSERT_EQ(tiles.size(), 3u);
    const Tile& first = tiles.at(Vector3Int(1, 0, 0));
    // The stored value is 0x8 | 0x2 = 0xA; the run-time bit 0x8 is dropped on loading and 0x2
    // stays.
    EXPECT_EQ(first.m_TileFlags, 0x2);
    EXPECT_EQ(first.m_ColliderType, 1);
    const Tile& empty = tiles.at(Vector3Int(2, 0, 0));
    EXPECT_EQ(empty.m_TileIndex, kTileIndexNone);
    EXPECT_EQ(empty.m_TileSpriteIndex, kTileIndexNone);
    EXPECT_EQ(empty.m_TileMatrixIndex, kTileIndexNone);
    EXPECT_EQ(empty.m_TileColorIndex, kTileIndexNone);
    // Index 1 is the first one outside an array of one element. The entries precede the arrays in
    // the stream, so the array sizes are not known yet when the indices are read.
    const Tile& outside = tiles.at(Vector3Int(3, 0, 0));
    EXPECT_EQ(outside.m_TileIndex, kTileIndexNone);
    EXPECT_EQ(outside.m_TileSpriteIndex, kTileIndexNone);
    EXPECT_EQ(outside.m_TileMatrixIndex, kTileIndexNone);
    EXPECT_EQ(outside.m_TileColorIndex, kTileIndexNone);

    const TileAnimationData& animation = tilemap->GetAnimatedTiles().at(Vector3Int(1, 0, 0));
    EXPECT_EQ(animation.m_AnimatedSprites.size(), 2u);
    EXPECT_EQ(animation.m_AnimationSpeed, 1.5f);
    EXPECT_EQ(animation.m_AnimationTimeOffset, 0.25f);
    EXPECT_FALSE(animation.m_IsLooping);
    // The current frame is not stored, so it keeps its initial -1.
    EXPECT_EQ(animation.m_CurrentFrame, -1);

    ASSERT_EQ(tilemap->GetTileMatrixArray().size(), 1u);
    EXPECT_EQ(tilemap->GetTileMatrixArray()[0].m_RefCount, 3u);
    EXPECT_EQ(tilemap->GetTileColorArray()[0].m_Data.b, 0.3f);
    EXPECT_EQ(tilemap->GetAnimationFrameRate(), 2.0f);
    EXPECT_EQ(tilemap->GetOrigin(), Vector3Int(1, 2, 0));
    EXPECT_EQ(tilemap->GetSize(), Vector3Int(4, 3, 1));
    EXPECT_EQ(tilemap->GetTileOrientation(), 3);

    // Written back, the bytes are the stored ones apart from the dropped duplicate and
    // the cleared bits and indices.
    EXPECT_EQ(Written(*tilemap).size(), stored.Bytes().size() - 48);
}

TEST_F(TilemapTransferTest, CountsBeyondTheBytesFailWithoutAllocating)
{
    Tilemap* tilemap = MakeTilemapOnGrid();
    // One tile is present beforehand, so the first case shows that a failed read leaves the map
    // empty rather than with its old content.
    tilemap->GetTiles()[Vector3Int(0, 0, 0)] = MakeTile(0, 0, 0, 0);
    struct CountCase
    {
        const char* name;
        int32_t tiles;
        int32_t animated;
    };
    const CountCase cases[] = {
        {"huge tile count", 0x7FFFFFFF, 0},
        {"negative tile count", -1, 0},
        {"huge animation count", 0, 0x10000000},
    };
    for (const CountCase& c : cases)
    {
        StoredBytes stored(BehaviourPart(*tilemap));
        // Just 12 bytes follow the prefix. The third case has a tile count of 0 so that the reader
        // gets as far as the animation count.
        stored.Put(c.tiles).Put(c.animated).Put<int32_t>(0);
        EXPECT_FALSE(ReadStream(*tilemap, stored.Bytes())) << c.name;
        EXPECT_TRUE(tilemap->GetTiles().empty()) << c.name;
    }
}

TEST_F(TilemapTransferTest, RoundTripKeepsCellsIndicesAndCounts)
{
    Tilemap* tilemap = MakeTilemapOnGrid();
    Tilemap::TileMap& tiles = tilemap->GetTiles();
    tiles[Vector3Int(0, 0, 0)] = MakeTile(0, 0, 0, 0, kTileFlagAnimationFrame | kTileFlagColorFromAsset, 2);
    tiles[Vector3Int(1, 0, 0)] = MakeTile(0, kTileIndexNone, 0, 1, 0, 1);
    // The arrays are filled directly, so the reference counts are set by hand to match the cells:
    // both use asset 0 and matrix 0, one uses sprite 0, and each colour has one user.
    tilemap->GetTileAssetArray().push_back({2, PPtr<Object>(tilemap->GetInstanceID())});
    tilemap->GetTileSpriteArray().push_back({1, PPtr<Object>()});
    tilemap->GetTileMatrixArray().push_back({2, Matrix4x4f::identity});
    tilemap->GetTileColorArray().push_back({1, ColorRGBAf(1, 0, 0, 1)});
    tilemap->GetTileColorArray().push_back({1, ColorRGBAf(0, 1, 0, 0.5f)});
    TileAnimationData animation;
    animation.m_AnimatedSprites.resize(3);
    animation.m_AnimationSpeed = 2.0f;
    tilemap->GetAnimatedTiles()[Vector3Int(1, 0, 0)] = animation;

    const dynamic_array<uint8_t> bytes = Written(*tilemap);
    // The bit is cleared in memory by the visit but written as it was.
    EXPECT_EQ(tiles.at(Vector3Int(0, 0, 0)).m_TileFlags, kTileFlagColorFromAsset);
    // Cell (0, 0, 0) sorts before (1, 0, 0), so its flags lie 40 bytes into the first entry, after
    // the 4-byte count.
    const size_t firstFlags = BehaviourPart(*tilemap).size() + 4 + 40;
    EXPECT_EQ(WordAt(bytes, firstFlags), uint32_t(kTileFlagAnimationFrame | kTileFlagColorFromAsset));

    // The first write cleared bit 8 in memory, so this one stores 1 instead of 9. It is the
    // reference for the loaded copies, whose flags lose the same bit.
    const dynamic_array<uint8_t> rewritten = Written(*tilemap);
    EXPECT_EQ(WordAt(rewritten, firstFlags), uint32_t(kTileFlagColorFromAsset));
    const TypeTree tree = TreeOf(*tilemap);
    for (bool checked : {false, true})
    {
        // Each reader gets a fresh tilemap, so nothing loaded in the first pass can hide a field
        // that the second one misses.
        Tilemap* loaded = MakeTilemap(MakeGameObject("Loaded"));
        if (checked)
            ASSERT_TRUE(ReadObjectChecked(*loaded, tree, bytes));
        else
            ASSERT_TRUE(ReadStream(*loaded, bytes));
        ASSERT_EQ(loaded->GetTiles().size(), 2u) << checked;
        const Tile& first = loaded->GetTiles().at(Vector3Int(0, 0, 0));
        EXPECT_EQ(first.m_TileFlags, kTileFlagColorFromAsset) << checked;
        EXPECT_EQ(first.m_ColliderType, 2) << checked;
        const Tile& second = loaded->GetTiles().at(Vector3Int(1, 0, 0));
        EXPECT_EQ(second.m_TileSpriteIndex, kTileIndexNone) << checked;
        EXPECT_EQ(second.m_TileColorIndex, 1u) << checked;
        EXPECT_EQ(loaded->GetTileAssetArray().at(0).m_RefCount, 2u) << checked;
        EXPECT_EQ(loaded->GetTileMatrixArray().at(0).m_RefCount, 2u) << checked;
        EXPECT_EQ(loaded->GetTileColorArray().at(1).m_Data.a, 0.5f) << checked;
        EXPECT_EQ(loaded->GetAnimatedTiles().at(Vector3Int(1, 0, 0)).m_AnimatedSprites.size(), 3u) << checked;
        EXPECT_EQ(loaded->GetAnimatedTiles().at(Vector3Int(1, 0, 0)).m_AnimationSpeed, 2.0f) << checked;
        EXPECT_EQ(Written(*loaded), rewritten) << checked;
    }
}
