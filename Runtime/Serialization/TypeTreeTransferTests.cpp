/*
 * Checks the trees that TypeTreeTransfer builds, then the byte stream and the ID remapping of the
 * other transfer classes. The tree tests open and close fields on a fresh tree, partly through
 * BuildHero, and then inspect sizes, flags, indices and offsets. The stream test compares written
 * bytes with a literal and reads the same bytes back. The remap test uses RecordingFunctor to see
 * which IDs and flags reach the functor.
 */
#include "Runtime/Serialization/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/StreamingInfo.h"

namespace
{
// The addresses of these members matter more than their values: they are what the transfer turns
// into byte offsets.
struct TreeHero
{
    int32_t level = 3;
    bool alive = true;
    std::vector<int32_t> skills;
};

void BuildHero(TypeTreeTransfer& transfer, TreeHero& hero, bool withSkills)
{
    transfer.BeginField("Base", "Hero", &hero, 0);
    transfer.TransferBasic("m_Level", "int", &hero.level, 4);
    transfer.TransferBasic("m_Alive", "bool", &hero.alive, 1);
    // Align comes right after m_Alive, so that node is the one it marks, whether or not m_Skills
    // follows.
    transfer.Align();
    if (withSkills)
    {
        transfer.BeginField("m_Skills", "vector", &hero.skills, 0);
        transfer.BeginArray("Array", "Array", nullptr, 0);
        // One "data" node describes the elements of the array, so the tree does not depend on how
        // many skills the hero has.
        transfer.TransferBasic("data", "int", nullptr, 4);
        transfer.EndArray();
        transfer.EndField();
    }
    transfer.EndField();
}
} // namespace

TEST(TypeTreeTransfer, EmptyClassIsTheRootAlone)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    transfer.BeginField("Base", "Object", nullptr, 0);
    transfer.EndField();
    ASSERT_EQ(1u, tree.Nodes().size());
    // A field without children keeps the size of 0 it was opened with.
    EXPECT_EQ(0, tree.Root().GetNode().m_ByteSize);
    EXPECT_STREQ("Object", tree.Root().GetTypeName());
}

TEST(TypeTreeTransfer, IntBoolAlignSizesAndFlags)
{
    TreeHero hero;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &hero, sizeof(TreeHero));
    BuildHero(transfer, hero, false);
    ASSERT_EQ(3u, tree.Nodes().size());
    const TypeTreeIterator root = tree.Root();
    const TypeTreeIterator level = root.FirstChild();
    const TypeTreeIterator alive = level.NextSibling();
    // 4 + 1 = 5: the padding that Align stands for is not counted in the size.
    EXPECT_EQ(5, root.GetNode().m_ByteSize);
    EXPECT_EQ(4, level.GetNode().m_ByteSize);
    EXPECT_EQ(1, alive.GetNode().m_ByteSize);
    // Align puts one flag on the child before it and another on the open field, so m_Level, which
    // ended earlier, keeps 0.
    EXPECT_EQ(kTypeTreeAlignBytesFlag, alive.GetNode().m_MetaFlag);
    EXPECT_EQ(0u, level.GetNode().m_MetaFlag);
    EXPECT_EQ(kTypeTreeAnyChildUsesAlignBytesFlag, root.GetNode().m_MetaFlag);
    EXPECT_EQ(0, root.GetNode().m_Index);
    EXPECT_EQ(2, alive.GetNode().m_Index);
    // The root was opened with the address of the object itself, hence offset 0 and not -1.
    EXPECT_EQ(0, tree.GetByteOffset(root));
    EXPECT_EQ(static_cast<int32_t>(offsetof(TreeHero, alive)), tree.GetByteOffset(alive));
}

TEST(TypeTreeTransfer, ArraysMakeEveryEnclosingSizeVariable)
{
    TreeHero hero;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &hero, sizeof(TreeHero));
    BuildHero(transfer, hero, true);
    const TypeTreeIterator skills = tree.Root().FindChildByPath("m_Skills");
    ASSERT_TRUE(skills.IsValid());
    const TypeTreeIterator array = skills.FirstChild();
    EXPECT_TRUE(array.GetNode().IsArray());
    // The -1 set by EndArray rises one level with each EndField: from the array to m_Skills and
    // then to the root, where it replaces the 5 collected so far.
    EXPECT_EQ(-1, array.GetNode().m_ByteSize);
    EXPECT_EQ(-1, skills.GetNode().m_ByteSize);
    EXPECT_EQ(-1, tree.Root().GetNode().m_ByteSize);
    const TypeTreeIterator size = array.FirstChild();
    EXPECT_STREQ("size", size.GetName());
    EXPECT_STREQ("int", size.GetTypeName());
    EXPECT_EQ(4, size.GetNode().m_ByteSize);
    // "size" comes before "data", the order in which a stream holds the count and the elements.
    EXPECT_STREQ("data", size.NextSibling().GetName());
}

TEST(TypeTreeTransfer, FlagsInheritAndOffsetsOutsideTheObjectAreLeftOut)
{
    struct Script { float speed; };
    TreeHero hero;
    Script script{};
    // A local variable outside both the hero and the script, so a field at this address has to
    // stay without an offset.
    int32_t elsewhere = 0;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &hero, sizeof(TreeHero));
    transfer.SetScriptData(&script, sizeof(Script));
    transfer.BeginField("Base", "Hero", &hero, 0x8000 | 0x10);
    transfer.BeginField("m_Inner", "Inner", &hero.level, 0x1);
    transfer.TransferBasic("m_Deep", "int", &elsewhere, 4, 0x4);
    transfer.EndField();
    transfer.TransferBasic("m_Speed", "float", &script.speed, 4);
    // m_Speed is already closed at this point, so the version goes to the root, the field still
    // open.
    transfer.SetVersion(3);
    transfer.EndField();

    const TypeTreeIterator inner = tree.Root().FirstChild();
    const TypeTreeIterator deep = inner.FirstChild();
    const TypeTreeIterator speed = inner.NextSibling();
    // Flags add up on the way down: 0x10 | 0x1 gives 0x11 here, and 0x4 more gives 0x15 for
    // m_Deep. The 0x8000 given to the root is held back from the children.
    EXPECT_EQ(0x11u, inner.GetNode().m_MetaFlag);
    EXPECT_EQ(0x15u, deep.GetNode().m_MetaFlag);
    EXPECT_EQ(-1, tree.GetByteOffset(deep));
    // speed is at offset 0 of the script data; the top bit tells it apart from offset 0 of the
    // object.
    EXPECT_EQ(static_cast<int32_t>(0x80000000u), tree.GetByteOffset(speed));
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
}

TEST(TypeTreeTransfer, TypelessAndStreamingInfoShapes)
{
    StreamingInfo info;
    int32_t count = 0;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    transfer.BeginField("Base", "Texture2D", nullptr, 0);
    transfer.TransferTypeless(&count, "image data", 0);
    transfer.TransferStreamingInfo("m_StreamData", info);
    transfer.EndField();

    const TypeTreeIterator image = tree.Root().FirstChild();
    EXPECT_STREQ("TypelessData", image.GetTypeName());
    EXPECT_TRUE(image.GetNode().IsArray());
    // The alignment is on the typeless array itself, as there is no outer node to hold it.
    EXPECT_EQ(kTypeTreeAlignBytesFlag, image.GetNode().m_MetaFlag & kTypeTreeAlignBytesFlag);
    const TypeTreeIterator stream = image.NextSibling();
    EXPECT_STREQ("StreamingInfo", stream.GetTypeName());
    const TypeTreeIterator path = stream.FindChildByPath("path");
    EXPECT_STREQ("string", path.GetTypeName());
    // The 0x1 comes from the array inside the path, and the align flag from the Align call after
    // that array.
    EXPECT_EQ(0x1u | kTypeTreeAlignBytesFlag, path.FirstChild().GetNode().m_MetaFlag);
    EXPECT_EQ(4, stream.FindChildByPath("offset").GetNode().m_ByteSize);
    // offset and size add up to 8, but the path's array makes the whole structure variable.
    EXPECT_EQ(-1, stream.GetNode().m_ByteSize);
}

TEST(StreamTransfer, TypelessStreamingInfoAndAlignment)
{
    StreamingInfo info;
    info.offset = 7;
    info.size = 9;
    info.path = "archive:/data.resS";
    StreamWriteTransfer writer;
    // An empty block may come with a null pointer; it still writes its count of 0.
    writer.TransferTypelessData(0, nullptr);
    const uint8_t bytes[3] = {1, 2, 3};
    writer.TransferTypelessData(3, bytes);
    writer.TransferStreamingInfo(info);
    // 44 bytes in all: the empty block is its count alone, the next one is a count of 3 with three
    // bytes and one of padding, and the path is its length of 18 with 18 characters and two of
    // padding.
    const std::vector<unsigned char> expected = {0, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 0, 7, 0, 0, 0, 9, 0, 0, 0, 18, 0, 0, 0,
                                                 'a', 'r', 'c', 'h', 'i', 'v', 'e', ':', '/', 'd', 'a', 't', 'a', '.', 'r', 'e', 's', 'S', 0, 0};
    EXPECT_EQ(expected, writer.GetData());

    StreamReadTransfer reader(expected.data(), expected.size());
    // The count is read by the caller here, while ReadTypeless below reads its own. With a size of
    // 0 the position stays at 4, just behind that count.
    EXPECT_TRUE(reader.TransferTypelessData(reader.Read<int32_t>(), nullptr));
    EXPECT_EQ(4u, reader.GetPosition());
    dynamic_array<uint8_t> data;
    EXPECT_TRUE(reader.ReadTypeless(data));
    ASSERT_EQ(3u, data.size());
    EXPECT_EQ(3, data[2]);
    StreamingInfo back;
    EXPECT_TRUE(reader.TransferStreamingInfo(back));
    EXPECT_EQ(7u, back.offset);
    EXPECT_EQ(info.path, back.path);
    EXPECT_EQ(0u, reader.GetRemaining());
    EXPECT_FALSE(reader.HasFailed());
}

namespace
{
// Answers with the ID plus 100, so a written-back value can't be mistaken for the original, and
// keeps the calls in order.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID + 100;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};
} // namespace

TEST(RemapTransfer, MetaFlagsAccumulateAndWriteBackStoresTheAnswer)
{
    for (bool writeBack : {false, true})
    {
        RecordingFunctor functor;
        RemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        int32_t a = 2, b = 0, c = 4;
        transfer.PushMetaFlags(0x40);
        transfer.TransferPPtr(a, "m_GameObject", 0x1);
        // An ID of 0 is passed to the functor like any other, so b becomes 100 when writing back.
        transfer.TransferPPtr(b, "m_Empty", 0);
        transfer.PopMetaFlags();
        transfer.TransferPPtr(c, "m_Other", 0);
        EXPECT_EQ(0u, transfer.GetMetaFlags());
        ASSERT_EQ(3u, functor.seen.size());
        // The pushed 0x40 is combined with the field's own 0x1. After PopMetaFlags it no longer
        // applies, so m_Other is reported with 0.
        EXPECT_EQ(0x41u, functor.seen[0].second);
        EXPECT_EQ(0x40u, functor.seen[1].second);
        EXPECT_EQ(0u, functor.seen[2].second);
        // Without write-back the functor is still asked, but the variables keep their values.
        EXPECT_EQ(writeBack ? 102 : 2, a);
        EXPECT_EQ(writeBack ? 100 : 0, b);
    }
}
