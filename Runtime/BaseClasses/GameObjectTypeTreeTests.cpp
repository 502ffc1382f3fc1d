/*
 * Checks that game objects and components serialize through type trees: each test builds a tree,
 * by way of an object or field by field, and compares the child names or reads bytes back through
 * it. Where bytes are read, the tree and the stream must describe the same fields in the same
 * order, because the read follows the tree. The cases cover the current layout, the layout with
 * the hierarchy links skipped, and the version 4 layout with its component pairs.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
class GameObjectTypeTreeTest : public GameObjectTest
{
protected:
    // Walks the direct children of the root only, so nested nodes such as an array's elements
    // never appear in the result. The names keep the order of the tree, which lets the comparisons
    // check field order as well as presence.
    static std::vector<core::string> ChildNames(const TypeTree& tree)
    {
        std::vector<core::string> names;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            names.push_back(core::string(child.GetName()));
        return names;
    }
};

TEST_F(GameObjectTypeTreeTest, GameObjectAndComponentReadTheirOwnStreamBytesThroughTheirTrees)
{
    GameObject* source = MakeGameObject("Knight");
    source->SetLayer(5);
    source->SetTagInternal(7);
    source->SetActive(true);
    Nuvro::Component* transform = TransformOf(source);

    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    EXPECT_EQ(6, tree.Root().GetNode().m_Version);
    const std::vector<core::string> expected = {"m_Component", "m_Layer", "m_Name", "m_Tag", "m_IsActive"};
    EXPECT_EQ(expected, ChildNames(tree));
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);

    GameObject* copy = NewObject<GameObject>();
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    // The single component is the transform that the fixture's object already has. The copy refers
    // to the very same transform as the source, since the stream holds a reference and not the
    // component's data.
    ASSERT_EQ(1u, copy->GetComponentCount());
    EXPECT_EQ(transform, copy->GetComponentAt(0));
    EXPECT_EQ(5u, copy->GetLayer());
    EXPECT_STREQ("Knight", copy->GetName());
    EXPECT_EQ(7, copy->GetTag());
    EXPECT_TRUE(copy->IsActive());
    Object::DestroyPersistentAware(copy);

    // The component part alone, on a plain component.
    GameObject* holder = MakeGameObject("holder");
    Nuvro::Component* component = Add<Nuvro::Component>(holder);
    TypeTree componentTree;
    BuildTypeTreeForObject(*component, componentTree, 0);
    EXPECT_EQ(std::vector<core::string>{"m_GameObject"}, ChildNames(componentTree));
    // Masking and comparing with the full constant demands that all of its bits are set, while
    // other flags on the node are tolerated.
    EXPECT_EQ(kHierarchyReferenceFlags, componentTree.Root().FirstChild().GetNode().m_MetaFlag & kHierarchyReferenceFlags);
    dynamic_array<uint8_t> componentBytes;
    WriteObjectToBytes(*component, componentBytes, 0);
    // The reader starts out attached to a different object, so finding `holder` afterwards proves
    // that the reference came from the bytes.
    GameObject* owner = MakeGameObject("other");
    Nuvro::Component* reader = Add<Nuvro::Component>(owner);
    ASSERT_TRUE(ReadObjectChecked(*reader, componentTree, componentBytes));
    EXPECT_EQ(holder, reader->GetGameObject());
}

TEST_F(GameObjectTypeTreeTest, CopyIntoCloneLeavesTheHierarchyLinksOut)
{
    GameObject* source = MakeGameObject("Clone");
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, kTransferSkipComponents);
    const std::vector<core::string> expected = {"m_Layer", "m_Name", "m_Tag", "m_IsActive"};
    EXPECT_EQ(expected, ChildNames(tree));
    TypeTree componentTree;
    // With this flag a plain component has no fields left, since its only one is the link to its
    // game object.
    BuildTypeTreeForObject(*Add<Nuvro::Component>(source), componentTree, kTransferSkipComponents);
    EXPECT_TRUE(ChildNames(componentTree).empty());
}

TEST_F(GameObjectTypeTreeTest, VersionFourPairsDropEmptyEntries)
{
    GameObject* holder = MakeGameObject("holder");
    Nuvro::Component* transform = TransformOf(holder);

    // The old layout: "m_Component" as pairs of a class identifier and a reference.
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "GameObject", nullptr, 0);
        // The version stored in the tree tells the reader which layout the bytes have; the current
        // one is 6, as the first test expects.
        build.SetVersion(4);
        build.BeginField("m_Component", "vector", nullptr, kHierarchyReferenceFlags);
        build.BeginArray("Array", "Array", nullptr, 0);
        build.BeginField("data", "pair", nullptr, 0);
        build.TransferBasic("first", "int", nullptr, 4);
        pptr_detail::TransferTypeTree(Nuvro::Component::GetTypeStatic(), "second", nullptr, 0, build);
        build.EndField();
        build.EndArray();
        build.EndField();
        build.TransferBasic("m_Layer", "unsigned int", nullptr, 4);
        build.TransferString("m_Name", nullptr);
        build.TransferBasic("m_Tag", "UInt16", nullptr, 2);
        build.TransferBasic("m_IsActive", "bool", nullptr, 1);
        build.EndField();
    }
    StreamWriteTransfer writer;
    // Values follow the tree built above: the element count, then `first` and `second` of each
    // pair, then layer, name, tag and active state.
    writer.WriteCount(2);
    writer.Write<int32_t>(4);
    pptr_detail::TransferStreamWrite(transform->GetInstanceID(), writer);
    writer.Write<int32_t>(114);
    // Instance ID 0 is the empty reference. Two pairs are written but one component is expected,
    // so this entry has to be dropped without disturbing the fields after it.
    pptr_detail::TransferStreamWrite(0, writer);
    writer.Write<uint32_t>(3);
    writer.WriteString("old", 3);
    writer.Write<uint16_t>(0);
    writer.Write<uint8_t>(0);
    writer.Align();
    dynamic_array<uint8_t> bytes;
    bytes.assign(writer.GetData().begin(), writer.GetData().end());

    GameObject* copy = NewObject<GameObject>();
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    ASSERT_EQ(1u, copy->GetComponentCount());
    EXPECT_EQ(transform, copy->GetComponentAt(0));
    // The expected type index is taken from the transform itself, not from the class identifier 4
    // written in the pair.
    EXPECT_EQ(int32_t(transform->GetRuntimeTypeIndex()), copy->GetComponentTypeIndexAt(0));
    EXPECT_EQ(3u, copy->GetLayer());
    EXPECT_STREQ("old", copy->GetName());
    EXPECT_FALSE(copy->IsActive());
    Object::DestroyPersistentAware(copy);
}
} // namespace
