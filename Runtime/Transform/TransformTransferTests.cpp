/*
 * Checks how a Transform's pose, owner and hierarchy links pass through the type tree, the checked
 * reader and the ID remapper. The read tests build a small hierarchy, describe one of its
 * transforms as a type tree, obtain bytes in that layout and read them into another transform.
 * Tree and bytes must agree in field order, so one test writes its stream by hand in the order
 * that the first test pins down. The remapping test works on the live transform instead, passing
 * its references through a lookup table that also logs them. Several tests repeat the work with
 * kTransferSkipComponents, which leaves only the pose.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class TransformTransferTest : public GameObjectTest
{
protected:
    // Loose transforms belong to no game object, so the fixture destroys them itself, before the
    // base class tears down its own state.
    void TearDown() override
    {
        for (Transform* loose : m_Loose)
            Object::DestroyPersistentAware(loose);
        m_Loose.clear();
        GameObjectTest::TearDown();
    }

    // A transform in no game object and no tree, read into by the tests.
    Transform* MakeLooseTransform()
    {
        Transform* transform = NewObject<Transform>();
        transform->ResetToDefaults();
        m_Loose.push_back(transform);
        return transform;
    }

    // Lists the name and type of the root's direct children in stored order. Nested nodes, such as
    // the elements of m_Children, are not visited, so a comparison checks field order as well as
    // content.
    static std::vector<std::pair<std::string, std::string>> Fields(const TypeTree& tree)
    {
        std::vector<std::pair<std::string, std::string>> fields;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            fields.push_back({child.GetName(), child.GetTypeName()});
        return fields;
    }

    // Returns the direct child with this name, or a null iterator if there is none.
    static TypeTreeIterator Field(const TypeTree& tree, const char* name)
    {
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            if (std::string(child.GetName()) == name)
                return child;
        return TypeTreeIterator();
    }

    // Copies the child list into a std::vector so that tests can compare it with an expected list,
    // order and null entries included.
    static std::vector<Transform*> Children(const Transform* transform)
    {
        return std::vector<Transform*>(transform->GetChildrenInternal().begin(), transform->GetChildrenInternal().end());
    }

    // Filled by MakeLooseTransform and emptied in TearDown; tests must not destroy these
    // transforms themselves.
    std::vector<Transform*> m_Loose;
};

TEST_F(TransformTransferTest, TheTypeTreeNamesThePoseAndTheLinks)
{
    GameObject* root = MakeGameObject("root");
    TypeTree tree;
    BuildTypeTreeForObject(*TransformOf(root), tree, 0);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"m_GameObject", "PPtr<GameObject>"}, {"m_LocalRotation", "Quaternionf"}, {"m_LocalPosition", "Vector3f"},
        {"m_LocalScale", "Vector3f"},         {"m_Children", "vector"},           {"m_Father", "PPtr<Transform>"}};
    EXPECT_EQ(expected, Fields(tree));
    EXPECT_STREQ("Transform", tree.Root().GetTypeName());

    // Walks of the hierarchy go down through the children, never up through the father.
    const TypeTreeIterator children = Field(tree, "m_Children");
    // Comparing the masked value with the mask itself requires all the bits of
    // kHierarchyReferenceFlags, not just one of them.
    EXPECT_EQ(kHierarchyReferenceFlags, children.GetNode().m_MetaFlag & kHierarchyReferenceFlags);
    // Steps from the vector to its inner node, then past that node's first child to the sibling
    // that describes one element.
    EXPECT_STREQ("PPtr<Transform>", children.FirstChild().FirstChild().NextSibling().GetTypeName());
    const uint32_t fatherFlags = Field(tree, "m_Father").GetNode().m_MetaFlag;
    EXPECT_EQ(0x1u, fatherFlags & 0x1u);
    EXPECT_EQ(0u, fatherFlags & 0x40u);

    // With kTransferSkipComponents the owner, children and father drop out, leaving three of the
    // six fields.
    TypeTree clone;
    BuildTypeTreeForObject(*TransformOf(root), clone, kTransferSkipComponents);
    const std::vector<std::pair<std::string, std::string>> poseOnly = {
        {"m_LocalRotation", "Quaternionf"}, {"m_LocalPosition", "Vector3f"}, {"m_LocalScale", "Vector3f"}};
    EXPECT_EQ(poseOnly, Fields(clone));
}

TEST_F(TransformTransferTest, CheckedReadRestoresThePoseAndTheLinksFromTheStreamBytes)
{
    GameObject* root = MakeGameObject("root");
    GameObject* middle = MakeGameObject("middle", TransformOf(root));
    GameObject* first = MakeGameObject("first", TransformOf(middle));
    GameObject* second = MakeGameObject("second", TransformOf(middle));
    Transform* source = TransformOf(middle);
    source->SetLocalPosition(Vector3f(1, 2, 3));
    source->SetLocalScale(Vector3f(2, 2, 2));

    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);

    Transform* copy = MakeLooseTransform();
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    EXPECT_EQ(middle, copy->GetGameObject());
    EXPECT_EQ(Vector3f(1, 2, 3), copy->GetSerializedLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), copy->GetSerializedLocalScale());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<Transform*>{TransformOf(first), TransformOf(second)}), Children(copy));
    EXPECT_EQ(TransformOf(root), copy->GetParent());

    // With a storage the read pose goes into the node.
    Transform* target = TransformOf(first);
    // The bytes still hold middle's links, with root as father and first and second as children.
    // The flag must keep them from being applied: otherwise first would move under root and list
    // itself as a child.
    ASSERT_TRUE(ReadObjectChecked(*target, tree, bytes, kTransferSkipComponents));
    EXPECT_EQ(Vector3f(1, 2, 3), target->GetLocalPosition());
    EXPECT_EQ(TransformOf(middle), target->GetParent());
    EXPECT_TRUE(Children(target).empty());
}

TEST_F(TransformTransferTest, CheckedReadDropsReferencesToOtherClassesAndKeepsAbsentFields)
{
    GameObject* owner = MakeGameObject("owner");
    GameObject* child = MakeGameObject("child", TransformOf(owner));
    TypeTree tree;
    BuildTypeTreeForObject(*TransformOf(owner), tree, 0);

    // The children name a transform and a game object; the father names a game object.
    StreamWriteTransfer writer;
    pptr_detail::TransferStreamWrite(owner->GetInstanceID(), writer);
    // Ten floats in field order: rotation (0, 0, 0, 1), position (4, 5, 6) and scale (1, 1, 1).
    const float pose[] = {0, 0, 0, 1, 4, 5, 6, 1, 1, 1};
    for (float value : pose)
        writer.Write<float>(value);
    // The element count precedes the elements, and both references below must be written to match
    // it.
    writer.WriteCount(2);
    pptr_detail::TransferStreamWrite(TransformOf(child)->GetInstanceID(), writer);
    pptr_detail::TransferStreamWrite(owner->GetInstanceID(), writer);
    writer.Align();
    pptr_detail::TransferStreamWrite(owner->GetInstanceID(), writer);
    dynamic_array<uint8_t> bytes;
    bytes.assign(writer.GetData().begin(), writer.GetData().end());

    Transform* copy = MakeLooseTransform();
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    // A reference to the wrong class does not fail the read or shorten the list: its slot stays,
    // holding null.
    EXPECT_EQ((std::vector<Transform*>{TransformOf(child), nullptr}), Children(copy));
    EXPECT_EQ(nullptr, copy->GetParent());
    EXPECT_EQ(Vector3f(4, 5, 6), copy->GetSerializedLocalPosition());

    // Data stored without the links leaves them as they are.
    TypeTree poseTree;
    BuildTypeTreeForObject(*TransformOf(owner), poseTree, kTransferSkipComponents);
    dynamic_array<uint8_t> poseBytes;
    WriteObjectToBytes(*TransformOf(owner), poseBytes, kTransferSkipComponents);
    Transform* kept = TransformOf(child);
    // No skip flag is passed here, so the links survive only because poseTree has no such fields.
    ASSERT_TRUE(ReadObjectChecked(*kept, poseTree, poseBytes));
    EXPECT_EQ(TransformOf(owner), kept->GetParent());
    EXPECT_EQ(child, kept->GetGameObject());
}

TEST_F(TransformTransferTest, ACraftedChildCountFailsTheReadAndKeepsTheChildren)
{
    GameObject* owner = MakeGameObject("owner");
    GameObject* child = MakeGameObject("child", TransformOf(owner));
    TypeTree tree;
    BuildTypeTreeForObject(*TransformOf(owner), tree, 0);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*TransformOf(owner), bytes, 0);
    // The count follows the owner reference (12 bytes) and the ten floats.
    const int32_t huge = 0x10000000;
    // Overwrites the count of 1 at byte 52. Only 24 bytes follow it, one child and the father at
    // 12 bytes each, while 0x10000000 children would need about 3.2 billion.
    std::memcpy(bytes.data() + 12 + 40, &huge, sizeof(huge));

    Transform* reader = MakeLooseTransform();
    // Gives the reader a child beforehand, so that a list cleared or resized before the failure
    // would show.
    reader->GetChildrenInternal().push_back(TransformOf(child));
    EXPECT_FALSE(ReadObjectChecked(*reader, tree, bytes));
    EXPECT_EQ(std::vector<Transform*>{TransformOf(child)}, Children(reader));
}

// Maps instance IDs by a table and records the meta flags each reference came with.
class TableRemapper : public GenerateIDFunctor
{
public:
    // Logs the ID before the lookup, so references without a table entry are recorded too. Those
    // IDs are returned unchanged.
    int32_t GenerateID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        for (const auto& entry : table)
            if (entry.first == instanceID)
                return entry.second;
        return instanceID;
    }
    // Pairs of old ID and replacement ID; the first match wins.
    std::vector<std::pair<int32_t, int32_t>> table;
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

TEST_F(TransformTransferTest, RemappingRewritesChildrenAndFatherToTransformsOnly)
{
    GameObject* root = MakeGameObject("root");
    GameObject* middle = MakeGameObject("middle", TransformOf(root));
    GameObject* first = MakeGameObject("first", TransformOf(middle));
    GameObject* second = MakeGameObject("second", TransformOf(middle));
    GameObject* other = MakeGameObject("other");
    Transform* transform = TransformOf(middle);

    TableRemapper remapper;
    // The first child maps to another transform, a valid target, while the father maps to a game
    // object, which is the wrong class. The second child has no entry and must stay as it is.
    remapper.table = {{TransformOf(first)->GetInstanceID(), TransformOf(other)->GetInstanceID()},
                      {TransformOf(root)->GetInstanceID(), other->GetInstanceID()}};
    {
        // Reading only: nothing changes, and only the children carry the hierarchy flag.
        RemapTransfer collect(0, false);
        collect.SetGenerateIDFunctor(&remapper);
        transform->RemapReferences(collect);
        EXPECT_EQ((std::vector<Transform*>{TransformOf(first), TransformOf(second)}), Children(transform));
        std::vector<std::pair<int32_t, bool>> hierarchy;
        for (const auto& entry : remapper.seen)
            hierarchy.push_back({entry.first, (entry.second & 0x40u) != 0});
        const std::vector<std::pair<int32_t, bool>> expected = {
            {TransformOf(first)->GetInstanceID(), true}, {TransformOf(second)->GetInstanceID(), true}, {TransformOf(root)->GetInstanceID(), false}};
        // The owner reference of the component part may come first.
        ASSERT_GE(hierarchy.size(), expected.size());
        // Compares only the last three entries: if four references were logged, the first is
        // ignored.
        const std::vector<std::pair<int32_t, bool>> links(hierarchy.end() - expected.size(), hierarchy.end());
        EXPECT_EQ(expected, links);
    }
    {
        // Written back, a reference that is not a transform becomes null.
        RemapTransfer write(0, true);
        write.SetGenerateIDFunctor(&remapper);
        transform->RemapReferences(write);
        EXPECT_EQ((std::vector<Transform*>{TransformOf(other), TransformOf(second)}), Children(transform));
        EXPECT_EQ(nullptr, transform->GetParent());
    }
    // Put the links back so that the tree can be destroyed.
    transform->GetChildrenInternal()[0] = TransformOf(first);
    transform->SetParentInternal(TransformOf(root));

    // The log still holds the entries of both earlier passes, so it must be emptied for the final
    // check to speak for the skipped pass alone.
    remapper.seen.clear();
    RemapTransfer skipped(kTransferSkipComponents, true);
    skipped.SetGenerateIDFunctor(&remapper);
    transform->RemapReferences(skipped);
    EXPECT_TRUE(remapper.seen.empty());
}
} // namespace
