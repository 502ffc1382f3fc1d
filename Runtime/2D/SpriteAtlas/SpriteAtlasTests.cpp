// The sprite atlas's stream form read from bytes written straight from its layout, and
// written back: fields in order, the first of two entries of one key kept.

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
class SpriteAtlasTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterSpriteAtlasClass(); }
    void TearDown() override
    {
        // The plain pointers stay valid until here because no test destroys an atlas itself.
        for (SpriteAtlas* atlas : m_Atlases)
            Object::DestroyPersistentAware(atlas);
        ObjectModelTest::TearDown();
    }
    SpriteAtlas* MakeAtlas()
    {
        m_Atlases.push_back(NewObject<SpriteAtlas>());
        return m_Atlases.back();
    }
    // A null reference is a 4-byte file index and an 8-byte identifier, both zero: 12 bytes in the
    // stream.
    static void WriteNullReference(StreamWriteTransfer& writer)
    {
        writer.Write<int32_t>(0);
        writer.Write<int64_t>(0);
    }
    // One map entry takes 104 bytes: 16 for the GUID, 8 for the identifier, 24 for two null
    // references, 52 for thirteen floats and 4 for the settings.
    static void WriteEntry(StreamWriteTransfer& writer, uint32_t guid0, int64_t id, float rectX, uint32_t settings)
    {
        const uint32_t guid[4] = {guid0, 2, 3, 4};
        for (uint32_t word : guid)
            writer.Write<uint32_t>(word);
        writer.Write<int64_t>(id);
        WriteNullReference(writer);
        WriteNullReference(writer);
        // The values count upwards so that a swapped field shows: 1 to 4 are the texture
        // rectangle, 5 and 6 its offset, 7 and 8 the atlas offset, 9 to 12 the UV transform, and
        // 0.5 the downscale multiplier.
        const float floats[] = {rectX, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0.5f};
        for (float value : floats)
            writer.Write<float>(value);
        writer.Write<uint32_t>(settings);
    }
    std::vector<SpriteAtlas*> m_Atlases;
};

TEST_F(SpriteAtlasTest, TheStreamFormReadsInItsFieldOrderAndTheFirstOfAKeyStays)
{
    StreamWriteTransfer writer;
    writer.WriteString("Atlas");
    writer.Align();
    writer.WriteCount(1);
    WriteNullReference(writer);
    writer.Align();
    // Names of three and five characters leave the stream off its alignment, so a reader that
    // skips the Align after either one misreads what follows.
    writer.WriteCount(2);
    writer.WriteString("one");
    writer.Align();
    writer.WriteString("three");
    writer.Align();
    writer.Align();
    writer.WriteCount(3);
    WriteEntry(writer, 1, 10, 1.5f, 5);
    // Same GUID and identifier as the entry before, but another rectangle and other settings, so
    // the test can tell which of the two was kept.
    WriteEntry(writer, 1, 10, 99.0f, 6);
    // Differs from the first key in the identifier alone and must count as a separate entry.
    WriteEntry(writer, 1, 11, 2.5f, 7);
    writer.WriteString("ui");
    writer.Align();
    writer.Write<uint8_t>(1);
    writer.Align();

    SpriteAtlas* atlas = MakeAtlas();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    atlas->ReadFromStream(reader);
    EXPECT_STREQ(atlas->GetName(), "Atlas");
    // The null reference still counts as an element of the list.
    EXPECT_EQ(atlas->GetPackedSprites().size(), 1u);
    EXPECT_EQ(atlas->GetTag(), core::string("ui"));
    EXPECT_TRUE(atlas->IsVariant());
    // Three entries were read and two are kept, since the second repeats the first one's key.
    EXPECT_EQ(atlas->GetRenderDataCount(), 2u);
    SpriteRenderDataKey key;
    key.guid[0] = 1, key.guid[1] = 2, key.guid[2] = 3, key.guid[3] = 4;
    key.localIdentifier = 10;
    const SpriteAtlasData* data = atlas->GetRenderDataForSprite(key);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->textureRect.x, 1.5f) << "the first entry of a key stays";
    EXPECT_EQ(data->textureRectOffset, Vector2f(5, 6));
    EXPECT_EQ(data->atlasRectOffset, Vector2f(7, 8));
    EXPECT_EQ(data->uvTransform, Vector4f(9, 10, 11, 12));
    EXPECT_EQ(data->downscaleMultiplier, 0.5f);
    EXPECT_EQ(data->settingsRaw, 5u);
    key.localIdentifier = 11;
    EXPECT_NE(atlas->GetRenderDataForSprite(key), nullptr);
    // No entry was written with identifier 12, so the lookup must return null although the GUID
    // matches.
    key.localIdentifier = 12;
    EXPECT_EQ(atlas->GetRenderDataForSprite(key), nullptr);

    // Written back, the same bytes but for the dropped duplicate.
    StreamWriteTransfer again;
    atlas->WriteToStream(again);
    SpriteAtlas* copy = MakeAtlas();
    StreamReadTransfer copyReader(again.GetData().data(), again.GetData().size());
    copy->ReadFromStream(copyReader);
    EXPECT_EQ(copy->GetTag(), core::string("ui"));
    EXPECT_EQ(copy->GetRenderDataCount(), 2u);
    // The expression is the size of one entry, 104 bytes, which is what the dropped duplicate took
    // up in the first stream.
    EXPECT_EQ(again.GetData().size(), writer.GetData().size() - (16 + 8 + 24 + 13 * 4 + 4));
}
TEST_F(SpriteAtlasTest, TheTypeTreeNamesEachReferenceByTheClassItPointsTo)
{
    SpriteAtlas* atlas = MakeAtlas();
    TypeTree tree;
    BuildTypeTreeForObject(*atlas, tree, 0);
    // In these paths "Array.data" is the element of a list and "second" the value half of a map
    // entry.
    const struct
    {
        const char* path;
        const char* type;
    } references[] = {
        {"m_PackedSprites.Array.data", "PPtr<Sprite>"},
        {"m_RenderDataMap.Array.data.second.texture", "PPtr<Texture2D>"},
        {"m_RenderDataMap.Array.data.second.alphaTexture", "PPtr<Texture2D>"},
    };
    for (const auto& r : references)
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(r.path);
        // Stops the test on a missing path, so the type name is not read from an invalid node.
        ASSERT_TRUE(node.IsValid()) << r.path;
        EXPECT_STREQ(r.type, node.GetTypeName()) << r.path;
    }
}
} // namespace
